#include "arcchecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>
#include "adjust.h"
#include "arcsav.h"
#include "arcstart.h"
#include "attitude.h"
#include "arclimits.h"
#include "combos.h"
#include "deqvar.h"
#include "datetext.h"
#include "getobs.h"
#include "ldywrn.h"
#include "obsrea.h"
#include "pole.h"
#include "setlcq.h"
#include "setnor.h"
#include "stchdl.h"
#include "varqua.h"
#include "arctables.h"
#include "calendar.h"
#include "collocation.h"
#include "constants.h"
#include "deqldy.h"
#include "readacc.h"
#include "elements.h"
#include "ephout.h"
#include "error1.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "gravity.h"
#include "keys.h"
#include "textutil.h"
#include "poleva.h"
#include "precnut.h"
#include "orbitout.h"
#include "m2util.h"
#include "precorb.h"
#include "radpress.h"
#include "rdpre.h"
#include "refsys.h"
#include "satinfo.h"
#include "shadow.h"
#include "sunmoon.h"
#include "runfiles.h"
#include "sysfiles.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"
#include "vecmat.h"
#include "lowdynput.h"

namespace tl {

namespace {

// The epoch of the observation I of SO as its file gives it, with the file's time
// system (mode 2), else in GPS time.
std::string fileEpochText(const ObservationFiles* files, const SatObservations& so, std::size_t i) {
  const Observation& ob = so.obs[i];
  const double e[1] = {files ? ob.fileEpoch : ob.epoch};
  const std::string ts = files ? files->timeSystem(ob) : "GPS";
  return WINTXT(1, 1, e) + (ts.empty() ? "" : " " + ts);
}

// The short arc A of SO, which keeps the arcs KEPT, named on LUERR; returns its line
// of the listing.
std::string shortArcLeftOut(const LowdynOptions& o, const ObservationFiles* files, const SatObservations& so,
                            const LcqArc& a, const std::vector<LcqArc>& kept) {
  const std::string name = o.ephorb == 3 ? std::to_string(so.svn) : precSatelliteText(so.svn) + " (" + std::to_string(so.svn) + ")";
  const std::string most = std::to_string(minArcObservations(o.ephorb) - 1);
  int before = 0;
  for (const LcqArc& k : kept)
    if (k.last < a.first) ++before;
  const std::string place = before == 0 ? "BEFORE ITS ARC 1" : "AFTER ITS ARC " + std::to_string(before);
  const std::size_t i1 = static_cast<std::size_t>(a.first - 1), i2 = static_cast<std::size_t>(a.last - 1);
  const std::string from = fileEpochText(files, so, i1), to = fileEpochText(files, so, i2);
  FilePlace where;
  if (files && so.obs[i1].line > 0) {
    where.keyword = files->keyword;
    where.file = files->name(so.obs[i1]);
    where.line = so.obs[i1].line;
  }
  where.epoch = from + (files ? "  (AS THE FILE GIVES IT)" : "");
  std::vector<std::string> after;
  if (files && so.obs[i2].line > 0) after.push_back("LAST LINE : " + std::to_string(so.obs[i2].line));
  after.push_back("LAST EPOCH: " + to);
  if (o.ephorb == 2) {
    after.push_back("NEW_ARC_GAP (MIN):   " + std::to_string(o.est.newArcGap));
    after.push_back("NEW_ARC_AFTER (MIN): " + std::to_string(o.est.newArcAfter));
  }
  fileFault(" ### PGM LOWDYN: AN ARC OF SATELLITE " + name + " LEFT OUT: NOT MORE THAN " + most + " OBSERVATIONS", where,
            {"ARC       : OBSERVATIONS " + std::to_string(a.first) + " TO " + std::to_string(a.last) + " OF THE SATELLITE, " +
                 place,
             "NUMBER    : " + std::to_string(a.nobs) + " OBSERVATIONS"},
            after);
  return name + ", " + place + ": " + from + " TO " + to + ", " + std::to_string(a.nobs) +
         " OBSERVATIONS (NOT MORE THAN " + most + ")";
}

// The messages of a run or satellite without an arc of enough observations: WHAT (the
// first line), the number of observations NOBS and, with positions, the options that
// cut the arcs.
void noArcMessage(const LowdynOptions& o, const std::string& what, std::size_t nobs) {
  std::vector<std::string> lines = {"OBSERVATIONS:        " + std::to_string(nobs)};
  if (o.ephorb == 2) {
    lines.push_back("NEW_ARC_GAP (MIN):   " + std::to_string(o.est.newArcGap));
    lines.push_back("NEW_ARC_AFTER (MIN): " + std::to_string(o.est.newArcAfter));
  }
  fileFault(what, FilePlace(), lines);
}

// An arc of SO (of ARCS) whose observations all share one epoch gives no orbit: an
// orbit is determined from observations at two epochs at least (directions of one
// instant fix no motion, and the normal equations of such an arc are singular).
// Refused naming the arc, its observations and their epoch as the file gives it
// (FILES: mode 2, else OBSFIL's UTC).
void refuseArcsWithoutSpan(const ObservationFiles* files, const SatObservations& so,
                           const std::vector<LcqArc>& arcs) {
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    const LcqArc& a = arcs[k];
    const std::size_t i1 = static_cast<std::size_t>(a.first - 1), i2 = static_cast<std::size_t>(a.last - 1);
    if (so.obs[i2].epoch > so.obs[i1].epoch) continue;
    FilePlace where;
    if (files) {
      where.keyword = files->keyword;
      where.file = files->name(so.obs[i1]);
      where.line = so.obs[i1].line;
      where.epoch = fileEpochText(files, so, i1) + "  (AS THE FILE GIVES IT)";
    } else {
      where.keyword = "OBSFIL";
      int irc = 0;
      GTFLNA(0, "OBSFIL", where.file, irc);
      const double e[1] = {so.obs[i1].fileEpoch};
      where.epoch = WINTXT(1, 1, e) + " UTC  (AS THE FILE GIVES IT)";
    }
    fileFault(" *** PGM LOWDYN: ARC " + std::to_string(k + 1) + " OF SATELLITE " + std::to_string(so.svn) +
                  " SPANS NO TIME",
              where, {"ITS " + std::to_string(a.nobs) + " OBSERVATIONS ARE ALL OF ONE EPOCH"},
              {"AN ORBIT IS DETERMINED FROM OBSERVATIONS AT TWO EPOCHS AT LEAST"});
    EXITRC(2);
  }
}

}  // namespace

