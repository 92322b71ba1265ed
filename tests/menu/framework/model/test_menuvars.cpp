// Named references, dates, sessions and menu variables.
#include "../menufixture.h"

#include "model/menuvars.h"

#ifdef TL_HAVE_ERFA
#include <erfa.h>
#endif

#include <cmath>

using tltest::block;
using tltest::MenuTest;

// expandEnvVars replaces both ${NAME} and $NAME. While the fixture's root directory is set, TL
// stands for it and not for the environment variable.
TEST_F(MenuTest, NamedReferences) {
  qputenv("Q", "qq");
  // This value holds references of its own, so the fourth case can show that they stay as written
  // after insertion.
  qputenv("TL_TEST_NESTED", "${Q}-$Q");
  qunsetenv("TL_TEST_UNDEFINED");
  struct Case {
    const char* text;
    QString expected;
  };
  const Case cases[] = {
      {"${TL}/INP/X", root + "/INP/X"},
      {"$Q/a", "qq/a"},
      {"a${Q}b${Q}", "aqqbqq"},
      {"${TL_TEST_NESTED}", "${Q}-$Q"},  // inserted text is not searched again
      {"no reference", "no reference"},
  };
  for (const Case& c : cases) EXPECT_EQ(expandEnvVars(c.text), c.expected);
  EXPECT_TRUE(ui.messages.isEmpty());

  // An undefined name is kept literally and reported once. The name is reported with a plain $,
  // and the expansion carries on past it, so $Q still becomes qq.
  EXPECT_EQ(expandEnvVars("x${TL_TEST_UNDEFINED}y$Q"), QString("x${TL_TEST_UNDEFINED}yqq"));
  // A ${ with no closing brace is kept to the end of the text and reported. The $Q before it is
  // still replaced.
  EXPECT_EQ(expandEnvVars("$Q${TL"), QString("qq${TL"));
  EXPECT_EQ(ui.messages, QStringList({"System Variable not Defined:\n$TL_TEST_UNDEFINED", "Mismatched Parentheses in\n$Q${TL"}));
  // Without a root directory TL is an ordinary environment variable.
  rootDir.clear();
  qputenv("TL", "/from/env");
  EXPECT_EQ(expandEnvVars("${TL}/x"), QString("/from/env/x"));
  qunsetenv("TL");
}

TEST(Date, ConversionsOfTheSpecifiedExamples) {
  t_date d;
  d.setYMD(2000, 2, 29.5);
  EXPECT_EQ(d.mjd(), 51603.5);
  int y, m, w;
  double day;
  d.ymd(y, m, day);
  EXPECT_EQ(y, 2000);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(day, 29.5);
  d.setMJD(52000);
  d.ymd(y, m, day);
  // Year, month and day are packed into one number so that a single check covers all three:
  // 2001*10000 + 4*100 + 1.
  EXPECT_EQ(y * 10000 + m * 100 + day, 20010401);
  d.gps(w, day);
  // MJD 52000 starts GPS week 1108 on day 0. setGPS(1108, 3.25) below gives 52000 + 3.25.
  EXPECT_EQ(w, 1108);
  EXPECT_EQ(day, 0);
  d.doy(y, day);
  EXPECT_EQ(y, 2001);
  // Day of year 91 is 31 + 28 + 31 + 1, since 2001 is a common year.
  EXPECT_EQ(day, 91);
  d.setGPS(1108, 3.25);
  EXPECT_EQ(d.mjd(), 52003.25);
  // Day 60 of a leap year is 31 + 29, so it is 29 February.
  d.setDOY(2004, 60);  // 29 February 2004
  d.ymd(y, m, day);
  EXPECT_EQ(y * 10000 + m * 100 + day, 20040229);
  d.setYMD(2004, 2, 29);
  EXPECT_EQ(d.mjd(), 53064);
}

#ifdef TL_HAVE_ERFA
TEST(Date, AgreesWithErfaOverTwoCenturies) {
  int compared = 0;
  // The step of 17.375 days makes the time of day cycle through .25, .625, .0 and .375. This gives
  // about 4200 dates between 1899 and 2099.
  for (double mjd = 15000.25; mjd < 88000; mjd += 17.375) {  // 1899 to 2099, all times of day
    t_date d(mjd);
    int y, m;
    double day;
    d.ymd(y, m, day);
    int ey, em, eday;
    double efrac;
    // Adding 2400000.5 turns the MJD into the Julian date that ERFA expects. efrac is the fraction
    // of the day after eday.
    ASSERT_EQ(eraJd2cal(2400000.5, mjd, &ey, &em, &eday, &efrac), 0);
    ASSERT_EQ(y, ey) << mjd;
    ASSERT_EQ(m, em) << mjd;
    ASSERT_NEAR(day, eday + efrac, 1e-9) << mjd;
    double djm0, djm;
    ASSERT_EQ(eraCal2jd(ey, em, eday, &djm0, &djm), 0);
    ASSERT_NEAR(t_date::mjdOf(ey, em, eday + efrac), djm + efrac, 1e-9) << mjd;
    int doyYear;
    double doy;
    d.doy(doyYear, doy);
    double jan0;
    eraCal2jd(ey, 1, 1, &djm0, &jan0);
    // The day of year counts 1 January at 0h as day 1.0, so it is the days since that midnight
    // plus one.
    ASSERT_NEAR(doy, mjd - jan0 + 1, 1e-9) << mjd;
    ++compared;
  }
  EXPECT_GT(compared, 4000);
}
#endif

