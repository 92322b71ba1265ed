// Options of NBODIX (RDNBDX) and the body table.
#include <cmath>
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

// Limits of the options that size the run and its files: the span in years, the
// number of tabular epochs (records of every element and position file), the
// number of fixed steps (well inside the main loop's bound) and the corrector
// iterations per step.
constexpr double kMaxYears = 1.0e6;
constexpr double kMaxEpochs = 1.0e6;
constexpr double kMaxSteps = 1.0e8;
constexpr int kMaxIter = 20;

void write(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

std::string text(const std::string& keyword) {
  std::vector<std::string> values;
  int irc = 0;
  READKEYS(keyword, values, irc);
  return values.empty() ? std::string() : trimRight(values.front());
}

[[noreturn]] void refuse(const std::string& what) {
  writeLine(UNITNR.LUERR, "");
  writeLine(UNITNR.LUERR, " *** SR RDNBDX: " + what);
  writeLine(UNITNR.LUERR, "");
  EXITRC(2);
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
    refuse("A NUMBER IS EXPECTED FOR KEYWORD \"" + keyword + "\", VALUE: \"" + v + "\"");
  return x;
}

int integer(const std::string& keyword) {
  const double x = number(keyword);
  if (x != std::floor(x) || std::fabs(x) > 2e9)
    refuse("AN INTEGER IS EXPECTED FOR KEYWORD \"" + keyword + "\"");
  return static_cast<int>(x);
}

}  // namespace

