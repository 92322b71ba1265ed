// LOWDYN's orbit determination from directions as observers give them: right
// ascensions and declinations made here with ERFA (IAU 2006/2000A celestial-to-
// terrestrial matrix with the IERS finals' pole and UT1, an implementation
// independent of the programs' IAU 1976/1980 models) from public precise orbits
// (GPS G05 of the CODE multi-GNSS day 2018-05-06, Sentinel-3A of CNES on
// 2018-12-25) seen from ILRS stations: the satellite at the epoch the light left it
// (light time iterated) from the station at the epoch of reception, neither
// aberration nor refraction, 0.5" of noise, every record above 15 degrees of
// elevation.  The fitted orbit at its osculation epoch is compared with the precise
// orbit it came from, and the same observations in station blocks or with
// their middle in station order fit to the same orbit and sigmas.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "anglefit.h"
#include "elements.h"
#include "lowdynrun.h"
#include "quoted.h"
#include "testdata.h"

#ifdef TL_HAVE_ERFA
#include "erfadirections.h"
#endif

using namespace tl;

#ifndef TL_HAVE_ERFA
TEST(LowdynDirections, NeedsErfa) { GTEST_SKIP() << "ERFA (liberfa-dev) absent"; }
#else
namespace {

using ldytest::linesOf;
using ldytest::numbers;
using namespace erfadir;

struct Satellite {
  const char* name;
  const char* sp3;
  const char* finals;
  const char* id;       // the SP3 satellite
  double startUtc;      // MJD of the first direction
  double hours;         // span of the directions
  double step;          // seconds between the directions of a station
  double limit;         // m: largest distance of the fitted orbit from the truth
  bool leo;
};

const Satellite SATELLITES[] = {
    {"G05", "sp3/principia_COD0MGXFIN_20181260000_01D_05M_ORB.SP3", "eop/finals_excerpt_cod2018126_GNSS.txt", "G05",
     58244.0 + 3600.0 / 86400.0, 12.0, 300.0, 30.0, false},
    {"Sentinel-3A", "sp3/principia_ssas3a20.b18358.e19003.DG_.sp3",
     "eop/finals_excerpt_s3a_ssas3a20_and_nga20342.txt", "L74", 58477.0 + 3600.0 / 86400.0, 8.0, 20.0, 30.0, true},
};

void PrintTo(const Satellite& s, std::ostream* os) { *os << s.name; }

class LowdynDirections : public LowdynRunTest, public ::testing::WithParamInterface<Satellite> {
 protected:
  Track truth;
  Eop eop;
  struct Record {
    int station;
    double utc;  // MJD
    std::string text;
  };
  std::vector<Record> records;  // in time order

  // The directions of S: every STEP seconds at each station above 15 degrees.
  void directions(const Satellite& s) {
    GaussNoise gauss(2018u);
    const int n = static_cast<int>(s.hours * 3600.0 / s.step);
    for (int k = 0; k <= n; ++k) {
      const double utc = s.startUtc + k * s.step / 86400.0, gps = utc + 18.0 / 86400.0;
      const Frame frame(eop, gps);
      const std::array<double, 3> xr = truth.at(gps);
      for (int st = 0; st < static_cast<int>(std::size(STATIONS)); ++st) {
        // Passed over at once when far below 15 degrees (Earth-fixed, without light time).
        double g[3];
        for (int c = 0; c < 3; ++c) g[c] = xr[c] - STATIONS[st].x[c];
        if ((g[0] * STATIONS[st].x[0] + g[1] * STATIONS[st].x[1] + g[2] * STATIONS[st].x[2]) /
                (std::hypot(g[0], g[1], g[2]) * std::hypot(STATIONS[st].x[0], STATIONS[st].x[1], STATIONS[st].x[2])) <
            std::sin(10.0 * M_PI / 180.0))
          continue;
        double d[3];
        const Emission satellite = [&](double tau, double x[3]) {
          const std::array<double, 3> xe = truth.at(gps - tau / 86400.0);
          frame.inertial(-tau, xe.data(), x);
        };
        if (!observe(frame, STATIONS[st].x, satellite, d)) continue;
        const std::string l = obsLine(STATIONS[st].name, s.name, utc, d, 0.5, gauss);
        records.push_back({st, utc, l});
      }
    }
  }

