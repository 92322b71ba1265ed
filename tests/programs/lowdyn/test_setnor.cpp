// SETNOR against a dense weighted least-squares solution of the same observation
// equations (Householder QR in the test), screening of planted outliers, the
// non-finite guard, and the stacking of geopotential coefficients over three arcs
// against the combined solution of the three arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "constants.h"
#include "elements.h"
#include "files.h"
#include "fmt.h"
#include "lowdynfixture.h"
#include "matutil.h"
#include "numutil.h"
#include "setnor.h"

namespace {

using tl::ParDesc;

// Dense weighted least squares: minimises sum w_r (a_r . x - l_r)^2 by Householder
// QR of the weighted rows; returns x, the covariance (R^T R)^-1 and v^T P v.
struct Dense {
  std::vector<std::vector<double>> rows;
  std::vector<double> l, w;
  void add(std::vector<double> a, double li, double wi) {
    rows.push_back(std::move(a));
    l.push_back(li);
    w.push_back(wi);
  }
  void solve(int n, std::vector<double>& x, std::vector<std::vector<double>>& cov, double& vtpv) const {
    std::vector<std::vector<double>> a;
    std::vector<double> y;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (w[r] == 0) continue;
      const double s = std::sqrt(w[r]);
      std::vector<double> row(n);
      for (int j = 0; j < n; ++j) row[j] = rows[r][j] * s;
      a.push_back(row);
      y.push_back(l[r] * s);
    }
    const int m = static_cast<int>(a.size());
    for (int k = 0; k < n; ++k) {
      double norm = 0;
      for (int i = k; i < m; ++i) norm += a[i][k] * a[i][k];
      norm = std::sqrt(norm);
      const double alpha = a[k][k] > 0 ? -norm : norm;
      std::vector<double> v(m, 0.0);
      for (int i = k; i < m; ++i) v[i] = a[i][k];
      v[k] -= alpha;
      double vv = 0;
      for (int i = k; i < m; ++i) vv += v[i] * v[i];
      if (vv == 0) continue;
      for (int j = k; j < n; ++j) {
        double s = 0;
        for (int i = k; i < m; ++i) s += v[i] * a[i][j];
        for (int i = k; i < m; ++i) a[i][j] -= 2 * s / vv * v[i];
      }
      double s = 0;
      for (int i = k; i < m; ++i) s += v[i] * y[i];
      for (int i = k; i < m; ++i) y[i] -= 2 * s / vv * v[i];
    }
    x.assign(n, 0.0);
    for (int k = n - 1; k >= 0; --k) {
      double s = y[k];
      for (int j = k + 1; j < n; ++j) s -= a[k][j] * x[j];
      x[k] = s / a[k][k];
    }
    vtpv = 0;
    for (int i = n; i < m; ++i) vtpv += y[i] * y[i];
    // R^-1, then cov = R^-1 R^-T.
    std::vector<std::vector<double>> ri(n, std::vector<double>(n, 0.0));
    for (int c = 0; c < n; ++c) {
      for (int k = n - 1; k >= 0; --k) {
        double s = k == c ? 1.0 : 0.0;
        for (int j = k + 1; j < n; ++j) s -= a[k][j] * ri[j][c];
        ri[k][c] = s / a[k][k];
      }
    }
    cov.assign(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) cov[i][j] += ri[i][k] * ri[j][k];
  }
};

// An arc of position observations with the test's a-priori elements.
tl::SetnorArc positionArc(const std::vector<ParDesc>& pd, const std::vector<double>& tobs, const std::vector<int>& typ,
                          const std::vector<double>& sig, const std::vector<double>& dt, int ndyn) {
  tl::SetnorArc a;
  a.ephorb = 1;
  a.tosc = 51000.0;
  const double ele[6] = {7.0e6, 0.001, 1.5, 0.3, 0.2, -100.0};
  for (int e = 0; e < 6; ++e) a.ele[e] = ele[e];
  a.tobsa = tobs.data();
  a.obstyp = typ.data();
  a.sigobs = sig.data();
  a.dtppd = dt.data();
  a.pardsc = &pd;
  a.ndyn = ndyn;
  return a;
}

double relErr(double a, double b, double scale) { return std::fabs(a - b) / scale; }

class SetnorTest : public LowdynFileTest {
 protected:
  void SetUp() override {
    LowdynFileTest::SetUp();
    tl::CONSTS.GM = 3.986004418e14;
  }
};

// One synthetic arc: 6 elements, 2 empirical accelerations, two offset segments of
// three components, four pulses at three distinct boundaries (the fourth 5e-7 days
// after a boundary), 60 position observations.
struct Problem {
  static constexpr int NOBS = 60, NDYN = 2, NOFF = 6, NPUL = 4;
  static constexpr int NPAR = 6 + NDYN + NOFF + NPUL;
  std::vector<ParDesc> pd;
  std::vector<double> tobs, sig, pulepo{51000.25, 51000.5, 51000.75, 51000.5 + 5e-7}, pulval{0.001, -0.002, 0.0005, 0.0},
      pularg{10, 20, 30, 40};
  std::vector<int> obstyp;
  std::vector<std::array<double, 18>> apart;  // A(c, e) per observation
  std::vector<std::array<double, 12>> dedp;   // 6 x NDYN
  std::vector<std::array<double, 18>> apart2;  // second epoch of a PPD
  std::vector<std::array<double, 12>> dedp2;
  std::vector<std::array<double, 3>> res;
  double d[NPUL][6];
  std::vector<double> dtppd;
  tl::ForceValues forces;

