// LOWDYN over the time axis of what users bring: orbits written at any spacing and
// start fitted back at the files' last digit, the options that write an orbit file
// refused where the file cannot hold what they ask for, naming what fits.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "elements.h"
#include "rdpre.h"
#include "lowdynrun.h"

using namespace tl;

namespace {

using ldytest::linesOf;
using ldytest::numbers;

class LowdynTimeAxis : public LowdynRunTest {
 protected:
  // OBS.SP3: the Kepler orbit of keplerObservationFit (a = 7180 km, e = 0.01,
  // i = 98.6 deg), NEPO epochs STEP seconds apart from MJD 57448 + OFFSET seconds.
  // The orbit is taken at the exact seconds of each epoch, not at its MJD.
  void keplerFile(int nepo, double step, double offset) {
    constexpr double gm = 3.986004418e14, deg = M_PI / 180.0, t0 = 57448.0;
    centralField(0.125);  // the pole file the rotation to the Earth-fixed frame reads
    if (IsSkipped()) return;
    tl::CONSTS.PI = M_PI;
    ASSERT_EQ(0, run([&] {
      tl::PreciseOrbitCollector c;
      for (int k = 0; k < nepo; ++k) {
        const double s = offset + k * step;
        const double t = t0 + s / 86400.0;
        double r[3], v[3], rf[3];
        tl::ELEXYZ(gm, 7180000.0, 0.01, 98.6 * deg, 40 * deg, 30 * deg, 100.0, s, r, v);
        tl::inertialToEarthFixed(1, t, r, rf);
        c.add(1, t, rf);
      }
      const std::string title[4] = {"SIMULATED OBSERVATIONS", "", "", ""};
      c.write(path("OBS.SP3"), 994, step, title, "TEST");
    })) << out();
  }
  // Keywords of a three-hour fit of PREFIL in the central field, no orbit file asked for.
  void fitKeys(const std::string& prefil) {
    fitCentralField(0.125, 3);
    keys["PREFIL"] = {prefil};
    keys["TABOUT"] = {"TABOUT.TAB"};
    keys["EPHFILE"] = {"FIT.SP3"};
    keys["STDORB"] = {"STD.ORB"};
    keys["TABAUX"] = {"TABAUX.TMP"};
  }
  // RMS and largest absolute value (m) of the radial, along-track and out-of-plane
  // residuals of RESIDU.RES; the number of rows in N.
  void residuals(double rms[3], double most[3], std::size_t& n) const {
    double s[3] = {0, 0, 0};
    n = 0;
    for (int k = 0; k < 3; ++k) most[k] = 0;
    for (const std::string& l : linesOf(path("RESIDU.RES"))) {
      const std::vector<double> v = numbers(l);
      if (v.size() < 8) continue;
      ++n;
      for (int k = 0; k < 3; ++k) {
        s[k] += v[5 + k] * v[5 + k];
        most[k] = std::max(most[k], std::fabs(v[5 + k]));
      }
    }
    for (int k = 0; k < 3; ++k) rms[k] = n ? std::sqrt(s[k] / n) : 0.0;
  }
};

// An orbit written at an odd spacing or from an odd second fits back at the rounding
// of the SP3 file (1 mm per coordinate: 0.29 mm RMS), as one written at whole minutes:
// the epochs are kept to the microsecond, whatever the MJD in double precision holds.
TEST_F(LowdynTimeAxis, AnOrbitWrittenAtAnySpacingFitsBackAtTheFilesRounding) {
  struct Case {
    const char* what;
    double step, offset, spacing;  // observations: step and first second; SPAC_SP3_TAB
  };
  const Case cases[] = {{"60-s file from 00:00:00, written every 12.345 s", 60.0, 0.0, 12.345},
                        {"60-s file from 00:00:17, written every 60 s", 60.0, 17.0, 60.0},
                        {"30-s file from 00:00:17, written every 7.5 s", 30.0, 17.0, 7.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keplerFile(static_cast<int>(10800 / c.step) + 1, c.step, c.offset);
    if (HasFatalFailure() || IsSkipped()) return;
    // The orbit of the observations, written at the spacing.
    fitKeys("OBS.SP3");
    if (HasFatalFailure()) return;
    keys["CREATE_EPHFILE"] = {"1"};
    keys["SPAC_SP3_TAB"] = {std::to_string(c.spacing)};
    resetModels();
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << out();
    std::filesystem::rename(path("FIT.SP3"), path("WRITTEN.SP3"));
    // Fitted back.
    fitKeys("WRITTEN.SP3");
    resetModels();
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << out();
    double rms[3], most[3];
    std::size_t n = 0;
    residuals(rms, most, n);
    std::printf("%s: %zu epochs, RMS R/S/W %.3f %.3f %.3f mm, largest %.3f %.3f %.3f mm\n", c.what, n,
                rms[0] * 1e3, rms[1] * 1e3, rms[2] * 1e3, most[0] * 1e3, most[1] * 1e3, most[2] * 1e3);
    EXPECT_GT(n, static_cast<std::size_t>(10800 / c.spacing) - 2);
    for (int k = 0; k < 3; ++k) {
      EXPECT_LT(rms[k], 0.45e-3) << "component " << k;
      EXPECT_LT(most[k], 1.2e-3) << "component " << k;
    }
  }
}

// The ephemeris mode's orbit file EPHFILE (SP3, coordinates in km in F14.6) holds
// every orbit the options accept, or the orbit is refused when they are read, naming
// SEMI_MAJOR and the largest axis that fits; nothing is written then.
TEST_F(LowdynTimeAxis, TheEphemerisModesSp3FileHoldsTheOrbitOrItIsRefused) {
  struct Case {
    const char* semiMajor;
    const char* eccentricity;
    const char* most;  // the largest semi-major axis named; empty: the run writes the file
  };
  const Case cases[] = {{"1500000", "0", "999999.999"},
                        {"700000", "0.5", "666666.666"},
                        {"999000", "0", ""},
                        {"7180", "0.01", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("SEMI_MAJOR ") + c.semiMajor + " ECCENTRICITY " + c.eccentricity);
    centralField(0.125);
    if (IsSkipped()) return;
    keys["SEMI_MAJOR"] = {c.semiMajor};
    keys["ECCENTRICITY"] = {c.eccentricity};
    keys["TAB_INT"] = {"15"};
    keys["SAMP_TAB"] = {"1"};
    std::filesystem::remove(path("LOWDYN.SP3"));
    resetModels();
    writeInput();
    clearOut();
    const int rc = run(LOWDYN);
    const std::string text = out() + tltest::readFile(path("LOWDYN.OUT"));
    if (*c.most) {
      EXPECT_EQ(1, rc) << text;
      EXPECT_NE(std::string::npos, text.find("SEMI_MAJOR")) << text;
      EXPECT_NE(std::string::npos, text.find(std::string("A SEMI-MAJOR AXIS OF AT MOST ") + c.most + " KM")) << text;
      EXPECT_FALSE(std::filesystem::exists(path("LOWDYN.SP3")));
      continue;
    }
    ASSERT_EQ(0, rc) << text;
    tl::PreciseOrbitHeader hdr;
    std::vector<tl::PreciseOrbitEpoch> epochs;
    ASSERT_TRUE(ldytest::readPrecise(path("LOWDYN.SP3"), hdr, epochs)) << out();
    // 0.125 days every 15 minutes, both ends included.
    EXPECT_EQ(13u, epochs.size());
    const double a = std::stod(c.semiMajor) * 1000.0;
    for (const auto& e : epochs) {
      const auto& r = e.pos[0];
      EXPECT_NEAR(a, std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]), 0.02 * a);
    }
  }
}

