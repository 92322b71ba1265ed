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

// The keywords the system files are named by: a fault in one of them cannot wait
// until those files are open.
bool namesSystemFiles(const std::string& keyword) {
  for (const char* k : {"SYSINP", "SYSOUT", "SYSERR", "ERRMRG", "SYSODEF", "ENVIRONMENT"})
    if (keyword == k) return true;
  return false;
}

// A fault of the input file: the report LINES, then the end of the run (through ALCERR
// when SIZE >= 0: a value list that cannot be made).  While the system files are being
// opened the first fault is told on the console and held back (raiseReaderRefusal);
// the reading goes on, so that the program output and message file are found.
void fault(const std::vector<std::string>& lines, const std::string& keyword, long size = -1) {
  KeyReaderState& st = keyReaderState();
  const bool systemFiles = namesSystemFiles(keyword);
  if (st.deferRefusals && !st.refusal.empty() && !systemFiles) return;  // the first fault is reported
  if (st.deferRefusals && !systemFiles) {
    st.refusal = lines;
    st.refusalSize = size;
    for (const std::string& l : lines) writeLine(6, l);
    return;
  }
  for (const std::string& l : lines) writeLine(UNITNR.LUERR, l);
  if (size >= 0) ALCERR(1, "keys(ikey)%value", {size}, "readkeys");
  EXITRC(2);
}

// A keyword line whose name or count cannot be read: the input file and the line with
// its number LINENUMBER, in the layout of the reader's other refusals.
void decodingError(const std::string& line, long lineNumber) {
  // The name as far as it can be read (a fault of a system file's keyword is not held back).
  const FreeItems it = splitFree(line, 1);
  const std::string indent(18, ' ');
  fault({"", " *** SR READKEYS: Error decoding keyword line", indent + "panel: " + trimRight(keyReaderState().inputFile),
         indent + "line " + std::to_string(lineNumber) + ": " + trimRight(line), ""},
        it.items.empty() ? std::string() : it.items[0].text);
}

// A keyword line whose count announces more value lines than the file can hold: most
// often a value line taken for a keyword line (a keyword of count 1 followed by a
// second value), so the keyword line before it is named too.  ALCERR follows.
void countBeyondFile(const std::string& name, const std::string& line, const std::string& previous, long count) {
  std::vector<std::string> lines = {"", " *** SR READKEYS: Value count beyond the lines of the file",
                                    "                  panel: " + trimRight(keyReaderState().inputFile),
                                    "                  line : " + trimRight(line)};
  if (!previous.empty()) lines.push_back("                  after keyword: " + previous);
  fault(lines, name, count);
}

bool isEof(const std::string& line) { return line.compare(0, 3, "EOF") == 0; }