  explicit Problem(unsigned seed, const std::vector<int>& outliers = {}, bool ppd = false) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int t = 1; t <= 6; ++t) pd.push_back({3, 1, 7, t, 0, NPAR, 0});
    pd.push_back({3, 1, 7, 7, 0, NPAR, 1});
    pd.push_back({3, 1, 7, 11, 0, NPAR, 1});
    for (int seg = 1; seg <= 2; ++seg)
      for (int c = 1; c <= 3; ++c) pd.push_back({4, 1, c, seg == 1 ? 1 : 31, seg == 1 ? 30 : 60, NPAR, seg});
    const int dirs[NPUL] = {101, 102, 103, 103};
    for (int k = 1; k <= NPUL; ++k) pd.push_back({3, 1, 7, dirs[k - 1], k, NPAR, 0});
    for (auto& row : d)
      for (double& x : row) x = u(rng);
    std::vector<double> truth(NPAR);
    for (double& x : truth) x = 0.01 * u(rng);
    for (int i = 0; i < NOBS; ++i) {
      tobs.push_back(51000.0 + 0.003 + i / 60.0);
      sig.push_back(0.5 + 0.5 * std::fabs(u(rng)));
      obstyp.push_back(ppd && i % 2 == 1 ? 2 : 1);
      dtppd.push_back(obstyp.back() == 2 ? 30.0 : 0.0);
      std::array<double, 18> a, a2;
      for (double& x : a) x = u(rng);
      for (double& x : a2) x = u(rng);
      apart.push_back(a);
      apart2.push_back(a2);
      std::array<double, 12> dd, dd2;
      for (double& x : dd) x = u(rng);
      for (double& x : dd2) x = u(rng);
      dedp.push_back(dd);
      dedp2.push_back(dd2);
    }
    // Residuals: the model's value of the true parameters plus noise.
    for (int i = 0; i < NOBS; ++i) {
      std::array<double, 3> r{};
      for (int c = 0; c < 3; ++c) {
        const auto row = design(i, c);
        double s = 0;
        for (int j = 0; j < NPAR; ++j) s += row[j] * truth[j];
        r[c] = s + 0.01 * sig[i] * u(rng);
      }
      for (int o : outliers)
        if (o == i) r[1] += 50 * sig[i];
      res.push_back(r);
    }
  }
  // Row of the observation equations of component C of observation I (0-based).
  std::vector<double> design(int i, int c) const {
    std::vector<double> row(NPAR, 0.0);
    for (int e = 0; e < 6; ++e) row[e] = apart[i][c * 6 + e];
    for (int j = 0; j < NDYN; ++j)
      for (int e = 0; e < 6; ++e) row[6 + j] += row[e] * dedp[i][j * 6 + e];
    if (obstyp[i] == 2) {
      // Position difference: second epoch minus first.
      for (int j = 0; j < NDYN; ++j) {
        row[6 + j] = -row[6 + j];
        for (int e = 0; e < 6; ++e) row[6 + j] += apart2[i][c * 6 + e] * dedp2[i][j * 6 + e];
      }
      for (int e = 0; e < 6; ++e) row[e] = apart2[i][c * 6 + e] - apart[i][c * 6 + e];
    }
    for (int p = 8; p < 8 + NOFF; ++p)
      if (pd[p][3] <= i + 1 && i + 1 <= pd[p][4] && pd[p][2] == c + 1) row[p] = 1.0;
    for (int k = 0; k < NPUL; ++k) {
      // A pulse acts from its boundary on; the fourth shares the boundary 0.5.
      const double from = k == 3 ? 51000.5 : pulepo[k];
      if (tobs[i] >= from)
        for (int e = 0; e < 6; ++e) row[8 + NOFF + k] += row[e] * d[k][e];
    }
    return row;
  }
  tl::SetnorArc arc(int iter, int niter) {
    tl::SetnorArc a = positionArc(pd, tobs, obstyp, sig, dtppd, NDYN);
    a.npulse = NPUL;
    a.pulepo = pulepo.data();
    a.pulval = pulval.data();
    a.pularg = pularg.data();
    a.stchdl = [this](int i, double dd[6], double& epoch) {
      const int k = i - (NPAR - NPUL);
      for (int e = 0; e < 6; ++e) dd[e] = d[k - 1][e];
      epoch = pulepo[k - 1];
    };
    a.rmsApriori = 1.0;
    a.rmsStoch[0] = a.rmsStoch[1] = a.rmsStoch[2] = 20.0;  // mm/s: weight 2500
    a.iter = iter;
    a.lastIteration = iter == niter;
    a.forces = &forces;
    return a;
  }
  void run(tl::Setnor& s, const tl::SetnorArc& a) {
    std::vector<double> y(42, 0.0), y2(42, 0.0);
    for (int i = 0; i < NOBS; ++i) {
      tl::SetnorObs o;
      o.icall = i == 0 ? 1 : (i == NOBS - 1 ? 2 : 0);
      o.tobs = tobs[i];
      o.tsec = (tobs[i] - 51000.0) * 86400.0;
      o.iobs = i + 1;
      for (int c = 0; c < 3; ++c) {
        o.resvec[c] = res[i][c];
        for (int e = 1; e <= 6; ++e) {
          y[3 * e + c] = apart[i][c * 6 + e - 1];
          y2[3 * e + c] = apart2[i][c * 6 + e - 1];
        }
      }
      o.ysat2 = y2.data();
      o.dedp2 = dedp2[i].data();
      y[0] = 7e6;
      y[22] = 7.5e3;  // velocity for the along-track residual components
      o.ysat = y.data();
      o.dedp1 = dedp[i].data();
      o.uarg = 12.5;
      s(a, o);
    }
  }
};

