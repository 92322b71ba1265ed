// Accelerometer data: file reading, interpolation and its messages; the calibrated
// acceleration and the bounded first-axis bias.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../models/modelsfixture.h"
#include "../models/runcapture.h"
#include "calendar.h"
#include "readacc.h"
#include "vecmat.h"

using namespace tl;

namespace {

// One record (7F19.14): time since T_REF (days) and six values.
std::string record(double t, double a, double b, double c, double d, double e, double f) {
  char line[160];
  std::snprintf(line, sizeof line, "%19.14f%19.14f%19.14f%19.14f%19.14f%19.14f%19.14f\n", t, a, b, c, d, e, f);
  return line;
}

const std::string THREE_RECORDS = "RSW accelerations\n# comment line\n52000.\n" + record(0.0, 1, 2, 3, 4, 5, 6) +
                                  "\n" + record(0.5, 3, 2, 1, 0, -1, -2) + "* another comment\n" +
                                  record(1.0, 5, 6, 7, 8, 9, 10);

}  // namespace

using AccelerometerFile = ModelsFileTest;

TEST_F(AccelerometerFile, InterpolatesBetweenTheEnclosingRecords) {
  AccelerometerData acc(file("ACC.TXT", THREE_RECORDS + "EOF\n" + record(2.0, 9, 9, 9, 9, 9, 9)));
  double a[6] = {0, 0, 0, 0, 0, 0};
  int status = -1;
  ASSERT_EQ(0, run([&] { acc.READACC(52000.25, a, status); }));
  EXPECT_EQ(0, status);
  const double mid[6] = {2, 2, 2, 2, 2, 2};
  for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(mid[j], a[j]);
  EXPECT_EQ(3, acc.recordCount());  // the record after "EOF" is not read
  EXPECT_EQ(52000.0, acc.referenceEpoch());
  // Exactly at the second record: its interval, the record's values.
  acc.READACC(52000.5, a, status);
  EXPECT_EQ(0, status);
  const double second[6] = {3, 2, 1, 0, -1, -2};
  for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(second[j], a[j]);
  // Backwards into the first interval.
  acc.READACC(52000.125, a, status);
  EXPECT_EQ(0, status);
  EXPECT_DOUBLE_EQ(1.5, a[0]);
  EXPECT_DOUBLE_EQ(4.0, a[5]);  // 6 + 0.25*(-2 - 6)
  // At the last record and before the first: outside, A unchanged.
  const double kept[6] = {a[0], a[1], a[2], a[3], a[4], a[5]};
  acc.READACC(52001.0, a, status);
  EXPECT_EQ(1, status);
  acc.READACC(51999.9, a, status);
  EXPECT_EQ(1, status);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(kept[j], a[j]);
  // After a miss the search starts again from the first interval.
  acc.READACC(52000.75, a, status);
  EXPECT_EQ(0, status);
  EXPECT_DOUBLE_EQ(4.0, a[0]);
  EXPECT_EQ("", out());
}

TEST_F(AccelerometerFile, WithoutEofLineAllLinesAreRecords) {
  AccelerometerData acc(file("ACC.TXT", THREE_RECORDS));
  double a[6];
  int status;
  ASSERT_EQ(0, run([&] { acc.READACC(52000.9, a, status); }));
  EXPECT_EQ(0, status);
  EXPECT_EQ(3, acc.recordCount());
  EXPECT_NEAR(4.6, a[0], 1e-9);  // 0.9 d is not exact in the MJD
}

TEST_F(AccelerometerFile, WrongFrameWarnsAndFlagsTheFirstCallOnly) {
  std::string content = THREE_RECORDS;
  content.replace(0, 3, "XYZ");
  AccelerometerData acc(file("ACC.TXT", content));
  double a[6];
  int status;
  ASSERT_EQ(0, run([&] { acc.READACC(52000.25, a, status); }));
  EXPECT_EQ(1, status);
  EXPECT_DOUBLE_EQ(2.0, a[0]);  // the data are still used
  EXPECT_EQ("*** SR READACC: THE ACCELERATIONS ARE STORED IN THE WRONG SYSTEM: \nXYZ accelerations\n", out());
  acc.READACC(52000.25, a, status);
  EXPECT_EQ(0, status);
}

TEST_F(AccelerometerFile, OneRecordGivesNoData) {
  AccelerometerData acc(file("ACC.TXT", "RSW\n52000.\n" + record(0.0, 1, 2, 3, 4, 5, 6)));
  double a[6] = {7, 7, 7, 7, 7, 7};
  int status;
  ASSERT_EQ(0, run([&] { acc.READACC(52000.0, a, status); }));
  EXPECT_EQ(1, status);
  EXPECT_EQ(7.0, a[0]);
}

