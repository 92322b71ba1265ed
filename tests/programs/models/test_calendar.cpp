#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include <cmath>
#include <sstream>

#include "calendar.h"
#include "exitrc.h"
#include "unitnr.h"
#include "units.h"

#if __has_include(<erfa.h>)
#include <erfa.h>
#define TL_HAVE_ERFA 1
#endif

using namespace tl;

namespace {
const double kPi = 3.14159265358979323846;
}

TEST(Calendar, MjddatReferenceDates) {
  const struct { double mjd; int y, m; double d; } cases[] = {
      {51544.5, 2000, 1, 1.5}, {0.0, 1858, 11, 17.0}, {51603.0, 2000, 2, 29.0},
      {51604.0, 2000, 3, 1.0}, {44244.0, 1980, 1, 6.0}, {15019.5, 1899, 12, 31.5}, {15020.0, 1900, 1, 1.0},
      {33281.9234, 1949, 12, 31.9234}, {88128.0, 2100, 3, 1.0}, {88127.0, 2100, 2, 28.0}};
  for (const auto& c : cases) {
    int y = 0, m = 0;
    double d = 0;
    MJDDAT(c.mjd, y, m, d);
    EXPECT_EQ(c.y, y) << c.mjd;
    EXPECT_EQ(c.m, m) << c.mjd;
    EXPECT_NEAR(c.d, d, 1e-9) << c.mjd;
  }
  EXPECT_DOUBLE_EQ(51544.5, DATMJD(2000, 1, 1.5));
  EXPECT_DOUBLE_EQ(51544.0, DATMJD(1999, 13, 1.0));  // month 13 is the month after December
  EXPECT_DOUBLE_EQ(51574.0, DATMJD(2000, 1, 31.0));
  EXPECT_DOUBLE_EQ(51574.0, DATMJD(2000, 2, 0.0));   // day 0: last day of the month before
  EXPECT_DOUBLE_EQ(51575.0, DATMJD(2000, 1, 32.0));  // counted on from the month's start
}

// Years and months of any size (read from a damaged file) give finite, ordered
// values without integer overflow; month 13 of one year is January of the next.
TEST(Calendar, DatmjdOfExtremeYearsAndMonths) {
  const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
  const double values[] = {DATMJD(small, 1, 1.0), DATMJD(-4712, 1, 1.0), DATMJD(2000, 1, 1.0),
                           DATMJD(big, 12, 1.0)};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::isfinite(values[i])) << i;
    if (i > 0) {
      EXPECT_LT(values[i - 1], values[i]) << i;
    }
  }
  EXPECT_TRUE(std::isfinite(DATMJD(2000, big, 1.0)));
  EXPECT_TRUE(std::isfinite(DATMJD(2000, small, 1.0)));
  EXPECT_DOUBLE_EQ(DATMJD(2001, 1, 1.0), DATMJD(2000, 13, 1.0));
}

#ifdef TL_HAVE_ERFA
// Every day from MJD 0 to 2200, compared with ERFA's Gregorian calendar.
TEST(Calendar, AgreesWithErfaDayByDay) {
  int compared = 0;
  for (int day = 0; day <= 124000; ++day) {
    const double mjd = day + 0.25;
    int y = 0, m = 0;
    double d = 0;
    MJDDAT(mjd, y, m, d);
    int ey = 0, em = 0, ed = 0;
    double ef = 0;
    ASSERT_EQ(0, eraJd2cal(2400000.5, mjd, &ey, &em, &ed, &ef));
    ASSERT_EQ(ey, y) << mjd;
    ASSERT_EQ(em, m) << mjd;
    ASSERT_NEAR(ed + ef, d, 1e-9) << mjd;
    double djm0 = 0, djm = 0;
    ASSERT_EQ(0, eraCal2jd(y, m, static_cast<int>(d), &djm0, &djm));
    ASSERT_DOUBLE_EQ(djm + 0.25, DATMJD(y, m, d)) << mjd;
    ++compared;
  }
  EXPECT_EQ(124001, compared);
}

