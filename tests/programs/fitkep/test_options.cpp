// FITKEP options (RDFTKX).
#include "fitkepfixture.h"

namespace {

class Options : public fktest::Fixture {};

TEST_F(Options, MinorPlanetWithJupiterAndSaturnAndAutoAnswers) {
  setKeys({{"PLA_SAT", "M_PLANET"}, {"INC_MERCURY", "0"}, {"INC_VENUS", "0"}, {"INC_EARTH", "0"},
           {"INC_MARS", "0"}, {"INC_JUPITER", "1"}, {"INC_SATURN", "1"}, {"INC_URANUS", "0"},
           {"INC_NEPTUN", "0"}, {"INC_PLUTO", "0"}, {"INC_NSELE", "1"}, {"CIRC_THREE", "CIRCULAR_ORBIT"},
           {"AUTO_MODE", "1"}, {"AUTO_FOBS", "1"}, {"AUTO_LOBS", "47"}, {"AUTO_IMPRV", "0"},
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

TEST_F(Options, LowerCaseWordSelectsSatelliteAndBoundaryValueMethod) {
  setKeys({{"PLA_SAT", "m_planet"}, {"INC_OBLATE", "1"}, {"INC_MOON", "0"}, {"INC_SUN", "1"},
           {"INC_NSELE", "0"}, {"CIRC_THREE", "BOUNDARY_VALUE"}, {"ANALYTICAL_NUMERICAL", "NUMERICAL"},
           {"PARABOLIC_SOLUTION", "1"}, {"AUTO_MODE", "0"}, {"AUTO_FOBS", "9"}});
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
  EXPECT_EQ(o.AUTOV[0], 0);  // AUTO_MODE 0: the AUTO_ values are not read
  EXPECT_EQ(o.CCD_MODE, 0);  // absent: reported by READKEYS, taken as 0
  EXPECT_NE(console().find("Keyword \"CCD_MODE\" not found."), std::string::npos);
  EXPECT_EQ(console().find("CCD-Software"), std::string::npos);
}

TEST_F(Options, ValueThatIsNoIntegerEndsTheRun) {
  // Not a number, and numbers beyond int that once wrapped (4294967297 read as 1).
  for (const char* value : {"yes", "4294967297", "-2147483649"}) {
    setKeys({{"PLA_SAT", "SATELLITE"}, {"INC_OBLATE", value}});
    tl::FitkepOptions o;
    EXPECT_EQ(exitCode([&] { tl::RDFTKX(o); }), 2) << value;
    EXPECT_NE(console().find(std::string("INVALID INTEGER VALUE\n                KEYWORD: INC_OBLATE\n"
                                         "                VALUE  : ") + value),
              std::string::npos)
        << value << console();
  }
}

}  // namespace
