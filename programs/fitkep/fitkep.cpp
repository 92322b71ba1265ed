#include "fitkep.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "bnbndv.h"
#include "bnbvp.h"
#include "bncord.h"
#include "bngobs.h"
#include "bnimp0.h"
#include "bnimpp.h"
#include "bnrprt.h"
#include "constants.h"
#include "exitrc.h"
#include "files.h"
#include "fitkepio.h"
#include "fitkepres.h"
#include "kepconv.h"
#include "keys.h"
#include "rdftkx.h"
#include "runfiles.h"
#include "sysfiles.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

int RDNUMS(int UNITS, int MAXNUM, int MAXEQ, const std::string& LINE, int* NUMS, char& CH, int* EQNUMS, int& IRC) {
  IRC = 0;
  CH = ' ';
  std::string buf;
  const int unit = UNITS == 0 ? UNITNR.LUINP : UNITS;
  bool tooLong = false;
  if (UNITS < 0) {
    buf = LINE;
  } else if (unit == 5 ? !FileUnits::instance().readAnswerLine(buf, tooLong) : !readLine(unit, buf)) {
    IRC = 1;
    return 0;
  }
  // A typed line beyond the longest record is no list of numbers.
  if (tooLong) {
    IRC = 2;
    return 0;
  }
  buf.resize(256, ' ');
  const int len = 256;
  int pos = 0;
  while (pos < len && buf[pos] == ' ') ++pos;
  if (pos == len) {
    IRC = 7;
    return 0;
  }
  auto digit = [&](int p) { return std::isdigit(static_cast<unsigned char>(buf[p])) != 0; };
  if (MAXEQ > 0 && buf[pos] == '=') {
    int count = 0;
    long value = 0;
    bool any = false;
    for (++pos; pos < len; ++pos) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(buf[pos])));
      if (c >= 'A' && c <= 'Z') {
        if (any && count < MAXEQ) EQNUMS[count++] = static_cast<int>(value);
        CH = c;
        IRC = c == 'X' ? 4 : (c == 'Q' ? 5 : 6);
        return 1;
      }
      if (c == ' ') break;
      if (digit(pos)) {
        value = value * 10 + (c - '0');
        any = true;
      } else if (c == '.' && any) {
        if (count < MAXEQ) EQNUMS[count++] = static_cast<int>(value);
        value = 0;
        any = false;
      } else {
        IRC = 2;
        return 0;
      }
    }
    if (any && count < MAXEQ) EQNUMS[count++] = static_cast<int>(value);
    for (int k = count; k < MAXEQ; ++k) EQNUMS[k] = 0;
    IRC = 3;
    return count;
  }
  int count = 0;
  while (count < MAXNUM) {
    while (pos < len && buf[pos] == ' ') ++pos;
    if (pos >= len) break;
    // A '-' as the item's first sign makes it negative, a '+' after it (or alone)
    // positive again; blanks may follow each sign.
    int sign = 1;
    if (buf[pos] == '-') {
      sign = -1;
      ++pos;
      while (pos < len && buf[pos] == ' ') ++pos;
    }
    if (pos < len && buf[pos] == '+') {
      sign = 1;
      ++pos;
      while (pos < len && buf[pos] == ' ') ++pos;
    }
    long value = 0;
    int nd = 0;
    while (pos < len && digit(pos)) {
      if (value < 100000000) value = value * 10 + (buf[pos] - '0');
      ++pos;
      ++nd;
    }
    if (pos < len && buf[pos] != ' ' && buf[pos] != ',') {
      IRC = 2;
      return 0;
    }
    ++count;
    if (nd > 0) NUMS[count - 1] = sign * static_cast<int>(value);
    if (pos < len) ++pos;
  }
  IRC = count == 0 ? 7 : (count == MAXNUM ? 0 : 8);
  return count;
}