TEST_F(MenuTest, DateVariablesOfTheCurrentDate) {
  // Each row of SERVER_VARIABLES is a name/value pair. The values are inserted without further
  // expansion, so $(HOST) yields srv$A.
  ASSERT_EQ(readMenu(block("SERVER_VARIABLES", {"A\" \"alpha\" \"HOST\" \"srv$A\" \"B\" \"$A"}) +
                     block("USERVAR", {"U\" \"user", "\" \"nameless", "LONGNAME\" \"long"}, "  ## widget = uniline\n") +
                     block("JOB_ID", {"07"})),
            0);
  struct Case {
    const char* text;
    const char* expected;
  };
  // The menu date here is MJD 52000 (1 April 2001, day 91). $YD-(100) reaches day -9, which is day
  // 357 of the leap year 2000.
  const Case cases[] = {
      {"$YD+0", "01091"},
      {"$YD-1", "01090"},
      {"$YD+(10)", "01101"},
      {"$YD-(100)", "00357"},
      {"$JD+0", "52000"},
      {"$YMD_STR+0", "2001 04 01"},
      {"$M+0", "0104"},
      {"$WD+0", "11080"},
      {"$WD+1", "11081"},
      {"$W-1", "1107"},
      {"$S+0", "0910"},
      {"$YSS+0", "010910"},
      {"$Y+0", "2001"},
      {"$+2", "093"},
      {"$Y", "01"},
      {"$M", "04"},
      {"$D", "01"},
      {"$YD", "01D"},
      {"$J", "07"},
      {"ORB$YD+1.$JD-2", "ORB01092.51998"},
      {"$JD-2_$YD+1", "51998_01092"},  // each offset belongs to its own variable
      {"$YD+- $JD+1", "01D+- 52001"},  // a range is left to the range expansion
      {"$A/$(HOST)/$B", "alpha/srv$A/$A"},
      {"$U $(LONGNAME)", "user long"},
  };
  for (const Case& c : cases) {
    QString text = c.text;
    menuConf().substitute(text);
    EXPECT_EQ(text, QString(c.expected)) << c.text;
  }
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();

  // The first variable in the fixed order, as the dialog-level routine replaces it.
  QString text = "$JD+1 $YD+1";
  // Only $YD+1 is replaced; $JD+1 is left standing. A text without a variable makes the call
  // return false.
  EXPECT_TRUE(menuConf().dateVariable(52000, "0", text, 5, 0));
  EXPECT_EQ(text, QString("$JD+1 01096"));
  text = "no variable";
  EXPECT_FALSE(menuConf().dateVariable(52000, "0", text, 0, 0));
}

TEST_F(MenuTest, RangeExpansion) {
  ASSERT_EQ(readMenu(), 0);
  struct Case {
    const char* text;
    QStringList expected;
  };
  // VAR_MINUS and VAR_PLUS from the default menu give the offsets -1 to +1. In the week case,
  // 51999 falls in week 1107 and both later days in week 1108.
  const Case cases[] = {
      {"ORB$YD+-", {"ORB01090", "ORB01091", "ORB01092"}},
      {"  PLAIN  ", {"PLAIN"}},
      {"", {}},
      {"N$W+-", {"N1107", "N1108"}},  // repeated entries dropped
      {"$JD+1_$YD+-", {"52001_01090", "52001_01091", "52001_01092"}},
  };
  for (const Case& c : cases) {
    // The list is replaced, not appended to, so the stale entry must disappear.
    QStringList list = {"stale"};
    menuConf().expandRange(c.text, list);
    EXPECT_EQ(list, c.expected) << c.text;
  }
}

// Ranges that reach the ends of the integer range end after their last offset.
TEST_F(MenuTest, RangesUpToTheLargestIntegerEnd) {
  const struct {
    const char* minus;
    const char* plus;
    // VAR_MINUS and VAR_PLUS are the first and last offset. Counted inclusively, 2147483646 to
    // 2147483647 gives two entries. The loop must stop at INT_MAX rather than wrap around.
    int entries;  // offsets in the range, each out of the session range
  } cases[] = {{"2147483647", "2147483647", 1}, {"2147483646", "2147483647", 2}, {"-2147483648", "-2147483647", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.minus) + " " + c.plus);
    menuConf().reset();
    menuConf().setConsoleMode(false);
    ASSERT_EQ(readMenu(block("VAR_MINUS", {c.minus}) + block("VAR_PLUS", {c.plus})), 0);
    ui.clear();
    QStringList list;
    menuConf().expandRange("ORB$YD+-", list);
    EXPECT_EQ(list, QStringList{"ORB"});  // blank date parts; equal entries dropped
    EXPECT_EQ(ui.messages.filter("Session offset out of session table range").size(), c.entries);
  }
}

