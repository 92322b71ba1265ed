// Record formatter against gfortran: several thousand generated values are
// written through both for a table of edit descriptors and layouts, and the
// records must be byte-identical.  The reference program (fmt_ref.f90) is
// compiled by the test; without a Fortran compiler the test skips itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fmt.h"

namespace {

namespace fs = std::filesystem;

// A Fortran compiler: $FC when set, else gfortran on PATH.
std::string findFortranCompiler() {
  if (const char* fc = std::getenv("FC"); fc && *fc) {
    // A value of FC that holds a slash must name an executable file; a bare name is accepted as it
    // stands and left for the shell to find on PATH.
    if (std::strchr(fc, '/') ? access(fc, X_OK) == 0 : true) return fc;
  }
  const char* path = std::getenv("PATH");
  // With no PATH, only /usr/bin is searched; getline with ':' splits the list, and empty entries
  // are skipped.
  std::stringstream dirs(path ? path : "/usr/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string cand = dir + "/gfortran";
    if (access(cand.c_str(), X_OK) == 0) return cand;
  }
  return "";
}

std::string shellQuote(const std::string& s) { return "'" + s + "'"; }  // paths of this test hold no quotes

// Renders 64 bits as 16 upper-case hex digits, zero-padded; the buffer of 17 holds them plus the
// terminator. For example, an integer -1 cast to uint64 gives "FFFFFFFFFFFFFFFF".
std::string hex(std::uint64_t bits) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(bits));
  return buf;
}
// memcpy copies the raw IEEE pattern, so -0.0, subnormals and NaN reach the reference program bit
// for bit. No decimal conversion takes place, so no rounding either.
std::uint64_t bitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// One case: items for both writers and the layout.
struct Case {
  explicit Case(char k, int id = 0) : kind(k), mixedId(id) {}
  // The tag picks both the branch in valuesOf and the header letter in writeCase, and any letter
  // other than I, R or A takes the mixed branch.
  char kind;    // I, R, A, M
  int mixedId;  // item order of an M case (see fmt_ref.f90)
  std::vector<long long> ints;
  std::vector<double> reals;
  std::vector<std::string> texts;
  std::size_t textLen = 0;
  std::string layout;
};

// Builds the items for our writer in the same order as the reference program, so both writers see
// one sequence.
tl::fmt::Values valuesOf(const Case& c) {
  tl::fmt::Values v;
  switch (c.kind) {
    case 'I':
      for (long long i : c.ints) v.add(i);
      break;
    case 'R':
      for (double x : c.reals) v.add(x);
      break;
    case 'A':
      // Character values of the declared length the reference program gives them.
      for (const auto& s : c.texts) v.add(tl::fmt::Text{s, c.textLen});
      break;
    default:
      // Order for "(F20.8,6(I2,4D12.4))": one real, then per int four reals. With 3 ints and 13
      // reals the items are r0, i0, r1..r4, i1, r5..r8, i2, r9..r12, so reals must hold 1 + 4 *
      // ints.size() values.
      if (c.mixedId == 1) {
        v.add(c.reals[0]);
        for (std::size_t k = 0; k < c.ints.size(); ++k) {
          v.add(c.ints[k]);
          for (std::size_t j = 1; j <= 4; ++j) v.add(c.reals[4 * k + j]);
        }
      } else if (c.mixedId == 2) {
        for (std::size_t k = 0; k < c.ints.size(); ++k) {
          v.add(c.ints[k]);
          v.add(c.reals[k]);
        }
      } else {
        for (long long i : c.ints) v.add(i);
        for (double x : c.reals) v.add(x);
      }
  }
  return v;
}

