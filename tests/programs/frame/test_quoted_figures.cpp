// The figures the README and the help pages quote are those of the runs they describe:
// each test makes the runs a passage speaks of, on copies of the example root with the
// keyword changes the passage names, and checks that the page states what the runs gave,
// to the digits the page writes (tltest::pageQuotes).  A changed figure on the page, or a
// run whose result has changed, fails with both texts.  The whole-day LOWDYN fits and the
// 40-year NBODIX runs are left to the normal build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "programrun.h"
#include "quoted.h"

namespace {

namespace fs = std::filesystem;

using Changes = std::vector<std::pair<std::string, std::string>>;
using tltest::pageQuotes;
using tltest::quote;

const char* const README = "README.md";
const char* const LOWDYN_HELP = "examples/root/HLP/LOWDYN.HLP";
const char* const FITKEP_HLP = "examples/root/HLP/FITKEP.HLP";
const char* const NBODIX_HELP = "examples/root/HLP/NBODIX.HLP";
const char* const DIFFEQ_HELP = "examples/root/HLP/DIFFEQ.HLP";

// One run of PROGRAM on a copy of the example root: INPUT the input file of INP/ it
// takes ("" its own), CHANGES its keyword changes.
struct Case {
  std::string program;
  Changes changes;
  std::string input{};
  // Called with the copy of the example root before the run (files the run reads);
  // false fails the test.
  std::function<bool(const fs::path&)> prepare{};
};

// The files of a finished run.
struct Ran {
  fs::path root;
  tltest::RunOutcome outcome;
  std::string file(const std::string& rel) const { return tltest::readHead(root / rel); }
  std::string listing() const { return file("OUT/" + program + ".OUT"); }
  std::string messages() const { return file("OUT/" + program + ".ERR"); }
  std::string program;
};

// The number of group 1 of the first match of PATTERN in TEXT (Fortran D exponents
// read); NaN when there is none.
double number(const std::string& text, const std::string& pattern) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(pattern))) return std::nan("");
  std::string s = m[1].str();
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  return std::strtod(s.c_str(), nullptr);
}

// The numbers of the data lines of a result table (a line whose first field is a
// number), "." read as NaN.
std::vector<std::vector<double>> table(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream f(line);
    std::vector<double> row;
    for (std::string w; f >> w;) {
      for (char& c : w)
        if (c == 'D') c = 'E';
      char* end = nullptr;
      const double v = std::strtod(w.c_str(), &end);
      row.push_back(end && *end == '\0' && end != w.c_str() ? v : std::nan(""));
    }
    if (!row.empty() && !std::isnan(row[0])) rows.push_back(row);
  }
  return rows;
}

// A LOWDYN parameter as the program output lists it ("PARAMETER = AD  VALUE =... +-...").
struct Parameter {
  double value = std::nan(""), sigma = std::nan("");
};
Parameter parameter(const std::string& listing, const std::string& name) {
  std::smatch m;
  Parameter p;
  if (std::regex_search(listing, m,
                        std::regex("PARAMETER = " + name + " +VALUE =([-0-9.D+E]+) \\+-([-0-9.D+E]+)"))) {
    std::string v = m[1].str(), s = m[2].str();
    for (std::string* t : {&v, &s})
      for (char& c : *t)
        if (c == 'D') c = 'E';
    // The listing writes 0.5D+00 as ".5D+00" and -0.5 as "-.5D+00".
    p.value = std::strtod(v.c_str(), nullptr);
    p.sigma = std::strtod(s.c_str(), nullptr);
  }
  return p;
}

// The RMS per coordinate a LOWDYN run lists for its satellite ("SAT ... : RMS= ... M").
double listedRms(const Ran& r) { return number(r.listing(), "SAT +[0-9]+ : RMS= *([0-9.]+) M"); }

// The RMS (cm) of the run's summary table ("SUMMARY OF RUN": SAT ARC NOBS NPAR RMS(CM)).
double summaryRms(const Ran& r) {
  const std::string l = r.listing();
  const std::size_t at = l.find(" SUMMARY OF RUN");
  if (at == std::string::npos) return std::nan("");
  const auto rows = table(l.substr(at));
  return rows.empty() || rows[0].size() < 5 ? std::nan("") : rows[0][4];
}

