// Options of NBODIX (RDNBDX) and the body table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calendar.h"
#include "constants.h"
#include "exitrc.h"
#include "fmt.h"
#include "keys.h"
#include "nbodix.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

// Semi-major axes are single-precision constants widened to double (as the step
// checks use them); reciprocal masses are those of DE200.
const NbodixBody NBODIX_BODIES[NBODIX_MAXBODY] = {
    {"MERCUR", "MERCURY", static_cast<double>(0.39f), 6023600.0},
    {"VENUS", "VENUS", static_cast<double>(0.72f), 408523.5},
    {"EARTH", "EARTH", 1.0, 328900.55},
    {"MARS", "MARS", static_cast<double>(1.52f), 3098710.0},
    {"JUPITR", "JUPITER", static_cast<double>(5.2f), 1047.35},
    {"SATURN", "SATURN", static_cast<double>(9.54f), 3498.0},
    {"URANUS", "URANUS", static_cast<double>(19.19f), 22960.0},
    {"NEPTUN", "NEPTUN", static_cast<double>(30.06f), 19314.0},
    {"PLUTO", "PLUTO", static_cast<double>(39.53f), 130000000.0},
    {"SUN", "", 0.0, 1.0},
    {"TEST", "MINOR", 0.0, 0.0},
};

