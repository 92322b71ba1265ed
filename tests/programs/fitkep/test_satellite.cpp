// FITKEP's satellite mode on the example root's synthetic arc (GEN/SATOBS.DAT: 72
// observations of a two-body orbit from the three stations of GEN/FITKEP.CRD over 4
// hours, 0.5" noise, made by tools/fitkep_satobs.py with ERFA's models): automatic
// runs with the default distance table, the window giving the boundary epochs.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
  void fresh() {
    resetAll();
    out_.str("");
    tl::FileUnits::instance().setConsole(&in_, &out_);
    tl::bnbvpState().reset();
    tl::bnbndvState().reset();
    tl::bnimppState().reset();
    tl::bnimp0State().reset();
  }
  static std::string pole() { return std::string(TL_MODELS_DATA_DIR) + "/pole.dat"; }
  static std::string gen(const std::string& f) { return tltest::sourceDir() + "/examples/root/GEN/" + f; }
  // Automatic run on the window 1 .. LAST; the improvement with the perturbations off
  // (the simulated orbit is a two-body orbit) on all observations (marks reset).
  int run(int last, const std::string& obsfil = gen("SATOBS.DAT")) {
    fresh();
    setKeys({{"CONST", gen("CONST.")}, {"POLE", pole()}, {"OBSFIL", obsfil}, {"COORD", gen("FITKEP.CRD")},
             {"DATUM", gen("DATUM.")}, {"PLA_SAT", "SATELLITE"}, {"INC_OBLATE", "0"}, {"INC_MOON", "0"},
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
    const std::string noConv = " *** SR BNBNDV: NO SATISFACTORY CONVERGENCE, RMS=";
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

// The minor-planet example read in satellite mode: every record is reported as a
// reading error with the whole record (its observatory code in columns 78-80 shown),
// and a file without a satellite observation ends the run.
TEST_F(SatelliteRun, MinorPlanetFileInSatelliteModeIsReportedWhole) {
  if (!ready()) GTEST_SKIP() << "pole file not made";
  fresh();
  setKeys({{"CONST", gen("CONST.")}, {"POLE", pole()}, {"OBSFIL", gen("11234.MPC")}, {"COORD", gen("FITKEP.CRD")},
           {"DATUM", gen("DATUM.")}, {"PLA_SAT", "SATELLITE"}, {"INC_OBLATE", "0"}, {"INC_MOON", "0"},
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
  EXPECT_NE(c.find(" 1: READING ERROR, OBSERVATION SKIPPED\n      " + records[0] + "\n"), std::string::npos) << c;
  EXPECT_NE(c.find(" *** SR BNGOBS: NO OBSERVATIONS FOUND IN THE OBSERVATION FILE"), std::string::npos);
}

}  // namespace