  // The keywords of the fit of S: the a-priori elements 1 km above the truth at the
  // first direction.
  void keywords(const Satellite& s, const std::string& pot) {
    const double t0 = s.startUtc + 18.0 / 86400.0;
    double r0[3], r1[3], r2[3], v[3];
    const std::array<double, 3> x0 = truth.at(t0), x1 = truth.at(t0 - 1.0 / 86400.0), x2 = truth.at(t0 + 1.0 / 86400.0);
    toInertial(eop, t0, x0.data(), r0);
    toInertial(eop, t0 - 1.0 / 86400.0, x1.data(), r1);
    toInertial(eop, t0 + 1.0 / 86400.0, x2.data(), r2);
    for (int c = 0; c < 3; ++c) v[c] = (r2[c] - r1[c]) / 2.0;
    double e[6];
    CONSTS.PI = M_PI;
    XYZELE(3.986004418e14, 0.0, r0, v, e[0], e[1], e[2], e[3], e[4], e[5]);
    const std::string ele =
        eleApr(t0, {e[0] + 1000.0, e[1], e[2] * 180 / M_PI, e[3] * 180 / M_PI, e[4] * 180 / M_PI, e[5]});
    const std::string crd = stationFile(std::vector<Station>(std::begin(STATIONS), std::end(STATIONS)));
    keys = {{"CONST", {tltest::sourceDir() + "/examples/root/GEN/CONST."}},
            {"DATUM", {tltest::sourceDir() + "/examples/root/GEN/DATUM."}},
            {"COORD", {file("STA.CRD", crd)}},
            {"ECCENT", {file("STA.ECC", "ECC\n---\nLOCAL GEODETIC DATUM: WGS - 84          OFFSETS:  G\n\nNUM\n---\n")}},
            {"ELEAPR", {file("ELE.APR", ele)}}, {"OBSFIL", {"OBS.DAT"}},
            {"POLE", {"pole.dat"}}, {"JPLEPH", {TL_MODELS_DATA_DIR "/de200.eph"}}, {"POTCOE", {pot}},
            {"SYSODEF", {"0"}}, {"SYSOUT", {"LOWDYN.OUT"}}, {"ERRMRG", {"1"}},
            {"RESIDU", {"RESIDU.RES"}}, {"RESPPD", {"RESPPD.RES"}}, {"STOCHP", {""}},
            {"SATTYP", {s.leo ? "LEO" : "GPS/GLONASS"}}, {"BOOK_VANTREL", {"0"}}, {"EPHORB", {"ORBIT_DET(ANGLES)"}},
            {"TABSP3", {"SP3"}}, {"SATNUM", {"1"}}, {"EOP_PA", {"CORRECT"}}, {"UPPER_N", {s.leo ? "40" : "12"}},
            {"UPPER_M", {s.leo ? "40" : "12"}}, {"POT_EST", {"0"}},
            {"SUNGRAV", {"1"}}, {"MOONGRAV", {"1"}}, {"TIDES", {"1"}}, {"GENREL", {"1"}}, {"NGR_ACC", {"0"}},
            {"RPR0", {"1"}}, {"ROCKIV", {"0"}}, {"AIRDRAG", {s.leo ? "1" : "0"}}, {"ALBEDO", {"0"}},
            {"DRAG_AM_RATIO", {s.leo ? "0.0085" : "0"}}, {"DRAG_COEFF_C", {"2.2"}}, {"DRAG_SOLAR", {"67.3"}},
            {"DRAG_MAG", {"3"}}, {"RPR_AM_RATIO", {s.leo ? "0.0085" : "0.02"}}, {"RPR_COEFF_C", {"1.3"}},
            {"INTEGRATION_ORDER", {"12"}}, {"INITIAL_STEP", {s.leo ? "120" : "600"}}, {"ITER_STEP", {"3"}},
            {"MAXVEL", {"1.0D-8"}}, {"INTEGRATION_ORDER_VAR", {"8"}}, {"STEP_VAR", {"1"}}, {"RMS_APRIORI", {"1"}},
            {"NUM_ITER_ODET", {"4"}}, {"NEW_ARC_GAP", {"1440"}}, {"NEW_ARC_AFTER", {"1440"}}, {"SCREEN_OBS", {"0"}},
            {"OFF_ACC", {"0"}}, {"SCL_ACC", {"0"}}, {"ESTDRAG", {s.leo ? "1" : "0"}}, {"SC_DIRRAD", {"1"}},
            {"OFFSET_ESTIMATE", {"0"}}, {"NEW_OFFSET_GAP", {"600"}}, {"RSW_DYX", {"RSW"}}, {"R_D", {"0"}},
            {"S_Y", {"0"}}, {"W_X", {"0"}}, {"R_D_SINCOS", {"0"}}, {"S_Y_SINCOS", {"0"}}, {"W_X_SINCOS", {"0"}},
            {"STOPUL", {"0"}}, {"STOCH_MAN", {"0"}}, {"CREATE_STD", {"0"}}, {"CREATE_TABOUT", {"0"}},
            {"CREATE_EPHFILE", {"0"}},
            {"OTIDES", {""}}};
    writeInput();
  }

