// Whole NBODIX runs on small systems from mean elements: options and their refusals,
// result files, the three integration methods, backward runs, close encounters,
// element rows of orbits that are not ellipses.
#include <set>
#include <algorithm>
#include <limits>
#include <cstdio>
#include <cstring>

#include "fmt.h"
#include "keys.h"
#include "nbodixfixture.h"

namespace {

using nbxtest::NbodixTest;

std::vector<std::vector<double>> table(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) {
    if (l.empty() || l[0] == '#') continue;
    std::replace(l.begin(), l.end(), 'D', 'E');
    std::istringstream ls(l);
    std::vector<double> r;
    for (double x; ls >> x;) r.push_back(x);
    rows.push_back(r);
  }
  return rows;
}

// A test body on Jupiter's orbit (its mean eccentricity, inclination and node),
// REV_PER times its period and PASSING revolutions behind it (ahead when negative)
// at the start, for YEARS years with 1-day steps.
void onJupitersOrbit(std::map<std::string, std::string>& k, const char* revPer, const char* passing,
                     const char* years) {
  k["REV_PER"] = revPer;
  k["ECCENTRICITY"] = "0.048";
  k["INCLINATION"] = "1.3";
  k["NODE"] = "100.5";
  k["PERIHELION"] = "0.0";
  k["PERIHELION_PASSING"] = passing;
  k["INT_LENGTH"] = years;
  k["INITIAL_STEP"] = "1.0";
}

TEST_F(NbodixTest, SummaryFilesAndInvariantsEveryEpoch) {
  auto k = keys();
  k["INT_LENGTH"] = "1.0";
  k["SAMP_INVAR"] = "3";
  ASSERT_EQ(run(k), 0) << output();
  const std::string out = output();
  for (const char* s : {" GENERATION OF PLANETARY SYSTEM", " NUMBER OF PLANETS:  3", "   JUPITR              0",
                        " INITIAL VALUES APPROXIMATE, FROM KELVO", " NEWTON-EULER EQUATIONS USED",
                        " INTEGRATION METHOD: MULTISTEP", " SIDEREAL AND SYNODIC REVOLUTION PERIODS",
                        " TOTAL ENERGY OF SYSTEM:", " MINIMUM STEPSIZE:     5.000 DAYS", " FCT CALLS"})
    EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
  // Tabular epochs 0, 10, ..., 370 days (the last interval's epochs are all written).
  const auto jup = table(contents(path("JUPITR.ELE")));
  ASSERT_GE(jup.size(), 37u);
  EXPECT_EQ(jup[0][0], 0.0);
  EXPECT_NEAR(jup[1][0], 10.0 / 365.25, 1e-8);
  EXPECT_NEAR(jup[0][1], 5.2, 0.01);
  EXPECT_EQ(jup[0].size(), 11u);
  // Invariants: every third epoch; the first is the reference (no record), so the
  // file starts at the second sampling epoch.
  const auto inv = table(contents(path("INVARP")));
  ASSERT_GE(inv.size(), 11u);
  EXPECT_NEAR(inv[0][0], 30.0 / 365.25, 1e-8);
  EXPECT_NE(inv[0][4], 0.0);
  EXPECT_NEAR(inv[1][0], 60.0 / 365.25, 1e-8);
  EXPECT_EQ(inv[0][6], 5.0);
  for (const auto& r : inv) EXPECT_LT(std::fabs(r[4]), 1e-3);  // 1e-12 relative
  // PLANET: every body at every epoch; no NaN anywhere.
  EXPECT_EQ(table(contents(path("PLANET"))).size(), 3 * jup.size());
  EXPECT_EQ(out.find("NaN"), std::string::npos);
}

