// FITKEP's satellite mode on the example root's synthetic arc (GEN/SATOBS.DAT: 72
// observations of a two-body orbit from the three stations of GEN/FITKEP.CRD over 4
// hours, 0.5" noise, made by tools/fitkep_satobs.py with ERFA's models): automatic
// runs with the default distance table, the window giving the boundary epochs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "bnbndv.h"
#include "bnbvp.h"
#include "bnimp0.h"
#include "bnimpp.h"
#include "fitkep.h"
#include "fitkepfixture.h"
#include "programrun.h"
#include "scratch.h"

namespace {

constexpr double kTrueA = 26560000.0;  // semi-major axis of the simulated orbit (m)

class SatelliteRun : public fktest::Fixture {
 protected:
  static std::string pole() { return std::string(TL_MODELS_DATA_DIR) + "/pole.dat"; }
  static std::string gen(const std::string& f) { return tltest::sourceDir() + "/examples/root/GEN/" + f; }
  // Automatic run on the window 1 .. LAST; the improvement with the perturbations off
  // (the simulated orbit is a two-body orbit) on all observations (marks reset).
  int run(int last, const std::string& obsfil = gen("SATOBS.DAT")) {
    fresh();
    setKeys({{"CONST", gen("CONST.")}, {"POLE", pole()}, {"OBSFIL", obsfil}, {"COORD", gen("FITKEP.CRD")},
             {"DATUM", gen("DATUM.")}, {"ECCENT", ""}, {"JPLEPH", ""}, {"PLA_SAT", "SATELLITE"}, {"INC_OBLATE", "0"}, {"INC_MOON", "0"},
             {"INC_SUN", "0"}, {"INC_NSELE", "0"}, {"CIRC_THREE", "BOUNDARY_VALUE"},
             {"ANALYTICAL_NUMERICAL", "ANALYTICAL"}, {"PARABOLIC_SOLUTION", "0"}, {"AUTO_MODE", "1"},
             {"AUTO_FOBS", "1"}, {"AUTO_LOBS", std::to_string(last)}, {"AUTO_IMPRV", "1"}, {"AUTO_MARKS", "1"},
             {"AUTO_CIRC", "0"}, {"CCD_MODE", "0"}, {"RESIDU", "${D}/residu.dat"}, {"ELEFIL", "${D}/elefil.dat"},
             {"B_FUNC", "${D}/bfunc.dat"}});
    feed("");
    return tl::runProgram([] { tl::FITKEP(); });
  }
  double value(const std::string& label) const {
    const std::string c = console();
    const std::size_t p = c.rfind(label);
    return p == std::string::npos ? NAN : std::stod(c.substr(p + label.size(), 20));
  }
  bool ready() const {
    std::ifstream f(pole());
    return f.good();
  }
};

// The shipped file is what the tool makes from the pole file of the model tests.
TEST_F(SatelliteRun, ExampleFileIsReproducible) {
  if (!ready()) GTEST_SKIP() << "pole file not made";
  const std::string out = path("satobs.dat");
  const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/fitkep_satobs.py " + pole() + " " +
                          gen("FITKEP.CRD") + " " + out + " > /dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "python3 with ERFA (python3-erfa) absent";
  EXPECT_EQ(tltest::readHead(out), tltest::readHead(gen("SATOBS.DAT")));
}

// Windows of 5, 10 and 20 observations with the default table (250 to 70,000 km): the
// table runs through hyperbolic trial orbits and every run finds the minimum near
// 23,400 km and recovers the orbit.  A window of 40 (2 h 10 min, 65 degrees of arc)
// has no trial orbit from 14,500 km on and no root: refused, naming the boundary
// observations and the window.
TEST_F(SatelliteRun, DefaultTableRecoversTheOrbit) {
  if (!ready()) GTEST_SKIP() << "pole file not made";
  for (int last : {5, 10, 20}) {
    SCOPED_TRACE(last);
    const int status = run(last);
    const std::string c = console();
    ASSERT_EQ(status, 0) << c.substr(c.size() > 3000 ? c.size() - 3000 : 0);
    EXPECT_EQ(c.find("FAILED SOLVING KEPLER EQUATION"), std::string::npos);
    EXPECT_NE(c.find(" ROOT # 1 TOP. DIST. 1,2   233"), std::string::npos);
    EXPECT_NE(c.find(" # OBS         =  72"), std::string::npos);
    const double a = value(" A    =");
    std::printf("window 1-%d: a - a_true = %.1f m, RMS %.2f\"\n", last, a - kTrueA, value(" RMS           ="));
    EXPECT_NEAR(a, kTrueA, 1000.0);
    EXPECT_NEAR(value(" E    ="), 0.01, 1e-5);
    EXPECT_NEAR(value(" I    ="), 55.0, 1e-3);
    EXPECT_LT(value(" RMS           ="), 0.7);
    // A table distance whose second distance stays negative names that distance, the
    // one of the table line that follows.
    const std::string noConv = " ### SR BNBNDV: NO SATISFACTORY CONVERGENCE, RMS=";
    const std::string at = "                AT THE TABLE DISTANCE R=";
    for (std::size_t p = c.find(noConv); p != std::string::npos; p = c.find(noConv, p + 1)) {
      const std::size_t l2 = c.find('\n', p) + 1, row = c.find("\n R=", l2) + 4;
      ASSERT_EQ(c.compare(l2, at.size(), at), 0) << c.substr(p, 200);
      EXPECT_EQ(c.substr(l2 + at.size(), 15), c.substr(row, 15)) << c.substr(p, 200);
    }
  }
  EXPECT_EQ(run(40), 1);
  const std::string c = console();
  EXPECT_NE(c.find(" R=     14500.0 KM   NO SOLUTION"), std::string::npos);
  EXPECT_NE(c.find(" *** SR BNBNDV: NO ROOT FOUND\n                BOUNDARY OBSERVATIONS    1 AND   40, WINDOW    1 TO   40"),
            std::string::npos);
  // What makes a root, and the table the satellite was searched in.
  EXPECT_NE(c.find("A ROOT IS A MINIMUM OF THE TABLE'S RMS BELOW 200\" (100 TIMES 2\"), NOT AT ITS FIRST DISTANCE;\n"
                   "                THE TABLE RUNS FROM 250 TO 70000 KM IN STEPS OF 250 KM"),
            std::string::npos)
      << c.substr(c.size() - 1500);
}

// A record whose direction cannot be one (observation 3 of the example changed) ends
// the run before any orbit, naming the fault, the file, the line and the record, as
// for the MPC layout.
TEST_F(SatelliteRun, DirectionFieldsCheckedWhenRead) {
  if (!ready()) GTEST_SKIP() << "pole file not made";
  struct Case {
    int column;  // first column of the field (71 right ascension, 84 declination)
    const char* field;
    const char* fault;
  } cases[] = {{71, " 25.541164200", "RIGHT ASCENSION NOT BELOW 24 H"},
               {71, " 10.611642000", "RIGHT ASCENSION NOT BELOW 24 H (OR MINUTES"},
               {71, " -0.541164200", "RIGHT ASCENSION NOT BELOW 24 H"},
               {84, "  91.41199000", "DECLINATION BEYOND 90 DEGREES"},
               {84, " -41.70000000", "DECLINATION BEYOND 90 DEGREES (OR MINUTES"}};
  std::vector<std::string> records = tltest::splitLines(tltest::readHead(gen("SATOBS.DAT")));
  ASSERT_GT(records.size(), 20u);
  for (const Case& k : cases) {
    std::vector<std::string> changed(records.begin(), records.begin() + 20);
    changed[2].replace(k.column - 1, 13, k.field);
    std::string text;
    for (const std::string& r : changed) text += r + "\n";
    const std::string file = writeFile("satobs.dat", text);
    EXPECT_EQ(run(20, file), 1) << k.field;
    const std::string c = console();
    EXPECT_NE(c.find(" *** SR BNGOBS: OBSERVATION RECORD THAT CANNOT BE READ AS ITS LAYOUT: " + std::string(k.fault)),
              std::string::npos)
        << k.field << c.substr(c.size() > 2000 ? c.size() - 2000 : 0);
    EXPECT_NE(c.find("                KEYWORD   : OBSFIL\n                FILE NAME : " + file +
                     "\n                LINE      : 3\n                LINE TEXT : " + changed[2] + "\n"),
              std::string::npos)
        << k.field;
    EXPECT_EQ(c.find("TABLE START"), std::string::npos) << k.field;
  }
}

// Records changed as real files are damaged: cut short (outside and inside the window
// of the first orbit), repeated, or with an epoch outside the pole file.  A short
// record is skipped with a warning naming the file, the line and the record, and the
// orbit is that of the other 71 (the simulated a = 26,560 km, RMS about 0.5"); a repeat
// is warned of; an epoch outside the pole file ends the run naming the observation file
// and the record, without a field of asterisks.
TEST_F(SatelliteRun, RecordsReadByTheirColumns) {
  if (!ready()) GTEST_SKIP() << "pole file not made";
  std::vector<std::string> records = tltest::splitLines(tltest::readHead(gen("SATOBS.DAT")));
  while (!records.empty() && records.back().empty()) records.pop_back();
  ASSERT_EQ(records.size(), 72u);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::string>&)> change;
    int status, observations;
    std::vector<std::string> texts;  // on the console, in this order
  };
  const std::string file = path("satobs.dat");
  auto where = [&](int line, const std::string& rec, const std::string& epoch = "") {
    return "                KEYWORD   : OBSFIL\n                FILE NAME : " + file + "\n                LINE      : " +
           std::to_string(line) + "\n" + (epoch.empty() ? "" : "                EPOCH     : MJD" + epoch + "\n") +
           "                LINE TEXT : " + rec + "\n";
  };
  const std::string cut86 = records[49].substr(0, 86), cut92 = records[49].substr(0, 92);
  const std::string cut10 = records[9].substr(0, 86);
  auto epoch = [&](const char* field) {
    std::string r = records[2];
    r.replace(53, 17, field);
    return r;
  };
  const Case cases[] = {
      {"record 50 cut at column 86", [&](auto& r) { r[49] = cut86; }, 0, 71,
       {" ### SR BNGOBS: RECORD SHORTER THAN ITS 96 COLUMNS (86), OBSERVATION SKIPPED\n" + where(50, cut86)}},
      {"record 50 cut at column 92", [&](auto& r) { r[49] = cut92; }, 0, 71,
       {" ### SR BNGOBS: RECORD SHORTER THAN ITS 96 COLUMNS (92), OBSERVATION SKIPPED\n" + where(50, cut92)}},
      {"record 10 cut, inside the window", [&](auto& r) { r[9] = cut10; }, 0, 71,
       {" ### SR BNGOBS: RECORD SHORTER THAN ITS 96 COLUMNS (86), OBSERVATION SKIPPED\n" + where(10, cut10)}},
      {"record 30 repeated", [&](auto& r) { r.insert(r.begin() + 30, r[29]); }, 0, 73,
       {" ### SR BNGOBS: OBSERVATION 31 REPEATS THE STATION AND EPOCH OF OBSERVATION 30; BOTH ARE USED (MARK ONE)\n" +
        where(31, records[29])}},
      {"epoch MJD -1", [&](auto& r) { r[2] = epoch("     -1.000000000"); }, 1, 0,
       {" *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE POLE FILE (KEYWORD POLE)", where(3, epoch("     -1.000000000"), "       -1.000000")}},
      {"epoch MJD 0", [&](auto& r) { r[2] = epoch("      0.000000000"); }, 1, 0,
       {" *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE POLE FILE (KEYWORD POLE)", where(3, epoch("      0.000000000"), "        0.000000")}},
      {"epoch MJD 15020", [&](auto& r) { r[2] = epoch("  15020.000000000"); }, 1, 0,
       {" *** SR BNGOBS: OBSERVATION EPOCH OUTSIDE THE POLE FILE (KEYWORD POLE)",
        where(3, epoch("  15020.000000000"), "    15020.000000")}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
#ifdef TL_SANITIZED_BUILD
    // Under the sanitizers: one cut record, the repeat and one epoch outside the pole file.
    if (&k != &cases[0] && &k != &cases[3] && &k != &cases[4]) continue;
#endif
    std::vector<std::string> changed = records;
    k.change(changed);
    std::string text;
    for (const std::string& r : changed) text += r + "\n";
    writeFile("satobs.dat", text);
    const int status = run(20, file);
    const std::string c = console();
    ASSERT_EQ(status, k.status) << c.substr(c.size() > 3000 ? c.size() - 3000 : 0);
    std::size_t at = 0;
    for (const std::string& t : k.texts) {
      at = c.find(t, at);
      ASSERT_NE(at, std::string::npos) << t << c.substr(0, 4000);
    }
    EXPECT_EQ(c.find("****"), std::string::npos);
    if (k.status != 0) continue;
    EXPECT_NE(c.find(" # OBS         =  " + std::to_string(k.observations)), std::string::npos);
    EXPECT_NEAR(value(" A    ="), kTrueA, 200.0);
    EXPECT_LT(value(" RMS           ="), 0.7);
  }
}

