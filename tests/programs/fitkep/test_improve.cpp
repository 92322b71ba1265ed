// Orbit improvement without perturbations on synthetic observations, and the
// circular first orbit's table rules.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "bncord.h"
#include "bnimp0.h"
#include "fitkepfixture.h"
#include "kepconv.h"
#include "scratch.h"

namespace {

constexpr double kC = 173.14463;

class Improve : public fktest::Fixture {
 protected:
  void SetUp() override {
    fktest::Fixture::SetUp();
    setKeys({{"RESIDU", "${D}/residu.dat"}, {"ELEFIL", "${D}/elefil.dat"}});
  }
  // Observations of the orbit (A, E, ...) from an observer on a circle of radius 1
  // (AU, a year's period), with the light-time model of the improvement.
  tl::FitkepObservations observe(double gm, int isys, const double el[6], int n, double span, double c,
                                 double obsRadius, double period) {
    tl::FitkepObservations obs;
    for (int i = 0; i < n; ++i) {
      const double t = span * i / (n - 1);
      const double ang = 2 * M_PI * t / period;
      const double R[3] = {obsRadius * std::cos(ang), obsRadius * std::sin(ang) * 0.9, obsRadius * std::sin(ang) * 0.4};
      double x[3], v[3];
      tl::KEPRV(gm, isys, el[0], el[1], el[2], el[3], el[4], el[5], t, x, v);
      const double t0 = std::sqrt((x[0] - R[0]) * (x[0] - R[0]) + (x[1] - R[1]) * (x[1] - R[1]) +
                                  (x[2] - R[2]) * (x[2] - R[2])) / c;
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = x[k] - t0 * v[k] - R[k];
      const double rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      double ra = std::atan2(d[1], d[0]);
      if (ra < 0) ra += 2 * M_PI;
      obs.push(t, ra, std::asin(d[2] / rho), R, "000");
    }
    return obs;
  }
};

// Start from perturbed elements and converge to the true ones: ellipse in AU and
// days, hyperbola, parabola (five parameters, e stays 1), and an Earth satellite
// in metres and seconds referred to the equator.
TEST_F(Improve, ConvergesToTheTrueElements) {
  struct Case {
    double gm, c, obsRadius, period, span;
    int isys, n;
    double el[6];
    double dp;  // relative change of the size element
  } cases[] = {
      {fktest::kGaussGM, kC, 1.0, 365.25, 80.0, 2, 30, {2.7, 0.15, 0.2, 1.9, 4.0, -60.0}, 1e-3},
      {fktest::kGaussGM, kC, 1.0, 365.25, 60.0, 2, 30, {1.4, 1.0, 0.5, 1.0, 2.0, 20.0}, 1e-4},
      {fktest::kGaussGM, kC, 1.0, 365.25, 60.0, 2, 30, {3.0, 1.3, 0.5, 1.0, 2.0, 10.0}, 1e-4},
      {3.986004418e14, 299792458.0, 6.4e6, 86164.0, 3000.0, 0, 25, {7.2e6, 0.01, 1.2, 0.3, 0.5, 100.0}, 1e-4},
  };
  for (const Case& c : cases) {
    tl::FitkepObservations obs = observe(c.gm, c.isys, c.el, c.n, c.span, c.c, c.obsRadius, c.period);
    double a = c.el[0] * (1 + c.dp), e = c.el[1] == 1.0 ? 1.0 : c.el[1] + 0.002, xi = c.el[2] + 1e-3,
           node = c.el[3] - 1e-3, per = c.el[4] + 2e-3, tper = c.el[5] + 0.01 * (c.gm < 1 ? 1 : 100);
    double sigcap = 1.0, rms = -1;
    int niter = 20, irc = -1;
    const int autov[5] = {0, 0, 0, 0, 0};
    tl::BNIMP0(1, obs.TITLE, sigcap, niter, c.isys, obs, 0.0, 50000.0, c.gm, c.c, 1, 3, 1, autov, a, e, xi, node,
               per, tper, rms, irc);
    SCOPED_TRACE(testing::Message() << "e=" << c.el[1] << " gm=" << c.gm);
    ASSERT_EQ(irc, 0);
    EXPECT_LT(rms, 1e-4);
    EXPECT_NEAR(a, c.el[0], 1e-8 * c.el[0]);
    EXPECT_NEAR(e, c.el[1], 1e-8);
    EXPECT_NEAR(xi, c.el[2], 1e-8);
    EXPECT_NEAR(node, c.el[3], 1e-8);
    EXPECT_NEAR(per, c.el[4], 1e-7);
    EXPECT_NEAR(tper, c.el[5], c.gm < 1 ? 1e-6 : 1e-3);
    if (c.el[1] == 1.0) {
      EXPECT_NE(console().find(" P    ="), std::string::npos);
      std::ifstream in(path("elefil.dat"));
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(all.find(" A    =        0.0000000000 AU"), std::string::npos) << all;
      EXPECT_NE(all.find(" E    =        1.0000000000                    HELD"), std::string::npos) << all;
      EXPECT_NE(all.find(" STANDARD DEVIATIONS CONDITIONAL ON E HELD"), std::string::npos) << all;
    }
    out_.str("");
  }
}

// The same noisy arc of a near-circular orbit fitted from its elements and from the
// same orbit written with a negative eccentricity (e -> -e, per + pi, TPER half a
// period earlier): the second fit converges to a negative e and is written as the
// first, with the same elements and standard deviations, and says so.
TEST_F(Improve, NegativeEccentricityWrittenAsTheSameOrbit) {
  const double el[6] = {2.2, 0.02, 0.3, 1.0, 0.7, 40.0};
  tl::FitkepObservations obs = observe(fktest::kGaussGM, 2, el, 30, 60.0, kC, 1.0, 365.25);
  for (int i = 0; i < obs.NOBS; ++i) obs.RADE[i][0] += 5e-6 * std::sin(1.7 * i), obs.RADE[i][1] += 5e-6 * std::cos(2.3 * i);
  const double halfPeriod = M_PI * std::sqrt(el[0] * el[0] * el[0] / fktest::kGaussGM);
  struct Fit {
    double e, per, tper;  // start values of the three elements that differ
    std::string elefil, listing;
    double out[6];
  } fits[2] = {{el[1] + 0.001, el[4], el[5], {}, {}, {}}, {-el[1] - 0.001, el[4] + M_PI, el[5] - halfPeriod, {}, {}, {}}};
  for (Fit& f : fits) {
    out_.str("");
    double a = el[0] * 1.0001, xi = el[2], node = el[3], sigcap = 1.0, rms = 0;
    int niter = 20, irc = -1;
    const int autov[5] = {0, 0, 0, 0, 0};
    tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, 0.0, 50000.0, fktest::kGaussGM, kC, 0, 3, 1, autov, a, f.e, xi,
               node, f.per, f.tper, rms, irc);
    ASSERT_EQ(irc, 0);
    const double out[6] = {a, f.e, xi, node, f.per, f.tper};
    std::copy(out, out + 6, f.out);
    std::ifstream in(path("elefil.dat"));
    f.elefil.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    f.listing = console();
  }
  EXPECT_EQ(fits[0].listing.find("NEGATIVE ECCENTRICITY"), std::string::npos);
  EXPECT_NE(fits[1].listing.find(" ### SR BNIMP0: THE FIT GAVE A NEGATIVE ECCENTRICITY, E = -0.02"), std::string::npos)
      << fits[1].listing;
  EXPECT_GT(fits[1].out[1], 0.0);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(fits[1].out[k], fits[0].out[k], 1e-7 * std::max(1.0, std::fabs(fits[0].out[k]))) << k;
  // The element file: the same values and deviations (to their last digits or so).
  const std::vector<std::string> l0 = tltest::splitLines(fits[0].elefil), l1 = tltest::splitLines(fits[1].elefil);
  ASSERT_EQ(l0.size(), l1.size());
  int compared = 0;
  for (std::size_t i = 0; i < l0.size(); ++i) {
    if (l0[i].find(" +/-") == std::string::npos) continue;
    for (std::size_t col : {7u, 31u}) {
      const double v0 = std::stod(l0[i].substr(col, 20)), v1 = std::stod(l1[i].substr(col, 20));
      EXPECT_NEAR(v1, v0, 1e-6 * std::fabs(v0) + 2e-7) << l0[i] << "\n" << l1[i];
      ++compared;
    }
  }
  EXPECT_EQ(compared, 12);
}

