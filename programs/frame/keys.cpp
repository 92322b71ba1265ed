#include "keys.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "exitrc.h"
#include "files.h"
#include "freefmt.h"
#include "platform.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

constexpr std::size_t kLine = KEY_LINE_LENGTH;  // lines and values
constexpr std::size_t kName = 32;   // keyword names
// Larger value counts are taken as a list that cannot be created (a count of
// a billion would exhaust the memory long before the file could hold its values).
constexpr long long kMaxValues = 1LL << 24;

// Largest value count the file open on UNIT can stand for: every value line takes
// at least one byte, so a count beyond the file's size announces lines that are
// not there.  Counts a little beyond the remaining lines still give "EOF" values.
long long maxValueCount(int unit) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(FileUnits::instance().fileName(unit), ec);
  if (ec) return kMaxValues;
  return std::min<long long>(kMaxValues, static_cast<long long>(size));
}

std::vector<std::string>& commandArguments() {
  static std::vector<std::string> args;
  return args;
}

std::string cut(const std::string& s, std::size_t n) { return trimRight(s.substr(0, n)); }

// Fixed values: a value framed by '#' becomes the text between; in a raw table
// line every quoted column framed by '#' loses its frame.
void unframe(std::string& v) {
  v = trimRight(v);
  std::size_t L = v.size();
  if (L >= 2 && v[0] == '#' && v[L - 1] == '#') v = trimRight(v.substr(1, L - 2));
  // 1-based positions below, as the rule is stated.
  auto at = [&v](std::size_t pos) { return v[pos - 1]; };
  std::size_t j = 1;
  while (true) {
    L = v.size();
    if (L < 3 || j > L - 3) break;
    if (at(j) == '"' && at(j + 1) == '#') {
      std::size_t next = j + 1;
      for (std::size_t k = j + 2; k + 1 <= L; ++k) {
        if (at(k) == '"') break;
        if (at(k) == '#' && at(k + 1) == '"') {
          v.erase(k - 1, 1);  // closing '#'
          v.erase(j, 1);      // opening '#' (position j+1)
          v = trimRight(v);
          next = k - 1;       // the closing double quote
          break;
        }
      }
      j = next;
    } else {
      ++j;
    }
  }
}

[[noreturn]] void decodingError(const std::string& line) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, "*** SR READKEYS: Error decoding keyword line");
  writeLine(lu, "                 panel: " + trimRight(keyReaderState().inputFile));
  writeLine(lu, "                 line : " + trimRight(line));
  writeLine(lu, "");
  EXITRC(2);
}

// A keyword line whose count announces more value lines than the file can hold: most
// often a value line taken for a keyword line (a keyword of count 1 followed by a
// second value), so the keyword line before it is named too.  ALCERR follows.
void countBeyondFile(const std::string& line, const std::string& previous) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR READKEYS: Value count beyond the lines of the file");
  writeLine(lu, "                  panel: " + trimRight(keyReaderState().inputFile));
  writeLine(lu, "                  line : " + trimRight(line));
  if (!previous.empty()) writeLine(lu, "                  after keyword: " + previous);
}

bool isEof(const std::string& line) { return line.compare(0, 3, "EOF") == 0; }

// The lines of a refused keyword block: the keyword, the input file, the line and its
// number; then the run ends.
[[noreturn]] void refuseBlock(const std::string& headline, const std::string& name, const std::string& line,
                              long lineNumber, const std::string& detail = "") {
  const int lu = UNITNR.LUERR;
  const std::string indent(18, ' ');
  writeLine(lu, "");
  writeLine(lu, " *** SR READKEYS: " + headline);
  writeLine(lu, indent + "keyword: " + name);
  writeLine(lu, indent + "panel: " + trimRight(keyReaderState().inputFile));
  writeLine(lu, indent + "line " + std::to_string(lineNumber) + ": " + trimRight(line));
  if (!detail.empty()) writeLine(lu, indent + detail);
  writeLine(lu, "");
  EXITRC(2);
}

// A value whose quote the line does not close (a line cut short, a file caught while
// an editor rewrites it) is never read as a shorter value.  WHOLE: the line uncut; a
// line of at most two double quotes holds its value as a free-format item (the third
// of a keyword line, the first of a value line), a table line of three or more double
// quotes must pair them up.
bool quoteOpen(const std::string& whole, bool keywordLine) {
  const auto quotes = std::count(whole.begin(), whole.end(), '"');
  if (quotes > 2) return quotes % 2 != 0;
  const std::size_t k = keywordLine ? 2 : 0;
  const FreeItems it = splitFree(whole, k + 1);
  return it.items.size() > k && it.items[k].unclosed;
}

