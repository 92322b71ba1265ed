// The variational vectors of the test body are the partial derivatives of its position
// with respect to its initial osculating elements (a, e, i, node, argument of perihelion
// and argument of latitude at the start, about the Sun with K2): checked against
// central differences of pairs of runs whose start differs in one element, forwards and
// backwards, and with the Sun's relativistic term (NEWTON-EULER+SUN).  The elements and
// states of the differences come from this file's own two-body formulas, not from the
// program's.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "nbodixfixture.h"

namespace {

using nbxtest::NbodixTest;
const double kK2 = tl::NBODIX_K2;

// Two-body elements about MU: a, e, i, node, argument of perihelion, argument of
// latitude (radians).
using Elements = std::array<double, 6>;

Elements elementsOf(double mu, const double r[3], const double v[3]) {
  const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
  const double rr = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double rv = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  const double hh = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  Elements el;
  el[0] = 1.0 / (2.0 / rr - v2 / mu);
  double ev[3];
  for (int k = 0; k < 3; ++k) ev[k] = ((v2 - mu / rr) * r[k] - rv * v[k]) / mu;
  el[1] = std::sqrt(ev[0] * ev[0] + ev[1] * ev[1] + ev[2] * ev[2]);
  el[2] = std::atan2(std::hypot(h[0], h[1]), h[2]);
  el[3] = std::atan2(h[0], -h[1]);
  // Unit vectors of the node line and of the orbit's normal cross the node line.
  const double n[3] = {std::cos(el[3]), std::sin(el[3]), 0.0};
  const double m[3] = {(h[1] * n[2] - h[2] * n[1]) / hh, (h[2] * n[0] - h[0] * n[2]) / hh,
                       (h[0] * n[1] - h[1] * n[0]) / hh};
  el[5] = std::atan2(r[0] * m[0] + r[1] * m[1] + r[2] * m[2], r[0] * n[0] + r[1] * n[1] + r[2] * n[2]);
  el[4] = std::atan2(ev[0] * m[0] + ev[1] * m[1] + ev[2] * m[2], ev[0] * n[0] + ev[1] * n[1] + ev[2] * n[2]);
  return el;
}

void stateOf(double mu, const Elements& el, double r[3], double v[3]) {
  const double p = el[0] * (1.0 - el[1] * el[1]);
  const double u = el[5], nu = el[5] - el[4];
  const double rr = p / (1.0 + el[1] * std::cos(nu));
  const double ci = std::cos(el[2]), si = std::sin(el[2]), cn = std::cos(el[3]), sn = std::sin(el[3]);
  // Orbital-plane axes: the node line P and Q, 90 degrees further in the orbit.
  const double P[3] = {cn, sn, 0.0}, Q[3] = {-sn * ci, cn * ci, si};
  const double s = std::sqrt(mu / p);
  const double x = rr * std::cos(u), y = rr * std::sin(u);
  const double vx = -s * (std::sin(u) + el[1] * std::sin(el[4])), vy = s * (std::cos(u) + el[1] * std::cos(el[4]));
  for (int k = 0; k < 3; ++k) {
    r[k] = x * P[k] + y * Q[k];
    v[k] = vx * P[k] + vy * Q[k];
  }
}

class Variational : public NbodixTest {
 protected:
  // The epoch (years from the start, signed) at which the vectors are compared.
  double years_ = 0;
  // Runs K with every variational vector (INC_VAR 1, VAR_A to VAR_U): the test body's
  // vectors (6 x 3) at the comparison epoch, full precision, from the run's state, and
  // as its VAREQN record writes them.
  void variational(std::map<std::string, std::string> k, std::array<std::array<double, 3>, 6>& state,
                   std::array<std::array<double, 3>, 6>& file) {
    k["INC_VAR"] = "1";
    k["VAR_SAMP"] = "1";
    for (const char* f : {"VAR_A", "VAR_E", "VAR_I", "VAR_N", "VAR_P", "VAR_U"}) k[f] = "1";
    bool found = false;
    tl::nbodixHooks().tabular = [&](double t, const double* y, int neq) {
      if (!atEpoch(t, k)) return;
      const int nb = neq / 3 - 6;
      for (int j = 0; j < 6; ++j)
        for (int c = 0; c < 3; ++c) state[j][c] = y[3 * nb + 3 * j + c];
      found = true;
    };
    ASSERT_EQ(run(k), 0) << output();
    tl::nbodixHooks() = tl::NbodixHooks();
    ASSERT_TRUE(found);
    // VAREQN: (F20.8,6(I2,4D12.4)).
    std::istringstream s(contents(path("VAREQN")));
    bool written = false;
    for (std::string l; std::getline(s, l);) {
      if (l.size() < 20 + 6 * 50 || std::fabs(std::stod(l.substr(0, 20)) - years_) > 1e-6) continue;
      std::replace(l.begin(), l.end(), 'D', 'E');
      for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(std::stoi(l.substr(20 + 50 * j, 2)), j + 1) << l;
        for (int c = 0; c < 3; ++c) file[j][c] = std::stod(l.substr(20 + 50 * j + 2 + 12 * c, 12));
      }
      written = true;
    }
    EXPECT_TRUE(written) << "no VAREQN record at " << years_ << " years";
  }
  // The test body's position at the comparison epoch of a run of K whose start has
  // the test body's element J (0-based) changed by DELTA (the run's real velocity, also
  // in a backward run).
  std::array<double, 3> perturbed(std::map<std::string, std::string> k, int j, double delta) {
    k["INC_VAR"] = "0";
    const bool back = std::stod(k["INT_LENGTH"]) < 0;
    tl::nbodixHooks().start = [&](double* y, int neq) {
      const int t = neq - 3;  // the test body, the last body
      double r[3], v[3];
      for (int c = 0; c < 3; ++c) r[c] = y[t + c], v[c] = (back ? -1 : 1) * y[neq + t + c];
      Elements el = elementsOf(kK2, r, v);
      el[j] += delta;
      stateOf(kK2, el, r, v);
      for (int c = 0; c < 3; ++c) y[t + c] = r[c], y[neq + t + c] = (back ? -1 : 1) * v[c];
    };
    std::array<double, 3> p{};
    tl::nbodixHooks().tabular = [&](double t, const double* y, int neq) {
      if (atEpoch(t, k)) std::copy(y + neq - 3, y + neq, p.begin());
    };
    EXPECT_EQ(run(k), 0) << output();
    tl::nbodixHooks() = tl::NbodixHooks();
    return p;
  }
  // Whether the internal epoch T is the comparison epoch of the run of K.
  bool atEpoch(double t, const std::map<std::string, std::string>& k) const {
    return std::fabs(t - (51544.0 + std::fabs(years_) * 365.25)) < 1e-6 && k.at("YEAR") == "2000";
  }
  // The central differences of the six elements (steps DELTA) at the comparison epoch.
  std::array<std::array<double, 3>, 6> differences(const std::map<std::string, std::string>& k,
                                                   const std::array<double, 6>& delta) {
    std::array<std::array<double, 3>, 6> d{};
    for (int j = 0; j < 6; ++j) {
      const auto plus = perturbed(k, j, delta[j]), minus = perturbed(k, j, -delta[j]);
      for (int c = 0; c < 3; ++c) d[j][c] = (plus[c] - minus[c]) / (2.0 * delta[j]);
    }
    return d;
  }
  // The outer planets and a test body of half Jupiter's period (e 0.1, i 5 degrees), from
  // mean elements, Newton-Euler, multistep order 12 with 10-day steps.
  static std::map<std::string, std::string> outerSystem(double years) {
    auto k = keys();
    bodies(k, {"JUPITER", "SATURN", "URANUS", "NEPTUN", "MINOR"}, -1);
    for (const char* s : {"JUPITER", "SATURN", "URANUS", "NEPTUN", "MINOR"}) k[std::string("SAMP_") + s] = "0";
    k["INT_LENGTH"] = std::to_string(years);
    k["TAB_INT_OUT"] = "365.25";
    k["SAMP_INVAR"] = "0";
    k["SPC_EFFECT"] = "0";
    k["INITIAL_STEP"] = "10.0";
    k["REV_PER"] = "0.4";
    k["ECCENTRICITY"] = "0.1";
    k["INCLINATION"] = "5.0";
    return k;
  }