[[noreturn]] void arcLimit(const std::string& keyword, const std::string& what, double count, long maximum) {
  std::vector<std::string> v;
  int irc = 0;
  READKEYS(keyword, v, irc);
  lowdynOptionTable().reportRule(
      keyword, v.empty() ? std::string() : trimRight(v.front()), "MAXIMUM: " + std::to_string(maximum),
      {what + ": " + (count < 1e15 ? std::to_string(static_cast<long long>(std::ceil(count)))
                                   : std::string("MORE THAN 10**15"))});
  EXITRC(2);
}

[[noreturn]] static void spacingLimit(const std::string& what, double count, long maximum, double span) {
  std::vector<std::string> v;
  int irc = 0;
  READKEYS("SPAC_SP3_TAB", v, irc);
  // The smallest spacing whose epochs over SPAN seconds number at most MAXIMUM, up to
  // the microsecond.
  const double smallest = std::ceil(span / static_cast<double>(maximum - 1) * 1.0e6) / 1.0e6;
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", smallest);
  lowdynOptionTable().reportRule(
      "SPAC_SP3_TAB", v.empty() ? std::string() : trimRight(v.front()), std::string("MINIMUM: ") + text + " (SECONDS)",
      {what + ": " + (count < 1e15 ? std::to_string(static_cast<long long>(std::ceil(count)))
                                   : std::string("MORE THAN 10**15")) +
           ", AT MOST " + std::to_string(maximum),
       "OVER " + OptionTable::numberText(span) + " SECONDS OF ARCS"});
  EXITRC(2);
}