namespace {

const char* const kCaller = "RDNBDX";

// Limits of the options that size the run and its files:
// - the span in years (the years of the result records, F18.8 and F20.8);
// - the tabular epochs, INT_LENGTH * 365.25 / TAB_INT_OUT, the records of every
//   element and position file (a million epochs of ten bodies fill about 3 GB);
// - the fixed steps, INT_LENGTH * 365.25 / INITIAL_STEP: the bound of the interval
//   loop.  The multistep method makes about a million steps of the ten planets a
//   second, collocation fewer, so a run of more steps would take more than a day.
constexpr double kMaxYears = 1.0e6;
constexpr double kMaxEpochs = 1.0e6;
constexpr int kMaxIter = 20;
constexpr double kMaxTabInterval = 99999999.0;
constexpr double kIntMax = 2147483647.0;
// Orders: up to N + 15 with the equations' order N = 2 (both integrators); at most 36
// equations with the multistep method.
constexpr int kMinOrder = 3, kMaxOrder = 17, kMaxMultistepEqns = 36;

void write(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

std::string text(const std::string& keyword) {
  std::vector<std::string> values;
  int irc = 0;
  READKEYS(keyword, values, irc);
  return values.empty() ? std::string() : trimRight(values.front());
}

// The value as the message shows it: bytes that are no printable ASCII become '?'.
std::string shown(const std::string& v) {
  std::string s = v;
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  return "\"" + s + "\"";
}

[[noreturn]] void refuse(const std::string& what) {
  writeLine(UNITNR.LUERR, "");
  writeLine(UNITNR.LUERR, " *** SR RDNBDX: " + what);
  writeLine(UNITNR.LUERR, "");
  EXITRC(2);
}

// Bound of a range as the messages write it (whole numbers without a fraction).
std::string bound(double x) {
  if (x == std::floor(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<long long>(x));
  char b[32];
  std::snprintf(b, sizeof b, "%.10G", x);
  return b;
}

// The first value as a number (free format: E or D exponents); a value that is not a
// number ends the run with a message naming the keyword.
double number(const std::string& keyword) {
  std::string v = text(keyword);
  std::string t = v;
  t.erase(0, t.find_first_not_of(' '));
  for (char& c : t)
    if (c == 'D' || c == 'd') c = 'E';
  char* end = nullptr;
  const double x = std::strtod(t.c_str(), &end);
  if (t.empty() || end == t.c_str() || *end != '\0' || !std::isfinite(x))
    refuse("A NUMBER IS EXPECTED FOR KEYWORD \"" + keyword + "\", VALUE: " + shown(v));
  return x;
}

// A number of KEYWORD within LO..HI (UNIT follows the range in the message).
double ranged(const std::string& keyword, const std::string& what, double lo, double hi,
              const std::string& unit = "") {
  const double x = number(keyword);
  if (!(x >= lo && x <= hi))
    refuse(what + " (" + keyword + ") MUST LIE BETWEEN " + bound(lo) + " AND " + bound(hi) +
           (unit.empty() ? "" : " " + unit) + ", VALUE: " + shown(text(keyword)));
  return x;
}

// A whole number of KEYWORD within LO..HI.
int integer(const std::string& keyword, const std::string& what, double lo, double hi) {
  const double x = ranged(keyword, what, lo, hi);
  if (x != std::floor(x))
    refuse("AN INTEGER IS EXPECTED FOR KEYWORD \"" + keyword + "\", VALUE: " + shown(text(keyword)));
  return static_cast<int>(x);
}

// A check box: 0 or 1.
int flag(const std::string& keyword, const std::string& what) {
  const double x = number(keyword);
  if (x != 0.0 && x != 1.0) refuse(what + " (" + keyword + ") MUST BE 0 OR 1, VALUE: " + shown(text(keyword)));
  return static_cast<int>(x);
}

// A choice: the index of the value among CHOICES, else the run ends naming them.
int choice(const std::string& keyword, const std::string& what, const std::vector<std::string>& choices) {
  const std::string v = text(keyword);
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (v == choices[i]) return static_cast<int>(i);
  std::string list;
  for (const auto& c : choices) list += (list.empty() ? "" : ", ") + c;
  refuse(what + " (" + keyword + ") MUST BE ONE OF " + list + ", VALUE: " + shown(v));
}

}  // namespace

void RDNBDX(NbodixOptions& o) {
  const double pi = 4.0 * std::atan(1.0);
  // Every option is checked here, before anything is integrated or written; a value
  // outside its range or choices ends the run with a message naming the keyword, the
  // value and the range.
  o.ide200 = flag("INI_DE_200", "INITIAL VALUES FROM THE JPL EPHEMERIS");
  o.ieqn = 1 + choice("NEWTON_RELATIV", "EQUATIONS OF MOTION", {"NEWTON-EULER", "RELATIVISTIC", "NEWTON-EULER+SUN"});
  if (o.ieqn == 2 && o.ide200 != 1) {
    write(UNITNR.LUERR, "(//' *** SR RDNBDX: FOR RELATIVISTIC EQNS',' USE DE200 (SWITCH)'//)");
    o.ide200 = 1;
  }
  // The calendar of the summary (I5) and of the mean elements.
  o.year = integer("YEAR", "YEAR OF THE INITIAL EPOCH", -9999, 9999);
  o.month = integer("MONTH", "MONTH OF THE INITIAL EPOCH", 1, 12);
  // A day far beyond a month puts the epoch where a step no longer moves the time.
  o.day = ranged("DAY", "DAY OF THE INITIAL EPOCH", 0, 32);
  o.intLength = ranged("INT_LENGTH", "LENGTH OF THE INTEGRATION", -kMaxYears, kMaxYears, "YEARS");
  // The summary writes the interval as F10.1.
  o.dtab = number("TAB_INT_OUT");
  if (!(o.dtab > 0.0)) refuse("TABULAR INTERVAL (TAB_INT_OUT) MUST BE POSITIVE, VALUE: " + shown(text("TAB_INT_OUT")));
  if (!(o.dtab <= kMaxTabInterval))
    refuse("TABULAR INTERVAL (TAB_INT_OUT) MUST LIE BETWEEN 0 (EXCLUDED) AND 99999999 DAYS, VALUE: " +
           shown(text("TAB_INT_OUT")));
  const int sampInvar = integer("SAMP_INVAR", "SAMPLING OF THE INVARIANTS", 0, kIntMax);
  o.stepmode = 1 + choice("FIXED_AUTO", "STEP MODE", {"FIXED", "AUTOMATIC"});
  if (o.stepmode == 1) o.method = 1 + choice("COLLOC_MULTI", "INTEGRATION METHOD", {"MULTISTEP", "COLLOCATION"});
  else o.method = 2;
  // The multistep method divides by Q-2 in its step check; collocation of order 2 is
  // the Taylor polynomial of each step.
  o.q = o.method == 1 ? integer("INTEGRATION_ORDER", "ORDER OF THE MULTISTEP METHOD", kMinOrder, kMaxOrder)
                      : integer("INTEGRATION_ORDER", "ORDER OF THE COLLOCATION METHOD", kMinOrder - 1, kMaxOrder);
  o.h0 = number("INITIAL_STEP");
  if (o.stepmode == 2) o.tol = number("MAXVEL");
  o.iter = integer("ITER_STEP", "ITERATIONS PER STEP", 0, kMaxIter);

  o.time[0] = DATMJD(o.year, o.month, o.day);
  std::string direction = "FORWARDS  ";
  if (o.intLength < 0) {
    o.iback = 1;
    o.intLength = std::fabs(o.intLength);
    direction = "BACKWARDS ";
  } else {
    o.iback = 0;
  }
  o.time[1] = o.time[0] + o.intLength * 365.25;

  int incl[NBODIX_MAXBODY] = {}, nrev[NBODIX_MAXBODY], samp[NBODIX_MAXBODY];
  for (int k = 0; k < NBODIX_MAXBODY; ++k) nrev[k] = samp[k] = -1;
  for (int k = 0; k < NBODIX_MAXBODY; ++k) {
    if (k == 9) continue;
    const std::string sfx = NBODIX_BODIES[k].suffix;
    incl[k] = flag("INC_" + sfx, "BODY INCLUDED");
    if (incl[k] == 1) {
      nrev[k] = integer("NREV_" + sfx, "REVOLUTIONS PER MEAN ELEMENT", -1, kIntMax);
      samp[k] = integer("SAMP_" + sfx, "SAMPLING OF THE POSITIONS", 0, kIntMax);
    }
  }
  incl[9] = o.ieqn == 2 ? 1 : 0;
  o.nbody = 0;
  double a[NBODIX_MAXBODY] = {};
  for (int k = 0; k < NBODIX_MAXBODY; ++k) {
    if (incl[k] != 1) continue;
    const int n = o.nbody++;
    o.list[n] = k + 1;
    o.names[n] = NBODIX_BODIES[k].name;
    o.nrev[n] = nrev[k];
    o.samp[n] = samp[k];
    a[n] = NBODIX_BODIES[k].a;
  }
  o.samp[o.nbody] = sampInvar;
  if (o.nbody == 0) refuse("NO BODY TO INTEGRATE (INC_MERCURY ... INC_MINOR)");

  o.iref = 1 + choice("REF_PLANET", "REFERENCE PLANET",
                      {"MERCUR", "VENUS", "EARTH", "MARS", "JUPITR", "SATURN", "URANUS", "NEPTUN", "PLUTO"});
  const bool test = o.list[o.nbody - 1] == 11;
  // The test body's orbit: its period relative to the reference planet's (its orbit
  // from well inside Mercury's to far beyond Pluto's), an ellipse, angles within a
  // turn either way and the perihelion passing within a thousand periods.  Checked
  // when the test body is integrated; a run without it does not use them.
  const auto element = [&](const std::string& keyword, const std::string& what, double lo, double hi,
                           const std::string& unit) {
    return test ? ranged(keyword, what, lo, hi, unit) : number(keyword);
  };
  o.ele[0] = element("REV_PER", "PERIOD OF THE TEST BODY / REFERENCE PLANET'S", 0.001, 1000, "");
  if (test) {
    const double nref = std::sqrt(NBODIX_K2 / std::pow(NBODIX_BODIES[o.iref - 1].a, 3));
    const double p = o.ele[0] * 2.0 * pi / nref;
    const double n = 2.0 * pi / p;
    a[o.nbody - 1] = std::pow(NBODIX_K2 / (n * n), static_cast<double>(1.0f / 3.0f));
  }
  o.ele[1] = number("ECCENTRICITY");
  if (test && !(o.ele[1] >= 0.0 && o.ele[1] < 1.0))
    refuse("ECCENTRICITY OF THE TEST BODY (ECCENTRICITY) MUST LIE BETWEEN 0 AND 1 (1 EXCLUDED), VALUE: " +
           shown(text("ECCENTRICITY")));
  o.ele[2] = element("INCLINATION", "INCLINATION OF THE TEST BODY", -360, 360, "DEGREES") * pi / 180.0;
  o.ele[3] = element("NODE", "NODE OF THE TEST BODY", -360, 360, "DEGREES") * pi / 180.0;
  o.ele[4] = element("PERIHELION", "PERIHELION OF THE TEST BODY", -360, 360, "DEGREES") * pi / 180.0;
  o.ele[5] = element("PERIHELION_PASSING", "PERIHELION PASSING OF THE TEST BODY", -1000, 1000, "PERIODS");

  // Variational equations of the test body.
  o.nvar = 0;
  const int incVar = incl[10] != 0 ? flag("INC_VAR", "VARIATIONAL EQUATIONS") : 0;
  if (incVar != 0) {
    o.varsamp = integer("VAR_SAMP", "SAMPLING OF THE VARIATIONAL EQUATIONS", 1, kIntMax);
    static const char* const flags[6] = {"VAR_A", "VAR_E", "VAR_I", "VAR_N", "VAR_P", "VAR_U"};
    for (int j = 0; j < 6; ++j)
      if (flag(flags[j], "VARIATIONAL EQUATION OF AN ELEMENT") != 0) o.ivare[o.nvar++] = j + 1;
    if (o.nvar != 0 && o.ieqn == 2) {
      write(UNITNR.LUERR, "(//' *** SR RDNBDX: NO VAR. EQNS. FOR PPN-EQNS.'//)");
      EXITRC(2);
    }
  }
  // Read here so that a bad value ends the run before anything is integrated (the
  // histograms count conjunctions of the test body).
  // Without the keyword no histogram is written (READKEYS has reported it).
  if (test) {
    std::vector<std::string> v;
    int irc = 0;
    READKEYS("SPC_EFFECT", v, irc);
    if (irc == 0) flag("SPC_EFFECT", "CONJUNCTION HISTOGRAMS");
  }

  const int neq = 3 * (o.nbody + o.nvar);
  if (o.method == 1 && neq > kMaxMultistepEqns)
    refuse("THE MULTISTEP METHOD (COLLOC_MULTI) HOLDS AT MOST 36 EQUATIONS: 3 PER BODY (INC_) AND PER VARIATIONAL "
           "VECTOR (VAR_), THIS RUN HAS " + std::to_string(neq));

  // The step must be positive before the checks below bound it.  The step and
  // tolerance bounds hold for every run, with or without the test body: a multistep
  // step beyond the method's bound diverges, a tolerance below the double precision
  // of the velocities makes automatic steps that never end, one far above them steps
  // that mean nothing.  A tolerance that is not positive is raised like any other
  // below the bound.
  const bool checkStep = true;
  if (!(o.h0 > 0.0)) refuse("INITIAL STEP (INITIAL_STEP) MUST BE POSITIVE, VALUE: " + shown(text("INITIAL_STEP")));

  // Step and tolerance checks against the shortest revolution period.
  double amin = 100000.0;
  for (int i = 0; i < o.nbody; ++i)
    if (a[i] != 0.0 && a[i] < amin) amin = a[i];
  const double nmax = std::sqrt(NBODIX_K2 / (amin * amin * amin));
  const double pmin = 2.0 * pi / nmax;
  const double c = static_cast<double>(1.2f);
  const double hmax = o.method == 1 ? pmin * c / 10.0 / (o.q - 2) : pmin * c / 10.0;
  const double hmin = hmax / 10.0;
  if (checkStep && o.h0 > hmax) {
    write(UNITNR.LUERR, "(' *** SR RDNBDX: STEPSIZE',F12.3,' DAYS, REDUCED TO ',F12.3,' DAYS')", {o.h0, hmax});
    o.h0 = hmax;
  }
  if (checkStep && o.h0 < hmin) {
    write(UNITNR.LUERR, "(' *** SR RDNBDX: STEPSIZE',F12.3,' DAYS, INCREASED TO ',F12.3,' DAYS')", {o.h0, hmin});
    o.h0 = hmin;
  }
  if (o.stepmode == 2) {
    const double v = 0.25 * nmax * amin;
    const double vmin = v * std::pow(16.0, -13.0), vmax = vmin * 1e5;
    if (!(o.tol >= vmin)) {
      write(UNITNR.LUERR, "(' *** SR RDNBDX: TOLERANCE IN V',D12.3,' AU/D, INCREASED TO',D12.3,' AU/D')", {o.tol, vmin});
      o.tol = vmin;
    }
    if (o.tol > vmax) {
      write(UNITNR.LUERR, "(' ### SR RDNBDX: TOLERANCE IN V',D12.3,' AU/D, REDUCED TO',D12.3,' AU/D')", {o.tol, vmax});
      o.tol = vmax;
    }
  }

  // Size of the run: tabular epochs and, with fixed steps, the number of steps, by
  // the formulas of the help (counted in doubles: the quotients may exceed any integer).
  const double span = o.time[1] - o.time[0];
  if (!(span / o.dtab <= kMaxEpochs))
    refuse("INT_LENGTH AND TAB_INT_OUT GIVE MORE THAN 1000000 TABULAR EPOCHS (INT_LENGTH*365.25/TAB_INT_OUT = " +
           bound(span / o.dtab) + ")");
  if (o.stepmode == 1 && !(span / o.h0 <= NBODIX_MAXSTEPS))
    refuse("INT_LENGTH AND INITIAL_STEP GIVE MORE THAN 100000000000 STEPS (INT_LENGTH*365.25/INITIAL_STEP = " +
           bound(span / o.h0) + ")");

  // Input summary.
  const int lu = UNITNR.LUOUT;
  write(lu, "(//' GENERATION OF PLANETARY SYSTEM',33X,A9,2X,A5/1X,79('*')//)", {CONSTS.DATE, CONSTS.TIME});
  write(lu, "(' NUMBER OF PLANETS: ',I2//5X,'NAME',5X,' #REV(MEAN ELE)',5X,'SAMPLING FOR PLANETS-FILE'/1X,58('-'))",
        {o.nbody});
  for (int i = 0; i < o.nbody; ++i) write(lu, "(3X,A7,I14,I30)", {o.names[i], o.nrev[i], o.samp[i]});
  write(lu, "(' ',58('-')/)");
  write(lu, "(' INITIAL EPOCH:      ',I5,I3,F5.1,' YEAR MONTH DAY'/' LENGTH (YEARS):     ',F13.1,' YEARS'/"
            "' INTEGRATION         ',A9/)",
        {o.year, o.month, o.day, o.intLength, direction});
  if (o.ide200 == 1) write(lu, "(/' INITIAL VALUES FROM JPL DE200')");
  else write(lu, "(/' INITIAL VALUES APPROXIMATE, FROM KELVO')");
  if (o.ieqn == 1) write(lu, "(' NEWTON-EULER EQUATIONS USED'/)");
  else write(lu, "(' RELATIVISTIC FORMULATION USED'/)");
  write(lu, "(' TABULAR INTERVAL:   ',F10.1,' DAYS'/' SAMPLING (PRINT):   ',I10/' INITIAL STEPSIZE:   ',F10.1,' DAYS'/"
            "' INTEGRATION METHOD: ',A12/' INTEGRATION STEP:   ',A12/' ORDER OF METHOD:    ',I10/"
            "' # ITERATIONS/STEP:  ',I10)",
        {o.dtab, o.samp[o.nbody], o.h0, std::string(o.method == 1 ? "MULTISTEP" : "COLLOCATION"),
         std::string(o.stepmode == 1 ? "FIXED" : "AUTOMATIC"), o.q, o.iter});
  if (o.stepmode == 2) write(lu, "(' MAX ERROR     :   ',D10.3,' A.U./DAY'/)", {o.tol});
  else writeLine(lu, "");
  if (o.nvar != 0 && incl[10] == 1) {
    static const char* const texts[6] = {"SEMIMAJOR AXIS", "ECCENTRICITY", "INCLINATION",
                                         "LONGITUDE OF ASCENDING NODE", "ARGUMENT OF PERIGEE",
                                         "ARGUMENT OF LATITUDE AT INITIAL EPOCH"};
    write(lu, "(' # VARIATIONAL EQUATIONS FOR ORBIT OF MINOR PLANET=',I3/' -----------------------------------------------------'/)",
          {o.nvar});
    for (int j = 0; j < o.nvar; ++j) write(lu, "(' VAR EQN',I2,' ELEMENT=',A40)", {j + 1, std::string(texts[o.ivare[j] - 1])});
  }
  (void)kCaller;
}

}  // namespace tl
