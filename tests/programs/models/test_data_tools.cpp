// The data tools that bring public files into the programs' layouts (gravity fields
// from ICGEM, ocean tides from the IERS FES tables, pole files from IERS C04 and a
// leap-second table): each file is read whole and checked; a damaged file is refused
// with exit status 1, a message naming the file and line, and no output file (an
// earlier one unchanged); a valid variant gives the clean file's output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scratch.h"
#include "testdata.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

Lines split(const std::string& text) {
  Lines l;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      l.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) l.push_back(cur);
  return l;
}

std::string join(const Lines& l, const std::string& eol = "\n") {
  std::string s;
  for (const std::string& x : l) s += x + eol;
  return s;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

class DataTools : public ::testing::Test {
 public:
  void SetUp() override { dir_ = tltest::makeTestDir("tl_tools_"); }
  void TearDown() override { tltest::removeTestDir(dir_); }

  struct Result {
    int rc = -1;
    std::string out, err, text;  // text: the output file, empty when none was left
    bool made = false;
    bool leftovers = false;  // a temporary file of the output left in the folder
  };
  // Runs TOOL with ARGS (file names relative to the test folder); OUTPUT is the
  // output file the tool is asked to write (removed beforehand unless KEEP).
  Result run(const std::string& tool, const std::string& args, const std::string& output, bool keep = false) {
    const std::string out = (dir_ / output).string();
    if (!keep) fs::remove(out);
    const std::string cmd = "cd '" + dir_.string() + "' && /usr/bin/python3 " + tltest::sourceDir() + "/tools/" +
                            tool + " " + args + " > tool.out 2> tool.err";
    Result r;
    const int st = std::system(cmd.c_str());
    r.rc = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = tltest::readFile((dir_ / "tool.out").string());
    r.err = tltest::readFile((dir_ / "tool.err").string());
    r.made = fs::exists(out);
    if (r.made) r.text = tltest::readFile(out);
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name != output && name.rfind(output + ".", 0) == 0) r.leftovers = true;
    }
    return r;
  }
  std::string write(const std::string& name, const std::string& content) {
    tltest::writeFile(dir_, name, content);
    return name;
  }
  fs::path dir_;
};

// A case of a table: a name, the input made from the clean file's lines, further
// arguments, and either a part of the refusal message (refused: exit 1, no output)
// or "" (converted: the clean file's output from its second line on).
struct Case {
  const char* what;
  std::function<std::string(const Lines&)> input;
  std::string args;
  std::string refusal;
};

// Checks one case against the clean output CLEAN (lines after the first), made from
// the file CLEANNAME (the name the output's comments give).
void expectCase(const Case& c, const DataTools::Result& r, const std::string& clean, const std::string& input,
                const std::string& cleanName = "") {
  if (!c.refusal.empty()) {
    EXPECT_EQ(r.rc, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(input), std::string::npos) << "the message names the input file: " << r.err;
    EXPECT_FALSE(r.made) << "an output file was left";
    EXPECT_FALSE(r.leftovers) << "a temporary file was left";
    return;
  }
  ASSERT_EQ(r.rc, 0) << r.err;
  const Lines a = split(r.text), b = split(clean);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 1; k < a.size(); ++k)
    ASSERT_EQ(a[k], cleanName.empty() ? b[k] : replaceAll(b[k], cleanName, "in.dat")) << "line " << k + 1;
}

// ---------------------------------------------------------------- ICGEM gravity fields

// A complete degree-6 field in the ICGEM format with sigmas (errors formal).
Lines icgemClean() {
  Lines l = {"A test field written by the test",
             "",
             "product_type              gravity_field",
             "modelname                 TEST FIELD 6",
             "earth_gravity_constant    0.3986004415E+15",
             "radius                    0.63781363E+07",
             "max_degree                6",
             "errors                    formal",
             "norm                      fully_normalized",
             "tide_system               zero_tide",
             "",
             "key    L    M         C                  S             sigma C    sigma S",
             "end_of_head ==========================================================="};
  l.push_back("gfc    0    0  1.00000000000000e+00  0.00000000000000e+00  0.0000e+00  0.0000e+00");
  for (int n = 2; n <= 6; ++n)
    for (int m = 0; m <= n; ++m) {
      const double c = n == 2 && m == 0 ? -4.84165143790815e-4 : (m % 2 ? -1.0 : 1.0) * 1.2345678901234e-6 / (n * n + m + 1);
      const double s = m == 0 ? 0.0 : 9.87654321098765e-7 / (n + m);
      char b[160];
      std::snprintf(b, sizeof b, "gfc  %3d  %3d %21.14e %21.14e  1.0000e-12  1.0000e-12", n, m, c, s);
      l.push_back(b);
    }
  return l;
}
constexpr int kFirstRecord = 14;  // index of the line of coefficient 2 0
int recordIndex(int n, int m) { return kFirstRecord + (n * (n + 1) / 2 - 3) + m; }

