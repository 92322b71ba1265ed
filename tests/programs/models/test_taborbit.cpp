// Tabular orbit files: header rules, window checks, satellite renaming and
// merging, the data records copied to the work unit, and every message.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "exitrc.h"
#include "keys.h"
#include "refsys.h"
#include "taborbit.h"
#include "unitnr.h"
#include "units.h"

namespace {

struct RunResult {
  int status = 0;
  std::string messages;
};
RunResult run(const std::function<void()>& body) {
  std::ostringstream out;
  tl::FileUnits::instance().setConsole(nullptr, &out);
  RunResult r;
  r.status = tl::runProgram(body);
  tl::FileUnits::instance().setConsole(nullptr, nullptr);
  r.messages = out.str();
  return r;
}

std::string dnum(double x, int w, int d) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*E", w, d, x);
  std::string s(b);
  for (char& c : s)
    if (c == 'E') c = 'D';
  return s;
}

struct TabFile {
  std::string system = "J2000.0";
  std::string title = "ARC 001";
  int first[6] = {1, 1, 2000, 0, 0, 0};  // month, day, year, hour, minute, second
  int last[6] = {1, 1, 2000, 0, 1, 0};
  double spacing = 30.0;
  std::vector<int> svn = {5, 7};
  std::vector<std::vector<double>> data;  // m, x, y, z (km)

  std::string text() const {
    std::ostringstream o;
    char b[200];
    std::snprintf(b, sizeof b, "%-43s%-10s%-9s%-7s", "TABULAR EPHEMERIS DERIVED USING LOWDYN", title.c_str(),
                  "  SYSTEM ", system.c_str());
    o << b << "\n" << std::string(10, ' ') << "\n";
    for (const int* e : {first, last}) {
      std::snprintf(b, sizeof b, "%4d%5d%5d", e[0], e[1], e[2]);
      o << b << dnum(e[3], 20, 12) << dnum(e[4], 20, 12) << dnum(e[5], 20, 12) << "\n";
    }
    std::snprintf(b, sizeof b, "%5d", 3);
    o << dnum(spacing, 19, 12) << b << "\n";
    o << dnum(0.1234, 24, 12) << " " << dnum(0.05, 24, 12) << " " << dnum(0.35, 24, 12) << "\n";
    o << std::string(10, ' ') << "\n" << std::string(10, ' ') << "\n" << std::string(10, ' ') << "\n";
    std::snprintf(b, sizeof b, "%5d", static_cast<int>(svn.size()));
    o << b << "\n";
    for (int s : svn) {
      std::snprintf(b, sizeof b, "SVN%8d", s);
      o << b << "\n" << std::string(10, ' ') << "\n";
    }
    for (const auto& d : data) {
      std::snprintf(b, sizeof b, "%5d", static_cast<int>(d[0]));
      o << b << dnum(d[1], 25, 15) << dnum(d[2], 25, 15) << dnum(d[3], 25, 15) << "\n";
    }
    return o.str();
  }
};

const double MJD0 = 51544.0;

// A file name of at most 32 characters, different for every test (ctest runs
// the tests of one executable in parallel in the same folder).
std::string testFile(const std::string& stem, const std::string& ext) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string full = std::string(info->test_suite_name()) + "." + info->name();
  return stem + std::to_string(std::hash<std::string>{}(full) % 1000000) + ext;
}
  // 2000-01-01 00:00

class TabOrbit : public ::testing::Test {
 protected:
  void SetUp() override {
    tl::fillUnitNumbers();
    tl::RdtfilState::instance().reset();
    tl::RdtfilState::instance().refEpoch = MJD0 - 1.0;
    tl::REFSYS = 2;
    std::remove(aux_.c_str());
  }
  void TearDown() override {
    tl::FileUnits::instance().reset();
    tl::RdtfilState::instance().reset();
  }

  struct Result {
    RunResult run;
    int found = 0;
    double spacing = 0, tlast = 0;
    long nrec = 0;
    std::string title;
    std::vector<tl::TabAuxRecord> records;
  };