// The dense reference of the same problem: the observations not in SKIP, then the
// pulse constraints of the iteration; without parameter DROP (0-based; -1 none),
// whose entries of X and COV are then 0.
void reference(const Problem& p, const tl::SetnorArc& a, const std::vector<int>& skip, std::vector<double>& x,
               std::vector<std::vector<double>>& cov, double& vtpv, int& nobs, int drop = -1) {
  Dense dn;
  nobs = 0;
  auto without = [drop](std::vector<double> row) {
    if (drop >= 0) row.erase(row.begin() + drop);
    return row;
  };
  for (int i = 0; i < Problem::NOBS; ++i) {
    if (std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
    for (int c = 0; c < 3; ++c) {
      dn.add(without(p.design(i, c)), p.res[i][c], 1.0 / (p.sig[i] * p.sig[i]));
      ++nobs;
    }
  }
  for (int k = 0; k < Problem::NPUL; ++k) {
    std::vector<double> row(Problem::NPAR, 0.0);
    row[8 + Problem::NOFF + k] = 1.0;
    const double s = a.rmsStoch[p.pd[8 + Problem::NOFF + k][3] - 101];
    const double w = a.iter <= 3 ? 1e10 : std::pow(a.rmsApriori / (s / 1000.0), 2);
    dn.add(without(row), -p.pulval[k], w);
    ++nobs;
  }
  const int n = Problem::NPAR - (drop >= 0 ? 1 : 0);
  dn.solve(n, x, cov, vtpv);
  if (drop < 0) return;
  x.insert(x.begin() + drop, 0.0);
  for (auto& row : cov) row.insert(row.begin() + drop, 0.0);
  cov.insert(cov.begin() + drop, std::vector<double>(Problem::NPAR, 0.0));
}

void compare(const tl::SetnorSolution& s, const std::vector<double>& x, const std::vector<std::vector<double>>& cov) {
  const int n = Problem::NPAR;
  for (int i = 1; i <= n; ++i) {
    EXPECT_LT(relErr(s.improvement(i), x[i - 1], std::fabs(x[i - 1]) + 1e-3), 1e-10) << "parameter " << i;
    for (int j = 1; j <= n; ++j) {
      const double c = s.anor[tl::packedIndex(std::min(i, j), std::max(i, j))] * s.scale[i - 1] * s.scale[j - 1];
      const double scale = std::sqrt(cov[i - 1][i - 1] * cov[j - 1][j - 1]);
      if (scale == 0) {
        EXPECT_EQ(0.0, c) << i << "," << j;
        continue;
      }
      EXPECT_LT(relErr(c, cov[i - 1][j - 1], scale), 1e-10) << i << "," << j;
    }
  }
}

TEST_F(SetnorTest, DenseLsq) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  Problem p(7);
  tl::Setnor s;
  const std::vector<double> pulval0 = p.pulval;
  const tl::SetnorArc a = p.arc(4, 4);
  Problem q = p;  // the reference keeps the a-priori pulse values
  p.run(s, a);
  const tl::SetnorSolution& sol = s.solution();
  ASSERT_TRUE(sol.solved);
  // Three distinct boundaries: the fourth pulse joins 0.5.
  ASSERT_EQ(s.boundaries().size(), 4u);
  std::vector<double> x;
  std::vector<std::vector<double>> cov;
  double vtpv = 0;
  int nobs = 0;
  reference(q, q.arc(4, 4), {}, x, cov, vtpv, nobs);
  compare(sol, x, cov);
  EXPECT_EQ(sol.nobs, nobs);
  EXPECT_NEAR(sol.vtpv, vtpv, 1e-8 * vtpv);
  EXPECT_NEAR(sol.rms, std::sqrt(vtpv / (nobs - Problem::NPAR)), 1e-8 * sol.rms);
  // Improvements reach the pulses, the offsets and the empirical accelerations.
  for (int k = 0; k < Problem::NPUL; ++k) EXPECT_NEAR(p.pulval[k], pulval0[k] + x[14 + k], 1e-10);
  EXPECT_NEAR(s.offset(2)[1], x[12], 1e-10);
  EXPECT_NEAR(p.forces.empacc[0][0], x[6], 1e-10);   // type 7: R constant
  EXPECT_NEAR(p.forces.empacc[1][1], x[7], 1e-10);   // type 11: S cosine
  for (int e = 0; e < 5; ++e) EXPECT_NEAR(sol.elenew[e], a.ele[e] + x[e], 1e-9);
  // The next arc starts from the default values again, the albedo scale included.
  p.forces.sclalb = 0.5;
  p.forces.decomposition = 2;
  p.forces.resetArc();
  EXPECT_EQ(p.forces.empacc[1][1], 0.0);
  EXPECT_EQ(p.forces.sclalb, 0.3);
  EXPECT_EQ(p.forces.decomposition, 2);
  // Listings of the last iteration and the pulse file.
  EXPECT_NE(out().find(" OSCULATING ELEMENTS AND THEIR RMS ERRORS"), std::string::npos);
  EXPECT_NE(out().find(" NUMBER OF STOCHASTIC PULSES:   4"), std::string::npos);
  EXPECT_NE(out().find(" PARAMETER = R0 VALUE ="), std::string::npos);
  EXPECT_NE(out().find(" CORRELATION BETWEEN PARAMETERS"), std::string::npos);
  tl::closeUnit(tl::UNITNR.LUPGM);
  std::ifstream f(dir / "STOCH.OUT");
  std::string line;
  int records = 0;
  while (std::getline(f, line)) {
    ++records;
    EXPECT_EQ(line.size(), 20u + 12 + 45 + 5);  // ... ,I5 the satellite
  }
  EXPECT_EQ(records, 4);
}

// The second empirical acceleration (parameter 8) with partials no observation depends
// on: zero at every epoch (a sunlight-only acceleration over an arc in the shadow), or
// the same six element changes at every epoch (a change of the initial orbit, which
// the elements take).  The first is left out and named, without a regularisation;
// the second is dropped by the regularisation, never an element.  Both times the
// other parameters and their covariance are the dense solution without parameter 8,
// and the RMS counts the unknowns estimated.
TEST_F(SetnorTest, ParameterNoObservationDependsOnIsLeftOut) {
  for (const bool constant : {false, true}) {
    SCOPED_TRACE(constant ? "the same partials at every epoch" : "partials of zero");
    keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
    writeInput();
    Problem p(11);
    for (int i = 0; i < Problem::NOBS; ++i)
      for (int e = 0; e < 6; ++e) p.dedp[i][6 + e] = p.dedp2[i][6 + e] = constant ? 0.1 * (e + 1) : 0.0;
    Problem q = p;
    tl::Setnor s;
    p.run(s, p.arc(4, 4));
    const tl::SetnorSolution& sol = s.solution();
    ASSERT_TRUE(sol.solved);
    std::vector<double> x;
    std::vector<std::vector<double>> cov;
    double vtpv = 0;
    int nobs = 0;
    reference(q, q.arc(4, 4), {}, x, cov, vtpv, nobs, 7);
    compare(sol, x, cov);
    EXPECT_FALSE(sol.determined(8));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(sol.determined(i)) << i;
    EXPECT_EQ(0.0, sol.improvement(8));
    const int unknowns = Problem::NPAR - (constant ? 0 : 1);
    EXPECT_NEAR(sol.rms, std::sqrt(vtpv / (nobs - unknowns)), 1e-8 * sol.rms);
    const std::string listing = out();
    if (constant) {
      EXPECT_STREQ("NOT SEPARABLE FROM THE OTHER PARAMETERS (MATRIX REGULARIZED)", sol.notDetermined(8));
      EXPECT_NE(std::string::npos, listing.find("MATRIX REGULARIZED IN STEP NO:   18   PIVOT:    8")) << listing;
    } else {
      EXPECT_STREQ("NO OBSERVATION DEPENDS ON IT", sol.notDetermined(8));
      EXPECT_EQ(std::string::npos, listing.find("MATRIX REGULARIZED")) << listing;
      EXPECT_NE(std::string::npos, listing.find(" PARAMETER = SC VALUE =0.000000D+00 M/S**2   NOT ESTIMATED: NO "
                                                "OBSERVATION DEPENDS ON IT"))
          << listing;
    }
    tl::closeUnit(tl::UNITNR.LUPGM);
    clearOut();
  }
}

