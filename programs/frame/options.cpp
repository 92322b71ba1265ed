#include "options.h"

#include <algorithm>
#include <limits>

#include "exitrc.h"
#include "freefmt.h"
#include "keys.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

constexpr std::size_t kWork = 80;   // report pieces are built in texts of 80 characters
constexpr std::size_t kDescr = 45;  // room for the description in the reports
const std::string kIndent(16, ' ');

std::string prefix(const char* routine, int mode) {
  return std::string(mode == 0 ? " ### SR " : " *** SR ") + routine + ": ";
}

std::string inputFileName() {
  std::vector<std::string> v;
  int irc = 1;
  READKEYS("", v, irc);
  return v.empty() ? std::string() : trimRight(v[0]);
}

void line(const std::string& text) { writeLine(UNITNR.LUERR, trimRight(text)); }

struct Details {
  const std::optional<std::string>* column = nullptr;
  const std::optional<std::string>* entry = nullptr;
  const std::optional<int>* lineNumber = nullptr;
};

// "Input file:", "Called by:", "Option:" and the optional "Column:", "Entry for:", "Line number:".
void commonLines(const std::string& caller, const std::string& description, const Details& d) {
  line(kIndent + "Input file:  " + inputFileName());
  line(kIndent + "Called by:   " + trimRight(caller));
  line(kIndent + "Option:      " + description);
  if (d.column && d.column->has_value()) line(kIndent + "Column:      " + trimRight(**d.column));
  if (d.entry && d.entry->has_value()) line(kIndent + "Entry for:   " + trimRight(**d.entry));
  if (d.lineNumber && d.lineNumber->has_value()) line(kIndent + "Line number: " + formatI(**d.lineNumber, 5));
}

void descriptionWarning(const char* routine, const std::string& description, const std::string& keywordLine) {
  const std::size_t len = trimRight(description).size();
  if (len <= kDescr) return;
  line("");
  line(std::string(" ### SR ") + routine + ": Dear programmer, please give a shorter description");
  line(kIndent + "for this option - not more than 45 chr. are possible");
  line(kIndent + "to get a \"nice\" error message.");
  line(kIndent + "You have a description with" + formatI(static_cast<long long>(len), 4) + " characters.");
  line(kIndent + keywordLine);
  line("");
}

void modeTest(const char* routine, int mode, const std::string* keyword) {
  if (mode == 0 || mode == 1) return;
  line("");
  line(std::string(" *** SR ") + routine + ": Dear programmer, you did a FATAL ERROR!!!");
  line(kIndent + "The first parameter has to be \"0\" or \"1\".");
  if (keyword) line(kIndent + "Keyword:  " + trimRight(*keyword));
  line("");
  EXITRC(2);
}

std::string work(const std::string& s) { return s.substr(0, kWork); }

// Reads one integer the free-format way: the item ends at a blank, comma or slash.
// A number beyond the range of the programs' integers cannot be read (it would
// come back wrapped around).
bool readInteger(const std::string& text, long long& value) {
  FreeItems it = splitFree(text, 1);
  if (it.items.empty()) return false;
  return freeInteger(it.items[0], value) && value >= std::numeric_limits<int>::min() &&
         value <= std::numeric_limits<int>::max();
}

}  // namespace

void CKOPTN(int mode, const std::string& keyword, const std::vector<std::string>& values, int& valueCount,
            const std::string& caller, const std::string& description, int& errorCount, int maxItems) {
  modeTest("CKOPTN", mode, nullptr);
  valueCount = static_cast<int>(values.size());
  if (valueCount <= maxItems) return;
  errorCount += mode;
  line("");
  line(prefix("CKOPTN", mode) + "Too many items found for keyword \"" + trimRight(keyword) + "\".");
  commonLines(caller, description, Details{});
  std::string num = numberText(valueCount), max = numberText(maxItems);
  equalLength(num, max, 5);
  line(kIndent + "Num of items:" + num);
  line(kIndent + "Max of items:" + max);
  line("");
}

