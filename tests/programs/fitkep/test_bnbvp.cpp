// Boundary-value solvers: Lambert's problem for a known ellipse, and one
// least-squares step of the analytical and the numerical solver on exact
// directions of that ellipse.
#include <cmath>

#include "bnbvp.h"
#include "fitkepfixture.h"
#include "kepconv.h"

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kGM = fktest::kGaussGM;
constexpr double kC = 173.14463;

// The reference ellipse (equator frame, MJD): a, e, i, node, per, TPER.
constexpr double kA = 2.5, kE = 0.2, kI = 10 * kDeg, kNode = 40 * kDeg, kPer = 60 * kDeg, kTp = 56000.0;

void truth(double t, double r[3], double v[3]) { tl::KEPRV(kGM, 0, kA, kE, kI, kNode, kPer, kTp, t, r, v); }

class Bnbvp : public fktest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    tl::bnbvpState().reset();
  }
  // Exact directions from observers on a circle of 1 AU (light time negligible with C huge).
  tl::FitkepObservations observations(double t1, double t2, int n) {
    tl::FitkepObservations obs;
    for (int k = 0; k < n; ++k) {
      const double t = t1 + (t2 - t1) * k / (n - 1);
      const double l = 0.0172 * (t - 56000.0);
      const double o[3] = {std::cos(l), 0.917 * std::sin(l), 0.398 * std::sin(l)};
      double r[3], v[3];
      truth(t, r, v);
      const double d[3] = {r[0] - o[0], r[1] - o[1], r[2] - o[2]};
      obs.push(t, std::atan2(d[1], d[0]), std::asin(d[2] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2])), o,
               "500");
    }
    return obs;
  }
  static void boundary(const tl::FitkepObservations& obs, const int iobs[2], double pb[2][3]) {
    for (int j = 0; j < 2; ++j) {
      double r[3], v[3];
      const int i = iobs[j] - 1;
      truth(obs.T[i], r, v);
      const auto& o = obs.OBSPOS[i];
      pb[j][0] = std::sqrt((r[0] - o[0]) * (r[0] - o[0]) + (r[1] - o[1]) * (r[1] - o[1]) + (r[2] - o[2]) * (r[2] - o[2]));
      pb[j][1] = obs.RADE[i][0];
      pb[j][2] = obs.RADE[i][1];
    }
  }
};

double rel(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2])) /
         std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
}

// Lambert's problem: the orbit through two positions of the ellipse is the ellipse.
// One collocation interval of degree 12 holds 1e-10 up to arcs of about 30 degrees
// (an arc of 37 degrees, 150 days here, gives 1.6e-10 in e).
TEST_F(Bnbvp, LambertKnownEllipse) {
  const double p = kA * (1 - kE * kE);
  struct Case { double t1, t2; };
  for (const Case c : {Case{56010.0, 56040.0}, Case{56100.0, 56210.0}, Case{56300.0, 56301.0}}) {
    double xb[2][3], v[3];
    truth(c.t1, xb[0], v);
    truth(c.t2, xb[1], v);
    const double tb[2] = {c.t1, c.t2};
    double ele[6];
    int irc = -1;
    tl::TBPBND(kGM, 0, tb, xb, 0, ele, irc);
    ASSERT_EQ(irc, 0);
    EXPECT_NEAR(ele[0] / p - 1.0, 0.0, 1e-10) << c.t1;
    EXPECT_NEAR(ele[1], kE, 1e-10);
    EXPECT_NEAR(ele[2], kI, 1e-10);
    EXPECT_NEAR(ele[3], kNode, 1e-10);
    EXPECT_NEAR(ele[4], kPer, 1e-10);
    EXPECT_NEAR(ele[5] - kTp, 0.0, 1e-10 * 1500.0);  // 1e-10 of the period (days)
  }
}

TEST_F(Bnbvp, CollinearAndTooLongArcs) {
  const double xb[2][3] = {{1, 0, 0}, {2, 0, 0}}, tb[2] = {0.0, 10.0};
  double ele[6] = {7, 7, 7, 7, 7, 7};
  int irc = 0;
  tl::TBPBND(kGM, 0, tb, xb, 0, ele, irc);
  EXPECT_EQ(irc, 1);
  EXPECT_EQ(ele[0], 7.0);
  auto arc = [&](double deg) {
    const double x2[2][3] = {{1, 0, 0}, {std::cos(deg * kDeg), std::sin(deg * kDeg), 0}};
    return exitCode([&] { tl::TBPBND(kGM, 0, tb, x2, 0, ele, irc); });
  };
  EXPECT_EQ(arc(59.0), -1);
  EXPECT_EQ(arc(60.0), 2);
}