// An offset that leaves the four-digit years (or the int range) gives the
// out-of-range message and blank date parts, never an overflow.
TEST_F(MenuTest, HugeDateOffsetsAreOutOfTheSessionRange) {
  put("INP/SESS.TAB", block("LIST_OF_SESSIONS", {"???A\" \"", "???B\" \""}));
  ASSERT_EQ(readMenu(block("SESSION_TABLE", {"${TL}/INP/SESS.TAB"}) + block("SESSION_CHAR", {"A"})), 0);
  // With two wildcard sessions a day, 8000000 sessions are 4000000 days, which lies far past the
  // year 9999.
  for (const char* text : {"$JD+(2147483647)", "$JD-(2147483647)", "$YSS+(8000000)"}) {
    ui.clear();
    QString value = text;
    menuConf().substitute(value);
    EXPECT_TRUE(value.trimmed().isEmpty()) << text << " gave " << value.toStdString();
    EXPECT_EQ(ui.messages, QStringList{"Session offset out of session table range"}) << text;
  }
  // Offsets count sessions, two per day here: 2000 sessions are 1000 days, so 52000 becomes 53000.
  QString near = "$JD+(2000)";
  menuConf().substitute(near);
  EXPECT_EQ(near, QString("53000"));
}

TEST_F(MenuTest, WildcardSessionsMoveAlongTheDays) {
  put("INP/SESS.TAB", block("LIST_OF_SESSIONS", {"???A\" \"", "???B\" \""}));
  ASSERT_EQ(readMenu(block("SESSION_TABLE", {"${TL}/INP/SESS.TAB"}) + block("SESSION_CHAR", {"A"})), 0);
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"$YSS+0", "01091A"}, {"$YSS+1", "01091B"}, {"$YSS+2", "01092A"}, {"$YSS-1", "01090B"},
               {"$YSS+(5)", "01093B"}, {"$JD-(4)", "51998"}};
  for (const auto& c : cases) {
    QString text = c.text;
    menuConf().substitute(text);
    EXPECT_EQ(text, QString(c.expected)) << c.text;
  }
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(MenuTest, FixedSessionsMoveAlongTheTable) {
  // The date 51911 selects the row 002A, and offsets move along the rows. "2001 1 3" is written
  // back with two-digit parts.
  put("INP/SESS.TAB", block("LIST_OF_SESSIONS", {"001A\" \"2001 01 01", "002A\" \"2001 01 02", "003A\" \"2001 1 3"}));
  ASSERT_EQ(readMenu(block("SESSION_TABLE", {"${TL}/INP/SESS.TAB"}) + block("SESSION_CHAR", {"A"}) +
                     block("MODJULDATE", {"51911"})),  // 2 January 2001
            0);
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {{"$YMD_STR+0", "2001 01 02"}, {"$YMD_STR+1", "2001 01 03"}, {"$YSS-1", "01001A"}, {"$JD+1", "51912"}};
  for (const auto& c : cases) {
    QString text = c.text;
    menuConf().substitute(text);
    EXPECT_EQ(text, QString(c.expected)) << c.text;
  }
  EXPECT_TRUE(ui.messages.isEmpty());
  // Beyond the last row the parts are blanks.
  QString beyond = "[$YMD_STR+2]";
  menuConf().substitute(beyond);
  EXPECT_EQ(beyond, QString("[]"));
  EXPECT_EQ(ui.messages, QStringList({"Session offset out of session table range"}));
}

// Day 2 with session character A names 002A, which the table lacks. The first row is used without
// its offset, and its character C is stored in the menu file.
TEST_F(MenuTest, MissingSessionFallsBackToTheFirstAndStoresItsCharacter) {
  put("INP/SESS.TAB", block("LIST_OF_SESSIONS", {"001C\" \"2001 01 01", "002C\" \"2001 01 02"}));
  ASSERT_EQ(readMenu(block("SESSION_TABLE", {"${TL}/INP/SESS.TAB"}) + block("SESSION_CHAR", {"A"}) +
                     block("MODJULDATE", {"51911"})),
            0);
  QString text = "$YMD_STR+1";
  menuConf().substitute(text);
  EXPECT_EQ(text, QString("2001 01 01"));  // the first session, the offset dropped
  EXPECT_EQ(ui.messages, QStringList({"Session 002A not found in session table"}));
  EXPECT_EQ(menuConf().sessionChar(), QString("C"));
  EXPECT_TRUE(QString::fromLatin1(tltest::readBytes(path("INP/TL_MENU.INP"))).contains("\nSESSION_CHAR 1  \"C\"\n"));
}
