// Options of NBODIX (RDNBDX) and the body table.
#include <algorithm>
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
#include "opttable.h"
#include "nbodix.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

// Semi-major axes are single-precision constants widened to double (as the step
// checks use them); reciprocal masses are those of DE200.
// Radii: the equatorial radii of the IAU Working Group on Cartographic Coordinates and
// Rotational Elements (2015); the Sun's is the IAU nominal solar radius.  The Earth's
// stands for the Earth-Moon barycentre, whose orbit the table's Earth is.  Eccentricities:
// the mean elements of J2000 (Standish, JPL), rounded.
const NbodixBody NBODIX_BODIES[NBODIX_MAXBODY] = {
    {"MERCUR", "MERCURY", static_cast<double>(0.39f), 6023600.0, 2440.53, 0.2056},
    {"VENUS", "VENUS", static_cast<double>(0.72f), 408523.5, 6051.8, 0.0068},
    {"EARTH", "EARTH", 1.0, 328900.55, 6378.1366, 0.0167},
    {"MARS", "MARS", static_cast<double>(1.52f), 3098710.0, 3396.19, 0.0934},
    {"JUPITR", "JUPITER", static_cast<double>(5.2f), 1047.35, 71492.0, 0.0484},
    {"SATURN", "SATURN", static_cast<double>(9.54f), 3498.0, 60268.0, 0.0539},
    {"URANUS", "URANUS", static_cast<double>(19.19f), 22960.0, 25559.0, 0.0473},
    {"NEPTUN", "NEPTUN", static_cast<double>(30.06f), 19314.0, 24764.0, 0.0086},
    {"PLUTO", "PLUTO", static_cast<double>(39.53f), 130000000.0, 1188.3, 0.2488},
    {"SUN", "", 0.0, 1.0, 695700.0, 0.0},
    {"TEST", "MINOR", 0.0, 0.0, 0.0, 0.0},
};