// The empty record that closes the pulse block comes before the correlations in
// the last iteration and is the only listing record of an earlier iteration.
TEST_F(SetnorTest, EmptyRecordClosesThePulseBlock) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  for (const int iter : {3, 4}) {
    SCOPED_TRACE(iter);
    clearOut();
    Problem p(13);
    tl::Setnor s;
    p.run(s, p.arc(iter, 4));
    std::vector<std::string> lines;
    std::istringstream in(out());
    for (std::string l; std::getline(in, l);)
      if (l.rfind(" NPAR,NPAR0,NPAR00=", 0) != 0 && l.rfind(" RMS,RMSXXX,NOBS,NPAR=", 0) != 0) lines.push_back(l);
    if (iter == 3) {
      EXPECT_EQ(lines, std::vector<std::string>{""});
      continue;
    }
    // Pulse rows, the empty record, then (//' CORRELATION BETWEEN PARAMETERS').
    const auto corr = std::find(lines.begin(), lines.end(), " CORRELATION BETWEEN PARAMETERS");
    ASSERT_NE(corr, lines.end());
    ASSERT_GE(corr - lines.begin(), 4);
    EXPECT_EQ(*(corr - 1), "");
    EXPECT_EQ(*(corr - 2), "");
    EXPECT_EQ(*(corr - 3), "");
    EXPECT_EQ((corr - 4)->substr(0, 13), tl::fmt::write("(F13.6)", {p.pulepo[3]}));
    // The last correlation record ends the listing.
    EXPECT_EQ(lines.back().substr(0, 7), " I=  18");
  }
}

// The arcs of two satellites carry the same arc index (arcs are counted per
// satellite): the second satellite's arc starts from offsets 0, also with more
// offset groups than the first one had.
TEST_F(SetnorTest, OffsetsStartAtZeroForTheNextSatellite) {
  std::vector<double> tobs, sig, dt;
  std::vector<int> typ;
  for (int i = 0; i < 20; ++i) {
    tobs.push_back(51000.0 + i / 100.0);
    sig.push_back(1.0);
    dt.push_back(0.0);
    typ.push_back(1);
  }
  std::vector<double> y(42, 0.0);
  y[0] = 7e6;
  y[22] = 7.5e3;
  tl::Setnor s;
  for (const int svn : {7, 8}) {
    SCOPED_TRACE(svn);
    // Satellite 7: one offset group; satellite 8: two.
    const int ngroups = svn == 7 ? 1 : 2, npar = 6 + 3 * ngroups;
    std::vector<ParDesc> pd;
    for (int t = 1; t <= 6; ++t) pd.push_back({3, 1, svn, t, 0, npar, 0});
    for (int g = 1; g <= ngroups; ++g)
      for (int c = 1; c <= 3; ++c) pd.push_back({4, 1, c, g == 1 ? 1 : 11, ngroups == 1 || g == 2 ? 20 : 10, npar, g});
    tl::SetnorArc a = positionArc(pd, tobs, typ, sig, dt, 0);
    a.iarc = 1;
    for (int i = 0; i < 20; ++i) {
      tl::SetnorObs o;
      o.icall = i == 0 ? 1 : (i == 19 ? 2 : 0);
      o.tobs = tobs[i];
      o.iobs = i + 1;
      for (int c = 0; c < 3; ++c) {
        for (int e = 1; e <= 6; ++e) y[3 * e + c] = std::sin(1.0 + i + 3 * e + c);
        o.resvec[c] = 2.0 + 0.1 * c;  // an offset of about 2 m
      }
      o.ysat = y.data();
      s(a, o);
      if (i == 0) {
        for (int g = 1; g <= ngroups; ++g)
          for (int c = 0; c < 3; ++c) EXPECT_EQ(s.offset(g)[c], 0.0) << "group " << g;
      }
    }
    ASSERT_TRUE(s.solution().solved);
    EXPECT_GT(std::fabs(s.offset(1)[0]), 0.1);
  }
}

TEST_F(SetnorTest, EarlyPulseWeight) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  // Iteration 2 of 4: pulses held by 1e10; the constraint residuals enter vTPv, so
  // the RMS stays that of the observations.
  Problem p(11);
  Problem q = p;
  tl::Setnor s;
  p.run(s, p.arc(2, 4));
  std::vector<double> x;
  std::vector<std::vector<double>> cov;
  double vtpv = 0;
  int nobs = 0;
  reference(q, q.arc(2, 4), {}, x, cov, vtpv, nobs);
  const auto& sol = s.solution();
  EXPECT_GT(sol.vtpv, 0);
  EXPECT_NEAR(sol.vtpv, vtpv, 1e-6 * vtpv);
  for (int i = 1; i <= Problem::NPAR; ++i) EXPECT_NEAR(sol.improvement(i), x[i - 1], 1e-9 * (std::fabs(x[i - 1]) + 1));
}

TEST_F(SetnorTest, Screening) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  const std::vector<int> outliers = {5, 33, 47};
  Problem p(3, outliers);
  Problem q = p;
  tl::Setnor s;
  s.setSigscr(1.0);  // as after an earlier solution of unit RMS
  tl::SetnorArc a = p.arc(4, 4);
  a.screenObs = 1;
  a.screenObsAfter = 3;
  p.run(s, a);
  std::vector<double> x;
  std::vector<std::vector<double>> cov;
  double vtpv = 0;
  int nobs = 0;
  reference(q, q.arc(4, 4), outliers, x, cov, vtpv, nobs);
  EXPECT_EQ(s.solution().nobs, nobs);
  compare(s.solution(), x, cov);
  // The three rejections are listed.
  std::size_t n = 0, pos = 0;
  while ((pos = out().find("obstyp,t,res,rms=", pos)) != std::string::npos) {
    ++n;
    ++pos;
  }
  EXPECT_EQ(n, outliers.size());
  // With SCREEN_OBS_AFTER = 4 nothing is rejected in iteration 4.
  Problem r(3, outliers);
  tl::Setnor s2;
  s2.setSigscr(1.0);
  a = r.arc(4, 4);
  a.screenObs = 1;
  a.screenObsAfter = 4;
  r.run(s2, a);
  EXPECT_EQ(s2.solution().nobs, 3 * Problem::NOBS + Problem::NPUL);
}

