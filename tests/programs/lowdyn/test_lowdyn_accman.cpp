// The example day of Sentinel-3A with the accelerometer and manoeuvre files of the
// example root (GEN/S3A.ACC, GEN/S3A.MAN, named through MISCFIL): pulses at the
// manoeuvre, the accelerometer's bias taken back by the offsets, and files that
// cover the arc in part or not at all, which are named.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lowdyn.h"
#include "lowdynrun.h"
#include "testdata.h"

using namespace tl;

namespace {

const std::string TOOL = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/synthetic_accman.py ";

class LowdynAccman : public LowdynRunTest {
 protected:
  // The value printed after "PARAMETER = NAME  VALUE =" (NaN when missing).
  double parameter(const std::string& name) const {
    const std::string key = " PARAMETER = " + name + "  VALUE =";
    const auto at = listing.rfind(key);
    if (at == std::string::npos) return std::nan("");
    std::string v = listing.substr(at + key.size(), 12);
    for (char& c : v)
      if (c == 'D') c = 'E';
    return std::atof(v.c_str());
  }
  // Accelerometer data on (the models are not read) and their offsets estimated; the
  // drag scale of the example stays asked for.
  static std::vector<std::pair<std::string, std::string>> accelerometerOn() {
    return {{"NGR_ACC 1  \"0\"", "NGR_ACC 1  \"1\""}, {"OFF_ACC 1  \"0\"", "OFF_ACC 1  \"1\""}};
  }
};

// The shipped files are those the tool writes with its defaults.
TEST(ExampleAccman, ShippedFilesAreTheToolsOutput) {
  const std::filesystem::path dir = tltest::makeTestDir("tl_accman_");
  for (const char* kind : {"acc", "man"}) {
    const std::string name = std::string("S3A.") + (kind[0] == 'a' ? "ACC" : "MAN");
    const std::string made = (dir / name).string();
    ASSERT_EQ(0, std::system((TOOL + kind + " " + made).c_str())) << kind;
    EXPECT_EQ(tltest::readFile(tltest::sourceDir() + "/examples/root/GEN/" + name), tltest::readFile(made)) << name;
  }
  tltest::removeTestDir(dir);
}

// Pulses at the manoeuvre of GEN/S3A.MAN (2018-12-25 10:30): three pulses, R, S and
// W, at its epoch in STOCHP, and the fit as good as without them.
TEST_F(LowdynAccman, ExampleDayWithPulsesAtTheManoeuvre) {
  const int rc = runExample({{"STOPUL 1  \"0\"", "STOPUL 1  \"1\""}, {"STOCH_MAN 1  \"0\"", "STOCH_MAN 1  \"1\""}});
  if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
  ASSERT_EQ(0, rc) << messages;
  const std::string pulses = tltest::readFile(path("OUT/LOWDYN.STO"));
  std::istringstream in(pulses);
  std::string line;
  int at = 0, lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    if (line.find("58477.437500") != std::string::npos) ++at;
  }
  EXPECT_EQ(3, at) << pulses;
  EXPECT_EQ(3, lines) << pulses;
  EXPECT_NE(std::string::npos, listing.find("RMS=   0.0")) << listing;
}

// GEN/S3A.ACC reads a bias of R 0.0010, S -0.0020 and, against the orbit normal,
// 0.0015 mm/s**2 and nothing else: the offsets take it back (1e-3 m/s**2 per mm/s**2),
// the third with the sign of the orbit normal.  What is left over is the real
// non-gravitational force of the satellite, a few 1e-8 m/s**2, which the file does
// not hold.  The file covers the arc: no air drag is computed, and the drag scale of
// the example's ESTDRAG 1 is not estimated, which is said.
TEST_F(LowdynAccman, ExampleDayRecoversTheAccelerometerBias) {
  const int rc = runExample(accelerometerOn());
  if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
  ASSERT_EQ(0, rc) << messages;
  EXPECT_NE(std::string::npos, messages.find(" ### PGM LOWDYN: ESTDRAG 1 NOT USED: THE ACCELEROMETER DATA (NGR_ACC 1) "
                                             "COVER EVERY ARC,"))
      << messages;
  EXPECT_EQ(std::string::npos, listing.find("PARAMETER = AD")) << listing;
  EXPECT_NEAR(-1.0e-6, parameter("AO 1"), 5e-8) << listing;
  EXPECT_NEAR(2.0e-6, parameter("AO 2"), 5e-8) << listing;
  EXPECT_NEAR(1.5e-6, parameter("AO 3"), 5e-8) << listing;
  EXPECT_EQ(std::string::npos, messages.find("ACCCOV")) << messages;
}