// Exact boundary values: both solvers return them unchanged and the state of the ellipse.
TEST_F(Bnbvp, SolversAgreeWithTheEllipse) {
  auto obs = observations(56010.0, 56050.0, 9);
  const int iobs[2] = {2, 8};
  double pb[2][3];
  boundary(obs, iobs, pb);
  const double tb[2] = {obs.T[1], obs.T[7]}, tref = obs.T[1];
  double rt[3], vt[3];
  truth(tref, rt, vt);
  for (int npb : {1, 2, 6}) {
    double ra[3], va[3], rn[3], vn[3], pa[2][3], pn[2][3], rmsa = 0, rmsn = 0;
    tl::BNBVPA(0, obs, iobs, tb, pb, npb, 1e-5, 1e20, kGM, tref, ra, va, pa, rmsa);
    tl::BNBVPN(obs, iobs, tb, pb, npb, 1e-5, 1e20, kGM, tref, rn, vn, pn, rmsn);
    EXPECT_LT(rel(ra, rt), 1e-10) << npb;
    EXPECT_LT(rel(va, vt), 1e-10) << npb;
    EXPECT_LT(rel(rn, rt), 1e-10) << npb;
    EXPECT_LT(rel(vn, vt), 1e-10) << npb;
    EXPECT_LT(rmsa, 1e-10);
    EXPECT_LT(rmsn, 1e-10);
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(pa[j][0] / pb[j][0], 1.0, 1e-10);
  }
}

// A wrong second distance: NPB = 1 moves only rho2; the analytical and the
// numerical step agree; iterating converges to the true distance.
TEST_F(Bnbvp, OneFreeDistanceConverges) {
  auto obs = observations(56010.0, 56050.0, 9);
  const int iobs[2] = {1, 9};
  double pb[2][3];
  boundary(obs, iobs, pb);
  const double rho2 = pb[1][0];
  pb[1][0] *= 1.01;
  const double tb[2] = {obs.T[0], obs.T[8]};
  double r[3], v[3], pa[2][3], pn[2][3], rms = 0;
  tl::BNBVPA(0, obs, iobs, tb, pb, 1, 1e-5, 1e20, kGM, obs.T[0], r, v, pa, rms);
  tl::BNBVPN(obs, iobs, tb, pb, 1, 1e-5, 1e20, kGM, obs.T[0], r, v, pn, rms);
  EXPECT_EQ(pa[0][0], pb[0][0]);
  EXPECT_EQ(pa[1][1], pb[1][1]);
  EXPECT_EQ(pa[1][2], pb[1][2]);
  EXPECT_NEAR(pa[1][0], pn[1][0], 1e-8);
  for (int it = 0; it < 5; ++it) {
    for (int c = 0; c < 3; ++c) pb[1][c] = pa[1][c];
    tl::BNBVPA(0, obs, iobs, tb, pb, 1, 1e-5, 1e20, kGM, obs.T[0], r, v, pa, rms);
  }
  EXPECT_NEAR(pa[1][0] / rho2, 1.0, 1e-10);
  EXPECT_LT(rms, 1e-10);
}

// Boundary positions on one line through the centre: the analytical step keeps the
// values and reports an RMS of one radian.
TEST_F(Bnbvp, CollinearBoundaryInTheSolver) {
  tl::FitkepObservations obs;
  const double o[3] = {0.0, 0.0, 0.0};
  obs.push(56000.0, 0.3, 0.2, o, "500");
  obs.push(56010.0, 0.3, 0.2, o, "500");
  obs.push(56020.0, 0.31, 0.2, o, "500");
  for (auto& m : obs.MARK) m = ' ';
  const int iobs[2] = {1, 2};
  const double pb[2][3] = {{1.0, 0.3, 0.2}, {2.0, 0.3, 0.2}}, tb[2] = {56000.0, 56010.0};
  double r[3], v[3], pn[2][3], rms = 0;
  tl::BNBVPA(0, obs, iobs, tb, pb, 6, 1e-5, kC, kGM, 56000.0, r, v, pn, rms);
  EXPECT_EQ(rms, 1.0);
  EXPECT_EQ(pn[1][0], 2.0);
  EXPECT_NE(console().find(" BOUNDARY VECTORS ARE COLLINEAR"), std::string::npos);
}

}  // namespace
