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
  // The answer is read whole: the keyboard line holds up to the longest record
  // (1024 characters); a line shorter than 256 is taken with blanks up to 256.
  if (buf.size() < 256) buf.resize(256, ' ');
  const int len = static_cast<int>(buf.size());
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
  // More items than NUMS holds: the answer is not taken in part.
  if (count == MAXNUM) {
    while (pos < len && buf[pos] == ' ') ++pos;
    if (pos < len) {
      IRC = 9;
      return 0;
    }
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
  fitkepBothFree("Program FITKEP terminated");
  EXITRC(0);
}

// A keyboard read that failed (the end of the input): the report; it is an error (it
// names the option that chose the dialogue).
[[noreturn]] void readFailed(int status) {
  fitkepReadFailure("PGM FITKEP", "READ  ", status);
  if (status == -1) fitkepFree(UNITNR.LUOUT, "   THE CONSOLE INPUT ENDED; AUTO_MODE 0: EVERY ANSWER IS READ FROM THE CONSOLE");
  if (status == -1) EXITRC(2);
  fitkepBothFree("Program FITKEP terminated");
  EXITRC(2);
}

// Two integers in free format, asked with ASK (which writes the question); an item
// left empty keeps the value of A or B.  An answer that is not two whole numbers
// (abc, 1 x, 1 30.5) is said on the console and the question asked again; the end
// of the input ends the run.
template <class Ask>
void twoNumbers(Ask ask, int& a, int& b) {
  for (;;) {
    ask();
    std::vector<double> v = {static_cast<double>(a), static_cast<double>(b)};
    int rc = 0;
    if (fitkepReadNumbers(2, v, rc, true)) {
      a = static_cast<int>(v[0]);
      b = static_cast<int>(v[1]);
      return;
    }
    if (rc == -1) readFailed(rc);
    fitkepFree(6, "ANSWER NOT READ: TWO WHOLE NUMBERS ARE EXPECTED");
  }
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

// The number-line question: false for the stop answer; marks NUMS with SETTO.  The
// answers taken: 0 or an empty line (stop), a list of numbers (3 7, 3,7), a range of
// exactly three items FROM 0 TO (3 0 7, 3,,7).  Every other answer changes no mark: it
// is said why on the console and the question is asked again: a line that is not a
// list of numbers (abc, =5, 2.5, a line beyond the longest record, more than 256
// numbers), a zero or an empty item anywhere else (3 0 7 9, 0 5, 3 7 0), a number
// outside the file, a range given backwards.
bool markQuestion(const std::string& prompt, FitkepObservations& OBS, int* NUMS, char setTo) {
  for (;;) {
    writeLine(6, prompt);
    for (int k = 0; k < 256; ++k) NUMS[k] = 0;
    char ch = ' ';
    int eq[1] = {0}, irc = 0;
    const int count = RDNUMS(UNITNR.LUINP, 256, 1, "", NUMS, ch, eq, irc);
    // The end of the input decodes no number: the stop answer, like an empty line
    // (the orbit has been improved; the dialogue simply ends).
    if (irc == 1 || irc == 7) return false;
    // Not a list of numbers: the '=' form (irc 3 to 6) has no meaning here.
    if (irc != 0 && irc != 8) {
      fitkepFree(6, irc == 9 ? "ANSWER NOT READ: MORE THAN 256 NUMBERS; GIVE A RANGE (3 0 7) OR FEWER NUMBERS"
                             : "ANSWER NOT READ: NUMBERS (3 7), A RANGE (3 0 7), OR 0 OR AN EMPTY LINE TO STOP");
      continue;
    }
    if (count == 1 && NUMS[0] == 0) return false;
    const bool range = count == 3 && NUMS[0] != 0 && NUMS[1] == 0 && NUMS[2] != 0;
    bool zero = false;
    for (int j = 0; j < count && !range; ++j) zero = zero || NUMS[j] == 0;
    if (zero) {
      fitkepFree(6, "ANSWER NOT READ: 0 STANDS ALONE (STOP) OR IN THE MIDDLE OF A RANGE OF THREE ITEMS "
                    "(3 0 7); NOTHING CHANGED");
      continue;
    }
    auto inside = [&](int n) { return n >= 1 && n <= OBS.NOBS; };
    const std::string outside = "ANSWER REFUSED, NOTHING CHANGED: THE OBSERVATIONS ARE NUMBERED 1 TO " +
                                std::to_string(OBS.NOBS);
    if (range) {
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

// What the run's steps read and leave: the options, the observations, the constants
// of the mode, the window and the two observations of the first orbit, the first
// orbit's state and table, the elements, and the dialogue's answers.
struct FitkepRun {
  FitkepOptions opt;
  FitkepObservations OBS;
  bool planet = true;
  double GM = 0.0, C = 0.0;
  int ISYS = 2;
  int IFIRST = 0, ILAST = 0;  // the window; kept for the next window question
  int IOBS[2] = {0, 0};
  double TREF = 0, T0 = 0, TT[2] = {0, 0}, EVEC[2][3] = {}, RVEC[2][3] = {};
  int FIRST = 1, NB = 0;
  double TOSC = 0, R0[3] = {0, 0, 0}, V0[3] = {0, 0, 0};
  std::vector<double> BARG = std::vector<double>(1000);
  std::vector<std::array<double, 3>> BVAL = std::vector<std::array<double, 3>>(1000);
  double A = 0, E = 0, XI = 0, XNODE = 0, PER = 0, TPER = 0, RMS = 0;
  char ANSWER = '-';
  bool firstPert = true;
  int failures = 0;
  std::vector<int> NUMM = std::vector<int>(256), NUMU = std::vector<int>(256);
};

// The steps of the run: W window, S the two observations, F first orbit, L improvement.
enum class Step { W, S, F, L };

// Automatic mode: a window or pair the observations refuse; no orbit was computed,
// so the run failed.
[[noreturn]] void refuseAutomatic(const FitkepRun& run) {
  illegal(UNITNR.LUOUT);
  windowOptions(run.opt, run.OBS.NOBS);
  EXITRC(2);
}

// The start of the run: options, files, the constants of the mode and the
// observations (satellites: epochs in seconds since the first, the MJD kept).
void startRun(FitkepRun& run) {
  fillUnitNumbers();
  fitkepResultsWritten().clear();
  useFileTable(&fitkepFileTable());
  // The program output and message file against every file of either mode, before
  // OPNSYS empties them; the results of the mode chosen once the options are read,
  // their keywords and names demanded before any of them is opened.
  openSystemFiles(fitkepFileTable());
  DEFCON();
  FitkepOptions& opt = run.opt;
  RDFTKX(opt);
  const std::set<std::string> tags = {opt.mode == 1 ? "PLANET" : opt.CCD_MODE == 1 ? "SATELLITE_CCD" : "SATELLITE"};
  // Every run writes each of its results (endOfRun writes those the run did not reach),
  // and a result is opened only when its table is written, after others: the keywords
  // of its files, results too, are demanded once the options are read.
  const RunFiles files(fitkepFileTable(), tags);
  checkRunFiles(files);
  // Every file the mode reads (the JPL ephemeris of the satellite mode's perturbations
  // too) before a result is emptied.
  checkInputFiles(files);
  demandResultNames();
  // The dialogue is held on the console: without it the run cannot go on.  In
  // automatic mode the console only repeats what the result files hold.
  FileUnits::instance().setConsoleEssential(opt.AUTO != 1);
  bnbvpState().epochSource =
      opt.AUTO == 1 ? "(AUTOMATIC MODE: THE BOUNDARY EPOCHS ARE THOSE OF AUTO_FOBS AND AUTO_LOBS)" : "";
  run.planet = opt.mode == 1;
  // Minor planets: the Earth's radius places the observatories; satellites: GM and C,
  // and the radius, the Moon's and the Sun's GM for the perturbations chosen.
  if (run.planet) {
    CHKCON({"AE"}, "FITKEP");
  } else {
    std::vector<std::string> needed = {"GM", "C"};
    if (fitkepPlanets().PLALIST[0] == 1) needed.push_back("AE");
    if (fitkepPlanets().PLALIST[1] == 1) needed.push_back("GMM");
    if (fitkepPlanets().PLALIST[2] == 1) needed.push_back("GMS");
    CHKCON(needed, "FITKEP");
  }
  run.GM = run.planet ? 0.00029591220828559115 : CONSTS.GM;
  run.C = run.planet ? 173.14463 : CONSTS.C;
  int status = 0;
  BNGOBS(opt.mode, FITKEP_MAXOBS, run.ISYS, opt.CCD_MODE, opt.AUTO, run.OBS, status);
  // Options and observations are read and checked: the results are locked and emptied
  // now, and held until the run ends.  In automatic mode the window and the pair are
  // options (AUTO_FOBS, AUTO_LOBS): a window the observations refuse ends the run
  // with the earlier results as they were.
  if (!autoWindowRefused(opt, run.OBS.NOBS)) claimResults(files);
  if (!run.planet) {
    FitkepObservations& OBS = run.OBS;
    OBS.TMJD = OBS.T;
    for (int i = 0; i < OBS.NOBS; ++i) OBS.T[i] = (OBS.TMJD[i] - OBS.TMJD[0]) * 86400.0;
  }
}

// Step W: the observation window (automatic mode: AUTO_FOBS, AUTO_LOBS), its marks,
// and enough observations in it for the first-orbit method.
Step windowStep(FitkepRun& run) {
  const int NOBS = run.OBS.NOBS;
  int& IFIRST = run.IFIRST;
  int& ILAST = run.ILAST;
  if (run.opt.AUTO == 1) {
    IFIRST = run.opt.AUTOV[0], ILAST = run.opt.AUTOV[1];
  } else {
    twoNumbers([] { fitkepFree(6, "FIRST AND LAST OBSERVATION TO BE USED:"); }, IFIRST, ILAST);
    fitkepFree(UNITNR.LUOUT, "");
    fitkepWrite(UNITNR.LUOUT, "(' FIRST/LAST OBSERVATION USED',2I6)", {IFIRST, ILAST});
  }
  if (IFIRST == 0 && ILAST == 0) endOfRun();
  if (IFIRST != 0 && ILAST == 0) ILAST = NOBS;
  if (ILAST > NOBS || IFIRST <= 0 || IFIRST >= ILAST) {
    if (run.opt.AUTO == 1) refuseAutomatic(run);
    illegal(6);
    return Step::W;
  }
  int n = 0;
  for (int i = 0; i < NOBS; ++i) {
    run.OBS.MARK[i] = (i + 1 >= IFIRST && i + 1 <= ILAST) ? ' ' : '*';
    if (run.OBS.MARK[i] == ' ') ++n;
  }
  if (n < 2 || (n < 3 && run.opt.METHOD != 1)) {
    fitkepFree(6, "NOT ENOUGH OBSERVATIONS");
    if (run.opt.AUTO == 1) {
      fitkepFree(UNITNR.LUOUT, "NOT ENOUGH OBSERVATIONS SELECTED! EXITING..");
      windowOptions(run.opt, NOBS);
      EXITRC(2);
    }
    return Step::W;
  }
  return Step::S;
}

// Step S: the two observations of the first orbit (automatic mode: the window's
// ends), the method's heading, the reference epoch and the two directions and
// observer positions.
Step selectionStep(FitkepRun& run) {
  const FitkepObservations& OBS = run.OBS;
  int* IOBS = run.IOBS;
  if (run.opt.AUTO == 1) {
    IOBS[0] = run.opt.AUTOV[0], IOBS[1] = run.opt.AUTOV[1];
  } else {
    twoNumbers([] { fitkepWrite(6, "(//' SELECT TWO OBS-NUMBERS:')"); }, IOBS[0], IOBS[1]);
  }
  if (IOBS[0] != 0 && IOBS[1] == 0) IOBS[1] = OBS.NOBS;
  if (!(1 <= IOBS[0] && IOBS[0] < IOBS[1] && IOBS[1] <= OBS.NOBS)) {
    if (run.opt.AUTO == 1) refuseAutomatic(run);
    illegal(6);
    return Step::S;
  }
  if (run.opt.METHOD == 1)
    fitkepWrite(UNITNR.LUOUT, "(//' CIRCULAR ORBIT DETERMINATION WITH OBS NO',3I4//)", {IOBS[0], IOBS[1]});
  else
    fitkepWrite(UNITNR.LUOUT, "(//' ORBIT DETERMINATION USING BOUNDARY EPOCHS',3I4//)", {IOBS[0], IOBS[1]});
  run.TREF = OBS.T[IOBS[0] - 1];
  run.T0 = run.planet ? run.TREF : OBS.TMJD[IOBS[0] - 1];
  for (int k = 0; k < 2; ++k) {
    run.TT[k] = OBS.T[IOBS[k] - 1] - run.TREF;
    for (int c = 0; c < 3; ++c)
      run.EVEC[k][c] = OBS.EOBS[IOBS[k] - 1][c], run.RVEC[k][c] = OBS.OBSPOS[IOBS[k] - 1][c];
  }
  return Step::F;
}

// Step F: the first orbit by the circular or the boundary-value method, its elements
// (a near-circular orbit made circular) and report; after a circular orbit the
// observations outside its two epochs are marked 'C'.
Step firstOrbitStep(FitkepRun& run) {
  const FitkepOptions& opt = run.opt;
  FitkepObservations& OBS = run.OBS;
  int status = 0;
  if (opt.METHOD == 1) {
    BNCORD(run.GM, run.C, run.FIRST, 1000, run.TT, run.EVEC, run.RVEC, opt.AUTO, run.TOSC, run.R0, run.V0, run.NB,
           run.BARG, run.BVAL, status);
    run.FIRST = 0;
    if (status == 1) {
      run.FIRST = 1;
      return Step::W;
    }
  } else {
    BNBNDV(OBS.TITLE, 2.0, run.ISYS, OBS, run.IOBS, run.TREF, run.T0, run.GM, run.C, 1000, opt.AUTO,
           opt.ANALYTICAL_NUMERICAL, opt.PARABOLIC_SOLUTION, run.TOSC, run.R0, run.V0, run.RMS, run.NB, run.BARG,
           run.BVAL, status);
    if (status == 2) {
      // On the console as well: the run ends here, and the user must learn why.
      for (int unit : fitkepMessageUnits()) {
        // What makes a root: the acceptance and the step of the table (an object
        // nearer than a few steps has its minimum at the table's start).
        fitkepWrite(unit, "(//' *** SR BNBNDV: NO ROOT FOUND'/16X,'BOUNDARY OBSERVATIONS',I5,' AND',I5,"
                          "', WINDOW',I5,' TO',I5/16X,A/16X,A/)",
                    {run.IOBS[0], run.IOBS[1], run.IFIRST, run.ILAST,
                     std::string("A ROOT IS A MINIMUM OF THE TABLE'S RMS BELOW 200\" (100 TIMES 2\"), "
                                 "NOT AT ITS FIRST DISTANCE;"),
                     std::string(run.GM < 1.0 ? "THE TABLE RUNS FROM 0.01 TO 4 AU IN STEPS OF 0.01 AU: A NEARER "
                                                "OBJECT NEEDS A FINER STEP (DIALOGUE)"
                                              : "THE TABLE RUNS FROM 250 TO 70000 KM IN STEPS OF 250 KM: A NEARER "
                                                "OBJECT NEEDS A FINER STEP (DIALOGUE)")});
        if (opt.AUTO == 1 && unit == UNITNR.LUOUT) windowOptions(opt, OBS.NOBS);
      }
      EXITRC(2);
    }
  }
  RVKEP(run.GM, run.ISYS, run.R0, run.V0, run.TOSC, run.A, run.E, run.XI, run.XNODE, run.PER, run.TPER);
  if (run.E < 1e-6) {
    run.E = 0.0;
    run.TPER -= run.PER / std::sqrt(run.GM / (run.A * run.A * run.A));
    run.PER = 0.0;
  }
  BNRPRT(OBS.TITLE, OBS, run.ISYS, run.TREF, run.GM, run.C, run.A, run.E, run.XI, run.XNODE, run.PER, run.TPER,
         run.NB, run.BARG, run.BVAL);
  if (opt.METHOD == 1)
    for (int i = 0; i < OBS.NOBS; ++i)
      if (OBS.T[i] < run.TREF + run.TT[0] || OBS.T[i] > run.TREF + run.TT[1]) OBS.MARK[i] = 'C';
  run.firstPert = true;
  return Step::L;
}

// A yes/no answer into ANSWER: automatic mode from the option VALUE (1 yes, 0 no,
// other values the last answer), else PROMPT on the console.
void yesNo(FitkepRun& run, int value, const std::string& prompt) {
  if (run.opt.AUTO == 1) {
    if (value == 1) run.ANSWER = 'y';
    else if (value == 0) run.ANSWER = 'n';
  } else {
    fitkepFree(6, prompt);
    if (!fitkepReadAnswer(run.ANSWER)) readFailed(-1);
  }
}

// One improvement, with perturbations when the user (AUTO_IMPRV) wants it (the
// first after a first orbit starts from its elements and may reset every mark),
// else without; returns its status.
int improveOnce(FitkepRun& run) {
  const FitkepOptions& opt = run.opt;
  yesNo(run, opt.AUTOV[2], "ORBIT IMPROVEMENT WITH PERTURBATIONS (YES=\"y\")");
  double SIGCAP = 1.0;
  int NITER = 20, status = 0;
  if (run.ANSWER == 'Y' || run.ANSWER == 'y') {
    if (run.firstPert) {
      KEPRV(run.GM, run.ISYS, run.A, run.E, run.XI, run.XNODE, run.PER, run.TPER, 0.0, run.R0, run.V0);
      yesNo(run, opt.AUTOV[3], "RESET ALL MARKS (YES=\"Y\")");
      if (run.ANSWER == 'Y' || run.ANSWER == 'y')
        for (auto& m : run.OBS.MARK) m = ' ';
      run.firstPert = false;
    }
    BNIMPP(1, run.OBS.TITLE, SIGCAP, NITER, run.ISYS, run.OBS, run.TREF, run.T0, run.GM, run.C, opt.NSELE, opt.AUTO,
           run.R0, run.V0, 0.0, run.E, run.XI, run.XNODE, run.PER, run.TPER, run.RMS, status);
  } else {
    BNIMP0(1, run.OBS.TITLE, SIGCAP, NITER, run.ISYS, run.OBS, run.TREF, run.T0, run.GM, run.C, opt.NSELE,
           opt.METHOD, opt.AUTO, opt.AUTOV, run.A, run.E, run.XI, run.XNODE, run.PER, run.TPER, run.RMS, status);
  }
  return status;
}

// Step L: one improvement, then (in the dialogue) the mark and un-mark questions; the
// run ends when neither changed a mark.  An improvement that failed goes back to the
// first orbit (in automatic mode once); one refused for too few observations asks
// for the marks again (automatic mode: the run failed).
Step improvementStep(FitkepRun& run) {
  const int AUTO = run.opt.AUTO;
  const int status = improveOnce(run);
  int K = 0;
  for (char m : run.OBS.MARK)
    if (m != ' ') ++K;
  if (status == 3 && AUTO == 1) EXITRC(2);
  if (status == 2) {
    if (AUTO == 1 && ++run.failures > FITKEP_MAXFAIL_AUTO) {
      // The same first orbit and the same improvement would follow again.
      fitkepFree(UNITNR.LUERR, "*** PGM FITKEP: ORBIT IMPROVEMENT FAILED IN AUTOMATIC MODE");
      if (UNITNR.LUERR != 6) fitkepFree(6, "*** PGM FITKEP: ORBIT IMPROVEMENT FAILED IN AUTOMATIC MODE");
      EXITRC(2);
    }
    return Step::F;
  }
  int* NUMM = run.NUMM.data();
  int* NUMU = run.NUMU.data();
  NUMM[0] = NUMU[0] = 0;
  if (AUTO != 1) {
    if (!markQuestion("MARK OBSERVATION NUMBER (STOP=0; FROM TO= n 0 n )", run.OBS, NUMM, '*')) NUMM[0] = 0;
    if (K > 0 && !markQuestion("UN-MARK OBSERVATION NUMBER  (STOP=0; FROM TO= n 0 n )", run.OBS, NUMU, ' '))
      NUMU[0] = 0;
  }
  if (NUMM[0] == 0 && NUMU[0] == 0) endOfRun();
  return Step::L;
}

}  // namespace

const FileTable& fitkepFileTable() {
  // Tags: PLANET (PLA_SAT M_PLANET): the observatory list and the ET-UT table of the
  // minor-planet observations; SATELLITE: the station coordinates, their
  // eccentricities and the datum of the satellite observations; SATELLITE_CCD (with
  // CCD_MODE 1): the stations from the CCD software's station file (STACOO).
  static const FileTable table(
      "FITKEP", {"PLANET", "SATELLITE", "SATELLITE_CCD"},
      {inputRow("CONST"), inputRow("JPLEPH"), inputRow("POLE"), inputRow("OBSFIL"),
       inputRow("STACOO", {"PLANET", "SATELLITE_CCD"}),
       inputRow("ET-UT", {"PLANET"}), inputRow("COORD", {"SATELLITE"}), inputRow("ECCENT", {"SATELLITE"}),
       inputRow("DATUM", {"SATELLITE"}), resultRow("RESIDU"), resultRow("ELEFIL"), resultRow("B_FUNC")});
  return table;
}

void FITKEP() {
  FitkepRun run;
  startRun(run);
  Step step = Step::W;
  for (;;) {
    switch (step) {
      case Step::W: step = windowStep(run); break;
      case Step::S: step = selectionStep(run); break;
      case Step::F: step = firstOrbitStep(run); break;
      case Step::L: step = improvementStep(run); break;
    }
  }
}

}  // namespace tl
