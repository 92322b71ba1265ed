// A multi-apparition fit of (8467) from its 4,635 records of 1978-2025 (2,510 from
// ground observatories; space-based ones are left out by the reader): a
// boundary-value first orbit on one month of 2019, the two-body improvement on it,
// then the improvement with all planets on growing windows, observations whose
// residual exceeds three times the RMS (and 2") marked as a user would.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bnbndv.h"
#include "bnbvp.h"
#include "bnimp0.h"
#include "bnimpp.h"
#include "improvementcore.h"
#include "fitkepfixture.h"
#include "kepconv.h"

namespace {

constexpr double kC = 173.14463;

class MultiApparition : public fktest::Fixture {
 protected:
  // Post-fit residuals of the last improvement (arcseconds), from RESIDU.
  std::vector<std::array<double, 2>> residuals(int nobs) const {
    std::vector<std::array<double, 2>> v(nobs, {0.0, 0.0});
    std::ifstream in(path("residu.dat"));
    for (std::string l; std::getline(in, l);) {
      std::istringstream s(l);
      int i = 0;
      double t, a, d;
      if (l.size() > 60 && (s >> i >> t >> a >> d) && i >= 1 && i <= nobs) v[i - 1] = {a, d};
    }
    return v;
  }
};

TEST_F(MultiApparition, Fit8467) {
  const std::string codes = tltest::sharedDataFile("astrometry/oorb_OBSCODE.dat");
  const std::string etut = tltest::sharedDataFile("astrometry/oorb_ET-UT.dat");
  const std::string de200 = std::string(TL_MODELS_DATA_DIR) + "/de200.eph";
  if (codes.empty() || etut.empty() || !std::ifstream(de200) ||
      tltest::sharedDataFile("astrometry/08467_outfit_full.obs").empty())
    GTEST_SKIP() << "reference data absent";
  if (!tool("stations", codes, path("sta.dat")) || !tool("etut", etut, path("etut.dat"))) GTEST_SKIP();
  poleFile();
  setKeys({{"OBSFIL", "${A}/08467_outfit_full.obs"}, {"STACOO", "${D}/sta.dat"}, {"ET-UT", "${D}/etut.dat"},
           {"POLE", "${D}/pole.dat"}, {"JPLEPH", de200}, {"RESIDU", "${D}/residu.dat"},
           {"ELEFIL", "${D}/elefil.dat"}});
  tl::FitkepObservations obs;
  int isys = 2, status = 0;
  const int rc = exitCode([&] { tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status); });
  ASSERT_EQ(rc, -1) << console().substr(console().size() > 2000 ? console().size() - 2000 : 0);
  const int n = obs.NOBS;
  std::printf("(8467): %d observations read\n", n);
  ASSERT_GT(n, 2500);  // space-based observers (two-line records) are left out
  for (int i = 1; i < n; ++i) ASSERT_LE(obs.T[i - 1], obs.T[i]) << "observations not in time order at " << i;
  // One month of 2019 (MJD 58484 = 2019 Jan 1).
  int i1 = 0;
  while (i1 < n && obs.T[i1] < 58484.0) ++i1;
  int i2 = i1;
  while (i2 + 1 < n && obs.T[i2 + 1] < obs.T[i1] + 30.0) ++i2;
  ASSERT_GT(i2 - i1, 10);
  auto window = [&](double t0, double t1) {
    for (int i = 0; i < n; ++i) obs.MARK[i] = (obs.T[i] >= t0 && obs.T[i] <= t1) ? ' ' : '*';
  };
  window(obs.T[i1], obs.T[i2]);
  const int iobs[2] = {i1 + 1, i2 + 1};
  const double tref = obs.T[i1];
  double r0[3], v0[3], rms = 0, a, e, xi, node, per, tper, sigcap = 1.0;
  int niter = 20, irc = 0;
  ASSERT_TRUE(minorPlanetFirstOrbit(obs, iobs, true, r0, v0, a, e));
  std::printf("(8467) first month: two-body a %.5f e %.5f\n", a, e);
  allPlanets();
  // Growing windows about the reference epoch (days), the last one the whole span.
#ifdef TL_SANITIZED_BUILD
  const std::vector<double> spans;  // the first orbit alone (the windows take minutes here)
#else
  const std::vector<double> spans = {200.0, 20000.0};
#endif
  int marked = 0, used = 0;
  for (double span : spans) {
    window(tref - span, tref + span);
    for (int pass = 0; pass < (span > 1000.0 ? 2 : 1); ++pass) {
      sigcap = 1.0;
      niter = 20;
      tl::BNIMPP(1, obs.TITLE, sigcap, niter, 2, obs, tref, tref, fktest::kGaussGM, kC, 0, 1, r0, v0, 0.0, e, xi,
                 node, per, tper, rms, irc);
      ASSERT_EQ(irc, 0) << span;
      // Outliers: residual above 3 RMS and 2".
      const auto v = residuals(n);
      marked = used = 0;
      for (int i = 0; i < n; ++i) {
        if (obs.MARK[i] != ' ') continue;
        if (std::hypot(v[i][0], v[i][1]) > std::fmax(3.0 * rms, 2.0)) obs.MARK[i] = '*', ++marked;
        else ++used;
      }
    }
    std::printf("(8467) window +-%.0f days: RMS %.3f\", %d used, %d more marked as outliers\n", span, rms, used,
                marked);
  }
  double ae, ee, ie, ne, pe, te;
  tl::RVKEP(fktest::kGaussGM, 2, r0, v0, 0.0, ae, ee, ie, ne, pe, te);
  std::printf("(8467) final: a %.6f AU e %.6f i %.5f deg, RMS %.3f\"\n", ae, ee, ie * 180 / M_PI, rms);
  if (!spans.empty()) {
    EXPECT_LT(rms, 1.5);  // photographic positions of 1978-2000 and mean-element planets
  }
}

