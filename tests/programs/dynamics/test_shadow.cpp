// Earth-shadow crossings: SHDCHG over one day of a low and of a GPS orbit, called
// interval by interval as the orbit program does, against a dense scan of the shadow
// function; a grazing pass shorter than the grid spacing; backward search; limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "../models/modelsfixture.h"
#include "refsys.h"
#include "kepler.h"
#include "shadow.h"
#include "sunmoon.h"

namespace {

constexpr double kDay = 86400.0;
constexpr double kTT = 51.184 / kDay;  // GPS time to dynamical time

class Shadow : public ModelsFileTest {
 protected:
  void SetUp() override {
    ModelsFileTest::SetUp();
    keyword("OTIDES", "");  // an input file without JPLEPH: the analytical Sun
    tl::sunMoonState().reset();
    tl::ShdchgState::instance().reset();
  }
  void TearDown() override {
    tl::sunMoonState().reset();
    tl::ShdchgState::instance().reset();
    ModelsFileTest::TearDown();
  }
};

// Interval polynomial (3, 0:Q) in tau = (t - t0)/h interpolating POS at Chebyshev points.
template <class Pos>
std::vector<double> fitInterval(const Pos& pos, double t0, double h, int q) {
  const int n = q + 1;
  std::vector<double> a(n * n), b(3 * n), coef(3 * n);
  for (int i = 0; i < n; ++i) {
    const double tau = 0.5 - 0.5 * std::cos(M_PI * (i + 0.5) / n);
    double r[3];
    pos(t0 + tau * h, r);
    for (int k = 0; k < n; ++k) a[i * n + k] = std::pow(tau, k);
    for (int j = 0; j < 3; ++j) b[j * n + i] = r[j];
  }
  // Gaussian elimination with partial pivoting, three right-hand sides.
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int i = c + 1; i < n; ++i)
      if (std::fabs(a[i * n + c]) > std::fabs(a[p * n + c])) p = i;
    for (int k = 0; k < n; ++k) std::swap(a[c * n + k], a[p * n + k]);
    for (int j = 0; j < 3; ++j) std::swap(b[j * n + c], b[j * n + p]);
    for (int i = c + 1; i < n; ++i) {
      const double f = a[i * n + c] / a[c * n + c];
      for (int k = c; k < n; ++k) a[i * n + k] -= f * a[c * n + k];
      for (int j = 0; j < 3; ++j) b[j * n + i] -= f * b[j * n + c];
    }
  }
  for (int j = 0; j < 3; ++j)
    for (int i = n - 1; i >= 0; --i) {
      double s = b[j * n + i];
      for (int k = i + 1; k < n; ++k) s -= a[i * n + k] * coef[k * 3 + j];
      coef[i * 3 + j] = s / a[i * n + i];
    }
  return coef;
}

struct Crossing {
  double t;  // MJD
  int flag;  // state after the crossing
};

// Dense scan of the shadow function along POS (epochs in seconds from MJD T0), every
// STEP seconds, each sign change refined by bisection.
template <class Pos>
std::vector<Crossing> denseScan(const Pos& pos, double t0, double span, double step, double sma,
                                int isys = 2) {
  auto f = [&](double s) {
    double r[3], sun[4];
    pos(s, r);
    tl::SUNPOS(isys, 1.0, t0 + s / kDay + kTT, sun);
    return tl::shadowFunction(r, sun, sma);
  };
  std::vector<Crossing> out;
  double sa = 0.0, fa = f(0.0);
  for (double sb = step; sb <= span + 1e-9; sb += step) {
    const double fb = f(sb);
    if ((fa < 0) != (fb < 0)) {
      double lo = sa, hi = sb, flo = fa;
      for (int it = 0; it < 60 && hi - lo > 1e-7; ++it) {
        const double mid = 0.5 * (lo + hi), fm = f(mid);
        if ((fm < 0) == (flo < 0)) {
          lo = mid;
          flo = fm;
        } else {
          hi = mid;
        }
      }
      out.push_back({t0 + 0.5 * (lo + hi) / kDay, fb < 0 ? 1 : 0});
    }
    sa = sb;
    fa = fb;
  }
  return out;
}