// Each case is a header line (kind and counts, plus the text length for A or the order id for M),
// one value per line, then the layout. Integers go as their 64-bit two's complement in hex. Texts
// are written raw, which works because the generated ones hold only printable characters.
void writeCase(std::ostream& os, const Case& c) {
  switch (c.kind) {
    case 'I':
      os << "I " << c.ints.size() << '\n';
      for (long long i : c.ints) os << hex(static_cast<std::uint64_t>(i)) << '\n';
      break;
    case 'R':
      os << "R " << c.reals.size() << '\n';
      for (double x : c.reals) os << hex(bitsOf(x)) << '\n';
      break;
    case 'A':
      os << "A " << c.texts.size() << ' ' << c.textLen << '\n';
      for (const auto& s : c.texts) os << s << '\n';
      break;
    default:
      os << "M " << c.mixedId << ' ' << c.ints.size() << ' ' << c.reals.size() << '\n';
      for (long long i : c.ints) os << hex(static_cast<std::uint64_t>(i)) << '\n';
      for (double x : c.reals) os << hex(bitsOf(x)) << '\n';
  }
  os << c.layout << '\n';
}

// Values for a real descriptor of width W and D decimals (EXP: exponent form).
std::vector<double> realValues(int w, int d, bool exp, std::mt19937_64& rng) {
  std::vector<double> v;
  const double inf = std::numeric_limits<double>::infinity();
  // Fixed specials: zeros, extremes, non-finite, exact binary ties, near-decimal ties.
  for (double x : {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0.125, -0.125, 0.375, 2.5, -2.5, 1.5, 3.5, 0.0625, 1234.5,
                   -1234.5, 0.35, 0.45, 1.005, 2.675, 9.995, 99.995, 999.9995, 0.05, 0.95, 0.999999, -1e-9, 1e-9,
                   4.9e-324, -4.9e-324, 2.2250738585072014e-308, 1.7976931348623157e308, -1.7976931348623157e308,
                   inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0.1, 0.2, 0.3, 1.0 / 3.0, -2.0 / 3.0})
    v.push_back(x);
  // Exact ties at the field's last decimal: k/2^j for small j.
  for (int j = 1; j <= 6; ++j)
    for (int k = 1; k < (1 << j) * 4; k += 2) v.push_back(std::ldexp(k, -j) * ((k % 4 == 1) ? -1 : 1));
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> sign(0, 1);
  if (!exp) {
    // Around the largest numbers that fit (positive and negative) and around 10^-d.
    int ip = w - d - 1;  // integer digits that fit for a positive number (with "0" dropped for |x| < 1)
    for (int p : {ip - 2, ip - 1, ip, ip + 1, -d, -d - 1}) {
      // Keeps pow(10, p) finite and away from the subnormal range for very wide or very narrow
      // fields.
      if (p < -30 || p > 300) continue;
      double base = std::pow(10.0, p);
      // Half a unit of the last printed decimal: 0.005 for d = 2. base - half is the rounding tie,
      // and the two nextafter values lie just below and just above it.
      double half = 0.5 * std::pow(10.0, -d);
      for (double x : {base, base - half, base + half, base - 2 * half, std::nextafter(base - half, 0.0),
                       std::nextafter(base - half, inf)}) {
        v.push_back(x);
        v.push_back(-x);
      }
    }
    // Random exponents run from three below the last decimal to just past the field width, capped
    // at 300, and the list is filled up to 260 values.
    std::uniform_int_distribution<int> pow10(-d - 3, std::min(w - d + 1, 300));
    while (v.size() < 260) v.push_back(mant(rng) * std::pow(10.0, pow10(rng)) * (sign(rng) ? -1 : 1));
  } else {
    // Exponents around the two- and three-digit boundaries, the extremes and in between.
    for (int p : {-324, -323, -310, -308, -307, -101, -100, -99, -98, -10, -1, 0, 1, 9, 10, 98, 99, 100, 101, 307, 308}) {
      double base = std::pow(10.0, p);
      // pow underflows to zero at 10^-324, and such exponents are skipped rather than adding zeros
      // twice.
      if (base == 0 || !std::isfinite(base)) continue;
      // The factors just under 1 and under 10 test the rounding carry that bumps the exponent.
      for (double f : {1.0, 0.99999999, 0.999995, 1.5, 9.9999999})
        if (std::isfinite(base * f)) {
          v.push_back(base * f);
          v.push_back(-base * f);
        }
    }
    std::uniform_int_distribution<int> pow10(-320, 307);
    std::uniform_int_distribution<int> small(-12, 12);
    while (v.size() < 320) {
      // Half the random values take any exponent from -320 to 307; the other half stay within ±12,
      // where most data lie. The list is filled to 320 values.
      int p = sign(rng) ? pow10(rng) : small(rng);
      double x = mant(rng) * std::pow(10.0, p);
      if (std::isfinite(x)) v.push_back(sign(rng) ? -x : x);
    }
  }
  return v;
}

