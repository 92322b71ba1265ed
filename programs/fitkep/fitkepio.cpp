/*
 * Writes FITKEP's text lines to the program output, the message unit and the console, and reads
 * the keyboard answers. Every reader goes through fitkepReadLine. It takes lines from the answer
 * reader of FileUnits when LUINP is 5, and from the unit otherwise. The writers format through
 * fmt::writeRecords and write each record with writeLine. The paired writers compare LUOUT (and
 * LUERR) with unit 6 so that no line reaches the console twice.
 */
#include "fitkepio.h"

#include <cctype>
#include <limits>

#include "freefmt.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

// An empty TEXT gives a truly empty line, not a single blank.
void fitkepFree(int unit, const std::string& text) { writeLine(unit, text.empty() ? std::string() : " " + text); }

void fitkepBothFree(const std::string& text) {
  fitkepFree(UNITNR.LUOUT, text);
  if (UNITNR.LUOUT != 6) fitkepFree(6, text);
}

void fitkepBothLine(const std::string& line) {
  writeLine(UNITNR.LUOUT, line);
  if (UNITNR.LUOUT != 6) writeLine(6, line);
}

void fitkepBoth(std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) fitkepBothLine(r);
}

std::vector<int> fitkepMessageUnits() {
  std::vector<int> units = {UNITNR.LUERR};
  if (UNITNR.LUOUT != UNITNR.LUERR) units.push_back(UNITNR.LUOUT);
  // Units are compared pairwise: LUERR 7 with LUOUT 6 gives {7, 6}; both 6 gives {6}.
  if (UNITNR.LUERR != 6 && UNITNR.LUOUT != 6) units.push_back(6);
  return units;
}

void fitkepWrite(int unit, std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

bool fitkepReadLine(std::string& line) {
  for (;;) {
    bool tooLong = false;
    const bool read = UNITNR.LUINP == 5 ? FileUnits::instance().readAnswerLine(line, tooLong)
                                        : readLine(UNITNR.LUINP, line);
    if (!read) return false;
    // A too-long line is announced on the console and another is read; only a normal line or the
    // end of input leaves the loop.
    if (!tooLong) return true;
    fitkepFree(6, fitkepTooLongAnswer());
  }
}

std::string fitkepTooLongAnswer() {
  return "ANSWER NOT READ: LONGER THAN " + std::to_string(MAX_RECORD_LENGTH) + " CHARACTERS; TYPE IT AGAIN";
}

bool fitkepReadAnswer(char& answer) {
  std::string line;
  if (!fitkepReadLine(line)) return false;
  const std::size_t p = line.find_first_not_of(" \t");
  answer = p == std::string::npos ? ' ' : line[p];
  return true;
}

bool fitkepAskNumber(const std::string& prompt, int lo, int hi, int& value) {
  for (;;) {
    fitkepFree(6, prompt);
    std::string line;
    if (!fitkepReadLine(line)) return false;
    const std::size_t b = line.find_first_not_of(" \t"), e = line.find_last_not_of(" \t");
    const std::string text = b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
    // DIGITS is the index where the digits start, 1 after a sign. At most 9 digits keep stoi
    // within int, so 999999999 is the largest accepted magnitude.
    const std::size_t digits = text.empty() ? 0 : (text[0] == '-' || text[0] == '+' ? 1 : 0);
    bool whole = text.size() > digits && text.size() - digits <= 9;
    for (std::size_t k = digits; whole && k < text.size(); ++k)
      whole = std::isdigit(static_cast<unsigned char>(text[k])) != 0;
    if (whole) {
      value = std::stoi(text);
      if (value >= lo && value <= hi) return true;
    }
    // LO at the int minimum selects the message without a range.
    fitkepFree(6, lo == std::numeric_limits<int>::min()
                      ? "ANSWER NOT READ: ONE WHOLE NUMBER IS EXPECTED"
                      : "ANSWER NOT READ: ONE WHOLE NUMBER FROM " + std::to_string(lo) + " TO " +
                            std::to_string(hi) + " IS EXPECTED");
  }
}

bool fitkepReadCharA1(char& answer) {
  std::string line;
  if (!fitkepReadLine(line)) return false;
  answer = line.empty() ? ' ' : line[0];
  return true;
}

bool fitkepReadNumbers(int n, std::vector<double>& values, int& status, bool integers) {
  status = 0;
  // resize keeps the existing values, so items left unread keep what they held on entry.
  values.resize(static_cast<std::size_t>(n), 0.0);
  int k = 0;
  while (k < n) {
    std::string line;
    if (!fitkepReadLine(line)) {
      status = -1;
      return false;
    }
    // The count still missing is passed as the limit of items taken from this line.
    const FreeItems items = splitFree(line, static_cast<std::size_t>(n - k));
    for (const FreeItem& it : items.items) {
      if (!it.null) {
        long long iv = 0;
        double v = 0.0;
        // Integers are read as long long and must lie in +/-2147483647; 3000000000 gives status 1.
        const bool ok = integers ? freeInteger(it, iv) && iv >= -2147483647LL && iv <= 2147483647LL : freeReal(it, v);
        if (!ok) {
          status = 1;
          return false;
        }
        values[k] = integers ? static_cast<double>(iv) : v;
      }
      // A null item still counts toward N and leaves its value as it was.
      ++k;
    }
    // A slash ends the reading with fewer than N items, and the rest keep their values.
    if (items.slash) break;
  }
  return true;
}

void fitkepReadFailure(const std::string& who, const std::string& word, int status) {
  fitkepBoth("(/' *** " + who + " Error from subroutine ',A/'                   irc =',I5)", {word, status});
}

}  // namespace tl