TEST_F(DataTools, Icgem2potcoeRefusesDamagedFieldsAndConvertsVariants) {
  const Lines clean = icgemClean();
  write("clean.gfc", join(clean));
  const Result ref = run("icgem2potcoe.py", "clean.gfc field.pot", "field.pot");
  ASSERT_EQ(ref.rc, 0) << ref.err;
  EXPECT_NE(ref.out.find("27 coefficients of degrees 1 to 6"), std::string::npos) << ref.out;
  EXPECT_NE(ref.text.find("TEG TEST FIELD 6 zero tide"), std::string::npos) << "the whole model name";
  auto edit = [](std::function<void(Lines&)> f) {
    return [f](const Lines& in) {
      Lines l = in;
      f(l);
      return join(l);
    };
  };
  auto cutInS = [](Lines& l, std::size_t k) {  // the line ends inside its S value
    const std::size_t s = l[k].find(' ', l[k].find('e', 30)) + 1;
    l[k] = l[k].substr(0, s + 12);
  };
  const Case cases[] = {
      {"CRLF line ends", [](const Lines& l) { return join(l, "\r\n"); }, "", ""},
      {"D exponents", edit([](Lines& l) { for (std::size_t k = kFirstRecord; k < l.size(); ++k) l[k] = replaceAll(l[k], "e", "D"); }), "", ""},
      {"tabs between the columns", edit([](Lines& l) { for (std::size_t k = kFirstRecord; k < l.size(); ++k) l[k] = replaceAll(l[k], "  ", "\t"); }), "", ""},
      {"header keys in another order, no norm", edit([](Lines& l) { std::swap(l[4], l[9]); l.erase(l.begin() + 8); }), "", ""},
      {"records order by order", edit([](Lines& l) {
         Lines r;
         for (int m = 0; m <= 6; ++m)
           for (int n = std::max(2, m); n <= 6; ++n) r.push_back(l[recordIndex(n, m)]);
         l.resize(kFirstRecord);
         l.insert(l.end(), r.begin(), r.end());
       }), "", ""},
      {"a flag column after the sigmas", edit([](Lines& l) { l[recordIndex(3, 1)] += " -1."; }), "", ""},
      {"cut inside the S value of the last record", [&](const Lines& in) {
         Lines l = in;
         cutInS(l, l.size() - 1);
         std::string s = join(l);
         return s.substr(0, s.size() - 1);
       }, "", "has 5 words"},
      {"cut inside the last record, errors no", [&](const Lines& in) {
         Lines l = in;
         l[7] = "errors                    no";
         for (std::size_t k = kFirstRecord - 1; k < l.size(); ++k) {  // the records without sigmas
           char w[5][40];
           std::sscanf(l[k].c_str(), "%39s %39s %39s %39s %39s", w[0], w[1], w[2], w[3], w[4]);
           l[k] = std::string(w[0]) + " " + w[1] + " " + w[2] + " " + w[3] + " " + w[4];
         }
         l.back().pop_back();  // 8.2...e-08 becomes 8.2...e-0
         std::string s = join(l);
         return s.substr(0, s.size() - 1);
       }, "", "line 39: the file ends inside this record"},
      {"file ending inside a record of degree 4", [&](const Lines& in) {
         Lines l(in.begin(), in.begin() + recordIndex(4, 2) + 1);
         cutInS(l, l.size() - 1);
         std::string s = join(l);
         return s.substr(0, s.size() - 1);
       }, "", "has 5 words"},
      {"no C20 record", edit([](Lines& l) { l.erase(l.begin() + recordIndex(2, 0)); }), "", "no coefficient 2 0"},
      {"no records of order 0", edit([](Lines& l) {
         for (int n = 6; n >= 2; --n) l.erase(l.begin() + recordIndex(n, 0));
       }), "", "no coefficient 2 0"},
      {"max_degree 8, records to degree 6", edit([](Lines& l) { l[6] = "max_degree                8"; }), "",
       "no coefficient 7 0 of the field of max_degree 8"},
      {"NAN value", edit([](Lines& l) { l[recordIndex(5, 3)] = "gfc    5    3  NAN  0.0  1.0e-12  1.0e-12"; }), "",
       "line 30: C 'NAN' is not a complete number"},
      {"exponent without digits", edit([](Lines& l) { l[recordIndex(3, 3)] = replaceAll(l[recordIndex(3, 3)], "e-07 ", "e "); }), "",
       "is not a complete number"},
      {"two fields concatenated", edit([](Lines& l) {
         Lines r(l.begin() + kFirstRecord, l.end());
         l.insert(l.end(), r.begin(), r.end());
       }), "", "line 40: coefficient 2 0 given again (first on line 15)"},
      {"order above degree", edit([](Lines& l) { l.push_back("gfc 3 4 1.0e-9 1.0e-9 1.0e-12 1.0e-12"); }), "", "invalid degree/order 3 4"},
      {"degree above max_degree", edit([](Lines& l) { l.push_back("gfc 7 0 1.0e-9 0.0 1.0e-12 1.0e-12"); }), "", "degree 7 above the header's max_degree 6"},
      {"no end_of_head", edit([](Lines& l) { l.erase(l.begin() + 12); }), "", "no end_of_head line"},
      {"radius given twice", edit([](Lines& l) { l.insert(l.begin() + 10, "radius 6378137.0"); }), "", "header keyword radius given twice"},
      {"comment line among the records", edit([](Lines& l) { l.insert(l.begin() + recordIndex(3, 0), "# degree 3"); }), "", "unknown record keyword"},
      {"MAXDEG 1000", [](const Lines& l) { return join(l); }, "1000", "MAXDEG 1000 out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("in.gfc", c.input(clean));
    const Result r = run("icgem2potcoe.py", "in.gfc field.pot " + c.args, "field.pot");
    expectCase(c, r, ref.text, c.args.empty() ? "in.gfc" : "");
  }
  // A refused run leaves an earlier output file as it was.
  write("field.pot", "EARLIER\n");
  write("in.gfc", join(Lines(clean.begin(), clean.end() - 1)));
  const Result r = run("icgem2potcoe.py", "in.gfc field.pot", "field.pot", true);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.text, "EARLIER\n");
}

