// ARCSAV: the plain polynomial value, and the shadow passes taken out of the
// radiation-type parameters only (clipped to the interval; T at an exit and at an
// entry; inside a later pass the earlier passes stay taken out).
#include <gtest/gtest.h>

#include <vector>

#include "arcsav.h"

namespace {

// Two dynamical parameters: an R/S/W constant (not radiation-type) and the radiation
// scale.  Every component of the polynomial is z(t) = c0 + c1 x, x = (t - TORG)/HH.
struct Fixture {
  std::vector<tl::ParDesc> pd;
  std::vector<double> cq;
  Fixture() {
    for (int t = 1; t <= 6; ++t) pd.push_back({3, 1, 7, t, 0, 8, 0});
    pd.push_back({3, 1, 7, 7, 0, 8, 1});
    pd.push_back({3, 1, 7, 19, 0, 8, 0});
    cq.assign(12 * 2, 0.0);
    for (int i = 0; i < 12; ++i) {
      cq[i] = 0.5 * i;        // c0
      cq[12 + i] = 1.0 + i;   // c1
    }
  }
  double z(int i, double t) const { return 0.5 * i + (1.0 + i) * (t - 100.0) / 0.5; }
};

TEST(Arcsav, PolynomialAndShadowPasses) {
  Fixture f;
  tl::Arcsav a;
  std::vector<double> d(12);
  // No pass: the plain value.
  a(2, 1, 100.2, 100.0, 100.5, 1, 0.5, 100.0, f.cq.data(), 0, nullptr, f.pd, d.data());
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(d[i], f.z(i, 100.2));
  // Passes [99.9, 100.1] (clipped to 100.0) and [100.3, 100.35] in the next interval set-up.
  const double shad[4] = {99.9, 100.1, 100.3, 100.35};
  tl::Arcsav b;
  const struct {
    double t;
    double removed;  // shadow time taken out of the radiation parameter before T
    bool inside;
    double frozenAt;
  } cases[] = {{100.05, 0, true, 100.0}, {100.1, 0.1, false, 0}, {100.2, 0.1, false, 0},
               {100.3, 0.1, false, 0},   {100.32, 0.1, true, 100.3}, {100.4, 0.15, false, 0}};
  for (const auto& c : cases) {
    b(2, 1, c.t, 100.0, 100.5, 1, 0.5, 100.0, f.cq.data(), 2, shad, f.pd, d.data());
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(d[i], f.z(i, c.t)) << c.t;  // not radiation-type
    for (int i = 6; i < 12; ++i) {
      double want = f.z(i, c.t) - (1.0 + i) * c.removed / 0.5;
      if (c.inside) want = f.z(i, c.frozenAt) - (1.0 + i) * c.removed / 0.5;  // earlier passes stay out
      EXPECT_NEAR(d[i], want, 1e-12) << c.t << " " << i;
    }
  }
}

// A long interval of a low orbit holds more than five passes: every one is taken out.
TEST(Arcsav, EveryPassOfALongInterval) {
  Fixture f;
  tl::Arcsav a;
  std::vector<double> shad, d(12);
  for (int k = 0; k < 8; ++k) {
    shad.push_back(100.0 + 0.05 * k + 0.01);
    shad.push_back(100.0 + 0.05 * k + 0.03);
  }
  a(2, 1, 100.45, 100.0, 100.5, 1, 0.5, 100.0, f.cq.data(), 8, shad.data(), f.pd, d.data());
  for (int i = 6; i < 12; ++i) EXPECT_NEAR(d[i], f.z(i, 100.45) - (1.0 + i) * 8 * 0.02 / 0.5, 1e-12) << i;
}

// The next iteration of an arc with one interval: same interval, new polynomial and
// passes; the values at the passes are those of the new polynomial.
TEST(Arcsav, NewPolynomialOfTheSameInterval) {
  Fixture f;
  tl::Arcsav a;
  std::vector<double> d(12);
  const double shad[2] = {100.1, 100.2};
  a(2, 1, 100.4, 100.0, 100.5, 1, 0.5, 100.0, f.cq.data(), 1, shad, f.pd, d.data());
  std::vector<double> cq2 = f.cq;
  for (int i = 0; i < 12; ++i) cq2[12 + i] *= 2;  // slopes doubled
  const double shad2[2] = {100.1, 100.3};
  a(2, 1, 100.4, 100.0, 100.5, 1, 0.5, 100.0, cq2.data(), 1, shad2, f.pd, d.data());
  for (int i = 6; i < 12; ++i) EXPECT_NEAR(d[i], 0.5 * i + 2 * (1.0 + i) * (0.4 - 0.2) / 0.5, 1e-12) << i;
}

}  // namespace
