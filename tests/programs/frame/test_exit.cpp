#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "exitrc.h"
#include "unitnr.h"
#include "units.h"

using namespace tl;

TEST(Exitrc, StatusOfReturnCodes) {
  const struct { int rc, status; } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {-1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.status, runProgram([&] { EXITRC(c.rc); })) << c.rc;
  }
  EXPECT_EQ(0, runProgram([] {}));
}

TEST(Exitrc, ClosesUnitsFromTenOnly) {
  fillUnitNumbers();
  auto& fu = FileUnits::instance();
  auto dir = std::filesystem::temp_directory_path();
  std::string a = (dir / "tl_exit_a.txt").string(), b = (dir / "tl_exit_b.txt").string();
  runProgram([&] {
    ASSERT_EQ(0, fu.open(10, a, OpenSpec()));
    ASSERT_EQ(0, fu.open(999, b, OpenSpec()));
    EXITRC(0);
  });
  EXPECT_FALSE(fu.isOpen(10));
  EXPECT_FALSE(fu.isOpen(999));
  std::remove(a.c_str());
  std::remove(b.c_str());
}

TEST(Alcerr, ReportLayoutAndExit) {
  fillUnitNumbers();
  UNITNR.LUERR = 0;  // before the unit block is filled: the console
  std::ostringstream out;
  FileUnits::instance().setConsole(nullptr, &out);
  int status = runProgram([] { ALCERR(0, "x", {1}, "r"); });
  EXPECT_EQ(0, status);
  EXPECT_EQ("", out.str());
  status = runProgram([] { ALCERR(12, "keys(ikey)%value", {255, 3}, "readkeys"); });
  EXPECT_EQ(1, status);
  EXPECT_EQ("\n *** SR ALCERR: ALLOCATION OF AN ARRAY FAILED\n"
            "                VARIABLE NAME : keys(ikey)%value\n"
            "                SIZE OF ARRAY : (  255,     3)\n"
            "                PGM./SUBR.    : readkeys\n"
            "                ERROR STATUS  :     12\n\n",
            out.str());
  FileUnits::instance().reset();
}

TEST(Units, SequentialWriteAfterReadTruncates) {
  auto path = (std::filesystem::temp_directory_path() / "tl_units_trunc.txt").string();
  { std::ofstream f(path); f << "one\ntwo\nthree\n"; }
  auto& fu = FileUnits::instance();
  ASSERT_EQ(0, fu.open(20, path, OpenSpec()));
  std::string line;
  ASSERT_TRUE(fu.readLine(20, line));
  EXPECT_EQ("one", line);
  fu.writeLine(20, "TWO");
  fu.close(20);
  std::ifstream f(path);
  std::stringstream all;
  all << f.rdbuf();
  EXPECT_EQ("one\nTWO\n", all.str());
  OpenSpec old;
  old.status = "OLD";
  EXPECT_NE(0, fu.open(21, path + ".missing", old));
  std::remove(path.c_str());
}

TEST(Exitrc, UnexpectedErrorIsReportedNotACrash) {
  fillUnitNumbers();
  std::ostringstream out;
  FileUnits::instance().setConsole(nullptr, &out);
  EXPECT_EQ(1, runProgram([] { throw std::runtime_error("no memory"); }));
  EXPECT_EQ("\n *** SR EXITRC: RUN ENDED BY AN UNEXPECTED ERROR: no memory\n\n", out.str());
  FileUnits::instance().reset();
}

TEST(Units, RecordsLongerThan255CharactersAreWrittenWhole) {
  auto path = (std::filesystem::temp_directory_path() / ("tl_units_long_" + std::to_string(getpid()) + ".txt")).string();
  auto& fu = FileUnits::instance();
  ASSERT_EQ(0, fu.open(20, path, OpenSpec()));
  const std::string record(320, '7');
  fu.writeLine(20, record);
  fu.close(20);
  ASSERT_EQ(0, fu.open(20, path, OpenSpec()));
  std::string line;
  ASSERT_TRUE(fu.readLine(20, line));
  EXPECT_EQ(record, line);
  fu.close(20, true);
}
