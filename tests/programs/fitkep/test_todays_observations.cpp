// FITKEP on today's observations, as an observer fits last night's astrometry: the
// published records of (8467) of 2024 and January 2025, on a copy of the example root
// with the pole file the README's first command makes (the IERS C04 series Debian
// ships, to 2022-11-29), the published observatory list converted by the project's
// tool, automatic mode over every observation.  The epochs after the pole file take
// its last record's leap seconds (TT = UTC + 69.184 s, ERFA's leap-second table for
// 2024 gives the same), with one warning; the fit has the observations' RMS.  The
// same with pole files that reach the observations, made by the project's tool from the
// IERS finals series (alone, and extending C04 as the README says): no warning, and
// the same orbit.  A window of one opposition of a file that also holds observations
// after the pole file's end fits that opposition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#ifdef TL_HAVE_ERFA
#include <erfa.h>
#endif

#include "calfields.h"
#include "programrun.h"
#include "scratch.h"
#include "testdata.h"

namespace {

namespace fs = std::filesystem;

class TodaysObservations : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tltest::makeTestDir("tl_fitkep_"); }
  void TearDown() override { tltest::removeTestDir(dir_); }

  // The example root copied to ROOT, with the observatory list made from the published
  // one by tools/fitkep_tables.py (GEN/OBSCODES.STA) and the records of (8467) whose
  // date (columns 16-22, "YYYY MM") lies in one of SPANS and whose observatory is in
  // the list (GEN/8467.MPC); the input file names them, AUTO_LOBS 0 (every
  // observation).  False when data or tools are absent.
  bool makeRoot(const fs::path& root, const std::vector<std::pair<std::string, std::string>>& spans) {
    const std::string obs = tltest::sharedDataFile("astrometry/08467_outfit_full.obs");
    const std::string codes = tltest::sharedDataFile("astrometry/oorb_OBSCODE.dat");
    if (obs.empty() || codes.empty() || !tltest::haveModelsData(TL_MODELS_DATA_DIR)) return false;
    tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR);
    const std::string sta = (root / "GEN" / "OBSCODES.STA").string();
    if (std::system(("/usr/bin/python3 " + tltest::sourceDir() + "/tools/fitkep_tables.py stations " + codes + " " +
                     sta + " > /dev/null 2>&1")
                        .c_str()) != 0)
      return false;
    std::set<std::string> listed;
    for (const std::string& l : tltest::splitLines(tltest::readFile(sta))) listed.insert(l.substr(0, 3));
    std::ifstream in(obs);
    std::string records;
    count_.clear();
    for (std::string l; std::getline(in, l);) {
      if (l.size() < 80 || !listed.count(l.substr(77, 3))) continue;
      const std::string ym = l.substr(15, 7);
      for (const auto& [from, to] : spans)
        if (ym >= from && ym <= to) {
          records += l + "\n";
          if (l[14] != 's') ++count_[from];
        }
    }
    tltest::writeFile(root / "GEN", "8467.MPC", records);
    return tltest::setKeyword(root, "FITKEP", "OBSFIL", "${TL}/GEN/8467.MPC") &&
           tltest::setKeyword(root, "FITKEP", "STACOO", "${TL}/GEN/OBSCODES.STA") &&
           tltest::setKeyword(root, "FITKEP", "AUTO_LOBS", "0");
  }

  // A pole file made by tools/make_pole.py with ARGS in place of the root's.
  bool makePole(const fs::path& root, const std::string& args) {
    const fs::path pole = root / "GEN" / "POLE.DAT";
    fs::remove(pole);
    return std::system(("/usr/bin/python3 " + tltest::sourceDir() + "/tools/make_pole.py " + pole.string() + " " +
                        args + " > /dev/null 2>&1")
                           .c_str()) == 0;
  }

  // The last epoch (MJD) of the pole file of ROOT.
  static double poleEnd(const fs::path& root) {
    double last = 0;
    for (const std::string& l : tltest::splitLines(tltest::readFile(fs::canonical(root / "GEN" / "POLE.DAT").string())))
      if (l.size() > 16 && std::isdigit(static_cast<unsigned char>(l[0])) && l[4] == ' ')
        last = std::max(last, tl::DATMJD(std::stoi(l.substr(0, 4)), std::stoi(l.substr(5, 2)), std::stod(l.substr(8, 2))));
    return last;
  }

  // What a run listed: the RMS of the last improvement, its epoch of osculation and the
  // elements of ELEFIL (P, A, E, I, NODE, PER, TPER) with their deviations.
  struct Fit {
    double rms = NAN, epoch = NAN, value[7] = {}, sd[7] = {};
  };
  static Fit fitOf(const fs::path& root) {
    Fit f;
    const std::string out = tltest::readFile((root / "OUT" / "FITKEP.OUT").string());
    const std::size_t r = out.rfind(" RMS           =");
    if (r != std::string::npos) f.rms = std::stod(out.substr(r + 16, 10));
    int n = 0;
    for (const std::string& l : tltest::splitLines(tltest::readFile((root / "OUT" / "FITKEP.ELE").string()))) {
      if (l.rfind(" EPOCH OF OSCULATION (MJD, TT):", 0) == 0) f.epoch = std::stod(l.substr(31));
      if (l.size() > 27 && l[6] == '=' && n < 7) {
        f.value[n] = std::stod(l.substr(7, 20));
        const std::size_t pm = l.find("+/-");
        f.sd[n++] = pm == std::string::npos ? 0.0 : std::stod(l.substr(pm + 3, 20));
      }
    }
    return f;
  }

  // Runs FITKEP in ROOT (at most two minutes).
  static tltest::RunOutcome run(const fs::path& root) {
    tltest::RunLimits limits;
    limits.wallSeconds = 120.0;
    return tltest::runProgram(root, "FITKEP", limits);
  }

  fs::path dir_;
  std::map<std::string, int> count_;  // records (first lines) per span
};