TEST_F(SetnorTest, NonFinite) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  Problem p(5);
  p.res[10][0] = std::nan("");
  const std::vector<double> pulval0 = p.pulval;
  tl::Setnor s;
  // The run ends with its message: no solution, nothing improved.
  EXPECT_EQ(1, LowdynFileTest::run([&] { p.run(s, p.arc(4, 4)); }));
  EXPECT_FALSE(s.solution().solved);
  EXPECT_EQ(p.pulval, pulval0);
  EXPECT_NE(out().find("NORMAL EQUATIONS NOT FINITE"), std::string::npos);
}

TEST(SetnorReduction, SqueezeAndReduceMatchSchurComplement) {
  // N (4x4 packed), parameters 2 and 4 kept.
  const double full[4][4] = {{4, 1, 0.5, 0.2}, {1, 3, 0.3, 0.1}, {0.5, 0.3, 5, 0.7}, {0.2, 0.1, 0.7, 2}};
  std::vector<double> n(10), b = {1, 2, 3, 4};
  for (int c = 1; c <= 4; ++c)
    for (int r = 1; r <= c; ++r) n[tl::packedIndex(r, c)] = full[r - 1][c - 1];
  std::vector<ParDesc> pd = {{3, 1, 7, 1, 0, 4, 0}, {3, 1, 7, 16, 2, 4, 0}, {4, 1, 1, 1, 5, 4, 1},
                             {3, 1, 7, 17, 2, 4, 1}};
  double vtpv = 100;
  int ngeo = 0;
  tl::redpot(pd, 4, 1, n.data(), b.data(), vtpv, ngeo);
  ASSERT_EQ(ngeo, 2);
  // Schur complement by hand: E = {1, 3}, K = {2, 4}.
  const double nee[2][2] = {{4, 0.5}, {0.5, 5}}, det = 4 * 5 - 0.25;
  const double q[2][2] = {{5 / det, -0.5 / det}, {-0.5 / det, 4 / det}};
  const double nke[2][2] = {{1, 0.3}, {0.2, 0.7}}, be[2] = {1, 3};
  (void)nee;
  const int kept[2] = {2, 4};
  double qb[2] = {q[0][0] * be[0] + q[0][1] * be[1], q[1][0] * be[0] + q[1][1] * be[1]};
  EXPECT_NEAR(vtpv, 100 - (qb[0] * be[0] + qb[1] * be[1]), 1e-12);
  for (int r = 0; r < 2; ++r) {
    EXPECT_NEAR(b[r], (r == 0 ? 2 : 4) - (nke[r][0] * qb[0] + nke[r][1] * qb[1]), 1e-14);
    for (int c = r; c < 2; ++c) {
      double s = full[kept[r] - 1][kept[c] - 1];
      for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) s -= nke[r][i] * q[i][j] * nke[c][j];
      EXPECT_NEAR(n[tl::packedIndex(r + 1, c + 1)], s, 1e-14);
    }
  }
  // Without coefficients nothing changes.
  std::vector<ParDesc> none = {pd[0], pd[2]};
  std::vector<double> n2 = {1, 2, 3}, b2 = {4, 5};
  double v2 = 7;
  tl::redpot(none, 2, 1, n2.data(), b2.data(), v2, ngeo);
  EXPECT_EQ(ngeo, 0);
  EXPECT_EQ(n2, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(v2, 7);
}

// The values of a coefficient row: times 1e6 in 11 columns each, F11.7 where it fits
// and as many decimals as fit otherwise (C20); a coefficient not determined is named
// with its reason after its a-priori value.
TEST(CoefficientListing, ValuesReadableInTheirColumns) {
  struct Case {
    double apriori, dx, sigma;
    const char* reason;
    const char* text;
  };
  const Case cases[] = {
      {2.43938357328313e-6, -3.1e-9, 1.05e-9, nullptr,
       "   2.4393836    -0.0031000     2.4362836     0.0010500"},
      {-4.84169317366974e-4, -9e-10, 1.1e-9, nullptr,
       " -484.169317    -0.0009000   -484.170217     0.0011000"},
      {-4.84169317366974e-4, 0.0, 0.0, "NO ARC STACKED (EVERY ARC RMS ABOVE 0.1)",
       " -484.169317   NOT ESTIMATED: NO ARC STACKED (EVERY ARC RMS ABOVE 0.1)"},
      {1e6, 1e-3, 0.0, nullptr, "  0.1000E+13   1000.000000    0.1000E+13     0.0000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.text, tl::coefficientValues(c.apriori, c.dx, c.sigma, c.reason));
  }
}

// Three arcs with two common coefficients (C(2,2), S(2,2)) and arc parameters:
// the stacked solution equals the combined least squares of all three arcs.  When
// the last arc is too noisy (RMS above 0.1) it is left out of the stack, which it
// still solves: the solution is that of the first two arcs.  When every arc is too
// noisy no stack exists and no coefficient counts as determined.
TEST_F(SetnorTest, Stacking) {
  constexpr int NOBS = 30, NARC = 3, NPAR = 9;  // 6 elements, 1 empirical, 2 coefficients
  for (const int nstacked : {NARC, NARC - 1, 0}) {
    const bool noisyLast = nstacked < NARC;
    SCOPED_TRACE(std::to_string(nstacked) + " arcs stacked");
    clearOut();
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-1, 1);
    const double truth[2] = {0.3, -0.2};
    const int nall = 2 + nstacked * 7;
    Dense dn;
    tl::Setnor s;
    std::vector<std::vector<ParDesc>> pds(NARC);
    for (int arcNo = 1; arcNo <= NARC; ++arcNo) {
      auto& pd = pds[arcNo - 1];
      for (int t = 1; t <= 6; ++t) pd.push_back({3, arcNo, 7, t, 0, NPAR, 0});
      pd.push_back({3, arcNo, 7, 16, 2, NPAR, 2});
      pd.push_back({3, arcNo, 7, 8, 0, NPAR, 1});
      pd.push_back({3, arcNo, 7, 17, 2, NPAR, 2});
      std::vector<double> tobs(NOBS), sig(NOBS, 1.0), dt(NOBS, 0.0);
      std::vector<int> typ(NOBS, 1);
      std::vector<double> local(7);
      for (double& x : local) x = u(rng);
      tl::SetnorArc a = positionArc(pd, tobs, typ, sig, dt, 3);
      a.ipotco = arcNo == NARC ? 2 : 1;
      a.iarc = arcNo;
      a.iter = 2;
      a.lastIteration = true;
      std::vector<double> y(42, 0.0);
      y[0] = 7e6;
      y[22] = 7.5e3;
      for (int i = 0; i < NOBS; ++i) {
        tobs[i] = 51000.0 + i / 100.0;
        std::array<double, 18> ap;
        for (double& x : ap) x = u(rng);
        std::array<double, 18> dd;
        for (double& x : dd) x = u(rng);
        tl::SetnorObs o;
        o.icall = i == 0 ? 1 : (i == NOBS - 1 ? 2 : 0);
        o.tobs = tobs[i];
        o.iobs = i + 1;
        o.dedp1 = dd.data();
        for (int c = 0; c < 3; ++c) {
          for (int e = 1; e <= 6; ++e) y[3 * e + c] = ap[c * 6 + e - 1];
          // Row in this arc's parameter order and in the combined order (2 common first).
          double row[NPAR] = {};
          for (int e = 0; e < 6; ++e) row[e] = ap[c * 6 + e];
          for (int j = 0; j < 3; ++j)
            for (int e = 0; e < 6; ++e) row[6 + j] += row[e] * dd[j * 6 + e];
          std::vector<double> comb(2 + NARC * 7, 0.0);
          comb[0] = row[6];
          comb[1] = row[8];
          const int base = 2 + (arcNo - 1) * 7;
          for (int e = 0; e < 6; ++e) comb[base + e] = row[e];
          comb[base + 6] = row[7];
          double l = row[6] * truth[0] + row[8] * truth[1];
          for (int e = 0; e < 6; ++e) l += row[e] * local[e];
          l += row[7] * local[6] + (arcNo > nstacked ? 1.0 : 0.01) * u(rng);
          o.resvec[c] = l;
          comb.resize(static_cast<std::size_t>(nall));
          if (arcNo <= nstacked) dn.add(comb, l, 1.0);
        }
        o.ysat = y.data();
        s(a, o);
      }
    }
    EXPECT_EQ(noisyLast, out().find(" ISAT not used for stacking Geop. Coeff:  7") != std::string::npos) << out();
    if (nstacked == 0) {
      EXPECT_FALSE(s.stack().exists);
      EXPECT_FALSE(s.geoDetermined(0));
      EXPECT_FALSE(s.geoDetermined(1));
      continue;
    }
    std::vector<double> x;
    std::vector<std::vector<double>> cov;
    double vtpv = 0;
    dn.solve(nall, x, cov, vtpv);
    const int nobs = nstacked * NOBS * 3;
    const double rms = std::sqrt(vtpv / (nobs - nall));
    ASSERT_EQ(s.geosol().size(), 2u);
    EXPECT_EQ(s.stack().nobs, nobs);
    EXPECT_EQ(s.stack().npar, nall);
    EXPECT_NEAR(s.stack().rms, rms, 1e-10 * rms);
    for (int k = 0; k < 2; ++k) {
      EXPECT_LT(relErr(s.geosol()[k][0], x[k], std::fabs(x[k])), 1e-10);
      const double sg = std::sqrt(cov[k][k]) * rms;
      EXPECT_LT(relErr(s.geosol()[k][1], sg, sg), 1e-10);
      EXPECT_TRUE(s.geoDetermined(static_cast<std::size_t>(k)));
    }
  }
}