// The orbit program's use: intervals of H seconds, a new interval at every crossing.
template <class Pos>
std::vector<Crossing> shdchgRun(const Pos& pos, double t0, double span, double h, double sma,
                                int ngrid = 400, int isys = 2) {
  std::vector<Crossing> out;
  double r[3], sun[4];
  pos(0.0, r);
  tl::SUNPOS(isys, 1.0, t0 + kTT, sun);
  int flag = tl::shadowFunction(r, sun, sma) < 0 ? 1 : 0;
  double s = 0.0;
  while (s < span - 1e-6) {
    const double len = std::min(h, span - s);
    const std::vector<double> coef =
        fitInterval([&](double x, double* p) { pos(x, p); }, s, len, 12);
    int ishnew = -1;
    double tcross = -1;
    tl::SHDCHG(t0 + s / kDay, t0 + (s + len) / kDay, 0.0, ngrid, len, 12, coef.data(), 3, sma, flag,
               ishnew, tcross);
    if (tcross != 0.0) {
      EXPECT_NE(ishnew, flag);
      out.push_back({tcross, ishnew});
      flag = ishnew;
      const double next = (tcross - t0) * kDay;
      s = std::max(next, s + 1e-3);  // the next interval starts at the crossing
    } else {
      EXPECT_EQ(ishnew, flag);
      s += len;
    }
  }
  return out;
}

void compare(const std::vector<Crossing>& found, const std::vector<Crossing>& truth, double& worst) {
  ASSERT_EQ(found.size(), truth.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].flag, truth[i].flag) << i;
    const double ds = std::fabs(found[i].t - truth[i].t) * kDay;
    worst = std::max(worst, ds);
    EXPECT_LT(ds, 1e-3) << "crossing " << i;
  }
}

// A low orbit whose node is 0.3 rad east of the Sun's right ascension at T0 in the
// system ISYS: an eclipse every revolution.
kepler::Elements eclipsingLowOrbit(double t0, int isys) {
  double sun[4];
  tl::SUNPOS(isys, 1.0, t0 + kTT, sun);
  return {6878e3, 0.001, 1.7, std::atan2(sun[1], sun[0]) + 0.3, 0.4, 0.0};
}

TEST_F(Shadow, OneDayOfLowAndGpsOrbits) {
  const double t0 = 58000.0;
  double sun[4];
  tl::SUNPOS(2, 1.0, t0 + kTT, sun);
  const double sunRa = std::atan2(sun[1], sun[0]), sinDec = sun[2] / sun[3];
  // Node of an orbit of inclination I whose normal makes sin(beta) = SB with the Sun.
  auto node = [&](double i, double sb) {
    return sunRa + std::asin((sb - std::cos(i) * sinDec) / (std::sin(i) * std::sqrt(1 - sinDec * sinDec)));
  };
  struct Case {
    const char* name;
    kepler::Elements el;
    double h;     // interval of the polynomials (s)
    double step;  // dense-scan step (s)
  };
  const Case cases[] = {
      // Low orbit, node near the Sun's right ascension: long eclipses every revolution.
      {"low", {6878e3, 0.001, 1.7, sunRa + 0.3, 0.4, 0.0}, 300.0, 1.0},
      // Low orbit with the Sun 64 degrees above its plane: eclipses of a few minutes,
      // shortening as the Sun moves.
      {"low, short eclipses", {7000e3, 0.002, 1.2, node(1.2, 0.900), 0.4, 0.0}, 300.0, 0.5},
      // GPS orbit with the Sun near its plane: two eclipses a day.
      {"GPS", {26560e3, 0.01, 0.96, node(0.96, 0.05), 0.4, 0.0}, 1800.0, 1.0},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    auto pos = [&](double s, double* r) {
      double v[3];
      kepler::state(cs.el, s, r, v);
    };
    const std::vector<Crossing> truth = denseScan(pos, t0, kDay, cs.step, cs.el.a);
    const std::vector<Crossing> found = shdchgRun(pos, t0, kDay, cs.h, cs.el.a);
    double worst = 0;
    compare(found, truth, worst);
    std::printf("%s: %zu crossings, largest difference to the dense scan %.2e s\n", cs.name,
                found.size(), worst);
    EXPECT_GE(truth.size(), 2u);
  }
}

// An arc in B1950.0 (a tabular orbit file in that system): the Sun of the shadow
// function is taken in the arc's system, as the force model and the shadow test at the
// arc start take it (the J2000.0 Sun would move the crossings by some ten seconds).
TEST_F(Shadow, CrossingsInTheReferenceSystemOfTheArc) {
  const double t0 = 58000.0;
  tl::REFSYS = 1;
  const kepler::Elements el = eclipsingLowOrbit(t0, 1);
  auto pos = [&](double s, double* r) {
    double v[3];
    kepler::state(el, s, r, v);
  };
  const std::vector<Crossing> truth = denseScan(pos, t0, 12000.0, 1.0, el.a, 1);
  const std::vector<Crossing> found = shdchgRun(pos, t0, 12000.0, 300.0, el.a, 400, 1);
  tl::REFSYS = 2;
  double worst = 0;
  compare(found, truth, worst);
  EXPECT_GE(truth.size(), 2u);
}