// ICGEM 2.0 pieces: the coefficient at the conversion epoch is the sum of the pieces
// whose interval holds it (by default the latest start of a piece); the other pieces,
// the trend and periodic records are counted in the warning.
TEST_F(DataTools, Icgem2potcoeTakesTheTimeVariableFieldAtOneEpoch) {
  Lines l = icgemClean();
  l.insert(l.begin() + 10, "format                    icgem2.0");
  const int c20 = recordIndex(2, 0) + 1;
  l[c20] = "gfct   2    0 -4.84165000000000e-04  0.0  1.0e-12  1.0e-12  20000101.0000  20050101.0000";
  l.insert(l.begin() + c20 + 1,
           {"gfct   2    0 -4.84170000000000e-04  0.0  1.0e-12  1.0e-12  20050101.0000  20100101.0000",
            "trnd   2    0  1.0e-11  0.0  1.0e-12  1.0e-12  20000101.0000  20050101.0000",
            "asin   2    0  1.0e-11  0.0  1.0e-12  1.0e-12  20000101.0000  20050101.0000  1.0",
            "acos   2    0  1.0e-11  0.0  1.0e-12  1.0e-12  20050101.0000  20100101.0000  1.0"});
  write("tv.gfc", join(l));
  struct Probe {
    std::string args, c20;  // "" refused
    std::string note;
  } probes[] = {{"", "-4.84170000000000E-04", "warning: 4 time-variable records dropped"},
                {"--epoch 20030701", "-4.84165000000000E-04", "warning: 4 time-variable records dropped"},
                {"--epoch 20120101", "", "no coefficient 2 0 at epoch 20120101.0000"},
                {"--epoch 2012", "", "--epoch 2012 is not yyyymmdd"}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.args);
    const Result r = run("icgem2potcoe.py", p.args + " tv.gfc tv.pot", "tv.pot");
    if (p.c20.empty()) {
      EXPECT_EQ(r.rc, 1);
      EXPECT_FALSE(r.made);
      EXPECT_NE(r.err.find(p.note), std::string::npos) << r.err;
      continue;
    }
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.text.find("COEF    2  0" + p.c20), std::string::npos) << r.text.substr(0, 400);
    EXPECT_NE(r.err.find(p.note), std::string::npos) << r.err;
  }
}

// Real ICGEM files read in place: the complete ones convert, a truncated copy whose
// header keeps max_degree 90 is refused, and GGM05S cut inside the S value of degree
// 120 order 60 is refused.
TEST_F(DataTools, Icgem2potcoeOnRealFields) {
  int seen = 0;
  for (const char* rel : {"gravity/EGM2008_90.gfc", "gravity/GGM01S.gfc", "gravity/GGM05S.gfc"}) {
    const std::string path = tltest::sharedDataFile(rel);
    if (path.empty()) continue;
    ++seen;
    const Result r = run("icgem2potcoe.py", path + " real.pot 30", "real.pot");
    EXPECT_EQ(r.rc, 0) << rel << ": " << r.err;
    EXPECT_NE(r.out.find(" coefficients of degrees 1 to 30"), std::string::npos) << r.out;
  }
  const std::string egm20 = tltest::sharedDataFile("gravity/EGM2008_20.gfc");
  if (!egm20.empty()) {
    const Result r = run("icgem2potcoe.py", egm20 + " real.pot 20", "real.pot");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("max_degree 90"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("records end at degree 20"), std::string::npos) << r.err;
    EXPECT_FALSE(r.made);
  }
  const std::string ggm05 = tltest::sharedDataFile("gravity/GGM05S.gfc");
  if (!ggm05.empty()) {
    const Lines l = split(tltest::readFile(ggm05));
    std::string cut;
    for (const std::string& line : l) {
      if (line.rfind("gfc  120   60", 0) == 0) {
        cut += line.substr(0, line.find("D-09", 40) - 3);  // inside the S value
        break;
      }
      cut += line + "\n";
    }
    write("cut.gfc", cut);
    const Result r = run("icgem2potcoe.py", "cut.gfc real.pot 120", "real.pot");
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.err.find("cut.gfc, line"), std::string::npos) << r.err;
    EXPECT_FALSE(r.made);
  }
  if (seen == 0 && egm20.empty()) GTEST_SKIP() << "reference data absent: gravity/*.gfc";
}

// ---------------------------------------------------------------- ocean tides

TEST_F(DataTools, Fes2otidesRefusesDamagedTablesAndConvertsVariants) {
  const std::string fes = tltest::sharedDataFile("ocean-tide/orekit_fes2004-7x7.dat");
  if (fes.empty()) GTEST_SKIP() << "reference data absent: ocean-tide/orekit_fes2004-7x7.dat";
  const Lines clean = split(tltest::readFile(fes));
  write("clean.dat", join(clean));
  const Result ref = run("fes2otides.py", "clean.dat tides.otd 4", "tides.otd");
  ASSERT_EQ(ref.rc, 0) << ref.err;
  EXPECT_NE(ref.out.find("194 wave records of degrees 2 to 4"), std::string::npos) << ref.out;
  // The M2 records (Doodson 255.555), and the line of M2 degree 2 order 2.
  std::vector<std::size_t> m2;
  std::size_t m22 = 0;
  for (std::size_t k = 0; k < clean.size(); ++k)
    if (clean[k].rfind("255.555", 0) == 0) {
      m2.push_back(k);
      if (clean[k].find(" M2    2   2 ") != std::string::npos) m22 = k;
    }
  ASSERT_GE(m2.size(), 12u);
  ASSERT_GT(m22, 0u);
  auto edit = [](std::function<void(Lines&)> f) {
    return [f](const Lines& in) {
      Lines l = in;
      f(l);
      return join(l);
    };
  };
  const Case cases[] = {
      {"M2 written with D exponents", edit([&](Lines& l) {
         for (std::size_t k : m2) {
           Lines w;
           char b[200];
           double v[8];
           char dood[16], name[16];
           int n, m;
           std::sscanf(l[k].c_str(), "%15s %15s %d %d %lf %lf %lf %lf %lf %lf %lf %lf", dood, name, &n, &m, &v[0], &v[1],
                       &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]);
           std::snprintf(b, sizeof b, "%s %s %d %d %.6E %.6E %.6E %.6E %.4E %.3E %.4E %.3E", dood, name, n, m, v[0], v[1],
                         v[2], v[3], v[4], v[5], v[6], v[7]);
           l[k] = replaceAll(b, "E", "D");
         }
       }), "4", ""},
      {"CRLF line ends", [](const Lines& l) { return join(l, "\r\n"); }, "4", ""},
      {"an M2 line cut short", edit([&](Lines& l) { l[m22] = l[m22].substr(0, 60); }), "4", "8 columns, a wave record has 12"},
      {"an M2 line repeated", edit([&](Lines& l) { l.insert(l.begin() + m22, l[m22]); }), "4", "wave 255.555 degree 2 order 2 given again"},
      {"a value damaged", edit([&](Lines& l) { l[m22] = replaceAll(l[m22], l[m22].substr(20, 9), " 9.999999"); }), "4",
       "differs from the hypotenuse"},
      {"a NAN value", edit([&](Lines& l) { l[m22] = replaceAll(l[m22], l[m22].substr(20, 9), "      NAN"); }), "4",
       "'NAN' is not a complete number"},
      {"a text line among the records", edit([&](Lines& l) { l.insert(l.begin() + m22, "M2 follows"); }), "4",
       "2 columns, a wave record has 12"},
      {"cut inside the last record", [](const Lines& l) {
         const std::string s = join(l);
         return s.substr(0, s.size() - 4);
       }, "4", "the file ends inside this record"},
      {"MAXDEG 7", [](const Lines& l) { return join(l); }, "7", "MAXDEG 7 out of range (2 to 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("in.dat", c.input(clean));
    const Result r = run("fes2otides.py", "in.dat tides.otd " + c.args, "tides.otd");
    expectCase(c, r, ref.text, c.args == "7" ? "" : "in.dat", "clean.dat");
  }
}

