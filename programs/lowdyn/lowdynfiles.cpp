#include "lowdynfiles.h"

#include <algorithm>
#include <utility>

namespace tl {

const FileTable& lowdynFileTable() {
  // Tags: EPHEMERIS (EPHORB EPHEMERIS), ORBIT (an orbit determination), PRECISE,
  // TABULAR (SATTYP GPS/GLONASS), TABULAR_LEO (SATTYP LEO) and PPD (its observations,
  // by TABSP3 and SATTYP),
  // ANGLES (EPHORB ORBIT_DET(ANGLES)), CREATE_STD, CREATE_TABOUT, CREATE_EPHFILE
  // set to 1 in an orbit determination (the switches of orbitFileSwitches), and the
  // force model's files in every mode (forceModelTags): FIELD the gravity field,
  // DRAG air drag (its ellipsoid from DATUM), TIDES the ocean tides of the field.  The pulse
  // file STOCHP is written at the first arc with pulses, of any kind: it is a result of
  // every orbit determination.  The keyword of each tag's observation files is stated
  // in lowdynObservationKeyword.
  static const FileTable table(
      "LOWDYN",
      {"EPHEMERIS", "ORBIT", "PRECISE", "TABULAR", "TABULAR_LEO", "PPD", "ANGLES", "CREATE_STD", "CREATE_TABOUT",
       "CREATE_EPHFILE", "FIELD", "DRAG", "TIDES"},
      // The satellite file, the station eccentricities and the accelerometer and
      // manoeuvre files are asked for where the options need them; ATTIT, which the
      // panels do not offer, may be left out.  The datum serves the drag's ellipsoid
      // and the stations of the angle mode.
      {inputRow("CONST"), required(inputRow("POLE")), inputRow("JPLEPH"), inputRow("POTCOE", {"FIELD"}),
       inputRow("DATUM", {"DRAG", "ANGLES"}), mayBeAbsent(inputRow("SATELL")), inputRow("OTIDES", {"TIDES"}),
       mayBeAbsent(inputRow("ECCENT")), mayBeAbsent(inputRow("ATTIT")),
       // The accelerometer and manoeuvre files: columns 2 and 3 of the list.
       mayBeAbsent(inputRow("MISCFIL", {}, 3)),
       // The orbits of an orbit determination, where another run writes that orbit in
       // the list's own layout: the precise orbit of EPHFILE (the first column of
       // PREFIL) and the tabular orbit of TABOUT.  TABPOS is a table of another layout.
       inputRow("PREFIL", {"PRECISE"}, 2, {"EPHFILE"}), inputRow("TABFIL", {"TABULAR"}, 2, {"TABOUT"}),
       inputRow("TABFILL", {"TABULAR_LEO"}, 2, {"TABOUT"}), inputRow("PPDFIL", {"PPD"}, 1),
       inputRow("OBSFIL", {"ANGLES"}), inputRow("ELEAPR", {"ANGLES"}), inputRow("COORD", {"ANGLES"}),
       resultRow("TABPOS", {"EPHEMERIS"}), resultRow("ELEFIL", {"EPHEMERIS"}),
       resultRow("EPHFILE", {"EPHEMERIS", "CREATE_EPHFILE"}), resultRow("TABAUX", {"TABULAR", "TABULAR_LEO"}),
       resultRow("RESIDU", {"ORBIT"}), resultRow("RESPPD", {"ORBIT"}), resultRow("STOCHP", {"ORBIT"}),
       resultRow("STDORB", {"CREATE_STD"}), resultRow("TABOUT", {"CREATE_TABOUT"})});
  return table;
}

std::string lowdynObservationTag(int ephorb, int tabsp3, int sattyp) {
  if (ephorb == 1) return "";
  if (ephorb == 3) return "ANGLES";
  if (tabsp3 == 1) return "PRECISE";
  if (tabsp3 == 2) return sattyp == 2 ? "TABULAR_LEO" : "TABULAR";
  return "PPD";
}

std::string lowdynObservationKeyword(int ephorb, int tabsp3, int sattyp) {
  // The keyword of the observation files of each observation tag.
  static const std::pair<const char*, const char*> keywords[] = {
      {"PRECISE", "PREFIL"}, {"TABULAR", "TABFIL"}, {"TABULAR_LEO", "TABFILL"}, {"PPD", "PPDFIL"}, {"ANGLES", "OBSFIL"}};
  const std::string tag = lowdynObservationTag(ephorb, tabsp3, sattyp);
  for (const auto& [t, keyword] : keywords)
    if (tag == t) return keyword;
  return "";
}

const std::vector<OrbitFileSwitch>& orbitFileSwitches() {
  static const std::vector<OrbitFileSwitch> switches = {
      {"CREATE_STD", &LowdynOptions::createStd, "THE STANDARD ORBIT"},
      {"CREATE_TABOUT", &LowdynOptions::createTabout, "THE TABULAR ORBIT"},
      {"CREATE_EPHFILE", &LowdynOptions::createEphfile, "THE PRECISE ORBIT FILE"}};
  return switches;
}

std::string orbitFileOfSwitch(const std::string& switchKey) {
  for (const FileRow& row : lowdynFileTable().rows())
    if (row.use == FileUse::Result && std::find(row.when.begin(), row.when.end(), switchKey) != row.when.end())
      return row.keyword;
  return "";
}

namespace {
// The force model's files the options read: the gravity field (UPPER_N above 0, or
// the ephemeris mode's semi-major axis from the period, which takes its C20), the
// drag's ellipsoid (AIRDRAG 1, or NGR_ACC 1 where the accelerometer data have gaps)
// and the ocean tides of the field (TIDES 1 with a field).
std::set<std::string> forceModelTags(const LowdynOptions& o) {
  const ForceOptions& f = o.frc;
  std::set<std::string> tags;
  if (f.upperN != 0 || (o.ephorb == 1 && o.useRev)) tags.insert("FIELD");
  if (f.airdrag == 1 || f.ngrAcc != 0) tags.insert("DRAG");
  if (f.tides == 1 && f.upperN != 0) tags.insert("TIDES");
  return tags;
}
}  // namespace

std::set<std::string> lowdynFileTags(const LowdynOptions& o) {
  std::set<std::string> tags = forceModelTags(o);
  if (o.ephorb == 1) {
    tags.insert("EPHEMERIS");
    return tags;
  }
  tags.insert("ORBIT");
  tags.insert(lowdynObservationTag(o.ephorb, o.est.tabsp3, o.frc.sattyp));
  for (const OrbitFileSwitch& s : orbitFileSwitches())
    if (o.*s.on == 1) tags.insert(s.keyword);
  return tags;
}

}  // namespace tl