// A straight pass whose dip into the shadow (a fraction of a second) lies between two
// grid points: found by the vertex test, both crossings returned in turn.
TEST_F(Shadow, GrazingPassBetweenGridPoints) {
  const double t0 = 58000.0, h = 300.0, tc = 150.0;  // grid spacing 0.752 s; tc between points
  double sun[4];
  tl::SUNPOS(2, 1.0, t0 + tc / kDay + kTT, sun);
  double s[3], u[3], w[3];
  for (int i = 0; i < 3; ++i) s[i] = sun[i] / sun[3];
  const double z[3] = {0, 0, 1};
  u[0] = s[1] * z[2] - s[2] * z[1];
  u[1] = s[2] * z[0] - s[0] * z[2];
  u[2] = s[0] * z[1] - s[1] * z[0];
  const double nu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double& x : u) x /= nu;
  w[0] = s[1] * u[2] - s[2] * u[1];
  w[1] = s[2] * u[0] - s[0] * u[2];
  w[2] = s[0] * u[1] - s[1] * u[0];
  for (double depth : {0.05, 0.3}) {
    SCOPED_TRACE(depth);
    const double d = tl::SHADOW_RADIUS - depth, v = 7500.0;
    auto pos = [&](double t, double* r) {
      for (int i = 0; i < 3; ++i) r[i] = -2000e3 * s[i] + d * u[i] + v * (t - tc) * w[i];
    };
    const std::vector<Crossing> truth = denseScan(pos, t0, h, 0.005, 7000e3);
    ASSERT_EQ(truth.size(), 2u);
    // Both crossings inside one grid step.
    const double dt = h / 399;
    EXPECT_EQ(std::floor((truth[0].t - t0) * kDay / dt), std::floor((truth[1].t - t0) * kDay / dt));
    const std::vector<Crossing> found = shdchgRun(pos, t0, h, h, 7000e3);
    double worst = 0;
    compare(found, truth, worst);
    std::printf("graze %.2f m deep, %.3f s long: difference %.2e s\n", depth,
                (truth[1].t - truth[0].t) * kDay, worst);
  }
}

TEST_F(Shadow, BackwardSearchSunlitArcAndLimits) {
  const double t0 = 58000.0;
  double sun[4];
  tl::SUNPOS(2, 1.0, t0 + kTT, sun);
  const kepler::Elements el = eclipsingLowOrbit(t0, 2);
  auto pos = [&](double s, double* r) {
    double v[3];
    kepler::state(el, s, r, v);
  };
  const std::vector<Crossing> truth = denseScan(pos, t0, 6000.0, 1.0, el.a);
  ASSERT_GE(truth.size(), 2u);
  // Backwards over an interval that ends 100 s before the first crossing.
  const double s1 = (truth[0].t - t0) * kDay;
  const double sa = s1 + 200.0, sb = s1 - 100.0;
  const std::vector<double> coef = fitInterval([&](double x, double* p) { pos(sa + x, p); }, 0.0, -300.0, 12);
  int ishnew = -1;
  double tcross = -1;
  const int after = truth[0].flag;  // state at sa (after the crossing)
  tl::SHDCHG(t0 + sa / kDay, t0 + sb / kDay, 0.0, 400, -300.0, 12, coef.data(), 3, el.a, after,
             ishnew, tcross);
  EXPECT_EQ(ishnew, 1 - after);
  EXPECT_NEAR((tcross - truth[0].t) * kDay, 0.0, 1e-3);

  // In sunlight on the day side: no crossing, flag kept, TCROSS 0.
  const std::vector<double> c2 = fitInterval([&](double x, double* p) { pos(x, p); }, 0.0, 300.0, 12);
  double r[3];
  pos(0.0, r);
  ASSERT_GT(tl::shadowFunction(r, sun, el.a), 0.0);
  tl::SHDCHG(t0, t0 + 300.0 / kDay, 0.0, 400, 300.0, 12, c2.data(), 3, el.a, 0, ishnew, tcross);
  EXPECT_EQ(ishnew, 0);
  EXPECT_EQ(tcross, 0.0);

  // 500 grid points accepted, 501 refused with the dimension message.
  EXPECT_EQ(run([&] { tl::SHDCHG(t0, t0 + 300.0 / kDay, 0.0, 500, 300.0, 12, c2.data(), 3, el.a, 0, ishnew, tcross); }), 0);
  clearOut();
  EXPECT_EQ(run([&] { tl::SHDCHG(t0, t0 + 300.0 / kDay, 0.0, 501, 300.0, 12, c2.data(), 3, el.a, 0, ishnew, tcross); }), 1);
  EXPECT_NE(out().find(" *** SR SHDCHG: TOO MANY GRID POINTS REQUESTED"), std::string::npos) << out();
  EXPECT_NE(out().find("POINTS REQUESTED      : 501"), std::string::npos) << out();
}

}  // namespace