TEST_F(Improve, MarkedObservationsAndSmallCounts) {
  const double el[6] = {2.7, 0.15, 0.2, 1.9, 4.0, -60.0};
  tl::FitkepObservations obs = observe(fktest::kGaussGM, 2, el, 8, 40.0, kC, 1.0, 365.25);
  obs.MARK[3] = '*';
  obs.RADE[3][0] += 1e-4;  // a bad observation, excluded by its mark
  // Right ascensions a whole turn apart are the same direction: residuals are reduced.
  obs.RADE[5][0] -= 2 * M_PI;
  obs.RADE[6][0] += 2 * M_PI;
  double a = el[0], e = el[1], xi = el[2], node = el[3], per = el[4], tper = el[5], sigcap = 1.0, rms = 0;
  int niter = 20, irc = -1;
  const int autov[5] = {0, 0, 0, 0, 0};
  tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, 0.0, 50000.0, fktest::kGaussGM, kC, 0, 3, 1, autov, a, e, xi, node,
             per, tper, rms, irc);
  EXPECT_EQ(irc, 0);
  EXPECT_LT(rms, 1e-4);
  // The marked observation keeps its residual line, with its mark (eight fields).
  std::ifstream in(path("residu.dat"));
  std::string line;
  int n = 0, eight = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    int nf = 0;
    for (std::string w; f >> w;) ++nf;
    const bool record = line.size() > 3 && std::isdigit(static_cast<unsigned char>(line[3]));
    if (nf == 8 && record && line.find('*') != std::string::npos) {
      ++eight;
      EXPECT_NEAR(std::stod(line.substr(26, 12)), 1e-4 * 206264.8 * std::cos(obs.RADE[3][1]), 0.5);
    }
    if (nf >= 7 && std::isdigit(static_cast<unsigned char>(line[3]))) ++n;
  }
  EXPECT_EQ(n, 8);
  EXPECT_EQ(eight, 1);
  // Three observations (six components) for six parameters: RMS 1.0 by rule.
  tl::FitkepObservations three = observe(fktest::kGaussGM, 2, el, 3, 40.0, kC, 1.0, 365.25);
  tl::BNIMP0(0, obs.TITLE, sigcap, niter, 2, three, 0.0, 50000.0, fktest::kGaussGM, kC, 0, 3, 1, autov, a, e, xi,
             node, per, tper, rms, irc);
  EXPECT_EQ(rms, 1.0);
  // Fixed e and per with two observations: RMS 0.
  tl::FitkepObservations two = observe(fktest::kGaussGM, 2, el, 2, 40.0, kC, 1.0, 365.25);
  const int fix[5] = {0, 0, 0, 0, 1};
  niter = 20;
  tl::BNIMP0(0, obs.TITLE, sigcap, niter, 2, two, 0.0, 50000.0, fktest::kGaussGM, kC, 0, 1, 1, fix, a, e, xi, node,
             per, tper, rms, irc);
  EXPECT_EQ(rms, 0.0);
  EXPECT_EQ(e, 0.0);
  // The last answer is kept: AUTO_CIRC 2 leaves "fixed" in force.
  const int keep[5] = {0, 0, 0, 0, 2};
  niter = 20;
  tl::BNIMP0(0, obs.TITLE, sigcap, niter, 2, two, 0.0, 50000.0, fktest::kGaussGM, kC, 0, 1, 1, keep, a, e, xi, node,
             per, tper, rms, irc);
  EXPECT_EQ(e, 0.0);
  EXPECT_EQ(per, 0.0);
}