namespace {

using B = OptionBound;
constexpr double kIntMax = 2147483647.0;
// The span in years: the years of the result records (F18.8, F20.8) and the summary.
constexpr double kMaxYears = 1.0e6;
// Output: at most a few GB of result records, counted as they are written (bytes per
// record of each file).  Computing: at about 10 microseconds per tabular epoch of ten
// bodies (elements and invariants), 1E10 epochs are a day.
constexpr double kMaxOutputBytes = 4.0e9;
constexpr double kMaxEpochs = 1.0e10;
constexpr double kElementBytes = 191, kMeanBytes = 183, kPositionBytes = 67, kInvariantBytes = 115,
                 kVariationalBytes = 321;
// The orders of both integrators: above N + 15 lowered, below N raised to N, by the
// integrator with its message (I3); the multistep step rule divides by Q - 2.
constexpr int kEquationOrder = 2;
constexpr int kMaxMultistepEqns = 36;
// The largest perihelion passing (periods) that still holds a fraction of a period.
constexpr double kMaxPassing = 0x1p52;
// The Sun's Hill sphere against the Galaxy: about 230000 AU.
constexpr double kMaxTestAxis = 230000.0;
// The Sun's radius, 696000 km: 0.00465 AU.
constexpr double kSunRadius = 0.00465;

// The table names of the planets (the bodies of the body table with a mean distance
// from the Sun), in the table's order: the choices of REF_PLANET.
std::vector<std::string> planetNames() {
  std::vector<std::string> names;
  for (const NbodixBody& b : NBODIX_BODIES)
    if (b.a > 0.0) names.push_back(b.name);
  return names;
}

const OptionTable& table() {
  static const OptionTable t(
      "RDNBDX",
      {
          switchRow("INI_DE_200", "Initial values from the JPL ephemeris"),
          // Any other text: Newton-Euler with the Sun's relativistic term.
          choiceRow("NEWTON_RELATIV", "Equations of motion", {"NEWTON-EULER", "RELATIVISTIC", "NEWTON-EULER+SUN"},
                    "NEWTON-EULER+SUN"),
          intRow("YEAR", "Year of the initial epoch", -9999, B::Format, 9999, B::Format),  // I5 of the summary
          intRow("MONTH", "Month of the initial epoch", 1, B::Meaning, 12, B::Meaning),
          // A day far beyond a month puts the epoch where a step no longer moves the time.
          realRow("DAY", "Day of the initial epoch", 0, B::Meaning, 32, B::Meaning),
          realRow("INT_LENGTH", "Length of the integration", -kMaxYears, B::Format, kMaxYears, B::Format, "YEARS"),
          // The summary writes the interval as F10.1.
          realRow("TAB_INT_OUT", "Tabular interval", 0, B::Meaning, 99999999.0, B::Format, "DAYS", true),
          intRow("SAMP_INVAR", "Sampling of the invariants (0: none)", 0, B::Meaning, kIntMax, B::Field),
          choiceRow("FIXED_AUTO", "Step mode", {"FIXED", "AUTOMATIC"}),
          choiceRow("COLLOC_MULTI", "Integration method", {"MULTISTEP", "COLLOCATION"}),
          // Lowered to N + 15 or raised to N by the integrator (its message writes I3).
          intRow("INTEGRATION_ORDER", "Order of the integration", -99, B::Format, 999, B::Format),
          realRow("INITIAL_STEP", "Initial step", 0, B::Meaning, HUGE_VAL, B::Meaning, "DAYS", true, true),
          realRow("MAXVEL", "Tolerance of the automatic steps", -HUGE_VAL, B::Meaning, HUGE_VAL, B::Meaning,
                  "AU/DAY", true, true),
          intRow("ITER_STEP", "Iterations per step", 0, B::Meaning, 20, B::Computing),
          switchRow("INC_MERCURY", "Mercury included"),
          switchRow("INC_VENUS", "Venus included"),
          switchRow("INC_EARTH", "Earth included"),
          switchRow("INC_MARS", "Mars included"),
          switchRow("INC_JUPITER", "Jupiter included"),
          switchRow("INC_SATURN", "Saturn included"),
          switchRow("INC_URANUS", "Uranus included"),
          switchRow("INC_NEPTUN", "Neptune included"),
          switchRow("INC_PLUTO", "Pluto included"),
          switchRow("INC_MINOR", "Test body included"),
          // -1: no elements, 0: osculating elements, N: means over N revolutions.
          intRow("NREV_MERCURY", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_VENUS", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_EARTH", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_MARS", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_JUPITER", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_SATURN", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_URANUS", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_NEPTUN", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_PLUTO", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          intRow("NREV_MINOR", "Revolutions per mean element", -1, B::Meaning, kIntMax, B::Field),
          // 0: no positions.
          intRow("SAMP_MERCURY", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_VENUS", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_EARTH", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_MARS", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_JUPITER", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_SATURN", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_URANUS", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_NEPTUN", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_PLUTO", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          intRow("SAMP_MINOR", "Sampling of the positions", 0, B::Meaning, kIntMax, B::Field),
          choiceRow("REF_PLANET", "Reference planet", planetNames()),
          // The test body's orbit (checked when it is integrated): a bound ellipse about
          // the Sun; its period relative to the reference planet's is positive and its
          // semi-major axis within the Sun's Hill sphere against the Galaxy (checked
          // with the reference planet; this bound is that of Mercury).
          realRow("REV_PER", "Period of the test body / the reference planet's", 0, B::Physics,
                  std::pow(kMaxTestAxis / static_cast<double>(0.39f), 1.5), B::Physics, "", true),
          realRow("ECCENTRICITY", "Eccentricity of the test body", 0, B::Physics, 1, B::Physics, "", false, true),
          realRow("INCLINATION", "Inclination of the test body", -360, B::Meaning, 360, B::Meaning, "DEGREES"),
          realRow("NODE", "Node of the test body", -360, B::Meaning, 360, B::Meaning, "DEGREES"),
          realRow("PERIHELION", "Perihelion of the test body", -360, B::Meaning, 360, B::Meaning, "DEGREES"),
          // In periods of the test body: its fraction places the body on its orbit.  From
          // 2^52 periods on a double holds no fraction of a period: every value there
          // is a whole number, and the start would no longer be the one asked for.
          realRow("PERIHELION_PASSING", "Perihelion passing of the test body", -kMaxPassing, B::Format,
                  kMaxPassing, B::Format, "PERIODS"),
          switchRow("INC_VAR", "Variational equations"),
          intRow("VAR_SAMP", "Sampling of the variational equations", 1, B::Meaning, kIntMax, B::Field),
          switchRow("VAR_A", "Variational equation of the semi-major axis"),
          switchRow("VAR_E", "Variational equation of the eccentricity"),
          switchRow("VAR_I", "Variational equation of the inclination"),
          switchRow("VAR_N", "Variational equation of the node"),
          switchRow("VAR_P", "Variational equation of the perihelion"),
          switchRow("VAR_U", "Variational equation of the argument of latitude"),
          switchRow("SPC_EFFECT", "Conjunction histograms"),
      });
  return t;
}

void write(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

std::string text(const std::string& keyword) {
  std::vector<std::string> values;
  int irc = 0;
  READKEYS(keyword, values, irc);
  return values.empty() ? std::string() : trimRight(values.front());
}

// The first value as a number (free format: E or D exponents); a value that is not a
// number ends the run with the table's message.
double number(const std::string& keyword, bool integer = false) {
  std::string v = text(keyword);
  std::string t = v;
  t.erase(0, t.find_first_not_of(' '));
  for (char& c : t)
    if (c == 'D' || c == 'd') c = 'E';
  char* end = nullptr;
  const double x = std::strtod(t.c_str(), &end);
  if (t.empty() || end == t.c_str() || *end != '\0' || !std::isfinite(x)) {
    table().reportNotNumber(keyword, v, integer);
    EXITRC(2);
  }
  return x;
}

// A number of KEYWORD within its row of the table.
double ranged(const std::string& keyword) {
  const double x = number(keyword, table().row(keyword).integer);
  if (!table().inRange(keyword, x)) {
    table().reportRange(keyword, text(keyword));
    EXITRC(2);
  }
  return x;
}

int integer(const std::string& keyword) { return static_cast<int>(ranged(keyword)); }

// A choice: the index of the value among the row's words; -1 for any other text where
// the row has a mode for it (with its warning), else the run ends.
int choice(const std::string& keyword) {
  bool refused = false;
  const int k = table().choiceIndex(keyword, text(keyword), refused);
  if (refused) EXITRC(2);
  return k;
}

// The largest step of each order, as a fraction of the shortest revolution period P:
// the step at which Mercury alone (P = 89 days, e = 0.21) is at most 0.3" from a run
// at a tenth of the step after ten years (41 revolutions), found from Q = 4 (5) to 17
// on steps a fifth apart and checked at 1.0, 0.95, ..., 0.5 times the bound.  The
// position error grows about as the order's power of the step.  The energy is no
// measure of it: a step keeps the energy while the planets run ahead in their orbits.
// Without corrector iterations (ITER_STEP 0) the predictor alone needs about half the
// step, and the highest orders less still.  The multistep stability rule (1.2 P / 10
// (Q - 2)) gives the multistep orders from 12 on with iterations.  Lower orders than
// the first of each row need steps of a thousandth of P and are refused.
constexpr int kLowestMultistep = 5, kLowestCollocation = 4;
int lowestOrder(int method);
double accurateStepFraction(int method, int q, int iter) {
  // Q = 5 to 17; HUGE_VAL: the stability rule.
  static const double multistep[2][13] = {
      {0.0007, 0.0007, 0.0023, 0.0028, 0.0044, 0.0055, 0.0069, 0.0086, 0.0086, 0.0055, 0.0044, 0.0028, 0.0023},
      {0.0014, 0.0015, 0.0041, 0.0046, 0.0068, 0.0082, 0.0095, HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL,
       HUGE_VAL}};
  // Q = 4 to 17.
  static const double collocation[2][14] = {
      {0.0018, 0.0055, 0.0069, 0.0134, 0.0168, 0.021, 0.0262, 0.0328, 0.0328, 0.0262, 0.021, 0.0147, 0.0094, 0.0052},
      {0.0036, 0.0058, 0.022, 0.035, 0.036, 0.044, 0.052, 0.056, 0.060, 0.065, 0.068, 0.070, 0.071, 0.064}};
  const int row = iter > 0 ? 1 : 0;
  if (method == 1) return multistep[row][std::min(q, 17) - kLowestMultistep];
  return collocation[row][std::min(q, 17) - kLowestCollocation];
}
}  // namespace

double nbodixLargestStep(int method, int q, int iter, double period) {
  const double c = static_cast<double>(1.2f);
  const int qe = std::min(std::max(q, kEquationOrder), kEquationOrder + 15);
  if (qe < lowestOrder(method)) return HUGE_VAL;
  return std::min(method == 1 ? period * c / 10.0 / (qe - 2) : period * c / 10.0,
                  period * accurateStepFraction(method, qe, iter));
}

double nbodixPassageStep(int method, int order, int iter, double mu, double q) {
  return nbodixLargestStep(method, order, iter, 2.0 * 4.0 * std::atan(1.0) * std::sqrt(q * q * q / mu));
}

namespace {

int lowestOrder(int method) { return method == 1 ? kLowestMultistep : kLowestCollocation; }

const double kPi = 4.0 * std::atan(1.0);

[[noreturn]] void breaksRule(const std::string& keyword, const std::string& expected) {
  table().reportRule(keyword, text(keyword), expected);
  EXITRC(2);
}

// What the stages of RDNBDX hand on to each other besides the options:
//   sampInvar  the invariants' sampling SAMP_INVAR (tabular epochs; 0: none)
//   direction  "FORWARDS  " or "BACKWARDS ", the summary's text
//   incl       per body of NBODIX_BODIES: 1 integrated, else 0
//   a          per listed body (the order of the options' LIST): the semi-major axis
//              (AU; 0 for the Sun)
//   qe         the order the integration uses (N to N + 15)
struct OptionStages {
  int sampInvar = 0;
  std::string direction;
  int incl[NBODIX_MAXBODY] = {};
  double a[NBODIX_MAXBODY] = {};
  int qe = 0;
};

// The reference planet and the test body's elements, for a run that integrates the
// test body (the last listed body).
// Given:    O.nbody; the keywords REF_PLANET, REV_PER (periods of the reference
//           planet), ECCENTRICITY, INCLINATION, NODE, PERIHELION (degrees) and
//           PERIHELION_PASSING (periods)
// Returned: O.iref (1-based in NBODIX_BODIES), O.ele (REV_PER, e, i, node, perihelion
//           in radians, passing); A[O.nbody - 1] the test body's semi-major axis (AU)
void readTestBody(NbodixOptions& o, double* a) {
  const double pi = kPi;
  o.iref = 1 + choice("REF_PLANET");
  o.ele[0] = ranged("REV_PER");
  // An orbit outside the Sun: a semi-major axis of at least the Sun's radius.
  if (!(o.ele[0] >= std::pow(kSunRadius / NBODIX_BODIES[o.iref - 1].a, 1.5)))
    breaksRule("REV_PER", "AT LEAST " + OptionTable::numberText(std::pow(kSunRadius / NBODIX_BODIES[o.iref - 1].a, 1.5)) +
                              " WITH REF_PLANET " + NBODIX_BODIES[o.iref - 1].name +
                              ": A SEMI-MAJOR AXIS OF AT LEAST THE SUN'S RADIUS (0.00465 AU)");
  if (o.ele[0] > std::pow(kMaxTestAxis / NBODIX_BODIES[o.iref - 1].a, 1.5))
    breaksRule("REV_PER", "AT MOST " + OptionTable::numberText(std::pow(kMaxTestAxis / NBODIX_BODIES[o.iref - 1].a, 1.5)) +
                              " WITH REF_PLANET " + NBODIX_BODIES[o.iref - 1].name +
                              ": A SEMI-MAJOR AXIS WITHIN THE SUN'S HILL SPHERE (230000 AU)");
  const double nref = std::sqrt(NBODIX_K2 / std::pow(NBODIX_BODIES[o.iref - 1].a, 3));
  const double p = o.ele[0] * 2.0 * pi / nref;
  const double n = 2.0 * pi / p;
  a[o.nbody - 1] = std::pow(NBODIX_K2 / (n * n), static_cast<double>(1.0f / 3.0f));
  o.ele[1] = ranged("ECCENTRICITY");
  o.ele[2] = ranged("INCLINATION") * pi / 180.0;
  o.ele[3] = ranged("NODE") * pi / 180.0;
  o.ele[4] = ranged("PERIHELION") * pi / 180.0;
  o.ele[5] = ranged("PERIHELION_PASSING");
}

// The equations, the initial values, the epoch and span, the tabular interval and the
// integrator.
// Given:    the keywords INI_DE_200, NEWTON_RELATIV, YEAR, MONTH, DAY, INT_LENGTH
//           (years), TAB_INT_OUT (days), SAMP_INVAR, FIXED_AUTO, COLLOC_MULTI
//           (fixed steps), INTEGRATION_ORDER, INITIAL_STEP (days), MAXVEL (AU/day,
//           automatic steps), ITER_STEP
// Returned: O.ide200, ieqn, year, month, day, intLength (years, not negative), iback,
//           dtab (days), stepmode, method, q, h0 (days), tol (AU/day), iter, time
//           (MJD); S.sampInvar, S.direction
void equationsAndIntegrator(NbodixOptions& o, OptionStages& s) {
  o.ide200 = integer("INI_DE_200");
  const int eq = choice("NEWTON_RELATIV");
  o.ieqn = eq < 0 ? 3 : 1 + eq;
  // Told once every keyword is there and every value fits (nbodixOptionsAndFiles): a
  // refusal names its keyword first.
  if (o.ieqn == 2 && o.ide200 != 1) {
    o.de200Switched = true;
    o.ide200 = 1;
  }
  o.year = integer("YEAR");
  o.month = integer("MONTH");
  o.day = ranged("DAY");
  o.intLength = ranged("INT_LENGTH");
  o.dtab = ranged("TAB_INT_OUT");
  s.sampInvar = integer("SAMP_INVAR");
  o.stepmode = 1 + choice("FIXED_AUTO");
  if (o.stepmode == 1) o.method = 1 + choice("COLLOC_MULTI");
  else o.method = 2;
  o.q = integer("INTEGRATION_ORDER");
  o.h0 = ranged("INITIAL_STEP");
  if (o.stepmode == 2) o.tol = ranged("MAXVEL");
  o.iter = integer("ITER_STEP");
  o.time[0] = DATMJD(o.year, o.month, o.day);
  s.direction = "FORWARDS  ";
  if (o.intLength < 0) {
    o.iback = 1;
    o.intLength = std::fabs(o.intLength);
    s.direction = "BACKWARDS ";
  } else {
    o.iback = 0;
  }
  o.time[1] = o.time[0] + o.intLength * 365.25;
}

// The bodies integrated, in the order of NBODIX_BODIES (the Sun with the
// relativistic equations).
// Given:    O.ieqn, S.sampInvar; the keywords INC_, NREV_ and SAMP_ of each body
// Returned: O.nbody, list, names, nrev, samp (samp[nbody] the invariants' sampling);
//           S.incl, S.a (AU)
void bodies(NbodixOptions& o, OptionStages& s) {
  int nrev[NBODIX_MAXBODY], samp[NBODIX_MAXBODY];
  for (int k = 0; k < NBODIX_MAXBODY; ++k) nrev[k] = samp[k] = -1;
  for (int k = 0; k < NBODIX_MAXBODY; ++k) {
    if (k == 9) continue;
    const std::string sfx = NBODIX_BODIES[k].suffix;
    s.incl[k] = integer("INC_" + sfx);
    if (s.incl[k] == 1) {
      nrev[k] = integer("NREV_" + sfx);
      samp[k] = integer("SAMP_" + sfx);
    }
  }
  s.incl[9] = o.ieqn == 2 ? 1 : 0;
  o.nbody = 0;
  for (int k = 0; k < NBODIX_MAXBODY; ++k) {
    if (s.incl[k] != 1) continue;
    const int n = o.nbody++;
    o.list[n] = k + 1;
    o.names[n] = NBODIX_BODIES[k].name;
    o.nrev[n] = nrev[k];
    o.samp[n] = samp[k];
    s.a[n] = NBODIX_BODIES[k].a;
  }
  o.samp[o.nbody] = s.sampInvar;
  if (o.nbody == 0) breaksRule("INC_MINOR", "AT LEAST ONE BODY TO INTEGRATE (INC_MERCURY ... INC_MINOR)");
}

// The variational equations of the test body and its conjunction histograms.
// Given:    O.nbody, list, ieqn, S.incl; the keywords INC_VAR, VAR_SAMP, VAR_A ...
//           VAR_U and SPC_EFFECT (checked only)
// Returned: O.nvar, incvar, varsamp (tabular epochs), ivare (1 a, 2 e, 3 i, 4 node,
//           5 perihelion, 6 argument of latitude)
void variationalOptions(NbodixOptions& o, const OptionStages& s) {
  const bool test = o.list[o.nbody - 1] == 11;
  o.nvar = 0;
  const int incVar = s.incl[10] != 0 ? integer("INC_VAR") : 0;
  o.incvar = s.incl[10] == 1 ? incVar : 0;
  if (incVar != 0) {
    o.varsamp = integer("VAR_SAMP");
    static const char* const flags[6] = {"VAR_A", "VAR_E", "VAR_I", "VAR_N", "VAR_P", "VAR_U"};
    for (int j = 0; j < 6; ++j)
      if (integer(flags[j]) != 0) o.ivare[o.nvar++] = j + 1;
    if (o.nvar != 0 && o.ieqn == 2) {
      write(UNITNR.LUERR, "(//' *** SR RDNBDX: NO VAR. EQNS. FOR PPN-EQNS.'/16X,A/16X,A//)",
            {std::string("KEYWORDS  : INC_VAR 1 (VAR_A TO VAR_U NOT ALL 0) WITH NEWTON_RELATIV RELATIVISTIC"),
             std::string("THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED")});
      EXITRC(2);
    }
  }
  // Read here so that a bad value ends the run before anything is integrated (the
  // histograms count conjunctions of the test body).  A missing keyword is reported by
  // READKEYS and named by CKKEYS once the options are read.
  if (test) {
    std::vector<std::string> v;
    int irc = 0;
    READKEYS("SPC_EFFECT", v, irc);
    if (irc == 0) o.spcEffect = integer("SPC_EFFECT");
  }
}

// The calibration of the largest step (accurateStepFraction): after ten years of
// Mercury (its period from the table's axis) an orbit at the bound is at most
// kCalibrationError from a run at a tenth of the step.  A fixed step's position error
// grows as the square of the time (the error of the mean motion drifts) and falls at
// least as the kMaxStepPower-th power of the step (for lower orders as the order's
// power): Mercury over 10, 30 and 100 years at 1, 0.8 and 0.5 times the bound with
// multistep orders 5, 8 and 12 and collocation 12 (0.3" after 10 years at the bound of
// order 5 is 2.2" after 30 and 23" after 100; at 0.8 and 0.5 times the bound 7.6" and
// 0.6").  The rule is in revolutions of the shortest period, so is the calibration.
constexpr double kCalibrationError = 0.3;  // arcseconds
constexpr double kCalibrationYears = 10.0;
constexpr int kMaxStepPower = 6;

// The run's span against the calibration of its largest step: the error expected at a
// fixed step, the step that keeps the calibration's error over the span, and the warning
// of a run that at its step expects more than that.
class StepCalibration {
 public:
  // O the options (span, method, ITER_STEP, bodies); QE the order used; PMIN the shortest
  // period of the listed bodies (days), A their table axes (AU); HMAX the largest step.
  StepCalibration(const NbodixOptions& o, int qe, double pmin, double hmax, const double* a)
      : o_(o), qe_(qe), pmin_(pmin), hmax_(hmax) {
    const double mercury = 2.0 * kPi * std::sqrt(std::pow(NBODIX_BODIES[0].a, 3) / NBODIX_K2);
    calibration_ = kCalibrationYears * 365.25 / mercury;
    revolutions_ = (o.time[1] - o.time[0]) / pmin;
    for (int i = 0; i < o.nbody; ++i)
      if (a[i] != 0.0 && (body_.empty() || a[i] < a[innermost_])) innermost_ = i, body_ = trimRight(o.names[i]);
  }
  // The position error (arcseconds) expected over the span at the fixed step H (days)
  // with the order Q and its largest step HMAX.
  double expectedError(double h, int q, double hmax) const {
    const double spans = std::max(1.0, revolutions_ / calibration_);
    return kCalibrationError * std::pow(h / hmax, std::min(q, kMaxStepPower)) * spans * spans;
  }
  // The largest step that keeps the calibration's error over the span (days).
  double stepForSpan() const {
    if (o_.stepmode != 1 || revolutions_ <= calibration_) return hmax_;
    return hmax_ * std::pow(calibration_ / revolutions_, 2.0 / std::min(qe_, kMaxStepPower));
  }
  // A fixed step H (days) that expects more than the calibration's error over the span
  // is told before the results, with the error expected, the step that keeps the
  // calibration's error and, where one does, the lowest higher order that keeps it at H.
  void warnBeyondCalibration(double h) const {
    const double error = expectedError(h, qe_, hmax_);
    if (!(error > kCalibrationError * (1.0 + 1e-12))) return;
    double advised = 0, shown = 0;
    const std::string step = nbodixTwoDigits(stepForSpan(), true, advised);
    auto arcsec = [&](double x) { return nbodixTwoDigits(x, false, shown) + '"'; };
    std::string order;
    for (int q = qe_ + 1; q <= kEquationOrder + 15 && order.empty(); ++q) {
      const double hq = nbodixLargestStep(o_.method, q, o_.iter, pmin_);
      if (h <= hq && expectedError(h, q, hq) <= kCalibrationError) order = std::to_string(q);
    }
    auto text = [](const char* layout, double x) {
      const std::string t = fmt::write(layout, {x});
      return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
    };
    const std::string given = text(("(F16." + std::to_string(nbodixStepDecimals(h, 1)) + ")").c_str(), h);
    write(UNITNR.LUERR,
          "(/' ### SR RDNBDX: THE RUN SPANS ',A,' YEARS, ',A,' REVOLUTIONS OF ',A,'; THE LARGEST STEP IS CALIBRATED'/"
          "16X,'ON ',A,' (',A,' YEARS OF MERCUR), AFTER WHICH AN ORBIT AT THAT STEP IS UP TO ',A,' OFF'/"
          "16X,'INITIAL_STEP ',A,' DAYS WITH INTEGRATION_ORDER ',A,': EXPECT UP TO ',A,' OVER THE SPAN',"
          "' (THE ERROR GROWS'/16X,'AS THE SQUARE OF THE TIME AND FALLS AS THE ',A,'TH POWER OF THE STEP)'/"
          "16X,'FOR ',A,' TAKE INITIAL_STEP ',A,' DAYS OR LESS',A/16X,'THE RUN GOES ON'/)",
          {text("(F16.1)", (o_.time[1] - o_.time[0]) / 365.25), text("(F16.1)", revolutions_), body_,
           text("(F16.1)", calibration_), OptionTable::numberText(kCalibrationYears), arcsec(kCalibrationError), given,
           std::to_string(qe_), arcsec(error), std::to_string(std::min(qe_, kMaxStepPower)),
           arcsec(kCalibrationError), step,
           order.empty() ? std::string() : ", OR INTEGRATION_ORDER " + order + " WITH THIS STEP"});
  }

 private:
  const NbodixOptions& o_;
  int qe_;
  double pmin_, hmax_;
  double calibration_ = 0, revolutions_ = 0;  // revolutions of the shortest period
  int innermost_ = 0;
  std::string body_;  // the body of the shortest period
};

// The largest step that follows the passages of the test body its orbit at the start
// reaches (nbodixPassageStep): its perihelion passage (no closer than the Sun's radius),
// and a passage grazing each planet integrated whose sphere of influence (a m^(2/5), as
// the passage watch takes it) the test body's heliocentric distances (perihelion to
// aphelion) reach with the planet's own (its table axis and eccentricity).  A passage
// closer than a body's radius ends the run: no passage the watch warns about on that
// orbit needs a shorter step.  (A passage the orbit reaches only once perturbed may; its
// advice then names automatic steps where no fixed step NBODIX accepts follows it.)
// Automatic steps follow every passage themselves, and their step control starts from
// the first step: for them the perihelion passage alone counts, as a first step far
// below the planets' steps takes the control more tries than it allows to grow.
// Given: O.nbody, list, method, iter, stepmode, ele (e of the test body); QE the order
//        used; A the table axes in list order (the test body's last, AU).
double smallestPassageStep(const NbodixOptions& o, int qe, const double* a) {
  const double at = a[o.nbody - 1], e = o.ele[1];
  const double q = std::max(at * (1.0 - e), NBODIX_BODIES[9].radius / NBODIX_AU_KM), far = at * (1.0 + e);
  double h = nbodixPassageStep(o.method, qe, o.iter, NBODIX_K2, q);
  if (o.stepmode != 1) return h;
  for (int i = 0; i < o.nbody - 1; ++i) {
    const NbodixBody& b = NBODIX_BODIES[o.list[i] - 1];
    if (!(b.a > 0.0)) continue;  // the relativistic Sun
    const double m = 1.0 / b.invMass, sphere = b.a * std::pow(m, 0.4);
    if (q <= b.a * (1.0 + b.e) + sphere && far >= b.a * (1.0 - b.e) - sphere)
      h = std::min(h, nbodixPassageStep(o.method, qe, o.iter, NBODIX_K2 * m, b.radius / NBODIX_AU_KM));
  }
  return h;
}

// The options checked against each other: the multistep method's equations, the
// tolerance without the test body, the order, the step and the tolerance against the
// shortest revolution period (a step or tolerance beyond its bounds is moved to the
// bound with a message on LUERR).
// Given:    O.nbody, list, nvar, method, stepmode, q; S.a (AU)
// Given and returned: O.h0 (days), O.tol (AU/day)
// Returned: S.qe
void crossChecks(NbodixOptions& o, OptionStages& s) {
  const double* a = s.a;
  const double pi = kPi;
  const bool test = o.list[o.nbody - 1] == 11;
  const int neq = 3 * (o.nbody + o.nvar);
  if (o.method == 1 && neq > kMaxMultistepEqns)
    breaksRule("COLLOC_MULTI", "AT MOST 36 EQUATIONS WITH MULTISTEP: 3 PER BODY (INC_) AND PER VARIATIONAL VECTOR "
                               "(VAR_), THIS RUN HAS " + std::to_string(neq) + "; OR COLLOCATION");

  // Without the test body no check raises a tolerance that is not positive.
  if (o.stepmode == 2 && !test && !(o.tol > 0.0))
    breaksRule("MAXVEL", "GREATER THAN 0 (AU/DAY) WITHOUT THE TEST BODY");

  // Step and tolerance checks against the shortest revolution period, with the order
  // the integrator takes (N to N + 15); the multistep rule divides by Q - 2.  The
  // bounds hold for every run, with or without the test body: a multistep step
  // beyond the method's bound diverges, a tolerance below the double precision of
  // the velocities makes automatic steps that never end, one far above them steps
  // that mean nothing.
  const bool checkStep = true;
  // (The summary prints this order: the one the integration uses.)
  const int qe = s.qe = std::min(std::max(o.q, kEquationOrder), kEquationOrder + 15);
  // The lowest orders keep the planets on their orbits only with steps of a few
  // thousandths of the shortest period (the multistep rule divides by Q - 2): refused.
  const int lowest = lowestOrder(o.method);
  if (qe < lowest)
    breaksRule("INTEGRATION_ORDER",
               "AT LEAST " + std::to_string(lowest) + " WITH " + (o.method == 1 ? "MULTISTEP" : "COLLOCATION") +
                   ": LOWER ORDERS DO NOT KEEP THE PLANETS ON THEIR ORBITS AT THE STEPS NBODIX ALLOWS;"
                   " ORDER 12 WITH 0.25 DAY (MULTISTEP) OR 1 DAY (COLLOCATION) SERVES MERCURY");
  double amin = 100000.0;
  for (int i = 0; i < o.nbody; ++i)
    if (a[i] != 0.0 && a[i] < amin) amin = a[i];
  const double nmax = std::sqrt(NBODIX_K2 / (amin * amin * amin));
  const double pmin = 2.0 * pi / nmax;
  const double hmax = nbodixLargestStep(o.method, qe, o.iter, pmin);
  // The smallest step: a tenth of the largest, and of every step NBODIX advises (so
  // that the advice can be followed): the step that follows a passage of the test body
  // grazing the Sun or a planet integrated (a closer passage ends the run), and the
  // step that keeps a fixed-step run longer than the bound's calibration as accurate
  // as the bound keeps the calibration's ten years.
  const StepCalibration cal(o, qe, pmin, hmax, a);
  const double hmin = std::min({hmax, test ? smallestPassageStep(o, qe, a) : hmax, cal.stepForSpan()}) / 10.0;
  o.hmax = hmax;
  o.hmin = hmin;
  // The steps of the messages with three decimals, and three significant digits below
  // 0.1 day (a lower bound of 7E-5 days is not shown as 0.000).
  auto stepField = [](double h) {
    return fittedField(h, 12, std::max(3, 2 - static_cast<int>(std::floor(std::log10(h)))));
  };
  if (checkStep && o.h0 > hmax) {
    write(UNITNR.LUERR, "(' *** SR RDNBDX: STEPSIZE'," + stepField(o.h0) + ",' DAYS, REDUCED TO '," + stepField(hmax) +
                            ",' DAYS')", {o.h0, hmax});
    o.h0 = hmax;
  }
  if (checkStep && o.h0 < hmin) {
    write(UNITNR.LUERR, "(' *** SR RDNBDX: STEPSIZE'," + stepField(o.h0) + ",' DAYS, INCREASED TO '," +
                            stepField(hmin) + ",' DAYS')", {o.h0, hmin});
    o.h0 = hmin;
  }
  if (o.stepmode == 1) cal.warnBeyondCalibration(o.h0);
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
}

// The size of the run against what a day of computing and the disks hold: a run
// beyond either ends with the table's message.
// Given:    O.time (MJD), dtab (days), h0 (days), stepmode, nbody, list, ieqn, nrev,
//           samp, nvar, varsamp; S.sampInvar, S.a (AU)
void runSize(const NbodixOptions& o, const OptionStages& s) {
  const int sampInvar = s.sampInvar;
  const double* a = s.a;
  const double pi = kPi;
  // Size of the run (counted in doubles: the quotients may exceed any integer): the
  // tabular epochs computed and, with fixed steps, the steps (a day of computing), and
  // the bytes of the records written (a few GB): per body its elements (osculating at
  // every epoch, means once per NREV revolutions) and its positions every SAMP_ epochs,
  // the invariants every SAMP_INVAR and the variational equations every VAR_SAMP epochs.
  const double span = o.time[1] - o.time[0];
  const double epochs = std::floor(span / o.dtab) + 1.0;
  if (!(epochs <= kMaxEpochs))
    breaksRule("TAB_INT_OUT", "AT LEAST INT_LENGTH*365.25/" + OptionTable::numberText(kMaxEpochs) +
                                  " DAYS: AT MOST " + OptionTable::numberText(kMaxEpochs) +
                                  " TABULAR EPOCHS (A DAY OF COMPUTING); THIS RUN HAS " +
                                  OptionTable::numberText(epochs));
  double bytes = 0.0;
  for (int i = 0; i < o.nbody; ++i) {
    if (o.ieqn == 2 && o.list[i] == 10) continue;  // the Sun: no elements
    if (o.nrev[i] == 0) bytes += epochs * kElementBytes;
    if (o.nrev[i] > 0 && a[i] > 0.0) {
      const double period = 2.0 * pi / std::sqrt(NBODIX_K2 / (a[i] * a[i] * a[i]));
      bytes += std::min(epochs, span / (o.nrev[i] * period) + 1.0) * kMeanBytes;
    }
    if (o.samp[i] > 0) bytes += std::ceil(epochs / o.samp[i]) * kPositionBytes;
  }
  if (sampInvar > 0) bytes += std::ceil(epochs / sampInvar) * kInvariantBytes;
  if (o.nvar > 0 && o.varsamp > 0) bytes += std::ceil(epochs / o.varsamp) * kVariationalBytes;
  if (!(bytes <= kMaxOutputBytes))
    breaksRule("TAB_INT_OUT", "A SHORTER INT_LENGTH, A LONGER TAB_INT_OUT OR A SPARSER SAMPLING (SAMP_, NREV_, "
                              "SAMP_INVAR, VAR_SAMP): THE RESULT FILES WOULD HOLD " + OptionTable::numberText(std::ceil(bytes / 1e6)) +
                              " MB, AT MOST " + OptionTable::numberText(kMaxOutputBytes / 1e6) + " MB");
  if (o.stepmode == 1 && !(span / o.h0 <= NBODIX_MAXSTEPS))
    breaksRule("INITIAL_STEP", "AT LEAST INT_LENGTH*365.25/" + OptionTable::numberText(NBODIX_MAXSTEPS) +
                                   " DAYS: AT MOST " + OptionTable::numberText(NBODIX_MAXSTEPS) +
                                   " STEPS (A DAY OF COMPUTING); THIS RUN HAS " +
                                   OptionTable::numberText(std::ceil(span / o.h0)));
}

// The input summary on the program output (LUOUT).
// Given:    O; S.incl, S.direction, S.qe
void inputSummary(const NbodixOptions& o, const OptionStages& s) {
  const int lu = UNITNR.LUOUT;
  write(lu, "(//' GENERATION OF PLANETARY SYSTEM',33X,A9,2X,A5/1X,79('*')//)", {CONSTS.DATE, CONSTS.TIME});
  write(lu, "(' NUMBER OF PLANETS: ',I2//5X,'NAME',5X,' #REV(MEAN ELE)',5X,'SAMPLING FOR PLANETS-FILE'/1X,58('-'))",
        {o.nbody});
  for (int i = 0; i < o.nbody; ++i) write(lu, "(3X,A7,I14,I30)", {o.names[i], o.nrev[i], o.samp[i]});
  write(lu, "(' ',58('-')/)");
  write(lu, "(' INITIAL EPOCH:      ',I5,I3,F5.1,' YEAR MONTH DAY'/' LENGTH (YEARS):     ',F13.1,' YEARS'/"
            "' INTEGRATION         ',A9/)",
        {o.year, o.month, o.day, o.intLength, s.direction});
  if (o.ide200 == 1) write(lu, "(/' INITIAL VALUES FROM JPL DE200')");
  else write(lu, "(/' INITIAL VALUES APPROXIMATE, FROM KELVO')");
  if (o.ieqn == 1) write(lu, "(' NEWTON-EULER EQUATIONS USED'/)");
  else if (o.ieqn == 2) write(lu, "(' RELATIVISTIC FORMULATION USED'/)");
  else write(lu, "(A/)", {std::string(" NEWTON-EULER EQUATIONS WITH THE SUN'S RELATIVISTIC TERM USED")});
  write(lu, "(' TABULAR INTERVAL:   ',F10.1,' DAYS'/' SAMPLING (PRINT):   ',I10/' INITIAL STEPSIZE:   '," +
                fittedField(o.h0, 10, nbodixStepDecimals(o.h0, 1)) + ",' DAYS'/"
            "' INTEGRATION METHOD: ',A12/' INTEGRATION STEP:   ',A12/' ORDER OF METHOD:    ',I10/"
            "' # ITERATIONS/STEP:  ',I10)",
        {o.dtab, o.samp[o.nbody], o.h0, std::string(o.method == 1 ? "MULTISTEP" : "COLLOCATION"),
         std::string(o.stepmode == 1 ? "FIXED" : "AUTOMATIC"), s.qe, o.iter});
  if (o.stepmode == 2) write(lu, "(' MAX ERROR     :   ',D10.3,' A.U./DAY'/)", {o.tol});
  else writeLine(lu, "");
  if (o.nvar != 0 && s.incl[10] == 1) {
    static const char* const texts[6] = {"SEMIMAJOR AXIS", "ECCENTRICITY", "INCLINATION",
                                         "LONGITUDE OF ASCENDING NODE", "ARGUMENT OF PERIGEE",
                                         "ARGUMENT OF LATITUDE AT INITIAL EPOCH"};
    write(lu, "(' # VARIATIONAL EQUATIONS FOR ORBIT OF MINOR PLANET=',I3/' -----------------------------------------------------'/)",
          {o.nvar});
    for (int j = 0; j < o.nvar; ++j) write(lu, "(' VAR EQN',I2,' ELEMENT=',A40)", {j + 1, std::string(texts[o.ivare[j] - 1])});
  }
}

}  // namespace

const OptionTable& nbodixOptionTable() { return table(); }

void RDNBDX(NbodixOptions& o) {
  // Every option is checked against its row of the table here, before anything is
  // integrated or written; a refused value ends the run with the table's message.
  OptionStages s;
  equationsAndIntegrator(o, s);
  bodies(o, s);
  // The reference planet and the test body's elements are read, and checked, when the
  // test body is integrated; a run without it neither uses nor demands them.
  if (o.list[o.nbody - 1] == 11) readTestBody(o, s.a);
  variationalOptions(o, s);
  crossChecks(o, s);
  runSize(o, s);
  inputSummary(o, s);
}

}  // namespace tl