TEST_F(AccelerometerFile, MissingFileEndsTheRunAndIsNotCreated) {
  const std::string path = (dir / "NOSUCH.ACC").string();
  AccelerometerData acc(path);
  double a[6];
  int status;
  EXPECT_EQ(1, run([&] { acc.READACC(52000.0, a, status); }));
  EXPECT_NE(std::string::npos, out().find("OPNERR")) << out();
  EXPECT_NE(std::string::npos, out().find("READACC")) << out();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(AccelerometerFile, UnreadableRecordEndsTheRun) {
  AccelerometerData acc(file("ACC.TXT", "RSW\n52000.\n" + record(0.0, 1, 2, 3, 4, 5, 6) + "   zero   one\n"));
  double a[6];
  int status;
  EXPECT_EQ(1, run([&] { acc.READACC(52000.0, a, status); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR READACC: ERROR READING AN ACCELEROMETER RECORD")) << out();
}

// A file that ends inside a line (no line end after it) was cut: the values of that
// line may have lost digits or be missing.  Whichever line it is, the run ends.
TEST_F(AccelerometerFile, LineCutByTheFileEndEndsTheRun) {
  const std::string two = "RSW\n52000.\n" + record(0.0, 1, 2, 3, 4, 5, 6) + record(0.5, 3, 2, 1, 0, -1, -2);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"last record cut inside a value", two.substr(0, two.size() - 70)},
      {"last record cut after a value", two.substr(0, two.size() - 1 - 19 * 3)},
      {"reference epoch line cut", "RSW\n5200"},
  };
  for (const auto& [what, content] : cases) {
    SCOPED_TRACE(what);
    clearOut();
    AccelerometerData acc(file("ACC.TXT", content));
    double a[6];
    int status;
    EXPECT_EQ(1, run([&] { acc.READACC(52000.0, a, status); }));
    EXPECT_NE(std::string::npos, out().find(" *** SR READACC: THE ACCELEROMETER FILE ENDS INSIDE A RECORD")) << out();
  }
}

// Without a name the file is the second one of the first MISCFIL entry: the entry's
// name with the extension of MISCFIL_EXT_COL_2.
TEST_F(AccelerometerFile, FileNameFromTheMiscellaneousFileList) {
  const std::string stem = modeltest::testFile("acc", "");  // relative: file keywords hold 32 characters
  std::ofstream(stem + ".ACC") << THREE_RECORDS;
  const std::string inp = file("TEST.INP", "MISCFIL 1 \"" + stem + ".ORB\"\n\nMISCFIL_EXT_COL_2 1 \"ACC\"\n\n"
                                           "MISCFIL_EXT_COL_3 1 \"MAN\"\n");
  tl::setCommandLine(std::vector<std::string>{inp});
  AccelerometerData acc;
  double a[6];
  int status = -1;
  ASSERT_EQ(0, run([&] { acc.READACC(52000.25, a, status); })) << out();
  EXPECT_EQ(0, status);
  EXPECT_DOUBLE_EQ(2.0, a[0]);
  std::remove((stem + ".ACC").c_str());
}

// The built-in first-axis bias follows its exponential from the mission start on and
// keeps the mission-start value before it.
TEST(AccelerometerBias, FollowsTheExponentialAfterTheMissionStartAndIsHeldBefore) {
  const double start = DATMJD(1950, 1, 1.0) + ACC_BIAS_START_DAYS;
  EXPECT_EQ(51752.0, start);
  const double tau = static_cast<double>(7.675f);
  EXPECT_EQ(7.675000190734863, tau);
  EXPECT_DOUBLE_EQ(-7.611e-6, accelerometerBias(start));
  EXPECT_DOUBLE_EQ(-7.611e-6 * std::exp(-10.0 / tau), accelerometerBias(start + 10.0));
  EXPECT_DOUBLE_EQ(-7.611e-6 * std::exp(-1000.0 / tau), accelerometerBias(start + 1000.0));
  // Before the start (here ten years before) the value of the start, not exp(+476).
  EXPECT_EQ(-7.611e-6, accelerometerBias(start - 1.0));
  EXPECT_EQ(-7.611e-6, accelerometerBias(start - 3652.5));
}

TEST(AccelerometerBias, CalibratedAccelerationInRadialAlongAndCrossTrack) {
  // Circular orbit in the x-y plane at the position (0, 7e6, 0): radial +y,
  // along-track -x, cross-track +z.
  const double x[6] = {0, 7.0e6, 0, -7.5e3, 0, 0};
  const double acc[3] = {2.0, -3.0, 4.0};  // 1e-3 m/s^2
  const double scl[3] = {1.5, 2.0, 0.5};
  const double off[3] = {1e-7, 2e-7, 3e-7};
  const double mjd = 51752.0 + 3000.0;  // long after the start: the bias has died out
  double f[3] = {1.0, 1.0, 1.0};
  accelerometerAcceleration(mjd, acc, scl, off, x, f);
  const double c1 = 2.0 * 1.5 / 1000 + 1e-7 + accelerometerBias(mjd);
  const double c2 = -3.0 * 2.0 / 1000 + 2e-7;
  const double c3 = -(4.0 / 1000) * 0.5 + 3e-7;
  EXPECT_DOUBLE_EQ(1.0 - c2, f[0]);
  EXPECT_DOUBLE_EQ(1.0 + c1, f[1]);
  EXPECT_DOUBLE_EQ(1.0 + c3, f[2]);
}

// The span of an arc against the records: where READACC finds none the models stand
// in, and each such span is named with the file and its records; gaps inside the
// records (interpolated across) are named like the missing ends.
TEST_F(AccelerometerFile, SpansWithoutRecordsAreNamed) {
  const std::string name = file("ACC.TXT", THREE_RECORDS);  // records 52000.0 to 52001.0
  const std::string one = file("ONE.TXT", "RSW\n52000.\n" + record(0.0, 1, 2, 3, 4, 5, 6));
  // Records 0.1 day apart from 52000.0 to 52001.3 but for two gaps: 52000.2 to 52000.6
  // and 52000.8 to 52001.1 (four and three times the spacing).
  std::string gapped = "RSW\n52000.\n";
  for (double t : {0.0, 0.1, 0.2, 0.6, 0.7, 0.8, 1.1, 1.2, 1.3}) gapped += record(t, 1, 2, 3, 4, 5, 6);
  const std::string holes = file("GAPS.TXT", gapped);
  struct Case {
    const char* what;
    std::string file;
    double start, end;
    int gaps;
    std::vector<std::string> lines;  // in the message, in this order
  };
  const std::string b16(16, ' ');
  const Case cases[] = {
      {"covered", name, 52000.0, 52001.0, 0, {}},
      {"past the last record", name, 52000.5, 52001.5, 1,
       {" ### SR ACCCOV: ACCELEROMETER DATA COVER ONLY PART OF ARC 1", b16 + "FILE NAME : " + name,
        b16 + "RECORDS: MJD 52000.000000 TO 52001.000000", b16 + "SPAN:    MJD 52000.500000 TO 52001.500000",
        b16 + "AIR DRAG (MSISE-90) AND EARTH ALBEDO STAND IN FOR THE DATA",
        b16 + "FROM MJD 52001.000000 TO 52001.500000\n\n"}},
      {"both sides", name, 51999.75, 52001.25, 2,
       {"COVER ONLY PART OF ARC 1", b16 + "FROM MJD 51999.750000 TO 52000.000000\n" + b16 +
                                        "FROM MJD 52001.000000 TO 52001.250000\n"}},
      {"77 days before", name, 51923.0, 51924.0, 1,
       {" ### SR ACCCOV: NO ACCELEROMETER DATA FOR ARC 1", b16 + "FROM MJD 51923.000000 TO 51924.000000"}},
      {"one record", one, 52000.0, 52001.0, 1,
       {"NO ACCELEROMETER DATA FOR ARC 1", b16 + "RECORDS: 1 (AT LEAST 2 ARE INTERPOLATED)"}},
      {"gaps inside the records", holes, 52000.05, 52001.05, 0,
       {" ### SR ACCCOV: ACCELEROMETER DATA HAVE GAPS IN ARC 1", b16 + "FILE NAME : " + holes,
        b16 + "GAPS:    2 (RECORDS MORE THAN TWICE THE FILE'S USUAL SPACING APART), INTERPOLATED ACROSS",
        b16 + "FROM MJD 52000.200000 TO 52000.600000  (   34560.0 S)\n" + b16 +
            "FROM MJD 52000.800000 TO 52001.100000  (   25920.0 S)\n\n"}},
      {"a gap outside the span", holes, 52000.65, 52000.8, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearOut();
    AccelerometerData acc(c.file);
    int gaps = -1;
    ASSERT_EQ(0, run([&] { gaps = ACCCOV(acc, c.start, c.end, "ARC 1"); }));
    EXPECT_EQ(c.gaps, gaps);
    const std::string text = out();
    if (c.lines.empty()) {
      EXPECT_EQ("", text);
    }
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      at = text.find(line, at);
      ASSERT_NE(std::string::npos, at) << line << "\n" << text;
    }
  }
}
