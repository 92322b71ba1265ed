#include "opttable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "exitrc.h"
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
  if (x == std::floor(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<long long>(x));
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
  // "1E+06" -> "1E6", "1E-06" -> "1E-6".
  std::string s = b;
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

std::string OptionTable::rangeText(const OptionRow& r) {
  if (r.isChoice()) {
    std::string list;
    for (const std::string& w : r.words) list += (list.empty() ? "" : " ") + w;
    return list;
  }
  std::string t = "( " + numberText(r.lo) + (r.loOpen ? " < " : " <= ") + "value" + (r.hiOpen ? " < " : " <= ") +
                  numberText(r.hi) + " )";
  if (r.integer && !(r.lo == 0 && r.hi == 1)) t += " WHOLE NUMBER";
  if (!r.unit.empty()) t += " " + r.unit;
  return t;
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

void OptionTable::report(bool error, const std::string& headline, const std::string& keyword,
                         const std::string& value, const std::string& label, const std::string& last,
                         const std::vector<std::string>& reasons) const {
  const OptionRow* r = find(keyword);
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, std::string(error ? " *** SR " : " ### SR ") + routine_ + ": " + headline);
  writeLine(lu, kIndent + "Input file:  " + inputFileName());
  writeLine(lu, kIndent + "Called by:   " + routine_);
  if (r && !r->description.empty()) writeLine(lu, kIndent + "Option:      " + r->description);
  writeLine(lu, kIndent + (error ? "Bad value:   \" " : "Value:       \" ") + shown(value) + " \"");
  for (std::size_t k = 0; k < reasons.size(); ++k)
    writeLine(lu, kIndent + (k == 0 ? "Reason:      " : "             ") + reasons[k]);
  writeLine(lu, kIndent + label + last);
  writeLine(lu, "");
}

void OptionTable::reportRange(const std::string& keyword, const std::string& value) const {
  report(true, "The value for keyword \"" + keyword + "\" exceeds the range.", keyword, value, "Valid range: ",
         rangeText(row(keyword)));
}

void OptionTable::reportChoice(const std::string& keyword, const std::string& value) const {
  report(true, "The value for keyword \"" + keyword + "\" is not one of its choices.", keyword, value,
         "Choices:     ", rangeText(row(keyword)));
}

void OptionTable::reportNotNumber(const std::string& keyword, const std::string& value, bool integer) const {
  const OptionRow& r = row(keyword);
  report(true,
         std::string(integer ? "An integer is expected" : "A number is expected") + " for keyword \"" + keyword +
             "\"",
         keyword, value, "Valid range: ", rangeText(r));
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