// ---------------------------------------------------------------- pole files

// The IERS leap-second table (Leap_Second.dat) up to 2009, and its leap seconds of 2012,
// 2015 and 2017.
const std::string kLeapTo2009 =
    "#  MJD        Date        TAI-UTC (s)\n"
    "    41317.0    1  1 1972       10\n    41499.0    1  7 1972       11\n    41683.0    1  1 1973       12\n"
    "    42048.0    1  1 1974       13\n    42413.0    1  1 1975       14\n    42778.0    1  1 1976       15\n"
    "    43144.0    1  1 1977       16\n    43509.0    1  1 1978       17\n    43874.0    1  1 1979       18\n"
    "    44239.0    1  1 1980       19\n    44786.0    1  7 1981       20\n    45151.0    1  7 1982       21\n"
    "    45516.0    1  7 1983       22\n    46247.0    1  7 1985       23\n    47161.0    1  1 1988       24\n"
    "    47892.0    1  1 1990       25\n    48257.0    1  1 1991       26\n    48804.0    1  7 1992       27\n"
    "    49169.0    1  7 1993       28\n    49534.0    1  7 1994       29\n    50083.0    1  1 1996       30\n"
    "    50630.0    1  7 1997       31\n    51179.0    1  1 1999       32\n    53736.0    1  1 2006       33\n"
    "    54832.0    1  1 2009       34\n";
const std::string kLeapTo2017 = kLeapTo2009 +
    "    56109.0    1  7 2012       35\n    57204.0    1  7 2015       36\n    57754.0    1  1 2017       37\n";

// make_pole.py on IERS C04 series with a leap-second table: the table is checked
// against the UT1-UTC jumps of the series (2012 from the shared data, 2016-2017 from
// astropy's C04 copy), damaged series are refused, a thinned series converts to the
// clean file's records.
TEST_F(DataTools, MakePoleChecksTheLeapSecondsAgainstTheSeries) {
  const std::string leap = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/Leap_Second.dat";
  const std::string c04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
  if (!fs::exists(leap) || !fs::exists(c04)) GTEST_SKIP() << "python3-astropy's IERS tables absent";
  const Lines table = split(tltest::readFile(leap));
  const Lines series = split(tltest::readFile(c04));
  auto without = [](const Lines& l, const std::string& text) {
    Lines r;
    for (const std::string& x : l)
      if (x.find(text) == std::string::npos) r.push_back(x);
    return r;
  };
  write("leap.dat", join(table));
  write("leap_no2017.dat", join(without(table, " 1  1 2017 ")));
  Lines moved = table;  // the leap second of 2017 put on 2016-07-01
  for (std::string& x : moved)
    if (x.find(" 1  1 2017 ") != std::string::npos) x = "    57570.0    1  7 2016       37";
  write("leap_moved.dat", join(moved));
  // The C04 span 2016-10 to 2017-03 (MJD 57662 to 57843) and its variants.
  Lines head, span;
  for (const std::string& x : series) {
    int y = 0, mjd = 0;
    if (std::sscanf(x.c_str(), "%d %*d %*d %d", &y, &mjd) == 2 && y > 1900) {
      if (mjd >= 57662 && mjd <= 57843) span.push_back(x);
    } else if (span.empty()) {
      head.push_back(x);
    }
  }
  ASSERT_EQ(span.size(), 182u);
  auto c04With = [&](const Lines& recs) {
    Lines l = head;
    l.insert(l.end(), recs.begin(), recs.end());
    return join(l);
  };
  write("c04.dat", c04With(span));
  const Result ref = run("make_pole.py", "pole.dat --c04 c04.dat --leap leap.dat", "pole.dat");
  ASSERT_EQ(ref.rc, 0) << ref.err;
  Lines fifth, repeated = span, cut = span, nan = span, wrongDate = span;
  for (std::size_t k = 0; k < span.size(); k += 5) fifth.push_back(span[k]);
  repeated.insert(repeated.begin() + 40, span[40]);
  cut[50] = cut[50].substr(0, 40);
  nan[60] = nan[60].substr(0, 19) + "        NaN" + nan[60].substr(30);
  {
    int mjd = 0;
    std::sscanf(wrongDate[70].c_str(), "%*d %*d %*d %d", &mjd);
    wrongDate[70] = replaceAll(wrongDate[70], std::to_string(mjd), std::to_string(mjd + 1));
  }
  struct PoleCase {
    const char* what;
    std::string c04, leap, refusal;  // refusal "" : converted
  } cases[] = {
      {"the clean series, every fifth day", write("c04_5.dat", c04With(fifth)), "leap.dat", ""},
      {"a table without the leap second of 2017", "c04.dat", "leap_no2017.dat",
       "UT1-UTC jumps by +0.999 s from 2016-12-31 (line 106) to 2017-01-01; leap_no2017.dat has no leap second"},
      {"a table with the leap second on 2016-07-01", write("c04_long.dat", [&] {
         Lines l;
         for (const std::string& x : series) {
           int y = 0, mjd = 0;
           if (std::sscanf(x.c_str(), "%d %*d %*d %d", &y, &mjd) == 2 && y > 1900 && mjd >= 57500 && mjd <= 57843)
             l.push_back(x);
         }
         return c04With(l);
       }()), "leap_moved.dat", "has a step of +1 s in TAI-UTC between them"},
      {"a repeated record", write("c04_rep.dat", c04With(repeated)), "leap.dat", "(repeated)"},
      {"a record cut short", write("c04_cut.dat", c04With(cut)), "leap.dat", "columns, a C04 record has at least 13"},
      {"a NaN value", write("c04_nan.dat", c04With(nan)), "leap.dat", "is not a complete number"},
      {"a date that is not the MJD's", write("c04_date.dat", c04With(wrongDate)), "leap.dat", "is not the epoch"},
  };
  for (const PoleCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run("make_pole.py", "pole.dat --c04 " + c.c04 + " --leap " + c.leap, "pole.dat");
    if (!c.refusal.empty()) {
      EXPECT_EQ(r.rc, 1) << r.out;
      EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.c04 + ", line"), std::string::npos) << r.err;
      if (c.refusal.find("TAI-UTC") != std::string::npos || c.refusal.find("jumps") != std::string::npos)
        EXPECT_NE(r.err.find(c.leap), std::string::npos) << "names the leap-second table: " << r.err;
      EXPECT_FALSE(r.made);
      EXPECT_FALSE(r.leftovers);
      continue;
    }
    ASSERT_EQ(r.rc, 0) << r.err;
    // Every record of the thinned file is the clean file's record of its date.
    const Lines a = split(r.text), b = split(ref.text);
    ASSERT_EQ(a.size(), 6 + fifth.size());
    for (std::size_t k = 6; k < a.size(); ++k) EXPECT_EQ(a[k], b[6 + 5 * (k - 6)]);
  }
  // The table itself: TAI-UTC steps of one second on the first day of a month.
  Lines badTable = table;
  for (std::string& x : badTable)
    if (x.find(" 1  1 2017 ") != std::string::npos) x = "    57754.0    1  1 2017       38";
  write("leap_bad.dat", join(badTable));
  Result r = run("make_pole.py", "pole.dat --c04 c04.dat --leap leap_bad.dat", "pole.dat");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("leap_bad.dat, line"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("TAI-UTC 38 s after 36 s"), std::string::npos) << r.err;
  // A refused run leaves an earlier pole file as it was; an option out of its range
  // is refused with exit status 1.
  write("pole.dat", "EARLIER\n");
  r = run("make_pole.py", "pole.dat --c04 c04.dat --leap leap_no2017.dat", "pole.dat", true);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.text, "EARLIER\n");
  r = run("make_pole.py", "pole.dat --c04 c04.dat --leap leap.dat --cpo XYZ", "pole.dat", true);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.text, "EARLIER\n");
}

