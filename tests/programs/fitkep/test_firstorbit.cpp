// Circular first orbit, first-orbit report, B-value file and the improvement
// without perturbations, on the 75-day arc of (11234) against its published orbit.
#include <cmath>
#include <cstdio>
#include <sstream>

#include "bncord.h"
#include "bnimp0.h"
#include "bnrprt.h"
#include "fitkepfixture.h"
#include "fmt.h"
#include "kepconv.h"

namespace {

constexpr double kC = 173.14463;  // AU/day

// The published orbit of (11234): equinoctial elements, ecliptic J2000.0, epoch MJD 61000 TDT.
struct Published {
  double a, e, i, node, per;
};
bool readPublished(Published& p) {
  std::ifstream in(tltest::sharedDataFile("astrometry/11234.eq1"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    double a, h, k, pp, q, lam;
    if (s >> key >> a >> h >> k >> pp >> q >> lam && key == "EQU") {
      p.a = a;
      p.e = std::hypot(h, k);
      p.i = 2.0 * std::atan(std::hypot(pp, q)) * 180.0 / M_PI;
      p.node = std::fmod(std::atan2(pp, q) * 180.0 / M_PI + 360.0, 360.0);
      p.per = std::fmod(std::atan2(h, k) * 180.0 / M_PI - p.node + 720.0, 360.0);
      return true;
    }
  }
  return false;
}

class FirstOrbit : public fktest::Fixture {
 protected:
  bool readArc(tl::FitkepObservations& obs) {
    if (!setUp11234()) return false;
    int isys = 2, status = 0;
    tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status);
    return obs.NOBS == 47;
  }
  static std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
};

TEST_F(FirstOrbit, CircularOrbitReportAndTwoBodyImprovementOf11234) {
  tl::FitkepObservations obs;
  Published pub{};
  if (!readArc(obs) || !readPublished(pub)) GTEST_SKIP() << "reference data or tool absent";
  const double gm = fktest::kGaussGM;
  // First and last observation define the circular orbit.
  const int i1 = 0, i2 = obs.NOBS - 1;
  const double tref = obs.T[i1];
  const double tt[2] = {0.0, obs.T[i2] - tref};
  double ev[2][3], rv[2][3];
  for (int k = 0; k < 3; ++k) {
    ev[0][k] = obs.EOBS[i1][k], ev[1][k] = obs.EOBS[i2][k];
    rv[0][k] = obs.OBSPOS[i1][k], rv[1][k] = obs.OBSPOS[i2][k];
  }
  double tosc = 0, r0[3], v0[3];
  int nb = 0, status = -1;
  std::vector<double> barg;
  std::vector<std::array<double, 3>> bval;
  // Interactive: keep the table defaults, then take the root near the published orbit
  // (the first root, at 1.48 AU, is the other intersection of the two lines of sight).
  feed("n\n5\n2\n");
  tl::BNCORD(gm, kC, 1, 1000, tt, ev, rv, 0, tosc, r0, v0, nb, barg, bval, status);
  ASSERT_EQ(status, 0);
  EXPECT_NE(console().find("New Root  2"), std::string::npos);
  const double radius = std::sqrt(r0[0] * r0[0] + r0[1] * r0[1] + r0[2] * r0[2]);
  std::printf("circular first orbit: radius %.6f AU, published a %.6f AU, e %.5f, %d table points\n", radius, pub.a,
              pub.e, nb);
  EXPECT_NEAR(radius, pub.a, 0.1 * pub.a);
  EXPECT_NE(console().find("New Root  1"), std::string::npos);
  EXPECT_NE(console().find("ROOT SELECTED: 2"), std::string::npos);

  double a, e, xi, node, per, tper;
  tl::RVKEP(gm, 2, r0, v0, tosc, a, e, xi, node, per, tper);
  EXPECT_NEAR(a, radius, 1e-9);
  EXPECT_LT(e, 1e-6);
  // Near-circular orbit: the perihelion time moves to the node passage.
  e = 0.0;
  tper -= per / std::sqrt(gm / (a * a * a));
  per = 0.0;
  tl::BNRPRT(obs.TITLE, obs, 2, tref, gm, kC, a, e, xi, node, per, tper, nb, barg, bval);
  int k0 = 0;
  std::string mark;
  const std::string listing = console();
  EXPECT_NE(listing.find("    RESIDUALS IN ARCSECONDS              ELEMENTS"), std::string::npos);
  // Row 1 lies on the circular orbit through the first observation: zero residuals.
  const std::size_t row1 = listing.find("\n     1 ", listing.find("RESIDUALS IN ARCSECONDS"));
  ASSERT_NE(row1, std::string::npos);
  double dra = 9, dde = 9;
  std::string label;
  ASSERT_EQ(tl::fmt::read("(1X,I5,2F10.2,2X,A1,2X,A1)", listing.substr(row1 + 1, 40), {&k0, &dra, &dde, &mark, &label}), 0);
  EXPECT_LT(std::fabs(dra) + std::fabs(dde), 0.01);
  EXPECT_EQ(label, "A");
  // B-value file: two empty lines, title, underline, empty line, one record per point.
  const auto bf = lines(path("bfunc.dat"));
  ASSERT_EQ(static_cast<int>(bf.size()), 5 + nb);
  EXPECT_EQ(bf[0], "");
  EXPECT_EQ(bf[2], " TABLE OF B-VALUES");
  EXPECT_EQ(bf[3], " -----------------");
  EXPECT_EQ(bf[4], "");
  int k = 0;
  double r = 0, b = 0, r2 = 0, z = 0;
  ASSERT_EQ(tl::fmt::read("(1X,I4,F20.6,3D17.6)", bf[5], {&k, &r, &b, &r2, &z}), 0);
  EXPECT_EQ(k, 1);
  EXPECT_EQ(bf[5].size(), 76u);
  EXPECT_NEAR(r, barg[0], 1e-6);

  // Two-body improvement from the circular orbit (e and per free).
  double sigcap = 1.0, rms = 0.0;
  int niter = 20, irc = -1;
  const int autov[5] = {1, 47, 0, 0, 0};
  tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, tref, tref, gm, kC, 0, 1, 1, autov, a, e, xi, node, per, tper,
             rms, irc);
  ASSERT_EQ(irc, 0) << console().substr(console().size() - 2000);
  const double deg = 180.0 / M_PI;
  std::printf("two-body improvement: RMS %.3f\", a %.6f (pub %.6f) e %.6f (%.6f) i %.5f (%.5f) node %.4f (%.4f) "
              "per %.3f (%.3f)\n",
              rms, a, pub.a, e, pub.e, xi * deg, pub.i, std::fmod(node * deg + 360, 360), pub.node,
              std::fmod(per * deg + 720, 360), pub.per);
  double rNow[3], vNow[3];
  tl::KEPRV(gm, 2, a, e, xi, node, per, tper, 0.0, rNow, vNow);
  std::printf("heliocentric distance of the improved orbit at the first observation: %.6f AU\n",
              std::sqrt(rNow[0] * rNow[0] + rNow[1] * rNow[1] + rNow[2] * rNow[2]));
  EXPECT_LT(rms, 1.0);
  EXPECT_NEAR(a, pub.a, 0.02);
  EXPECT_NEAR(e, pub.e, 0.01);
  EXPECT_NEAR(xi * deg, pub.i, 0.05);
  EXPECT_NEAR(std::fmod(node * deg + 360, 360), pub.node, 0.5);
  // Residual table: 47 records of the layout, seven fields with a blank mark.
  const auto res = lines(path("residu.dat"));
  ASSERT_GE(res.size(), 47u + 6u);
  const std::string rec = res[7];
  EXPECT_EQ(rec.size(), 4u + 2 + 20 + 24 + 5 + 1 + 28 + 20);
  std::istringstream fields(rec);
  int nf = 0;
  for (std::string f; fields >> f;) ++nf;
  EXPECT_EQ(nf, 7);
  const auto ele = lines(path("elefil.dat"));
  ASSERT_GE(ele.size(), 12u);
  // The epoch the elements osculate at: the first boundary observation's, in TT.
  char epoch[32];
  std::snprintf(epoch, sizeof epoch, "%20.9f", tref);
  EXPECT_EQ(ele[3], std::string(" EPOCH OF OSCULATION (MJD, TT):") + epoch) << ele[3];
  EXPECT_EQ(ele[5].substr(0, 8), " P    = ");
  EXPECT_NE(console().find(" EPOCH OF OSCULATION (MJD, TT):"), std::string::npos);
  EXPECT_NE(console().find(" ORBIT DETERMINATION WITHOUT PERTURBATIONS"), std::string::npos);
}