  void observations(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l;
    std::ofstream(path("OBS.DAT")) << text;
  }

  // The distance (m) of the listed osculating orbit at its epoch (the first direction,
  // GPS time) from the truth, both geocentric inertial (the listing's frame, the
  // mean equator of J2000.0 of the IAU 1976/1980 models, and ERFA's GCRS differ by
  // milliarcseconds: metres at most).
  double distanceAtOsculation(const std::string& all) const {
    double x[3];
    listedPosition(all, x);
    const double tosc = records.front().utc + 18.0 / 86400.0;
    const std::array<double, 3> xf = truth.at(tosc);
    double t[3];
    toInertial(eop, tosc, xf.data(), t);
    return std::hypot(x[0] - t[0], x[1] - t[1], x[2] - t[2]);
  }

  // The orbit and parameter blocks of the listing (elements, dynamical parameters
  // and their sigmas) up to the correlations.
  std::string orbitBlock() const { return erfadir::orbitBlock(tltest::readFile(path("LOWDYN.OUT"))); }
};

TEST_P(LowdynDirections, FitsTheOrbitTheDirectionsCameFromInAnyOrder) {
#ifdef TL_SANITIZED_BUILD
  GTEST_SKIP() << "the fits are left to the normal build";
#endif
  const Satellite& s = GetParam();
  TL_SHARED_FILE_OR_SKIP(sp3, s.sp3);
  TL_SHARED_FILE_OR_SKIP(finals, s.finals);
  TL_SHARED_FILE_OR_SKIP(gfc, "gravity/EGM2008_90.gfc");
  if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat") || !std::filesystem::exists(TL_MODELS_DATA_DIR "/de200.eph"))
    GTEST_SKIP() << "no pole or DE200 file (tools/make-test-data.sh)";
  std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"));
  const std::string degree = s.leo ? "40" : "12";
  const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/icgem2potcoe.py " + gfc + " " +
                          path("EGM.POT") + " " + degree + " 2>/dev/null";
  ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
  truth = readSp3(sp3, s.id);
  eop = readFinals(finals);
  ASSERT_GT(truth.t.size(), 20u);
  directions(s);
  keywords(s, "EGM.POT");

  // In time order: the orbit within LIMIT of the truth.
  std::vector<std::string> timeOrder;
  for (const Record& r : records) timeOrder.push_back(r.text);
  observations(timeOrder);
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::string all = tltest::readFile(path("LOWDYN.OUT"));
  const std::size_t at = all.find(" SAT   1 : RMS=");
  ASSERT_NE(std::string::npos, at) << all;
  const double rms = std::stod(all.substr(at + 15, 7));
  const double distance = distanceAtOsculation(all);
  std::printf("%s: %zu directions with light time, RMS %.2f\", fitted orbit %.1f m from the truth at its "
              "osculation epoch; %.1f s\n",
              s.name, records.size(), rms, distance, seconds);
  EXPECT_LT(distance, s.limit) << all;
  EXPECT_LT(rms, 0.6);
  const std::string reference = orbitBlock();
  ASSERT_FALSE(reference.empty());
  // The radiation-pressure scale (and the drag scale of the low satellite) adjusted:
  // a sigma of a fraction, never the 1e-10 of a parameter held at its a-priori value.
  for (const char* p : {" PARAMETER = DRP  VALUE =", " PARAMETER = AD  VALUE ="}) {
    if (!s.leo && std::string(p).find("AD") != std::string::npos) continue;
    const std::size_t k = reference.find(p);
    ASSERT_NE(std::string::npos, k) << p << "\n" << reference;
    const std::size_t pm = reference.find("+-", k);
    std::string sigma = reference.substr(pm + 2, 12);
    for (char& c : sigma)
      if (c == 'D') c = 'E';
    EXPECT_GT(std::stod(sigma), 1.0e-4) << reference.substr(k, 60);
  }

  // In station blocks (as `sort -s -k1,1` gives) and with only the middle in station
  // order: the same orbit and sigmas.
  std::vector<std::string> blocks, middle;
  for (std::size_t st = 0; st < std::size(STATIONS); ++st)
    for (const Record& r : records)
      if (r.station == static_cast<int>(st)) blocks.push_back(r.text);
  middle.push_back(records.front().text);
  for (std::size_t st = 0; st < std::size(STATIONS); ++st)
    for (std::size_t k = 1; k + 1 < records.size(); ++k)
      if (records[k].station == static_cast<int>(st)) middle.push_back(records[k].text);
  middle.push_back(records.back().text);
  for (const auto& [name, lines] : {std::pair<const char*, const std::vector<std::string>&>{"station blocks", blocks},
                                    {"middle in station order", middle}}) {
    SCOPED_TRACE(name);
    resetModels();
    CONSTS.reset();
    clearOut();
    observations(lines);
    ASSERT_EQ(0, run(LOWDYN)) << out();
    EXPECT_EQ(reference, orbitBlock());
    EXPECT_NE(std::string::npos, tltest::readFile(path("LOWDYN.OUT")).find("OBSERVATIONS NOT IN TIME ORDER"));
  }
}

INSTANTIATE_TEST_SUITE_P(Satellites, LowdynDirections, ::testing::ValuesIn(SATELLITES),
                         [](const ::testing::TestParamInfo<Satellite>& i) {
                           return std::string(i.param.name[0] == 'G' ? "G05" : "Sentinel3A");
                         });


// Fits from a circular or equatorial a-priori orbit: directions made here of a
// two-body orbit (the central field, the truth solved from Kepler's equation in the
// test, inertial frame GCRS) from stations turned with ERFA as above, light time
// iterated, over four hours; LOWDYN fits them in the central field from a-priori
// elements that are the truth's but for a circular (and equatorial) orbit, or with
// the perigee turned by 180 degrees (the fit crosses e = 0).  Every fit ends within
// 20 m of the truth at the osculation epoch, listing e >= 0, an inclination >= 0 and
// no standard deviation of 0, and an angle the data leave open named as such; one cut
// short after its first iteration is named as not converged.
struct SingularCase {
  const char* name;
  double a, e, incl, node, per;  // truth (m, degrees)
  double eApr, inclApr, perApr;  // a-priori eccentricity, inclination and perigee (degrees)
  bool equatorialStations;       // stations near the equator, else the ILRS ones
  double noise;                  // arcseconds
  const char* open;              // the line of an element left open, or null: none
  const char* reason;            // what that line says instead of a standard deviation
  int iterations = 5;            // NUM_ITER_ODET
};

const SingularCase SINGULAR[] = {
    {"EquatorialCircularApriori", 7578000.0, 0.0013, 0.0002, 208.56, 30.0, 0.0, 0.0002, 0.0, true, 0.5, nullptr, nullptr},
    {"EquatorialCircularAprioriNoiseFree", 7578000.0, 0.0013, 0.0002, 208.56, 30.0, 0.0, 0.0002, 0.0, true, 0.0,
     nullptr, nullptr},
    {"EquatorialAprioriEAndIZero", 7578000.0, 0.0013, 0.0002, 208.56, 30.0, 0.0, 0.0, 0.0, true, 0.5, nullptr, nullptr},
    {"SunSynchronousCircularApriori", 7078000.0, 0.0012, 98.2, 75.0, 60.0, 0.0, 98.2, 0.0, false, 0.5, nullptr, nullptr},
    {"SunSynchronousCircularAprioriNoiseFree", 7078000.0, 0.0012, 98.2, 75.0, 60.0, 0.0, 98.2, 0.0, false, 0.0,
     nullptr, nullptr},
    {"SunSynchronousCrossingEZero", 7078000.0, 0.0012, 98.2, 75.0, 60.0, 0.0015, 98.2, 240.0, false, 0.5, nullptr, nullptr},
    {"SunSynchronousCircular", 7078000.0, 0.0, 98.2, 75.0, 0.0, 0.0, 98.2, 0.0, false, 0.5,
     " ARG OF PERIGEE   =", "NOT DETERMINED: NO PERIGEE, ECCENTRICITY NOT DISTINGUISHABLE FROM 0"},
    {"SunSynchronousOneIteration", 7078000.0, 0.0012, 98.2, 75.0, 60.0, 0.0, 98.2, 0.0, false, 0.5, nullptr, nullptr, 1},
};

void PrintTo(const SingularCase& c, std::ostream* os) { *os << c.name; }

// Stations within 6 degrees of the equator (spherical Earth, m).
std::vector<Station> equatorialStations() {
  static const struct {
    const char* name;
    double lat, lon;
  } sites[] = {{"KOUROU", 5.25, -52.8}, {"MALINDI", -3.0, 40.2}, {"SINGAPORE", 1.3, 103.8}, {"NAURU", -0.5, 166.9},
               {"QUITO", -0.2, -78.5},   {"LIBREVILLE", 0.4, 9.45}, {"PONTIANAK", 0.0, 109.3}, {"GALAPAGOS", -0.9, -89.6}};
  std::vector<Station> out;
  for (const auto& s : sites) {
    const double r = 6378137.0, la = s.lat * M_PI / 180.0, lo = s.lon * M_PI / 180.0;
    out.push_back({s.name, {r * std::cos(la) * std::cos(lo), r * std::cos(la) * std::sin(lo), r * std::sin(la)}});
  }
  return out;
}

class LowdynSingularApriori : public LowdynRunTest, public ::testing::WithParamInterface<SingularCase> {
 protected:
  Eop eop;
  double t0 = 0;  // MJD GPS time of the first direction: the perigee passage of the truth