// The RMS per coordinate of the residuals in RESIDU (the three residual columns after
// the minutes and the argument of latitude).
double residuRms(const Ran& r) {
  double sum = 0;
  int n = 0;
  for (const auto& row : table(r.file("OUT/LOWDYN.RES"))) {
    if (row.size() < 5) continue;
    for (int k = 2; k < 5; ++k) sum += row[k] * row[k];
    n += 3;
  }
  return n ? std::sqrt(sum / n) : std::nan("");
}

// The pulses of STOCHP: one row a pulse, its value in the column of its direction (R,
// S, W after the epoch and the argument of latitude; the satellite follows).
std::vector<double> pulses(const Ran& ran) {
  std::vector<double> v;
  for (const auto& row : table(ran.file("OUT/LOWDYN.STO")))
    for (std::size_t k = 2; k < 5 && k < row.size(); ++k)
      if (!std::isnan(row[k])) v.push_back(row[k]);
  return v;
}

// A value times 10^-EXP as the help pages write it: "&minus;1.003&middot;10<sup>&minus;6</sup>".
std::string html(double value, int exp, int decimals) {
  const double m = value * std::pow(10.0, exp);
  std::string s = quote("%.*f", decimals, std::fabs(m));
  return (m < 0 ? "&minus;" : "") + s + "&middot;10<sup>&minus;" + std::to_string(exp) + "</sup>";
}

class QuotedFigures : public ::testing::Test {
 protected:
  std::vector<fs::path> roots;
  void SetUp() override {
#ifdef TL_SANITIZED_BUILD
    GTEST_SKIP() << "the quoted runs are the normal build's (whole-day fits, 40-year integrations)";
#endif
    if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "no pole or DE200 file (tools/make-test-data.sh)";
  }
  void TearDown() override {
    std::error_code ec;
    for (const fs::path& r : roots) fs::remove_all(r, ec);
  }
  // Runs CASES at the same time, each on a copy of the example root; every run must
  // end with STATUS.
  std::vector<Ran> run(const std::vector<Case>& cases, int status = 0) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::vector<tltest::RunningProgram> running;
    std::vector<Ran> out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      const fs::path root = fs::temp_directory_path() / ("tl_quoted_" + std::string(info->name()) + "_" +
                                                         std::to_string(i) + "_" + std::to_string(getpid()));
      roots.push_back(root);
      tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR);
      if (!c.input.empty())
        fs::copy_file(root / "INP" / c.input, root / "INP" / (c.program + ".INP"), fs::copy_options::overwrite_existing);
      for (const auto& [k, v] : c.changes)
        EXPECT_TRUE(tltest::setKeyword(root, c.program, k, v)) << c.program << " " << k;
      if (c.prepare) {
        EXPECT_TRUE(c.prepare(root)) << c.program << ": the files of the run not made";
      }
      tltest::RunLimits limits;
      limits.wallSeconds = 900;
      running.push_back(tltest::startProgram(root, c.program, limits));
      Ran r;
      r.root = root;
      r.program = c.program;
      out.push_back(r);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
      tltest::pollProgram(running[i], out[i].outcome, true);
      std::string label = cases[i].program;
      for (const auto& [k, v] : cases[i].changes) label += " " + k + "=" + v;
      EXPECT_EQ(status, out[i].outcome.status) << label << "\n" << out[i].messages().substr(0, 3000);
      // A run that writes "SUMMARY" as "Summary" would leave a figure NaN: the page
      // check names it.
    }
    return out;
  }
};

