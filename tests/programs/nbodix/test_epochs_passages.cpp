// NBODIX writes every tabular epoch its options ask for, whatever the ratio of the
// step to the tabular interval; a passage of the test body inside a body is told only
// from a state the integration resolved, checked against an independent integration
// of the same start (GSL's Runge-Kutta-Prince-Dormand 8(9) with tight tolerances);
// every result file asked for holds this run's results.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>

#ifdef TL_HAVE_GSL
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>
#endif

#include "nbodixfixture.h"
#include "quoted.h"

namespace {

using nbxtest::NbodixTest;

// The data records of a result file (lines that begin with a number).
std::vector<std::vector<double>> records(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) {
    const std::size_t b = l.find_first_not_of(' ');
    if (b == std::string::npos || !(std::isdigit(static_cast<unsigned char>(l[b])) || l[b] == '-')) continue;
    std::replace(l.begin(), l.end(), 'D', 'E');
    std::istringstream ls(l);
    std::vector<double> r;
    for (double x; ls >> x;) r.push_back(x);
    rows.push_back(r);
  }
  return rows;
}

// The example's system: the Sun, the nine planets and the test body near Jupiter,
// started from DE200, with the Sun's relativistic term.
class NbodixExample : public NbodixTest {
 protected:
  static std::map<std::string, std::string> example();
};