  // The truth's inertial position at T (MJD, GPS time).
  void truth(const SingularCase& c, double t, double x[3]) const { Kepler{c.a, c.e, c.incl, c.node, c.per, t0}.at(t, x); }
};

TEST_P(LowdynSingularApriori, ConvergesToTheObservedOrbit) {
  const SingularCase& c = GetParam();
#ifdef TL_SANITIZED_BUILD
  if (std::string(c.name) != "SunSynchronousCircular") GTEST_SKIP() << "one case is left to the sanitizers";
#endif
  TL_SHARED_FILE_OR_SKIP(finals, "eop/finals_excerpt_s3a_ssas3a20_and_nga20342.txt");
  if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file (tools/make-test-data.sh)";
  std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"));
  eop = readFinals(finals);
  const double startUtc = 58477.0 + 3600.0 / 86400.0, hours = 4.0, step = 10.0;
  t0 = startUtc + 18.0 / 86400.0;
  const std::vector<Station> stations =
      c.equatorialStations ? equatorialStations() : std::vector<Station>(std::begin(STATIONS), std::end(STATIONS));
  GaussNoise gauss(86u);
  std::string obs;
  int count = 0;
  for (int k = 0; k <= static_cast<int>(hours * 3600.0 / step); ++k) {
    const double utc = startUtc + k * step / 86400.0, gps = utc + 18.0 / 86400.0;
    const Frame frame(eop, gps);
    for (const Station& st : stations) {
      double d[3];
      if (!observe(frame, st.x, [&](double tau, double x[3]) { truth(c, gps - tau / 86400.0, x); }, d)) continue;
      obs += obsLine(st.name, "LEO", utc, d, c.noise, gauss);
      ++count;
    }
  }
  ASSERT_GT(count, 100);
  std::ofstream(path("OBS.DAT")) << obs;
  // A-priori elements at T0: the truth's a and node, the case's e, i and perigee, the
  // perigee passage that keeps the truth's argument of latitude (e = 0: mean anomaly
  // = argument of latitude - perigee).
  const double n = std::sqrt(kGm / (c.a * c.a * c.a));
  double x0[3];
  truth(c, t0, x0);
  const double deg = M_PI / 180.0, o = c.node * deg, ic = c.incl * deg;
  const double uTrue = std::atan2(-x0[0] * std::sin(o) * std::cos(ic) + x0[1] * std::cos(o) * std::cos(ic) + x0[2] * std::sin(ic),
                                  x0[0] * std::cos(o) + x0[1] * std::sin(o));
  // With i = 0 the node is 0 and the argument of latitude the truth's longitude.
  const double nodeApr = c.inclApr == 0 ? 0.0 : c.node, uApr = c.inclApr == 0 ? uTrue + o : uTrue;
  const double mApr = std::remainder(uApr - c.perApr * deg, 2 * M_PI);
  keys = centralFieldKeys(file("STA.CRD", stationFile(stations)),
                          file("ELE.APR", eleApr(t0, {c.a, c.eApr, c.inclApr, nodeApr, c.perApr, -mApr / n})),
                          c.iterations);
  writeInput();
  const int rc = run(LOWDYN);
  const std::string all = tltest::readFile(path("LOWDYN.OUT"));
  ASSERT_EQ(0, rc) << out() << all;
  const std::string block = orbitBlock(all);
  ASSERT_FALSE(block.empty()) << all;
  const double e = listed(block, " ECCENTRICITY     ="), i = listed(block, " INCLINATION      =") * deg,
               node = listed(block, " R.A. OF NODE     =") * deg, w = listed(block, " ARG OF PERIGEE   =") * deg,
               u = listed(block, " ARG OF LAT AT T0 =") * deg, tosc = listed(block, " OSCULATION EPOCH =");
  double x[3];
  listedPosition(block, x);
  double xt[3];
  truth(c, tosc, xt);
  const double distance = std::hypot(x[0] - xt[0], x[1] - xt[1], x[2] - xt[2]);
  std::printf("%s: %d directions, e %.7f, i %.7f deg, %.2f m from the truth\n", c.name, count, e, i / deg, distance);
  // One iteration from 10 km off leaves the orbit some 100 m from the truth: a fit that
  // has not converged, told so in the program output and in the message file.
  const std::string messages = tltest::readFile(path("LOWDYN.ERR"));
  const char* warning = " ### PGM LOWDYN: ARC   1 OF SATELLITE   1 HAS NOT CONVERGED IN";
  if (c.iterations == 1) {
    EXPECT_NE(std::string::npos, all.find(warning)) << all;
    EXPECT_NE(std::string::npos, messages.find(warning)) << messages;
  } else {
    EXPECT_LT(distance, 20.0) << block;
    EXPECT_EQ(std::string::npos, all.find("NOT CONVERGED")) << all;
    EXPECT_EQ(std::string::npos, messages.find("NOT CONVERGED")) << messages;
  }
  EXPECT_GE(e, 0.0) << block;
  EXPECT_GE(i, 0.0) << block;
  EXPECT_NEAR(c.e, e, 3e-4) << block;
  // Angles with all their digits: a perigee improvement of 1e12 rad (a column of the
  // elements' normal equations that vanishes at e = 0) once left the perigee and the
  // argument of latitude on multiples of 1/128 degree, a kilometre along the orbit.
  for (double angle : {node, w, u}) EXPECT_NE(0.0, std::fmod(angle / deg * 128.0, 1.0)) << block;
  EXPECT_EQ(std::string::npos, block.find("+- 0.000000000")) << block;
  EXPECT_EQ(std::string::npos, block.find("+-0.0000000000")) << block;
  // An orbit 0.0002 degrees from the equator (26 m out of the plane) has a node, one
  // with an eccentricity of 0.0012 a perigee; a circular one none.
  if (c.open) {
    const std::size_t k = block.find(c.open);
    ASSERT_NE(std::string::npos, k) << block;
    const std::string line = block.substr(k, block.find('\n', k) - k);
    EXPECT_NE(std::string::npos, line.find(c.reason)) << line;
    EXPECT_EQ(std::string::npos, line.find("+-")) << line;
    EXPECT_EQ(block.find("NOT DETERMINED"), block.rfind("NOT DETERMINED")) << block;  // that one only
  } else {
    EXPECT_EQ(std::string::npos, block.find("NOT DETERMINED")) << block;
  }
}

INSTANTIATE_TEST_SUITE_P(Orbits, LowdynSingularApriori, ::testing::ValuesIn(SINGULAR),
                         [](const ::testing::TestParamInfo<SingularCase>& i) { return std::string(i.param.name); });

}  // namespace
#endif