// The example as shipped, and with the radiation-pressure scale estimated with and
// without the radial once-per-revolution terms.
TEST_F(QuotedFigures, LowdynExampleFit) {
  std::vector<Case> cases = {{"LOWDYN", {}},
                             {"LOWDYN", {{"SC_DIRRAD", "1"}, {"R_D_SINCOS", "0"}}},
                             {"LOWDYN", {{"SC_DIRRAD", "1"}}}};
  // EGM2008 to degree 90 instead of 70, where the public data hold the field.
  const std::string egm90 = tltest::sharedDataFile("gravity/EGM2008_90.gfc");
  if (!egm90.empty())
    cases.push_back({"LOWDYN",
                     {{"POTCOE", "${TL}/GEN/EGM2008_90.POT"}, {"UPPER_N", "90"}, {"UPPER_M", "90"}},
                     "",
                     [&egm90](const fs::path& root) {
                       const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/icgem2potcoe.py " +
                                               egm90 + " " + (root / "GEN/EGM2008_90.POT").string() +
                                               " 90 >/dev/null 2>&1";
                       return std::system(cmd.c_str()) == 0;
                     }});
  const auto r = run(cases);
  const std::string l = r[0].listing();
  const Parameter drag = parameter(l, "AD");
  double empirical = 0;
  for (const char* p : {"RC", "RS", "SC", "SS", "WC", "WS"}) empirical = std::max(empirical, std::fabs(parameter(l, p).value));
  const Parameter drp = parameter(r[1].listing(), "DRP"), drpAll = parameter(r[2].listing(), "DRP");
  EXPECT_TRUE(pageQuotes(
      README, quote("%.1f cm RMS per coordinate (the summary of the program output; RESIDU %.1f cm), drag scale "
                    "%.2f ± %.2f, empirical terms up to %.1f·10⁻⁸ m/s²",
                    summaryRms(r[0]), 100 * residuRms(r[0]), drag.value, drag.sigma, empirical * 1e8)));
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP,
                         quote("show the fit: %.1f cm per coordinate, with a drag scale of %.2f &plusmn; %.2f and "
                               "empirical accelerations up to %.1f&middot;10<sup>-8</sup> m/s<sup>2</sup>.",
                               summaryRms(r[0]), drag.value, drag.sigma, empirical * 1e8)));
  EXPECT_TRUE(pageQuotes(
      README, quote("the radiation-pressure scale comes out %.2f ± %.2f with the radial terms left out (%.2f ± %.2f "
                    "with them), the RMS unchanged (%.1f and %.1f cm)",
                    drp.value, drp.sigma, drpAll.value, drpAll.sigma, summaryRms(r[1]), summaryRms(r[2]))));
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP, quote("comes out as %.2f &plusmn; %.2f (%.2f &plusmn; %.2f with them) and the "
                                            "RMS stays at %.1f cm",
                                            drp.value, drp.sigma, drpAll.value, drpAll.sigma, summaryRms(r[1]))));
  EXPECT_EQ(summaryRms(r[0]), summaryRms(r[1]));
  if (r.size() > 3) {
    EXPECT_TRUE(pageQuotes(README, quote("EGM2008 to degree 90 instead of 70 gives %.1f cm (RESIDU %.1f cm) and a drag "
                                         "scale of %.2f",
                                         summaryRms(r[3]), 100 * residuRms(r[3]), parameter(r[3].listing(), "AD").value)));
  }
}

