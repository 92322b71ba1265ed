// LDYWRN: warnings on excluded panel values.
#include "ldywrn.h"

#include <string>
#include <vector>

#include "keys.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {


// The first value of KEYWORD without surrounding blanks; empty when the panel lacks it.
std::string panelValue(const char* keyword) {
  const std::string t = firstKeyValue(keyword);
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : t.substr(first);
}

bool isOne(const std::string& v) { return v == "1"; }

void warn(const std::string& first, const std::vector<std::string>& details) {
  fileFault(" ### SR LDYWRN: " + first, FilePlace(), details);
}

}  // namespace

void LDYWRN(const LowdynOptions& o) {
  const ForceOptions& f = o.frc;
  if (isOne(panelValue("ROCKIV")) && f.rockiv != 1) {
    std::string why;
    if (f.ngrAcc == 1)
      why = "NGR_ACC 1: THE ACCELEROMETER DATA STAND FOR THE NON-GRAVITATIONAL FORCES";
    else if (f.sattyp == 2)
      why = "SATTYP LEO: THE MODEL IS ONE OF NAVIGATION SATELLITES (SATTYP GPS/GLONASS)";
    else if (o.ephorb != 2)
      why = "ONLY AN ORBIT DETERMINATION (EPHORB ORBIT_DET(PSEUDO_OBS)) USES IT";
    else
      why = "RPR0 1: THE DIRECT RADIATION PRESSURE EXCLUDES IT (SET RPR0 0 FOR ROCKIV)";
    warn("ROCKIV 1 NOT USED: NO NAVIGATION-SATELLITE RADIATION MODEL", {why});
  }
  if (isOne(panelValue("SC_DIRRAD")) && o.ephorb != 1 && o.est.scDirrad != 1 && f.ngrAcc == 0) {
    std::vector<std::string> d = {"THE SCALE BELONGS TO THE DIRECT RADIATION PRESSURE OF RPR0, WHICH IS OFF"};
    if (f.rockiv == 1) d.push_back("ROCKIV'S MODEL HAS NO SCALE: ITS CONSTANT D (R_D 1, RSW_DYX DYX) TAKES IT");
    warn("SC_DIRRAD 1 NOT USED: NO RADIATION-PRESSURE SCALE ESTIMATED", d);
  }
  if (f.sattyp == 2 && o.ephorb != 1) {  // the ephemeris mode reads no SATNUM
    const std::string v = panelValue("SATNUM");
    long n = 0;
    bool number = !v.empty();
    for (char c : v)
      if (!(c >= '0' && c <= '9') && c != '-' && c != '+') number = false;
    if (number) n = std::stol(v.substr(0, 9));
    if (!v.empty() && !(number && n == -99)) {
      std::vector<std::string> d = {"SATNUM " + v + ": EVERY SATELLITE OF THE ORBIT FILES IS FITTED"};
      if (number && n >= 1 && n <= 399)
        d.push_back("THE NUMBER IS ONE OF A NAVIGATION SATELLITE: SATTYP GPS/GLONASS FITS IT ALONE");
      warn("SATNUM NOT USED WITH SATTYP LEO", d);
    }
  }
  // The ephemeris mode writes ELEFIL, TABPOS and the SP3 orbit EPHFILE (whenever
  // EPHFILE names a file); the switches of the orbit determination's files are not
  // read there, and a user who ticked them is told what is written instead.
  if (o.ephorb == 1) {
    std::string ticked;
    for (const char* k : {"CREATE_STD", "CREATE_TABOUT"})
      if (isOne(panelValue(k))) ticked += (ticked.empty() ? "" : ", ") + std::string(k);
    const bool ephfile = !panelValue("EPHFILE").empty();
    if (isOne(panelValue("CREATE_EPHFILE")) && !ephfile)
      ticked += (ticked.empty() ? "" : ", ") + std::string("CREATE_EPHFILE");
    if (!ticked.empty())
      warn(ticked + " NOT USED IN THE EPHEMERIS MODE (EPHORB EPHEMERIS)",
           {"NO STANDARD ORBIT (STDORB) OR TABULAR ORBIT (TABOUT) IS WRITTEN: THE EPHEMERIS MODE",
            std::string("WRITES ELEFIL, TABPOS AND THE SP3 ORBIT EPHFILE ") +
                (ephfile ? "(KEYWORD EPHFILE NAMES A FILE)" : "WHEN KEYWORD EPHFILE NAMES A FILE (IT NAMES NONE)")});
  }
  // The pulses are held by the weight 1e10 in iterations 1 to 3 and free from the
  // fourth: a run of fewer iterations never estimates them.
  if (o.ephorb != 1 && o.est.stopul == 1 && o.est.numIterOdet < 4)
    warn("STOPUL 1 WITH NUM_ITER_ODET " + std::to_string(o.est.numIterOdet) + ": THE PULSES ARE NOT ESTIMATED",
         {"THEY ARE HELD BY THE WEIGHT 1E10 IN ITERATIONS 1 TO 3 AND FREE FROM ITERATION 4 ON",
          "TAKE NUM_ITER_ODET 4 OR MORE (6 FOR RESIDU TO SHOW THEM)"});
}

}  // namespace tl