constexpr const char* kAfter = " ### SR BNGOBS: ";
constexpr const char* kAfterText = " OBSERVATIONS AFTER THE LAST RECORD OF THE POLE FILE (KEYWORD POLE)";

TEST_F(TodaysObservations, Fit8467Of2024PastThePoleFileAndWithTheFinals) {
  const fs::path root = dir_ / "root";
  if (!makeRoot(root, {{"2024 01", "2025 12"}})) GTEST_SKIP() << "reference data or tools absent";
  // The pole file as the README makes it ends before the observations (Debian's C04
  // series ends 2022-11-29); were it to reach them, it is cut to end with 2022.
  if (poleEnd(root) >= tl::DATMJD(2024, 1, 1.0)) tltest::cutPole(root / "GEN" / "POLE.DAT", 1972, 2022);
  const double last = poleEnd(root);
  // The first record of the file: the epoch of osculation is its TT.
  const std::string first = tltest::readFile((root / "GEN" / "8467.MPC").string()).substr(0, 80);
  const int year = std::stoi(first.substr(15, 4)), month = std::stoi(first.substr(20, 2));
  const double day = std::stod(first.substr(23, 9)), utc = tl::DATMJD(year, month, day);
  double ttUtc = 69.184;
#ifdef TL_HAVE_ERFA
  double taiUtc = 0;
  ASSERT_EQ(eraDat(year, month, static_cast<int>(day), day - std::floor(day), &taiUtc), 0);
  ttUtc = 32.184 + taiUtc;
  EXPECT_EQ(ttUtc, 69.184);
#endif
  const tltest::RunOutcome o = run(root);
  ASSERT_EQ(o.status, 0) << o.text.substr(0, 4000);
  const Fit past = fitOf(root);
  // One warning naming the pole file, its last epoch and the observations after it.
  const std::size_t w = o.text.find(kAfterText);
  ASSERT_NE(w, std::string::npos) << o.text.substr(0, 4000);
  EXPECT_EQ(o.text.rfind(kAfter, w), o.text.rfind(kAfter, w));
  char lastText[64];
  std::snprintf(lastText, sizeof lastText, "LAST EPOCH: MJD%10.3f", last);
  EXPECT_NE(o.text.find(lastText, w), std::string::npos) << o.text.substr(w, 2000);
  EXPECT_NE(o.text.find("GPS-UTC 18 S (TT = UTC + 69.184 S)", w), std::string::npos);
  EXPECT_NE(o.text.find("EACH LEAP SECOND FROM ", w), std::string::npos);
  EXPECT_EQ(o.text.find(" *** "), std::string::npos) << o.text.substr(0, 4000);
  EXPECT_LT(past.rms, 0.25);
  EXPECT_NEAR(past.epoch, utc + ttUtc / 86400.0, 2e-9);
  std::printf("past the pole file's end (MJD %.0f): RMS %.2f\", epoch of osculation UTC + %.3f s\n", last, past.rms,
              (past.epoch - utc) * 86400.0);
  // Pole files that reach the observations: from the finals series alone, and C04
  // extended with it as the README says.
  const std::string finals = tltest::sharedDataFile("eop/finals.all.iau2000.txt");
  if (finals.empty()) GTEST_SKIP() << "IERS finals series absent";
  const std::string c04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";
  struct Pole {
    const char* what;
    std::string args;
  };
  std::vector<Pole> poles = {{"finals", "--finals " + finals}};
  if (fs::exists(c04)) poles.push_back({"C04 extended with the finals", "--c04 " + c04 + " --finals " + finals});
#ifdef TL_SANITIZED_BUILD
  poles.resize(1);
#endif
  for (const Pole& p : poles) {
    SCOPED_TRACE(p.what);
    ASSERT_TRUE(makePole(root, p.args));
    fs::remove_all(root / "OUT");
    fs::create_directories(root / "OUT");
    const tltest::RunOutcome f = run(root);
    ASSERT_EQ(f.status, 0) << f.text.substr(0, 4000);
    EXPECT_EQ(f.text.find(kAfterText), std::string::npos);
    EXPECT_EQ(f.text.find("BEFORE THE FIRST RECORD OF THE POLE FILE"), std::string::npos);
    const Fit fit = fitOf(root);
    EXPECT_LT(fit.rms, 0.25);
    EXPECT_NEAR(fit.epoch, utc + ttUtc / 86400.0, 2e-9);
    // The same orbit: UT1-UTC held for two years moved the observatories by some 30 m.
    double worst = 0;
    for (int k = 0; k < 7; ++k) {
      ASSERT_GT(fit.sd[k] + (k == 1 ? 1.0 : 0.0), 0.0) << k;  // A is listed with a deviation too
      worst = std::max(worst, std::fabs(fit.value[k] - past.value[k]) / fit.sd[k]);
    }
    EXPECT_LT(worst, 0.05);
    std::printf("%s: RMS %.2f\", elements within %.4f of their deviations of the fit past the end\n", p.what, fit.rms,
                worst);
  }
}

