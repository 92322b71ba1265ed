// Tidal arguments and the ocean-tide file: values at J2000, comparison with
// ERFA's fundamental arguments, every reading rule of the ocean-tide file, the
// wave combination checked against the published expansion of the ocean tide
// height (IERS Conventions 2010, section 6.3), and the FES2004 model read in
// this system's layout.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<erfa.h>)
#include <erfa.h>
#define TL_HAVE_ERFA 1
#endif

#include "runcapture.h"
#include "constants.h"
#include "exitrc.h"
#include "keys.h"
#include "testdata.h"
#include "tides.h"
#include "unitnr.h"
#include "units.h"

using modeltest::Run;
using modeltest::run;
using modeltest::testFile;

namespace {

const double PI = 4.0 * std::atan(1.0);
const double AS = PI / 648000.0;


TEST(Tidarg, ValuesAtJ2000) {
  tl::CONSTS.PI = PI;
  double d[6], f[5];
  tl::TIDARG(51544.5, 1.0, d, f);
  EXPECT_NEAR(f[0], 2.3555483935, 1e-10);
  EXPECT_NEAR(d[1], 3.8103405583, 1e-10);
  EXPECT_NEAR(f[1], 1287099.804 * AS, 1e-12);
  EXPECT_NEAR(f[2], 335778.877 * AS, 1e-12);
  EXPECT_NEAR(f[3], 1072261.307 * AS, 1e-12);
  EXPECT_NEAR(f[4], 450160.28 * AS, 1e-12);
  const double s = f[2] + f[4];
  EXPECT_NEAR(d[0], 1.0 + PI - s, 1e-12);
  EXPECT_NEAR(d[2], s - f[3], 1e-12);
  EXPECT_NEAR(d[3], s - f[0], 1e-12);
  EXPECT_NEAR(d[4], -f[4], 1e-12);
  EXPECT_NEAR(d[5], s - f[3] - f[1], 1e-12);
}

TEST(Tidarg, NotReducedAndCubicInTime) {
  tl::CONSTS.PI = PI;
  double d[6], f[5];
  const double t = 0.75;  // Julian centuries
  tl::TIDARG(51544.5 + 36525.0 * t, 0.0, d, f);
  EXPECT_NEAR(f[0], (485866.733 + 1717915922.633 * t + 31.31 * t * t + 0.064 * t * t * t) * AS, 1e-9);
  EXPECT_GT(f[0], 2.0 * PI * 100);  // not reduced to one turn
  EXPECT_NEAR(f[4], (450160.28 - 6962890.539 * t + 7.455 * t * t + 0.008 * t * t * t) * AS, 1e-9);
}

#ifdef TL_HAVE_ERFA
// The IAU 1980 arguments differ from ERFA's IERS 2003 ones by a few arcseconds
// (5" at most for l', growing by less than 1" per century): a wrong
// coefficient, sign or unit shows up far beyond that.
TEST(Tidarg, AgreesWithErfaFundamentalArguments) {
  tl::CONSTS.PI = PI;
  for (double t : {-1.0, -0.3, 0.0, 0.26, 1.0}) {
    double d[6], f[5];
    tl::TIDARG(51544.5 + 36525.0 * t, 0.0, d, f);
    const double ref[5] = {eraFal03(t), eraFalp03(t), eraFaf03(t), eraFad03(t), eraFaom03(t)};
    for (int i = 0; i < 5; ++i) {
      const double diff = std::remainder(f[i] - ref[i], 2.0 * PI);
      EXPECT_LT(std::fabs(diff), 8.0 * AS) << "argument " << i << " at t = " << t;
    }
  }
}
#endif

// ---------------------------------------------------------------------------
// Ocean-tide files in this system's layout.

struct Wave {
  std::string doodson;  // "255.555"
  int n, m;
  double c[4];  // C+, S+, C-, S- (cm)
};

const double LOVE[20] = {0.021,   -0.3075, -0.195,  -0.132,  -0.1032, -0.0892, -0.0803,
                         -0.0734, -0.0679, -0.0632, -0.0592, -0.0557, -0.0526, -0.0499,
                         -0.0474, -0.0451, -0.0430, -0.0411, -0.0393, -0.0377};
const double RHO = 1025.0;

std::string dfield(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%22.14E", x);
  std::string s(buf);
  for (char& ch : s)
    if (ch == 'E') ch = 'D';
  return s;
}

std::string waveRecord(const Wave& w) {
  char head[64];
  std::snprintf(head, sizeof head, " %-12s%s    %2d%2d  ", "WAVE", w.doodson.c_str(), w.n, w.m);
  std::string rec(head);
  for (double x : w.c) rec += dfield(x);
  return rec;
}

void writeTideFile(const std::string& path, const std::vector<Wave>& waves,
                   const std::vector<std::string>& comments = {"   1 FIRST COMMENT", "     SECOND"}) {
  std::ofstream o(path);
  o << "OCEAN TIDE MODEL FOR TESTS\n";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%4d%4d%4d%4d\n", static_cast<int>(comments.size()),
                static_cast<int>(waves.size()), 0, 0);
  o << buf << "  20\n";
  auto f21 = [](double x) {
    char b[32];
    std::snprintf(b, sizeof b, "%21.14f", x);
    return std::string(b);
  };
  o << f21(6378137.0 / 1e6) << f21(RHO) << f21(9.780327) << f21(0.0) << f21(1.0) << "\n";
  for (int i = 0; i < 20; ++i) {
    o << f21(LOVE[i]);
    if (i % 6 == 5 || i == 19) o << "\n";
  }
  for (const auto& c : comments) o << c << "\n";
  for (const auto& w : waves) o << waveRecord(w) << "\n";
}