std::vector<long long> intValues(std::mt19937_64& rng) {
  std::vector<long long> v = {0, 1, -1, 9, -9, 10, -10, 99, -99, 100, -100, 999, -999, 1000, 9999, -9999, 99999, 100000,
                              std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min(),
                              2147483647LL, -2147483648LL};
  std::uniform_int_distribution<int> digits(1, 18);
  std::uniform_int_distribution<int> sign(0, 1);
  // Random values are added until there are 200, after the fixed edges that include the 32- and
  // 64-bit limits.
  while (v.size() < 200) {
    long long top = 1;
    // top = 10^k with k at most 18 stays below the long long maximum of about 9.22e18. mag then
    // yields values of up to k digits.
    for (int k = digits(rng); k > 0; --k) top *= 10;
    std::uniform_int_distribution<long long> mag(0, top - 1);
    long long x = mag(rng);
    v.push_back(sign(rng) ? -x : x);
  }
  return v;
}

std::vector<Case> buildCases() {
  // The fixed seed makes every run build the same cases, so any mismatch can be reproduced.
  std::mt19937_64 rng(20240611);
  std::vector<Case> cases;
  // Integer descriptors (those of the programs' layouts and the edge forms).
  for (const char* d : {"I1", "I2", "I3", "I4", "I5", "I6", "I7", "I8", "I10", "I12", "I14", "I20", "I30", "I1.0", "I2.1",
                        "I2.2", "I3.2", "I4.4", "I5.0", "I5.3", "I6.6", "I20.19"}) {
    Case c{'I'};
    c.ints = intValues(rng);
    c.layout = std::string("(") + d + ")";
    cases.push_back(c);
  }
  // Real descriptors: w.d pairs of the programs' layouts plus narrow fields and d = 0.
  const struct {
    char letter;
    int w, d;
  } reals[] = {
      {'F', 20, 8},  {'F', 15, 11}, {'F', 17, 6},  {'F', 12, 3},  {'F', 10, 1},  {'F', 8, 2},  {'F', 5, 2},
      {'F', 6, 0},   {'F', 7, 0},   {'F', 20, 0},  {'F', 14, 10}, {'F', 4, 1},   {'F', 3, 0},  {'F', 1, 0},
      {'F', 2, 0},   {'F', 12, 10}, {'F', 15, 14}, {'F', 18, 14}, {'F', 3, 1},   {'F', 4, 2},  {'F', 9, 6},
      {'F', 20, 10}, {'F', 13, 9},  {'F', 11, 8},  {'F', 5, 1},   {'F', 40, 20}, {'E', 20, 14}, {'E', 15, 3},
      {'E', 17, 10}, {'E', 19, 12}, {'E', 18, 12}, {'E', 16, 10}, {'E', 20, 10}, {'E', 21, 14}, {'E', 12, 4},
      {'E', 9, 2},   {'E', 10, 3},  {'E', 8, 1},   {'E', 7, 1},   {'E', 6, 1},   {'E', 30, 17}, {'D', 12, 4},
      {'D', 20, 10}, {'D', 24, 10}, {'D', 18, 10}, {'D', 15, 7},  {'D', 25, 15}, {'D', 22, 14}, {'D', 21, 14},
      {'D', 12, 6},  {'D', 10, 3},  {'D', 14, 5},  {'D', 15, 8},  {'D', 12, 3},  {'D', 19, 12}, {'D', 9, 1},
      {'D', 17, 6},  {'D', 16, 7},  {'D', 14, 6},  {'D', 20, 12}, {'D', 24, 12}, {'D', 12, 5},  {'D', 11, 4},
  };
  for (const auto& r : reals) {
    Case c{'R'};
    // E and D take the exponent-form values; F takes the values around its width and decimals.
    c.reals = realValues(r.w, r.d, r.letter != 'F', rng);
    c.layout = "(" + std::string(1, r.letter) + std::to_string(r.w) + "." + std::to_string(r.d) + ")";
    cases.push_back(c);
  }
  for (const char* d : {"E12.4E3", "E10.2E1", "E14.5E4", "E11.3E2"}) {
    Case c{'R'};
    // These Ew.dEe forms with an explicit exponent width all share values built for a 12-column
    // field with 4 decimals.
    c.reals = realValues(12, 4, true, rng);
    c.layout = std::string("(") + d + ")";
    cases.push_back(c);
  }
  // Texts of exactly 40 characters (a fixed-length text of the programs never
  // gets written with Aw wider than itself).
  {
    // One Case is copied once per layout, so every layout writes the same 30 random texts.
    Case c{'A'};
    c.textLen = 40;
    std::uniform_int_distribution<int> ch(32, 126);
    for (int k = 0; k < 30; ++k) {
      std::string s;
      for (int j = 0; j < 40; ++j) s += static_cast<char>(ch(rng));
      c.texts.push_back(s);
    }
    for (const char* l : {"(A1)", "(A3)", "(A8)", "(A16)", "(A40)", "(A)", "(1X,A6,3X,A16)", "(3(3X,A7/),3X,A5)",
                          "(' ''',A2,'''',2X,A)"}) {
      c.layout = l;
      cases.push_back(c);
    }
  }
  // Texts shorter than their field: right-justified (the residual table's "RMS = "
  // under A7), and longer ones cut, with blanks inside and at the end.
  {
    Case c{'A'};
    // The empty text and the texts with leading or inner blanks all carry the declared length 6,
    // so each is padded to six characters.
    c.textLen = 6;
    c.texts = {"RMS = ", " RMS =", "ab", "", "  x  y", "abcdef"};
    std::uniform_int_distribution<int> ch(32, 126);
    for (int k = 0; k < 20; ++k) {
      std::string s;
      for (int j = 0; j < 6; ++j) s += static_cast<char>(ch(rng));
      c.texts.push_back(s);
    }
    for (const char* l : {"(A7)", "(/A7)", "(A10)", "(A6)", "(A3)", "(A1)", "(A)", "(2X,A8,A2)", "(A40)"}) {
      c.layout = l;
      cases.push_back(c);
    }
  }
  // Whole layouts of the programs: literals, groups, '/', reversion, stopping early.
  auto ints = [&](int n) {
    std::vector<long long> v;
    std::uniform_int_distribution<long long> d(-99, 999);
    for (int k = 0; k < n; ++k) v.push_back(d(rng));
    return v;
  };
  auto reals2 = [&](int n) {
    std::vector<double> v;
    std::uniform_real_distribution<double> m(-1.0, 1.0);
    std::uniform_int_distribution<int> p(-6, 6);
    // The magnitudes lie below 10^7 in absolute value, with exponents from -6 to 6 and either
    // sign.
    for (int k = 0; k < n; ++k) v.push_back(m(rng) * std::pow(10.0, p(rng)));
    return v;
  };
  // With 0 groups only the F20.8 item is written. With 9 groups the six repeats run out and output
  // reverts to the last group, starting a second record.
  for (int groups : {0, 3, 6, 9}) {
    Case c{'M', 1};
    c.ints = ints(groups);
    c.reals = reals2(1 + 4 * groups);
    c.layout = "(F20.8,6(I2,4D12.4))";
    cases.push_back(c);
  }
  for (const char* l : {"(' SV',I2,1X,F12.5)", "('P',I2.2,F14.6)", "(2(I4,E12.4),/)", "(I3,F8.2,:,' END')",
                        "(' N=',I3,' X=',F8.3,' N=',I3,' X=',F8.3)", "(1X,I5,F10.2,2X)", "(/(I4,D25.15))",
                        "(' I=',I4,F5.2/100(7X,I3,F5.2/))", "(I2,F5.1,2(I3,F6.1))"}) {
    // One item stops the output at the first data descriptor left without an item, while five
    // items drive reversion in the layouts that have it.
    for (int n : {1, 2, 5}) {
      Case c{'M', 2};
      c.ints = ints(n);
      c.reals = reals2(n);
      c.layout = l;
      cases.push_back(c);
    }
  }
  const struct {
    const char* layout;
    // ni and nr count the items given. Zero counts write only what precedes the first data
    // descriptor.
    int ni, nr;
  } seq[] = {{"(I4,2I5,3D20.12)", 3, 3},
             {"(I4,2I5,3D20.12)", 2, 0},
             {"(1X,I4,F20.6,3D17.6)", 1, 4},
             {"(F20.8,10D15.7)", 0, 25},
             {"(4E20.14)", 0, 10},
             {"(I5,3D25.15)", 1, 3},
             {"(I5,3D25.15)", 1, 2},
             {"(2I3,3X,2D21.14)", 2, 2},
             {"(I4.4,'-',I2.2,'-',I2.2,I3.2,':',I2.2,':',I2.2)", 6, 0},
             {"(//' GENERATION OF PLANETARY SYSTEM',33X,I3,2X,I5/1X,79('*')//)", 2, 0},
             {"(' P    =',D20.10,' +/-',D20.10/' I    =',F20.7,' +/-',F20.7,' (DEG)')", 0, 4},
             {"(' TOTAL ENERGY OF SYSTEM:',D15.8)", 0, 1},
             {"(F12.6,I2,102D20.10)", 0, 0},
             {"(100(3X,20I5/))", 45, 0},
             {"((//I8))", 3, 0},
             {"(10F18.14)", 0, 23},
             {"(' I=',I4,20F5.2/100(7X,20F5.2/))", 1, 45},
             {"(' SV',I2,3(1X,F12.5),3(1X,F11.8))", 1, 6},
             {"(3X,3(1X,I4),(1X,I7),6(1X,I8))", 10, 0},
             {"(F13.8,3F20.3,3F15.3,3D15.6,F12.3)", 0, 11}};
  for (const auto& s : seq) {
    Case c{'M', 3};
    c.ints = ints(s.ni);
    c.reals = reals2(s.nr);
    c.layout = s.layout;
    cases.push_back(c);
  }
  return cases;
}