double checkStdOrbitRadii(const LowdynOptions& o, const std::vector<SatObservations>& sats, double perigee) {
  // The smallest radius of the orbit: the perigee of the a-priori elements, or the
  // smallest observed position.  The standard interval is checked on it first: a long
  // one lengthens the aligned arcs, which the arc limits would otherwise blame.
  // Per satellite its smallest and largest observed radius: the standard orbit must
  // follow each satellite's orbit.
  double rmin = o.ephorb == 3 ? perigee : 0.0, span = 0;
  std::vector<std::array<double, 2>> radii;
  for (const SatObservations& so : sats) {
    if (!so.obs.empty()) span = std::max(span, so.obs.back().epoch - so.obs.front().epoch);
    std::array<double, 2> rr = {0.0, 0.0};
    for (std::size_t i = 0; o.ephorb == 2 && i < so.obs.size(); ++i) {
      if (so.obs[i].type != 1) continue;
      const auto& x = so.obs[i].value;
      const double r = norm(x.data());
      if (r > 0 && (rmin == 0 || r < rmin)) rmin = r;
      if (r > 0 && (rr[0] == 0 || r < rr[0])) rr[0] = r;
      rr[1] = std::max(rr[1], r);
    }
    if (rr[0] > 0) radii.push_back(rr);
  }
  // The longest arc: a satellite's observations, cut after NEW_ARC_AFTER minutes.
  if (o.est.newArcAfter > 0) span = std::min(span, o.est.newArcAfter / 1440.0);
  for (const auto& rr : radii) checkStdLength(o, rr[0], rr[1], span);
  return rmin;
}