// The typed table of the circular orbit: no points when the count is 0 or below ("NO
// ROOT FOUND", the new-table question; 'n' returns status 1 for the window question),
// a descending table for a negative interval from a start above the end, a MAXPNT
// message for a zero interval only, and empty items keeping the values shown.
TEST_F(FirstOrbit, TypedTablesOfTheCircularOrbit) {
  tl::FitkepObservations obs;
  if (!readArc(obs)) GTEST_SKIP() << "reference data or tool absent";
  const int i1 = 0, i2 = obs.NOBS - 1;
  const double tt[2] = {0.0, obs.T[i2] - obs.T[i1]};
  double ev[2][3], rv[2][3];
  for (int k = 0; k < 3; ++k) {
    ev[0][k] = obs.EOBS[i1][k], ev[1][k] = obs.EOBS[i2][k];
    rv[0][k] = obs.OBSPOS[i1][k], rv[1][k] = obs.OBSPOS[i2][k];
  }
  struct Run {
    int status = -1, nb = -1;
    double radius = 0;
    std::vector<double> barg;
    std::string console;
  };
  auto bncord = [&](const std::string& answers) {
    Run r;
    out_.str("");
    feed(answers);
    double tosc = 0, r0[3] = {0, 0, 0}, v0[3];
    std::vector<std::array<double, 3>> bval;
    tl::BNCORD(fktest::kGaussGM, kC, 1, 1000, tt, ev, rv, 0, tosc, r0, v0, r.nb, r.barg, bval, r.status);
    r.radius = std::sqrt(r0[0] * r0[0] + r0[1] * r0[1] + r0[2] * r0[2]);
    r.console = console();
    return r;
  };
  // Defaults: roots at 1.48 AU and near 2.7 AU; the second is taken.
  const Run asc = bncord("n\n2\n");
  ASSERT_EQ(asc.status, 0);
  // A start above the end with a positive interval: no points, no root, 'n' = status 1.
  Run r = bncord("y\n2.0,1.0,0.025\nn\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.nb, 0);
  EXPECT_EQ(r.console.find("MAXPNT EXCEEDED"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find(" NO ROOT FOUND\n DEFINE NEW TABLE?"), std::string::npos) << r.console;
  // 'y' goes back to the defaults; a descending table finds the outer root first.
  r = bncord("y\n2.0,1.0,0.025\ny\ny\n3.0,1.0,-0.025\n1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.nb, 81);
  EXPECT_EQ(r.barg[0], 3.0);
  EXPECT_NEAR(r.barg[80], 1.0, 1e-12);
  EXPECT_NEAR(r.radius, asc.radius, 1e-6);
  EXPECT_NE(r.console.find("New Root  2"), std::string::npos);
  // A zero interval: the MAXPNT message and the defaults again; then empty items keep
  // the start and the end shown (0 would give another table).
  r = bncord("y\n1.0,3.0,0\ny\n,,0.05\n2\n");
  EXPECT_NE(r.console.find(" ** SR BNCORD: MAXPNT EXCEEDED:"), std::string::npos);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.nb, 41);
  EXPECT_EQ(r.barg[0], 1.0);
  EXPECT_NEAR(r.radius, asc.radius, 1e-6);
  // Keeping the limits of a refused table makes no table: the routine returns (status 1,
  // back to the window question) after saying so, not the same question without end.
  r = bncord("y\n1.0,3.0,0\nn\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.console.find("NO TABLE: THE LIMITS KEPT GIVE MORE POINTS THAN THE TABLE HOLDS"), std::string::npos)
      << r.console;
  std::size_t asked = 0;
  for (std::size_t p = r.console.find("NEW DEFAULTS ?"); p != std::string::npos; p = r.console.find("NEW DEFAULTS ?", p + 1))
    ++asked;
  EXPECT_EQ(asked, 2u) << r.console;
}

// Fixed e and per after a circular orbit: iterated to convergence with e = per = 0,
// both listed as held, no convergence question.
TEST_F(FirstOrbit, FixedEccentricityAndPerihelion) {
  tl::FitkepObservations obs;
  if (!readArc(obs)) GTEST_SKIP() << "reference data or tool absent";
  const double gm = fktest::kGaussGM, tref = obs.T[0];
  double a = 2.7, e = 0.0, xi = 0.2, node = 1.5, per = 0.0, tper = 0.0, sigcap = 1.0, rms = 0;
  // Start from the circular orbit of the first test's geometry.
  const double tt[2] = {0.0, obs.T[46] - tref};
  double ev[2][3], rv[2][3], r0[3], v0[3], tosc;
  for (int k = 0; k < 3; ++k) ev[0][k] = obs.EOBS[0][k], ev[1][k] = obs.EOBS[46][k], rv[0][k] = obs.OBSPOS[0][k],
                              rv[1][k] = obs.OBSPOS[46][k];
  int nb, st;
  std::vector<double> barg;
  std::vector<std::array<double, 3>> bval;
  tl::BNCORD(gm, kC, 1, 1000, tt, ev, rv, 1, tosc, r0, v0, nb, barg, bval, st);
  tl::RVKEP(gm, 2, r0, v0, tosc, a, e, xi, node, per, tper);
  e = 0.0;
  tper -= per / std::sqrt(gm / (a * a * a));
  per = 0.0;
  int niter = 20, irc = -1;
  const int autov[5] = {1, 47, 0, 0, 1};
  tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, tref, tref, gm, kC, 0, 1, 1, autov, a, e, xi, node, per, tper, rms,
             irc);
  EXPECT_EQ(irc, 0);
  EXPECT_EQ(e, 0.0);
  EXPECT_EQ(per, 0.0);
  EXPECT_EQ(console().find("UNSATISFACTORY CONVERGENCE"), std::string::npos);
  // Iterated to convergence with e and per held; both listed as held.
  EXPECT_LE(niter, 20);
  EXPECT_NE(console().find(" E    =        0.0000000000                    HELD"), std::string::npos);
  EXPECT_NE(console().find(" STANDARD DEVIATIONS CONDITIONAL ON E PER HELD"), std::string::npos);
}

TEST_F(FirstOrbit, ReportLayoutsOfTheDistanceElement) {
  // A parabola lists P; e = 0.995 lists |1 - e| a; a distance of 250 uses fewer decimals.
  tl::FitkepObservations obs;
  const double pos[3] = {-1.0, 0.0, 0.0};
  for (int i = 0; i < 7; ++i) obs.push(50000.0 + i, 0.1 * i, 0.05, pos, "000");
  writeFile("b.dat", "");
  setKeys({{"B_FUNC", "${D}/b.dat"}});
  std::vector<double> barg;
  std::vector<std::array<double, 3>> bval;
  struct Case {
    double a, e;
    const char* first;
    const char* sixth;
  } cases[] = {{1.5, 1.0, "P    =     1.500000", "TPER = 50010.000000"},
               {400.0, 0.995, "A    =     2.000000", "TPER = 50010.000000"},
               {250.0, 0.5, "A    =        250.0", "TPER =    50010.000"}};
  for (const Case& c : cases) {
    out_.str("");
    double xi = -0.1, node = 0.3, per = -0.2;
    tl::BNRPRT(obs.TITLE, obs, 2, 50000.0, fktest::kGaussGM, kC, c.a, c.e, xi, node, per, 10.0, 0, barg, bval);
    EXPECT_NE(console().find(c.first), std::string::npos) << console();
    EXPECT_NE(console().find(c.sixth), std::string::npos) << console();
    EXPECT_NEAR(xi, 2 * M_PI - 0.1, 1e-15);
  }
  // NB = 0: the file holds its header only.
  EXPECT_EQ(lines(path("b.dat")).size(), 5u);
}

}  // namespace

namespace {
class FirstOrbitAuto : public FirstOrbit {};
// Automatic mode takes the first root (1.48 AU on this arc, the near intersection
// of the two lines of sight); the improvement from it does not reach an orbit and
// reports the failure instead of elements that are not numbers.
TEST_F(FirstOrbitAuto, FirstRootOf11234) {
  tl::FitkepObservations obs;
  if (!readArc(obs)) GTEST_SKIP() << "reference data or tool absent";
  const double gm = fktest::kGaussGM, tref = obs.T[0];
  const double tt[2] = {0.0, obs.T[46] - tref};
  double ev[2][3], rv[2][3], r0[3], v0[3], tosc;
  for (int k = 0; k < 3; ++k) ev[0][k] = obs.EOBS[0][k], ev[1][k] = obs.EOBS[46][k], rv[0][k] = obs.OBSPOS[0][k],
                              rv[1][k] = obs.OBSPOS[46][k];
  int nb, st;
  std::vector<double> barg;
  std::vector<std::array<double, 3>> bval;
  tl::BNCORD(gm, kC, 1, 1000, tt, ev, rv, 1, tosc, r0, v0, nb, barg, bval, st);
  ASSERT_EQ(st, 0);
  double a, e, xi, node, per, tper, sigcap = 1.0, rms = 0;
  tl::RVKEP(gm, 2, r0, v0, tosc, a, e, xi, node, per, tper);
  std::printf("first root: %.6f AU\n", a);
  e = 0.0;
  tper -= per / std::sqrt(gm / (a * a * a));
  per = 0.0;
  int niter = 20, irc = -1;
  const int autov[5] = {1, 47, 0, 0, 0};
  tl::BNIMP0(1, obs.TITLE, sigcap, niter, 2, obs, tref, tref, gm, kC, 0, 1, 1, autov, a, e, xi, node, per, tper, rms,
             irc);
  std::printf("improvement from the first root: irc %d a %g e %g\n", irc, a, e);
  // The iterations run off (towards a = 0.09 AU, e = 61) until p turns negative: the
  // elements of the iteration before are returned with the failure, numbers all.
  EXPECT_EQ(irc, 2);
  for (double v : {a, e, xi, node, per, tper}) EXPECT_TRUE(std::isfinite(v)) << v;
}
}  // namespace