// CREATE_STD and CREATE_TABOUT ticked in the ephemeris mode are named in a warning
// that says what the mode writes; no standard or tabular orbit is written.
TEST_F(LowdynTimeAxis, OrbitDeterminationSwitchesInTheEphemerisModeAreNamed) {
  centralField(0.125);
  if (IsSkipped()) return;
  keys["CREATE_STD"] = keys["CREATE_TABOUT"] = keys["CREATE_EPHFILE"] = {"1"};
  keys["STDORB"] = {"STD.ORB"};
  keys["TABOUT"] = {"TABOUT.TAB"};
  resetModels();
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out();
  const std::string text = out() + tltest::readFile(path("LOWDYN.OUT"));
  EXPECT_NE(std::string::npos,
            text.find(" ### SR LDYWRN: CREATE_STD, CREATE_TABOUT NOT USED IN THE EPHEMERIS MODE (EPHORB EPHEMERIS)"))
      << text;
  EXPECT_NE(std::string::npos, text.find("WRITES ELEFIL, TABPOS AND THE SP3 ORBIT EPHFILE (KEYWORD EPHFILE NAMES A FILE)"))
      << text;
  EXPECT_FALSE(std::filesystem::exists(path("STD.ORB")));
  EXPECT_FALSE(std::filesystem::exists(path("TABOUT.TAB")));
  EXPECT_TRUE(std::filesystem::exists(path("LOWDYN.SP3")));
}