namespace {

// The normal end.  A result not written by this run (the run ended before a first
// orbit, or before an improvement) gets one line saying so: no file of an earlier
// run passes for this run's.
[[noreturn]] void endOfRun() {
  for (const FileRow& row : fitkepFileTable().rows()) {
    const std::string& kw = row.keyword;
    if (row.use != FileUse::Result || kw == "SYSOUT" || kw == "SYSERR") continue;
    const auto& written = fitkepResultsWritten();
    if (std::find(written.begin(), written.end(), kw) != written.end()) continue;
    const int lf = fitkepOpenResult(kw, "FITKEP");
    fitkepWrite(lf, "(' NO ORBIT DETERMINED IN THIS RUN: ',A)",
                {kw == "B_FUNC" ? "NO FIRST ORBIT, NO B-VALUES" : "NO IMPROVED ORBIT"});
    closeUnit(lf);
  }
  fitkepFree(UNITNR.LUOUT, "Program FITKEP terminated");
  if (UNITNR.LUOUT != 6) fitkepFree(6, "Program FITKEP terminated");
  EXITRC(0);
}

// A keyboard read that failed: the report; the end of the input is an error (it
// names the option that chose the dialogue).
// An answer that is not what was asked (not an integer) ends the run as a failure
// too: no orbit has been accepted from it.
[[noreturn]] void readFailed(int status) {
  fitkepReadFailure("PGM FITKEP", "READ  ", status);
  if (status == -1) fitkepFree(UNITNR.LUOUT, "   THE CONSOLE INPUT ENDED; AUTO_MODE 0: EVERY ANSWER IS READ FROM THE CONSOLE");
  if (status == -1) EXITRC(2);
  fitkepFree(UNITNR.LUOUT, "Program FITKEP terminated");
  if (UNITNR.LUOUT != 6) fitkepFree(6, "Program FITKEP terminated");
  EXITRC(2);
}

// Two integers in free format; an item left empty keeps the value of A or B.
void twoNumbers(int& a, int& b) {
  std::vector<double> v = {static_cast<double>(a), static_cast<double>(b)};
  int rc = 0;
  if (!fitkepReadNumbers(2, v, rc, true)) readFailed(rc);
  a = static_cast<int>(v[0]);
  b = static_cast<int>(v[1]);
}

void illegal(int unit) { fitkepWrite(unit, "(/' ### PGM FITKEP Error:'/'   illegal input. (0?, boundaries?)')"); }

// Automatic mode: the options that chose the window, and the observations read from
// the observation file (a file cut short holds fewer than the options expect).
void windowOptions(const FitkepOptions& opt, int NOBS) {
  fitkepWrite(UNITNR.LUOUT, "('   AUTO_FOBS =',I6,', AUTO_LOBS =',I6,', OBSERVATIONS READ:',I6)",
              {opt.AUTOV[0], opt.AUTOV[1], NOBS});
  std::string name;
  int irc = 0;
  GTFLNA(0, "OBSFIL", name, irc);
  if (irc == 0) fitkepWrite(UNITNR.LUOUT, "('   OBSERVATION FILE (OBSFIL): ',A)", {trimRight(name)});
}

// The number-line question: false for the stop answer; marks NUMS with SETTO.  An
// answer that is refused (not a list of numbers, a number outside the file, a range
// given backwards) changes no mark: it is said why and the question is asked again.
bool markQuestion(const std::string& prompt, FitkepObservations& OBS, int* NUMS, char setTo) {
  for (;;) {
    writeLine(6, prompt);
    for (int k = 0; k < 256; ++k) NUMS[k] = 0;
    char ch = ' ';
    int eq[1] = {0}, irc = 0;
    const int count = RDNUMS(UNITNR.LUINP, 256, 1, "", NUMS, ch, eq, irc);
    // The end of the input decodes no number: the stop answer, like an empty line
    // (the orbit has been improved; the dialogue simply ends).
    if (irc == 1) return false;
    // A line that is not a list of numbers (abc, 1 x, 2.5, a line beyond the longest
    // record) is asked again: neither a stop nor the numbers before the fault.
    if (irc == 2) {
      fitkepFree(6, "ANSWER NOT READ: NUMBERS (3 7), A RANGE (3 0 7), OR 0 OR AN EMPTY LINE TO STOP");
      continue;
    }
    if (NUMS[0] == 0) return false;
    auto inside = [&](int n) { return n >= 1 && n <= OBS.NOBS; };
    const std::string outside = "ANSWER REFUSED, NOTHING CHANGED: THE OBSERVATIONS ARE NUMBERED 1 TO " +
                                std::to_string(OBS.NOBS);
    if (NUMS[1] == 0 && NUMS[2] != 0) {
      if (!inside(NUMS[0]) || !inside(NUMS[2])) {
        fitkepFree(6, outside);
        continue;
      }
      // A range given backwards (FROM above TO) would mark nothing: asked again.
      if (NUMS[0] > NUMS[2]) {
        fitkepFree(6, "ANSWER REFUSED, NOTHING CHANGED: A RANGE IS GIVEN AS FROM 0 TO, FROM NOT ABOVE TO");
        continue;
      }
      for (int k = NUMS[0]; k <= NUMS[2]; ++k) OBS.MARK[k - 1] = setTo;
      return true;
    }
    // The whole list is checked before any mark changes.
    bool refused = false;
    for (int j = 0; j < count && !refused; ++j) refused = !inside(NUMS[j]);
    if (refused) {
      fitkepFree(6, outside);
      continue;
    }
    for (int j = 0; j < count; ++j) OBS.MARK[NUMS[j] - 1] = setTo;
    return true;
  }
}

// True when the automatic window (AUTO_FOBS, AUTO_LOBS; 0 for AUTO_LOBS the last
// observation) is refused by the NOBS observations read: not 1 <= first < last <= NOBS,
// or fewer observations than the first-orbit method needs.  Both 0 end the run without
// an orbit, which is no refusal.
bool autoWindowRefused(const FitkepOptions& opt, int NOBS) {
  if (opt.AUTO != 1) return false;
  const int first = opt.AUTOV[0];
  int last = opt.AUTOV[1];
  if (first == 0 && last == 0) return false;
  if (first != 0 && last == 0) last = NOBS;
  if (last > NOBS || first <= 0 || first >= last) return true;
  return last - first + 1 < (opt.METHOD == 1 ? 2 : 3);
}

// A result keyword without a name ends the run here (GTFLNA), before any result is
// emptied: else the results written before it would be lost to a run that fails.
void demandResultNames() {
  for (const FileRow& row : fitkepFileTable().rows()) {
    if (row.use != FileUse::Result || row.keyword == "SYSOUT" || row.keyword == "SYSERR") continue;
    std::string name;
    int irc = 0;
    GTFLNA(1, row.keyword, name, irc);
  }
}

}  // namespace