  // Reads TEXT as file number IFIL through RDTFIL; SVNS and FOUND carry over between calls.
  Result read(const std::string& text, double t1, double t2, std::vector<int>& svns, int found = 0,
              int ifil = 1, int itim = 1) {
    { std::ofstream(tab_) << text; }
    Result res;
    res.found = found;
    res.run = run([&] {
      tl::OpenSpec in;
      in.status = "OLD";
      ASSERT_EQ(tl::FileUnits::instance().open(12, tab_, in), 0);
      tl::OpenSpec work;
      work.form = tl::UnitForm::Unformatted;
      ASSERT_EQ(tl::FileUnits::instance().open(tl::UNITNR.LUWORK, aux_, work), 0);
      tl::RDTFIL(12, ifil, itim, t1, t2, res.found, res.spacing, svns, res.title, res.tlast, res.nrec);
      tl::closeUnit(12);
      tl::closeUnit(tl::UNITNR.LUWORK);
    });
    tl::OpenSpec back;
    back.status = "OLD";
    back.form = tl::UnitForm::Unformatted;
    if (tl::FileUnits::instance().open(30, aux_, back) == 0) {
      std::vector<char> data;
      while (tl::FileUnits::instance().readRecord(30, data)) {
        tl::TabAuxRecord r;
        EXPECT_TRUE(r.unpack(data));
        res.records.push_back(r);
      }
      tl::closeUnit(30);
    }
    return res;
  }

  const std::string tab_ = testFile("tab", ".tab");
  const std::string aux_ = testFile("tab", ".aux");
};

TabFile sixLines() {
  TabFile f;
  for (int m = 1; m <= 6; ++m) f.data.push_back({double(m), 7000.0 + m, -100.5 * m, 0.25});
  return f;
}

TEST_F(TabOrbit, RecordsBelongToEpochAndSatelliteByNumber) {
  TabFile f = sixLines();
  std::vector<int> svns;
  Result r = read(f.text(), MJD0 - 1, MJD0 + 1, svns);
  ASSERT_EQ(r.run.status, 0) << r.run.messages;
  EXPECT_EQ(r.run.messages, "");
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.nrec, 6);
  EXPECT_EQ(r.spacing, 30.0);
  EXPECT_NEAR(r.tlast, MJD0 + 60.0 / 86400.0, 1e-12);
  EXPECT_EQ(r.title, "ARC 001");
  EXPECT_EQ(svns, (std::vector<int>{5, 7}));
  EXPECT_EQ(tl::REFSYS, 2);
  ASSERT_EQ(r.records.size(), 6u);
  // m = 5: the first satellite at the third epoch, 60 s after the first.
  const tl::TabAuxRecord& a = r.records[4];
  EXPECT_EQ(a.fileIndex, 1);
  EXPECT_EQ(a.svn, 5);
  EXPECT_NEAR(a.epoch, 1.0 + 60.0 / 86400.0, 1e-10);  // days since the run's reference epoch
  EXPECT_DOUBLE_EQ(a.xyz[0], 7005000.0);
  EXPECT_DOUBLE_EQ(a.xyz[1], -502500.0);
  EXPECT_DOUBLE_EQ(a.xyz[2], 250.0);
  EXPECT_EQ(r.records[5].svn, 7);
}

// A record repeated in the middle (m = 3) or at the end (m = 6), with the same
// position or one 10 km off: the repeat is skipped with a warning naming the line
// (one whose position differs named as such), and every real record is kept.
TEST_F(TabOrbit, RepeatedRecordsWarnedAndNoRealOneLost) {
  const struct {
    int m;
    double dxKm;
  } cases[] = {{3, 0.0}, {3, 10.0}, {6, 0.0}, {6, 10.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.m) + ", " + std::to_string(c.dxKm) + " km");
    TabFile f = sixLines();
    std::vector<double> again = f.data[static_cast<std::size_t>(c.m - 1)];
    again[1] += c.dxKm;
    f.data.insert(f.data.begin() + c.m, again);
    std::vector<int> svns;
    Result r = read(f.text(), MJD0 - 1, MJD0 + 1, svns);
    ASSERT_EQ(r.run.status, 0) << r.run.messages;
    EXPECT_EQ(r.nrec, 6);
    ASSERT_EQ(r.records.size(), 6u);
    // The first line of the record is the one used.
    EXPECT_DOUBLE_EQ(r.records[static_cast<std::size_t>(c.m - 1)].xyz[0], (7000.0 + c.m) * 1000.0);
    // Lines: 11 of header and satellites (4 for the two satellites), the repeat after record m.
    const std::string line = "LINE      : " + std::to_string(14 + c.m + 1) + "\n";
    EXPECT_NE(r.run.messages.find(line), std::string::npos) << r.run.messages;
    EXPECT_NE(r.run.messages.find("FIELD     : RECORD NUMBER = " + std::to_string(c.m)), std::string::npos)
        << r.run.messages;
    if (c.dxKm == 0.0) {
      EXPECT_NE(r.run.messages.find(" ### SR RDTFIL: REPEATED RECORD SKIPPED"), std::string::npos) << r.run.messages;
      EXPECT_EQ(r.run.messages.find("DIFFERENT"), std::string::npos) << r.run.messages;
    } else {
      EXPECT_NE(r.run.messages.find(" ### SR RDTFIL: REPEATED RECORD WITH A DIFFERENT POSITION SKIPPED"),
                std::string::npos)
          << r.run.messages;
      EXPECT_NE(r.run.messages.find("POSITION DIFFERS BY       10000.000 M FROM THE RECORD'S FIRST LINE"),
                std::string::npos)
          << r.run.messages;
    }
  }
}