// The 2012 series of the shared data (C04 20 layout with hours) against a leap-second
// table that ends before 2012-07-01.
TEST_F(DataTools, MakePoleRefusesASeriesJumpingWithoutALeapSecond) {
  const std::string c04 = tltest::sharedDataFile("eop/orekit_eopc04.12");
  if (c04.empty()) GTEST_SKIP() << "reference data absent: eop/orekit_eopc04.12";
  const std::string table = kLeapTo2009;
  write("leap2009.dat", table);
  write("leap2012.dat", table + "    56109.0    1  7 2012       35\n");
  Result r = run("make_pole.py", "pole.dat --c04 " + c04 + " --leap leap2009.dat", "pole.dat");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("UT1-UTC jumps by +1.0"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("to 2012-07-01; leap2009.dat has no leap second between them"), std::string::npos) << r.err;
  EXPECT_FALSE(r.made);
  r = run("make_pole.py", "pole.dat --c04 " + c04 + " --leap leap2012.dat", "pole.dat");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.text.find("2012  7  1  0  0"), std::string::npos);
}


// The records of a pole file (its lines after the six header lines).
Lines poleRecords(const std::string& text) {
  const Lines l = split(text);
  return l.size() > 6 ? Lines(l.begin() + 6, l.end()) : Lines();
}