// A file that covers the first half of the day, and one 77 days before it: the run
// goes on with air drag and albedo in their place, and says where.
TEST_F(LowdynAccman, AccelerometerFilesThatDoNotCoverTheArcAreNamed) {
  const struct {
    const char* what;
    const char* range;
    const char* headline;
    const char* span;
  } cases[] = {
      {"first half", "--start 58476.875 --end 58477.5", "ACCELEROMETER DATA COVER ONLY PART OF ARC 1 OF SATELLITE 974",
       "FROM MJD 58477.500000 TO 58477.999780"},
      {"77 days before", "--start 58400 --end 58401", "NO ACCELEROMETER DATA FOR ARC 1 OF SATELLITE 974",
       "RECORDS: MJD 58400.000000 TO 58401.000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(0, std::system((TOOL + "acc " + path("S3A.ACC") + " " + c.range).c_str()));
    std::vector<std::pair<std::string, std::string>> changes = accelerometerOn();
    changes.push_back({"MISCFIL_PTH_COL_2 1  \".\"", "MISCFIL_PTH_COL_2 1  \"./\""});
    changes.push_back({"NUM_ITER_ODET 1  \"4\"", "NUM_ITER_ODET 1  \"1\""});
    const int rc = runExample(changes);
    if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
    ASSERT_EQ(0, rc) << messages;
    const std::string b16(16, ' ');
    for (const std::string& text : {" ### SR ACCCOV: " + std::string(c.headline), b16 + "FILE NAME : ./S3A.ACC",
                                    b16 + "AIR DRAG (MSISE-90) AND EARTH ALBEDO STAND IN FOR THE DATA",
                                    std::string(c.span)})
      EXPECT_NE(std::string::npos, messages.find(text)) << text << "\n" << messages;
  }
}

}  // namespace

namespace {

// A manoeuvre at the day's last epoch (23:55): no observation sees its three pulses
// (a pulse changes the velocity, the position only later).  They are not dropped: each
// keeps its a-priori weight and is listed with the sigma that weight gives, as the help
// says, and nothing is named "NOT ESTIMATED".
TEST_F(LowdynAccman, PulsesNoObservationSeesKeepTheirWeight) {
  std::ofstream(path("S3A.MAN")) << "# SENTINEL-3A: a manoeuvre at the day's last epoch\n"
                                    "# days since the reference epoch, velocity change (mm/s, not used), 14 flags\n"
                                    " 58477.\n"
                                    "  0.99652777777778       1.500 00000000000000\n";
  const int rc = runExample({{"STOPUL 1  \"0\"", "STOPUL 1  \"1\""},
                             {"STOCH_MAN 1  \"0\"", "STOCH_MAN 1  \"1\""},
                             {"MISCFIL_PTH_COL_3 1  \".\"", "MISCFIL_PTH_COL_3 1  \"./\""}});
  if (rc == -1) GTEST_SKIP() << "no pole or DE200 file";
  ASSERT_EQ(0, rc) << messages;
  EXPECT_EQ(std::string::npos, listing.find("NOT ESTIMATED")) << listing;
  int pulses = 0;
  std::istringstream in(listing.substr(listing.find(" NUMBER OF STOCHASTIC PULSES:")));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" 58477.996528  ", 0) != 0) continue;
    ++pulses;
    const std::vector<double> v = ldytest::numbers(line.substr(17));  // size, RMS, ...
    ASSERT_GE(v.size(), 2u) << line;
    EXPECT_GT(v[1], 1e-7) << line;  // the weight's sigma, not 0
  }
  EXPECT_EQ(3, pulses) << listing;
}

}  // namespace