// RDLINE's work: the next significant line cut to 255 characters; WHOLE receives the
// same line uncut (left-adjusted alike), so that a value beyond column 255 is seen.
std::string readSignificantLine(int unit, int option, std::string& whole, bool* ended = nullptr) {
  std::string line;
  if (ended) *ended = false;
  while (true) {
    if (!readLine(unit, line)) {
      whole = "EOF";
      if (ended) *ended = true;
      return "EOF";
    }
    whole = line;
    line = line.substr(0, kLine);
    if (option == 1) {
      LFTADJ(line);
      LFTADJ(whole);
    }
    line = trimRight(line);
    whole = trimRight(whole);
    if (line.empty() || line[0] == '#' || line[0] == '!' || line[0] == '*') continue;
    return line;
  }
}

// Value of a keyword line of count 1 (or of a value line, FIRSTITEM 0) as READKEYS
// takes it, not yet cut: the third (first) free-format item, or with three or more
// double quotes the raw text from the first double quote on.
std::string valueOfLine(const std::string& line, bool keywordLine) {
  int first = 0;
  if (CNTCHR("\"", line, first) <= 2) {
    FreeItems it = splitFree(line, keywordLine ? 3 : 1);
    const std::size_t k = keywordLine ? 2 : 0;
    return it.items.size() > k && !it.items[k].null ? trimRight(it.items[k].text) : std::string();
  }
  return keywordLine ? trimRight(line.substr(static_cast<std::size_t>(first) - 1)) : trimRight(line);
}

// Name and count of a keyword line; a decoding error ends the run.
void decodeKeywordLine(const std::string& line, std::string& name, long long& count) {
  FreeItems it = splitFree(line, 2);
  if (it.items.size() < 2 || it.items[0].null || !freeInteger(it.items[1], count)) decodingError(line);
  name = it.items[0].text;
}

