// Gauss-Legendre rules and the quadrature of the variational equations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gaussleg.h"
#include "poleva.h"
#include "varqua.h"

#ifdef TL_HAVE_GSL
#include <gsl/gsl_integration.h>
#endif

namespace {

TEST(GaussLegendre, SmallRulesAndSymmetry) {
  const auto& r1 = tl::gaussLegendre(1);
  ASSERT_EQ(r1.nodes.size(), 1u);
  EXPECT_EQ(r1.nodes[0], 0.0);
  EXPECT_DOUBLE_EQ(r1.weights[0], 2.0);
  const auto& r2 = tl::gaussLegendre(2);
  EXPECT_DOUBLE_EQ(r2.nodes[1], 1 / std::sqrt(3.0));
  EXPECT_EQ(r2.nodes[0], -r2.nodes[1]);
  EXPECT_DOUBLE_EQ(r2.weights[0], 1.0);
  for (int n = 1; n <= 30; ++n) {
    const auto& r = tl::gaussLegendre(n);
    double wsum = 0;
    for (int j = 0; j < n; ++j) {
      EXPECT_EQ(r.nodes[j], -r.nodes[n - 1 - j]);
      EXPECT_EQ(r.weights[j], r.weights[n - 1 - j]);
      if (j > 0) {
        EXPECT_LT(r.nodes[j - 1], r.nodes[j]);
      }
      wsum += r.weights[j];
    }
    EXPECT_NEAR(wsum, 2.0, 4e-15) << n;
  }
  EXPECT_TRUE(tl::gaussLegendre(31).nodes.empty());
  EXPECT_TRUE(tl::gaussLegendre(0).nodes.empty());
}

#ifdef TL_HAVE_GSL
TEST(GaussLegendre, AgreesWithGsl) {
  for (int n = 1; n <= 30; ++n) {
    gsl_integration_glfixed_table* t = gsl_integration_glfixed_table_alloc(n);
    const auto& r = tl::gaussLegendre(n);
    for (int i = 0; i < n; ++i) {
      double xi, wi;
      gsl_integration_glfixed_point(-1.0, 1.0, i, &xi, &wi, t);
      // GSL lists the nodes ascending as well.
      EXPECT_NEAR(r.nodes[i], xi, 2e-16) << n << " " << i;
      // GSL computes the rules it does not tabulate (27 among them) to about 1e-15.
      EXPECT_NEAR(r.weights[i], wi, 1e-15) << n << " " << i;
    }
    gsl_integration_glfixed_table_free(t);
  }
}
#endif

// Value of the result polynomial at t.
double zAt(const std::vector<double>& cq, int ndim, int nq, int i, double t, double tmid, double hh) {
  std::vector<double> y(ndim);
  tl::POLEVA(1, nq, ndim, t - tmid, hh, cq.data(), y.data());
  return y[i];
}

TEST(Varqua, OnePointRule) {
  tl::Varqua varqua;
  const double z0[1] = {5};
  double zint[1], tmid, hh;
  std::vector<double> cq(2);
  int ier = 0;
  varqua(1, 1, [](double t, double* g) { g[0] = t * t; }, 1.0, 3.0, z0, zint, tmid, hh, cq.data(), ier);
  EXPECT_EQ(ier, 0);
  EXPECT_EQ(tmid, 2.0);
  EXPECT_EQ(hh, 1.0);
  EXPECT_DOUBLE_EQ(zint[0], 2 * 1.0 * 4.0);
  EXPECT_DOUBLE_EQ(cq[1], 4.0);  // degree 1: slope g(TMID) in x
  EXPECT_DOUBLE_EQ(cq[0], 5.0 + 4.0);
}

TEST(Varqua, ConstantIntegrandIsExactForEveryRule) {
  tl::Varqua varqua;
  for (int nq = 1; nq <= 30; ++nq) {
    const double z0[2] = {1, -2};
    double zint[2], tmid, hh;
    std::vector<double> cq(2 * (nq + 1));
    int ier = 0;
    varqua(2, nq, [](double, double* g) { g[0] = 3; g[1] = -0.5; }, 10.0, 10.25, z0, zint, tmid, hh,
           cq.data(), ier);
    EXPECT_NEAR(zint[0], 0.75, 1e-15) << nq;
    EXPECT_NEAR(zint[1], -0.125, 1e-15) << nq;
    // The monomial derivative matrix grows ill-conditioned with NQ; its inverse
    // limits the polynomial's accuracy for the largest rules.
    const double tol = nq <= 15 ? 1e-13 : nq <= 22 ? 1e-10 : 1e-6;
    for (double t : {10.0, 10.1, 10.25}) {
      EXPECT_NEAR(zAt(cq, 2, nq, 0, t, tmid, hh), 1 + 3 * (t - 10), tol) << nq << " " << t;
      EXPECT_NEAR(zAt(cq, 2, nq, 1, t, tmid, hh), -2 - 0.5 * (t - 10), tol) << nq << " " << t;
    }
  }
}

TEST(Varqua, PolynomialOfDegreeTwoNqMinusOneIntegratedExactly) {
  tl::Varqua varqua;
  for (int nq : {1, 2, 5, 10}) {
    const int deg = 2 * nq - 1;
    auto g = [deg](double t, double* out) {
      double p = 0;
      for (int k = deg; k >= 0; --k) p = p * t + (k % 3 - 1) * (k + 1);
      out[0] = p;
    };
    // Exact integral over [0.5, 2].
    double exact = 0;
    for (int k = 0; k <= deg; ++k)
      exact += (k % 3 - 1) * (k + 1) * (std::pow(2.0, k + 1) - std::pow(0.5, k + 1)) / (k + 1);
    const double z0[1] = {0};
    double zint[1], tmid, hh;
    std::vector<double> cq(nq + 1);
    int ier = 0;
    varqua(1, nq, g, 0.5, 2.0, z0, zint, tmid, hh, cq.data(), ier);
    EXPECT_NEAR(zint[0], exact, 1e-13 * std::fabs(exact)) << nq;
  }
}

TEST(Varqua, CosineOverTheUnitInterval) {
  tl::Varqua varqua;
  const double z0[1] = {0};
  double zint[1], tmid, hh;
  std::vector<double> cq(9);
  int ier = 0;
  varqua(1, 8, [](double t, double* g) { g[0] = std::cos(t); }, 0.0, 1.0, z0, zint, tmid, hh,
         cq.data(), ier);
  EXPECT_NEAR(zint[0], std::sin(1.0), 1e-15);
  for (int i = 0; i <= 20; ++i) {
    const double t = i / 20.0;
    EXPECT_NEAR(zAt(cq, 1, 8, 0, t, tmid, hh), std::sin(t), 1e-10) << t;
  }
}

TEST(Varqua, BackwardInterval) {
  tl::Varqua varqua;
  const double z0[1] = {1};
  double zint[1], tmid, hh;
  std::vector<double> cq(11);
  int ier = 0;
  varqua(1, 10, [](double t, double* g) { g[0] = std::exp(t); }, 1.0, 0.0, z0, zint, tmid, hh,
         cq.data(), ier);
  EXPECT_EQ(hh, -0.5);
  EXPECT_NEAR(zint[0], 1 - std::exp(1.0), 1e-14);
  // z(t) = 1 + e^t - e
  EXPECT_NEAR(zAt(cq, 1, 10, 0, 0.3, tmid, hh), 1 + std::exp(0.3) - std::exp(1.0), 1e-13);
  EXPECT_NEAR(zAt(cq, 1, 10, 0, 1.0, tmid, hh), 1.0, 1e-15);
  EXPECT_NEAR(zAt(cq, 1, 10, 0, 0.0, tmid, hh), 2 - std::exp(1.0), 1e-14);
}

TEST(Varqua, IllegalRuleLeavesTheOutputs) {
  tl::Varqua varqua;
  const double z0[1] = {0};
  double zint[1] = {42}, tmid = 7, hh = 8;
  std::vector<double> cq(40, 9.0);
  int calls = 0, ier = 0;
  for (int nq : {31, 0, -3}) {
    ier = 0;
    varqua(1, nq, [&](double, double* g) { ++calls; g[0] = 1; }, 0, 1, z0, zint, tmid, hh, cq.data(),
           ier);
    EXPECT_EQ(ier, 1) << nq;
  }
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(zint[0], 42.0);
  EXPECT_EQ(tmid, 7.0);
  EXPECT_EQ(cq[0], 9.0);
  // A valid rule afterwards works again.
  ier = 0;
  varqua(1, 3, [&](double, double* g) { g[0] = 1; }, 0, 1, z0, zint, tmid, hh, cq.data(), ier);
  EXPECT_EQ(ier, 0);
  EXPECT_NEAR(zint[0], 1.0, 1e-15);
}

TEST(Varqua, LargerDimensionWithTheSameRule) {
  tl::Varqua varqua;
  int ier = 0;
  double tmid, hh;
  for (int ndim : {12, 18, 6}) {
    std::vector<double> z0(ndim, 0.0), zint(ndim), cq(ndim * 6);
    varqua(ndim, 5, [ndim](double t, double* g) { for (int i = 0; i < ndim; ++i) g[i] = i * t; }, 0,
           2, z0.data(), zint.data(), tmid, hh, cq.data(), ier);
    for (int i = 0; i < ndim; ++i) EXPECT_NEAR(zint[i], 2.0 * i, 1e-13) << ndim << " " << i;
  }
  EXPECT_EQ(ier, 0);
}

}  // namespace