class FmtGfortran : public ::testing::Test {
 protected:
  // GTEST_SKIP in SetUp ends the test before mkdtemp, leaving dir_ empty, which TearDown checks.
  void SetUp() override {
    fc_ = findFortranCompiler();
    if (fc_.empty()) GTEST_SKIP() << "no Fortran compiler found (install gfortran or set FC): comparison skipped";
    std::string tmpl = (fs::temp_directory_path() / "tl_fmt_ref_XXXXXX").string();
    // mkdtemp replaces the XXXXXX in tmpl itself and returns null on failure, so the string then
    // names the new directory.
    ASSERT_NE(nullptr, mkdtemp(&tmpl[0]));
    dir_ = tmpl;
  }
  void TearDown() override {
    if (!dir_.empty()) {
      std::error_code ec;
      // The error_code overload keeps a failed cleanup from throwing out of TearDown.
      fs::remove_all(dir_, ec);
    }
  }
  std::string fc_;
  fs::path dir_;
};

TEST_F(FmtGfortran, RecordsAreByteIdentical) {
  const std::string src = std::string(TL_SOURCE_DIR) + "/tests/programs/frame/fmt_ref.f90";
  const fs::path exe = dir_ / "fmt_ref";
  // The compiler's messages go to compile.log in the temporary directory. On failure only the
  // command line is reported.
  std::string compile = shellQuote(fc_) + " -o " + shellQuote(exe.string()) + " " + shellQuote(src) + " > " +
                        shellQuote((dir_ / "compile.log").string()) + " 2>&1";
  ASSERT_EQ(0, std::system(compile.c_str())) << "compiling the reference program failed: " << compile;

  // One vector drives both the input file and the comparison, so the output blocks must come back
  // in case order.
  const std::vector<Case> cases = buildCases();
  {
    // The inner scope closes the stream, flushing the file before the reference program reads it.
    std::ofstream os(dir_ / "cases.txt");
    for (const auto& c : cases) writeCase(os, c);
  }
  std::string run = shellQuote(exe.string()) + " " + shellQuote((dir_ / "cases.txt").string()) + " " +
                    shellQuote((dir_ / "out.txt").string());
  ASSERT_EQ(0, std::system(run.c_str())) << run;

  std::ifstream in(dir_ / "out.txt");
  std::string line;
  std::size_t values = 0, records = 0, mismatches = 0, overflows = 0, negZeros = 0;
  for (const auto& c : cases) {
    std::vector<std::string> ours = tl::fmt::writeRecords(c.layout, valuesOf(c));
    values += c.ints.size() + c.reals.size() + c.texts.size();
    std::vector<std::string> ref;
    while (std::getline(in, line) && line != "@@") ref.push_back(line);
    // The loop runs to the longer of the two lists, and a missing record shows as "<no record>",
    // so a difference in record count is also reported.
    for (std::size_t k = 0; k < std::max(ours.size(), ref.size()); ++k) {
      const std::string a = k < ours.size() ? ours[k] : "<no record>";
      const std::string b = k < ref.size() ? ref[k] : "<no record>";
      ++records;
      // Asterisks count as overflow only outside text cases, where '*' can be an ordinary
      // character of a random text.
      if (b.find('*') != std::string::npos && c.kind != 'A') ++overflows;
      if (b.find("-0.00") != std::string::npos || b.find("-.00") != std::string::npos) ++negZeros;
      // Every mismatch is counted, but only the first 30 are reported, keeping the log short.
      if (a != b && ++mismatches <= 30) {
        std::string item;
        if (c.kind == 'R' && k < c.reals.size()) {
          char buf[64];
          std::snprintf(buf, sizeof buf, " value %.17g", c.reals[k]);
          item = buf;
        } else if (c.kind == 'I' && k < c.ints.size()) {
          item = " value " + std::to_string(c.ints[k]);
        }
        ADD_FAILURE() << c.layout << " record " << k + 1 << item << "\n  ours     [" << a << "]\n  gfortran [" << b
                      << "]";
      }
    }
  }
  EXPECT_EQ(0u, mismatches);
  // The lower bounds make the test fail if the cases stop covering many values, overflowed fields
  // or negative zeros.
  EXPECT_GT(values, 5000u);
  EXPECT_GT(overflows, 500u);
  EXPECT_GT(negZeros, 50u);
  std::printf("compared %zu records (%zu values, %zu cases) with gfortran: %zu with asterisks, %zu negative zeros\n",
              records, values, cases.size(), overflows, negZeros);
}

}  // namespace