TEST_F(TabOrbit, MissingPositionsAndWindowLimits) {
  TabFile f = sixLines();
  f.data[0][1] = f.data[0][2] = f.data[0][3] = 0.0;  // missing value
  f.data[1][1] = f.data[1][2] = f.data[1][3] = 0.0;
  std::vector<int> svns;
  // Only the first epoch in the window: both of its positions are missing.
  Result r = read(f.text(), MJD0 - 1, MJD0 + 10.0 / 86400.0, svns);
  ASSERT_EQ(r.run.status, 0) << r.run.messages;
  EXPECT_EQ(r.run.messages, "");
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.nrec, 0);
  EXPECT_TRUE(r.records.empty());
  // Window exactly from the second to the third epoch: both ends belong to it.
  Result r2 = read(f.text(), MJD0 + 30.0 / 86400.0, MJD0 + 60.0 / 86400.0, svns);
  ASSERT_EQ(r2.run.status, 0) << r2.run.messages;
  EXPECT_EQ(r2.nrec, 4);
  EXPECT_EQ(r2.found, 1);
}

TEST_F(TabOrbit, FreeFormatNumberLines) {
  // Commas, E and D exponents, a list continued on the next line, text after the values.
  std::string text = sixLines().text();
  const std::string spacingLine = dnum(30.0, 19, 12) + "    3\n";
  const auto pos = text.find(spacingLine);
  ASSERT_NE(pos, std::string::npos);
  text.replace(pos, spacingLine.size(), "  3.0E1,\n 3   spacing and epochs\n");
  text += "\n   \n";  // blank lines at the end
  std::vector<int> svns;
  Result r = read(text, MJD0 - 1, MJD0 + 1, svns);
  ASSERT_EQ(r.run.status, 0) << r.run.messages;
  EXPECT_EQ(r.spacing, 30.0);
  EXPECT_EQ(r.nrec, 6);
}

TEST_F(TabOrbit, ReferenceSystems) {
  TabFile f = sixLines();
  f.system = "";
  std::vector<int> svns;
  Result r = read(f.text(), MJD0 - 1, MJD0 + 1, svns);
  ASSERT_EQ(r.run.status, 0) << r.run.messages;
  EXPECT_EQ(tl::REFSYS, 1);  // blank is B1950.0
  f.system = "J2000.0";
  Result r2 = read(f.text(), MJD0 - 1, MJD0 + 1, svns, r.found, 2);
  EXPECT_EQ(r2.run.status, 1);
  EXPECT_EQ(r2.run.messages,
            "\n *** SR RDTFIL: INCONSISTENT REFERENCE SYSTEMS\n"
            "                IN TABULAR ORBITS\n"
            "                REFERENCE SYSTEM 1: B1950.0\n"
            "                REFERENCE SYSTEM 2: J2000.0\n\n");

  tl::RdtfilState::instance().reset();
  f.system = "J2010.0";
  Result r3 = read(f.text(), MJD0 - 1, MJD0 + 1, svns);
  EXPECT_EQ(r3.run.status, 1);
  EXPECT_EQ(r3.run.messages,
            "\n *** SR RDTFIL: INVALID REFERENCE SYSTEM\n"
            "                REFERENCE SYSTEM: J2010.0\n"
            "                ALLOWED SYSTEMS ARE B1950.0 AND J2000.0\n\n");
}