// Accelerometer offsets, the accelerometer alone, and pulses at the manoeuvre (after 4
// iterations and after 6).
TEST_F(QuotedFigures, LowdynAccelerometerAndManoeuvre) {
  const auto r = run({{"LOWDYN", {{"NGR_ACC", "1"}, {"OFF_ACC", "1"}}},
                      {"LOWDYN", {{"NGR_ACC", "1"}}},
                      {"LOWDYN", {{"STOPUL", "1"}, {"STOCH_MAN", "1"}}},
                      {"LOWDYN", {{"STOPUL", "1"}, {"STOCH_MAN", "1"}, {"NUM_ITER_ODET", "6"}}}});
  const std::string l = r[0].listing();
  EXPECT_TRUE(pageQuotes(
      LOWDYN_HELP, quote("The example day then fits to %.2f m per coordinate with the offsets AO 1 = ", listedRms(r[0])) +
                       html(parameter(l, "AO 1").value, 6, 3) + ", AO 2 = " + html(parameter(l, "AO 2").value, 6, 3) +
                       " and AO 3 = " + html(parameter(l, "AO 3").value, 6, 3) + " m/s<sup>2</sup>"));
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP, quote("unestimated (RMS %.0f m)", listedRms(r[1]))));
  const std::vector<double> p4 = pulses(r[2]), p6 = pulses(r[3]);
  ASSERT_EQ(3u, p4.size()) << r[2].file("OUT/LOWDYN.STO");
  ASSERT_EQ(3u, p6.size()) << r[3].file("OUT/LOWDYN.STO");
  auto sci = [](double v, int exp) {  // "3.5&middot;10<sup>&minus;5</sup>", the sign as the page writes it
    return quote("%s%.1f&middot;10<sup>&minus;%d</sup>", v < 0 ? "&minus;" : "", std::fabs(v) * std::pow(10.0, exp), exp);
  };
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP, quote("With STOPUL and STOCH_MAN ticked the example day fits to %.2f m per "
                                            "coordinate, with the three pulses at MJD 58477.4375 in STOCHP (R ",
                                            listedRms(r[2])) +
                                          sci(p4[0], 5) + ", S " + sci(p4[1], 6) + ", W " + sci(p4[2], 6) +
                                          " m/s after the 4 iterations of the example; 6 iterations give the same "
                                          "pulses to three digits"));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(quote("%.2e", p4[k]), quote("%.2e", p6[k])) << k;
}

// Regular pulses every 20 minutes after 4, 6 and 8 iterations, and held by their
// a-priori weight (RMS_STOCH 0).
TEST_F(QuotedFigures, LowdynPulses) {
  const auto r = run({{"LOWDYN", {}},
                      {"LOWDYN", {{"STOPUL", "1"}}},
                      {"LOWDYN", {{"STOPUL", "1"}, {"NUM_ITER_ODET", "6"}}},
                      {"LOWDYN", {{"STOPUL", "1"}, {"NUM_ITER_ODET", "8"}}},
                      {"LOWDYN", {{"STOPUL", "1"}, {"RMS_STOCH_R", "0"}, {"RMS_STOCH_S", "0"}, {"RMS_STOCH_W", "0"}}}});
  EXPECT_TRUE(pageQuotes(README, quote("with pulses every 20 minutes the listed RMS is %.1f cm, a sigma of unit weight "
                                       "that counts the pulses' pseudo-observations; the residuals in RESIDU are %.3f m "
                                       "per coordinate after 4 iterations and %.3f m after 6",
                                       summaryRms(r[1]), residuRms(r[1]), residuRms(r[2]))));
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP, quote("(the example with pulses every 20 minutes: %.3f m per coordinate in RESIDU "
                                            "after 4 iterations, %.3f m after 6 and after 8)",
                                            residuRms(r[1]), residuRms(r[2]))));
  EXPECT_EQ(quote("%.3f", residuRms(r[2])), quote("%.3f", residuRms(r[3])));
  double largest = 0;
  for (double v : pulses(r[4])) largest = std::max(largest, std::fabs(v));
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP,
                         quote("they come out up to %.1f&middot;10<sup>-6</sup> m/s and move the drag scale from %.3f "
                               "to %.3f",
                               largest * 1e6, parameter(r[0].listing(), "AD").value,
                               parameter(r[4].listing(), "AD").value)));
}

// The offsets estimated with the once-per-revolution terms, and the standard orbit's
// largest difference to the integrated orbit at the degrees and lengths the help names.
TEST_F(QuotedFigures, LowdynOffsetsAndStandardOrbit) {
  const auto standard = [](const char* order, const char* length) {
    return Case{"LOWDYN",
                {{"CREATE_STD", "1"}, {"STDORB", "${TL}/OUT/LOWDYN.STD"}, {"STD_ORDER", order}, {"STD_LENGTH", length}}};
  };
  const auto r = run({{"LOWDYN", {{"OFFSET_ESTIMATE", "1"}}}, standard("10", "900"), standard("20", "1800"),
                      standard("10", "1816"), standard("20", "6629")});
  // The offset row: number, epoch, then X, its RMS, Y, its RMS, Z, its RMS, the count.
  const std::string l = r[0].listing();
  const std::size_t at = l.find(" OFFSET PARAMETERS");
  ASSERT_NE(std::string::npos, at) << l.substr(0, 3000);
  const auto rows = table(l.substr(at));
  ASSERT_FALSE(rows.empty());
  ASSERT_GE(rows[0].size(), 8u);
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP, quote("(on the example day's precise orbit, whose offset is 0, a Z offset of %.2f "
                                            "&plusmn; %.2f m)",
                                            rows[0][6], rows[0][7])));
  double worst[4];
  for (int k = 0; k < 4; ++k)
    worst[k] = number(r[1 + k].listing(), "STANDARD ORBIT: LARGEST DIFFERENCE TO THE ORBIT = *([0-9.]+) M");
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP, quote("on the example day %.3f m at degree 10 over 900 s, %.3f m at degree 20 over "
                                            "1800 s, %.2f m at degree 10 over 1816 s and %.1f m at degree 20 over "
                                            "6629 s;",
                                            worst[0], worst[1], worst[2], worst[3])));
}

