#include <cmath>
#include <string>

#include "calfields.h"
#include "datetext.h"
#include "framefixture.h"

using namespace tl;

using DateText = FrameTest;

TEST_F(DateText, RunDateAndTime) {
  std::string date, time;
  RUNDTM({2004, 3, 5, 60, 9, 7, 59, 500}, date, time);
  EXPECT_EQ("05-MAR-04", date);
  EXPECT_EQ("09:07", time);
  RUNDTM({2010, 12, 31, 0, 23, 59, 0, 0}, date, time);
  EXPECT_EQ("31-DEC-10", date);
  EXPECT_EQ("23:59", time);
  RUNDTM(date, time);
  EXPECT_EQ(9u, date.size());
  EXPECT_EQ(5u, time.size());
  std::array<int, 8> c{};
  SYSDTM(c);
  EXPECT_GE(c[0], 2020);
  EXPECT_TRUE(c[1] >= 1 && c[1] <= 12);
}

TEST_F(DateText, Epotxt) {
  EXPECT_EQ("00-01-01 12:00:00", EPOTXT({51544.5}));
  EXPECT_EQ("00-01-01 12:00:60", EPOTXT({51544.5 + 59.45 / 86400}));  // no carry into the minutes
  EXPECT_EQ("99-12-31 23:59:59", EPOTXT({51544.0 - 0.96 / 86400}));   // 59.14 s, still the old day
  EXPECT_EQ("00-01-01 12:00:00  04-03-05 12:30:00", EPOTXT({51544.5, 53069.520833333333}));
  EXPECT_EQ("", EPOTXT(0, nullptr));
  EXPECT_EQ(std::string(17, '*'), EPOTXT({std::nan("")}));
  EXPECT_EQ(std::string(19, '*') + "  " + std::string(19, '*'), WINTXT(1, {1.0e19, -HUGE_VAL}));
}

TEST_F(DateText, Wintxt) {
  EXPECT_EQ(std::string(40, ' '), WINTXT(1, {0.0, 1.0e20}));
  EXPECT_EQ("2000-01-01 00:00:00" + std::string(21, ' '), WINTXT(1, {51544.0, 1.0e20}));
  EXPECT_EQ("2004 03 05 12 30 00", WINTXT(2, {53069.520833333333}));
  EXPECT_EQ(std::string(19, ' '), WINTXT(3, {53069.5}));
  EXPECT_EQ("****-01-01 00:00:00", WINTXT(1, {DATMJD(10077, 1, 1.0)}));  // asterisks
}

TEST_F(DateText, St2timReadsBothLayouts) {
  double t[2] = {-1, -1};
  ST2TIM(1, 1, "2000-01-01 12:00:00", t);
  EXPECT_DOUBLE_EQ(51544.5, t[0]);
  ST2TIM(1, 1, "2000 01 01 12 00 00", t);
  EXPECT_DOUBLE_EQ(51544.5, t[0]);
  const std::string two = "2004-03-05 12:30:00" + std::string(21, ' ');
  ST2TIM(1, 2, two, t);
  EXPECT_NEAR(53069.520833333333, t[0], 1e-9);
  EXPECT_EQ(1.0e20, t[1]);
  t[1] = -1;
  ST2TIM(1, 1, two, t);
  EXPECT_EQ(-1, t[1]);
  ST2TIM(1, 2, std::string(40, ' '), t);
  EXPECT_EQ(0.0, t[0]);
  EXPECT_EQ(1.0e20, t[1]);
  // Written and read back.
  const double epochs[2] = {51000.25, 58000.75};
  ST2TIM(1, 2, WINTXT(1, 2, epochs), t);
  EXPECT_NEAR(51000.25, t[0], 1e-9);
  EXPECT_NEAR(58000.75, t[1], 1e-9);
  EXPECT_EQ("", out());
}

TEST_F(DateText, St2timErrors) {
  double t[2];
  const std::string message =
      "\n *** SR ST2TIM: STRING TOO SHORT TO READ DATE(S)\n"
      "                LENGTH OF STRING        : 39 BYTES\n"
      "                LENGTH TO READ ONE DATE : 19 BYTES\n"
      "                LENGTH TO READ TWO DATES: 40 BYTES\n\n";
  EXPECT_EQ(1, run([&] { ST2TIM(1, 2, std::string(39, ' '), t); }));
  EXPECT_EQ(message, out());
  clearOut();
  EXPECT_EQ(1, run([&] { ST2TIM(1, 1, "2000-0A-01 12:00:00", t); }));
  EXPECT_NE(std::string::npos, out().find("LENGTH OF STRING        : 19 BYTES"));
}

TEST_F(DateText, Mjdweek) {
  const struct { double mjd; int week; double sec; } cases[] = {
      {44244.0, 0, 0.0}, {51544.5, 1042, 561600.0}, {44243.5, 0, -43200.0}, {44251.0, 1, 0.0}};
  for (const auto& c : cases) {
    int week = -9;
    double sec = -9;
    MJDWEEK(c.mjd, sec, week);
    EXPECT_EQ(c.week, week) << c.mjd;
    EXPECT_NEAR(c.sec, sec, 1e-6) << c.mjd;
  }
}
