#include "freefmt.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "textutil.h"

namespace tl {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool endsUnquoted(char c) { return isBlank(c) || c == ',' || c == '/'; }
}  // namespace

FreeItems splitFree(std::string_view s, std::size_t maxItems) {
  FreeItems out;
  std::size_t p = 0;
  const std::size_t n = s.size();
  bool commaSeen = true;  // at the start a comma gives a null item
  while (out.items.size() < maxItems) {
    while (p < n && isBlank(s[p])) ++p;
    if (p >= n) break;
    char c = s[p];
    if (c == '/') {
      out.slash = true;
      break;
    }
    if (c == ',') {
      if (commaSeen) out.items.push_back(FreeItem{true, false, {}});
      commaSeen = true;
      ++p;
      continue;
    }
    FreeItem item;
    if (c == '"' || c == '\'') {
      item.quoted = true;
      item.unclosed = true;
      ++p;
      while (p < n) {
        if (s[p] == c) {
          if (p + 1 < n && s[p + 1] == c) {
            item.text += c;
            p += 2;
            continue;
          }
          ++p;
          item.unclosed = false;
          break;
        }
        item.text += s[p++];
      }
      out.items.push_back(item);
    } else {
      std::size_t start = p;
      while (p < n && !endsUnquoted(s[p])) ++p;
      std::string_view word = s.substr(start, p - start);
      // Repeat count: digits followed by '*'.
      std::size_t star = word.find('*');
      long long repeat = 0;
      if (star != std::string_view::npos && star > 0 &&
          readIntField(std::string(word.substr(0, star)), repeat) &&
          word.substr(0, star).find_first_not_of("0123456789") == std::string_view::npos && repeat > 0) {
        FreeItem rep;
        if (star + 1 < word.size()) {
          rep.text = std::string(word.substr(star + 1));
        } else {
          rep.null = true;
        }
        for (long long r = 0; r < repeat && out.items.size() < maxItems; ++r) out.items.push_back(rep);
      } else {
        item.text = std::string(word);
        out.items.push_back(item);
      }
    }
    commaSeen = false;
    // One comma after the item belongs to it as its separator.
    while (p < n && isBlank(s[p])) ++p;
    if (p < n && s[p] == ',') {
      ++p;
      commaSeen = true;
    }
  }
  return out;
}

bool freeInteger(const FreeItem& item, long long& value) {
  if (item.null || item.quoted) return false;
  const std::string& t = item.text;
  if (t.empty()) return false;
  std::size_t i = 0;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  if (i >= t.size()) return false;
  long long x = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    if (x > (std::numeric_limits<long long>::max() - 9) / 10) return false;
    x = x * 10 + (t[i] - '0');
  }
  value = negative ? -x : x;
  return true;
}

bool freeReal(const std::string& text, double& value) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  std::string c = text.substr(0, i);
  if (i < n) {
    const char e = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    if (e != 'E' && e != 'D' && e != 'Q') return false;
    std::size_t j = i + 1, expDigits = 0;
    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
    while (j < n && std::isdigit(static_cast<unsigned char>(text[j]))) ++j, ++expDigits;
    if (expDigits == 0 || j != n) return false;
    c += 'E' + text.substr(i + 1);
  }
  // A number beyond the range of doubles converts to infinity: no value either.
  const double x = std::strtod(c.c_str(), nullptr);
  if (!std::isfinite(x)) return false;
  value = x;
  return true;
}

bool freeReal(const FreeItem& item, double& value) {
  return !item.null && !item.quoted && freeReal(item.text, value);
}

}  // namespace tl
