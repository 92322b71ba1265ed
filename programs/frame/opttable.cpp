#include "opttable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "exitrc.h"
#include "freefmt.h"
#include "keys.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

const std::string kIndent(16, ' ');

// The value as a message shows it: bytes that are no printable ASCII become '?'.
std::string shown(const std::string& v) {
  std::string s = trimRight(v);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  return s;
}

// "1E+06" -> "1E6", "1E-06" -> "1E-6".
std::string tidyExponent(const std::string& text) {
  std::string s = text;
  const std::size_t e = s.find('E');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e), ex = s.substr(e + 1);
    std::string sign;
    if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
      if (ex[0] == '-') sign = "-";
      ex.erase(0, 1);
    }
    ex.erase(0, std::min(ex.find_first_not_of('0'), ex.size() - 1));
    s = mant + "E" + sign + ex;
  }
  return s;
}

// The number of a value text as the option readers read it: the first item in free
// format, a whole number or a real (D or E exponent).  False when it holds none.
bool valueNumber(const std::string& value, double& x) {
  const FreeItems items = splitFree(value, 1);
  if (items.items.empty() || items.items[0].null || items.items[0].quoted) return false;
  long long n = 0;
  if (freeInteger(items.items[0], n)) {
    x = static_cast<double>(n);
    return true;
  }
  return freeReal(items.items[0], x) && std::isfinite(x);
}

// A number as the reports show it behind its label: a blank, a minus sign for a
// negative number and the digits, in the shortest form that reads back as X.
std::string shortestText(double x) {
  if (x == std::floor(x) && std::fabs(x) <= 0x1p53) return " " + std::to_string(static_cast<long long>(x));
  char b[40];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(b, sizeof b, "%.*G", digits, x);
    if (std::strtod(b, nullptr) == x) break;
  }
  return " " + tidyExponent(b);
}

std::string inputFileName() {
  std::vector<std::string> v;
  int irc = 1;
  READKEYS("", v, irc);
  return v.empty() ? std::string() : trimRight(v[0]);
}

}  // namespace

const char* boundName(OptionBound b) {
  switch (b) {
    case OptionBound::Meaning: return "MEANING";
    case OptionBound::Array: return "ARRAY";
    case OptionBound::Field: return "FIELD";
    case OptionBound::Format: return "FORMAT";
    case OptionBound::Physics: return "PHYSICS";
    case OptionBound::DataFile: return "DATA FILE";
    case OptionBound::Computing: return "COMPUTING";
    case OptionBound::Output: return "OUTPUT";
  }
  return "";
}

OptionRow realRow(const std::string& keyword, const std::string& description, double lo, OptionBound lower,
                  double hi, OptionBound upper, const std::string& unit, bool loOpen, bool hiOpen) {
  OptionRow r;
  r.keyword = keyword;
  r.description = description;
  r.lo = lo;
  r.hi = hi;
  r.lower = lower;
  r.upper = upper;
  r.unit = unit;
  r.loOpen = loOpen;
  r.hiOpen = hiOpen;
  return r;
}

OptionRow intRow(const std::string& keyword, const std::string& description, double lo, OptionBound lower,
                 double hi, OptionBound upper, const std::string& unit) {
  OptionRow r = realRow(keyword, description, lo, lower, hi, upper, unit);
  r.integer = true;
  return r;
}

OptionRow switchRow(const std::string& keyword, const std::string& description) {
  return intRow(keyword, description, 0, OptionBound::Meaning, 1, OptionBound::Meaning);
}

OptionRow choiceRow(const std::string& keyword, const std::string& description, std::vector<std::string> words,
                    const std::string& other) {
  OptionRow r;
  r.keyword = keyword;
  r.description = description;
  r.words = std::move(words);
  r.other = other;
  return r;
}

OptionRow textRow(const std::string& keyword, const std::string& description) {
  OptionRow r;
  r.keyword = keyword;
  r.description = description;
  r.lo = -HUGE_VAL;
  r.hi = HUGE_VAL;
  return r;
}

OptionRow blankMeans(OptionRow row, double value) {
  row.blank = value;
  return row;
}

OptionTable::OptionTable(std::string routine, std::vector<OptionRow> rows)
    : routine_(std::move(routine)), rows_(std::move(rows)) {}

const OptionRow* OptionTable::find(const std::string& keyword) const {
  for (const OptionRow& r : rows_)
    if (r.keyword == keyword) return &r;
  return nullptr;
}

const OptionRow& OptionTable::row(const std::string& keyword) const {
  if (const OptionRow* r = find(keyword)) return *r;
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR " + routine_ + ": Dear programmer, the keyword \"" + keyword + "\" has no row");
  writeLine(lu, kIndent + "in the option table: its value cannot be checked.");
  writeLine(lu, "");
  EXITRC(2);
}

bool OptionTable::inRange(const std::string& keyword, double x) const {
  const OptionRow& r = row(keyword);
  if (std::isnan(x)) return false;
  if (r.loOpen ? !(x > r.lo) : !(x >= r.lo)) return false;
  if (r.hiOpen ? !(x < r.hi) : !(x <= r.hi)) return false;
  if (r.integer && x != std::floor(x)) return false;
  return true;
}

std::string OptionTable::numberText(double x) {
  // Whole numbers that a double holds exactly: all their digits.
  if (x == std::floor(x) && std::fabs(x) <= 0x1p53) return std::to_string(static_cast<long long>(x));
  // Twelve digits, or up to fifteen where a bound needs them to be written exactly
  // (the largest value of an F14.8 field); numbers that no fifteen digits write
  // exactly keep twelve.
  char b[40];
  std::snprintf(b, sizeof b, "%.12G", x);
  if (std::strtod(b, nullptr) != x) {
    char c[40];
    std::snprintf(c, sizeof c, "%.15G", x);
    if (std::strtod(c, nullptr) == x) std::snprintf(b, sizeof b, "%s", c);
  }
  return tidyExponent(b);
}