TEST_F(TabOrbit, WindowWarnings) {
  TabFile f = sixLines();
  std::vector<int> svns;
  Result r = read(f.text(), MJD0 + 1, MJD0, svns);
  ASSERT_EQ(r.run.status, 0);
  EXPECT_EQ(r.run.messages,
            "\n *** SR RDTFIL: START TIME GREATER THAN END TIME\n"
            "                START TIME:      51545.000000\n"
            "                END   TIME:      51544.000000\n\n");
  Result r2 = read(f.text(), MJD0 + 0.5, MJD0 + 1, svns);
  ASSERT_EQ(r2.run.status, 0);
  EXPECT_EQ(r2.run.messages,
            "\n *** SR RDTFIL: START TIME GREATER THAN LAST TAB. EPOCH\n"
            "                START TIME     :      51544.500000\n"
            "                LAST TAB. EPOCH:      51544.000694\n\n");
  // End before the first epoch: the warning only while no file has given data.
  Result r3 = read(f.text(), MJD0 - 2, MJD0 - 1, svns);
  ASSERT_EQ(r3.run.status, 0);
  EXPECT_EQ(r3.run.messages,
            "\n *** SR RDTFIL: LAST REQ. TIME LOWER THAN FIRST TAB. EPOCH\n"
            "                LAST REQ. TIME  :      51543.000000\n"
            "                FIRST TAB. EPOCH:      51544.000000\n\n");
  Result r4 = read(f.text(), MJD0 - 2, MJD0 - 1, svns, 1);
  ASSERT_EQ(r4.run.status, 0);
  EXPECT_EQ(r4.run.messages, "");
  EXPECT_TRUE(r4.records.empty());
}

TEST_F(TabOrbit, RenamingAndMerging) {
  TabFile f = sixLines();
  f.svn = {6, 7};
  std::vector<int> svns{56, 3};
  Result r = read(f.text(), MJD0 - 1, MJD0 + 1, svns);
  ASSERT_EQ(r.run.status, 0) << r.run.messages;
  EXPECT_EQ(svns, (std::vector<int>{56, 3, 7}));  // 6 is not added
  ASSERT_EQ(r.records.size(), 6u);
  EXPECT_EQ(r.records[0].svn, 56);
  EXPECT_EQ(r.records[1].svn, 7);

  // The caller's list is full.
  std::vector<int> full;
  for (int i = 0; i < 47; ++i) full.push_back(101 + i);
  Result r2 = read(f.text(), MJD0 - 1, MJD0 + 1, full);
  EXPECT_EQ(r2.run.status, 1);
  EXPECT_EQ(r2.run.messages,
            "\n *** SR RDTFIL: TOO MANY SATELLITES\n"
            "                NUMBER OF SATELLITES ALLOWED: 48\n\n");
}

TEST_F(TabOrbit, SatelliteCountLimits) {
  TabFile f = sixLines();
  f.svn.clear();
  for (int i = 1; i <= 49; ++i) f.svn.push_back(i);
  std::vector<int> svns;
  Result r = read(f.text(), MJD0 - 1, MJD0 + 1, svns);
  EXPECT_EQ(r.run.status, 1);
  EXPECT_EQ(r.run.messages,
            "\n *** SR RDTFIL: TOO MANY SATELLITES IN TAB. ORBIT FILE\n"
            "                NUMBER OF SATELLITES: 49\n"
            "                MAX. NUMBER ALLOWED : 48\n\n");

  // No satellites in the header: fine without data, stopped with data lines.
  f.svn.clear();
  f.data.clear();
  Result r2 = read(f.text(), MJD0 - 1, MJD0 + 1, svns);
  ASSERT_EQ(r2.run.status, 0) << r2.run.messages;
  EXPECT_EQ(r2.nrec, 0);
  f.data = sixLines().data;
  Result r3 = read(f.text(), MJD0 - 1, MJD0 + 1, svns);
  EXPECT_EQ(r3.run.status, 1);
  EXPECT_NE(r3.run.messages.find(" *** SR RDTFIL: DATA LINES IN A TAB. ORBIT FILE WITHOUT SATELLITES"),
            std::string::npos)
      << r3.run.messages;
}