std::map<std::string, std::string> NbodixExample::example() {
  auto k = keys();
  bodies(k, {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"});
  for (const char* s : {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO"})
    k[std::string("SAMP_") + s] = "10";
  k["SAMP_MINOR"] = "1";
  k["INI_DE_200"] = "1";
  k["NEWTON_RELATIV"] = "NEWTON-EULER+SUN";
  k["FIXED_AUTO"] = "FIXED";
  k["COLLOC_MULTI"] = "COLLOCATION";
  k["INITIAL_STEP"] = "1.1";
  k["MAXVEL"] = "1.0D-12";
  k["REF_PLANET"] = "JUPITR";
  k["REV_PER"] = "0.99";
  k["ECCENTRICITY"] = "0.048";
  k["INCLINATION"] = "1.3";
  k["NODE"] = "100.5";
  k["PERIHELION"] = "0.0";
  k["PERIHELION_PASSING"] = "-0.01";
  k["INC_VAR"] = "0";
  return k;
}

// Tabular epochs: the records of the test body's element file, of PLANET and of
// INVARP stand at the initial epoch plus k times TAB_INT_OUT, k = 0, 1, 2, ... without
// a gap, up to the end of the span at least (the count asked for: the whole days of
// the span over the interval, plus the first epoch) and at most one step beyond it.
TEST_F(NbodixExample, EveryTabularEpochIsWritten) {
  if (nbxtest::de200File().empty()) GTEST_SKIP() << "DE200 file not made";
  struct Case {
    const char* what;
    std::map<std::string, std::string> changes;
    long asked;        // epochs from the start to the end of the span
    double stepAfter;  // days the last step may reach beyond the end
  };
#ifdef TL_SANITIZED_BUILD
  // A tenth of the spans: thousands of epochs per step still.
  const Case cases[] = {
      {"1.1-day collocation, 0.001-day table, 0.01 year",
       {{"TAB_INT_OUT", "0.001"}, {"INT_LENGTH", "0.01"}, {"COLLOC_MULTI", "COLLOCATION"}, {"INITIAL_STEP", "1.1"}},
       3653, 1.1},
      {"automatic steps, 0.005-day table, 0.03 year",
       {{"TAB_INT_OUT", "0.005"}, {"INT_LENGTH", "0.03"}, {"FIXED_AUTO", "AUTOMATIC"}, {"MAXVEL", "1.0D-12"}},
       2192, 600.0},
      {"5-day collocation, 0.004-day table, 0.03 year",
       {{"TAB_INT_OUT", "0.004"}, {"INT_LENGTH", "0.03"}, {"COLLOC_MULTI", "COLLOCATION"}, {"INITIAL_STEP", "5"}},
       2740, 5.0},
  };
#else
  const Case cases[] = {
      {"1.1-day collocation, 0.001-day table, 0.1 year",
       {{"TAB_INT_OUT", "0.001"}, {"INT_LENGTH", "0.1"}, {"COLLOC_MULTI", "COLLOCATION"}, {"INITIAL_STEP", "1.1"}},
       36526, 1.1},
      {"automatic steps, 0.005-day table, 0.3 year",
       {{"TAB_INT_OUT", "0.005"}, {"INT_LENGTH", "0.3"}, {"FIXED_AUTO", "AUTOMATIC"}, {"MAXVEL", "1.0D-12"}},
       21916, 600.0},
      {"5-day collocation, 0.004-day table, 0.3 year",
       {{"TAB_INT_OUT", "0.004"}, {"INT_LENGTH", "0.3"}, {"COLLOC_MULTI", "COLLOCATION"}, {"INITIAL_STEP", "5"}},
       27394, 5.0},
      {"0.25-day multistep, 0.0001-day table, 0.001 year",
       {{"TAB_INT_OUT", "0.0001"}, {"INT_LENGTH", "0.001"}, {"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "0.25"}},
       3653, 0.25},
  };
#endif
  for (const Case& c : cases) {
    auto k = example();
    // Element files and positions of Jupiter and the test body only (fewer records).
    for (const char* b : {"MERCURY", "VENUS", "EARTH", "MARS", "SATURN", "URANUS", "NEPTUN", "PLUTO"}) {
      k[std::string("NREV_") + b] = "-1";
      k[std::string("SAMP_") + b] = "0";
    }
    for (const auto& [key, value] : c.changes) k[key] = value;
    ASSERT_EQ(run(k), 0) << c.what << "\n" << output();
    const double dtab = std::stod(k["TAB_INT_OUT"]);
    const double span = std::stod(k["INT_LENGTH"]) * 365.25;
    // Reference count: epochs k dtab <= span.
    EXPECT_EQ(c.asked, static_cast<long>(std::floor(span / dtab + 1e-9)) + 1) << c.what;
    struct File {
      const char* name;
      long first;    // k of the first record
      long perEpoch;  // records per epoch
    };
        for (const File f : {File{"TEST.ELE", 0, 1}, File{"JUPITR.ELE", 0, 1}}) {
      const auto rows = records(contents(path(f.name)));
      ASSERT_FALSE(rows.empty()) << c.what << " " << f.name;
      long expected = f.first, inSpan = 0;
      for (std::size_t i = 0; i < rows.size(); i += f.perEpoch) {
        const double days = rows[i][0] * 365.25;
        const long kk = std::lround(days / dtab);
        ASSERT_EQ(kk, expected) << c.what << " " << f.name << " record " << i;
        ASSERT_NEAR(days, kk * dtab, 1e-5) << c.what << " " << f.name;
        if (kk * dtab <= span + 1e-9) ++inSpan;
        ++expected;
      }
      EXPECT_EQ(inSpan, c.asked - f.first) << c.what << " " << f.name;
      EXPECT_LT((expected - 1) * dtab, span + c.stepAfter) << c.what << " " << f.name;
    }
#ifndef TL_SANITIZED_BUILD
    if (&c == &cases[0]) {  // the case the help page gives
      EXPECT_TRUE(tltest::pageQuotes("examples/root/HLP/NBODIX.HLP",
                                     tltest::quote("(TAB_INT_OUT 0.001 over 0.1 year with 1.1-day steps: %ld epochs up "
                                                   "to the end of the span",
                                                   c.asked)));
    }
#endif
    // PLANET: the test body at every epoch, Jupiter at every tenth.  The positions and
    // the invariants reach the last epoch as well (an invariants
    // record is left out where the energy has not changed in its last digit).
    const auto tail = [&](const char* f) { return std::lround(records(contents(path(f))).back()[0] * 365.25 / dtab); };
    const long last = tail("TEST.ELE");
    EXPECT_EQ(tail("PLANET"), last) << c.what;
    EXPECT_EQ(tail("INVARP"), last) << c.what;
    EXPECT_EQ(static_cast<long>(records(contents(path("PLANET"))).size()), last + 1 + (last / 10 + 1)) << c.what;
  }
}

// A result file asked for holds this run's results, also with nothing to record: one
// line saying so replaces an earlier run's file.
TEST_F(NbodixTest, ResultsWithNothingToRecordSaySo) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> changes;
    const char* file;
    std::string line;
  };
  std::map<std::string, std::string> noPositions;
  for (const char* s : {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"})
    noPositions[std::string("SAMP_") + s] = "0";
  const Case cases[] = {
      {"variational equations with nothing to vary",
       {{"INC_VAR", "1"}, {"VAR_A", "0"}, {"VAR_E", "0"}, {"VAR_I", "0"}, {"VAR_N", "0"}, {"VAR_P", "0"}, {"VAR_U", "0"}},
       "VAREQN",
       " NO VARIATIONAL EQUATIONS IN THIS RUN (INC_VAR 1, VAR_A TO VAR_U ALL 0)"},
      {"no body sampled for the positions", noPositions, "PLANET",
       " NO POSITIONS SAMPLED IN THIS RUN (SAMP_ 0 FOR EVERY BODY)"},
      {"invariants sampled beyond the span", {{"SAMP_INVAR", "100000"}}, "INVARP",
       " NO INVARIANTS SAMPLED AFTER THE FIRST (REFERENCE) EPOCH IN THIS RUN: SAMP_INVAR 100000, 37 TABULAR EPOCHS"},
      {"invariants never sampled", {{"SAMP_INVAR", "0"}}, "INVARP", " NO INVARIANTS SAMPLED IN THIS RUN (SAMP_INVAR 0)"},
  };
  for (const Case& c : cases) {
    auto k = keys();
    k["INT_LENGTH"] = "1.0";
    for (const auto& [key, value] : c.changes) k[key] = value;
    tltest::writeFile(dir, c.file, std::string(234651, 'o') + "\n");
    ASSERT_EQ(run(k), 0) << c.what << "\n" << output();
    EXPECT_EQ(contents(path(c.file)), c.line + "\n") << c.what;
  }
  // The same options with something to record write records only.
  auto k = keys();
  k["INC_VAR"] = "1";
  ASSERT_EQ(run(k), 0) << output();
  for (const char* f : {"VAREQN", "PLANET", "INVARP"}) {
    const std::string text = contents(path(f));
    EXPECT_EQ(text.find(" NO "), std::string::npos) << f;
    EXPECT_FALSE(records(text).empty()) << f;
  }
}

#ifdef TL_HAVE_GSL
// The reference: the heliocentric equations of the listed bodies (the test body
// massless, the last one) with the Sun's Schwarzschild term, integrated by GSL's
// RK8(9) from the program's first tabular state; the closest distance of the test
// body to body B (list position, -1 the Sun) within DAYS days, and its epoch.
struct Approach {
  double distance = HUGE_VAL, days = 0;
};

struct System {
  std::vector<double> mass;
  bool schwarzschild = true;
};

int heliocentric(double, const double y[], double f[], void* params) {
  const System& s = *static_cast<const System*>(params);
  const int nb = static_cast<int>(s.mass.size()), neq = 3 * nb;
  const double k2 = tl::NBODIX_K2, c2 = 29979.062897836902;
  for (int i = 0; i < nb; ++i) {
    const double* ri = y + 3 * i;
    const double* vi = y + neq + 3 * i;
    const double r = std::sqrt(ri[0] * ri[0] + ri[1] * ri[1] + ri[2] * ri[2]);
    double a[3];
    for (int c = 0; c < 3; ++c) a[c] = -(1.0 + s.mass[i]) * ri[c] / (r * r * r);
    for (int j = 0; j < nb; ++j) {
      if (j == i || s.mass[j] == 0.0) continue;
      const double* rj = y + 3 * j;
      const double d[3] = {ri[0] - rj[0], ri[1] - rj[1], ri[2] - rj[2]};
      const double dd = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      const double rjn = std::sqrt(rj[0] * rj[0] + rj[1] * rj[1] + rj[2] * rj[2]);
      for (int c = 0; c < 3; ++c) a[c] -= s.mass[j] * (d[c] / (dd * dd * dd) + rj[c] / (rjn * rjn * rjn));
    }
    for (int c = 0; c < 3; ++c) a[c] *= k2;
    if (s.schwarzschild) {
      const double v2 = vi[0] * vi[0] + vi[1] * vi[1] + vi[2] * vi[2];
      const double rv = ri[0] * vi[0] + ri[1] * vi[1] + ri[2] * vi[2];
      for (int c = 0; c < 3; ++c)
        a[c] += k2 / (c2 * r * r * r) * ((4.0 * k2 / r - v2) * ri[c] + 4.0 * rv * vi[c]);
    }
    for (int c = 0; c < 3; ++c) {
      f[3 * i + c] = vi[c];
      f[neq + 3 * i + c] = a[c];
    }
  }
  return GSL_SUCCESS;
}

// The integration stops inside the body's radius RADIUS (AU): the closest approach of
// the point masses is then the pericentre of the two-body orbit about the body, which
// rules the motion there.
Approach closestApproach(const System& s, std::vector<double> y, int body, double days, double radius) {
  const int nb = static_cast<int>(s.mass.size()), neq = 3 * nb;
  // The state as GSL wants it: positions, then velocities (the program's order).
  gsl_odeiv2_system sys = {heliocentric, nullptr, static_cast<size_t>(2 * neq), const_cast<System*>(&s)};
  gsl_odeiv2_step* step = gsl_odeiv2_step_alloc(gsl_odeiv2_step_rk8pd, 2 * neq);
  gsl_odeiv2_control* control = gsl_odeiv2_control_standard_new(1e-15, 1e-13, 1, 1);
  gsl_odeiv2_evolve* evolve = gsl_odeiv2_evolve_alloc(2 * neq);
  auto distance = [&](const std::vector<double>& x) {
    const int t = 3 * (nb - 1);
    double d2 = 0;
    for (int c = 0; c < 3; ++c) {
      const double dx = x[t + c] - (body >= 0 ? x[3 * body + c] : 0.0);
      d2 += dx * dx;
    }
    return std::sqrt(d2);
  };
  Approach best;
  double t = 0, h = 1e-3;
  // Samples around the smallest distance seen: a parabola through the squared
  // distances of three consecutive steps gives the minimum between them.
  double tp[3] = {0, 0, 0}, dp[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  while (t < days) {
    const double d = distance(y);
    tp[0] = tp[1], dp[0] = dp[1], tp[1] = tp[2], dp[1] = dp[2], tp[2] = t, dp[2] = d;
    if (dp[1] < dp[0] && dp[1] <= dp[2]) {
      const double a = dp[0] * dp[0], b = dp[1] * dp[1], c = dp[2] * dp[2];
      const double x0 = tp[0] - tp[1], x2 = tp[2] - tp[1];
      // Fit s(x) = b + p x + q x^2 through (x0, a), (0, b), (x2, c).
      const double q = ((a - b) / x0 - (c - b) / x2) / (x0 - x2), p = (a - b) / x0 - q * x0;
      const double m = q > 0 ? b - p * p / (4 * q) : b;
      if (std::sqrt(std::max(m, 0.0)) < best.distance) {
        best.distance = std::sqrt(std::max(m, 0.0));
        best.days = q > 0 ? tp[1] - p / (2 * q) : tp[1];
      }
    }
    if (d < best.distance) best = {d, t};
    if (d < radius) {
      const int tb = 3 * (nb - 1);
      double r[3], v[3];
      for (int c = 0; c < 3; ++c) {
        r[c] = y[tb + c] - y[3 * body + c];
        v[c] = y[neq + tb + c] - y[neq + 3 * body + c];
      }
      const double mu = tl::NBODIX_K2 * s.mass[body];
      const double hx = r[1] * v[2] - r[2] * v[1], hy = r[2] * v[0] - r[0] * v[2], hz = r[0] * v[1] - r[1] * v[0];
      const double h2 = hx * hx + hy * hy + hz * hz, v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      const double e = std::sqrt(std::max(0.0, 1.0 + (v2 - 2.0 * mu / d) * h2 / (mu * mu)));
      best.distance = h2 / mu / (1.0 + e);
      break;
    }
    if (gsl_odeiv2_evolve_apply(evolve, control, step, &sys, &t, days, &h, y.data()) != GSL_SUCCESS) break;
    // Steps of at most a fiftieth of the time the test body takes to cover its distance
    // from the body keep the samples dense at the passage.
    const int tb = 3 * (nb - 1);
    double v2 = 0;
    for (int c = 0; c < 3; ++c) {
      const double dv = y[neq + tb + c] - (body >= 0 ? y[neq + 3 * body + c] : 0.0);
      v2 += dv * dv;
    }
    h = std::min(h, 0.02 * distance(y) / std::sqrt(v2));
  }
  gsl_odeiv2_evolve_free(evolve);
  gsl_odeiv2_control_free(control);
  gsl_odeiv2_step_free(step);
  return best;
}

// A number after TEXT in the program output (D exponents), NaN when absent.
double after(const std::string& out, const std::string& text) {
  const std::size_t at = out.find(text);
  if (at == std::string::npos) return std::nan("");
  std::string v = out.substr(at + text.size(), 14);
  std::replace(v.begin(), v.end(), 'D', 'E');
  return std::strtod(v.c_str(), nullptr);
}

// Close passages of the example's test body: outside the body they run in every step
// mode (fixed steps warn that they cannot follow them), inside Jupiter they end the
// run in every step mode with the distance from a resolved state; the reference
// integration gives the closest approach.
TEST_F(NbodixExample, PassagesAgainstAnIndependentIntegration) {
  if (nbxtest::de200File().empty()) GTEST_SKIP() << "DE200 file not made";
  using KV = std::map<std::string, std::string>;
  const KV collocation = {{"FIXED_AUTO", "FIXED"}, {"COLLOC_MULTI", "COLLOCATION"}, {"INITIAL_STEP", "1.1"}};
  const KV multistep = {{"FIXED_AUTO", "FIXED"}, {"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "0.25"}};
  const KV automatic = {{"FIXED_AUTO", "AUTOMATIC"}, {"MAXVEL", "1.0D-12"}, {"INITIAL_STEP", "1.1"}};
  const KV jupiter168700 = {{"INCLINATION", "5"}, {"PERIHELION_PASSING", "0"}};
  const KV earth13500 = {{"REF_PLANET", "EARTH"}, {"REV_PER", "0.98"}, {"PERIHELION_PASSING", "0.0055"},
                         {"INCLINATION", "0.02"}};
  const KV sun779000 = {{"ECCENTRICITY", "0.999"}};
  const KV jupiterInside = {{"PERIHELION_PASSING", "0"}};
  struct Case {
    const char* what;
    KV orbit, mode;
    const char* body;  // table name, "" the Sun
    int list;          // list position of the body (-1 the Sun)
    double years;      // span of the run
    double lowKm, highKm;  // the reference's closest approach lies between
    bool inside;       // the run ends at a passage inside the body
    bool warned;       // the fixed step cannot follow the passage
  };
  const double radiusJupiter = 71492.0;
  const std::vector<Case> cases = {
      {"Jupiter at 168700 km, 1.1-day collocation", jupiter168700, collocation, "JUPITR", 4, 0.8, 155000, 185000,
       false, true},
      {"Jupiter at 168700 km, 0.25-day multistep", jupiter168700, multistep, "JUPITR", 4, 0.8, 155000, 185000, false,
       true},
      {"Jupiter at 168700 km, automatic steps", jupiter168700, automatic, "JUPITR", 4, 0.8, 155000, 185000, false,
       false},
      {"Earth at 13500 km, 0.25-day multistep", earth13500, multistep, "EARTH", 2, 1.0, 12000, 14500, false, true},
      {"Earth at 13500 km, 1.1-day collocation", earth13500, collocation, "EARTH", 2, 1.0, 12000, 14500, false, true},
      {"the Sun at 779000 km, 1.1-day collocation", sun779000, collocation, "", -1, 11.8, 760000, 800000, false, true},
      {"the Sun at 779000 km, 0.25-day multistep", sun779000, multistep, "", -1, 11.8, 760000, 800000, false, true},
      {"the Sun at 779000 km, automatic steps", sun779000, automatic, "", -1, 11.8, 760000, 800000, false, false},
      {"inside Jupiter, 1.1-day collocation", jupiterInside, collocation, "JUPITR", 4, 0.1, 0, 1000, true, false},
      {"inside Jupiter, 0.25-day multistep", jupiterInside, multistep, "JUPITR", 4, 0.1, 0, 1000, true, false},
      {"inside Jupiter, automatic steps", jupiterInside, automatic, "JUPITR", 4, 0.1, 0, 1000, true, false},
  };
  std::map<std::string, double> closest;  // km, the reference's closest approach of each case
  for (const Case& c : cases) {
#ifdef TL_SANITIZED_BUILD
    if (c.years > 1.0) continue;  // the Sun's passage comes after 11 years
#endif
    auto k = example();
    for (const auto& [key, value] : c.orbit) k[key] = value;
    for (const auto& [key, value] : c.mode) k[key] = value;
    k["INT_LENGTH"] = std::to_string(c.years);
    k["TAB_INT_OUT"] = "1.0";
    std::vector<double> start;
    double t0 = 0.0;
    tl::nbodixHooks().tabular = [&](double t, const double* y, int neq) {
      if (start.empty()) start.assign(y, y + 2 * neq), t0 = t;
    };
    const int status = run(k);
    const std::string out = output();
    ASSERT_FALSE(start.empty()) << c.what << "\n" << out;
    System sys;
    sys.mass.assign(tl::nbodixState().mass, tl::nbodixState().mass + tl::nbodixState().nbody);
    // All planets are listed: list position i is table row i (the Sun's row 9).
    const double radius = tl::NBODIX_BODIES[c.list >= 0 ? c.list : 9].radius / tl::NBODIX_AU_KM;
    const Approach ref = closestApproach(sys, start, c.list, c.years * 365.25, radius);
    const double km = ref.distance * tl::NBODIX_AU_KM;
    std::printf("%-45s reference closest approach %10.0f km at day %8.3f; exit %d\n", c.what, km, ref.days, status);
    closest[c.what] = km;
    EXPECT_GT(km, c.lowKm) << c.what;
    EXPECT_LT(km, c.highKm) << c.what;
    const std::string name = c.body[0] ? c.body : "THE SUN";
    const std::string warning = " ### SR NBODIX: THE FIXED STEP CANNOT FOLLOW A CLOSE PASSAGE OF THE TEST BODY BY " + name;
    EXPECT_EQ(out.find(warning) != std::string::npos, c.warned) << c.what << "\n" << out;
    if (c.inside) {
      EXPECT_LT(km, radiusJupiter) << c.what;
      EXPECT_EQ(status, 1) << c.what << "\n" << out;
      EXPECT_NE(out.find(" *** SR NBODIX: THE TEST BODY PASSES INSIDE JUPITR (RADIUS 71492 KM)"), std::string::npos)
          << c.what << "\n" << out;
      // The pericentre told is that of a resolved state: the reference's within 2 % of
      // the body's radius (the point masses nearly collide: a few km).
      const double q = after(out, "PERICENTRE DISTANCE") * tl::NBODIX_AU_KM;
      EXPECT_NEAR(q, km, 0.02 * radius * tl::NBODIX_AU_KM) << c.what << "\n" << out;
      // The passage's epoch (MJD) within an hour of the reference's.
      const double at = after(out, "INSIDE JUPITR (RADIUS 71492 KM)\n                AT MJD");
      EXPECT_NEAR(at, t0 + ref.days, 0.05) << c.what << "\n" << out;
    } else {
      EXPECT_EQ(status, 0) << c.what << "\n" << out;
      EXPECT_EQ(out.find(" *** "), std::string::npos) << c.what << "\n" << out;
    }
  }
#ifndef TL_SANITIZED_BUILD
  // The closest approaches the help page gives: to the hundred km near Jupiter, the
  // thousand near the Sun, and the near-collision inside Jupiter to the km.
  const char* const help = "examples/root/HLP/NBODIX.HLP";
  EXPECT_TRUE(tltest::pageQuotes(help, tltest::quote("(the point masses pass about %.0f km apart)",
                                                     closest["inside Jupiter, 0.25-day multistep"])));
  EXPECT_TRUE(tltest::pageQuotes(
      help, tltest::quote("with INCLINATION 5 and PERIHELION_PASSING 0 (%.0f km from Jupiter), or with ECCENTRICITY "
                          "0.999 (%.0f km from the Sun)",
                          100 * std::round(closest["Jupiter at 168700 km, automatic steps"] / 100),
                          1000 * std::round(closest["the Sun at 779000 km, automatic steps"] / 1000))));
#endif
}
#endif

// Every epoch a run tells is the real one, also backwards (whose integration runs
// forward in time with reversed velocities): the test body alone about the Sun, its
// perihelion passage before and after the start from its start state by Kepler's
// equation (this file's own), against the epochs of the passage inside the Sun
// (ECCENTRICITY 0.99999) and of the passage a fixed step of a day cannot follow (0.99),
// with their years and the epochs of their detail lines.
TEST_F(NbodixTest, EveryEpochToldIsTheRealOneBothWays) {
  for (const char* e : {"0.99999", "0.99"})
    for (const double years : {-12.0, 12.0}) {
      auto k = keys();
      bodies(k, {"MINOR"}, -1);
      k["SAMP_MINOR"] = "0";
      k["SAMP_INVAR"] = "0";
      k["SPC_EFFECT"] = "0";
      k["INC_VAR"] = "0";
      k["REV_PER"] = "1.0";
      k["ECCENTRICITY"] = e;
      k["PERIHELION_PASSING"] = "0.3";
      k["COLLOC_MULTI"] = "COLLOCATION";
      k["INITIAL_STEP"] = "1.0";
      k["INT_LENGTH"] = std::to_string(years);
      const std::string what = std::string("ECCENTRICITY ") + e + ", INT_LENGTH " + k["INT_LENGTH"];
      // The real state at the start (the velocity reversed back in a backward run).
      std::vector<double> start;
      tl::nbodixHooks().tabular = [&](double, const double* y, int neq) {
        if (start.empty()) start = {y[0], y[1], y[2], y[neq], y[neq + 1], y[neq + 2]};
      };
      const int status = run(k);
      tl::nbodixHooks() = tl::NbodixHooks();
      const std::string out = output();
      ASSERT_EQ(start.size(), 6u) << what << "\n" << out;
      if (years < 0)
        for (int c = 3; c < 6; ++c) start[c] = -start[c];
      // Time since the last perihelion, from the two-body orbit of the start.
      const double* r = start.data();
      const double* v = start.data() + 3;
      const double rr = std::hypot(r[0], r[1], r[2]), v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
      const double a = 1.0 / (2.0 / rr - v2 / tl::NBODIX_K2), n = std::sqrt(tl::NBODIX_K2 / (a * a * a));
      const double ecc = std::hypot(1.0 - rr / a, rv / std::sqrt(tl::NBODIX_K2 * a));
      const double ea = std::atan2(rv / std::sqrt(tl::NBODIX_K2 * a), 1.0 - rr / a);
      double since = (ea - ecc * std::sin(ea)) / n;  // days since the perihelion (negative: before it)
      if (since < 0) since += 2.0 * M_PI / n;
      const double t0 = 51544.0;
      const double perihelion = years < 0 ? t0 - since : t0 - since + 2.0 * M_PI / n;
      const bool inside = std::string(e) == "0.99999";
      EXPECT_EQ(status, inside ? 1 : 0) << what << "\n" << out;
      const std::string told = inside ? " *** SR NBODIX: THE TEST BODY PASSES INSIDE THE SUN"
                                      : " ### SR NBODIX: THE FIXED STEP CANNOT FOLLOW A CLOSE PASSAGE OF THE TEST BODY BY THE SUN";
      const std::size_t at = out.find(told);
      ASSERT_NE(at, std::string::npos) << what << "\n" << out;
      std::smatch m;
      const std::string rest = out.substr(at, 600);
      ASSERT_TRUE(std::regex_search(rest, m, std::regex("AT MJD +([0-9.]+) \\( *([-0-9.]+) YEARS\\)"))) << rest;
      const double mjd = std::stod(m[1]), y = std::stod(m[2]);
      std::printf("%s: told at MJD %.4f (%+.6f years), perihelion by Kepler's equation MJD %.4f\n", what.c_str(), mjd,
                  y, perihelion);
      // The passage inside the Sun at its pericentre; the one the step cannot follow
      // within the step of it.
      EXPECT_NEAR(mjd, perihelion, inside ? 0.01 : 1.0) << what << "\n" << rest;
      EXPECT_NEAR(y, (mjd - t0) / 365.25, 2e-6) << what;
      // The detail lines' epochs: on the run's side of the start, within a step of it.
      const std::sregex_iterator end;
      const std::regex epoch(" AT MJD +([0-9.]+)");
      for (std::sregex_iterator d(rest.begin(), rest.end(), epoch); d != end; ++d) {
        const double t = std::stod((*d)[1]);
        EXPECT_TRUE(years < 0 ? t <= t0 : t >= t0) << what << "\n" << rest;
        EXPECT_NEAR(t, mjd, 2.0) << what << "\n" << rest;
      }
    }
}

}  // namespace