void RDNBDX(NbodixOptions& o) {
  const double pi = 4.0 * std::atan(1.0);
  o.ide200 = integer("INI_DE_200");
  const std::string eq = text("NEWTON_RELATIV");
  if (eq == "NEWTON-EULER") {
    o.ieqn = 1;
  } else if (eq == "RELATIVISTIC") {
    o.ieqn = 2;
    if (o.ide200 != 1) {
      write(UNITNR.LUERR, "(//' *** SR RDNBDX: FOR RELATIVISTIC EQNS',' USE DE200 (SWITCH)'//)");
      o.ide200 = 1;
    }
  } else {
    o.ieqn = 3;
  }
  o.year = integer("YEAR");
  o.month = integer("MONTH");
  o.day = number("DAY");
  // A day far beyond a month puts the epoch where a step no longer moves the time.
  if (!(o.day >= 0.0 && o.day <= 32.0)) refuse("DAY OF THE INITIAL EPOCH (DAY) MUST LIE BETWEEN 0 AND 32");
  o.intLength = number("INT_LENGTH");
  o.dtab = number("TAB_INT_OUT");
  const int sampInvar = integer("SAMP_INVAR");
  if (sampInvar < 0) refuse("SAMPLING OF THE INVARIANTS (SAMP_INVAR) MUST NOT BE NEGATIVE");
  o.stepmode = text("FIXED_AUTO") == "FIXED" ? 1 : 2;
  if (o.stepmode == 1) o.method = text("COLLOC_MULTI") == "COLLOCATION" ? 2 : 1;
  else o.method = 2;
  o.q = integer("INTEGRATION_ORDER");
  o.h0 = number("INITIAL_STEP");
  if (o.stepmode == 2) o.tol = number("MAXVEL");
  o.iter = integer("ITER_STEP");
  if (!(std::fabs(o.intLength) <= kMaxYears))
    refuse("LENGTH OF THE INTEGRATION (INT_LENGTH) MUST LIE BETWEEN -1000000 AND 1000000 YEARS");
  if (o.iter < 0 || o.iter > kMaxIter) refuse("ITERATIONS PER STEP (ITER_STEP) MUST LIE BETWEEN 0 AND 20");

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
    incl[k] = integer("INC_" + sfx);
    if (incl[k] == 1) {
      nrev[k] = integer("NREV_" + sfx);
      samp[k] = integer("SAMP_" + sfx);
      if (nrev[k] < -1) refuse("REVOLUTIONS PER MEAN ELEMENT (NREV_" + sfx + ") MUST BE AT LEAST -1");
      if (samp[k] < 0) refuse("SAMPLING OF THE POSITIONS (SAMP_" + sfx + ") MUST NOT BE NEGATIVE");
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
  if (o.nbody == 0) refuse("NO BODY TO INTEGRATE");

  const std::string ref = text("REF_PLANET");
  o.iref = 10;
  for (int k = 0; k < 9; ++k)
    if (ref == NBODIX_BODIES[k].name) {
      o.iref = k + 1;
      break;
    }
  const bool test = o.list[o.nbody - 1] == 11;
  o.ele[0] = number("REV_PER");
  if (test) {
    // A test body's orbit is built from the reference planet's: it must name a planet.
    if (o.iref == 10) refuse("REF_PLANET \"" + ref + "\" IS NO PLANET OF THE TABLE (MERCUR ... PLUTO)");
    const double nref = std::sqrt(NBODIX_K2 / std::pow(NBODIX_BODIES[o.iref - 1].a, 3));
    const double p = o.ele[0] * 2.0 * pi / nref;
    const double n = 2.0 * pi / p;
    a[o.nbody - 1] = std::pow(NBODIX_K2 / (n * n), static_cast<double>(1.0f / 3.0f));
  }
  o.ele[1] = number("ECCENTRICITY");
  o.ele[2] = number("INCLINATION") * pi / 180.0;
  o.ele[3] = number("NODE") * pi / 180.0;
  o.ele[4] = number("PERIHELION") * pi / 180.0;
  o.ele[5] = number("PERIHELION_PASSING");

  // Divisors of the run: refused when they are not positive, unless the step and
  // tolerance checks below raise them to their lower bounds.
  const bool checkStep = o.method == 2 || test;
  if (!(o.dtab > 0.0)) refuse("TABULAR INTERVAL (TAB_INT_OUT) MUST BE POSITIVE");
  if (!checkStep && !(o.h0 > 0.0)) refuse("INITIAL STEP (INITIAL_STEP) MUST BE POSITIVE");
  // The multistep method divides by Q-2; the collocation integrator raises an order
  // below 2 to 2 on its first call and the run goes on.
  if (o.method == 1 && o.q <= 2) refuse("ORDER (INTEGRATION_ORDER) MUST EXCEED 2 FOR THE MULTISTEP METHOD");
  if (o.stepmode == 2 && !test && !(o.tol > 0.0)) refuse("TOLERANCE (MAXVEL) MUST BE POSITIVE");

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
  if (o.stepmode == 2 && test) {
    const double v = 0.25 * nmax * amin;
    const double vmin = v * std::pow(16.0, -13.0), vmax = vmin * 1e5;
    if (o.tol < vmin) {
      write(UNITNR.LUERR, "(' *** SR RDNBDX: TOLERANCE IN V',D12.3,' AU/D, INCREASED TO',D12.3,' AU/D')", {o.tol, vmin});
      o.tol = vmin;
    }
    if (o.tol > vmax) {
      write(UNITNR.LUERR, "(' ### SR RDNBDX: TOLERANCE IN V',D12.3,' AU/D, REDUCED TO',D12.3,' AU/D')", {o.tol, vmax});
      o.tol = vmax;
    }
  }

  // Size of the run: tabular epochs and, with fixed steps, the number of steps
  // (counted in doubles: the quotients may exceed any integer).
  const double span = o.time[1] - o.time[0];
  if (!(span / o.dtab + 1.0 <= kMaxEpochs))
    refuse("INT_LENGTH AND TAB_INT_OUT GIVE MORE THAN 1000000 TABULAR EPOCHS");
  if (o.stepmode == 1 && !(span / o.h0 <= kMaxSteps))
    refuse("INT_LENGTH AND INITIAL_STEP GIVE MORE THAN 100000000 STEPS");

  // Variational equations of the test body.
  o.nvar = 0;
  const int incVar = incl[10] != 0 ? integer("INC_VAR") : 0;
  if (incVar != 0) {
    if (incl[10] != 1) {
      o.varsamp = 0;
    } else {
      o.varsamp = integer("VAR_SAMP");
      static const char* const flags[6] = {"VAR_A", "VAR_E", "VAR_I", "VAR_N", "VAR_P", "VAR_U"};
      for (int j = 0; j < 6; ++j)
        if (integer(flags[j]) != 0) o.ivare[o.nvar++] = j + 1;
      if (o.nvar != 0 && o.ieqn == 2) {
        write(UNITNR.LUERR, "(//' *** SR RDNBDX: NO VAR. EQNS. FOR PPN-EQNS.'//)");
        EXITRC(2);
      }
      if (o.nvar != 0 && o.varsamp < 1) refuse("SAMPLING OF THE VARIATIONAL EQUATIONS (VAR_SAMP) MUST BE AT LEAST 1");
    }
  }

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