// Option limits the LOWDYN help states with figures: the smallest revolution period of
// a circular orbit, and the years a JPL file of the example root admits.
TEST_F(QuotedFigures, LowdynOptionLimits) {
  const Changes circular = {{"EPHORB", "EPHEMERIS"}, {"USE_REV", "1"}, {"ECCENTRICITY", "0"}, {"INT_LENGTH", "0.0001"}};
  Changes below = circular, least = circular;
  below.push_back({"REV_PER", "0.0589042"});
  least.push_back({"REV_PER", "0.0589043"});
  const auto refused = run({{"LOWDYN", below}}, 1);
  EXPECT_NE(std::string::npos, refused[0].messages().find("keyword \"REV_PER\" does not fit")) << refused[0].messages();
  const auto taken = run({{"LOWDYN", least}}, 1);  // an orbit grazing the surface: it falls at once
  EXPECT_EQ(std::string::npos, taken[0].messages().find("REV_PER")) << taken[0].messages();
  EXPECT_NE(std::string::npos, taken[0].messages().find("FALLEN BELOW THE EARTH'S RADIUS")) << taken[0].messages();
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP, "with ECCENTRICITY 0 the smallest period of 7 digits accepted is 0.0589043"));

  // The DE200 file examples/run.sh makes for the example root (1990 to 2050).
  const fs::path de200 = fs::temp_directory_path() / ("tl_quoted_de200_" + std::to_string(getpid()));
  roots.push_back(de200);
  const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/make_de200.py " + de200.string() +
                          " --start 2447892.5 --end 2469807.5 >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "no DE200 file from Debian's casacore-data-jpl-de200";
  const Changes year = {{"EPHORB", "EPHEMERIS"}, {"YEAR", "2060"}, {"INT_LENGTH", "0.01"},
                        {"JPLEPH", de200.string()}};
  const auto late = run({{"LOWDYN", year}}, 1);
  const std::string m = late[0].messages();
  std::smatch years;
  ASSERT_TRUE(std::regex_search(m, years, std::regex("A YEAR FROM [0-9]+ TO [0-9]+"))) << m;
  EXPECT_TRUE(pageQuotes(LOWDYN_HELP, "\"" + years[0].str() + "\" for the DE200 file of the example root"));
}