// A decade-long arc with all planets converges by its own test: (8467) 2016-2024 and
// (33803) 2008-2024, a boundary-value first orbit on the first months and the
// two-body improvement on them, then the improvement with perturbations on every
// observation of the arc.  Its corrections stall at the integration's noise: from the
// third or fourth iteration on they jump back and forth between two states by a few
// hundredths of their standard deviations (with the tolerance 1e-12 by half of them,
// with 1e-14 they fall to 1e-4 of them in three iterations: noise, not slow
// convergence), and both arcs ended "UNSATISFACTORY CONVERGENCE" after 20 iterations
// under the bound of 0.001 deviations alone.  Such a fit is converged and says how
// far below its deviations the last corrections are.  Interactively (AUTO_MODE 0, an empty console) it asks nothing: the question
// "PROCEED ANYWAY?" would end the empty input and the call with IRC 2.  With a limit
// of two iterations the fit has not converged: the automatic mode's warning gives the
// largest correction in units of its standard deviation.
TEST_F(MultiApparition, DecadeArcConvergesByItsOwnTest) {
  const std::string codes = tltest::sharedDataFile("astrometry/oorb_OBSCODE.dat");
  const std::string etut = tltest::sharedDataFile("astrometry/oorb_ET-UT.dat");
  const std::string de200 = std::string(TL_MODELS_DATA_DIR) + "/de200.eph";
  if (codes.empty() || etut.empty() || !std::ifstream(de200)) GTEST_SKIP() << "reference data absent";
  if (!tool("stations", codes, path("sta.dat")) || !tool("etut", etut, path("etut.dat"))) GTEST_SKIP();
  struct Case {
    const char* file;
    int from, to;      // years of the arc
    double window;     // days of the first orbit's window
  };
#ifdef TL_SANITIZED_BUILD
  const Case cases[] = {{"astrometry/08467_outfit_full.obs", 2018, 2020, 60.0}};  // minutes for the decades here
#else
  const Case cases[] = {{"astrometry/08467_outfit_full.obs", 2016, 2024, 60.0},
                        {"astrometry/33803_outfit_full.obs", 2008, 2024, 90.0}};
#endif
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    const std::string source = tltest::sharedDataFile(k.file);
    if (source.empty()) GTEST_SKIP() << "reference data absent: " << k.file;
    std::ifstream in(source);
    std::string arc;
    for (std::string l; std::getline(in, l);) {
      const int year = l.size() > 19 ? std::atoi(l.substr(15, 4).c_str()) : 0;
      if (year >= k.from && year <= k.to) arc += l + "\n";
    }
    writeFile("arc.obs", arc);
    fresh();
    poleFile();
    setKeys({{"OBSFIL", "${D}/arc.obs"}, {"STACOO", "${D}/sta.dat"}, {"ET-UT", "${D}/etut.dat"},
             {"POLE", "${D}/pole.dat"}, {"JPLEPH", de200}, {"RESIDU", "${D}/residu.dat"},
             {"ELEFIL", "${D}/elefil.dat"}});
    tl::FitkepObservations obs;
    int isys = 2, status = 0;
    ASSERT_EQ(exitCode([&] { tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status); }), -1);
    const int n = obs.NOBS;
    int i2 = 0;
    while (i2 + 1 < n && obs.T[i2 + 1] < obs.T[0] + k.window) ++i2;
    ASSERT_GT(i2, 10);
    for (int i = 0; i < n; ++i) obs.MARK[i] = i <= i2 ? ' ' : '*';
    const int iobs[2] = {1, i2 + 1};
    const double tref = obs.T[0];
    double r0[3], v0[3], rms = 0, a, e, xi, node, per, tper, sigcap = 1.0;
    int niter = 20, irc = 0;
    ASSERT_TRUE(minorPlanetFirstOrbit(obs, iobs, true, r0, v0, a, e));
    allPlanets();
    for (char& m : obs.MARK) m = ' ';
    double r1[3] = {r0[0], r0[1], r0[2]}, v1[3] = {v0[0], v0[1], v0[2]};
    // Two iterations only, automatic mode: not converged, and the warning says how far.
    out_.str("");
    niter = 2;
    tl::BNIMPP(1, obs.TITLE, sigcap, niter, 2, obs, tref, tref, fktest::kGaussGM, kC, 0, 1, r1, v1, 0.0, e, xi, node,
               per, tper, rms, irc);
    EXPECT_EQ(irc, 0);
    EXPECT_NE(console().find(" ### SR BNIMPP: NO CONVERGENCE AFTER   2 ITERATIONS"), std::string::npos);
    const std::size_t largest = console().find(" TIMES ITS STANDARD DEVIATION");
    ASSERT_NE(largest, std::string::npos) << console().substr(console().size() > 3000 ? console().size() - 3000 : 0);
    EXPECT_NE(console().rfind("                LARGEST CORRECTION (", largest), std::string::npos);
    // The whole limit, in the dialogue (nothing to read on the console).
    out_.str("");
    feed("");
    niter = 20;
    sigcap = 1.0;
    tl::BNIMPP(1, obs.TITLE, sigcap, niter, 2, obs, tref, tref, fktest::kGaussGM, kC, 0, 0, r0, v0, 0.0, e, xi, node,
               per, tper, rms, irc);
    const std::string c = console();
    EXPECT_EQ(irc, 0) << c.substr(c.size() > 3000 ? c.size() - 3000 : 0);
    EXPECT_EQ(c.find("UNSATISFACTORY CONVERGENCE"), std::string::npos);
    EXPECT_EQ(c.find("NO CONVERGENCE"), std::string::npos);
    const std::size_t it = c.find(" # ITERATIONS  =");
    ASSERT_NE(it, std::string::npos);
    const int iterations = std::atoi(c.substr(it + 16, 4).c_str());
    EXPECT_LE(iterations, 20);
    // Converged by the bound of the corrections, or at the noise with corrections far
    // below the deviations (as the listing says).
    const std::size_t noise = c.find(" CONVERGED AT THE NOISE OF THE NUMERICAL INTEGRATION:", it);
    double ratio = 0.0;
    if (noise != std::string::npos) {
      const std::size_t at = c.find("(AT MOST ", noise);
      ASSERT_NE(at, std::string::npos);
      ratio = std::atof(c.substr(at + 9, 12).c_str());
      EXPECT_GT(ratio, 0.0);
      EXPECT_LE(ratio, tl::kNoiseConvergence);
    }
    std::printf("%s %d-%d: %d observations, RMS %.3f\", %d iterations, last corrections %s %.3f deviations\n",
                k.file, k.from, k.to, n, rms, iterations, noise == std::string::npos ? "within" : "at the noise,",
                noise == std::string::npos ? 0.001 : ratio);
    EXPECT_LT(rms, 0.8);  // CCD positions, planets from mean elements
  }
}

}  // namespace
