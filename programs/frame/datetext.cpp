#include "datetext.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "calfields.h"
#include "exitrc.h"
#include "fmt.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

// Common rounding of the epoch texts: a shift of 0.1 s (the single-precision 0.1),
// calendar date, and hours, minutes and whole seconds (halves away from zero).
struct DateFields {
  int year, month, day, hour, minute, second;
};

// Epochs the calendar cannot hold (not a number, beyond some million years) are
// written as asterisks, as a number too wide for its field.
bool printable(double mjd) { return std::fabs(mjd) < 1.0e9; }

DateFields fields(double mjd) {
  const double shifted = mjd + static_cast<double>(0.1f) / 86400.0;
  DateFields f{};
  double day = 0;
  MJDDAT(shifted, f.year, f.month, day);
  f.day = static_cast<int>(std::trunc(day));
  char sign = ' ';
  double sec = 0;
  RADGMS(3, day, sign, f.hour, f.minute, sec);
  f.second = static_cast<int>(std::round(sec));
  return f;
}

}  // namespace

void SYSDTM(std::array<int, 8>& c) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  c[0] = local.tm_year + 1900;
  c[1] = local.tm_mon + 1;
  c[2] = local.tm_mday;
  c[3] = static_cast<int>(local.tm_gmtoff / 60);
  c[4] = local.tm_hour;
  c[5] = local.tm_min;
  c[6] = local.tm_sec;
  c[7] = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
}

void RUNDTM(const std::array<int, 8>& c, std::string& runDate, std::string& runTime) {
  static const char months[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";
  const int m = c[1] >= 1 && c[1] <= 12 ? c[1] : 1;
  runDate = fmt::write("(I2.2,'-',A3,'-',I2.2)", {c[2], std::string(months + 3 * (m - 1), 3), c[0] % 100});
  runTime = fmt::write("(I2.2,':',I2.2)", {c[4], c[5]});
}

void RUNDTM(std::string& runDate, std::string& runTime) {
  std::array<int, 8> c{};
  SYSDTM(c);
  RUNDTM(c, runDate, runTime);
}

std::string EPOTXT(int count, const double* epochs) {
  if (count <= 0) return std::string();
  std::string text(static_cast<std::size_t>(19 * count - 2), ' ');
  for (int i = 0; i < count; ++i) {
    if (!printable(epochs[i])) {
      text.replace(static_cast<std::size_t>(19 * i), 17, std::string(17, '*'));
      continue;
    }
    const DateFields f = fields(epochs[i]);
    const std::string t = fmt::write("(I2.2,'-',I2.2,'-',I2.2,I3.2,':',I2.2,':',I2.2)",
                                     {f.year % 100, f.month, f.day, f.hour, f.minute, f.second});
    text.replace(static_cast<std::size_t>(19 * i), 17, t);
  }
  return text;
}

std::string WINTXT(int layout, int count, const double* epochs) {
  if (count <= 0) return std::string();
  std::string text(static_cast<std::size_t>(21 * count - 2), ' ');
  if (layout != 1 && layout != 2) return text;
  const char* form = layout == 1 ? "(I4.4,'-',I2.2,'-',I2.2,I3.2,':',I2.2,':',I2.2)"
                                 : "(I4.4,' ',I2.2,' ',I2.2,I3.2,' ',I2.2,' ',I2.2)";
  for (int i = 0; i < count; ++i) {
    if (epochs[i] == 0.0 || epochs[i] == 1.0e20) continue;
    if (!printable(epochs[i])) {
      text.replace(static_cast<std::size_t>(21 * i), 19, std::string(19, '*'));
      continue;
    }
    const DateFields f = fields(epochs[i]);
    const std::string t = fmt::write(form, {f.year, f.month, f.day, f.hour, f.minute, f.second});
    text.replace(static_cast<std::size_t>(21 * i), 19, t);
  }
  return text;
}

void ST2TIM(int reserved, int count, const std::string& text, double* epochs) {
  auto fail = [&text]() {
    const int lu = UNITNR.LUERR;
    const std::string indent(16, ' ');
    writeLine(lu, "");
    writeLine(lu, " *** SR ST2TIM: STRING TOO SHORT TO READ DATE(S)");
    writeLine(lu, indent + "LENGTH OF STRING        :" + formatI(static_cast<long long>(text.size()), 3) + " BYTES");
    writeLine(lu, indent + "LENGTH TO READ ONE DATE : 19 BYTES");
    writeLine(lu, indent + "LENGTH TO READ TWO DATES: 40 BYTES");
    writeLine(lu, "");
    EXITRC(2);
  };
  if (count <= 0) return;
  if (text.size() < static_cast<std::size_t>(21 * count - 2)) fail();
  for (int i = 0; i < count; ++i) {
    const std::string date = text.substr(static_cast<std::size_t>(21 * i), 19);
    if (trimRight(date).empty()) {
      epochs[i] = i == 0 ? 0.0 : 1.0e20;
      continue;
    }
    // Year, month, day, hour, minute, second; the character between the fields is skipped.
    long long v[6] = {0, 0, 0, 0, 0, 0};
    if (fmt::read("(I4,5(1X,I2))", date, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]}) != 0) fail();
    epochs[i] = DATMJD(static_cast<int>(v[0]), static_cast<int>(v[1]),
                       v[2] + v[3] / 24.0 + v[4] / 1440.0 + v[5] / 86400.0);
  }
}

void MJDWEEK(double mjd, double& secondsOfWeek, int& week) {
  const double d = mjd - 44244.0;
  week = static_cast<int>(std::trunc(d / 7.0));
  secondsOfWeek = (d - 7.0 * week) * 86400.0;
}

}  // namespace tl