  static double relative(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) / std::hypot(b[0], b[1], b[2]);
  }
};

constexpr const char* kNames[6] = {"VAR_A", "VAR_E", "VAR_I", "VAR_N", "VAR_P", "VAR_U"};
const std::array<double, 6> kDelta = {1e-6, 1e-6, 1e-6, 1e-6, 1e-6, 1e-6};

// Backwards over 100 years (and forwards for comparison): every vector within 1% of the
// central differences (as VAREQN writes it, four digits) and within 1e-4 from the run's
// state; at the start a backward run's vectors are the forward run's (the partials of
// the same initial elements).
TEST_F(Variational, BackwardAndForwardVectorsAreThePartialsOfTheInitialElements) {
  for (const double span : {-100.0, 100.0}) {
    years_ = span;
    const auto k = outerSystem(span);
    std::array<std::array<double, 3>, 6> state{}, file{};
    variational(k, state, file);
    const auto fd = differences(k, kDelta);
    for (int j = 0; j < 6; ++j) {
      std::printf("%+.0f years %s: program [%.6g %.6g %.6g] differences [%.6g %.6g %.6g] relative %.2e\n", span,
                  kNames[j], state[j][0], state[j][1], state[j][2], fd[j][0], fd[j][1], fd[j][2],
                  relative(state[j], fd[j]));
      EXPECT_LT(relative(file[j], fd[j]), 0.01) << span << " years " << kNames[j];
      EXPECT_LT(relative(state[j], fd[j]), 1e-4) << span << " years " << kNames[j];
    }
  }
  // The start: the first VAREQN records of both directions hold the same vectors (to
  // the rounding of the interpolation at the start, which runs the other way).
  std::vector<double> first[2];
  for (int d = 0; d < 2; ++d) {
    auto k = outerSystem(d == 0 ? -1.0 : 1.0);
    k["INC_VAR"] = "1";
    for (const char* f : kNames) k[f] = "1";
    ASSERT_EQ(run(k), 0) << output();
    std::string v = contents(path("VAREQN"));
    v = v.substr(0, v.find('\n'));
    std::replace(v.begin(), v.end(), 'D', 'E');
    std::istringstream s(v);
    for (double x; s >> x;) first[d].push_back(x);
  }
  ASSERT_EQ(first[0].size(), 1u + 6 * 5);
  ASSERT_EQ(first[1].size(), first[0].size());
  for (std::size_t i = 0; i < first[0].size(); ++i) EXPECT_NEAR(first[0][i], first[1][i], 1e-15) << i;
}