namespace {

// A numeric field of W columns: mostly valid numbers in the forms data files
// hold (signs, implied decimals, exponents E/D/Q or a bare signed exponent,
// blanks anywhere), some all-blank and some spoilt by a stray character.
std::string randomField(int w, bool integer, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> pct(0, 99);
  std::uniform_int_distribution<int> dig('0', '9');
  auto digits = [&](int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>(dig(rng));
    return s;
  };
  for (;;) {
    std::string s;
    // About 4% of the fields are all blank, which both readers must take as zero.
    if (pct(rng) < 4) return std::string(static_cast<std::size_t>(w), ' ');
    int p = pct(rng);
    if (p < 20) s += '-';
    else if (p < 30) s += '+';
    // An integer gets at least one digit, and a real may start with none, as in ".5". Both are
    // capped at 19 digits and the field width.
    s += digits(std::uniform_int_distribution<int>(integer ? 1 : 0, std::min(w, 19))(rng));
    if (!integer && pct(rng) < 60) {
      s += '.';
      s += digits(std::uniform_int_distribution<int>(0, 16)(rng));
    }
    // This guarantees a digit, so s is never empty when a character is later spoilt.
    if (s.find_first_of("0123456789") == std::string::npos) s += digits(1);
    if (!integer && pct(rng) < 45) {
      int f = pct(rng);
      const char* letters = "EeDdQ";
      // With f < 80 a letter is drawn from "EeDdQ", and the sign is optional at 40%. With f >= 80
      // there is no letter, so a sign always follows, giving the bare form "1.0+05".
      if (f < 80) s += letters[f % 5];
      int g = pct(rng);
      if (f >= 80 || g < 40) s += (g % 2) ? '-' : '+';
      s += digits(std::uniform_int_distribution<int>(1, 3)(rng));
    }
    // About a fifth of the fields get two blanks inserted at random places, including between the
    // sign and the digits.
    for (int k = 0, n = pct(rng) < 20 ? 2 : 0; k < n; ++k)
      s.insert(std::uniform_int_distribution<std::size_t>(0, s.size())(rng), 1, ' ');
    if (pct(rng) < 8) {  // spoil it
      const char junk[] = {'x', '.', '-', '+', 'E', '/'};
      s[std::uniform_int_distribution<std::size_t>(0, s.size() - 1)(rng)] = junk[pct(rng) % 6];
    }
    // A draw wider than the field is discarded and redrawn. The padding then places the text at a
    // random column.
    if (static_cast<int>(s.size()) > w) continue;
    std::size_t left = std::uniform_int_distribution<std::size_t>(0, static_cast<std::size_t>(w) - s.size())(rng);
    return std::string(left, ' ') + s + std::string(static_cast<std::size_t>(w) - s.size() - left, ' ');
  }
}

// The mantissa holds no digit ("." , "+", "-E5"): gfortran reads such a field
// as 0, the formatter rejects it as no number.
bool mantissaWithoutDigits(const std::string& field) {
  // The scan stops at the first digit, which shows the mantissa has one. An exponent letter or a
  // non-leading sign met before any digit, while the field holds digits, means only the exponent
  // has them. For example, "  -E5" meets the leading '-' and then 'E', giving true.
  for (char c : field) {
    if (c >= '0' && c <= '9') return false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') return true;
    if ((c == '+' || c == '-') && field.find_first_of("0123456789") != std::string::npos &&
        field.find_first_not_of(' ') != field.find(c))
      return true;
  }
  // With no digit and no exponent marker, any non-blank character such as "." or "+" gives true,
  // and an all-blank field gives false.
  return field.find_first_not_of(' ') != std::string::npos;
}

// The exponent is beyond 9999 (gfortran accepts some of those).
bool hugeExponent(const std::string& field) {
  std::string s;
  for (char c : field)
    if (c != ' ') s += c;
  std::size_t i = s.find_first_of("EeDdQq");
  if (i == std::string::npos) {
    // Without a letter, the first sign after the first non-blank character starts a bare exponent.
    // "1.0-05" has its exponent at "-05".
    i = s.find_first_of("+-", 1);
    if (i == std::string::npos) return false;
  } else {
    ++i;
  }
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  std::size_t n = 0;
  while (i + n < s.size() && s[i + n] >= '0' && s[i + n] <= '9') ++n;
  return n > 4 || (n == 4 && s.compare(i, 4, "9999") > 0);
}

}  // namespace

