// The constants module and its table of recognised names.
#include "constants.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tl {

Consts CONSTS;

// Each name is blank-padded to 6 characters because constRecord pads its name the same way and
// DEFCON compares the two strings whole; the position in this table is the index into
// Consts::givenOnLine.
const ConstName CONST_NAMES[24] = {
    {"C     ", &Consts::C},      {"GM    ", &Consts::GM},     {"GMS   ", &Consts::GMS},
    {"GMM   ", &Consts::GMM},    {"AE    ", &Consts::AE},     {"OMEGA ", &Consts::OMEGA},
    {"ET-UTC", &Consts::ETUTC},  {"FREQ1 ", &Consts::FREQ1},  {"FREQ2 ", &Consts::FREQ2},
    {"FREQP ", &Consts::FREQP},  {"FREQG1", &Consts::FREQG1}, {"FREQG2", &Consts::FREQG2},
    {"DFRQG1", &Consts::DFRQG1}, {"DFRQG2", &Consts::DFRQG2}, {"FREQGP", &Consts::FREQGP},
    {"CONRE ", &Consts::CONRE},  {"FACTEC", &Consts::FACTEC}, {"P0    ", &Consts::P0},
    {"WGTPHA", &Consts::WGTPHA}, {"WGTCOD", &Consts::WGTCOD}, {"HREF  ", &Consts::HREF},
    {"PREF  ", &Consts::PREF},   {"TREF  ", &Consts::TREF},   {"HUMREF", &Consts::HUMREF},
};

std::string constValueItem(const std::string& record) {
  // Columns 10-25 of the record; a record of 9 characters or fewer gives an empty field, and
  // substr clips a shorter one.
  const std::string field = record.size() > 9 ? record.substr(9, 16) : std::string();
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  std::size_t j = i;
  while (j < field.size() && field[j] != ' ' && field[j] != '\t' && field[j] != ',') ++j;
  std::string item = field.substr(i, j - i);
  // An item that reaches column 25 goes on to its blank, tab or comma.
  if (!item.empty() && j == 16)
    for (std::size_t k = 25; k < record.size() && record[k] != ' ' && record[k] != '\t' && record[k] != ','; ++k)
      item += record[k];
  return item;
}

ConstRecord constRecord(const std::string& record) {
  ConstRecord r;
  auto upper = [](std::string t) {
    for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return t;
  };
  const std::size_t nameEnd = record.find_first_of(" \t");
  const std::size_t valueStart = nameEnd == std::string::npos ? std::string::npos
                                                              : record.find_first_not_of(" \t", nameEnd);
  const std::size_t gapEnd = valueStart == std::string::npos ? record.size() : valueStart;
  // Tabbed only when there is a first word (nameEnd > 0) and a tab lies between it and the value,
  // or anywhere after it when no value follows.
  r.tabbed = nameEnd != std::string::npos && nameEnd > 0 && record.find('\t', nameEnd) < gapEnd;
  if (!r.tabbed) {
    // Without a tab the name is the first six columns, whatever they hold: "gm    3.98" gives "GM
    // ".
    r.name = upper(record.substr(0, std::min<std::size_t>(6, record.size())));
    r.name.resize(6, ' ');
    r.value = constValueItem(record);
    return r;
  }
  r.name = upper(record.substr(0, nameEnd));
  // A tabbed first word longer than six characters is kept whole, so it matches no name of
  // CONST_NAMES.
  if (r.name.size() < 6) r.name.resize(6, ' ');
  if (valueStart != std::string::npos) {
    const std::size_t valueEnd = record.find_first_of(" \t,", valueStart);
    r.value = record.substr(valueStart, valueEnd == std::string::npos ? std::string::npos : valueEnd - valueStart);
  }
  return r;
}

bool decodeConstValue(const std::string& field, double& value) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  while (i < n && (field[i] == ' ' || field[i] == '\t')) ++i;
  std::size_t j = i;
  while (j < n && field[j] != ' ' && field[j] != '\t' && field[j] != ',') ++j;
  const std::string item = field.substr(i, j - i);
  // Only the first item is decoded: "3.9,4" yields 3.9.
  if (item.empty()) return false;
  // [+-] digits [. digits] | [+-] . digits, then optionally E/D [+-] digits.
  std::string s;
  std::size_t k = 0;
  if (item[k] == '+' || item[k] == '-') s += item[k++];
  // Digits are counted on both sides of the point, so "+", "." and "-." are rejected while "5."
  // and ".5" pass.
  int mantissaDigits = 0;
  while (k < item.size() && item[k] >= '0' && item[k] <= '9') { s += item[k++]; ++mantissaDigits; }
  if (k < item.size() && item[k] == '.') {
    s += item[k++];
    while (k < item.size() && item[k] >= '0' && item[k] <= '9') { s += item[k++]; ++mantissaDigits; }
  }
  if (mantissaDigits == 0) return false;
  if (k < item.size()) {
    const char e = item[k];
    if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
    // The exponent letter becomes E so that strtod reads it: "1.5D3" becomes "1.5E3".
    s += 'E';
    ++k;
    if (k < item.size() && (item[k] == '+' || item[k] == '-')) s += item[k++];
    int expDigits = 0;
    while (k < item.size() && item[k] >= '0' && item[k] <= '9') { s += item[k++]; ++expDigits; }
    // An exponent without digits ("1E") or any text after the exponent digits ("1E5x") rejects the
    // item; "1.2.3" is already rejected above at its second point.
    if (expDigits == 0 || k != item.size()) return false;
  }
  // A number beyond the range of doubles (1.0D400) would be taken as infinity.
  const double x = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(x)) return false;
  value = x;
  return true;
}

}  // namespace tl