void CKOPTI(int mode, const std::string& keyword, const std::vector<std::string>& values,
            const std::string& caller, const std::string& description, int keyStatus, int& errorCount,
            const CkoptiArgs& a) {
  descriptionWarning("CKOPTI", description, "Keyword:  " + trimRight(keyword));
  if (a.valueCount) *a.valueCount = 0;
  if (a.defaultValue) {
    if (a.singleResult) *a.singleResult = *a.defaultValue;
    if (a.result) std::fill(a.result->begin(), a.result->end(), *a.defaultValue);
  }
  auto setError = [&a]() {
    if (a.errorValue) {
      if (a.singleResult) *a.singleResult = *a.errorValue;
      if (a.result) std::fill(a.result->begin(), a.result->end(), *a.errorValue);
    }
  };
  if (keyStatus != 0) {
    ++errorCount;
    if (a.goodCount) *a.goodCount = 0;
    if (a.badCount) *a.badCount = 99;
    setError();
    return;
  }
  modeTest("CKOPTI", mode, &keyword);

  int maximum = a.result ? static_cast<int>(a.result->size()) : static_cast<int>(values.size());
  if (a.maxVal) {
    if (a.result && *a.maxVal > static_cast<int>(a.result->size())) {
      line("");
      line(" *** SR CKOPTI: Dear programmer, you did a FATAL ERROR!!!");
      line(kIndent + "The optional parameter \"maxVal\" is bigger than the");
      line(kIndent + "size of the \"result\" array.");
      line(kIndent + "Keyword:  " + trimRight(keyword));
      line("");
      EXITRC(2);
    }
    maximum = std::min(maximum, *a.maxVal);
  }

  int n = 0;
  const int before = errorCount;
  CKOPTN(1, keyword, values, n, caller, description, errorCount, maximum);
  if (errorCount != before) {
    if (a.badCount) *a.badCount = maximum;
    if (a.goodCount) *a.goodCount = 0;
    setError();
    return;
  }

  // Problem code per value: 0 valid, 1 empty, 2 not an integer, 3 out of range.
  std::vector<int> code(static_cast<std::size_t>(n), 0);
  std::vector<long long> number(static_cast<std::size_t>(n), 0);
  std::vector<bool> hasNumber(static_cast<std::size_t>(n), false);
  std::size_t L = 0;
  int bad = 0, good = 0;
  for (int j = 0; j < n; ++j) {
    const std::string text = trimRight(values[static_cast<std::size_t>(j)]);
    L = std::max(L, text.size());
    int c = 0;
    long long v = 0;
    if (text.find_first_not_of(' ') == std::string::npos) {
      if (a.emptyValue) {
        v = *a.emptyValue;
        hasNumber[static_cast<std::size_t>(j)] = true;
      } else {
        c = 1;
      }
    } else if (readInteger(text, v)) {
      hasNumber[static_cast<std::size_t>(j)] = true;
    } else {
      c = 2;
    }
    if (c == 0 && ((a.lowerBound && v < *a.lowerBound) || (a.upperBound && v > *a.upperBound))) c = 3;
    code[static_cast<std::size_t>(j)] = c;
    number[static_cast<std::size_t>(j)] = v;
    if (c != 0) {
      errorCount += mode;
      ++bad;
    } else {
      ++good;
    }
    if (a.result && j < static_cast<int>(a.result->size())) {
      int& r = (*a.result)[static_cast<std::size_t>(j)];
      if (c == 0 || (mode == 0 && hasNumber[static_cast<std::size_t>(j)])) {
        r = static_cast<int>(v);
      } else if (mode == 1 && a.errorValue) {
        r = *a.errorValue;
      } else if (mode == 0 && a.defaultValue) {
        r = *a.defaultValue;  // a value without a number in warning mode
      }
    }
  }
  if (a.badCount) *a.badCount = bad;
  if (a.goodCount) *a.goodCount = good;
  if (a.valueCount) *a.valueCount = n;

  if (a.singleResult) {
    int first = -1;
    for (int j = 0; j < n; ++j)
      if (code[static_cast<std::size_t>(j)] == 0) {
        first = j;
        break;
      }
    if (first >= 0) {
      *a.singleResult = static_cast<int>(number[static_cast<std::size_t>(first)]);
    } else if (mode == 1 && a.errorValue) {
      *a.singleResult = *a.errorValue;
    } else if (n > 0 && hasNumber[0]) {
      *a.singleResult = static_cast<int>(number[0]);
    } else if (a.defaultValue) {
      *a.singleResult = *a.defaultValue;
    } else if (a.errorValue) {
      *a.singleResult = *a.errorValue;
    } else {
      *a.singleResult = 0;
    }
  }

  // Reports, one per problem code that occurred.
  Details d;
  d.column = &a.column;
  if (n == 1) {
    d.entry = &a.entry;
    d.lineNumber = &a.lineNumber;
  }
  const std::string pre = prefix("CKOPTI", mode);
  const std::string key = trimRight(keyword);
  for (int c = 1; c <= 3; ++c) {
    if (std::find(code.begin(), code.end(), c) == code.end()) continue;
    line("");
    if (c < 3) {
      line(pre + "An integer string is expected for keyword \"" + key + "\"");
    } else {
      line(pre + "The value for keyword \"" + key + "\" exceeds the range.");
    }
    commonLines(caller, description, d);
    for (int j = 0; j < n; ++j) {
      if (code[static_cast<std::size_t>(j)] != c) continue;
      std::string position = n > 1 ? work("in line" + numberText(j + 1)) : std::string();
      std::string text;
      if (c == 1) {
        text = "Bad value:   \" \"  " + position;
      } else if (c == 2) {
        text = "Bad value:   \" " + trimRight(values[static_cast<std::size_t>(j)]) + " \"";
        text = padTo(text, L + 19) + position;
      } else {
        text = "Bad value:   " + numberText(number[static_cast<std::size_t>(j)]);
        text = padTo(text, L + 19) + position;
      }
      line(kIndent + work(text));
    }
    if (c == 1) {
      line(kIndent + std::string(13, ' ') + "An empty string is not allowed here!");
    } else if (c == 2) {
      line(kIndent + std::string(13, ' ') + "The string could not be converted to an integer!");
    } else if (a.lowerBound && a.upperBound) {
      std::string lo = numberText(*a.lowerBound), hi = numberText(*a.upperBound);
      equalLength(lo, hi);
      line(kIndent + "Valid range: (" + lo + " <= value <=" + hi + " )");
    } else if (a.lowerBound) {
      line(kIndent + "Expected:    ( value >=" + numberText(*a.lowerBound) + " )");
    } else if (a.upperBound) {
      line(kIndent + "Expected:    ( value <=" + numberText(*a.upperBound) + " )");
    }
    line("");
  }
}

