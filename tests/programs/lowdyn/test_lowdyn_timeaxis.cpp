// LOWDYN over the time axis of what users bring: orbits written at any spacing and
// start fitted back at the files' last digit, the options that write an orbit file
// refused where the file cannot hold what they ask for, naming what fits.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "elements.h"
#include "rdpre.h"
#include "testdata.h"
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
  void keplerFile(int nepo, double step, double offset, const std::string& name = "OBS.SP3") {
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
      c.write(path(name.c_str()), 994, step, title, "TEST");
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

// Two tabular orbits of one day written by LOWDYN itself, the morning 01:00-13:00 and
// the afternoon 12:00-23:59, both headers giving 00:00 as their first epoch: merged by
// their records in either order, every epoch of both used once (the hour both hold
// taken once) and fitted at the files' last digit.
TEST_F(LowdynTimeAxis, TabularFilesAreMergedByTheirRecordsInAnyOrder) {
  const struct {
    const char* name;
    double from, to;  // hours
  } halves[] = {{"AM", 1.0, 13.0}, {"PM", 12.0, 23.0 + 59.0 / 60.0}};
  for (const auto& h : halves) {
    keplerFile(static_cast<int>(std::lround((h.to - h.from) * 60.0)) + 1, 60.0, h.from * 3600.0,
               std::string(h.name) + ".SP3");
    if (HasFatalFailure() || IsSkipped()) return;
    fitKeys(std::string(h.name) + ".SP3");
    keys["NUM_ITER_ODET"] = {"2"};
    keys["CREATE_TABOUT"] = {"1"};
    keys["SPAC_SP3_TAB"] = {"60"};
    keys["TABOUT"] = {std::string(h.name) + ".TAB"};
    resetModels();
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << out();
  }
  for (const auto& order : {std::vector<std::string>{"AM.TAB", "PM.TAB"}, std::vector<std::string>{"PM.TAB", "AM.TAB"}}) {
    SCOPED_TRACE(order.front() + " first");
    fitKeys("");
    keys.erase("PREFIL");
    keys["TABSP3"] = {"TAB"};
    keys["TABFILL"] = order;
    keys["TABFILL_EXT_COL_2"] = {"."};
    keys["TABFILL_PTH_COL_2"] = {"."};
    resetModels();
    writeInput();
    ASSERT_EQ(0, run(LOWDYN)) << out();
    long nobs = 0;
    double rms = 0;
    ASSERT_TRUE(summary(nobs, rms)) << tltest::readFile(path("LOWDYN.OUT"));
    std::printf("tabular halves, %s first: NOBS %ld, RMS %.3f cm\n", order.front().c_str(), nobs, rms);
    // 01:00 to 23:59 every minute: 1380 epochs of three coordinates.
    EXPECT_EQ(3 * 1380, nobs);
    EXPECT_LT(rms, 0.05);
  }
}

// A precise orbit file labelled UTC, one epoch a second from 2016-12-31 23:50:00 to
// 2017-01-01 00:10:00 UTC, holds 23:59:60, the leap second of the pole file's GPS-UTC
// (17 s before, 18 s after): every epoch is read, the leap second once, and the orbit
// fits at the SP3 rounding, with the same residuals (to a few mm) from a pole file whose records lie
// days apart around the leap second.  Second 60 elsewhere (a GPS-labelled file, or a UTC file
// on a day without a leap second) stays refused.
TEST_F(LowdynTimeAxis, AUtcFileHoldsSecondSixtyAtALeapSecondOnly) {
  constexpr double gm = 3.986004418e14, deg = M_PI / 180.0, day = 57753.0;  // 2016-12-31
  fitCentralField(0.125, 3);
  if (IsSkipped()) return;
  tl::CONSTS.PI = M_PI;
  // UTC labels (seconds from 2016-12-31 00:00 UTC; 86400 is 23:59:60), their GPS time
  // and the epoch line each is written with.
  struct Label {
    double gps;  // seconds from 2016-12-31 00:00 GPS time
    std::string line;
  };
  std::vector<Label> labels;
#ifdef TL_SANITIZED_BUILD
  const int from = 86100, to = 86700;  // ten minutes around the leap second
#else
  const int from = 85800, to = 87000;
#endif
  for (int s = from; s <= to; ++s) {
    char b[64];
    const int sod = s < 86400 ? s : s - 86400;
    std::snprintf(b, sizeof b, "*  %4d %2d %2d %2d %2d %11.8f", s < 86400 ? 2016 : 2017, s < 86400 ? 12 : 1,
                  s < 86400 ? 31 : 1, sod / 3600, sod % 3600 / 60, static_cast<double>(sod % 60));
    labels.push_back({s + (s < 86400 ? 17.0 : 18.0), b});
    if (s == 86399) {
      std::snprintf(b, sizeof b, "*  2016 12 31 23 59 %11.8f", 60.0);
      labels.push_back({86400.0 + 17.0, b});
    }
  }
  // The file written in GPS time, then labelled UTC.
  const auto write = [&](const std::string& name, const char* timeSystem, int year) {
    ASSERT_EQ(0, run([&] {
      tl::PreciseOrbitCollector c;
      for (const Label& l : labels) {
        const double t = day + l.gps / 86400.0;
        double r[3], v[3], rf[3];
        tl::ELEXYZ(gm, 7180000.0, 0.01, 98.6 * deg, 40 * deg, 30 * deg, 100.0, l.gps - from, r, v);
        tl::inertialToEarthFixed(1, t, r, rf);
        c.add(1, t, rf);
      }
      const std::string title[4] = {"UTC LABELS ACROSS A LEAP SECOND", "", "", ""};
      c.write(path(name.c_str()), 994, 1.0, title, "TEST");
    })) << out();
    std::vector<std::string> lines = linesOf(path(name.c_str()));
    std::size_t k = 0;
    for (std::string& l : lines) {
      if (l.rfind("%c", 0) == 0 && l.find("GPS") != std::string::npos) l.replace(l.find("GPS"), 3, timeSystem);
      if (l.rfind("*  ", 0) == 0) {
        l = labels.at(k++).line;
        if (year != 2016) l.replace(3, 4, std::to_string(year));
      }
    }
    std::ofstream f(path(name.c_str()));
    for (const std::string& l : lines) f << l << "\n";
  };
  // Pole files of the same C04 values with fewer records around the leap second, as
  // users thin them: every fifth day (records on 2016-12-30 and 2017-01-04), and the
  // daily file without 2016-12-31 to 2017-01-02.  GPS-UTC steps at the leap second
  // itself in both, so the fit is the daily file's.
  const auto thinned = [&](const std::string& name, const std::function<bool(int)>& keep) {
    std::vector<std::string> lines = linesOf(path("pole.dat"));
    std::ofstream f(path(name.c_str()));
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (k < 6 || keep(41317 + static_cast<int>(k) - 6)) f << lines[k] << "\n";
  };
  thinned("pole5.dat", [](int mjd) { return mjd % 5 == 2; });
  thinned("polegap.dat", [](int mjd) { return mjd < 57753 || mjd > 57755; });
  struct Case {
    const char* what;
    const char* timeSystem;
    int year;  // of the labels of 2016-12-31
    bool fits;
    const char* pole;
  };
  const Case cases[] = {{"UTC across the leap second of 2016", "UTC", 2016, true, "pole.dat"},
                        {"the same with a pole file of every fifth day", "UTC", 2016, true, "pole5.dat"},
                        {"the same with three days around it removed", "UTC", 2016, true, "polegap.dat"},
                        {"GPS labels with second 60", "GPS", 2016, false, "pole.dat"},
                        {"UTC with second 60 on 2015-12-31, no leap second", "UTC", 2015, false, "pole.dat"}};
  std::vector<std::vector<double>> dailyResiduals;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys["POLE"] = {"pole.dat"};
    writeInput();
    write("UTC.SP3", c.timeSystem, c.year);
    if (HasFatalFailure()) return;
    keys["PREFIL"] = {"UTC.SP3"};
    keys["POLE"] = {c.pole};
    resetModels();
    writeInput();
    clearOut();
    const int rc = run(LOWDYN);
    const std::string text = out() + tltest::readFile(path("LOWDYN.OUT"));
    if (!c.fits) {
      EXPECT_EQ(1, rc) << text.substr(0, 3000);
      EXPECT_NE(std::string::npos, text.find("SECOND = 60")) << text.substr(0, 3000);
      EXPECT_NE(std::string::npos, text.find("UTC.SP3")) << text.substr(0, 3000);
      continue;
    }
    ASSERT_EQ(0, rc) << text.substr(0, 4000);
    double rms[3], most[3];
    std::size_t n = 0;
    residuals(rms, most, n);
    std::printf("%s: %zu epochs, RMS R/S/W %.3f %.3f %.3f mm\n", c.what, n, rms[0] * 1e3, rms[1] * 1e3, rms[2] * 1e3);
    EXPECT_EQ(labels.size(), n);
    for (int k = 0; k < 3; ++k) EXPECT_LT(rms[k], 0.45e-3) << "component " << k;
    // The residuals of every epoch those of the daily pole file within a few millimetres
    // (UT1-UTC interpolated over days instead of one moves them by about 1 mm; a second
    // of GPS-UTC off at the leap second would move them by kilometres).
    std::vector<std::vector<double>> res;
    for (const std::string& l : linesOf(path("RESIDU.RES")))
      if (numbers(l).size() >= 8) res.push_back(numbers(l));
    if (dailyResiduals.empty()) dailyResiduals = res;
    ASSERT_EQ(res.size(), dailyResiduals.size());
    double worst = 0;
    for (std::size_t k = 0; k < res.size(); ++k)
      for (int j = 0; j < 3; ++j) worst = std::max(worst, std::fabs(res[k][5 + j] - dailyResiduals[k][5 + j]));
    EXPECT_LT(worst, 5e-3);
  }
}