void checkSatelliteArcs(const LowdynOptions& o, std::vector<SatObservations>& sats, double rmin,
                        const ObservationFiles* files, ArcCheck& check) {
  const LcqOptions lcq = lcqOptions(o);
  const bool dyn = dynamicalParameters(o);
  const std::string most = std::to_string(minArcObservations(o.ephorb) - 1);
  double longest = 0;
  std::size_t nobs = 0;
  std::vector<std::size_t> withoutArc;
  for (std::size_t isat = 0; isat < sats.size(); ++isat) {
    const SatObservations& so = sats[isat];
    nobs += so.obs.size();
    const std::vector<double> epochs = so.epochs();
    const std::vector<int> types = so.types();
    std::vector<LcqArc> dropped;
    const std::vector<LcqArc> arcs = cutArcs(lcq, static_cast<int>(epochs.size()), epochs.data(), &dropped);
    if (arcs.empty()) withoutArc.push_back(isat);
    for (std::size_t d = 0; d < dropped.size() && !arcs.empty(); ++d)
      check.arcsLeftOut.push_back(shortArcLeftOut(o, files, so, dropped[d], arcs));
    refuseArcsWithoutSpan(files, so, arcs);
    checkArcParameters(o, so.svn, arcs, static_cast<int>(epochs.size()), epochs.data());
    // The sigmas of a PPD file are its observations' weights (the other files' are reset).
    const bool ppd = o.ephorb == 2 && o.est.tabsp3 != 1 && o.est.tabsp3 != 2;
    std::vector<double> sigmas;
    for (const Observation& ob : so.obs) sigmas.push_back(ob.sigma);
    checkArcObservations(o, so.svn, arcs, types.data(), so.sensor, ppd ? sigmas.data() : nullptr);
    for (std::size_t k = 0; k < arcs.size(); ++k) {
      const LcqArc& a = arcs[k];
      check.spans.push_back({so.svn, k + 1, a.start, a.end});
      longest = std::max(longest, a.end - a.start);
      const std::string where = " IN ARC " + std::to_string(k + 1) + " OF SATELLITE " + std::to_string(so.svn);
      const double seconds = (a.end - a.start) * 86400.0;
      if (o.createStd == 1 && seconds / o.stdLength > LOWDYN_MAXSTDINT + 0.5)
        arcLimit("STD_LENGTH", "STANDARD-ORBIT INTERVALS" + where, seconds / o.stdLength, LOWDYN_MAXSTDINT);
      if (dyn && seconds / 3600.0 / o.frc.stepVar > LOWDYN_MAXVARINT)
        arcLimit("STEP_VAR", "VARIATIONAL SUB-INTERVALS" + where, seconds / 3600.0 / o.frc.stepVar,
                 LOWDYN_MAXVARINT);
    }
  }
  checkObservationsFound(o, nobs);
  // The smallest radius of the observed positions sets the fastest terms the
  // variational equations must follow; the angle mode has no positions and takes
  // the perigee of its a-priori orbit.
  checkStepVar(o, rmin, longest);
  if (check.spans.empty()) {
    noArcMessage(o, " *** PGM LOWDYN: NO ARC WITH MORE THAN " + most + " OBSERVATIONS", nobs);
    EXITRC(2);
  }
  // A satellite none of whose arcs holds enough observations is left out of the run,
  // named with the reason (the others are computed).
  for (auto it = withoutArc.rbegin(); it != withoutArc.rend(); ++it) {
    const SatObservations& so = sats[*it];
    const std::string name = precSatelliteText(so.svn) + " (" + std::to_string(so.svn) + ")";
    noArcMessage(o, " ### PGM LOWDYN: SATELLITE " + name + " LEFT OUT: NO ARC WITH MORE THAN " + most + " OBSERVATIONS",
                 so.obs.size());
    check.satellitesLeftOut.insert(check.satellitesLeftOut.begin(),
                                   name + ": NO ARC WITH MORE THAN " + most + " OBSERVATIONS (" +
                                       std::to_string(so.obs.size()) + " OBSERVATIONS)");
    sats.erase(sats.begin() + static_cast<std::ptrdiff_t>(*it));
  }
}

void checkSatelliteInformation(const LowdynOptions& o, const std::vector<ArcSpan>& spans) {
  if (o.frc.rockiv != 1) return;
  Rockmd rockmd;
  for (const ArcSpan& a : spans) {
    const double t = rockmd.firstUncovered(a.svn, a.start, a.end);
    if (t < 0) continue;
    FilePlace where;
    where.keyword = "SATELL";
    int irc = 0;
    GTFLNA(0, "SATELL", where.file, irc);
    const double e[1] = {t};
    where.epoch = WINTXT(1, 1, e) + "  (NO ENTRY HOLDS IT)";
    fileFault(" *** PGM LOWDYN: SATELLITE NOT IN THE SATELLITE-INFORMATION FILE (KEYWORD SATELL) OVER ITS ARC", where,
              {"SATELLITE : " + precSatelliteText(a.svn) + " (" + std::to_string(a.svn) + "), ARC " + std::to_string(a.arc)},
              {"ROCKIV 1 NEEDS AN ENTRY OF EVERY SATELLITE OVER ITS ARCS; ADD ONE, OR LEAVE THE SATELLITE OUT"});
    EXITRC(2);
  }
}