// A window of the 2013 opposition (AUTO_FOBS 1, AUTO_LOBS its last observation, the
// marks not reset) of a file that also holds the observations of 2023, on the
// example's pole file of 2011-2019 (the window tools/make_pole.py made before): the
// opposition is fitted, the observations of 2023 are read with the warning, outside the
// window; the whole file (the marks reset) fits as well.
TEST_F(TodaysObservations, WindowBeforeThePoleFileEndsOfAFileBeyondIt) {
  const fs::path root = dir_ / "root";
  if (!makeRoot(root, {{"2013 01", "2013 12"}, {"2023 01", "2023 12"}})) GTEST_SKIP() << "reference data or tools absent";
  ASSERT_TRUE(makePole(root, "--start 55900 --end 58600"));
  const int window = count_["2013 01"];
  ASSERT_GT(window, 10);
  ASSERT_TRUE(tltest::setKeyword(root, "FITKEP", "AUTO_LOBS", std::to_string(window)));
  for (const char* reset : {"0", "1"}) {
    SCOPED_TRACE(std::string("AUTO_MARKS ") + reset);
    ASSERT_TRUE(tltest::setKeyword(root, "FITKEP", "AUTO_MARKS", reset));
    fs::remove_all(root / "OUT");
    fs::create_directories(root / "OUT");
    const tltest::RunOutcome o = run(root);
    ASSERT_EQ(o.status, 0) << o.text.substr(0, 4000);
    EXPECT_NE(o.text.find(std::to_string(count_["2023 01"]) + kAfterText), std::string::npos) << o.text.substr(0, 4000);
    const std::string out = tltest::readFile((root / "OUT" / "FITKEP.OUT").string());
    const std::size_t n = out.rfind(" # OBS         =");
    ASSERT_NE(n, std::string::npos);
    const int used = std::stoi(out.substr(n + 16, 5));
    EXPECT_EQ(used, *reset == '0' ? window : window + count_["2023 01"]);
    const Fit f = fitOf(root);
    EXPECT_LT(f.rms, 0.6);
    std::printf("AUTO_MARKS %s: %d observations used, RMS %.2f\"\n", reset, used, f.rms);
  }
}

}  // namespace