TEST_F(Improve, NoConvergenceAsksAndRefusalFails) {
  const double el[6] = {2.7, 0.15, 0.2, 1.9, 4.0, -60.0};
  tl::FitkepObservations obs = observe(fktest::kGaussGM, 2, el, 10, 40.0, kC, 1.0, 365.25);
  double a = 2.6, e = 0.1, xi = 0.21, node = 1.9, per = 4.0, tper = -60.0, sigcap = 1.0, rms = 0;
  int niter = 1, irc = -1;
  const int autov[5] = {0, 0, 0, 0, 0};
  feed("n\n");
  tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, 0.0, 50000.0, fktest::kGaussGM, kC, 0, 3, 0, autov, a, e, xi, node,
             per, tper, rms, irc);
  EXPECT_EQ(irc, 2);
  EXPECT_NE(console().find(" UNSATISFACTORY CONVERGENCE"), std::string::npos);
  EXPECT_NE(console().find("PROCEED ANYWAY? (YES=\"Y\")"), std::string::npos);
  // Automatic mode goes on and writes the results.
  a = 2.6, e = 0.1, xi = 0.21, node = 1.9, per = 4.0, tper = -60.0;
  tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, 0.0, 50000.0, fktest::kGaussGM, kC, 0, 3, 1, autov, a, e, xi, node,
             per, tper, rms, irc);
  EXPECT_EQ(irc, 0);
  EXPECT_NE(console().find(" # ITERATIONS  =   2"), std::string::npos);
  // ... and says that it stopped at its limit, with the RMS and the last corrections.
  const std::string c = console();
  const std::size_t w = c.find(" ### SR BNIMP0: NO CONVERGENCE AFTER   1 ITERATIONS (AUTO_MODE 1: THE RESULT IS WRITTEN)");
  ASSERT_NE(w, std::string::npos) << c;
  EXPECT_NE(c.find("RMS =", w), std::string::npos);
  for (const char* label : {" P     =", " E     =", " I     =", " NODE  =", " PER   =", " TPER  ="})
    EXPECT_NE(c.find(label, w), std::string::npos) << label;
  EXPECT_LT(w, c.find(" ORBIT DETERMINATION WITHOUT PERTURBATIONS"));
}

