// Whole runs from the DE200 state of 2000-01-01: Sun and nine planets, multistep order 12
// with 0.25-day steps, heliocentric directions against DE200 every 5 days; the energy and
// angular momentum of the Newtonian run.  Forty years in a normal build, four under the
// sanitizers.
#include <algorithm>
#include <cstdio>

#include "nbodixfixture.h"
#include "quoted.h"

namespace {

using nbxtest::NbodixTest;

#ifdef TL_SANITIZED_BUILD
const double kYears = 4.0;
#else
const double kYears = 40.0;
#endif

struct Worst {
  double arcsec[9] = {};
};

class De200Run : public NbodixTest {
 protected:
  // Runs the equations EQ with steps of STEP days, the invariants every SAMP_INVAR-th
  // tabular epoch; returns per planet the largest direction difference.
  Worst compare(const std::string& eq, const std::string& step = "0.25", const std::string& sampInvar = "73") {
    auto k = keys();
    bodies(k, {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO"}, -1);
    k["INI_DE_200"] = "1";
    k["NEWTON_RELATIV"] = eq;
    k["INT_LENGTH"] = std::to_string(kYears);
    k["TAB_INT_OUT"] = "5.0";
    k["INITIAL_STEP"] = step;
    k["SAMP_INVAR"] = sampInvar;
    Worst w;
    const bool bary = eq == "RELATIVISTIC";
    std::vector<std::vector<double>> states;
    std::vector<double> epochs;
    tl::nbodixHooks().tabular = [&](double t, const double* y, int neq) {
      epochs.push_back(t);
      states.emplace_back(y, y + 3 * (neq / 3));
    };
    EXPECT_EQ(run(k), 0) << output();
    tl::nbodixHooks() = tl::NbodixHooks();
    // Compare after the run (the reader is set up again on the same input file).
    tl::jplState().reset();
    for (std::size_t e = 0; e < epochs.size(); ++e) {
      const std::vector<double>& y = states[e];
      for (int p = 0; p < 9; ++p) {
        double r[3], d[3];
        for (int c = 0; c < 3; ++c) r[c] = y[3 * p + c] - (bary ? y[27 + c] : 0.0);
        nbxtest::de200Heliocentric(epochs[e], p == 2 ? 13 : p + 1, d);
        w.arcsec[p] = std::max(w.arcsec[p], nbxtest::angleBetween(r, d) * 180.0 / M_PI * 3600.0);
      }
    }
    return w;
  }
  // Largest |relative change| of energy and angular momentum in the invariants file.
  void invariants(double& energy, double& momentum) {
    energy = momentum = 0;
    for (const std::string& l : lines(contents(path("INVARP")))) {
      double y, a1, a2, a3, de;
      if (std::sscanf(l.c_str(), "%lf %lf %lf %lf %lf", &y, &a1, &a2, &a3, &de) == 5) {}
      std::string s = l;
      std::replace(s.begin(), s.end(), 'D', 'E');
      std::sscanf(s.c_str(), "%lf %lf %lf %lf %lf", &y, &a1, &a2, &a3, &de);
      energy = std::max(energy, std::fabs(de) * 1e-9);
      momentum = std::max(momentum, std::fabs(a3) * 1e-9);
    }
  }
};

TEST_F(De200Run, RelativisticEquations) {
  if (nbxtest::de200File().empty()) GTEST_SKIP() << "DE200 file not made";
  const Worst w = compare("RELATIVISTIC", "0.25", "1");
  const double limit[9] = {0.05, 0.01, 0.5, 0.025, 0.01, 0.01, 0.01, 0.01, 0.01};
  for (int p = 0; p < 9; ++p) {
    std::printf("EIH, %.0f years: planet %d largest difference to DE200 %.4f\"\n", kYears, p + 1, w.arcsec[p]);
    EXPECT_LT(w.arcsec[p], p == 2 ? 0.2 * kYears : limit[p]) << "planet " << p + 1;
  }
#ifndef TL_SANITIZED_BUILD
  // The figures the README and the help page quote of this run.
  const double outer = *std::max_element(w.arcsec + 4, w.arcsec + 9);
  const double emb = w.arcsec[2] / kYears;
  EXPECT_TRUE(tltest::pageQuotes(
      "README.md", tltest::quote("the relativistic run stays within %.3f\" (Mercury), %.3f\" (Mars) and %.3f\" "
                                 "(Jupiter to Pluto) of DE200; the Earth-Moon barycentre, a point mass here, drifts "
                                 "about %.2f\" a year",
                                 w.arcsec[0], w.arcsec[3], outer, emb)));
  EXPECT_TRUE(tltest::pageQuotes(
      "examples/root/HLP/NBODIX.HLP",
      tltest::quote("relativistic equations stay within %.3f\" (Mercury), %.3f\" (Venus), %.3f\" (Mars) and "
                    "%.3f\" (Jupiter to Pluto) of DE200; the Earth-Moon barycentre, a point mass here, drifts by "
                    "about %.2f\" a year",
                    w.arcsec[0], w.arcsec[1], w.arcsec[3], outer, emb)));
  // The energy of the relativistic run swings with Jupiter's period: its relative change
  // (INVARP, times 10^9) over the first 24 years.
  double low = 0, high = 0;
  for (const std::string& l : lines(contents(path("INVARP")))) {
    std::string t = l;
    std::replace(t.begin(), t.end(), 'D', 'E');
    double y, a1, a2, a3, de;
    if (std::sscanf(t.c_str(), "%lf %lf %lf %lf %lf", &y, &a1, &a2, &a3, &de) != 5 || y > 24.0) continue;
    low = std::min(low, de);
    high = std::max(high, de);
  }
  EXPECT_TRUE(tltest::pageQuotes("examples/root/HLP/NBODIX.HLP",
                                 tltest::quote("(with RELATIVISTIC from the example's start, between %.1f and %+.1f "
                                               "(10<sup>-9</sup>) over 24 years)",
                                               low, high)));
#endif
  double e, l;
  invariants(e, l);
  std::printf("EIH: Newtonian energy changes by %.2e, angular momentum by %.2e (relative)\n", e, l);
#ifndef TL_SANITIZED_BUILD
  // A step of 0.75 day, three times the one above, still within the multistep method's
  // stability bound: Mercury's largest difference to DE200.
  const Worst coarse = compare("RELATIVISTIC", "0.75");
  EXPECT_TRUE(tltest::pageQuotes("examples/root/HLP/NBODIX.HLP",
                                 tltest::quote("(0.75 day loses %.1f\" of Mercury in 40 years)", coarse.arcsec[0])));
#endif
}

TEST_F(De200Run, NewtonEulerWithTheSunsTerm) {
  if (nbxtest::de200File().empty()) GTEST_SKIP() << "DE200 file not made";
  const Worst w = compare("NEWTON-EULER+SUN");
  for (int p = 0; p < 9; ++p)
    std::printf("Newton-Euler + Sun's term, %.0f years: planet %d largest difference %.4f\"\n", kYears, p + 1,
                w.arcsec[p]);
  EXPECT_LT(w.arcsec[0], 0.05 * kYears);
}

TEST_F(De200Run, NewtonEulerAloneAndItsInvariants) {
  if (nbxtest::de200File().empty()) GTEST_SKIP() << "DE200 file not made";
  const Worst w = compare("NEWTON-EULER");
  for (int p = 0; p < 9; ++p)
    std::printf("Newton-Euler, %.0f years: planet %d largest difference %.4f\"\n", kYears, p + 1, w.arcsec[p]);
  // Without relativity Mercury's perihelion falls behind by 43"/century.
  EXPECT_GT(w.arcsec[0], 0.5 * kYears);
  double e, l;
  invariants(e, l);
  std::printf("Newton-Euler: energy changes by %.2e, angular momentum by %.2e (relative)\n", e, l);
  EXPECT_LT(e, 1e-11);
  EXPECT_LT(l, 1e-11);
}

}  // namespace