void CKOPTB(int mode, const std::vector<std::string>& keywords, const std::string& caller,
            const std::string& description, int& errorCount, const CkoptbArgs& a) {
  descriptionWarning("CKOPTB", description,
                     "Keyword 1: " + (keywords.empty() ? std::string() : trimRight(keywords[0])));
  const std::string descr45 = description.substr(0, kDescr);
  modeTest("CKOPTB", mode, nullptr);

  if (a.index) {
    if (keywords.size() == 1) *a.index = 0;
    if (a.defaultIndex) *a.index = *a.defaultIndex;
  }
  if (a.selected) *a.selected = false;
  const int before = errorCount;

  int count = 0;
  std::vector<std::string> firstValues;
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    std::vector<std::string> values;
    int irc = 1;
    READKEYS(keywords[i], values, irc);
    firstValues.push_back(values.empty() ? std::string() : trimRight(values[0]));
    int r = 0;
    CkoptiArgs ca;
    ca.lowerBound = 0;
    ca.upperBound = 1;
    ca.maxVal = 1;
    ca.errorValue = 0;
    ca.singleResult = &r;
    CKOPTI(mode, keywords[i], values, caller, descr45, irc, errorCount, ca);
    if (r != 0) {
      if (a.index) *a.index = static_cast<int>(i) + 1;
      if (a.selected) *a.selected = true;
      ++count;
    }
  }

  if (errorCount != before) {
    if (a.index && a.errorIndex) *a.index = *a.errorIndex;
    if (a.selected) *a.selected = false;
    return;
  }
  if (count == 1 || (count == 0 && keywords.size() == 1)) return;

  if (mode == 1) {
    if (a.index && a.errorIndex) *a.index = *a.errorIndex;
    if (a.selected) *a.selected = false;
    ++errorCount;
  }
  line("");
  line(prefix("CKOPTB", mode) + (count > 1 ? "More than one item was selected for a set of radiobottons."
                                           : "No item was selected for a set of radiobottons."));
  Details d;
  d.column = &a.column;
  d.entry = &a.entry;
  d.lineNumber = &a.lineNumber;
  commonLines(caller, description, d);
  const std::string total = numberText(static_cast<long long>(keywords.size()));
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    std::string num = numberText(static_cast<long long>(i) + 1);
    std::string width = total;
    equalLength(num, width);
    std::string label = padTo(work("Item" + num + ":"), 13);
    // Only the label is a work text; the keyword and its value follow in full.
    line(kIndent + label + trimRight(keywords[i]) + " = " + firstValues[i]);
  }
  line("");
}

void CKOPTB(int mode, const std::vector<std::string>& keywords, const std::string& caller,
            const std::string& description, int& errorCount, bool& selected) {
  CkoptbArgs a;
  a.selected = &selected;
  CKOPTB(mode, keywords, caller, description, errorCount, a);
}

}  // namespace tl