// Every one-second epoch of a day of 2019 and of 2040 through DATMJD and MJDDAT,
// against ERFA's calendar: the date and day number exact, the time of day within half
// the step of a double MJD at that date (0.63 us before MJD 65536, 2038-04-23; 1.26 us
// up to MJD 131071), the resolution the help states.  Read back to the microsecond,
// every epoch of 2019 is exact and every one of 2040 at most 1 us off; read back to the
// step of its date (whole 2-us steps in 2040), every epoch is exact.
TEST(Calendar, OneSecondEpochsReadBackAtTheirDatesResolution) {
  const struct {
    int year, month, day;
    double stepUs;  // the spacing of double MJDs at the date
  } days[] = {{2019, 1, 1, 0.629}, {2040, 6, 30, 1.258}};
  for (const auto& c : days) {
    SCOPED_TRACE(c.year);
    double djm0 = 0, djm = 0;
    ASSERT_EQ(0, eraCal2jd(c.year, c.month, c.day, &djm0, &djm));
    long long offUs = 0, worstNs = 0, dateFaults = 0, stepFaults = 0;
    for (int s = 0; s < 86400; ++s) {
      const double t = DATMJD(c.year, c.month, c.day + s / 86400.0);
      int y = 0, m = 0, ey = 0, em = 0, ed = 0;
      double d = 0, ef = 0;
      MJDDAT(t, y, m, d);
      eraJd2cal(2400000.5, t, &ey, &em, &ed, &ef);
      if (y != c.year || m != c.month || std::floor(d) != c.day || ey != y || em != m || ed != c.day ||
          std::floor(t) != djm)
        ++dateFaults;
      const double sod = (d - std::floor(d)) * 86400.0;
      worstNs = std::max(worstNs, std::llround(std::fabs(sod - s) * 1e9));
      const long long us = std::llround(sod * 1e6);
      if (us != s * 1000000LL) ++offUs;
      if (std::llabs(us - s * 1000000LL) > 1) ++stepFaults;
      if (std::llround(sod * 1e6 / 2.0) * 2 != s * 1000000LL) ++stepFaults;
    }
    std::printf("%d-%02d-%02d: worst %lld ns, %lld of 86400 epochs 1 us off when read to the microsecond\n",
                c.year, c.month, c.day, worstNs, offUs);
    EXPECT_EQ(0, dateFaults);
    EXPECT_EQ(0, stepFaults);
    EXPECT_LE(worstNs, std::llround(c.stepUs * 1000.0 / 2.0) + 1);
    if (c.year < 2038) EXPECT_EQ(0, offUs);
  }
}

// Greenwich mean sidereal time against ERFA's IAU 1982 model over a century.
TEST(Calendar, GmstraAgreesWithErfa) {
  double worst = 0;
  for (double mjd = 33282.0; mjd < 69807.0; mjd += 7.3127) {
    double a = GMSTRA(mjd);
    double b = eraGmst82(2400000.5, mjd);
    double diff = std::remainder(a - b, 2 * kPi);
    worst = std::max(worst, std::fabs(diff));
    ASSERT_GE(a, 0.0);
    ASSERT_LT(a, 2 * kPi);
  }
  EXPECT_LT(worst, 1e-10);  // radians, about 2 microseconds of time
}
#endif

TEST(Calendar, GmstraAtJ2000) {
  EXPECT_NEAR((24110.54841 + 43200.0) * kPi / 43200.0, GMSTRA(51544.5), 1e-12);
  EXPECT_NEAR(4.8949612, GMSTRA(51544.5), 1e-7);
}

TEST(Calendar, RadgmsFieldsAndSign) {
  char sign = '?';
  int d = -1, m = -1;
  double s = -1;
  RADGMS(1, -kPi / 4, sign, d, m, s);
  EXPECT_EQ('-', sign);
  EXPECT_EQ(45, d);
  EXPECT_EQ(0, m);
  EXPECT_GE(s, 0.0);
  EXPECT_LT(s, 1e-9);
  RADGMS(0, kPi, sign, d, m, s);
  EXPECT_EQ(' ', sign);
  EXPECT_EQ(12, d);
  EXPECT_EQ(0, m);
  EXPECT_LT(s, 1e-9);
  sign = 'k';
  RADGMS(3, 51544.75, sign, d, m, s);
  EXPECT_EQ('k', sign);  // type 3 leaves the sign alone
  EXPECT_EQ(18, d);
  EXPECT_EQ(0, m);
  EXPECT_LT(s, 1e-9);
  // 3599.9999995 s of time: the offset carries it to one full hour.
  RADGMS(0, 3599.9999995 * kPi / 43200.0, sign, d, m, s);
  EXPECT_EQ(1, d);
  EXPECT_EQ(0, m);
  EXPECT_LT(s, 1e-6);
  // Gon: 123.4567 gon.
  RADGMS(2, 123.4567 * kPi / 200.0, sign, d, m, s);
  EXPECT_EQ(123, d);
  EXPECT_EQ(45, m);
  EXPECT_NEAR(67.0, s, 1e-6);
  // 12 h 34 m 56.789 s of a day.
  RADGMS(3, 0.5 + (34 * 60 + 56.789) / 86400.0, sign, d, m, s);
  EXPECT_EQ(12, d);
  EXPECT_EQ(34, m);
  EXPECT_NEAR(56.789, s, 1e-6);
}

