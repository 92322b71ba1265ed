// FITKEP options (RDFTKX).
#include <algorithm>
#include <set>

#include "fitkepfixture.h"
#include "keys.h"

namespace {

class Options : public fktest::Fixture {};

TEST_F(Options, MinorPlanetWithJupiterAndSaturnAndAutoAnswers) {
  setKeys({{"PLA_SAT", "M_PLANET"}, {"INC_MERCURY", "0"}, {"INC_VENUS", "0"}, {"INC_EARTH", "0"},
           {"INC_MARS", "0"}, {"INC_JUPITER", "1"}, {"INC_SATURN", "1"}, {"INC_URANUS", "0"},
           {"INC_NEPTUN", "0"}, {"INC_PLUTO", "0"}, {"INC_NSELE", "1"}, {"CIRC_THREE", "CIRCULAR_ORBIT"},
           {"AUTO_MODE", "1"}, {"AUTO_FOBS", "1"}, {"AUTO_LOBS", "47"}, {"AUTO_IMPRV", "1"},
           {"AUTO_MARKS", "1"}, {"AUTO_CIRC", "0"}, {"CCD_MODE", "1"}});
  tl::FitkepOptions o;
  tl::RDFTKX(o);
  EXPECT_EQ(o.mode, 1);
  EXPECT_EQ(tl::fitkepPlanets().NPLA, 2);
  EXPECT_EQ(tl::fitkepPlanets().PLALIST[0], 5);
  EXPECT_EQ(tl::fitkepPlanets().PLALIST[1], 6);
  EXPECT_EQ(o.METHOD, 1);
  EXPECT_EQ(o.NSELE, 1);
  EXPECT_EQ(o.AUTOV[1], 47);
  EXPECT_EQ(o.AUTOV[3], 1);
  EXPECT_EQ(o.CCD_MODE, 1);
  EXPECT_NE(console().find("Running in CCD-Software controlled mode."), std::string::npos);
}

// An automatic run without the improvement with perturbations (AUTO_IMPRV 0) reads
// neither the perturbing bodies of either mode nor AUTO_MARKS: it runs without them.
TEST_F(Options, WithoutPerturbationsTheirKeywordsAreNotRead) {
  for (const char* mode : {"M_PLANET", "SATELLITE"}) {
    SCOPED_TRACE(mode);
    setKeys({{"PLA_SAT", mode}, {"INC_NSELE", "0"}, {"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_MODE", "1"},
             {"AUTO_FOBS", "1"}, {"AUTO_LOBS", "30"}, {"AUTO_IMPRV", "0"}, {"AUTO_CIRC", "0"}});
    out_.str("");
    tl::keyReaderState().asked.clear();
    tl::FitkepOptions o;
    EXPECT_EQ(exitCode([&] { tl::RDFTKX(o); }), -1) << console();
    EXPECT_EQ(console().find("not found"), std::string::npos) << console();
    const std::vector<std::string>& asked = tl::keyReaderState().asked;
    for (const char* k : {"INC_MERCURY", "INC_JUPITER", "INC_PLUTO", "INC_OBLATE", "INC_MOON", "INC_SUN", "AUTO_MARKS"})
      EXPECT_EQ(std::count(asked.begin(), asked.end(), k), 0) << k;
    EXPECT_EQ(tl::fitkepPlanets().NPLA, 0);
    EXPECT_EQ(o.AUTOV[3], 0);
  }
}

TEST_F(Options, SatelliteWithBoundaryValueMethod) {
  setKeys({{"PLA_SAT", "SATELLITE"}, {"INC_OBLATE", "1"}, {"INC_MOON", "0"}, {"INC_SUN", "1"},
           {"INC_NSELE", "0"}, {"CIRC_THREE", "BOUNDARY_VALUE"}, {"ANALYTICAL_NUMERICAL", "NUMERICAL"},
           {"PARABOLIC_SOLUTION", "1"}, {"AUTO_MODE", "0"}, {"AUTO_FOBS", "-9"}});
  tl::FitkepOptions o;
  tl::RDFTKX(o);
  EXPECT_EQ(o.mode, 2);
  EXPECT_EQ(tl::fitkepPlanets().NPLA, 0);
  EXPECT_EQ(tl::fitkepPlanets().PLALIST[0], 1);
  EXPECT_EQ(tl::fitkepPlanets().PLALIST[1], 0);
  EXPECT_EQ(tl::fitkepPlanets().PLALIST[2], 1);
  EXPECT_EQ(o.METHOD, 3);
  EXPECT_EQ(o.ANALYTICAL_NUMERICAL, 2);
  EXPECT_EQ(o.PARABOLIC_SOLUTION, 1);
  EXPECT_EQ(o.AUTOV[0], 0);  // AUTO_MODE 0: the AUTO_ values are neither read nor checked
  EXPECT_EQ(o.CCD_MODE, 0);  // absent: optional by design, taken as 0 without a message
  EXPECT_EQ(console().find("CCD_MODE"), std::string::npos);
  EXPECT_EQ(console().find("CCD-Software"), std::string::npos);
  EXPECT_EQ(console().find("RDFTKX"), std::string::npos);
  EXPECT_EQ(console().find("CKOPTI"), std::string::npos);
}

// Every option the run uses is checked against its one range when it is read: a bad
// value is reported with the keyword, the value and the range (or the choices), all
// options are read, and then the run ends with return code 2.  Values at the ends of
// the ranges are accepted.
TEST_F(Options, ValuesOutsideTheirRangesEndTheRunWithTheKeywordNamed) {
  const std::vector<std::pair<std::string, std::string>> base = {
      {"PLA_SAT", "M_PLANET"}, {"INC_MERCURY", "0"}, {"INC_VENUS", "0"}, {"INC_EARTH", "0"}, {"INC_MARS", "0"},
      {"INC_JUPITER", "1"}, {"INC_SATURN", "1"}, {"INC_URANUS", "0"}, {"INC_NEPTUN", "0"}, {"INC_PLUTO", "0"},
      // The satellite mode's bodies, read when PLA_SAT selects it.
      {"INC_OBLATE", "1"}, {"INC_MOON", "0"}, {"INC_SUN", "0"},
      {"INC_NSELE", "0"}, {"CIRC_THREE", "BOUNDARY_VALUE"}, {"ANALYTICAL_NUMERICAL", "ANALYTICAL"},
      {"PARABOLIC_SOLUTION", "0"}, {"AUTO_MODE", "1"}, {"AUTO_FOBS", "1"}, {"AUTO_LOBS", "10000"},
      {"AUTO_IMPRV", "1"}, {"AUTO_MARKS", "1"}, {"AUTO_CIRC", "0"}, {"CCD_MODE", "0"}};
  struct Row {
    std::string keyword, value;
    std::vector<std::string> report;  // texts of the report
  };
  const std::string range01 = "Valid range: ( 0 <= value <= 1 )";
  const std::vector<Row> rows = {
      {"", "", {}},  // the base: accepted
      {"INC_JUPITER", "-5", {"The value for keyword \"INC_JUPITER\" exceeds the range.", "Bad value:    -5\n", range01}},
      {"INC_PLUTO", "2", {"\"INC_PLUTO\" exceeds the range.", range01}},
      {"INC_NSELE", "-100000", {"\"INC_NSELE\" exceeds the range.", "-100000"}},
      {"PARABOLIC_SOLUTION", "1e9", {"An integer string is expected for keyword \"PARABOLIC_SOLUTION\"", "1e9"}},
      {"AUTO_MODE", "1e300", {"An integer string is expected for keyword \"AUTO_MODE\""}},
      {"AUTO_FOBS", "-5", {"\"AUTO_FOBS\" exceeds the range.", "Valid range: (     0 <= value <= 10000 )\n"}},
      {"AUTO_LOBS", "10001", {"\"AUTO_LOBS\" exceeds the range."}},
      {"AUTO_IMPRV", "7", {"\"AUTO_IMPRV\" exceeds the range."}},
      {"AUTO_MARKS", "yes", {"An integer string is expected for keyword \"AUTO_MARKS\"", "yes"}},
      {"AUTO_CIRC", "4294967297", {"\"AUTO_CIRC\""}},  // beyond int: once read as 1
      {"CCD_MODE", "-2147483649", {"\"CCD_MODE\""}},
      // Any other word of PLA_SAT selects the satellite mode with a warning.
      {"PLA_SAT", "m_planet", {" ### SR RDFTKX: The value for keyword \"PLA_SAT\" is none of its words.",
                               "Value:       \" m_planet \"", "Mode taken:  SATELLITE"}},
      {"PLA_SAT", "", {"\"PLA_SAT\" is none of its words.", "Value:       \"  \"", "Mode taken:  SATELLITE"}},
      {"CIRC_THREE", "3", {"\"CIRC_THREE\" is not one of its choices.", "CIRCULAR_ORBIT BOUNDARY_VALUE"}},
      {"ANALYTICAL_NUMERICAL", "word", {"\"ANALYTICAL_NUMERICAL\" is not one of its choices.", "ANALYTICAL NUMERICAL"}},
  };
  for (const Row& r : rows) {
    auto keys = base;
    if (!r.keyword.empty()) keys.push_back({r.keyword, r.value});  // the later block counts
    // A second bad value further down is reported as well: all options are read first.
    if (!r.keyword.empty()) keys.push_back({"CCD_MODE", r.keyword == "CCD_MODE" ? r.value : "3"});
    setKeys(keys);
    out_.str("");
    tl::FitkepOptions o;
    const int code = exitCode([&] { tl::RDFTKX(o); });
    EXPECT_EQ(code, r.keyword.empty() ? -1 : 2) << r.keyword << "=" << r.value << "\n" << console();
    for (const std::string& text : r.report)
      EXPECT_NE(console().find(text), std::string::npos) << r.keyword << ": " << text << "\n" << console();
    if (!r.keyword.empty()) {
      EXPECT_NE(console().find("\"CCD_MODE\""), std::string::npos) << r.keyword;
      EXPECT_NE(console().find("Called by:   RDFTKX"), std::string::npos) << r.keyword;
    } else {
      EXPECT_EQ(o.AUTOV[1], 10000);
    }
  }
}

// A window of no observation (AUTO_FOBS 0 with AUTO_LOBS 0) is refused when read,
// naming both keywords; AUTO_LOBS 0 alone is the file's last observation.
TEST_F(Options, EmptyAutomaticWindowIsRefused) {
  for (const char* first : {"0", "1"}) {
    setKeys({{"PLA_SAT", "M_PLANET"}, {"INC_MERCURY", "0"}, {"INC_VENUS", "0"}, {"INC_EARTH", "0"},
             {"INC_MARS", "0"}, {"INC_JUPITER", "1"}, {"INC_SATURN", "0"}, {"INC_URANUS", "0"},
             {"INC_NEPTUN", "0"}, {"INC_PLUTO", "0"}, {"INC_NSELE", "0"}, {"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_MODE", "1"},
             {"AUTO_FOBS", first}, {"AUTO_LOBS", "0"}, {"AUTO_IMPRV", "0"}, {"AUTO_MARKS", "0"},
             {"AUTO_CIRC", "0"}, {"CCD_MODE", "0"}});
    out_.str("");
    tl::FitkepOptions o;
    const int code = exitCode([&] { tl::RDFTKX(o); });
    if (std::string(first) == "0") {
      EXPECT_EQ(code, 2) << console();
      EXPECT_NE(console().find(" *** SR RDFTKX: The value for keyword \"AUTO_FOBS\" does not fit the other options."),
                std::string::npos)
          << console();
      EXPECT_NE(console().find("AUTO_LOBS 0"), std::string::npos) << console();
    } else {
      EXPECT_EQ(code, -1) << console();
    }
  }
}

// Every keyword RDFTKX reads has a row of its option table, and every row is read in
// the minor-planet mode with the boundary-value method or in the satellite mode.
TEST_F(Options, EveryKeywordReadHasARow) {
  const tl::OptionTable& table = tl::fitkepOptionTable();
  std::set<std::string> read;
  const std::vector<std::vector<std::pair<std::string, std::string>>> modes = {
      {{"PLA_SAT", "M_PLANET"}, {"CIRC_THREE", "BOUNDARY_VALUE"}, {"AUTO_MODE", "1"}, {"AUTO_FOBS", "1"},
       {"AUTO_IMPRV", "1"}, {"CCD_MODE", "0"}},  // optional by design: read where the input file holds it
      {{"PLA_SAT", "SATELLITE"}, {"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_MODE", "0"}},
  };
  for (const auto& m : modes) {
    setKeys(m);
    tl::keyReaderState().asked.clear();
    tl::FitkepOptions o;
    exitCode([&] { tl::RDFTKX(o); });
    for (const std::string& key : tl::keyReaderState().asked) {
      EXPECT_NE(table.find(key), nullptr) << key << " is read but has no row";
      read.insert(key);
    }
  }
  for (const tl::OptionRow& r : table.rows()) EXPECT_EQ(read.count(r.keyword), 1u) << r.keyword << " is never read";
}

}  // namespace