TEST_F(SetnorTest, PositionDifferencesAndResidualFiles) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  int ios = 0;
  tl::OPNFIL(tl::UNITNR.LUWORK, (dir / "RESIDU").string(), "UNKNOWN", "FORMATTED", " ", " ", ios);
  ASSERT_EQ(ios, 0);
  tl::OPNFIL(tl::UNITNR.LUWORK + 1, (dir / "RESPPD").string(), "UNKNOWN", "FORMATTED", " ", " ", ios);
  ASSERT_EQ(ios, 0);
  Problem p(17, {}, true);
  Problem q = p;
  tl::Setnor s;
  p.run(s, p.arc(4, 4));
  std::vector<double> x;
  std::vector<std::vector<double>> cov;
  double vtpv = 0;
  int nobs = 0;
  reference(q, q.arc(4, 4), {}, x, cov, vtpv, nobs);
  compare(s.solution(), x, cov);
  tl::closeUnit(tl::UNITNR.LUWORK);
  tl::closeUnit(tl::UNITNR.LUWORK + 1);
  // One row per observation in the file of its type: (F20.7,F9.4,3F16.4,5X,3F16.4,I5),
  // the satellite last.
  for (const char* name : {"RESIDU", "RESPPD"}) {
    std::ifstream f(dir / name);
    std::string line;
    int rows = 0;
    while (std::getline(f, line)) {
      EXPECT_EQ(line.size(), 20u + 9 + 48 + 5 + 48 + 5) << name;
      if (rows == 0 && std::string(name) == "RESIDU") {
        // First observation of the run: minute 0, the argument of latitude, the residual.
        EXPECT_EQ(line.substr(0, 29), tl::fmt::write("(F20.7,F9.4)", {0.0, 12.5}));
        EXPECT_EQ(line.substr(29, 16), tl::fmt::write("(F16.4)", {q.res[0][0]}));
      }
      ++rows;
    }
    EXPECT_EQ(rows, Problem::NOBS / 2) << name;
  }
}

