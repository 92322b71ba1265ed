#include "fitkepio.h"

#include <cstdlib>

#include "freefmt.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

void fitkepFree(int unit, const std::string& text) { writeLine(unit, text.empty() ? std::string() : " " + text); }

void fitkepBothLine(const std::string& line) {
  writeLine(UNITNR.LUOUT, line);
  if (UNITNR.LUOUT != 6) writeLine(6, line);
}

void fitkepBoth(std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) fitkepBothLine(r);
}

void fitkepWrite(int unit, std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

bool fitkepReadLine(std::string& line) { return readLine(UNITNR.LUINP, line); }

bool fitkepReadChar(char& answer) {
  std::string line;
  if (!fitkepReadLine(line)) return false;
  const std::size_t p = line.find_first_not_of(" \t");
  answer = p == std::string::npos ? ' ' : line[p];
  return true;
}

bool fitkepReadNumbers(int n, std::vector<double>& values, int& status) {
  status = 0;
  values.assign(n, 0.0);
  std::string line;
  if (!fitkepReadLine(line)) {
    status = -1;
    return false;
  }
  const FreeItems items = splitFree(line, n);
  for (int k = 0; k < n && k < static_cast<int>(items.items.size()); ++k) {
    const FreeItem& it = items.items[k];
    if (it.null) continue;
    std::string t = it.text;
    for (char& c : t)
      if (c == 'D' || c == 'd') c = 'E';
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end == nullptr || *end != '\0') {
      status = 1;
      return false;
    }
    values[k] = v;
  }
  return true;
}

void fitkepReadFailure(const std::string& who, const std::string& word, int status) {
  fitkepBoth("(/' *** " + who + " Error from subroutine ',A/'                   irc =',I5)", {word, status});
}

}  // namespace tl