// A spacing whose orbit file cannot number its records or count its epochs is refused
// before anything is computed, naming SPAC_SP3_TAB and the smallest spacing that fits
// (two days of observations: TABOUT numbers at most 99999 records from the midnight
// before the first arc, the SP3 header counts at most 9999999 epochs).
TEST_F(LowdynTimeAxis, ASpacingTooFineIsRefusedNamingTheSmallestThatFits) {
  struct Case {
    const char* file;
    const char* spacing;
    const char* minimum;
  };
  const Case cases[] = {{"CREATE_TABOUT", "1", "1.728035"},
                        {"CREATE_TABOUT", "1.5", "1.728035"},
                        {"CREATE_EPHFILE", "0.008", "0.017281"}};
  keplerFile(2881, 60.0, 0.0);
  if (HasFatalFailure() || IsSkipped()) return;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.spacing);
    fitKeys("OBS.SP3");
    keys[c.file] = {"1"};
    keys["SPAC_SP3_TAB"] = {c.spacing};
    std::filesystem::remove(path("TABOUT.TAB"));
    std::filesystem::remove(path("FIT.SP3"));
    resetModels();
    writeInput();
    clearOut();
    const int rc = run(LOWDYN);
    const std::string text = out() + tltest::readFile(path("LOWDYN.OUT"));
    EXPECT_EQ(1, rc) << text.substr(0, 3000);
    EXPECT_NE(std::string::npos, text.find("keyword \"SPAC_SP3_TAB\"")) << text.substr(0, 3000);
    EXPECT_NE(std::string::npos, text.find(std::string("MINIMUM: ") + c.minimum + " (SECONDS)")) << text.substr(0, 3000);
    EXPECT_FALSE(std::filesystem::exists(path("TABOUT.TAB")) && std::filesystem::file_size(path("TABOUT.TAB")) > 0);
    EXPECT_FALSE(std::filesystem::exists(path("FIT.SP3")));
  }
}