// The listed epochs of the example: hours, minutes and seconds of the record's MJD
// rounded to the millisecond as a whole (whole milliseconds counted here), so that no
// time shows 60 seconds; the TIME INTERVAL of the observations used.
TEST_F(SatelliteRun, ListedEpochsAndTimeInterval) {
  if (!ready()) GTEST_SKIP() << "pole file not made";
  ASSERT_EQ(run(20), 0);
  std::vector<std::string> records = tltest::splitLines(tltest::readHead(gen("SATOBS.DAT")));
  const std::string c = console();
  int rows = 0;
  for (const std::string& l : tltest::splitLines(c)) {
    if (l.size() < 50 || l.compare(15, 8, "SYNTHETI") != 0) continue;
    const int n = std::stoi(l.substr(0, 4));
    ASSERT_LE(n, static_cast<int>(records.size()));
    const double mjd = std::stod(records[n - 1].substr(53, 17));
    const long long ms = std::llround((mjd - std::floor(mjd)) * 86400000.0) % 86400000LL;
    const int hh = std::stoi(l.substr(36, 4)), mm = std::stoi(l.substr(40, 3));
    const double ss = std::stod(l.substr(43, 7));
    EXPECT_LT(ss, 60.0) << l;
    EXPECT_EQ(std::llround(((hh * 60.0 + mm) * 60.0 + ss) * 1000.0), ms) << l;
    ++rows;
  }
  EXPECT_EQ(rows, 72);
  // The marks reset before the improvement: the interval of the 72 observations used.
  const double t1 = std::stod(records[0].substr(53, 17)), t72 = std::stod(records[71].substr(53, 17));
  EXPECT_NEAR(value(" TIME INTERVAL ="), (t72 - t1) * 86400.0, 0.002);
}