void checkOrbitFileEpochs(const LowdynOptions& o, const std::vector<ArcSpan>& spans) {
  if (spans.empty()) return;
  double first = spans.front().start, last = spans.front().end;
  for (const ArcSpan& a : spans) {
    first = std::min(first, a.start);
    last = std::max(last, a.end);
  }
  // TABOUT numbers its records (I5) from the day's start before the first arc; the
  // SP3 file holds the grid epochs from the first arc's start to the last arc's end,
  // and its header counts them in seven digits.  A spacing too fine is refused with
  // the smallest spacing that fits.
  if (o.createTabout == 1) {
    const double span = (last - std::floor(first + 1e-9)) * 86400.0;
    const double records = span / o.spacSp3Tab + 1.0;
    if (records > LOWDYN_MAXORBEPO + 1e-6)
      spacingLimit("RECORD NUMBERS OF TABOUT (FROM THE MIDNIGHT BEFORE THE FIRST ARC)", records, LOWDYN_MAXORBEPO, span);
  }
  if (o.createEphfile != 1) return;
  const double span = (last - first) * 86400.0;
  const double epochs = span / o.spacSp3Tab + 1.0;
  if (epochs > LOWDYN_MAXSP3EPO + 1e-6)
    spacingLimit("EPOCHS OF EPHFILE (FROM THE FIRST ARC'S START)", epochs, LOWDYN_MAXSP3EPO, span);
  // The SP3 header holds the first epoch as a GPS week and an MJD: arcs of far
  // years (a PPD or tabular file of 1800 or 2200) cannot be written readably.
  if (!(first >= SP3_FIRST_START && first < SP3_LAST_START)) {
    std::string name;
    int irc = 0;
    GTFLNA(0, "EPHFILE", name, irc);
    lowdynOptionTable().reportRule(
        "CREATE_EPHFILE", "1",
        "1 FOR A FIRST ARC THAT STARTS FROM " + m2::epochText(SP3_FIRST_START) + " TO " +
            m2::epochText(SP3_LAST_START) + "; 0 (NO SP3 FILE) OTHERWISE",
        {"THE SP3 FILE OF KEYWORD EPHFILE CANNOT HOLD THE FIRST ARC'S START " + m2::epochText(first),
         "FILE: " + trimRight(name),
         "ITS HEADER HOLDS THE FIRST EPOCH AS A GPS WEEK (I4, FROM 1980-01-06) AND AN MJD (I5)"});
    EXITRC(2);
  }
}

void checkCoefficientDegree(const LowdynOptions& o, double first) {
  // Coefficients beyond the degree of the field file have no a-priori value and no
  // place in the field the orbit is integrated with.
  const int ncoe = coefficientDegree(o);
  if (ncoe <= 0) return;
  int ndeg = 0;
  std::string title;
  double gm = 0, ae = 0;
  std::vector<double> c, s;
  GETPOT(MAXDEG, first, ndeg, title, gm, ae, c, s);
  if (ncoe <= ndeg) return;
  FilePlace where;
  where.keyword = o.frc.potLim == 1 ? "POT_LIM_N" : "POT_IND_NM";
  fileFault(" *** PGM LOWDYN: ESTIMATED GRAVITY-FIELD COEFFICIENT ABOVE THE DEGREE OF THE FIELD", where,
            {"REQUESTED DEGREE: " + std::to_string(ncoe), "FIELD DEGREE:     " + std::to_string(ndeg) + "  (" + title + ")"});
  EXITRC(2);
}

ArcCheck checkArcs(const LowdynOptions& o, std::vector<SatObservations>& sats, double perigee,
                   const ObservationFiles* files) {
  ArcCheck check;
  const double rmin = checkStdOrbitRadii(o, sats, perigee);
  checkSatelliteArcs(o, sats, rmin, files, check);
  checkSatelliteInformation(o, check.spans);
  checkOrbitFileEpochs(o, check.spans);
  double first = check.spans.front().start;
  for (const ArcSpan& a : check.spans) first = std::min(first, a.start);
  checkCoefficientDegree(o, first);
  // Arcs that the accelerometer file does not cover: the models stand in there,
  // which is said (the file is read here, before any result is opened).
  if (o.frc.ngrAcc == 1) {
    AccelerometerData acc;
    for (const ArcSpan& a : check.spans)
      check.uncovered +=
          ACCCOV(acc, a.start, a.end, "ARC " + std::to_string(a.arc) + " OF SATELLITE " + std::to_string(a.svn));
  }
  return check;
}

}  // namespace tl