// Time flag 2: the file's UTC epochs become GPS time (GPS-UTC of the pole file);
// the window is tested on the file's own epochs.
TEST_F(TabOrbit, UtcEpochsToGpsTime) {
  {
    std::ofstream o(testFile("tab", ".pol"));
    o << "POLE FILE FOR TABULAR ORBIT TESTS\n\n";
    o << " MJD    X-POLE   Y-POLE   UT1-UTC\n";
    o << "         (\")      (\")      (S)\n";
    for (int d = 51542; d <= 51547; ++d) {
      char b[80];
      std::snprintf(b, sizeof b, "%5d.%8.4f%9.4f%10.5f%8.0f", d, 0.05, 0.35, 0.355, 13.0);
      o << b << "\n";
    }
  }
  {
    std::ofstream o(testFile("tab", ".inp"));
    o << "POLE 1 \"" << testFile("tab", ".pol") << "\"\n";
  }
  tl::setCommandLine(std::vector<std::string>{testFile("tab", ".inp")});
  tl::resetKeyReader();
  TabFile f = sixLines();
  std::vector<int> svns;
  Result r = read(f.text(), MJD0 + 30.0 / 86400.0, MJD0 + 60.0 / 86400.0, svns, 0, 1, 2);
  ASSERT_EQ(r.run.status, 0) << r.run.messages;
  ASSERT_EQ(r.records.size(), 4u);
  EXPECT_NEAR(r.records[0].epoch, 1.0 + 43.0 / 86400.0, 1e-10);
  EXPECT_NEAR(r.records[3].epoch, 1.0 + 73.0 / 86400.0, 1e-10);
}

TEST_F(TabOrbit, UnreadableLinesStop) {
  TabFile f = sixLines();
  std::string text = f.text();
  text.replace(text.rfind("D+"), 2, "Q#");
  std::vector<int> svns;
  Result r = read(text, MJD0 - 1, MJD0 + 1, svns);
  EXPECT_EQ(r.run.status, 1);
  EXPECT_NE(r.run.messages.find(tab_), std::string::npos) << r.run.messages;
  // A header cut short.
  Result r2 = read(text.substr(0, text.find("SVN")), MJD0 - 1, MJD0 + 1, svns);
  EXPECT_EQ(r2.run.status, 1);
}

}  // namespace

namespace {

// Header line 5 as LOWDYN writes it, (D19.12,1X,I5), and as files written in
// (D19.12,I5) hold it, where from 10,000 epochs on the count follows the spacing
// without a blank and is read by its columns; the free-format forms stay readable,
// and a line that is neither is reported with its own number.
TEST_F(TabOrbit, SpacingLineByColumnsOrFreeFormat) {
  struct Row {
    const char* line;  // header line 5 (and, for a continued list, line 6)
    int status;
    double spacing;
    const char* message;
  };
  const Row rows[] = {
      {" 0.300000000000D+02 85801", 0, 30.0, ""},
      {" 0.100000000000D+01 10000", 0, 1.0, ""},
      {" 0.300000000000D+0285801", 0, 30.0, ""},
      {" 0.100000000000D+0110000", 0, 1.0, ""},
      {" 0.300000000000D+02*****", 0, 30.0, ""},  // a count beyond I5
      {" 0.300000000000D+02    3", 0, 30.0, ""},
      {"30.0 3", 0, 30.0, ""},
      {"  3.0E1,\n 3", 0, 30.0, ""},
      {" 0.3000000000x0D+0285801", 1, 0, "(LINE 5)"},
      {" 0.300000000000D+0285801 7", 1, 0, "(LINE 5)"},
  };
  for (const Row& row : rows) {
    std::string text = sixLines().text();
    const std::string spacingLine = dnum(30.0, 19, 12) + "    3\n";
    const auto pos = text.find(spacingLine);
    ASSERT_NE(pos, std::string::npos);
    text.replace(pos, spacingLine.size(), std::string(row.line) + "\n");
    tl::RdtfilState::instance().reset();
    tl::RdtfilState::instance().refEpoch = MJD0 - 1.0;
    std::vector<int> svns;
    Result r = read(text, MJD0 - 1, MJD0 + 1, svns);
    EXPECT_EQ(r.run.status, row.status) << row.line << "\n" << r.run.messages;
    if (row.status == 0) {
      EXPECT_EQ(r.spacing, row.spacing) << row.line;
      EXPECT_EQ(r.nrec, 6) << row.line;
    } else {
      EXPECT_NE(r.run.messages.find(row.message), std::string::npos) << row.line << "\n" << r.run.messages;
    }
  }
}

}  // namespace