// The minor-planet example read in satellite mode: every record is reported as shorter
// than the satellite layout, with the whole record (its observatory code in columns
// 78-80 shown), and a file without a satellite observation ends the run.
TEST_F(SatelliteRun, MinorPlanetFileInSatelliteModeIsReportedWhole) {
  if (!ready()) GTEST_SKIP() << "pole file not made";
  fresh();
  setKeys({{"CONST", gen("CONST.")}, {"POLE", pole()}, {"OBSFIL", gen("11234.MPC")}, {"COORD", gen("FITKEP.CRD")},
           {"DATUM", gen("DATUM.")}, {"ECCENT", ""}, {"JPLEPH", ""}, {"PLA_SAT", "SATELLITE"}, {"INC_OBLATE", "0"}, {"INC_MOON", "0"},
           {"INC_SUN", "0"}, {"INC_NSELE", "0"}, {"CIRC_THREE", "BOUNDARY_VALUE"},
           {"ANALYTICAL_NUMERICAL", "ANALYTICAL"}, {"PARABOLIC_SOLUTION", "0"}, {"AUTO_MODE", "1"},
           {"AUTO_FOBS", "1"}, {"AUTO_LOBS", "20"}, {"AUTO_IMPRV", "1"}, {"AUTO_MARKS", "1"}, {"AUTO_CIRC", "0"},
           {"CCD_MODE", "0"}, {"RESIDU", "${D}/residu.dat"}, {"ELEFIL", "${D}/elefil.dat"},
           {"B_FUNC", "${D}/bfunc.dat"}});
  feed("");
  EXPECT_EQ(tl::runProgram([] { tl::FITKEP(); }), 1);
  const std::string c = console();
  std::vector<std::string> records = tltest::splitLines(tltest::readHead(gen("11234.MPC")));
  ASSERT_FALSE(records.empty());
  // An MPC record (80 columns) is shorter than the satellite layout's 96: skipped as such.
  EXPECT_NE(c.find(" ### SR BNGOBS: RECORD SHORTER THAN ITS 96 COLUMNS (80), OBSERVATION SKIPPED"),
            std::string::npos) << c;
  EXPECT_NE(c.find("LINE TEXT : " + records[0] + "\n"), std::string::npos) << c;
  EXPECT_NE(c.find(" *** SR BNGOBS: NO OBSERVATIONS FOUND IN THE OBSERVATION FILE"), std::string::npos);
}

}  // namespace
