#include "textutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace tl {

void UPPERC(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

void LFTADJ(std::string& text) {
  std::size_t n = text.find_first_not_of(' ');
  if (n == std::string::npos) {
    text.assign(text.size(), ' ');
    return;
  }
  std::size_t len = text.size();
  text = text.substr(n);
  text.append(len - text.size(), ' ');
}

int LSTNB0(const std::string& text) {
  int n = static_cast<int>(text.size());
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
  return n;
}

int LSTNB1(const std::string& text) {
  int n = LSTNB0(text);
  return n > 0 ? n : 1;
}

int CNTCHR(const std::string& character, const std::string& text, int& first) {
  first = 0;
  if (character.empty()) return 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == character[0]) {
      if (count == 0) first = static_cast<int>(i) + 1;
      ++count;
    }
  }
  return count;
}

std::string trimRight(const std::string& text) {
  std::size_t n = text.find_last_not_of(' ');
  return n == std::string::npos ? std::string() : text.substr(0, n + 1);
}

std::string padTo(const std::string& text, std::size_t length) {
  std::string out = text.substr(0, length);
  out.append(length - out.size(), ' ');
  return out;
}

std::string expandTabs(const std::string& line) {
  if (line.find('\t') == std::string::npos) return line;
  std::string out;
  for (char c : line) {
    if (c != '\t') {
      out += c;
      continue;
    }
    do out += ' ';
    while (out.size() % 8 != 0);
  }
  return out;
}

}  // namespace tl

namespace tl {

std::string formatI(long long v, int w, int m) {
  std::string digits = std::to_string(v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
  if (static_cast<int>(digits.size()) < m) digits.insert(0, static_cast<std::size_t>(m) - digits.size(), '0');
  if (m == 0 && v == 0 && w > 0) digits = "0";
  if (v < 0) digits.insert(0, 1, '-');
  if (static_cast<int>(digits.size()) > w) return std::string(w > 0 ? static_cast<std::size_t>(w) : 0, '*');
  return std::string(static_cast<std::size_t>(w) - digits.size(), ' ') + digits;
}

std::string numberText(long long v) { return " " + std::to_string(v); }

void equalLength(std::string& a, std::string& b, std::size_t atLeast) {
  std::size_t n = std::max({a.size(), b.size(), atLeast});
  a.insert(0, n - a.size(), ' ');
  b.insert(0, n - b.size(), ' ');
}

bool readIntField(const std::string& field, long long& v) {
  std::string s;
  for (char c : field)
    if (c != ' ') s += c;
  v = 0;
  if (s.empty()) return true;
  std::size_t i = 0;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return false;
  long long x = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    if (x > (std::numeric_limits<long long>::max() - 9) / 10) return false;
    x = x * 10 + (s[i] - '0');
  }
  v = negative ? -x : x;
  return true;
}

FieldRead readRealAsWritten(const std::string& field, double& v) {
  const std::size_t b = field.find_first_not_of(' ');
  if (b == std::string::npos) return FIELD_BLANK;
  const std::size_t e = field.find_last_not_of(' ');
  const std::string t = field.substr(b, e - b + 1);
  std::size_t k = 0;
  std::string s;
  if (t[k] == '+' || t[k] == '-') s += t[k++];
  int digits = 0;
  while (k < t.size() && t[k] >= '0' && t[k] <= '9') { s += t[k++]; ++digits; }
  if (k < t.size() && t[k] == '.') {
    s += t[k++];
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') { s += t[k++]; ++digits; }
  }
  if (digits == 0) return FIELD_BAD;
  if (k < t.size()) {
    const char x = t[k];
    if (x != 'E' && x != 'e' && x != 'D' && x != 'd') return FIELD_BAD;
    s += 'E';
    ++k;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) s += t[k++];
    int exponent = 0;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') { s += t[k++]; ++exponent; }
    if (exponent == 0 || k != t.size()) return FIELD_BAD;
  }
  const double x = std::strtod(s.c_str(), nullptr);
  if (!std::isfinite(x)) return FIELD_BAD;
  v = x;
  return FIELD_NUMBER;
}

}  // namespace tl