// Screening counts and lists the observations with weight only: positions every 10
// minutes over a day, 21 of 145 with sigma 0 (no weight), one of them 50 m off, and one
// weighted position 50 m off.  The weighted outlier is the one rejection, counted of the
// 124 weighted positions and listed once; the sigma-0 records are neither.
TEST_F(LowdynTimeAxis, ScreeningJudgesObservationsWithWeightOnly) {
  constexpr double gm = 3.986004418e14, deg = M_PI / 180.0, t0 = 57448.0;
  fitCentralField(1.0, 4);
  if (IsSkipped()) return;
  std::string ppd = ppdHeader("POSITIONS EVERY 10 MINUTES, SOME WITHOUT WEIGHT", 1, "", t0);
  int unweighted = 0;
  for (int k = 0; k < 145; ++k) {
    double r[3], v[3];
    tl::ELEXYZ(gm, 7180000.0, 0.01, 98.6 * deg, 40 * deg, 30 * deg, 100.0, k * 600.0, r, v);
    const bool none = k % 7 == 3;  // 21 records
    unweighted += none;
    if (k == 73 || k == 81) r[0] += 50.0;  // 73 has no weight, 81 has
    ppd += ppdRecord(1, k * 600.0 / 86400.0, k * 600.0 / 86400.0, r, none ? 0.0 : 0.01);
  }
  ASSERT_EQ(21, unweighted);
  std::ofstream(path("OBS.PPD")) << ppd;
  keys["TABSP3"] = {"PPD"};
  keys["PPDFIL"] = {"OBS.PPD"};
  keys.erase("PREFIL");
  keys["INITIAL_STEP"] = {"600"};
  for (const char* k : {"RMS_RATIO_1", "RMS_RATIO_2"}) keys[k] = {"0"};
  for (const char* k : {"RMS_MIN_POS", "RMS_MIN_PPD"}) keys[k] = {"0.001"};
  keys["SCREEN_OBS"] = {"1"};
  keys["SCREEN_OBS_AFTER"] = {"1"};
  resetModels();
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out();
  const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
  EXPECT_NE(std::string::npos, listing.find("SCREENING (SCREEN_OBS 1):     1 OF   124 OBSERVATIONS REJECTED (  0.8 %)"))
      << listing;
  std::size_t listed = 0;
  for (std::size_t at = 0; (at = listing.find("obstyp,t,res,rms=", at)) != std::string::npos; ++at) ++listed;
  EXPECT_EQ(1u, listed) << listing;
  EXPECT_EQ(std::string::npos, listing.find("AT FAULT")) << listing;
  // Every other record has its row, the sigma-0 one 50 m off among them.
  std::size_t rows = 0, far = 0;
  for (const std::string& l : linesOf(path("RESIDU.RES"))) {
    const std::vector<double> v = numbers(l);
    if (v.size() < 8) continue;
    ++rows;
    far += std::fabs(v[2]) > 40.0;
  }
  EXPECT_EQ(144u, rows);
  EXPECT_EQ(1u, far);
}

}  // namespace