// FITKEP's examples: (11234) from observations 1 to 30 and from the whole file, and the
// satellite example.
TEST_F(QuotedFigures, FitkepExamples) {
  const auto r = run({{"FITKEP", {}}, {"FITKEP", {{"AUTO_LOBS", "0"}}}, {"FITKEP", {}, "FITKEP.INP_SA"}});
  const std::string l = r[0].listing();
  const double rms = number(l, "\n RMS += +([0-9.]+) \"");
  EXPECT_TRUE(pageQuotes(README, quote("RMS %.2f\", a = %.5f AU, e = %.5f, i = %.4f°", rms, number(l, "\n A += +([0-9.]+)"),
                                       number(l, "\n E += +([0-9.]+)"), number(l, "\n I += +([0-9.]+)"))));
  EXPECT_TRUE(pageQuotes(FITKEP_HLP, quote("the whole file, AUTO_LOBS 0, gives the same orbit with an RMS of %.2f\"",
                                           number(r[1].listing(), "\n RMS += +([0-9.]+) \""))));
  EXPECT_EQ(number(l, "\n A += +([0-9.]+)"), number(r[1].listing(), "\n A += +([0-9.]+)"));
  const std::string sa = r[2].file("OUT/FITKEPSA.OUT");
  const double root = number(sa, "ROOT # 1 TOP\\. DIST\\. 1,2 +([0-9.]+)");
  // The simulated orbit's a is 26560 km: "within about 100 m" is the listed a's distance
  // from it to the hundred metres.
  const double da = std::fabs(number(sa, "\n A += +([0-9.]+)") - 26560000.0);
  EXPECT_LT(da, 150.0) << sa;
  const double saRms = number(sa, "\n RMS += +([0-9.]+) \"");
  EXPECT_TRUE(pageQuotes(README, quote("root at %d,%03d km, a within about %.0f m, RMS %.2f\"",
                                       static_cast<int>(std::lround(root)) / 1000,
                                       static_cast<int>(std::lround(root)) % 1000, 100 * std::round(da / 100), saRms)));
  EXPECT_TRUE(pageQuotes(FITKEP_HLP, quote("The window 1-20 gives the root at %ld km and a within about %.0f m (RMS "
                                           "%.2f\").",
                                           std::lround(root), 100 * std::round(da / 100), saRms)));
}

// Mercury's perihelion over 40 years with and without relativity (multistep, 0.25 day).
TEST_F(QuotedFigures, NbodixPerihelionOfMercury) {
  const Changes base = {{"INC_VAR", "0"}, {"COLLOC_MULTI", "MULTISTEP"}, {"INITIAL_STEP", "0.25"}, {"INT_LENGTH", "40"}};
  Changes rel = base, newton = base;
  rel.push_back({"NEWTON_RELATIV", "RELATIVISTIC"});
  newton.push_back({"NEWTON_RELATIV", "NEWTON-EULER"});
  const auto r = run({{"NBODIX", rel}, {"NBODIX", newton}});
  const auto a = table(r[0].file("OUT/MERCUR.ELE")), b = table(r[1].file("OUT/MERCUR.ELE"));
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(a.back()[0], b.back()[0]);
  const double behind = (a.back()[5] - b.back()[5]) * 3600.0;  // PERIHELION, degrees
  EXPECT_TRUE(pageQuotes(NBODIX_HELP, quote("after %.0f years the PERIHELION column of MERCUR's element file lies %.1f\" "
                                            "behind the relativistic run's",
                                            a.back()[0], behind)));
}

// DIFFEQ: the size of a RESULT record, and a long interval that one polynomial cannot
// follow.
TEST_F(QuotedFigures, DiffeqResultAndLongIntervals) {
  const auto r = run({{"DIFFEQ", {}},
                      {"DIFFEQ", {{"TRIGHT", "9999"}, {"INTEGRATION_ORDER", "10"}}},
                      {"DIFFEQ", {{"TRIGHT", "9999"}, {"INTEGRATION_ORDER", "20"}}},
                      {"DIFFEQ", {{"TRIGHT", "9999"}, {"INTEGRATION_ORDER", "39"}}}});
  const std::string result = r[0].file("OUT/DIFFEQ.RES");
  const auto rows = table(result);
  ASSERT_EQ(101u, rows.size());
  EXPECT_TRUE(pageQuotes(DIFFEQ_HELP, quote("each point writes a RESULT record of %zu bytes, so the largest count fills "
                                            "%.0f MB",
                                            result.size() / rows.size(), 1e7 * result.size() / rows.size() / 1e6)));
  double worst[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
    for (const auto& row : table(r[k + 1].file("OUT/DIFFEQ.RES"))) worst[k] = std::max(worst[k], std::fabs(row[2]));
  EXPECT_TRUE(pageQuotes(DIFFEQ_HELP, quote("COS on [0, 9999] (CHEBYSHEV) gives errors up to %.0f at degree 10, %.0f at "
                                            "degree 20 and %.0f at degree 39",
                                            worst[0], worst[1], worst[2])));
}

}  // namespace