// Every option keyword NBODIX reads has a row of its option table, and every row is
// read in some run: fixed steps with the test body and its variational equations,
// automatic steps, and the planets alone.  The other keywords are the rows of the
// program's file table and the few it asks for that are no option (the environment,
// the output switches, the Sun's and the keyword reader's own).
TEST_F(NbodixTest, EveryKeywordReadHasARow) {
  std::set<std::string> files = {"ENVIRONMENT", "SYSODEF", "ERRMRG", "SUN", "DUMMY_KEY"};
  for (const tl::FileRow& row : tl::nbodixFileTable().rows()) files.insert(row.keyword);
  const tl::OptionTable& table = tl::nbodixOptionTable();
  std::set<std::string> read;
  std::vector<std::map<std::string, std::string>> runs(3, keys());
  bodies(runs[0], {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"});
  runs[0]["INC_VAR"] = "1";
  runs[0]["SPC_EFFECT"] = "1";
  runs[1]["FIXED_AUTO"] = "AUTOMATIC";
  bodies(runs[2], {"JUPITER", "SATURN"});
  for (auto& k : runs) {
    k["INT_LENGTH"] = "0.05";
    fresh();
    input(k);
    tl::keyReaderState().asked.clear();
    ASSERT_EQ(tl::runProgram(tl::NBODIX), 0) << output();
    for (const std::string& key : tl::keyReaderState().asked) {
      if (files.count(key)) continue;
      EXPECT_NE(table.find(key), nullptr) << key << " is read but has no row";
      read.insert(key);
    }
  }
  for (const tl::OptionRow& r : table.rows()) EXPECT_EQ(read.count(r.keyword), 1u) << r.keyword << " is never read";
}

TEST_F(NbodixTest, OptionsRefusedWithAMessage) {
  // The headline and the lines behind the detail lines' indent of each refusal.
  struct Case { std::string key, value, headline; std::vector<std::string> lines; };
  const std::string range = "\" exceeds the range.";
  const std::string choices = "\" is not one of its choices.";
  const std::string integer = "An integer string is expected for keyword \"";
  const std::string notInteger = "             The string could not be converted to an integer!";
  const std::string pad10(10, ' ');
  const Case cases[] = {
      {"TAB_INT_OUT", "0", range, {"Bad value:    0", "Valid range: (        0 < value <= 99999999 ) DAYS"}},
      {"TAB_INT_OUT", "1e9", range, {"Bad value:    1000000000", "Valid range: (        0 < value <= 99999999 ) DAYS"}},
      {"INTEGRATION_ORDER", "1000", range, {"Bad value:    1000", "Valid range: ( -99 <= value <= 999 )"}},
      {"INTEGRATION_ORDER", "12.5", integer, {"Bad value:   \" 12.5 \"", notInteger}},
      {"REF_PLANET", "JUPITER", choices,
       {"Bad value:   \" JUPITER \"", "Choices:     MERCUR VENUS EARTH MARS JUPITR SATURN URANUS NEPTUN PLUTO"}},
      {"FIXED_AUTO", "fixed", choices, {"Bad value:   \" fixed \"", "Choices:     FIXED AUTOMATIC"}},
      {"COLLOC_MULTI", "MULTI", choices, {"Bad value:   \" MULTI \"", "Choices:     MULTISTEP COLLOCATION"}},
      {"VAR_SAMP", "0", range, {"Bad value:    0", "Valid range: (" + pad10 + "1 <= value <= 2147483647 )"}},
      {"YEAR", "20x0", integer, {"Bad value:   \" 20x0 \"", notInteger}},
      {"MONTH", "13", range, {"Bad value:    13", "Valid range: (  1 <= value <= 12 )"}},
      {"INC_SATURN", "2", range, {"Bad value:    2", "Valid range: ( 0 <= value <= 1 )"}},
      {"SPC_EFFECT", "-5", range, {"Bad value:    -5", "Valid range: ( 0 <= value <= 1 )"}},
      {"REV_PER", "0", range, {"Bad value:    0", "Valid range: (" + std::string(12, ' ') + "0 < value <= 452892227.46 )"}},
      {"ECCENTRICITY", "1.0", range, {"Bad value:    1", "Valid range: ( 0 <= value < 1 )"}},
      {"NREV_JUPITER", "-2", range, {"Bad value:    -2", "Valid range: (" + std::string(9, ' ') + "-1 <= value <= 2147483647 )"}},
      {"SAMP_INVAR", "1e300", range, {"Bad value:    1E300", "Valid range: (" + pad10 + "0 <= value <= 2147483647 )"}},
      {"PERIHELION_PASSING", "-4503599627370497", range,
       {"Bad value:    -4503599627370497", "Valid range: ( -4503599627370496 <= value <=  4503599627370496 ) PERIODS"}},
  };
  for (const Case& c : cases) {
    auto k = keys();
    k["INC_VAR"] = "1";
    k[c.key] = c.value;
    EXPECT_EQ(run(k), 1) << c.key;
    const std::string headline = c.headline == integer ? integer + c.key + "\"" : "The value for keyword \"" + c.key + c.headline;
    EXPECT_NE(output().find(" *** SR RDNBDX: " + headline + "\n"), std::string::npos) << output();
    std::string lines;
    for (const std::string& l : c.lines) lines += std::string(16, ' ') + l + "\n";
    EXPECT_NE(output().find(lines + "\n"), std::string::npos) << lines << output();
    // Refused before anything is integrated or written.
    EXPECT_FALSE(std::filesystem::exists(path("INVARP"))) << c.key;
  }
  // A test body inside the Sun or beyond its Hill sphere is refused naming REV_PER.
  for (const char* rev : {"1e-30", "1e8"}) {
    auto k = keys();
    k["REV_PER"] = rev;
    EXPECT_EQ(run(k), 1) << rev;
    EXPECT_NE(output().find(" *** SR RDNBDX: The value for keyword \"REV_PER\" does not fit the other options."),
              std::string::npos)
        << output();
  }
  // Output of more than a few GB is refused when the options are read, naming the keyword.
  {
    auto k = keys();
    k["INT_LENGTH"] = "900000";
    k["TAB_INT_OUT"] = "10";
    EXPECT_EQ(run(k), 1);
    EXPECT_NE(output().find(" *** SR RDNBDX: The value for keyword \"TAB_INT_OUT\" does not fit the other options."),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("MB, AT MOST 4000 MB"), std::string::npos) << output();
  }
  // A text that is none of the words of NEWTON_RELATIV selects Newton-Euler with the
  // Sun's relativistic term, with a warning naming the mode.
  {
    auto k = keys();
    k["NEWTON_RELATIV"] = "NEWTON-EULER+GR";
    k["INT_LENGTH"] = "0.1";
    EXPECT_EQ(run(k), 0) << output();
    EXPECT_NE(output().find(" ### SR RDNBDX: The value for keyword \"NEWTON_RELATIV\" is none of its words."),
              std::string::npos)
        << output();
    EXPECT_NE(output().find("Mode taken:  NEWTON-EULER+SUN"), std::string::npos) << output();
  }
  // The relativistic equations refuse variational equations, naming the keywords, and
  // take DE200 with a message once every keyword is there: a missing keyword is named
  // first, and alone.
  auto k = keys();
  k["NEWTON_RELATIV"] = "RELATIVISTIC";
  k["INC_VAR"] = "1";
  EXPECT_EQ(run(k), 1);
  EXPECT_EQ(output().find(" *** SR RDNBDX: NO VAR. EQNS. FOR PPN-EQNS.\n                KEYWORDS  : INC_VAR 1 (VAR_A TO "
                          "VAR_U NOT ALL 0) WITH NEWTON_RELATIV RELATIVISTIC\n"),
            output().find(" *** ")) << output();
  EXPECT_EQ(output().find("USE DE200 (SWITCH)"), std::string::npos) << output();
  for (const char* missing : {"YEAR", "SPC_EFFECT", "PLANET"}) {
    k = keys();
    k["NEWTON_RELATIV"] = "RELATIVISTIC";
    k[missing] = "";
    EXPECT_EQ(run(k), 1);
    EXPECT_EQ(output().find(" *** "), output().find(std::string(" *** SR READKEYS: Keyword \"") + missing + "\" not found."))
        << output();
    EXPECT_EQ(output().find("USE DE200 (SWITCH)"), std::string::npos) << output();
  }
  k = keys();
  k["NEWTON_RELATIV"] = "RELATIVISTIC";
  k["INT_LENGTH"] = "0.01";
  EXPECT_EQ(run(k), 0) << output();
  EXPECT_NE(output().find(" *** SR RDNBDX: FOR RELATIVISTIC EQNS USE DE200 (SWITCH)"), std::string::npos) << output();
  // A step below the lower bound is raised to it when the step check applies (here, with
  // the test body); a step that is not positive is refused, with or without the check; a
  // tolerance that is not positive is raised to its lower bound.
  k = keys();
  k["INITIAL_STEP"] = "0.0";
  k["INT_LENGTH"] = "0.1";
  EXPECT_EQ(run(k), 1) << output();
  EXPECT_NE(output().find(" *** SR RDNBDX: The value for keyword \"INITIAL_STEP\" exceeds the range."), std::string::npos)
      << output();
  k["INITIAL_STEP"] = "0.00001";
  EXPECT_EQ(run(k), 0) << output();
  // A tenth of the step that follows a passage grazing Jupiter, whose sphere of influence
  // the test body's orbit reaches (the circular orbit at Jupiter's radius, 71492 km, of
  // 0.1235 days; 1.2/10/10 of it).
  EXPECT_NE(output().find(" *** SR RDNBDX: STEPSIZE   0.0000100 DAYS, INCREASED TO     0.000148 DAYS"),
            std::string::npos) << output();
  k["FIXED_AUTO"] = "AUTOMATIC";
  k["MAXVEL"] = "0.0";
  k["INT_LENGTH"] = "0.01";
  k["INITIAL_STEP"] = "20.0";
  EXPECT_EQ(run(k), 0) << output();
  EXPECT_NE(output().find(" *** SR RDNBDX: TOLERANCE IN V   0.000D+00 AU/D, INCREASED TO   0.434D-18 AU/D"),
            std::string::npos) << output();
  k = keys();
  bodies(k, {"JUPITER", "SATURN"});
  k["INITIAL_STEP"] = "0.0";
  EXPECT_EQ(run(k), 1);
  EXPECT_NE(output().find(" *** SR RDNBDX: The value for keyword \"INITIAL_STEP\" exceeds the range."), std::string::npos)
      << output();
  // Too many equations for the multistep method: 3 bodies and 10 vectors... at most 6
  // vectors exist, so 9 planets, the test body and 2 vectors make 36, 3 vectors 37.
  k = keys();
  bodies(k, {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"});
  k["INC_VAR"] = "1";
  k["VAR_E"] = "1";
  k["INITIAL_STEP"] = "0.5";
  EXPECT_EQ(run(k), 1);
  EXPECT_NE(output().find("Expected:    AT MOST 36 EQUATIONS WITH MULTISTEP: 3 PER BODY (INC_) AND PER VARIATIONAL "
                          "VECTOR (VAR_), THIS RUN HAS 39; OR COLLOCATION\n"),
            std::string::npos)
      << output();
  k["VAR_E"] = "0";  // 36 equations
  k["INT_LENGTH"] = "0.05";
  EXPECT_EQ(run(k), 0) << output();
}

// Results are checked, claimed and demanded only where the run writes them: a result
// the options leave out may name a missing folder, or the file of another result, and
// the run is the same; the same names are refused where the run writes them.
TEST_F(NbodixTest, ResultsTheRunDoesNotWriteAreNotChecked) {
  auto base = keys();
  base["INT_LENGTH"] = "0.1";
  bodies(base, {"JUPITER", "SATURN"});
  base["INITIAL_STEP"] = "10.0";
  ASSERT_EQ(run(base), 0) << output();
  const std::string planet = contents(path("PLANET")), jupiter = contents(path("JUPITR.ELE"));
  const std::string missing = "${D}/no such folder/";
  struct Case {
    const char* what;
    std::map<std::string, std::string> change;
  };
  const std::vector<Case> cases = {
      {"HISTOG without the test body", {{"HISTOG", missing + "NBODIX.HIS"}}},
      {"TEST without the test body", {{"TEST", missing + "TEST.ELE"}}},
      {"TEST named like JUPITR without the test body", {{"TEST", "${D}/JUPITR.ELE"}}},
      {"VAREQN with INC_VAR 0", {{"VAREQN", missing + "NBODIX.VAR"}}},
      {"PLUTO with INC_PLUTO 0", {{"PLUTO", missing + "PLUTO.ELE"}}},
      {"HISTOG missing without the test body", {{"HISTOG", ""}}},
  };
  for (const Case& c : cases) {
    auto k = base;
    for (const auto& [key, value] : c.change) k[key] = value;
    EXPECT_EQ(run(k), 0) << c.what << "\n" << output();
    EXPECT_EQ(output().find(" *** "), std::string::npos) << c.what << "\n" << output();
    EXPECT_EQ(contents(path("PLANET")), planet) << c.what;
    EXPECT_EQ(contents(path("JUPITR.ELE")), jupiter) << c.what;
  }
  // Where the run writes them.
  const std::vector<std::pair<Case, std::string>> refused = {
      {{"HISTOG with the test body", {{"INC_MINOR", "1"}, {"HISTOG", missing + "NBODIX.HIS"}}},
       " *** SR CKRUNF: A RESULT FILE CANNOT BE WRITTEN"},
      {{"TEST named like JUPITR with the test body", {{"INC_MINOR", "1"}, {"TEST", "${D}/JUPITR.ELE"}}},
       " *** SR CKRUNF: TWO RESULTS NAME ONE FILE"},
      {{"VAREQN with INC_VAR 1", {{"INC_MINOR", "1"}, {"INC_VAR", "1"}, {"VAREQN", missing + "NBODIX.VAR"}}},
       " *** SR CKRUNF: A RESULT FILE CANNOT BE WRITTEN"},
      {{"HISTOG missing with the test body", {{"INC_MINOR", "1"}, {"HISTOG", ""}}},
       " *** SR READKEYS: Keyword \"HISTOG\" not found."},
  };
  for (const auto& [c, message] : refused) {
    auto k = base;
    for (const auto& [key, value] : c.change) k[key] = value;
    EXPECT_EQ(run(k), 1) << c.what << "\n" << output();
    EXPECT_EQ(output().find(" *** "), output().find(message)) << c.what << "\n" << output();
  }
}

// The multistep step bounds hold with and without the test body (without it, a step
// beyond the bound diverges).
TEST_F(NbodixTest, StepChecksOfTheMultistepMethodWithAndWithoutATestBody) {
  auto k = keys();
  k["INITIAL_STEP"] = "100.0";
  EXPECT_EQ(run(k), 0);
  // Shortest period: the test body's, 0.9 of Jupiter's (5.2 AU): 3898 days; H <= P 1.2/10/10.
  EXPECT_NE(output().find(" *** SR RDNBDX: STEPSIZE     100.000 DAYS, REDUCED TO       46.776 DAYS"),
            std::string::npos) << output();
  // Jupiter's period, 4331 days.
  bodies(k, {"JUPITER", "SATURN"});
  EXPECT_EQ(run(k), 0);
  EXPECT_NE(output().find(" *** SR RDNBDX: STEPSIZE     100.000 DAYS, REDUCED TO       51.974 DAYS"),
            std::string::npos) << output();
}

// The three methods give the same orbits: collocation with fixed and automatic steps
// against the multistep method (Sun, Jupiter, Saturn, test body, ten years).
TEST_F(NbodixTest, CollocationAgreesWithTheMultistepMethod) {
  std::map<std::string, std::vector<double>> last;
  for (const std::string method : {"MULTISTEP", "COLLOCATION", "AUTOMATIC"}) {
    auto k = keys();
    k["INT_LENGTH"] = "10.0";
    k["TAB_INT_OUT"] = "100.0";
    if (method == "AUTOMATIC") {
      k["FIXED_AUTO"] = "AUTOMATIC";
      k["INITIAL_STEP"] = "20.0";
      k["MAXVEL"] = "1.0D-13";
    } else {
      k["COLLOC_MULTI"] = method;
      k["INITIAL_STEP"] = method == "MULTISTEP" ? "5.0" : "20.0";
    }
    std::vector<double> y;
    tl::nbodixHooks().tabular = [&](double t, const double* yt, int neq) {
      if (std::fabs(t - (51544.0 + 3600.0)) < 1e-6) y.assign(yt, yt + neq);
    };
    ASSERT_EQ(run(k), 0) << output();
    ASSERT_EQ(y.size(), 9u) << method;
    last[method] = y;
  }
  for (const std::string method : {"COLLOCATION", "AUTOMATIC"})
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(last[method][i], last["MULTISTEP"][i], 1e-8) << method << " " << i;
}

// The orders follow the integrators: orders above N + 15 are lowered to 17 with the
// integrator's message, for both methods.  Orders below 5 (multistep) and 4
// (collocation), those the integrators would raise to N = 2 among them, are refused:
// they keep no planet on its orbit at the steps the rule allows.
TEST_F(NbodixTest, OrdersFollowTheIntegrators) {
  struct Row {
    const char* method;
    const char* order;
    const char* message;  // "" : none of the integrator
    const char* used;     // the order the summary names: the one integrated
  };
  const Row rows[] = {
      {"COLLOCATION", "4", "", "4"},
      {"COLLOCATION", "20", " ** SR COLLON: Q= 20 NOT ALLOWED(QMAX=15+N)", "17"},
      {"MULTISTEP", "20", " ** SR MULTI0: Q= 20 NOT ALLOWED(QMAX=15+N)", "17"},
      {"MULTISTEP", "30", " ** SR MULTI0: Q= 30 NOT ALLOWED(QMAX=15+N)", "17"},
      {"MULTISTEP", "5", "", "5"},
      {"MULTISTEP", "12", "", "12"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.method) + " " + r.order);
    auto k = keys();
    k["COLLOC_MULTI"] = r.method;
    k["INTEGRATION_ORDER"] = r.order;
    k["INITIAL_STEP"] = "1.0";
    k["INT_LENGTH"] = "0.2";
    k["INC_VAR"] = "0";
    ASSERT_EQ(run(k), 0) << output();
    EXPECT_GT(table(contents(path("TEST.ELE"))).size(), 5u);
    if (*r.message) {
      EXPECT_NE(output().find(r.message), std::string::npos) << output();
    }
    EXPECT_EQ(output().find("RDNBDX: The value"), std::string::npos) << output();
    EXPECT_NE(output().find(" ORDER OF METHOD:    " + std::string(10 - std::strlen(r.used), ' ') + r.used + "\n"),
              std::string::npos)
        << output();
  }
  // Lower orders (those the integrators raise to 2 too) are refused, naming the keyword
  // and the lowest order of the method.
  const std::pair<const char*, const char*> low[] = {
      {"COLLOCATION", "3"}, {"COLLOCATION", "2"}, {"COLLOCATION", "-3"}, {"MULTISTEP", "4"}, {"MULTISTEP", "2"}};
  for (const auto& [method, order] : low) {
    SCOPED_TRACE(std::string(method) + " " + order);
    auto k = keys();
    k["COLLOC_MULTI"] = method;
    k["INTEGRATION_ORDER"] = order;
    EXPECT_EQ(run(k), 1) << output();
    EXPECT_NE(output().find(" *** SR RDNBDX: The value for keyword \"INTEGRATION_ORDER\" does not fit the other options."),
              std::string::npos)
        << output();
    EXPECT_NE(output().find(std::string("AT LEAST ") + (std::string(method) == "MULTISTEP" ? "5 WITH MULTISTEP" : "4 WITH COLLOCATION")),
              std::string::npos)
        << output();
  }
}

// Legitimate extremes are accepted and run; each run is stopped after its first
// tabular epochs (the whole runs take from minutes to a day).
TEST_F(NbodixTest, LongestSpansAndMostEpochsAndStepsRun) {
  const char* all[] = {"MERCURY", "VENUS", "EARTH", "MARS", "JUPITER", "SATURN", "URANUS", "NEPTUN", "PLUTO", "MINOR"};
  struct Row {
    const char* what;
    std::map<std::string, std::string> changes;
    bool allBodies;
  };
  const Row rows[] = {
      // 70000 years of the planets and the test body, multistep at 0.25 day: 1.02e8 steps.
      {"70000 years multistep",
       {{"INT_LENGTH", "70000"}, {"TAB_INT_OUT", "365.25"}, {"INITIAL_STEP", "0.25"}, {"INC_VAR", "0"}},
       true},
      // Nearly the help's largest epoch count: 27378.5 years at 10 days, 999,999.7 epochs.
      {"999999.7 epochs", {{"INT_LENGTH", "27378.5"}, {"TAB_INT_OUT", "10"}}, false},
      // 30000 years of all bodies at 10 days, every sampling at 10000: 1.1e6 epochs.
      {"30000 years sampled",
       {{"INT_LENGTH", "30000"}, {"TAB_INT_OUT", "10"}, {"SAMP_INVAR", "10000"}, {"SAMP_MERCURY", "10000"},
        {"SAMP_VENUS", "10000"}, {"SAMP_EARTH", "10000"}, {"SAMP_MARS", "10000"}, {"SAMP_JUPITER", "10000"},
        {"SAMP_SATURN", "10000"}, {"SAMP_URANUS", "10000"}, {"SAMP_NEPTUN", "10000"}, {"SAMP_PLUTO", "10000"},
        {"SAMP_MINOR", "10000"}, {"VAR_SAMP", "10000"}, {"INITIAL_STEP", "1.0"}},
       true},
      // A long-period comet: 2500 years, e = 0.995 (perihelion 0.92 AU).
      {"long-period comet",
       {{"REF_PLANET", "EARTH"}, {"REV_PER", "2500"}, {"ECCENTRICITY", "0.995"}, {"INC_VAR", "0"}}, false},
      // The longest span backwards with fixed steps: 1e6 years; the step of 0.004 day
      // (9.1e10 steps) is raised to the method's smallest step.
      {"1e6 years backwards",

       {{"INT_LENGTH", "-1.0D6"}, {"TAB_INT_OUT", "365.25"}, {"INITIAL_STEP", "0.004"}, {"INC_MINOR", "0"},
        {"NREV_SATURN", "-1"}},
       false},
  };
  for (const Row& r : rows) {
    auto k = keys();
    if (r.allBodies) bodies(k, std::vector<std::string>(std::begin(all), std::end(all)));
    for (const auto& [key, value] : r.changes) k[key] = value;
    int epochs = 0;
    tl::nbodixHooks().tabular = [&](double, const double* y, int neq) {
      for (int i = 0; i < 2 * neq; ++i) ASSERT_TRUE(std::isfinite(y[i]));
      if (++epochs == 3) tl::EXITRC(0);
    };
    EXPECT_EQ(run(k), 0) << r.what << "\n" << output();
    EXPECT_EQ(epochs, 3) << r.what;
    EXPECT_EQ(output().find(" *** SR RDNBDX: The value"), std::string::npos) << r.what << "\n" << output();
  }
  tl::nbodixHooks() = tl::NbodixHooks();
  // A step that would make more steps than the bound is raised to the method's
  // smallest step, with or without the test body: the bound is not reached.
  auto k = keys();
  k["INT_LENGTH"] = "1.0D6";
  k["TAB_INT_OUT"] = "365.25";
  k["INITIAL_STEP"] = "0.003";
  k["INC_MINOR"] = "0";
  int epochs = 0;
  tl::nbodixHooks().tabular = [&](double, const double*, int) {
    if (++epochs == 3) tl::EXITRC(0);
  };
  EXPECT_EQ(run(k), 0);
  tl::nbodixHooks() = tl::NbodixHooks();
  // A tenth of the step that keeps Jupiter within the calibration's 0.3" over the span
  // (51.974 days, Jupiter's largest, times (41.06 / 84304 revolutions)^(2/6)).
  EXPECT_NE(output().find(" *** SR RDNBDX: STEPSIZE     0.00300 DAYS, INCREASED TO        0.409 DAYS"),
            std::string::npos)
      << output();
  EXPECT_EQ(output().find("GIVE MORE THAN 100000000000 STEPS"), std::string::npos) << output();
}

// A state that is no longer finite ends the run with a message naming the epoch,
// instead of going on with it (multistep and collocation).
TEST_F(NbodixTest, NonFiniteStateEndsTheRun) {
  for (const char* method : {"MULTISTEP", "COLLOCATION"}) {
    auto k = keys();
    k["COLLOC_MULTI"] = method;
    k["INT_LENGTH"] = "10";
    int intervals = 0;
    tl::nbodixHooks().interval = [&](double, double* y, int) {
      if (++intervals == 20) y[4] = std::numeric_limits<double>::infinity();
    };
    EXPECT_EQ(run(k), 1) << method << "\n" << output();
    EXPECT_EQ(intervals, 20) << method;
    EXPECT_NE(output().find("\n *** SR NBODIX: STATE OF THE INTEGRATION NOT FINITE AT MJD"), std::string::npos)
        << output();
    EXPECT_NE(output().find("REDUCE INITIAL_STEP"), std::string::npos) << output();
  }
  tl::nbodixHooks() = tl::NbodixHooks();
}

TEST_F(NbodixTest, BackwardRunStartsFromTheSameState) {
  std::vector<double> fwd, bwd;
  auto k = keys();
  tl::nbodixHooks().tabular = [&](double, const double* y, int neq) {
    if (fwd.empty()) fwd.assign(y, y + 2 * neq);
  };
  ASSERT_EQ(run(k), 0);
  k["INT_LENGTH"] = "-1.0";
  tl::nbodixHooks().tabular = [&](double, const double* y, int neq) {
    if (bwd.empty()) bwd.assign(y, y + 2 * neq);
  };
  ASSERT_EQ(run(k), 0);
  EXPECT_NE(output().find(" INTEGRATION         BACKWARDS"), std::string::npos);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(bwd[i], fwd[i], 1e-12);
    EXPECT_NEAR(bwd[9 + i], -fwd[9 + i], 1e-14);
  }
  const auto jup = table(contents(path("JUPITR.ELE")));
  ASSERT_GT(jup.size(), 2u);
  EXPECT_LT(jup[1][0], 0.0);
}

// The same with the barycentric relativistic equations (Jupiter, the Sun, the test
// body): every body, the test body included, starts with the reversed velocity.
TEST_F(NbodixTest, BackwardRelativisticRunReversesEveryVelocity) {
  if (nbxtest::de200File().empty()) GTEST_SKIP() << "DE200 file not made";
  std::vector<double> fwd, bwd;
  auto k = keys();
  bodies(k, {"JUPITER", "MINOR"});
  k["INI_DE_200"] = "1";
  k["NEWTON_RELATIV"] = "RELATIVISTIC";
  k["INT_LENGTH"] = "0.1";
  tl::nbodixHooks().tabular = [&](double, const double* y, int neq) {
    if (fwd.empty()) fwd.assign(y, y + 2 * neq);
  };
  ASSERT_EQ(run(k), 0) << output();
  k["INT_LENGTH"] = "-0.1";
  tl::nbodixHooks().tabular = [&](double, const double* y, int neq) {
    if (bwd.empty()) bwd.assign(y, y + 2 * neq);
  };
  ASSERT_EQ(run(k), 0) << output();
  ASSERT_EQ(fwd.size(), 18u);
  ASSERT_EQ(bwd.size(), 18u);
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(bwd[i], fwd[i], 1e-12) << i;
    EXPECT_NEAR(bwd[9 + i], -fwd[9 + i], 1e-14) << i;
  }
}

// Mean elements over two revolutions of the test body (half Jupiter's period).
TEST_F(NbodixTest, MeanElementsOverWindows) {
  auto k = keys();
  bodies(k, {"JUPITER", "MINOR"});
  k["REV_PER"] = "0.5";
  k["NREV_MINOR"] = "2";
  k["INT_LENGTH"] = "50.0";
  k["TAB_INT_OUT"] = "20.0";
  ASSERT_EQ(run(k), 0) << output();
  const auto mean = table(contents(path("TEST.ELE")));
  // Period 5.93 years: windows of 11.86 years, four of them in 50 years.
  ASSERT_EQ(mean.size(), 4u);
  EXPECT_NEAR(mean[0][0], 5.93, 0.05);
  EXPECT_NEAR(mean[1][0] - mean[0][0], 11.86, 0.1);
  EXPECT_NEAR(mean[1][1], mean[0][1], 0.002);
  EXPECT_NEAR(mean[0][2], 0.1, 0.01);
  EXPECT_EQ(mean[0].size(), 11u);
}

// Close encounters: the test body on Jupiter's orbit 20 degrees behind, slightly
// slower; the listed epochs are those of a dense scan of the distance.
TEST_F(NbodixTest, CloseEncountersAtTheEpochsOfADenseScan) {
  auto k = keys();
  bodies(k, {"JUPITER", "MINOR"});
  onJupitersOrbit(k, "0.99", "-0.02", "30.0");
  auto scan = [&](double dtab, std::vector<double>& close) {
    k["TAB_INT_OUT"] = tl::fmt::write("(F6.2)", {dtab});
    close.clear();
    tl::nbodixHooks().tabular = [&](double t, const double* y, int) {
      const double d = std::hypot(y[3] - y[0], y[4] - y[1], y[5] - y[2]);
      if (d < 0.2) close.push_back(t);
    };
    EXPECT_EQ(run(k), 0) << output();
  };
  std::vector<double> coarse, dense;
  k["SAMP_JUPITER"] = "0";
  k["SAMP_MINOR"] = "0";
  k["NREV_JUPITER"] = "-1";
  k["NREV_MINOR"] = "-1";
  scan(1.0, dense);
  ASSERT_FALSE(dense.empty()) << "no encounter in the set-up";
  scan(10.0, coarse);
  // The program output lists the coarse epochs.
  const std::string out = output();
  const std::size_t at = out.find(" CLOSE ENCOUNTERS WITH REFERENCE PLANET");
  ASSERT_NE(at, std::string::npos) << out;
  std::size_t listed = 0;
  for (const std::string& l : lines(out.substr(at)))
    if (l.size() > 30 && l.find("DIST") == std::string::npos && l.find("CLOSE") == std::string::npos) ++listed;
  EXPECT_GE(listed, coarse.size());
  // Every coarse epoch lies inside the dense scan's encounters, and the first and last
  // dense epochs are within one tabular step of coarse ones.
  for (double t : coarse)
    EXPECT_TRUE(std::any_of(dense.begin(), dense.end(), [&](double d) { return std::fabs(d - t) < 1e-6; })) << t;
  EXPECT_LE(coarse.front() - dense.front(), 10.0);
  EXPECT_LE(dense.back() - coarse.back(), 10.0);
  std::printf("close encounters: dense scan %.2f .. %.2f, tabular %.2f .. %.2f (MJD)\n", dense.front(),
              dense.back(), coarse.front(), coarse.back());
  EXPECT_TRUE(std::filesystem::exists(path("HISTOG")) || out.find("FCT CALLS") != std::string::npos);
}

// A test body that starts within 0.2 AU of its reference planet (on Jupiter's orbit,
// 1.4 degrees ahead): the first tabular epoch is a close encounter and is listed.
TEST_F(NbodixTest, CloseEncounterAtTheFirstEpochIsListed) {
  auto k = keys();
  bodies(k, {"JUPITER", "MINOR"}, -1);
  onJupitersOrbit(k, "1.0", "-0.004", "0.05");
  double d0 = 0.0;
  tl::nbodixHooks().tabular = [&](double t, const double* y, int) {
    if (t == 51544.0) d0 = std::hypot(y[3] - y[0], y[4] - y[1], y[5] - y[2]);
  };
  ASSERT_EQ(run(k), 0) << output();
  ASSERT_GT(d0, 0.0);
  ASSERT_LT(d0, 0.2);
  const std::string out = output();
  const std::size_t at = out.find(" CLOSE ENCOUNTERS WITH REFERENCE PLANET\n TIME (YEARS)         DIST (AU)\n\n\n");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string first = lines(out.substr(at))[4];
  EXPECT_EQ(first, tl::fmt::write("(F20.6,10X,F20.10)", {0.0, d0})) << out;
}

// A state that is no ellipse (the test body after a close encounter) is written with
// the elements that are defined, as a row marked with '#', never NaN and no abort.
TEST_F(NbodixTest, HyperbolicStateGivesAMarkedRow) {
  fresh();
  tl::NbodixOptions o;
  o.nbody = 2;
  o.list[0] = 5;
  o.list[1] = 11;
  o.nrev[0] = o.nrev[1] = 0;
  o.samp[0] = o.samp[1] = 0;
  o.dtab = 10;
  tl::NbodixState& s = tl::nbodixState();
  s.nbody = 2;
  s.mass[0] = 1 / 1047.35;
  s.mass[1] = 0;
  std::vector<int> units = {501, 502, 503, 504, 505}, counter = {-1, -1, -1};
  for (int u : {501, 502}) {
    tl::OpenSpec spec;
    tl::FileUnits::instance().open(u, path(u == 501 ? "J" : "T"), spec);
  }
  std::vector<double> osc(12), semi(2);
  const int neq = 6;
  double ytab[12] = {5.2, 0, 0, 1.0, 0, 0, 0, 0.0075, 0, 0, 0.05, 0.0};  // the test body at 0.05 AU/day
  tl::ELEOUT(o, 51544.5, 51544.5, 0.0, ytab, 1, counter, units, osc, semi);
  tl::ELEOUT(o, 51544.5, 51544.5, 0.0, ytab, 2, counter, units, osc, semi);
  tl::FileUnits::instance().close(501);
  tl::FileUnits::instance().close(502);
  const auto rows = lines(contents(path("T")));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3][0], '#');
  EXPECT_EQ(rows[3].find("NaN"), std::string::npos);
  EXPECT_EQ(rows[3].find("*"), std::string::npos) << rows[3];
  double ele[6];
  const double r[3] = {1, 0, 0}, v[3] = {0, 0.05, 0};
  EXPECT_FALSE(tl::stateElements(tl::NBODIX_K2, 0, r, v, ele));
  EXPECT_LT(ele[0], 0.0);
  EXPECT_GT(ele[1], 1.0);
  (void)neq;
}

}  // namespace
