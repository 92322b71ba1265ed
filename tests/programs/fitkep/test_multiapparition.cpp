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
  double tosc, r0[3], v0[3], rms;
  int nb, irc = 0;
  std::vector<double> barg;
  std::vector<std::array<double, 3>> bval;
  tl::BNBNDV(obs.TITLE, 2.0, 2, obs, iobs, tref, tref, fktest::kGaussGM, kC, 1000, 1, 1, 0, tosc, r0, v0, rms, nb,
             barg, bval, irc);
  ASSERT_EQ(irc, 0);
  double a, e, xi, node, per, tper, sigcap = 1.0;
  int niter = 20;
  tl::RVKEP(fktest::kGaussGM, 2, r0, v0, tosc, a, e, xi, node, per, tper);
  const int autov[5] = {0, 0, 0, 0, 0};
  tl::BNIMP0(0, obs.TITLE, sigcap, niter, 2, obs, tref, tref, fktest::kGaussGM, kC, 0, 3, 1, autov, a, e, xi, node,
             per, tper, rms, irc);
  ASSERT_EQ(irc, 0);
  std::printf("(8467) first month: two-body RMS %.2f\", a %.5f e %.5f\n", rms, a, e);
  tl::KEPRV(fktest::kGaussGM, 2, a, e, xi, node, per, tper, 0.0, r0, v0);
  auto& pl = tl::fitkepPlanets();
  pl.NPLA = 9;
  for (int k = 0; k < 9; ++k) pl.PLALIST[k] = k + 1;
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

}  // namespace
