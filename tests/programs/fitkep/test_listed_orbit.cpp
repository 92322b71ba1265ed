// The orbit FITKEP lists is the orbit of the residuals it lists: for every method and
// every element held, the residuals are recomputed from the elements written to ELEFIL
// by a two-body propagator of this test (its own Kepler equation, light time and the
// obliquity of ERFA) and compared with the residual file; held elements are listed as
// held, deviations that assume an element held say so, hyperbolas have A < 0.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bnbndv.h"
#include "bnbvp.h"
#include "bncord.h"
#include "bnimp0.h"
#include "bnimpp.h"
#include "fitkep.h"
#include "programrun.h"
#include "scratch.h"
#include "fitkepfixture.h"

#ifdef TL_HAVE_ERFA
#include <erfa.h>
#include <erfam.h>
#endif

namespace {

constexpr double kArcsec = 206264.80624709636;

// Elements as ELEFIL lists them (ecliptic J2000.0, degrees, TPER an MJD).
struct Listed {
  double p = NAN, a = NAN, e = NAN, i = NAN, node = NAN, per = NAN, tper = NAN;
  bool eHeld = false, perHeld = false;
};

// Heliocentric position (AU, equator J2000.0) on the conic of L at the epoch T (MJD):
// the Kepler equation of the ellipse or hyperbola solved by Newton steps, the orbital
// plane turned by per, i, node and then by the obliquity EPS (radians).
void conicPosition(const Listed& L, double gm, double eps, double t, double x[3]) {
  const double d2r = M_PI / 180.0, e = L.e, p = L.p;
  double r = 0, nu = 0;
  if (e < 1.0) {
    const double a = p / (1 - e * e), n = std::sqrt(gm / (a * a * a));
    const double M = std::remainder(n * (t - L.tper), 2 * M_PI);
    double E = M + e * std::sin(M);
    for (int k = 0; k < 50; ++k) E -= (E - e * std::sin(E) - M) / (1 - e * std::cos(E));
    nu = 2 * std::atan2(std::sqrt(1 + e) * std::sin(E / 2), std::sqrt(1 - e) * std::cos(E / 2));
  } else {
    const double a = p / (e * e - 1), n = std::sqrt(gm / (a * a * a));
    const double M = n * (t - L.tper);
    double F = std::asinh(M / e);
    for (int k = 0; k < 100; ++k) F -= (e * std::sinh(F) - F - M) / (e * std::cosh(F) - 1);
    nu = 2 * std::atan(std::sqrt((e + 1) / (e - 1)) * std::tanh(F / 2));
  }
  r = p / (1 + e * std::cos(nu));
  const double u = nu + L.per * d2r, O = L.node * d2r, I = L.i * d2r;
  const double xe = r * (std::cos(O) * std::cos(u) - std::sin(O) * std::sin(u) * std::cos(I));
  const double ye = r * (std::sin(O) * std::cos(u) + std::cos(O) * std::sin(u) * std::cos(I));
  const double ze = r * std::sin(u) * std::sin(I);
  x[0] = xe;
  x[1] = ye * std::cos(eps) - ze * std::sin(eps);
  x[2] = ye * std::sin(eps) + ze * std::cos(eps);
}

class ListedOrbit : public fktest::Fixture {
 protected:
  std::vector<std::pair<std::string, std::string>> keys(
      const std::vector<std::pair<std::string, std::string>>& override) const {
    return automaticRunKeys("0", "0", "0", override);
  }
  std::string file(const std::string& name) const {
    std::ifstream f(path(name));
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  Listed elements() const {
    Listed L;
    for (const std::string& l : tltest::splitLines(file("elefil.dat"))) {
      if (l.size() < 27) continue;
      const std::string label = l.substr(0, 7);
      const double v = std::strtod(l.substr(7, 20).c_str(), nullptr);
      const bool held = l.find("HELD") != std::string::npos && l.find("+/-") == std::string::npos;
      if (label == " P    =") L.p = v;
      else if (label == " A    =") L.a = v;
      else if (label == " E    =") L.e = v, L.eHeld = held;
      else if (label == " I    =") L.i = v;
      else if (label == " NODE =") L.node = v;
      else if (label == " PER  =") L.per = v, L.perHeld = held;
      else if (label == " TPER =") L.tper = v;
    }
    return L;
  }
  // Residual file rows: number, epoch, residuals (arcseconds), mark.
  struct Res {
    int n;
    double t, ra, de;
    char mark;
  };
  std::vector<Res> residuals() const {
    std::vector<Res> out;
    for (const std::string& l : tltest::splitLines(file("residu.dat")))
      if (l.size() > 56 && l[3] >= '0' && l[3] <= '9')
        out.push_back({std::stoi(l.substr(0, 4)), std::stod(l.substr(6, 20)), std::stod(l.substr(26, 12)),
                       std::stod(l.substr(38, 12)), l[55]});
    return out;
  }
  double listed(const std::string& label) const {
    const std::string c = console();
    const std::size_t p = c.rfind(label);
    return p == std::string::npos ? NAN : std::stod(c.substr(p + label.size(), 12));
  }
};

// Each case: an observation file (the (11234) arc, or records of (8467) from a date
// on), the options, the console answers, the exit status, texts the listing holds (in
// order), and the free parameters of the fit (for the RMS).
TEST_F(ListedOrbit, ResidualsRecomputedFromTheListedElements) {
#ifndef TL_HAVE_ERFA
  GTEST_SKIP() << "ERFA absent";
#else
  struct Case {
    const char* what;
    const char* source;  // shared data file
    const char* from;    // first record taken (its date columns 16-25); "" the whole file
    int records;
    std::vector<std::pair<std::string, std::string>> keys;
    const char* answers;
    int nfree;
    std::vector<const char*> texts;
    double span;  // -n: TIME INTERVAL is the window's, observations 1 to n; 0: not checked
    const char* absent = "";  // a text the console must not hold
  };
  const Case cases[] = {
      {"(11234) 1-47 circular, AUTO_CIRC 1", "astrometry/11234_2012-02-20_75d.mpc", "", 0,
       {{"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_LOBS", "47"}, {"AUTO_CIRC", "1"}}, "", 4,
       {" E    =        0.0000000000                    HELD", " PER  =           0.0000000                    HELD",
        " STANDARD DEVIATIONS CONDITIONAL ON E PER HELD"},
       0},
      {"(11234) 1-30 circular, AUTO_CIRC 1", "astrometry/11234_2012-02-20_75d.mpc", "", 0,
       {{"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_LOBS", "30"}, {"AUTO_CIRC", "1"}}, "", 4,
       {" STANDARD DEVIATIONS CONDITIONAL ON E PER HELD"}, -30},
      {"(11234) 1-47 circular, FIX e AND per? y", "astrometry/11234_2012-02-20_75d.mpc", "", 0,
       {{"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_MODE", "0"}}, "1 47\n1 47\nn\n1\nn\ny\n0\n", 4,
       {" FIX e AND per?", " STANDARD DEVIATIONS CONDITIONAL ON E PER HELD"}, 0},
      {"(8467) one night, circular held", "astrometry/08467_outfit_full.obs", "2024 11 02", 10,
       {{"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_CIRC", "1"}}, "", 4,
       {" STANDARD DEVIATIONS CONDITIONAL ON E PER HELD"}, 0, "NOT DETERMINED"},
      // Three nights fit a hyperbola (e about 20, A < 0) whose PER is not determined.
      {"(8467) three nights, Keplerian", "astrometry/08467_outfit_full.obs", "2024 11 20", 16, {}, "", 6,
       {" STANDARD DEVIATIONS CONDITIONAL ON", "(NOT DETERMINED) HELD AT THE VALUES LISTED"}, 0},
  };
  const double gm = fktest::kGaussGM, eps = eraObl80(ERFA_DJ00, 0.0);
  const double c = ERFA_CMPS * ERFA_DAYSEC / ERFA_DAU;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
#ifdef TL_SANITIZED_BUILD
    // Under the sanitizers: the held circular fit of the file and the hyperbola.
    if (&k != &cases[0] && &k != &cases[4]) continue;
#endif
    std::string obsfil = std::string("${A}/") + (std::strchr(k.source, '/') + 1);
    if (*k.from) {
      const std::string source = tltest::sharedDataFile(k.source);
      if (source.empty()) GTEST_SKIP() << "reference data absent: " << k.source;
      std::ifstream in(source);
      std::string excerpt;
      int taken = 0;
      for (std::string l; taken < k.records && std::getline(in, l);)
        if (l.size() > 25 && (taken > 0 || l.compare(15, std::strlen(k.from), k.from) == 0))
          excerpt += l + "\n", ++taken;
      ASSERT_EQ(taken, k.records);
      writeFile("arc.obs", excerpt);
      obsfil = "${D}/arc.obs";
    }
    const auto kv = keys({{"OBSFIL", obsfil}});
    std::vector<std::pair<std::string, std::string>> all = kv;
    all.insert(all.end(), k.keys.begin(), k.keys.end());
    // The observations as the reader gives them (epochs, directions, observers).
    fresh();
    if (!setUp11234(all)) GTEST_SKIP() << "reference data or tool absent";
    tl::FitkepObservations obs;
    int isys = 2, st = 0;
    tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, st);
    fresh();
    ASSERT_TRUE(setUp11234(all));
    feed(k.answers);
    const int status = tl::runProgram([] { tl::FITKEP(); });
    const std::string con = console();
    ASSERT_EQ(status, 0) << con.substr(con.size() > 3000 ? con.size() - 3000 : 0);
    std::size_t at = 0;
    for (const char* t : k.texts) {
      at = con.find(t, at);
      ASSERT_NE(at, std::string::npos) << t << con.substr(con.size() > 3000 ? con.size() - 3000 : 0);
    }
    if (*k.absent) {
      EXPECT_EQ(con.find(k.absent), std::string::npos) << k.absent;
    }
    // The deviations' condition is in ELEFIL as in the listing.
    if (con.find("CONDITIONAL ON") != std::string::npos) {
      EXPECT_NE(file("elefil.dat").find(" STANDARD DEVIATIONS CONDITIONAL ON"), std::string::npos);
    }
    const Listed L = elements();
    const std::vector<Res> res = residuals();
    ASSERT_EQ(static_cast<int>(res.size()), obs.NOBS);
    ASSERT_TRUE(std::isfinite(L.p) && std::isfinite(L.e) && std::isfinite(L.tper)) << file("elefil.dat");
    // A hyperbola lists A = P / (1 - E^2) < 0; an ellipse the same formula.
    if (L.e != 1.0) {
      EXPECT_NEAR(L.a, L.p / (1 - L.e * L.e), 1e-6 * std::fabs(L.a) + 1e-9) << file("elefil.dat");
    }
    // The residuals of the listed elements, recomputed.
    double worst = 0, sum2 = 0;
    int used = 0;
    for (int i = 0; i < obs.NOBS; ++i) {
      double x[3], d[3], rho = 0, tau = 0;
      for (int it = 0; it < 4; ++it) {
        conicPosition(L, gm, eps, obs.T[i] - tau, x);
        for (int q = 0; q < 3; ++q) d[q] = x[q] - obs.OBSPOS[i][q];
        rho = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        tau = rho / c;
      }
      const double ra = std::atan2(d[1], d[0]), de = std::asin(d[2] / rho);
      const double dra = std::remainder(obs.RADE[i][0] - ra, 2 * M_PI) * std::cos(obs.RADE[i][1]) * kArcsec;
      const double dde = (obs.RADE[i][1] - de) * kArcsec;
      worst = std::fmax(worst, std::fmax(std::fabs(dra - res[i].ra), std::fabs(dde - res[i].de)));
      if (res[i].mark == ' ') sum2 += dra * dra + dde * dde, used += 2;
    }
    const double rms = std::sqrt(sum2 / (used - k.nfree));
    std::printf("%s: listed RMS %.2f\", recomputed %.2f\", largest residual difference %.4f\", P %.6f E %.6f A %.6f\n",
                k.what, listed(" RMS           ="), rms, worst, L.p, L.e, L.a);
    EXPECT_LT(worst, 0.05);
    EXPECT_NEAR(listed(" RMS           ="), rms, 0.005 * rms + 0.01);
    if (k.span < 0) {
      // The window's time interval, not the file's.
      const int last = static_cast<int>(-k.span);
      EXPECT_NEAR(listed(" TIME INTERVAL ="), obs.T[last - 1] - obs.T[0], 0.0011);
    }
  }
#endif
}

}  // namespace