std::string OptionTable::rangeText(const OptionRow& r) {
  if (r.isChoice()) {
    std::string list;
    for (const std::string& w : r.words) list += (list.empty() ? "" : " ") + w;
    return list;
  }
  const std::string unit = r.unit.empty() ? std::string() : " " + r.unit;
  const bool lower = std::isfinite(r.lo), upper = std::isfinite(r.hi);
  if (lower && upper) {
    std::string lo = " " + numberText(r.lo), hi = " " + numberText(r.hi);
    equalLength(lo, hi);
    return "(" + lo + (r.loOpen ? " < value" : " <= value") + (r.hiOpen ? " <" : " <=") + hi + " )" + unit;
  }
  if (lower) return std::string("( value ") + (r.loOpen ? ">" : ">=") + " " + numberText(r.lo) + " )" + unit;
  if (upper) return std::string("( value ") + (r.hiOpen ? "<" : "<=") + " " + numberText(r.hi) + " )" + unit;
  return "";
}

int OptionTable::choiceIndex(const std::string& keyword, const std::string& value, bool& refused) const {
  const OptionRow& r = row(keyword);
  refused = false;
  const std::string v = trimRight(value);
  for (std::size_t k = 0; k < r.words.size(); ++k)
    if (v == r.words[k]) return static_cast<int>(k);
  if (r.other.empty()) {
    reportChoice(keyword, value);
    refused = true;
  } else {
    warnOther(keyword, value);
  }
  return -1;
}

void OptionTable::header(bool error, const std::string& headline, const std::string& keyword) const {
  // A keyword missing from the input file is named as missing before any value is
  // judged: a value message about it (its blank stand-in) or about a keyword checked
  // against it (UPPER_M against a missing UPPER_N) would blame what is not wrong.
  CKKEYS();
  const OptionRow* r = find(keyword);
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, std::string(error ? " *** SR " : " ### SR ") + routine_ + ": " + headline);
  writeLine(lu, kIndent + "Input file:  " + inputFileName());
  writeLine(lu, kIndent + "Called by:   " + routine_);
  if (r && !r->description.empty()) writeLine(lu, kIndent + "Option:      " + r->description);
}

void OptionTable::report(bool error, const std::string& headline, const std::string& keyword,
                         const std::string& value, const std::string& label, const std::string& last,
                         const std::vector<std::string>& reasons) const {
  const int lu = UNITNR.LUERR;
  header(error, headline, keyword);
  writeLine(lu, kIndent + (error ? "Bad value:   \" " : "Value:       \" ") + shown(value) + " \"");
  for (std::size_t k = 0; k < reasons.size(); ++k)
    writeLine(lu, kIndent + (k == 0 ? "Reason:      " : "             ") + reasons[k]);
  writeLine(lu, kIndent + label + last);
  writeLine(lu, "");
}

void OptionTable::reportRange(const std::string& keyword, const std::string& value) const {
  const OptionRow& r = row(keyword);
  double x = 0.0;
  // A text that holds no number, or a fraction for a whole number, is refused as such.
  if (!valueNumber(value, x) || (r.integer && x != std::floor(x))) {
    reportNotNumber(keyword, value, r.integer);
    return;
  }
  const int lu = UNITNR.LUERR;
  header(true, "The value for keyword \"" + keyword + "\" exceeds the range.", keyword);
  writeLine(lu, kIndent + "Bad value:   " + shortestText(x));
  const bool both = std::isfinite(r.lo) && std::isfinite(r.hi);
  writeLine(lu, kIndent + (both ? "Valid range: " : "Expected:    ") + rangeText(r));
  writeLine(lu, "");
}

void OptionTable::reportChoice(const std::string& keyword, const std::string& value) const {
  report(true, "The value for keyword \"" + keyword + "\" is not one of its choices.", keyword, value,
         "Choices:     ", rangeText(row(keyword)));
}

void OptionTable::reportNotNumber(const std::string& keyword, const std::string& value, bool integer) const {
  const int lu = UNITNR.LUERR;
  header(true,
         std::string(integer ? "An integer string" : "A number string") + " is expected for keyword \"" + keyword +
             "\"",
         keyword);
  if (trimRight(value).find_first_not_of(' ') == std::string::npos) {
    writeLine(lu, kIndent + "Bad value:   \" \"");
    writeLine(lu, kIndent + std::string(13, ' ') + "An empty string is not allowed here!");
  } else {
    writeLine(lu, kIndent + "Bad value:   \" " + shown(value) + " \"");
    writeLine(lu, kIndent + std::string(13, ' ') + "The string could not be converted to " +
                      (integer ? "an integer!" : "a number!"));
  }
  writeLine(lu, "");
}

void OptionTable::reportRule(const std::string& keyword, const std::string& value,
                             const std::string& expected) const {
  report(true, "The value for keyword \"" + keyword + "\" does not fit the other options.", keyword, value,
         "Expected:    ", expected);
}

void OptionTable::reportRule(const std::string& keyword, const std::string& value, const std::string& expected,
                             const std::vector<std::string>& reasons) const {
  report(true, "The value for keyword \"" + keyword + "\" does not fit the other options.", keyword, value,
         "Expected:    ", expected, reasons);
}

void OptionTable::warnOther(const std::string& keyword, const std::string& value) const {
  const OptionRow& r = row(keyword);
  report(false, "The value for keyword \"" + keyword + "\" is none of its words.", keyword, value,
         "Mode taken:  ", r.other + " (ANY OTHER TEXT; THE WORDS: " + rangeText(r) + ")");
}

}  // namespace tl