class Otides : public ::testing::Test {
 protected:
  void SetUp() override {
    tl::CONSTS.PI = PI;
    tl::OtidesState::instance().reset();
    dir_ = ::testing::TempDir();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    tideFile_ = testFile("otides", ".dat");  // the file keyword holds at most 32 characters
    inputFile_ = dir_ + "otides_" + name + ".inp";
  }
  void TearDown() override { tl::OtidesState::instance().reset(); }

  void useInput(bool withKeyword) {
    std::ofstream o(inputFile_);
    o << "SYSODEF 1 \"0\"\n";
    if (withKeyword) o << "OTIDES 1 \"" << tideFile_ << "\"\n";
    o.close();
    tl::setCommandLine(std::vector<std::string>{inputFile_});
    tl::resetKeyReader();
  }

  static double amplitude(int n, int m) {
    double fnm = 1.0, fnmm = 1.0;
    for (int i = 2; i <= n + m; ++i) fnm *= i;
    for (int i = 2; i <= n - m; ++i) fnmm *= i;
    const double f0 = 4.0 * PI * 6.67259e-11 * RHO / 9.780327;
    return f0 * std::sqrt(fnm / (fnmm * (2 * n + 1) * (m == 0 ? 1.0 : 2.0))) * (1.0 + LOVE[n - 1]) /
           (2 * n + 1) / 100.0;
  }

  std::string dir_, tideFile_, inputFile_;
};

constexpr int NCOEF = 20 * 21 / 2 + 20 - 2;  // packed (n, m) up to degree 20