// The lines of a refused keyword block: the keyword, the input file, the line and its
// number; then the run ends.
void refuseBlock(const std::string& headline, const std::string& name, const std::string& line, long lineNumber,
                 const std::string& detail = "") {
  const std::string indent(18, ' ');
  std::vector<std::string> lines = {"", " *** SR READKEYS: " + headline, indent + "keyword: " + name,
                                    indent + "panel: " + trimRight(keyReaderState().inputFile),
                                    indent + "line " + std::to_string(lineNumber) + ": " + trimRight(line)};
  if (!detail.empty()) lines.push_back(indent + detail);
  lines.push_back("");
  fault(lines, name);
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

bool whiteSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The text from its first character that is not white space (blanks, tabs).
std::string leftAdjusted(const std::string& text) {
  std::size_t n = 0;
  while (n < text.size() && whiteSpace(text[n])) ++n;
  return text.substr(n);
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
    // An editor's byte-order mark (UTF-8) before the first line.
    if (FileUnits::instance().lineNumber(unit) == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    // The line keeps its first 255 characters (columns of the line as it stands).
    whole = line;
    line = line.substr(0, kLine);
    if (option == 1) {
      line = leftAdjusted(line);
      whole = leftAdjusted(whole);
    }
    whole = trimRight(whole);
    line = trimRight(line);
    // A line of white space only is empty.
    if (leftAdjusted(line).empty() || line[0] == '#' || line[0] == '!' || line[0] == '*') continue;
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

// Name and count of a keyword line; false (after the decoding error) when they cannot be read.
// LINENUMBER: the line's number in the file.
bool decodeKeywordLine(const std::string& line, std::string& name, long long& count, long lineNumber) {
  FreeItems it = splitFree(line, 2);
  if (it.items.size() < 2 || it.items[0].null || !freeInteger(it.items[1], count)) {
    decodingError(line, lineNumber);
    return false;
  }
  name = it.items[0].text;
  return true;
}

// A value the line LINE (cut at column 255; WHOLE: uncut) does not hold whole: its quote
// not closed, or going on beyond column 255 (even where the line's first 255 characters
// hold no value at all).  Refused (fault) and true; false for a value read whole.
bool valueAtFault(const std::string& name, const std::string& line, const std::string& whole, bool keywordLine,
                  long lineNumber) {
  if (quoteOpen(whole, keywordLine)) {
    refuseBlock("Value not closed by its quote", name, line, lineNumber);
    return true;
  }
  if (whole != line && valueOfLine(whole, keywordLine) != valueOfLine(line, keywordLine)) {
    refuseBlock("Value beyond column " + std::to_string(kLine) + " of its line", name, line + "...", lineNumber,
                "maximum: " + std::to_string(kLine) + " characters a line, keyword and quotes included");
    return true;
  }
  return false;
}

void readInputFile(const std::string& fileName) {
  KeyReaderState& st = keyReaderState();
  st.inputFile = cut(fileName, kLine);
  const int lu = UNITNR.LU999;
  int ios = 0;
  openFileUnexpanded(lu, st.inputFile, "OLD", "FORMATTED", "READONLY", ios);
  OPNERR(UNITNR.LUERR, lu, ios, st.inputFile, "readkeys");

  // First pass: count and check the keyword lines.  (A line that cannot be decoded
  // is passed over only while a fault is held back; the second pass does the same.)
  const long long maxValues = maxValueCount(lu);
  std::size_t nkeys = 0;
  for (std::string line = RDLINE(lu, 1); !isEof(line); line = RDLINE(lu, 1)) {
    std::string name;
    long long n = 0;
    if (!decodeKeywordLine(line, name, n, FileUnits::instance().lineNumber(lu))) continue;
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

  // Second pass: names and values.  A keyword whose block is at fault (while the fault
  // is held back) keeps blank values: nothing is taken from it.
  FileUnits::instance().rewind(lu);
  std::string whole;
  for (std::string line = readSignificantLine(lu, 1, whole); !isEof(line);
       line = readSignificantLine(lu, 1, whole)) {
    std::string name;
    long long n = 0;
    if (!decodeKeywordLine(line, name, n, FileUnits::instance().lineNumber(lu))) continue;
    t_key key;
    key.name = cut(name, kName);
    key.line = FileUnits::instance().lineNumber(lu);
    std::size_t size = n == 0 ? 1 : (n > 0 ? static_cast<std::size_t>(n) : 0);
    if (n > maxValues) {
      countBeyondFile(key.name, line, keys.empty() ? std::string() : keys.back().name, static_cast<long>(n));
      break;  // the rest of the file belongs to this block
    }
    try {
      key.value.assign(size, std::string());
    } catch (const std::bad_alloc&) {
      ALCERR(1, "keys(ikey)%value", {static_cast<long>(n)}, "readkeys");
    }
    bool atFault = false;
    int first = 0;
    const long keyLine = FileUnits::instance().lineNumber(lu);
    if (n == 1) {
      atFault = valueAtFault(key.name, line, whole, true, keyLine);
      if (!atFault) {
        // A count of 1 with nothing behind it has no value to read.
        const FreeItems it = splitFree(line, 3);
        if (CNTCHR("\"", line, first) <= 2 && it.items.size() < 3 && !it.slash) {
          decodingError(line, keyLine);
          continue;
        }
        key.value[0] = cut(valueOfLine(line, true), kLine);
      }
    } else if (n >= 2) {
      for (long long i = 0; i < n && !atFault; ++i) {
        std::string wholeValue;
        bool ended = false;
        const std::string v = readSignificantLine(lu, 1, wholeValue, &ended);
        // The file ends before the block does: the block was cut short.
        if (ended) {
          refuseBlock("Keyword block cut short by the end of the file", key.name, line, keyLine,
                      "values announced: " + std::to_string(n) + ", found: " + std::to_string(i));
          atFault = true;
          break;
        }
        const long valueLine = FileUnits::instance().lineNumber(lu);
        key.value[static_cast<std::size_t>(i)] = cut(valueOfLine(v, false), kLine);
        // (The block's other value lines are read all the same: they are no keyword lines.)
        if (valueAtFault(key.name, v, wholeValue, false, valueLine)) {
          atFault = true;
          for (++i; i < n; ++i) readSignificantLine(lu, 1, wholeValue);
        }
      }
    }
    if (atFault) {
      for (auto& v : key.value) v.clear();
    } else if (n >= 1) {
      for (auto& v : key.value) unframe(v);
    }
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

namespace {
// A keyword given in several blocks: its last block is used.  Said once a keyword,
// with the line of every block, so that a value typed twice is not used unseen.
void repeatedKeyword(const std::string& key, const std::vector<long>& lines) {
  if (keyReaderState().onlyLooking) return;
  std::vector<std::string>& warned = keyReaderState().repeatedWarned;
  if (std::find(warned.begin(), warned.end(), key) != warned.end()) return;
  warned.push_back(key);
  std::string list;
  for (std::size_t i = 0; i < lines.size(); ++i)
    list += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
  const std::string indent(18, ' ');
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " ### SR READKEYS: Keyword \"" + key + "\" given " + std::to_string(lines.size()) +
                    " times; the value of its last block is used.");
  writeLine(lu, indent + "panel: " + trimRight(keyReaderState().inputFile));
  writeLine(lu, indent + "lines: " + list);
  writeLine(lu, "");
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
  std::vector<long> lines;
  for (const t_key& k : st.keys) {
    if (k.name == key) {
      irc = 0;
      keyValue = k.value;
      lines.push_back(k.line);
    }
  }
  if (lines.size() > 1) repeatedKeyword(key, lines);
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

void raiseReaderRefusal() {
  KeyReaderState& st = keyReaderState();
  st.deferRefusals = false;
  if (st.refusal.empty()) return;
  // The console has the report already (fault); the message file has it, and so has a
  // separate program output (ERRMRG 0), which holds nothing else of the run.
  if (UNITNR.LUERR != 6)
    for (const std::string& l : st.refusal) writeLine(UNITNR.LUERR, l);
  if (UNITNR.LUOUT != 6 && UNITNR.LUOUT != UNITNR.LUERR)
    for (const std::string& l : st.refusal) writeLine(UNITNR.LUOUT, l);
  if (st.refusalSize >= 0) ALCERR(1, "keys(ikey)%value", {st.refusalSize}, "readkeys");
  EXITRC(2);
}

std::string firstKeyValue(const std::string& keyword) {
  if (!KEYEXI(keyword)) return std::string();
  // A look at a keyword the run may do without (a warning about a panel value, a file
  // only guarded): no keyword the run reads, so it stays off the list TL_KEYS_ASKED.
  std::vector<std::string>& asked = keyReaderState().asked;
  const std::size_t before = asked.size();
  int irc = 0;
  keyReaderState().onlyLooking = true;
  const std::string value = firstKeyValue(keyword, irc);
  keyReaderState().onlyLooking = false;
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