// The example's GEN/SATOBS.DAT (tools/fitkep_satobs.py: 72 directions with light time
// of a two-body orbit, 0.5" of noise, over 4 hours from three stations) fitted in the
// central field from the elements that made it: every element within 3 sigmas of them.
class LowdynExampleDirections : public LowdynRunTest {};

TEST_F(LowdynExampleDirections, FitsTheGeneratingElements) {
  if (!std::filesystem::exists(TL_MODELS_DATA_DIR "/pole.dat")) GTEST_SKIP() << "no pole file (tools/make-test-data.sh)";
  std::filesystem::copy_file(TL_MODELS_DATA_DIR "/pole.dat", path("pole.dat"));
  const std::string gen = tltest::sourceDir() + "/examples/root/GEN/";
  // The generating orbit (tools/fitkep_satobs.py): a, e, i, node, perigee, perigee
  // passage at UTC MJD 58000.70, GPS time 18 s later.
  const double deg = M_PI / 180.0, gm = 3.986004418e14, tper = 58000.70 + 18.0 / 86400.0;
  const double truth[5] = {26560000.0, 0.01, 55.0, 120.0, 30.0};
  keys = anglefit::centralFieldKeys(
      gen + "FITKEP.CRD",
      file("ELE.APR", anglefit::eleApr(tper, {truth[0], truth[1], truth[2], truth[3], truth[4], 0.0})), 4);
  keys["OBSFIL"] = {gen + "SATOBS.DAT"};
  keys["ERRMRG"] = {"1"};
  keys["SATTYP"] = {"GPS/GLONASS"};
  keys["EOP_PA"] = {"NONE"};
  keys["INITIAL_STEP"] = {"600"};
  writeInput();
  ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT"));
  const std::string all = tltest::readFile(path("LOWDYN.OUT"));
  // The value of the listing's line LABEL and its sigma (after "+-").
  auto row = [&](const char* label) {
    std::vector<double> v;
    const std::size_t at = all.rfind(label);
    if (at == std::string::npos) return v;
    const std::size_t from = at + std::string(label).size();
    const std::string text = all.substr(from, all.find('\n', from) - from);
    v.push_back(std::strtod(text.c_str(), nullptr));
    const std::size_t pm = text.find("+-");
    if (pm != std::string::npos) v.push_back(std::strtod(text.c_str() + pm + 2, nullptr));
    return v;
  };
  const std::vector<double> epoch = row(" OSCULATION EPOCH ="), a = row(" SEMIMAJOR AXIS   ="),
                            e = row(" ECCENTRICITY     ="), i = row(" INCLINATION      ="),
                            node = row(" R.A. OF NODE     ="), per = row(" ARG OF PERIGEE   ="),
                            u0 = row(" ARG OF LAT AT T0 =");
  ASSERT_TRUE(epoch.size() == 1 && a.size() >= 2 && e.size() >= 2 && i.size() >= 2 && node.size() >= 2 &&
              per.size() >= 2 && u0.size() >= 2)
      << all;
  // The argument of latitude of the generating orbit at the osculation epoch.
  const double n = std::sqrt(gm / std::pow(truth[0], 3)), m = n * (epoch[0] - tper) * 86400.0;
  double E = m;
  for (int k = 0; k < 30; ++k) E = m + truth[1] * std::sin(E);
  const double v = 2 * std::atan2(std::sqrt(1 + truth[1]) * std::sin(E / 2), std::sqrt(1 - truth[1]) * std::cos(E / 2));
  const double uTrue = std::fmod(v / deg + truth[4] + 720.0, 360.0);
  const double du = std::remainder(u0[0] - uTrue, 360.0);
  std::printf("GEN/SATOBS.DAT in LOWDYN: a %+.1f m (sigma %.1f), e %+.2e (%.1e), i %+.2e (%.1e), node %+.2e (%.1e), "
              "u0 %+.2e deg (%.1e)\n",
              a[0] - truth[0], a[1], e[0] - truth[1], e[1], i[0] - truth[2], i[1], node[0] - truth[3], node[1], du,
              u0[1]);
  EXPECT_LT(std::fabs(a[0] - truth[0]), 3 * a[1]);
  EXPECT_TRUE(tltest::pageQuotes("README.md", tltest::quote("gives both programs a = %.0f ± %.0f m", a[0], a[1])));
  EXPECT_LT(std::fabs(e[0] - truth[1]), 3 * e[1]);
  EXPECT_LT(std::fabs(i[0] - truth[2]), 3 * i[1]);
  EXPECT_LT(std::fabs(std::remainder(node[0] - truth[3], 360.0)), 3 * node[1]);
  EXPECT_LT(std::fabs(std::remainder(per[0] - truth[4], 360.0)), 3 * per[1]);
  EXPECT_LT(std::fabs(du), 3 * u0[1]);
}