// Angle observations: residuals in right ascension (times cos declination) and
// declination, partials of the angles with respect to the position; the dense
// reference differentiates the angles numerically.
TEST_F(SetnorTest, AngleObservations) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  int ios = 0;
  tl::OPNFIL(tl::UNITNR.LUWORK, (dir / "RESIDU").string(), "UNKNOWN", "FORMATTED", " ", " ", ios);
  Problem p(23);
  Problem q = p;
  tl::SetnorArc a = p.arc(4, 4);
  a.ephorb = 3;
  const double station[3] = {4.0e6, 1.0e6, 4.8e6};
  auto angles = [&](const double r[3], double& ra, double& de) {
    const double d[3] = {r[0] - station[0], r[1] - station[1], r[2] - station[2]};
    ra = std::atan2(d[1], d[0]);
    de = std::atan2(d[2], std::hypot(d[0], d[1]));
  };
  tl::Setnor s;
  Dense dn;
  std::vector<double> y(42, 0.0);
  for (int i = 0; i < Problem::NOBS; ++i) {
    tl::SetnorObs o;
    o.icall = i == 0 ? 1 : (i == Problem::NOBS - 1 ? 2 : 0);
    o.tobs = p.tobs[i];
    o.iobs = i + 1;
    const double pos[3] = {7.0e6 * std::cos(0.1 * i), 7.0e6 * std::sin(0.1 * i), 1.0e6};
    for (int c = 0; c < 3; ++c) {
      o.resvec[c] = pos[c];
      o.xsta[c] = station[c];
      for (int e = 1; e <= 6; ++e) y[3 * e + c] = p.apart[i][c * 6 + e - 1];
    }
    double ra, de;
    angles(pos, ra, de);
    // Observed: computed plus a few arcseconds; the first one 350 degrees off in
    // right ascension, which is -10 degrees.
    o.radec[0] = ra + 1e-5 * std::sin(i) + (i == 0 ? 350.0 / 180.0 * M_PI : 0.0);
    o.radec[1] = de + 1e-5 * std::cos(i);
    o.ysat = y.data();
    o.dedp1 = p.dedp[i].data();
    s(a, o);
    // Reference rows: numerical partials of (cos(de) ra, de) times the parameter rows.
    double dang[2][3];
    for (int k = 0; k < 3; ++k) {
      double pp[3] = {pos[0], pos[1], pos[2]}, pm[3] = {pos[0], pos[1], pos[2]};
      pp[k] += 1.0;
      pm[k] -= 1.0;
      double rap, dep, ram, dem;
      angles(pp, rap, dep);
      angles(pm, ram, dem);
      dang[0][k] = (rap - ram) / 2 * std::cos(de);
      dang[1][k] = (dep - dem) / 2;
    }
    std::vector<double> rows[3] = {q.design(i, 0), q.design(i, 1), q.design(i, 2)};
    const double res[2] = {std::remainder(o.radec[0] - ra, 2 * M_PI) * std::cos(de), o.radec[1] - de};
    for (int c = 0; c < 2; ++c) {
      std::vector<double> row(Problem::NPAR, 0.0);
      for (int j = 0; j < Problem::NPAR; ++j)
        for (int k = 0; k < 3; ++k) row[j] += dang[c][k] * rows[k][j];
      dn.add(row, res[c], 1.0);
    }
  }
  for (int k = 0; k < Problem::NPUL; ++k) {
    std::vector<double> row(Problem::NPAR, 0.0);
    row[8 + Problem::NOFF + k] = 1.0;
    dn.add(row, -q.pulval[k], std::pow(a.rmsApriori / (a.rmsStoch[0] / 1000.0), 2));
  }
  std::vector<double> x;
  std::vector<std::vector<double>> cov;
  double vtpv = 0;
  dn.solve(Problem::NPAR, x, cov, vtpv);
  const auto& sol = s.solution();
  for (int i = 1; i <= Problem::NPAR; ++i)
    EXPECT_NEAR(sol.improvement(i), x[i - 1], 1e-7 * (std::fabs(x[i - 1]) + 1e-3)) << i;
  EXPECT_EQ(sol.nobs, 2 * Problem::NOBS + Problem::NPUL);
  // The screening RMS of angles: sqrt(2) RMS.
  EXPECT_DOUBLE_EQ(s.sigscr(), std::sqrt(2.0) * sol.rms);
  tl::closeUnit(tl::UNITNR.LUWORK);
  std::ifstream f(dir / "RESIDU");
  std::string line;
  ASSERT_TRUE(std::getline(f, line));
  // (F14.6,I5,F12.2,F12.2,2X,A1): epoch, row 1, -10 degrees times cos(de) in arcseconds.
  double ra, de;
  const double pos0[3] = {7.0e6, 0.0, 1.0e6};
  angles(pos0, ra, de);
  EXPECT_EQ(line, tl::fmt::write("(F14.6,I5,F12.2,F12.2,2X,A1)",
                                 {p.tobs[0], 1, (-10.0 / 180.0 * M_PI + 1e-5 * std::sin(0)) * std::cos(de) * 206264.796875,
                                  1e-5 * std::cos(0) * 206264.796875, " "}));
  EXPECT_NE(out().find(" Residuals in Right Ascension and Declination"), std::string::npos);
}


// The limits end the run with their messages: 401 orbit and dynamical parameters,
// 701 distinct pulse epochs, fewer observations than parameters.
TEST_F(SetnorTest, LimitsEndTheRun) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  std::vector<double> tobs = {51000.1, 51000.2}, sig = {1, 1}, dt = {0, 0};
  std::vector<int> typ = {1, 1};
  std::vector<double> y(42, 0.0), dedp(6 * 401, 0.0);
  y[0] = 7e6;
  y[22] = 7.5e3;
  auto first = [&](tl::SetnorArc& a, int icall) {
    tl::Setnor s;
    tl::SetnorObs o;
    o.icall = icall;
    o.tobs = tobs[0];
    o.ysat = y.data();
    o.dedp1 = dedp.data();
    return run([&] { s(a, o); });
  };
  {
    std::vector<ParDesc> pd(400 + 1, ParDesc{3, 1, 7, 7, 0, 401, 1});
    for (int t = 1; t <= 6; ++t) pd[t - 1] = {3, 1, 7, t, 0, 401, 0};
    tl::SetnorArc a = positionArc(pd, tobs, typ, sig, dt, 395);
    EXPECT_EQ(1, first(a, 1));
    EXPECT_NE(out().find(" *** SR SETNOR: # PAR(ORBIT) GT MAXPR0  401  400"), std::string::npos);
    a.ndyn = 394;  // 400 is accepted
    clearOut();
    std::vector<ParDesc> pd400(pd.begin(), pd.end() - 1);
    a.pardsc = &pd400;
    EXPECT_EQ(0, first(a, 1)) << out();
  }
  {
    std::vector<ParDesc> pd;
    for (int t = 1; t <= 6; ++t) pd.push_back({3, 1, 7, t, 0, 707, 0});
    std::vector<double> pulepo, pulval(701, 0.0);
    for (int k = 1; k <= 701; ++k) {
      pd.push_back({3, 1, 7, 101, k, 707, 0});
      pulepo.push_back(51000.0 + k * 1e-4);
    }
    tl::SetnorArc a = positionArc(pd, tobs, typ, sig, dt, 0);
    a.npulse = 701;
    a.pulepo = pulepo.data();
    a.pulval = pulval.data();
    clearOut();
    EXPECT_EQ(1, first(a, 1));
    EXPECT_NE(out().find(" *** SR SETNOR: MAXSTE EXCEEDED"), std::string::npos);
    // 700 distinct epochs and one 5e-7 days after the last are accepted.
    pulepo[700] = pulepo[699] + 5e-7;
    clearOut();
    EXPECT_EQ(0, first(a, 1)) << out();
  }
  {
    std::vector<ParDesc> pd;
    for (int t = 1; t <= 6; ++t) pd.push_back({3, 1, 7, t, 0, 6, 0});
    tl::SetnorArc a = positionArc(pd, tobs, typ, sig, dt, 0);
    clearOut();
    EXPECT_EQ(1, first(a, 2));  // one observation: 3 components for 6 parameters
    EXPECT_NE(out().find(" NOBS= 3 < NPAR= 6"), std::string::npos) << out();
  }
}