void readInputFile(const std::string& fileName) {
  KeyReaderState& st = keyReaderState();
  st.inputFile = cut(fileName, kLine);
  const int lu = UNITNR.LU999;
  int ios = 0;
  openFileUnexpanded(lu, st.inputFile, "OLD", "FORMATTED", "READONLY", ios);
  OPNERR(UNITNR.LUERR, lu, ios, st.inputFile, "readkeys");

  // First pass: count and check the keyword lines.
  const long long maxValues = maxValueCount(lu);
  std::size_t nkeys = 0;
  for (std::string line = RDLINE(lu, 1); !isEof(line); line = RDLINE(lu, 1)) {
    std::string name;
    long long n = 0;
    decodeKeywordLine(line, name, n);
    ++nkeys;
    // The value lines are passed over whatever they hold (a value line may begin
    // with EOF).  A count beyond what the file can hold is refused in the second
    // pass; passing over one line more than that bound is enough here.
    const long long skip = n >= 2 ? std::min(n, maxValues + 1) : 0;
    for (long long i = 0; i < skip; ++i) RDLINE(lu, 1);
  }

  std::vector<t_key> keys;
  try {
    keys.reserve(nkeys);
  } catch (const std::bad_alloc&) {
    ALCERR(1, "keys", {static_cast<long>(nkeys)}, "readkeys");
  }

  // Second pass: names and values.
  FileUnits::instance().rewind(lu);
  std::string whole;
  for (std::string line = readSignificantLine(lu, 1, whole); !isEof(line);
       line = readSignificantLine(lu, 1, whole)) {
    std::string name;
    long long n = 0;
    decodeKeywordLine(line, name, n);
    t_key key;
    key.name = cut(name, kName);
    std::size_t size = n == 0 ? 1 : (n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n > maxValues) {
      countBeyondFile(line, keys.empty() ? std::string() : keys.back().name);
      ALCERR(1, "keys(ikey)%value", {static_cast<long>(n)}, "readkeys");
    }
    try {
      key.value.assign(size, std::string());
    } catch (const std::bad_alloc&) {
      ALCERR(1, "keys(ikey)%value", {static_cast<long>(n)}, "readkeys");
    }
    key.longValue.assign(key.value.size(), 0);
    const long keyLine = FileUnits::instance().lineNumber(lu);
    if (n == 1) {
      // A value that goes on beyond column 255 is cut; the reader notes it.
      const std::string wholeLine = whole;
      int first = 0;
      if (CNTCHR("\"", line, first) <= 2) {
        FreeItems it = splitFree(line, 3);
        // A count of 1 with nothing behind it has no value to read.
        if (it.items.size() < 3 && !it.slash) decodingError(line);
        if (it.items.size() >= 3 && !it.items[2].null) key.value[0] = cut(it.items[2].text, kLine);
      } else {
        key.value[0] = cut(line.substr(static_cast<std::size_t>(first) - 1), kLine);
      }
      if (quoteOpen(wholeLine, true)) refuseBlock("Value not closed by its quote", key.name, line, keyLine);
      if (wholeLine.size() > kLine && valueOfLine(wholeLine, true) != key.value[0]) key.longValue[0] = 1;
    } else if (n >= 2) {
      for (long long i = 0; i < n; ++i) {
        std::string wholeValue;
        bool ended = false;
        std::string v = readSignificantLine(lu, 1, wholeValue, &ended);
        // The file ends before the block does: the block was cut short.
        if (ended)
          refuseBlock("Keyword block cut short by the end of the file", key.name, line, keyLine,
                      "values announced: " + std::to_string(n) + ", found: " + std::to_string(i));
        const long valueLine = FileUnits::instance().lineNumber(lu);
        int first = 0;
        if (CNTCHR("\"", v, first) <= 2) {
          FreeItems it = splitFree(v, 1);
          std::string text;
          if (!it.items.empty() && !it.items[0].null) text = it.items[0].text;
          key.value[static_cast<std::size_t>(i)] = cut(text, kLine);
        } else {
          key.value[static_cast<std::size_t>(i)] = cut(v, kLine);
        }
        if (quoteOpen(wholeValue, false)) refuseBlock("Value not closed by its quote", key.name, v, valueLine);
        if (wholeValue.size() > kLine && valueOfLine(wholeValue, false) != key.value[static_cast<std::size_t>(i)])
          key.longValue[static_cast<std::size_t>(i)] = 1;
      }
    }
    if (n >= 1)
      for (auto& v : key.value) unframe(v);
    keys.push_back(std::move(key));
  }
  closeUnit(lu);
  st.keys = std::move(keys);
  st.firstCall = false;
}

}  // namespace

KeyReaderState& keyReaderState() {
  static KeyReaderState state;
  return state;
}

void resetKeyReader() { keyReaderState() = KeyReaderState(); }

void setCommandLine(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  setCommandLine(args);
}

void setCommandLine(const std::vector<std::string>& arguments) { commandArguments() = arguments; }

void CMDLIN(std::string& text) {
  // All arguments joined by single blanks, then left-adjusted; the cut to 255
  // characters comes after the join so that a name of 255 characters stays whole.
  text.clear();
  bool first = true;
  for (const std::string& arg : commandArguments()) {
    std::string a = trimRight(arg.substr(0, kLine));
    text = first ? a : trimRight(text) + " " + a;
    text = text.substr(0, kLine);
    first = false;
  }
  LFTADJ(text);
  text = trimRight(text);
}

std::string RDLINE(int unit, int option) {
  std::string whole;
  return readSignificantLine(unit, option, whole);
}

namespace {
// With TL_KEYS_ASKED=FILE in the environment, the keywords the process asked READKEYS
// for are written to FILE when it ends, one a line, in the order of the first
// request: what the run read of its input file (the keyword sweep tries only keywords
// a run reads).
void writeAskedKeywords() {
  std::string path;
  if (!platform::environmentValue("TL_KEYS_ASKED", path) || path.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& k : keyReaderState().asked) out << k << "\n";
}
void listAskedKeywordsAtExit() {
  static const bool registered = [] {
    std::string path;
    return platform::environmentValue("TL_KEYS_ASKED", path) && !path.empty() &&
           std::atexit(writeAskedKeywords) == 0;
  }();
  (void)registered;
}
}  // namespace