TEST_F(FmtGfortran, ReadingAgreesOnValuesAndErrors) {
  const std::string src = std::string(TL_SOURCE_DIR) + "/tests/programs/frame/fmt_ref.f90";
  const fs::path exe = dir_ / "fmt_ref";
  std::string compile = shellQuote(fc_) + " -o " + shellQuote(exe.string()) + " " + shellQuote(src) + " > " +
                        shellQuote((dir_ / "compile.log").string()) + " 2>&1";
  ASSERT_EQ(0, std::system(compile.c_str())) << "compiling the reference program failed: " << compile;

  struct ReadCase {
    bool integer;
    int w, d;
    std::string layout;
    std::vector<std::string> fields;
  };
  std::mt19937_64 rng(987654321);
  std::vector<ReadCase> cases;
  const struct {
    char letter;
    int w, d;
  } descs[] = {{'F', 10, 3}, {'F', 8, 0}, {'F', 12, 5}, {'D', 25, 15}, {'E', 12, 4}, {'D', 12, 4},
               {'F', 20, 8}, {'F', 6, 2}, {'E', 20, 10}, {'I', 5, 0},  {'I', 10, 0}, {'I', 12, 0}, {'I', 3, 0}};
  for (const auto& d : descs) {
    ReadCase c{d.letter == 'I', d.w, d.d, "", {}};
    c.layout = "(" + std::string(1, d.letter) + std::to_string(d.w) + (c.integer ? "" : "." + std::to_string(d.d)) + ")";
    for (int k = 0; k < 400; ++k) c.fields.push_back(randomField(d.w, c.integer, rng));
    cases.push_back(c);
  }
  {
    std::ofstream os(dir_ / "cases.txt");
    for (const auto& c : cases) {
      // "J" marks an integer case and "Q" a real one, followed by the field count and the width
      // the reference program reads with.
      os << (c.integer ? "J " : "Q ") << c.fields.size() << ' ' << c.w << '\n';
      for (const auto& f : c.fields) os << f << '\n';
      os << c.layout << '\n';
    }
  }
  std::string run = shellQuote(exe.string()) + " " + shellQuote((dir_ / "cases.txt").string()) + " " +
                    shellQuote((dir_ / "out.txt").string());
  ASSERT_EQ(0, std::system(run.c_str())) << run;

  std::ifstream in(dir_ / "out.txt");
  std::size_t compared = 0, errors = 0, mismatches = 0;
  for (const auto& c : cases) {
    for (const auto& f : c.fields) {
      std::string line;
      ASSERT_TRUE(std::getline(in, line));
      // Each reference line holds 16 hex digits of the value's bits, then after one space the flag
      // "1" for a failed read.
      std::uint64_t bits = std::stoull(line.substr(0, 16), nullptr, 16);
      bool refFailed = line.substr(17) == "1";
      double refValue;
      std::memcpy(&refValue, &bits, sizeof refValue);
      int rc;
      double ours = 0;
      if (c.integer) {
        int n = 0;
        rc = tl::fmt::read(c.layout, f, {&n});
        ours = n;
        // For integer cases the reference value comes from the low 32 bits taken as a signed int,
        // matching the int target n.
        refValue = static_cast<double>(static_cast<std::int32_t>(bits));
      } else {
        rc = tl::fmt::read(c.layout, f, {&ours});
      }
      ++compared;
      bool expectFail = refFailed;
      // Where the formatter is deliberately stricter than gfortran: a number
      // beyond the range of doubles (gfortran gives Infinity), a mantissa
      // without digits and an exponent beyond 9999.
      if (!refFailed && !c.integer && (!std::isfinite(refValue) || mantissaWithoutDigits(f) || hugeExponent(f)))
        expectFail = true;
      if (expectFail) ++errors;
      // An expected failure matches any positive return code. Otherwise the read must succeed and
      // give identical bits, which separates -0.0 from 0.0.
      bool same = expectFail ? rc > 0 : (rc == 0 && std::memcmp(&ours, &refValue, sizeof ours) == 0);
      if (!same && ++mismatches <= 30)
        ADD_FAILURE() << c.layout << " [" << f << "] ours rc=" << rc << " value " << ours
                      << ", gfortran failed=" << refFailed << " value " << refValue;
    }
    std::string sep;
    // Each case's block ends in "@@", checking that both sides read the same number of fields.
    ASSERT_TRUE(std::getline(in, sep));
    ASSERT_EQ("@@", sep);
  }
  EXPECT_EQ(0u, mismatches);
  // More than 100 rejected fields show that the spoilt and odd forms really reach the error path.
  EXPECT_GT(errors, 100u);
  std::printf("compared %zu reads with gfortran (%zu rejected fields)\n", compared, errors);
}