// make_pole.py on the IERS finals series (the shared finals.all, IAU 2000): its records
// across the leap second of 2017 against the finals columns themselves and against the
// C04 series of the same days; variants of the file give the same records; damaged
// files are refused naming the file and the line; predictions are marked; a file of
// the other series is told as such.
TEST_F(DataTools, MakePoleReadsTheIersFinalsSeries) {
  TL_SHARED_FILE_OR_SKIP(finals, "eop/finals.all.iau2000.txt");
  const Lines all = split(tltest::readFile(finals));
  auto mjdOf = [](const std::string& rec) { return rec.size() > 15 ? std::atof(rec.substr(7, 8).c_str()) : 0.0; };
  Lines span, tail;
  std::size_t firstPredicted = 0;
  for (std::size_t k = 0; k < all.size(); ++k) {
    const double mjd = mjdOf(all[k]);
    if (mjd >= 57662 && mjd <= 57843) span.push_back(all[k]);
    if (!firstPredicted && all[k].size() > 16 && all[k][16] == 'P') firstPredicted = k;
  }
  ASSERT_EQ(span.size(), 182u);
  ASSERT_GT(firstPredicted, 30u);
  tail.assign(all.begin() + static_cast<long>(firstPredicted) - 30, all.end());  // to the records without values
  write("leap.dat", kLeapTo2017);
  write("fin.dat", join(span));
  const Result ref = run("make_pole.py", "pole.dat --finals fin.dat --leap leap.dat", "pole.dat");
  ASSERT_EQ(ref.rc, 0) << ref.err;
  const Lines recs = poleRecords(ref.text);
  ASSERT_EQ(recs.size(), span.size());
  for (std::size_t k = 0; k < recs.size(); ++k) {
    SCOPED_TRACE(recs[k]);
    // x, y and UT1-UTC are the finals' Bulletin A columns, rounded to the pole file's decimals.
    EXPECT_NEAR(std::atof(recs[k].substr(17, 8).c_str()), std::atof(span[k].substr(18, 9).c_str()), 5.01e-6);
    EXPECT_NEAR(std::atof(recs[k].substr(26, 8).c_str()), std::atof(span[k].substr(37, 9).c_str()), 5.01e-6);
    EXPECT_NEAR(std::atof(recs[k].substr(35, 9).c_str()), std::atof(span[k].substr(58, 10).c_str()), 5.01e-7);
    EXPECT_EQ(recs[k].substr(50, 3), "FIN");
  }
  // GPS-UTC 17 s to the last day of 2016, 18 s from 2017-01-01 on.
  EXPECT_NE(ref.text.find("2016 12 31  0  0"), std::string::npos);
  for (const std::string& r : recs) EXPECT_EQ(r.substr(46, 3), r.compare(0, 4, "2016") == 0 ? "17." : "18.") << r;
  // The same days of the C04 series (astropy's copy), an independent product of the IERS:
  // within 1 mas and 0.1 ms.
  const std::string c04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
  if (fs::exists(c04)) {
    const Result r = run("make_pole.py", "c04pole.dat --c04 " + c04 + " --leap leap.dat --start 57662 --end 57843",
                         "c04pole.dat");
    ASSERT_EQ(r.rc, 0) << r.err;
    const Lines other = poleRecords(r.text);
    ASSERT_EQ(other.size(), recs.size());
    for (std::size_t k = 0; k < recs.size(); ++k) {
      ASSERT_EQ(other[k].substr(0, 16), recs[k].substr(0, 16));
      EXPECT_NEAR(std::atof(other[k].substr(17, 8).c_str()), std::atof(recs[k].substr(17, 8).c_str()), 1e-3);
      EXPECT_NEAR(std::atof(other[k].substr(26, 8).c_str()), std::atof(recs[k].substr(26, 8).c_str()), 1e-3);
      EXPECT_NEAR(std::atof(other[k].substr(35, 9).c_str()), std::atof(recs[k].substr(35, 9).c_str()), 1e-4);
      EXPECT_EQ(other[k].substr(46, 3), recs[k].substr(46, 3));
    }
  }

  // Variants read as the clean file; damaged files refused naming the file and the line.
  auto with = [&](const std::function<void(Lines&)>& change) {
    Lines l = span;
    change(l);
    return join(l);
  };
  struct FinalsCase {
    const char* what;
    std::string text;
    std::string refusal;  // "": the clean file's records
    int line;             // the line the refusal names (0: none)
  } cases[] = {
      {"CR LF line ends", join(span, "\r\n"), "", 0},
      {"a byte-order mark", "\xEF\xBB\xBF" + join(span), "", 0},
      {"trailing blanks taken off", with([](Lines& l) { for (auto& x : l) x.erase(x.find_last_not_of(' ') + 1); }), "", 0},
      {"blank lines at the end", join(span) + "\n\n", "", 0},
      {"a flag neither I nor P", with([](Lines& l) { l[9][16] = 'X'; }), "flag 'X' in column 17", 10},
      {"x not a number", with([](Lines& l) { l[19].replace(18, 9, "      NaN"); }), "x (columns 19-27)", 20},
      {"a record cut inside UT1-UTC", with([](Lines& l) { l[29].resize(63); }), "error of UT1-UTC (columns 69-78)", 30},
      {"a record cut inside x", with([](Lines& l) { l[31].resize(24); }), "error of x (columns 28-36)", 32},
      {"an MJD not the date's", with([&](Lines& l) {
         char mjd[16];
         std::snprintf(mjd, sizeof mjd, "%8.2f", mjdOf(l[39]) + 1.0);
         l[39].replace(7, 8, mjd);
       }), "is not the epoch", 40},
      {"a repeated record", with([](Lines& l) { l.insert(l.begin() + 50, l[49]); }), "(repeated)", 51},
      {"a tab among the columns", with([](Lines& l) { l[59][15] = '\t'; }), "no finals record", 60},
      {"text beyond column 185", with([](Lines& l) { l[69] = l[69].substr(0, 185) + "  12"; }), "beyond column 185", 70},
      {"a record without values among records with them",
       with([](Lines& l) { l[79] = l[79].substr(0, 16); }), "after the record without them on line 80", 81},
      {"a Bulletin B value damaged", with([](Lines& l) { l[89].replace(136, 3, "x.y"); }), "Bulletin B x", 90},
  };
  for (const FinalsCase& c : cases) {
    SCOPED_TRACE(c.what);
    write("case.dat", c.text);
    const Result r = run("make_pole.py", "pole.dat --finals case.dat --leap leap.dat", "pole.dat");
    if (c.refusal.empty()) {
      ASSERT_EQ(r.rc, 0) << r.err;
      EXPECT_EQ(poleRecords(r.text), recs);
      continue;
    }
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("case.dat, line " + std::to_string(c.line) + ":"), std::string::npos) << r.err;
    EXPECT_EQ(split(r.err).size(), 1u) << "one line: " << r.err;
    EXPECT_FALSE(r.made);
    EXPECT_FALSE(r.leftovers);
  }
  // The series against a table without the leap second of 2017: refused naming both.
  write("leap2015.dat", kLeapTo2009 + "    56109.0    1  7 2012       35\n    57204.0    1  7 2015       36\n");
  Result r = run("make_pole.py", "pole.dat --finals fin.dat --leap leap2015.dat", "pole.dat");
  EXPECT_EQ(r.rc, 1);
  EXPECT_NE(r.err.find("fin.dat, line 93: UT1-UTC jumps by +0.99"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("leap2015.dat has no leap second"), std::string::npos) << r.err;

  // The end of the file: observed and predicted records, then the dates without values.
  write("tail.dat", join(tail));
  r = run("make_pole.py", "pole.dat --finals tail.dat --leap leap.dat", "pole.dat");
  ASSERT_EQ(r.rc, 0) << r.err;
  std::size_t predicted = 0, withValues = 0;
  for (const std::string& x : tail) {
    if (x.size() > 16 && (x[16] == 'P' || x[57] == 'P')) ++predicted;
    if (x.size() > 16 && x[16] != ' ') ++withValues;
  }
  const Lines tailRecs = poleRecords(r.text);
  ASSERT_EQ(tailRecs.size(), withValues);
  EXPECT_LT(withValues, tail.size()) << "the file's dates without values are passed over";
  std::size_t marked = 0;
  for (std::size_t k = 0; k < tailRecs.size(); ++k) {
    const bool p = tail[k][16] == 'P' || tail[k][57] == 'P';
    EXPECT_EQ(tailRecs[k].substr(50, 3), p ? "PRD" : "FIN") << tailRecs[k];
    marked += p;
  }
  EXPECT_EQ(marked, predicted);
  EXPECT_NE(r.out.find("predicted (remark PRD)"), std::string::npos) << r.out;
  EXPECT_NE(r.text.find("REM PRD: PREDICTED"), std::string::npos);

  // A C04 series that ends within the finals span is extended by the finals after its
  // last epoch.
  if (fs::exists(c04)) {
    Lines head, part;
    for (const std::string& x : split(tltest::readFile(c04))) {
      int y = 0, mjd = 0;
      if (std::sscanf(x.c_str(), "%d %*d %*d %d", &y, &mjd) == 2 && y > 1900) {
        if (mjd >= 57662 && mjd <= 57750) part.push_back(x);
      } else if (part.empty()) {
        head.push_back(x);
      }
    }
    head.insert(head.end(), part.begin(), part.end());
    write("c04part.dat", join(head));
    r = run("make_pole.py", "pole.dat --c04 c04part.dat --finals fin.dat --leap leap.dat", "pole.dat");
    ASSERT_EQ(r.rc, 0) << r.err;
    const Lines both = poleRecords(r.text);
    ASSERT_EQ(both.size(), recs.size());
    for (std::size_t k = 0; k < both.size(); ++k) {
      EXPECT_EQ(both[k].substr(50, 3), k < part.size() ? "C04" : "FIN") << both[k];
      if (k >= part.size()) EXPECT_EQ(both[k], recs[k]);
    }
  }

  // A file of one series named as the other, and a file of neither, are told as such.
  write("words.dat", "a file of words\nand more words\n");
  struct Named {
    std::string args, refusal;
  } named[] = {
      {"--c04 fin.dat", "fin.dat is not a C04 series: line 1 is a record of the IERS finals series (give that file with --finals)"},
      {"--c04 words.dat", "words.dat is not a C04 series: no line is a record of either C04 layout"},
      {"--finals words.dat", "words.dat is not an IERS finals series: line 1 is no finals record"},
  };
  for (const Named& n : named) {
    r = run("make_pole.py", "pole.dat " + n.args + " --leap leap.dat", "pole.dat");
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find(n.refusal), std::string::npos) << r.err;
    EXPECT_FALSE(r.made);
  }
  if (fs::exists(c04)) {
    r = run("make_pole.py", "pole.dat --finals " + c04 + " --leap leap.dat", "pole.dat");
    EXPECT_NE(r.err.find("is not an IERS finals series: it is a C04 series (line 15 is a C04 record; give that file "
                         "with --c04)"), std::string::npos) << r.err;
  }
  // An output in a folder that does not exist is named by the folder the user gave.
  r = run("make_pole.py", "no/such/pole.dat --finals fin.dat --leap leap.dat", "pole.dat");
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.err, "make_pole: no/such/pole.dat: the folder no/such does not exist\n");
  // Options out of their range: one line naming the option.
  for (const char* option : {"--start nan", "--end inf", "--start 41000"}) {
    r = run("make_pole.py", std::string("pole.dat --finals fin.dat --leap leap.dat ") + option, "pole.dat");
    EXPECT_EQ(r.rc, 1) << option;
    EXPECT_NE(r.err.find(std::string(option).substr(0, 7)), std::string::npos) << r.err;
    EXPECT_EQ(split(r.err).size(), 1u) << r.err;
  }
}