TEST_F(Otides, NoFileWarnsOnceAndAddsNothing) {
  useInput(false);
  std::vector<double> dc(NCOEF, 0.5), ds(NCOEF, -0.5);
  const double d[6] = {1, 2, 3, 4, 5, 6};
  auto r = run([&] {
    tl::OTIDES(8, 0.0, d, dc.data(), ds.data());
    tl::OTIDES(8, 0.0, d, dc.data(), ds.data());
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  const std::string warning = "\n\n ### SR OTIDES: NO OTIDES-FILE FOUND\n\n\n";
  EXPECT_NE(r.messages.find(warning), std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find(warning), r.messages.rfind(warning));  // once
  for (int i = 0; i < NCOEF; ++i) {
    EXPECT_EQ(dc[i], 0.5);
    EXPECT_EQ(ds[i], -0.5);
  }
}

TEST_F(Otides, AcceptanceRulesAndOneWave) {
  writeTideFile(tideFile_, {
                               {"255.555", 2, 0, {1.0, 0.0, 0.0, 0.0}},     // kept
                               {"165.555", 2, 1, {0.25, -0.25, 0.125, 0.0}},  // at the threshold: dropped
                               {"275.555", 9, 2, {50.0, 0.0, 0.0, 0.0}},    // above NMAX: dropped
                               {"056.554", 1, 0, {5.0, 0.0, 0.0, 0.0}},     // degree 1: dropped
                           });
  useInput(true);
  std::vector<double> dc(NCOEF, 0.0), ds(NCOEF, 0.0);
  const double d0[6] = {0, 0, 0, 0, 0, 0};
  auto r = run([&] { tl::OTIDES(8, 0.25, d0, dc.data(), ds.data()); });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages, "");
  const auto& st = tl::OtidesState::instance();
  ASSERT_EQ(st.terms.size(), 1u);
  EXPECT_EQ(std::vector<int>(st.terms[0].k, st.terms[0].k + 6), (std::vector<int>{2, 0, 0, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(st.rhoWater, RHO);
  EXPECT_DOUBLE_EQ(st.love[1], -0.3075);
  EXPECT_DOUBLE_EQ(st.love[19], -0.0377);
  // Degree 2, order 0, C+ = 1 cm at theta = 0: adds A to element 1 and nothing to S.
  EXPECT_NEAR(dc[tl::otidesIndex(2, 0)], amplitude(2, 0), 1e-22);
  EXPECT_GT(dc[0], 0.0);
  for (int i = 0; i < NCOEF; ++i) {
    EXPECT_EQ(ds[i], 0.0);
    if (i != 0) {
      EXPECT_EQ(dc[i], 0.0);
    }
  }
  // Later calls use the stored terms whatever they pass.
  auto r2 = run([&] { tl::OTIDES(1, 1000.0, d0, dc.data(), ds.data()); });
  EXPECT_NEAR(dc[0], 2.0 * amplitude(2, 0), 1e-22);
}

TEST_F(Otides, WavesOutsideTheTablesAreRefused) {
  writeTideFile(tideFile_, {
                               {"255.555", 21, 3, {1.0, 0.0, 0.0, 0.0}},   // no Love number
                               {"255.555", 18, 14, {1.0, 0.0, 0.0, 0.0}},  // (n+m)! beyond 30!
                               {"255.555", 3, 4, {1.0, 0.0, 0.0, 0.0}},    // order above degree
                               {"255.555", 20, 10, {1.0, 0.0, 0.0, 0.0}},  // kept: 30! is there
                           });
  useInput(true);
  std::vector<double> dc(NCOEF, 0.0), ds(NCOEF, 0.0);
  const double d0[6] = {0, 0, 0, 0, 0, 0};
  auto r = run([&] { tl::OTIDES(30, 0.0, d0, dc.data(), ds.data()); });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(tl::OtidesState::instance().terms.size(), 1u);
  EXPECT_NE(r.messages.find("DEGREE: 21  ORDER: 3"), std::string::npos) << r.messages;
  EXPECT_NE(r.messages.find("DEGREE: 18  ORDER: 14"), std::string::npos);
  EXPECT_NE(r.messages.find("DEGREE: 3  ORDER: 4"), std::string::npos);
  EXPECT_NE(r.messages.find(" ### SR OTIDES: WAVE NOT USED: DEGREE OR ORDER OUTSIDE THE MODEL TABLES"),
            std::string::npos);
  EXPECT_TRUE(std::isfinite(dc[tl::otidesIndex(20, 10)]));
  EXPECT_NEAR(dc[tl::otidesIndex(20, 10)], amplitude(20, 10), 1e-20 + 1e-12 * amplitude(20, 10));
}

TEST_F(Otides, MaxtrmWarningAtExactly3000Terms) {
  for (int total : {3000, 3002}) {
    tl::OtidesState::instance().reset();
    std::vector<Wave> waves(total, Wave{"255.555", 2, 0, {1.0, 0.0, 0.0, 0.0}});
    writeTideFile(tideFile_, waves);
    useInput(true);
    std::vector<double> dc(NCOEF, 0.0), ds(NCOEF, 0.0);
    const double d0[6] = {0, 0, 0, 0, 0, 0};
    auto r = run([&] { tl::OTIDES(8, 0.0, d0, dc.data(), ds.data()); });
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_EQ(r.messages,
              "\n\n ### SR OTIDES: NOT ALL TERMS AVAILABLE IN FILE\n"
              "               COULD BE USED (MAXTRM TOO SMALL)\n\n\n")
        << total;
    EXPECT_EQ(tl::OtidesState::instance().terms.size(), 3000u);
    EXPECT_NEAR(dc[0], 3000 * amplitude(2, 0), 1e-9 * 3000 * amplitude(2, 0));
  }
}

TEST_F(Otides, UnreadableRecordsEndTheRun) {
  // Letters in a coefficient field.
  writeTideFile(tideFile_, {{"255.555", 2, 0, {1.0, 0.0, 0.0, 0.0}}});
  {
    std::ifstream in(tideFile_);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    text.replace(text.rfind("D+00"), 4, "XYZW");
    std::ofstream(tideFile_) << text;
  }
  useInput(true);
  std::vector<double> dc(NCOEF, 0.0), ds(NCOEF, 0.0);
  const double d0[6] = {0, 0, 0, 0, 0, 0};
  auto r = run([&] { tl::OTIDES(8, 0.0, d0, dc.data(), ds.data()); });
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.messages.find(tideFile_), std::string::npos) << r.messages;

  // Too few records.
  tl::OtidesState::instance().reset();
  std::ofstream(tideFile_) << "TITLE\n   0   5\n";
  auto r2 = run([&] { tl::OTIDES(8, 0.0, d0, dc.data(), ds.data()); });
  EXPECT_EQ(r2.status, 1);
  EXPECT_EQ(dc[0], 0.0);

  // A comment record whose first columns are not an integer.
  tl::OtidesState::instance().reset();
  writeTideFile(tideFile_, {{"255.555", 2, 0, {1.0, 0.0, 0.0, 0.0}}}, {"COMMENT"});
  auto r3 = run([&] { tl::OTIDES(8, 0.0, d0, dc.data(), ds.data()); });
  EXPECT_EQ(r3.status, 1);
}

// The published expansion of the ocean tide height of one wave f of degree n
// and order m: xi(lambda) = sum over +/- of C(+/-) cos(theta +/- m lambda) +
// S(+/-) sin(theta +/- m lambda) (times the Legendre function).  The
// geopotential coefficients are proportional to its cos(m lambda) and
// sin(m lambda) parts, with the same factor A.  Projecting the height field
// numerically gives dC/A and dS/A independently of any formula for them.
TEST_F(Otides, WaveCombinationFollowsThePublishedHeightExpansion) {
  struct Case {
    int n, m;
    double c[4];
  };
  const Case cases[] = {
      {2, 2, {0.0, 0.0, 0.0, 1.0}},   // retrograde sine part alone
      {3, 1, {0.3, -0.7, 0.2, 0.9}},  // everything
      {4, 3, {0.0, 1.0, 0.0, 0.0}},   // prograde sine part alone
  };
  const double theta = 0.7;  // 1 * beta1 with beta1 = 0.7
  for (const auto& c : cases) {
    tl::OtidesState::instance().reset();
    writeTideFile(tideFile_, {{"155.555", c.n, c.m, {c.c[0], c.c[1], c.c[2], c.c[3]}}});
    useInput(true);
    std::vector<double> dc(NCOEF, 0.0), ds(NCOEF, 0.0);
    const double d[6] = {theta, 0.3, 0.2, 0.1, 0.4, 0.5};
    auto r = run([&] { tl::OTIDES(8, 0.0, d, dc.data(), ds.data()); });
    ASSERT_EQ(r.status, 0) << r.messages;
    // Projection of xi on cos(m lambda) and sin(m lambda).
    const int steps = 720;
    double pc = 0.0, ps = 0.0;
    for (int k = 0; k < steps; ++k) {
      const double lam = 2.0 * PI * k / steps;
      const double xi = c.c[0] * std::cos(theta + c.m * lam) + c.c[1] * std::sin(theta + c.m * lam) +
                        c.c[2] * std::cos(theta - c.m * lam) + c.c[3] * std::sin(theta - c.m * lam);
      pc += xi * std::cos(c.m * lam) * 2.0 / steps;
      ps += xi * std::sin(c.m * lam) * 2.0 / steps;
    }
    const double a = amplitude(c.n, c.m);
    const int idx = tl::otidesIndex(c.n, c.m);
    EXPECT_NEAR(dc[idx] / a, pc, 1e-6) << c.n << "," << c.m;
    EXPECT_NEAR(ds[idx] / a, ps, 1e-6) << c.n << "," << c.m;
  }
}

// FES2004 (public, to degree 7) converted into this system's layout and read in
// place: every wave of degree 2 to NMAX above the threshold is kept, and the sum
// agrees with an independent evaluation of IERS 2010 eq. 6.15 in complex form.
TEST_F(Otides, Fes2004ModelReadAndEvaluated) {
  TL_SHARED_FILE_OR_SKIP(fes, "ocean-tide/orekit_fes2004-7x7.dat");
  std::ifstream in(fes);
  std::string line;
  std::vector<Wave> waves;
  while (std::getline(in, line)) {
    std::istringstream is(line);
    std::string doodson, darwin;
    int n = 0, m = 0;
    double csp, ccp, csm, ccm;
    if (!(is >> doodson >> darwin >> n >> m >> csp >> ccp >> csm >> ccm)) continue;
    if (doodson.find('.') == std::string::npos) continue;
    if (doodson.size() == 6) doodson = "0" + doodson;  // 55.565 -> 055.565
    // Amplitude-phase pairs Csin = C^ sin(eps), Ccos = C^ cos(eps) become the
    // coefficients of sin(theta) and cos(theta) (no Doodson-Warburg shift).
    waves.push_back({doodson, n, m, {csp, ccp, csm, ccm}});
  }
  ASSERT_GT(waves.size(), 300u);
  writeTideFile(tideFile_, waves);
  useInput(true);

  const int nmax = 6;
  const double amin = 0.01;
  std::vector<double> dc(NCOEF, 0.0), ds(NCOEF, 0.0);
  const double d[6] = {1.1, 4.2, 2.3, 0.4, 5.5, 3.6};
  auto r = run([&] { tl::OTIDES(nmax, amin, d, dc.data(), ds.data()); });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages, "");

  std::vector<std::complex<double>> ref(NCOEF, 0.0);
  std::size_t kept = 0;
  for (const auto& w : waves) {
    if (w.n < 2 || w.n > nmax) continue;
    // single precision as the file's coefficients are held
    float c[4];
    bool large = false;
    for (int j = 0; j < 4; ++j) {
      c[j] = static_cast<float>(w.c[j]);
      large = large || std::fabs(c[j]) > amin;
    }
    if (!large) continue;
    ++kept;
    const int dig[6] = {w.doodson[0] - '0', w.doodson[1] - '0', w.doodson[2] - '0',
                        w.doodson[4] - '0', w.doodson[5] - '0', w.doodson[6] - '0'};
    double th = dig[0] * d[0];
    for (int j = 1; j < 6; ++j) th += (dig[j] - 5) * d[j];
    const std::complex<double> i(0.0, 1.0);
    ref[tl::otidesIndex(w.n, w.m)] +=
        amplitude(w.n, w.m) * ((double(c[0]) - i * double(c[1])) * std::exp(i * th) +
                               (double(c[2]) + i * double(c[3])) * std::exp(-i * th));
  }
  EXPECT_EQ(tl::OtidesState::instance().terms.size(), kept);
  double scale = 0.0;
  for (const auto& z : ref) scale = std::max(scale, std::abs(z));
  ASSERT_GT(scale, 0.0);
  for (int k = 0; k < NCOEF; ++k) {
    EXPECT_NEAR(dc[k], ref[k].real(), 1e-12 * scale) << k;
    EXPECT_NEAR(ds[k], -ref[k].imag(), 1e-12 * scale) << k;
  }
}

// The project's converter turns FES2004's fully normalised heights into this
// system's layout; the Stokes coefficients OTIDES then forms must agree with the
// Conventions' own table of them (fes2004_Cnm-Snm, unit 1e-11), an independent
// evaluation. One wave at a time at arbitrary arguments, degrees 2 to 4. Om1/Om2
// (whose C20 phase the two tables give with opposite signs), Sa and P1 (whose
// phases the Conventions corrected in the coefficient table later) are left out.
TEST_F(Otides, ConvertedFes2004AgreesWithPublishedStokesCoefficients) {
  TL_SHARED_FILE_OR_SKIP(fes, "ocean-tide/orekit_fes2004-7x7.dat");
  TL_SHARED_FILE_OR_SKIP(cnm, "ocean-tide/orekit_fes2004_Cnm-Snm-8x8.dat");
  const std::string converted = dir_ + "fes2004_converted.otd";
  const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/fes2otides.py " + fes +
                          " " + converted + " 4 > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<std::string> lines;
  {
    std::ifstream in(converted);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  ASSERT_GT(lines.size(), 11u);
  const int ncomment = std::stoi(lines[1].substr(0, 4));
  const std::size_t firstWave = 8 + static_cast<std::size_t>(ncomment);

  // Published coefficients per wave: (n, m) -> DelC+, DelS+, DelC-, DelS- (1e-11).
  struct Coef { std::string doodson; int n, m; double c[4]; };
  std::vector<Coef> published;
  {
    std::ifstream in(cnm);
    for (std::string l; std::getline(in, l);) {
      std::istringstream is(l);
      Coef c;
      std::string darwin;
      if (!(is >> c.doodson >> darwin >> c.n >> c.m >> c.c[0] >> c.c[1] >> c.c[2] >> c.c[3])) continue;
      if (c.doodson.size() == 6) c.doodson = "0" + c.doodson;
      if (c.n >= 2 && c.n <= 4) published.push_back(c);
    }
  }
  const double d[6] = {1.1, 4.2, 2.3, 0.4, 5.5, 3.6};
  int compared = 0;
  for (const std::string wave : {"M2", "S2", "N2", "K2", "K1", "O1", "Q1", "Mf", "Mm", "Ssa"}) {
    std::vector<std::string> keep;
    for (std::size_t i = firstWave; i < lines.size(); ++i)
      if (lines[i].substr(1, 12).find(wave + " ") == 0) keep.push_back(lines[i]);
    ASSERT_FALSE(keep.empty()) << wave;
    const std::string doodson = keep[0].substr(13, 7);
    std::ofstream o(tideFile_);
    char count[17];
    std::snprintf(count, sizeof count, "%4d%4zu%4d%4d", ncomment, keep.size(), 0, 0);
    for (std::size_t i = 0; i < firstWave; ++i) o << (i == 1 ? std::string(count) : lines[i]) << "\n";
    for (const auto& k : keep) o << k << "\n";
    o.close();
    useInput(true);
    tl::OtidesState::instance().reset();
    std::vector<double> dc(NCOEF, 0.0), ds(NCOEF, 0.0);
    auto r = run([&] { tl::OTIDES(4, 0.0, d, dc.data(), ds.data()); });
    ASSERT_EQ(r.status, 0) << r.messages;

    double th = (doodson[0] - '0') * d[0];
    for (int j = 1; j < 6; ++j) th += (doodson[j < 3 ? j : j + 1] - '0' - 5) * d[j];
    for (const auto& p : published) {
      if (p.doodson != doodson) continue;
      const std::complex<double> i(0.0, 1.0);
      const std::complex<double> z =
          1e-11 * ((p.c[0] - i * p.c[1]) * std::exp(i * th) + (p.c[2] + i * p.c[3]) * std::exp(-i * th));
      // The tables agree to about 1e-4 of a wave's coefficients, the Conventions'
      // G (6.67428e-11) is 2.5e-4 above the one used here, and the small
      // long-period terms (FES2002 in both) differ by up to 1e-14 between them.
      const double size = 1e-11 * (std::fabs(p.c[0]) + std::fabs(p.c[1]) + std::fabs(p.c[2]) +
                                   std::fabs(p.c[3]));
      const double tol = 1e-14 + 1e-3 * size;
      const int idx = tl::otidesIndex(p.n, p.m);
      EXPECT_NEAR(dc[idx], z.real(), tol) << wave << " " << p.n << "," << p.m;
      EXPECT_NEAR(ds[idx], -z.imag(), tol) << wave << " " << p.n << "," << p.m;
      ++compared;
    }
  }
  EXPECT_GT(compared, 80);
}

}  // namespace