TEST(Calendar, DmsradDegreesAndHours) {
  double x = 0;
  DMSRAD(0, ' ', 12, 0, 0.0, x);
  EXPECT_NEAR(kPi, x, 1e-15);
  DMSRAD(5, '-', 45, 0, 0.0, x);  // any type but 0 means degrees
  EXPECT_NEAR(-kPi / 4, x, 1e-15);
  DMSRAD(1, ' ', 10, 30, 36.0, x);
  EXPECT_NEAR((10.51) * kPi / 180, x, 1e-15);
  // Round trip through RADGMS.
  char sign = ' ';
  int d = 0, m = 0;
  double s = 0;
  RADGMS(1, -1.2345, sign, d, m, s);
  DMSRAD(1, sign, d, m, s, x);
  EXPECT_NEAR(-1.2345, x, 1e-12);
}

TEST(Calendar, RadgmsIllegalTypeEndsTheRun) {
  fillUnitNumbers();
  std::ostringstream out;
  FileUnits::instance().setConsole(nullptr, &out);
  char sign = ' ';
  int d = 0, m = 0;
  double s = 0;
  EXPECT_EQ(1, runProgram([&] { RADGMS(4, 1.0, sign, d, m, s); }));
  EXPECT_EQ("\n *** SR RADGMS: ILLEGAL TRANSFORMATION TYPE\n                TRANS. TYPE: 4\n\n", out.str());
  FileUnits::instance().reset();
}

// The range check of the calendar fields of an epoch in a file: each bound, and the
// text that names the field.
TEST(Calendar, FieldFaultNamesTheFirstFieldOutOfRange) {
  const struct {
    int y, m, d;
    double h, mi, s;
    const char* fault;
  } cases[] = {
      {2016, 3, 1, 0, 0, 0, ""},
      {2016, 2, 29, 23, 59, 59.999999, ""},
      {2015, 2, 29, 0, 0, 0, "DAY = 29, RANGE 1 TO 28"},
      {2016, 4, 31, 0, 0, 0, "DAY = 31, RANGE 1 TO 30"},
      {2016, 1, 0, 0, 0, 0, "DAY = 0, RANGE 1 TO 31"},
      {2016, 13, 1, 0, 0, 0, "MONTH = 13, RANGE 1 TO 12"},
      {0, 1, 1, 0, 0, 0, "YEAR = 0, RANGE 1 TO 9999"},
      {2016, 3, 1, 24, 0, 0, "HOUR = 24, RANGE 0 TO BELOW 24"},
      {2016, 3, 1, 0, 61, 0, "MINUTE = 61, RANGE 0 TO BELOW 60"},
      {2016, 3, 1, 0, 0, 60, "SECOND = 60, RANGE 0 TO BELOW 60"},
      {2016, 3, 1, 0, -1, 0, "MINUTE = -1, RANGE 0 TO BELOW 60"},
      {2016, 3, 1, 0, 0, std::nan(""), "SECOND = nan, RANGE 0 TO BELOW 60"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fault, calendarFieldFault(c.y, c.m, c.d, c.h, c.mi, c.s)) << c.fault;
}

#ifdef TL_HAVE_ERFA
// The day and month bounds agree with ERFA's Gregorian calendar over leap and common
// years, century years included.
TEST(Calendar, FieldFaultAgreesWithErfaOnDaysAndMonths) {
  for (int y : {1, 1600, 1700, 1900, 1999, 2000, 2016, 2100, 2400, 9999})
    for (int m = 0; m <= 13; ++m)
      for (int d = 0; d <= 32; ++d) {
        double djm0 = 0, djm = 0;
        const bool erfaValid = eraCal2jd(y, m, d, &djm0, &djm) == 0;
        EXPECT_EQ(erfaValid, calendarFieldFault(y, m, d, 0, 0, 0).empty()) << y << " " << m << " " << d;
      }
}
#endif

// MJDSEC keeps whole-microsecond epochs recoverable however far from the first epoch
// and however many sums lie behind it: 12.345-s steps from 00:00:17 over eleven days,
// and the 19 s of TAI taken off, each to its exact microsecond of the day.
TEST(Calendar, SecondsAddedToAnEpochKeepItsMicrosecond) {
  const double first = MJDSEC(57753.0, 17.0);
  long long bad = 0, worstNs = 0;
  for (long long k = 0; k < 80000; ++k) {
    const long long us = 17000000LL + k * 12345000LL - 19000000LL;
    const double t = MJDSEC(MJDSEC(first, static_cast<double>(k) * 12.345), -19.0);
    const long long day = 57753 + (us >= 0 ? us / 86400000000LL : -1);
    const long long sod = us - (day - 57753) * 86400000000LL;
    const double exact = static_cast<double>(day) + static_cast<double>(sod) / 86400.0e6;
    const long long ns = std::llround(std::fabs(t - exact) * 86400.0e9);
    worstNs = std::max(worstNs, ns);
    if (std::floor(t) != static_cast<double>(day) || std::llround((t - std::floor(t)) * 86400.0e6) != sod) ++bad;
  }
  EXPECT_EQ(0, bad);
  EXPECT_LE(worstNs, 400);  // a third of a microsecond, the rounding of one MJD
}