// An orbit integrated without variational equations (NEQ 3): the element partials
// come from RVPDER; the same partials handed in the state give the same solution.
TEST_F(SetnorTest, TwoBodyPartialsWithoutVariationalEquations) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  Problem p(29);
  tl::SetnorArc a = p.arc(2, 4);
  const double el[6] = {7.0e6, 0.001, 1.5, 0.3, 0.2, -100.0};
  tl::rvpderCache().reset();
  for (int i = 0; i < Problem::NOBS; ++i) {
    double drde[3][6], dvde[3][6];
    tl::RVPDER(0, 1, tl::CONSTS.GM, (p.tobs[i] - 51000.0) * 86400.0, 0.0, el[0], el[1], el[2], el[3], el[4], el[5],
               drde, dvde);
    for (int c = 0; c < 3; ++c)
      for (int e = 0; e < 6; ++e) p.apart[i][c * 6 + e] = drde[c][e];
  }
  Problem q = p;
  tl::Setnor s21, s3;
  p.run(s21, p.arc(2, 4));
  tl::rvpderCache().reset();
  a = q.arc(2, 4);
  a.neq = 3;
  q.run(s3, a);
  for (int i = 1; i <= Problem::NPAR; ++i)
    EXPECT_NEAR(s3.solution().improvement(i), s21.solution().improvement(i),
                1e-9 * (std::fabs(s21.solution().improvement(i)) + 1e-3))
        << i;
}

}  // namespace

// The orbit estimated as the Cartesian state at the osculation epoch and listed in
// elements: the same observations with the state's partials (the elements' partials
// times the inverse of the state's partials at the epoch; the dynamical and pulse
// mappings turned alike) give the solution of the elements' own normal equations:
// the improved elements, every standard deviation and every covariance, the
// elements' with the other parameters included.
TEST_F(SetnorTest, CartesianStateListedAsElements) {
  keys["STOCHP"] = {(dir / "STOCH.OUT").string()};
  writeInput();
  Problem p(31);
  const double el[6] = {7.0e6, 0.001, 1.5, 0.3, 0.2, -100.0};
  double m0[36], j0[36];  // d(x, v)/d(element) at the epoch, row r column e, and its inverse
  {
    double drde[3][6], dvde[3][6];
    tl::RVPDER(0, 1, tl::CONSTS.GM, 0.0, 0.0, el[0], el[1], el[2], el[3], el[4], el[5], drde, dvde);
    for (int c = 0; c < 3; ++c)
      for (int e = 0; e < 6; ++e) {
        m0[c * 6 + e] = drde[c][e];
        m0[(3 + c) * 6 + e] = dvde[c][e];
      }
    std::copy(m0, m0 + 36, j0);
    double det = 0;
    int l[6], m[6];
    tl::MATINV(j0, 6, det, l, m);
    ASSERT_NE(0.0, det);
  }
  for (int i = 0; i < Problem::NOBS; ++i) {
    double drde[3][6], dvde[3][6];
    tl::RVPDER(0, 1, tl::CONSTS.GM, (p.tobs[i] - 51000.0) * 86400.0, 0.0, el[0], el[1], el[2], el[3], el[4], el[5],
               drde, dvde);
    for (int c = 0; c < 3; ++c)
      for (int e = 0; e < 6; ++e) p.apart[i][c * 6 + e] = drde[c][e];
  }
  Problem q = p;
  for (int i = 0; i < Problem::NOBS; ++i) {
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 6; ++k) {
        double s = 0;
        for (int e = 0; e < 6; ++e) s += p.apart[i][c * 6 + e] * j0[e * 6 + k];
        q.apart[i][c * 6 + k] = s;
      }
    for (int j = 0; j < Problem::NDYN; ++j)
      for (int r = 0; r < 6; ++r) {
        double s = 0;
        for (int e = 0; e < 6; ++e) s += m0[r * 6 + e] * p.dedp[i][j * 6 + e];
        q.dedp[i][j * 6 + r] = s;
      }
  }
  for (int k = 0; k < Problem::NPUL; ++k)
    for (int r = 0; r < 6; ++r) {
      double s = 0;
      for (int e = 0; e < 6; ++e) s += m0[r * 6 + e] * p.d[k][e];
      q.d[k][r] = s;
    }
  tl::Setnor sk, sc;
  tl::SetnorArc ak = p.arc(4, 4), ac = q.arc(4, 4);
  std::copy(el, el + 6, ak.ele);
  std::copy(el, el + 6, ac.ele);
  ac.cartesian = true;
  p.run(sk, ak);
  q.run(sc, ac);
  const tl::SetnorSolution &k = sk.solution(), &c = sc.solution();
  ASSERT_TRUE(k.solved && c.solved);
  EXPECT_NEAR(c.elenew[0], k.elenew[0], 1e-6);
  EXPECT_NEAR(c.elenew[1], k.elenew[1], 1e-12);
  for (int e = 2; e <= 4; ++e) EXPECT_NEAR(std::remainder(c.elenew[e] - k.elenew[e], 2 * M_PI), 0.0, 1e-11) << e;
  for (int i = 1; i <= Problem::NPAR; ++i) {
    // The elements' improvements: the state's change turned exactly, the elements'
    // own to first order (a relative difference of 1e-4 here).
    const double order = i <= 6 ? 1e-3 : 1e-6;
    EXPECT_NEAR(c.improvement(i), k.improvement(i), order * std::fabs(k.improvement(i)) + 1e-6 * k.sigma(i)) << i;
    EXPECT_NEAR(c.sigma(i), k.sigma(i), 1e-6 * k.sigma(i)) << i;
    for (int j = 1; j < i; ++j) {
      auto cov = [&](const tl::SetnorSolution& s) { return s.anor[tl::packedIndex(j, i)] * s.scale[i - 1] * s.scale[j - 1]; };
      EXPECT_NEAR(cov(c), cov(k), 1e-6 * k.sigma(i) * k.sigma(j) / (k.rms * k.rms)) << i << "," << j;
    }
  }
}