void READKEYS(const std::string& keyword, std::vector<std::string>& keyValue, int& irc,
              const std::string* fileName) {
  KeyReaderState& st = keyReaderState();
  listAskedKeywordsAtExit();
  if (fileName) {
    readInputFile(*fileName);
  } else if (st.firstCall) {
    std::string name;
    CMDLIN(name);
    readInputFile(name);
  }

  if (!keyword.empty() && keyword != "*" &&
      std::find(st.asked.begin(), st.asked.end(), keyword) == st.asked.end())
    st.asked.push_back(keyword);
  keyValue.assign(1, std::string());
  irc = 1;
  const std::string key = trimRight(keyword);
  if (key.empty()) {
    keyValue[0] = st.inputFile;
    irc = 0;
    return;
  }
  if (key == "*") {
    keyValue.clear();
    for (const t_key& k : st.keys) keyValue.push_back(k.name);
    irc = 0;
    return;
  }
  for (const t_key& k : st.keys) {
    if (k.name == key) {
      irc = 0;
      keyValue = k.value;
    }
  }
  if (irc == 1 && key != "SYSINP" && key != "DUMMY_KEY") {
    const int lu = UNITNR.LUERR;
    writeLine(lu, "");
    writeLine(lu, " *** SR READKEYS: Keyword \"" + key + "\" not found.");
    writeLine(lu, std::string(18, ' ') + "Input file name:  " + trimRight(st.inputFile));
    writeLine(lu, "");
    noteMissingKeyword(key);
    if (st.strict) CKKEYS();
  }
}

namespace {
bool mayBeAbsent(const std::string& key) {
  const auto& optional = keyReaderState().mayBeAbsent;
  return std::find(optional.begin(), optional.end(), key) != optional.end();
}
}  // namespace

void noteMissingKeyword(const std::string& keyword) {
  std::vector<std::string>& missing = keyReaderState().missing;
  const std::string key = trimRight(keyword);
  if (std::find(missing.begin(), missing.end(), key) == missing.end()) missing.push_back(key);
}

void refuseMissingKeywordsAtOnce() { keyReaderState().strict = true; }

void CKKEYS() {
  const KeyReaderState& st = keyReaderState();
  std::vector<std::string> refused;
  for (const std::string& k : st.missing)
    if (!mayBeAbsent(k)) refused.push_back(k);
  if (refused.empty()) return;
  const std::string indent(16, ' ');
  std::vector<std::string> text = {"", std::string(" *** SR CKKEYS: ") +
                                           (refused.size() == 1 ? "KEYWORD MISSING IN THE INPUT FILE"
                                                                : "KEYWORDS MISSING IN THE INPUT FILE")};
  for (const std::string& k : refused) text.push_back(indent + "KEYWORD   : " + k);
  text.push_back(indent + "INPUT FILE: " + trimRight(st.inputFile));
  text.push_back(indent + (st.strict ? "THE RUN ENDS; ITS RESULT FILES HOLD NOTHING OF AN EARLIER RUN"
                                     : "THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED"));
  text.push_back("");
  writeMessage(text);
  EXITRC(2);
}

bool keyValueCut(const std::string& keyword, std::size_t index) {
  const std::string key = trimRight(keyword);
  bool result = false;
  for (const t_key& k : keyReaderState().keys)  // the last occurrence counts, as in READKEYS
    if (k.name == key) result = index < k.longValue.size() && k.longValue[index] != 0;
  return result;
}

std::string firstKeyValue(const std::string& keyword) {
  if (!KEYEXI(keyword)) return std::string();
  // A look at a keyword the run may do without (a warning about a panel value, a file
  // only guarded): no keyword the run reads, so it stays off the list TL_KEYS_ASKED.
  std::vector<std::string>& asked = keyReaderState().asked;
  const std::size_t before = asked.size();
  int irc = 0;
  const std::string value = firstKeyValue(keyword, irc);
  if (asked.size() > before) asked.resize(before);
  return value;
}

std::string firstKeyValue(const std::string& keyword, int& irc) {
  std::vector<std::string> values;
  READKEYS(keyword, values, irc);
  return values.empty() ? std::string() : trimRight(values.front());
}

bool KEYEXI(const std::string& keyword) {
  std::vector<std::string> names;
  int irc = 1;
  READKEYS("*", names, irc);
  if (irc != 0) return false;
  const std::string key = trimRight(keyword);
  for (const std::string& n : names)
    if (n == key) return true;
  return false;
}

}  // namespace tl