// Long arcs of real data: the Sentinel-3A file of 2018-12-24 to 2019-01-03 (60 s)
// in arcs of at most 6 days (NEW_ARC_AFTER 8640: 6 days and 3.1 days) and in one arc
// of 10 days (NEW_ARC_AFTER 20000), each computed to its end and fitted (EGM2008 to
// degree 30, Sun, Moon, tides, relativity, drag with its scale, radiation pressure,
// once-per-revolution accelerations; three iterations): 1.6 and 1.3 m per coordinate
// for the two arcs, 2.5 m for the ten days, where the constant drag scale no longer
// follows the atmosphere.  The sanitized build skips them (ten seconds of computing
// each in the normal build).
TEST_F(LowdynTimeAxis, ArcsOfManyDaysAreComputedToTheirEnd) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "ten days of a low orbit at degree 30 take the normal build's time";
#endif
  const std::string sp3 = tltest::sharedDataFile("sp3/principia_ssas3a20.b18358.e19003.DG_.sp3");
  if (sp3.empty()) GTEST_SKIP() << "no shared data (TL_SHARED_DATA)";
  struct Case {
    const char* after;
    std::vector<long> epochs;  // per arc
    double rms;                // cm, the largest of the arcs' RMS
  };
  const Case cases[] = {{"8640", {8641, 4468}, 250.0}, {"20000", {13109}, 400.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("NEW_ARC_AFTER ") + c.after);
    fitCentralField(1.0, 3);
    if (IsSkipped()) return;
    const std::string gen = tltest::sourceDir() + "/examples/root/GEN/";
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"CONST", gen + "CONST."}, {"DATUM", gen + "DATUM."}, {"POTCOE", gen + "EGM2008_70.POT"}, {"JPLEPH", TL_MODELS_DATA_DIR "/de200.eph"},
             {"PREFIL", sp3}, {"UPPER_N", "30"}, {"UPPER_M", "30"}, {"SUNGRAV", "1"}, {"MOONGRAV", "1"},
             {"TIDES", "1"}, {"GENREL", "1"}, {"RPR0", "1"}, {"AIRDRAG", "1"}, {"DRAG_AM_RATIO", "0.0085"},
             {"DRAG_COEFF_C", "2.2"}, {"DRAG_SOLAR", "67.3"}, {"DRAG_MAG", "3"}, {"RPR_AM_RATIO", "0.0085"},
             {"RPR_COEFF_C", "1.3"}, {"INTEGRATION_ORDER", "12"}, {"INITIAL_STEP", "120"}, {"MAXVEL", "1.0D-8"},
             {"INTEGRATION_ORDER_VAR", "12"}, {"STEP_VAR", "0.5"}, {"RMS_APRIORI", "0.01"}, {"SATNUM", "-99"},
             {"NEW_ARC_GAP", "60"}, {"NEW_ARC_AFTER", c.after}, {"ESTDRAG", "1"}, {"SC_DIRRAD", "0"},
             {"R_D_SINCOS", "1"}, {"S_Y_SINCOS", "1"}, {"W_X_SINCOS", "1"}, {"EOP_PA", "CORRECT"}})
      keys[k] = {v};
    resetModels();
    writeInput();
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(0, run(LOWDYN)) << out().substr(0, 3000) << tltest::readFile(path("LOWDYN.OUT")).substr(0, 3000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    const auto listing = linesOf(path("LOWDYN.OUT"));
    std::size_t k = 0;
    while (k < listing.size() && listing[k].find(" SUMMARY OF RUN") == std::string::npos) ++k;
    ASSERT_LT(k + 3 + c.epochs.size(), listing.size());
    for (std::size_t a = 0; a < c.epochs.size(); ++a) {
      const std::vector<double> row = numbers(listing[k + 4 + a].substr(0, 58));
      ASSERT_GE(row.size(), 5u) << listing[k + 4 + a];
      std::printf("NEW_ARC_AFTER %s, arc %zu: %ld epochs, RMS %.1f cm (%.0f s)\n", c.after, a + 1,
                  std::lround(row[2] / 3), row[4], seconds);
      EXPECT_EQ(static_cast<double>(a + 1), row[1]);
      EXPECT_EQ(3 * c.epochs[a], std::lround(row[2]));
      EXPECT_LT(row[4], c.rms);
    }
  }
}

}  // namespace