const FileTable& fitkepFileTable() {
  // Tags: PLANET (PLA_SAT M_PLANET): the observatory list and the ET-UT table of the
  // minor-planet observations; SATELLITE: the station coordinates, their
  // eccentricities and the datum of the satellite observations.
  static const FileTable table(
      "FITKEP", {"PLANET", "SATELLITE"},
      {inputRow("CONST"), inputRow("JPLEPH"), inputRow("POLE"), inputRow("OBSFIL"), inputRow("STACOO", {"PLANET"}),
       inputRow("ET-UT", {"PLANET"}), inputRow("COORD", {"SATELLITE"}), inputRow("ECCENT", {"SATELLITE"}),
       inputRow("DATUM", {"SATELLITE"}), resultRow("RESIDU"), resultRow("ELEFIL"), resultRow("B_FUNC")});
  return table;
}

void FITKEP() {
  fillUnitNumbers();
  fitkepResultsWritten().clear();
  useFileTable(&fitkepFileTable());
  // The program output and message file against every file of either mode, before
  // OPNSYS empties them; the results of the mode chosen once the options are read,
  // their keywords and names demanded before any of them is opened.
  CKRUNF(RunFiles::beforeSystemFiles(fitkepFileTable()));
  OPNSYS();
  DEFCON();
  FitkepOptions opt;
  RDFTKX(opt);
  const std::set<std::string> tags = {opt.mode == 1 ? "PLANET" : "SATELLITE"};
  // Every run writes each of its results (endOfRun writes those the run did not reach),
  // and a result is opened only when its table is written, after others: the keywords
  // of its files, results too, are demanded once the options are read.
  const RunFiles files(fitkepFileTable(), tags);
  checkRunFiles(files);
  checkFileKeywords(files);
  demandResultNames();
  // The dialogue is held on the console: without it the run cannot go on.  In
  // automatic mode the console only repeats what the result files hold.
  FileUnits::instance().setConsoleEssential(opt.AUTO != 1);
  bnbvpState().epochSource =
      opt.AUTO == 1 ? "(AUTOMATIC MODE: THE BOUNDARY EPOCHS ARE THOSE OF AUTO_FOBS AND AUTO_LOBS)" : "";
  const bool planet = opt.mode == 1;
  // Minor planets: the Earth's radius places the observatories; satellites: GM and C,
  // and the radius, the Moon's and the Sun's GM for the perturbations chosen.
  if (planet) {
    CHKCON({"AE"}, "FITKEP");
  } else {
    std::vector<std::string> needed = {"GM", "C"};
    if (fitkepPlanets().PLALIST[0] == 1) needed.push_back("AE");
    if (fitkepPlanets().PLALIST[1] == 1) needed.push_back("GMM");
    if (fitkepPlanets().PLALIST[2] == 1) needed.push_back("GMS");
    CHKCON(needed, "FITKEP");
  }
  const double GM = planet ? 0.00029591220828559115 : CONSTS.GM;
  const double C = planet ? 173.14463 : CONSTS.C;
  const int AUTO = opt.AUTO;
  int ISYS = 2, status = 0;
  FitkepObservations OBS;
  BNGOBS(opt.mode, FITKEP_MAXOBS, ISYS, opt.CCD_MODE, AUTO, OBS, status);
  // Options and observations are read and checked: the results are locked and emptied
  // now, and held until the run ends.  In automatic mode the window and the pair are
  // options (AUTO_FOBS, AUTO_LOBS): a window the observations refuse ends the run below
  // with the earlier results as they were.
  if (!autoWindowRefused(opt, OBS.NOBS)) claimResults(files);
  const int NOBS = OBS.NOBS;
  if (!planet) {
    OBS.TMJD = OBS.T;
    for (int i = 0; i < NOBS; ++i) OBS.T[i] = (OBS.TMJD[i] - OBS.TMJD[0]) * 86400.0;
  }
  const std::string& TITLE = OBS.TITLE;
  char ANSWER = '-';
  int FIRST = 1, IOBS[2] = {0, 0}, NB = 0, failures = 0;
  double TREF = 0, T0 = 0, TT[2], EVEC[2][3], RVEC[2][3], R0[3] = {0, 0, 0}, V0[3] = {0, 0, 0}, TOSC = 0;
  double A = 0, E = 0, XI = 0, XNODE = 0, PER = 0, TPER = 0, RMS = 0;
  std::vector<double> BARG(1000);
  std::vector<std::array<double, 3>> BVAL(1000);
  std::vector<int> NUMM(256), NUMU(256);

  int IFIRST = 0, ILAST = 0;  // the window; kept for the next window question
  enum class Step { W, S, F, L } step = Step::W;
  bool firstPert = true;
  for (;;) {
    if (step == Step::W) {
      if (AUTO == 1) {
        IFIRST = opt.AUTOV[0], ILAST = opt.AUTOV[1];
      } else {
        fitkepFree(6, "FIRST AND LAST OBSERVATION TO BE USED:");
        twoNumbers(IFIRST, ILAST);
        fitkepFree(UNITNR.LUOUT, "");
        fitkepWrite(UNITNR.LUOUT, "(' FIRST/LAST OBSERVATION USED',2I6)", {IFIRST, ILAST});
      }
      if (IFIRST == 0 && ILAST == 0) endOfRun();
      if (IFIRST != 0 && ILAST == 0) ILAST = NOBS;
      if (ILAST > NOBS || IFIRST <= 0 || IFIRST >= ILAST) {
        if (AUTO == 1) {  // no orbit was computed: the run failed
          illegal(UNITNR.LUOUT);
          windowOptions(opt, NOBS);
          EXITRC(2);
        }
        illegal(6);
        continue;
      }
      int n = 0;
      for (int i = 0; i < NOBS; ++i) {
        OBS.MARK[i] = (i + 1 >= IFIRST && i + 1 <= ILAST) ? ' ' : '*';
        if (OBS.MARK[i] == ' ') ++n;
      }
      if (n < 2 || (n < 3 && opt.METHOD != 1)) {
        fitkepFree(6, "NOT ENOUGH OBSERVATIONS");
        if (AUTO == 1) {
          fitkepFree(UNITNR.LUOUT, "NOT ENOUGH OBSERVATIONS SELECTED! EXITING..");
          windowOptions(opt, NOBS);
          EXITRC(2);
        }
        continue;
      }
      step = Step::S;
    } else if (step == Step::S) {
      if (AUTO == 1) {
        IOBS[0] = opt.AUTOV[0], IOBS[1] = opt.AUTOV[1];
      } else {
        fitkepWrite(6, "(//' SELECT TWO OBS-NUMBERS:')");
        twoNumbers(IOBS[0], IOBS[1]);
      }
      if (IOBS[0] != 0 && IOBS[1] == 0) IOBS[1] = NOBS;
      if (!(1 <= IOBS[0] && IOBS[0] < IOBS[1] && IOBS[1] <= NOBS)) {
        if (AUTO == 1) {  // no orbit was computed: the run failed
          illegal(UNITNR.LUOUT);
          windowOptions(opt, NOBS);
          EXITRC(2);
        }
        illegal(6);
        continue;
      }
      if (opt.METHOD == 1)
        fitkepWrite(UNITNR.LUOUT, "(//' CIRCULAR ORBIT DETERMINATION WITH OBS NO',3I4//)", {IOBS[0], IOBS[1]});
      else
        fitkepWrite(UNITNR.LUOUT, "(//' ORBIT DETERMINATION USING BOUNDARY EPOCHS',3I4//)", {IOBS[0], IOBS[1]});
      TREF = OBS.T[IOBS[0] - 1];
      T0 = planet ? TREF : OBS.TMJD[IOBS[0] - 1];
      for (int k = 0; k < 2; ++k) {
        TT[k] = OBS.T[IOBS[k] - 1] - TREF;
        for (int c = 0; c < 3; ++c) EVEC[k][c] = OBS.EOBS[IOBS[k] - 1][c], RVEC[k][c] = OBS.OBSPOS[IOBS[k] - 1][c];
      }
      step = Step::F;
    } else if (step == Step::F) {
      if (opt.METHOD == 1) {
        BNCORD(GM, C, FIRST, 1000, TT, EVEC, RVEC, AUTO, TOSC, R0, V0, NB, BARG, BVAL, status);
        FIRST = 0;
        if (status == 1) {
          FIRST = 1;
          step = Step::W;
          continue;
        }
      } else {
        status = 0;
        BNBNDV(TITLE, 2.0, ISYS, OBS, IOBS, TREF, T0, GM, C, 1000, AUTO, opt.ANALYTICAL_NUMERICAL,
               opt.PARABOLIC_SOLUTION, TOSC, R0, V0, RMS, NB, BARG, BVAL, status);
        if (status == 2) {
          // On the console as well: the run ends here, and the user must learn why.
          for (int unit : fitkepMessageUnits()) {
            fitkepWrite(unit, "(//' *** SR BNBNDV: NO ROOT FOUND'/16X,'BOUNDARY OBSERVATIONS',I5,' AND',I5,"
                              "', WINDOW',I5,' TO',I5/)",
                        {IOBS[0], IOBS[1], IFIRST, ILAST});
            if (AUTO == 1 && unit == UNITNR.LUOUT) windowOptions(opt, NOBS);
          }
          EXITRC(2);
        }
      }
      RVKEP(GM, ISYS, R0, V0, TOSC, A, E, XI, XNODE, PER, TPER);
      if (E < 1e-6) {
        E = 0.0;
        TPER -= PER / std::sqrt(GM / (A * A * A));
        PER = 0.0;
      }
      BNRPRT(TITLE, OBS, ISYS, TREF, GM, C, A, E, XI, XNODE, PER, TPER, NB, BARG, BVAL);
      if (opt.METHOD == 1)
        for (int i = 0; i < NOBS; ++i)
          if (OBS.T[i] < TREF + TT[0] || OBS.T[i] > TREF + TT[1]) OBS.MARK[i] = 'C';
      firstPert = true;
      step = Step::L;
    } else {
      if (AUTO == 1) {
        if (opt.AUTOV[2] == 1) ANSWER = 'y';
        else if (opt.AUTOV[2] == 0) ANSWER = 'n';
      } else {
        fitkepFree(6, "ORBIT IMPROVEMENT WITH PERTURBATIONS (YES=\"y\")");
        if (!fitkepReadAnswer(ANSWER)) readFailed(-1);
      }
      double SIGCAP = 1.0;
      int NITER = 20;
      if (ANSWER == 'Y' || ANSWER == 'y') {
        if (firstPert) {
          KEPRV(GM, ISYS, A, E, XI, XNODE, PER, TPER, 0.0, R0, V0);
          if (AUTO == 1) {
            if (opt.AUTOV[3] == 1) ANSWER = 'y';
            else if (opt.AUTOV[3] == 0) ANSWER = 'n';
          } else {
            fitkepFree(6, "RESET ALL MARKS (YES=\"Y\")");
            if (!fitkepReadAnswer(ANSWER)) readFailed(-1);
          }
          if (ANSWER == 'Y' || ANSWER == 'y')
            for (auto& m : OBS.MARK) m = ' ';
          firstPert = false;
        }
        BNIMPP(1, TITLE, SIGCAP, NITER, ISYS, OBS, TREF, T0, GM, C, opt.NSELE, AUTO, R0, V0, 0.0, E, XI, XNODE, PER,
               TPER, RMS, status);
      } else {
        BNIMP0(1, TITLE, SIGCAP, NITER, ISYS, OBS, TREF, T0, GM, C, opt.NSELE, opt.METHOD, AUTO, opt.AUTOV, A, E, XI,
               XNODE, PER, TPER, RMS, status);
      }
      int K = 0;
      for (char m : OBS.MARK)
        if (m != ' ') ++K;
      if (status == 3) {
        // Too few observations for the improvement (reported, nothing written): the
        // automatic mode cannot change its marks; the dialogue asks for them again.
        if (AUTO == 1) EXITRC(2);
        NUMM[0] = NUMU[0] = 0;
        if (!markQuestion("MARK OBSERVATION NUMBER (STOP=0; FROM TO= n 0 n )", OBS, NUMM.data(), '*')) NUMM[0] = 0;
        if (K > 0 && !markQuestion("UN-MARK OBSERVATION NUMBER  (STOP=0; FROM TO= n 0 n )", OBS, NUMU.data(), ' '))
          NUMU[0] = 0;
        if (NUMM[0] == 0 && NUMU[0] == 0) endOfRun();
        continue;
      }
      if (status == 2) {
        if (AUTO == 1 && ++failures > FITKEP_MAXFAIL_AUTO) {
          // The same first orbit and the same improvement would follow again.
          fitkepFree(UNITNR.LUERR, "*** PGM FITKEP: ORBIT IMPROVEMENT FAILED IN AUTOMATIC MODE");
          if (UNITNR.LUERR != 6) fitkepFree(6, "*** PGM FITKEP: ORBIT IMPROVEMENT FAILED IN AUTOMATIC MODE");
          EXITRC(2);
        }
        step = Step::F;
        continue;
      }
      NUMM[0] = NUMU[0] = 0;
      if (AUTO != 1) {
        const bool marked = markQuestion("MARK OBSERVATION NUMBER (STOP=0; FROM TO= n 0 n )", OBS, NUMM.data(), '*');
        if (!marked) NUMM[0] = 0;
        if (K > 0)
          if (!markQuestion("UN-MARK OBSERVATION NUMBER  (STOP=0; FROM TO= n 0 n )", OBS, NUMU.data(), ' '))
            NUMU[0] = 0;
      }
      if (NUMM[0] == 0 && NUMU[0] == 0) endOfRun();
    }
  }
}

}  // namespace tl
