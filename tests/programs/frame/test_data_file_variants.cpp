// The data files of the example root as users write them by hand: the gravity field
// without its column-header line, the constants with tabs and lower-case names, the
// pole file made from the IERS finals series.  Each variant gives the results of the
// example run with the shipped file, number for number; each damaged file (a gravity
// field without its comment line, a pole record with a blank GPS-UTC, a constant given
// as 0) ends the run with exit status 1, naming the keyword, the file and the line,
// never with a fit of wrong numbers and exit status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "programrun.h"

namespace {

namespace fs = std::filesystem;

#ifdef TL_SANITIZED_BUILD
constexpr double kWatchdog = 600.0;
#else
constexpr double kWatchdog = 120.0;
#endif

using Lines = std::vector<std::string>;

Lines linesOf(const std::string& text) {
  Lines l;
  std::istringstream in(text);
  for (std::string x; std::getline(in, x);) l.push_back(x);
  return l;
}

std::string textOf(const Lines& l, const std::string& eol = "\n") {
  std::string t;
  for (const std::string& x : l) t += x + eol;
  return t;
}

// The data lines of a result table (after trimming, a digit or '-' and a digit first).
Lines dataLines(const std::string& text) {
  Lines d;
  for (const std::string& x : linesOf(text)) {
    const std::size_t b = x.find_first_not_of(' ');
    if (b == std::string::npos) continue;
    const char c = x[b];
    if ((c >= '0' && c <= '9') || (c == '-' && b + 1 < x.size() && x[b + 1] >= '0' && x[b + 1] <= '9')) d.push_back(x);
  }
  return d;
}

// One run: the file of the root GEN/<file> rewritten by CHANGE, then either the result
// table RESULT holds the clean run's data lines, or the run ends with exit status 1 and
// the texts REFUSAL.
struct Variant {
  const char* what;
  const char* program;
  const char* file;                              // below GEN/
  std::function<Lines(const Lines&)> change;     // the file's lines, changed
  std::string eol;                               // line end written
  std::vector<std::string> refusal;              // empty: the clean results
};

class DataFileVariants : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no pole or DE200 file (tools/make-test-data.sh)";
    root = fs::temp_directory_path() / ("tl_variants_" + std::to_string(getpid()));
  }
  void TearDown() override {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  // A fresh example root for PROGRAM (LOWDYN made short); the pole file a copy.
  void fresh(const std::string& program) {
    tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR);
    ASSERT_TRUE(tltest::shortenExample(root, program));
    const fs::path pole = root / "GEN" / "POLE.DAT";
    if (fs::is_symlink(pole)) {
      const std::string text = tltest::readHead(fs::canonical(pole));
      fs::remove(pole);
      std::ofstream(pole, std::ios::binary) << text;
    }
  }
  tltest::RunOutcome runIt(const std::string& program) {
    tltest::RunLimits limits;
    limits.wallSeconds = kWatchdog;
    return tltest::runProgram(root, program, limits);
  }
  void check(const std::vector<Variant>& cases) {
    std::map<std::string, Lines> clean;
    for (const Variant& v : cases) {
      SCOPED_TRACE(std::string(v.program) + ": " + v.what);
      const std::string result = "OUT/" + std::string(v.program) + ".RES";
      if (!clean.count(v.program)) {
        fresh(v.program);
        const tltest::RunOutcome o = runIt(v.program);
        ASSERT_EQ(o.status, 0) << o.text.substr(0, 3000);
        clean[v.program] = dataLines(tltest::readHead(root / result));
        ASSERT_GT(clean[v.program].size(), 10u);
      }
      fresh(v.program);
      const fs::path file = root / "GEN" / v.file;
      const std::string changed = textOf(v.change(linesOf(tltest::readHead(file))), v.eol);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << changed;
      const tltest::RunOutcome o = runIt(v.program);
      EXPECT_TRUE(o.ended);
      if (v.refusal.empty()) {
        EXPECT_EQ(o.status, 0) << o.text.substr(0, 3000);
        EXPECT_EQ(dataLines(tltest::readHead(root / result)), clean[v.program]);
        continue;
      }
      EXPECT_EQ(o.status, 1) << o.text.substr(0, 3000);
      for (const std::string& m : v.refusal) EXPECT_NE(o.text.find(m), std::string::npos) << m << "\n" << o.text.substr(0, 3000);
    }
  }
};

// The name, value and description of a constants record, joined by tabs.
std::string tabbed(const std::string& record) {
  std::istringstream w(record);
  std::string name, value, rest;
  w >> name >> value;
  std::getline(w, rest);
  return name + "\t" + value + "\t" + rest;
}

// The pole records whose lines begin with DATE, their GPS-UTC blank; the refusal's texts.
std::function<Lines(const Lines&)> blankGpsUtc(const std::string& date) {
  return [date](const Lines& l) {
    Lines r = l;
    for (std::string& x : r)
      if (x.compare(0, date.size(), date) == 0) x.replace(46, 3, "   ");
    return r;
  };
}
std::vector<std::string> blankGpsUtcRefused(const std::string& date) {
  return {" *** SR RDPOLI: BLANK VALUE IN A POLE FILE RECORD", "KEYWORD   : POLE",
          "FIELD     : GPS-UTC (COLUMNS 47-49): BLANK", "LINE TEXT : " + date};
}

TEST_F(DataFileVariants, LowdynExample) {
  auto lower = [](std::string r) {
    for (std::size_t k = 0; k < 6 && k < r.size(); ++k) r[k] = static_cast<char>(std::tolower(r[k]));
    return r;
  };
  check({
      {"gravity field without its column-header line", "LOWDYN", "EGM2008_70.POT",
       [](const Lines& l) {
         Lines r = l;
         r.erase(r.begin() + 3);
         return r;
       }, "\n", {}},
      {"constants with tabs and lower-case names, CR LF", "LOWDYN", "CONST.",
       [&](const Lines& l) {
         Lines r = l;
         for (std::size_t k = 2; k < r.size(); ++k) r[k] = lower(k % 2 ? tabbed(r[k]) : r[k]);
         return r;
       }, "\r\n", {}},
      {"gravity field without its comment line before GM", "LOWDYN", "EGM2008_70.POT",
       [](const Lines& l) {
         Lines r = l;
         r.erase(r.begin() + 1);
         return r;
       }, "\n", {" *** SR GETPOT: ERROR READING EARTH GRAVITY FILE", "KEYWORD   : POTCOE", "EGM2008_70.POT",
                 "LINE      : 3"}},
      {"GM given as 0", "LOWDYN", "CONST.",
       [](const Lines& l) {
         Lines r = l;
         for (std::string& x : r)
           if (x.compare(0, 3, "GM ") == 0) x = "GM\t0.0";
         return r;
       }, "\n", {" *** SR CHKCON: CONSTANT GM IS ZERO ON LINE 4 OF THE CONSTANTS FILE"}},
      {"a pole record of the arc with GPS-UTC blank", "LOWDYN", "POLE.DAT", blankGpsUtc("2018 12 25"), "\n",
       blankGpsUtcRefused("2018 12 25")},
  });
}

TEST_F(DataFileVariants, FitkepExample) {
  check({
      {"constants with tabs", "FITKEP", "CONST.",
       [](const Lines& l) {
         Lines r = l;
         for (std::size_t k = 2; k < r.size(); ++k) r[k] = tabbed(r[k]);
         return r;
       }, "\n", {}},
      {"a pole record of the observations with GPS-UTC blank", "FITKEP", "POLE.DAT", blankGpsUtc("2012  3"), "\n",
       blankGpsUtcRefused("2012  3")},
  });
}

}  // namespace