// Fewer unmarked angles than free parameters: the improvement is refused before any
// iteration (IRC 3) with the count, and no result file is written; with e and per
// fixed two observations suffice for the four parameters left.
TEST_F(Improve, TooFewObservationsRefusedBeforeAnyFile) {
  const double el[6] = {2.7, 0.15, 0.2, 1.9, 4.0, -60.0};
  const int autov[5] = {0, 0, 0, 0, 1};
  struct Case {
    int unmarked, method;
    double e;
    const char* text;  // refusal text, or "" for an improvement made
  };
  for (const Case k : {Case{0, 3, 0.15, "   0 OBSERVATIONS USED (   0 ANGLES) FOR 6 PARAMETERS"},
                       Case{2, 3, 0.15, "   2 OBSERVATIONS USED (   4 ANGLES) FOR 6 PARAMETERS"},
                       Case{2, 3, 1.0, "   2 OBSERVATIONS USED (   4 ANGLES) FOR 5 PARAMETERS"},
                       Case{1, 1, 0.15, "   1 OBSERVATIONS USED (   2 ANGLES) FOR 4 PARAMETERS"},
                       Case{2, 1, 0.15, ""}}) {
    SCOPED_TRACE(testing::Message() << k.unmarked << " unmarked, method " << k.method << ", e " << k.e);
    std::filesystem::remove(path("residu.dat"));
    std::filesystem::remove(path("elefil.dat"));
    out_.str("");
    tl::FitkepObservations obs = observe(fktest::kGaussGM, 2, el, 8, 40.0, kC, 1.0, 365.25);
    for (int i = k.unmarked; i < 8; ++i) obs.MARK[i] = '*';
    double a = el[0], e = k.e, xi = el[2], node = el[3], per = el[4], tper = el[5], sigcap = 1.0, rms = -1;
    int niter = 20, irc = -1;
    tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, 0.0, 50000.0, fktest::kGaussGM, kC, 0, k.method, 1, autov, a, e,
               xi, node, per, tper, rms, irc);
    if (*k.text) {
      EXPECT_EQ(irc, 3);
      EXPECT_NE(console().find(" *** SR BNIMP0: ORBIT IMPROVEMENT REFUSED: " + std::string(k.text)), std::string::npos)
          << console();
      EXPECT_FALSE(std::filesystem::exists(path("residu.dat")));
      EXPECT_FALSE(std::filesystem::exists(path("elefil.dat")));
      EXPECT_EQ(a, el[0]);
    } else {
      EXPECT_EQ(irc, 0);
      EXPECT_TRUE(std::filesystem::exists(path("elefil.dat")));
    }
  }
}