// Every value of a documented range works, every other value is refused in one line
// naming the option; every failure names the file or the folder the user gave (never
// a temporary name), with exit status 1 and no traceback.  Cases from the shared data.
TEST_F(DataTools, EveryToolTakesItsRangesAndNamesWhatTheUserGave) {
  TL_SHARED_FILE_OR_SKIP(gfc, "gravity/EGM2008_90.gfc");
  TL_SHARED_FILE_OR_SKIP(fes, "ocean-tide/orekit_fes2004-7x7.dat");
  TL_SHARED_FILE_OR_SKIP(codes, "astrometry/oorb_OBSCODE.dat");
  TL_SHARED_FILE_OR_SKIP(almanac, "astrometry/oorb_ET-UT.dat");
  TL_SHARED_FILE_OR_SKIP(finals, "eop/finals.all.iau2000.txt");
  const std::string c04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
  // The published list with one record damaged, and with a code given twice.
  Lines list = split(tltest::readFile(codes));
  std::size_t at703 = 0;
  while (at703 < list.size() && list[at703].compare(0, 3, "703") != 0) ++at703;
  ASSERT_LT(at703, list.size());
  Lines implied = list, twice = list;
  implied[at703].replace(13, 8, "  845315");  // rho cos phi' without its decimal point
  twice.push_back(list[at703]);
  write("implied.dat", join(implied));
  write("twice.dat", join(twice));
  write("april.dat", "1 1 2000 63.83\n1 4 2000 63.9\n");
  write("damaged.dat", "1 1 2000 63.83\n1 1 2OO1 63.9\n");
  struct ToolCase {
    const char* tool;
    std::string args;
    std::string output;   // the output file asked for
    std::string message;  // "": converted (exit 0); else a part of the one line on standard error
  } cases[] = {
      {"icgem2potcoe.py", gfc + " f.pot 1", "f.pot", ""},
      {"icgem2potcoe.py", gfc + " f.pot 2", "f.pot", ""},
      {"icgem2potcoe.py", gfc + " f.pot 999", "f.pot", ""},
      {"icgem2potcoe.py", gfc + " f.pot 0", "f.pot", "MAXDEG 0 out of range (1 to 999)"},
      {"icgem2potcoe.py", gfc + " f.pot 1000", "f.pot", "MAXDEG 1000 out of range (1 to 999)"},
      {"icgem2potcoe.py", gfc + " f.pot 5x", "f.pot", "MAXDEG 5x out of range"},
      {"icgem2potcoe.py", "--tide mean_tide " + gfc + " f.pot 5", "f.pot", "--tide mean_tide"},
      {"icgem2potcoe.py", "--epoch 2020 " + gfc + " f.pot 5", "f.pot", "--epoch 2020"},
      {"icgem2potcoe.py", "--degree 5 " + gfc + " f.pot", "f.pot", "unknown option --degree"},
      {"icgem2potcoe.py", gfc, "f.pot", "usage: icgem2potcoe.py"},
      {"icgem2potcoe.py", "absent.gfc f.pot", "f.pot", "absent.gfc: No such file or directory"},
      {"icgem2potcoe.py", gfc + " no/such/f.pot 5", "f.pot", "no/such/f.pot: the folder no/such does not exist"},
      {"fes2otides.py", fes + " t.otd 2", "t.otd", ""},
      {"fes2otides.py", fes + " t.otd 6", "t.otd", ""},
      {"fes2otides.py", fes + " t.otd 7", "t.otd", "MAXDEG 7 out of range (2 to 6"},
      {"fes2otides.py", "absent.dat t.otd", "t.otd", "absent.dat: No such file or directory"},
      {"fes2otides.py", fes + " no/such/t.otd", "t.otd", "no/such/t.otd: the folder no/such does not exist"},
      {"fitkep_tables.py", "stations " + codes + " s.sta", "s.sta", ""},
      {"fitkep_tables.py", "stations implied.dat s.sta", "s.sta",
       "implied.dat, line " + std::to_string(at703 + 1) + ": rho cos phi' (columns 14-21) of code 703 '845315' is not a number"},
      {"fitkep_tables.py", "stations twice.dat s.sta", "s.sta",
       "twice.dat, line " + std::to_string(twice.size()) + ": code 703 given again (first on line " + std::to_string(at703 + 1) + ")"},
      {"fitkep_tables.py", "stations absent.dat s.sta", "s.sta", "absent.dat: No such file or directory"},
      {"fitkep_tables.py", "stations " + codes + " no/such/s.sta", "s.sta", "no/such/s.sta: the folder no/such does not exist"},
      {"fitkep_tables.py", "etut " + almanac + " e.dat --last 1", "e.dat", ""},
      {"fitkep_tables.py", "etut " + almanac + " e.dat --last -1", "e.dat", "--last -1"},
      {"fitkep_tables.py", "etut " + almanac + " e.dat --last x", "e.dat", "argument --last: invalid int value: 'x'"},
      {"fitkep_tables.py", "etut april.dat e.dat", "e.dat", "april.dat, line 2: 1 4 2000: the table's epoch"},
      {"fitkep_tables.py", "etut damaged.dat e.dat", "e.dat", "damaged.dat, line 2: year '2OO1' is not a whole number"},
      {"fitkep_tables.py", "etut-iers " + almanac + " e.dat --finals " + c04, "e.dat", "is not an IERS finals series"},
      {"make_pole.py", "p.dat --finals " + finals + " --start 60000 --cpo XYZ", "p.dat", "argument --cpo: invalid choice: 'XYZ'"},
      {"make_pole.py", "no/such/p.dat --finals " + finals + " --start 60000", "p.dat", "no/such/p.dat: the folder no/such does not exist"},
      {"make_pole.py", "p.dat --finals absent.txt", "p.dat", "absent.txt: finals file not found (--finals)"},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    const Result r = run(c.tool, c.args, c.output);
    EXPECT_EQ(r.err.find("Traceback"), std::string::npos) << r.err;
    if (c.message.empty()) {
      EXPECT_EQ(r.rc, 0) << r.err;
      EXPECT_TRUE(r.made);
      continue;
    }
    EXPECT_EQ(r.rc, 1) << r.out;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(split(r.err).size(), 1u) << "one line: " << r.err;
    EXPECT_EQ(r.err.find(".tmp"), std::string::npos) << "no temporary name: " << r.err;
    EXPECT_FALSE(r.made);
    EXPECT_FALSE(r.leftovers);
  }
  // MAXDEG 1: the field of degree 1, its coefficients 0 as the file leaves them out.
  const Result one = run("icgem2potcoe.py", gfc + " f.pot 1", "f.pot");
  ASSERT_EQ(one.rc, 0) << one.err;
  const Lines pot = split(one.text);
  ASSERT_EQ(pot.size(), 6u);
  EXPECT_EQ(pot[4], "COEF    1  0 0.00000000000000E+00 0.00000000000000E+00");
  EXPECT_EQ(pot[5], "COEF    1  1 0.00000000000000E+00 0.00000000000000E+00");
  // The station list keeps the published digits in the published columns.
  const Result sta = run("fitkep_tables.py", "stations " + codes + " s.sta", "s.sta");
  ASSERT_EQ(sta.rc, 0) << sta.err;
  EXPECT_NE(sta.text.find("\n" + list[at703].substr(0, 30) + "Catalina Sky Survey\n"), std::string::npos) << list[at703];
  EXPECT_NE(sta.text.find("703 249.267360.845315+0.533213Catalina"), std::string::npos);
}

}  // namespace