// The Sun's relativistic term (NEWTON-EULER+SUN) in the variational equations: a test
// body on Mercury's orbit about the Sun alone (e 0.2, i 5 degrees), where the term is the
// only perturbation, over 1000 years at 1-day steps (multistep order 12): every vector
// within 0.1% of the central differences.  Without the term's partials the vectors are
// off by 35% and more after 100 years and by a factor of 10^4 after 1000.  Steps of the
// differences: 1e-8 AU in a (its partial grows with the revolutions), 1e-4 in the others
// (the runs' rounding over a million steps, some 1e-9 AU, stays below their 0.1%).
TEST_F(Variational, TheSunsRelativisticTermIsInTheVariationalEquations) {
#ifdef TL_SANITIZED_BUILD
  years_ = 100.0;
#else
  years_ = 1000.0;
#endif
  auto k = outerSystem(years_);
  bodies(k, {"MINOR"}, -1);
  k["NEWTON_RELATIV"] = "NEWTON-EULER+SUN";
  k["REF_PLANET"] = "MERCUR";
  k["REV_PER"] = "1.0";
  k["ECCENTRICITY"] = "0.2";
  k["INITIAL_STEP"] = "1.0";
  std::array<std::array<double, 3>, 6> state{}, file{};
  variational(k, state, file);
  const auto fd = differences(k, {1e-8, 1e-4, 1e-4, 1e-4, 1e-4, 1e-4});
  for (int j = 0; j < 6; ++j) {
    std::printf("%.0f years %s: program [%.6g %.6g %.6g] differences [%.6g %.6g %.6g] relative %.2e\n", years_,
                kNames[j], state[j][0], state[j][1], state[j][2], fd[j][0], fd[j][1], fd[j][2],
                relative(state[j], fd[j]));
    EXPECT_LT(relative(state[j], fd[j]), 1e-3) << kNames[j];
    EXPECT_LT(relative(file[j], fd[j]), 1e-3) << kNames[j];
  }
}

}  // namespace