// Table defaults of the circular orbit: an observer 0.98 AU from the Sun looking
// away from it starts at 39 intervals and has 81 points; a satellite table is
// shown in km; a typed table above MAXPNT is refused; FIRST = 0 lists the roots again.
TEST_F(Improve, CircularOrbitTableRules) {
  const double tt[2] = {0.0, 30.0};
  const double ev[2][3] = {{1, 0, 0}, {0.99, 0.14, 0.0}};
  const double rv[2][3] = {{0.98, 0, 0}, {0.97, 0.14, 0}};
  double tosc, r0[3], v0[3];
  int nb = 0, st = -1;
  std::vector<double> barg;
  std::vector<std::array<double, 3>> bval;
  // A typed table of 20001 points is refused, the defaults are shown again with the
  // typed values, and a new answer is asked.
  feed("y\n1 3 0.0001\ny\n1 3 0.025\n1\n");
  tl::BNCORD(fktest::kGaussGM, kC, 1, 1000, tt, ev, rv, 0, tosc, r0, v0, nb, barg, bval, st);
  EXPECT_NE(console().find(" TABLE START=    0.975000 END=    3.000000 INTERVAL=   0.025"), std::string::npos);
  EXPECT_NE(console().find(" ** SR BNCORD: MAXPNT EXCEEDED:"), std::string::npos);
  EXPECT_NE(console().find(" TABLE START=    1.000000 END=    3.000000 INTERVAL=   0.000"), std::string::npos);
  EXPECT_EQ(nb, 81);
  EXPECT_EQ(barg[0], 1.0);
  // The end of the input at the question: reported, no orbit.
  tl::bncordState().reset();
  feed("");
  tl::BNCORD(fktest::kGaussGM, kC, 1, 1000, tt, ev, rv, 0, tosc, r0, v0, nb, barg, bval, st);
  EXPECT_EQ(st, 1);
  EXPECT_NE(console().find(" *** SR BNDCORD Error from subroutine READ"), std::string::npos);
  // The defaults.
  tl::bncordState().reset();
  feed("n\n1\n");
  tl::BNCORD(fktest::kGaussGM, kC, 1, 1000, tt, ev, rv, 0, tosc, r0, v0, nb, barg, bval, st);
  EXPECT_EQ(nb, 81);
  EXPECT_NEAR(barg[0], 0.9750000145286322, 1e-15);
  EXPECT_NEAR(barg[80], 2.9750000443, 1e-9);
  if (st == 0) {
    const int roots = tl::bncordState().nroot;
    out_.str("");
    feed("1\n");
    tl::BNCORD(fktest::kGaussGM, kC, 0, 1000, tt, ev, rv, 0, tosc, r0, v0, nb, barg, bval, st);
    EXPECT_EQ(tl::bncordState().nroot, roots);
    EXPECT_EQ(console().find("New Root"), std::string::npos);
    EXPECT_NE(console().find("NR    S/M  AXIS          TOPOC. DISTANCES"), std::string::npos);
  } else {
    EXPECT_NE(console().find("NO ROOT FOUND"), std::string::npos);
  }
  // Satellite: kilometres on the screen, metres in the table.
  tl::bncordState().reset();
  out_.str("");
  const double evs[2][3] = {{0, 0, 1}, {0.0, 0.5, 0.866}};
  const double rvs[2][3] = {{6.4e6, 0, 0}, {6.4e6, 0, 0}};
  const double tts[2] = {0.0, 600.0};
  feed("n\nn\n");
  tl::BNCORD(3.986004418e14, 299792458.0, 1, 1000, tts, evs, rvs, 0, tosc, r0, v0, nb, barg, bval, st);
  EXPECT_NE(console().find(" TABLE START=    6250.000 KM   END="), std::string::npos) << console();
  EXPECT_GT(barg[1] - barg[0], 249999.0);
}

}  // namespace
