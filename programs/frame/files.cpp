#include "files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "exitrc.h"
#include "freefmt.h"
#include "keys.h"
#include "platform.h"
#include "resolvedpath.h"
#include "runfiles.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {

constexpr std::size_t kLine = KEY_LINE_LENGTH;


// Status, form and action words: upper-cased, compared over 20 characters.
std::string openWord(const std::string& w) {
  std::string u = trimRight(w.substr(0, 20));
  UPPERC(u);
  return u;
}

[[noreturn]] void unknownWord(int unit, const std::string& word, const std::string& name) {
  const int lu = 6;  // console, whatever the message unit is
  writeLine(lu, "");
  writeLine(lu, " SR OPNFIL: UNKNOWN KEYWORD    : " + padTo(word, 20));
  writeLine(lu, "            LOGICAL FILENUMBER : " + formatI(unit, 2));
  writeLine(lu, "            FILENAME           : " + padTo(name, kLine));
  writeLine(lu, "");
  EXITRC(2);
}

// The run's input file: the file the keyword reader has read, else the one
// named on the command line.
std::string runInputFile() {
  const KeyReaderState& st = keyReaderState();
  if (!st.firstCall) return st.inputFile;
  std::string name;
  CMDLIN(name);
  return name;
}

// A file opened for writing is never the run's input file nor a file that
// another unit holds (the input of a reader, another result file): writing
// there would destroy it.  Compared by identity, not by spelling.
void guardOutput(int unit, const std::string& work, int holder) {
  const bool isInput = sameFile(work, runInputFile());
  if (!isInput && (holder < 0 || holder == unit)) return;
  const int lu = UNITNR.LUERR;
  const std::string indent(16, ' ');
  writeLine(lu, "");
  writeLine(lu, " *** SR OPNFIL: OUTPUT FILE IS THE INPUT FILE OR A FILE IN USE");
  writeLine(lu, indent + "FILE NAME : " + work);
  writeLine(lu, indent + "FILE UNIT : " + formatI(unit, 6));
  if (isInput) {
    writeLine(lu, indent + "IN USE AS : INPUT FILE");
  } else {
    writeLine(lu, indent + "IN USE ON : " + formatI(holder, 6));
  }
  writeLine(lu, "");
  EXITRC(2);
}

void openWork(int unit, const std::string& work, const std::string& status, const std::string& form,
              const std::string& action, int& iostat) {
  auto& fu = FileUnits::instance();
  OpenSpec spec;
  std::string st = openWord(status);
  if (st == "NEW" || st.empty()) {
    spec.status = "UNKNOWN";
  } else if (st == "UNKNOWN" || st == "SCRATCH" || st == "OLD") {
    spec.status = st;
  } else {
    unknownWord(unit, st, work);
  }
  std::string fo = openWord(form);
  if (fo == "FORMATTED" || fo.empty()) {
    spec.form = UnitForm::Formatted;
  } else if (fo == "UNFORMATTED" || fo == "BINARY") {
    spec.form = UnitForm::Unformatted;
  } else {
    unknownWord(unit, fo, work);
  }
  std::string ac = openWord(action);
  if (ac == "READONLY") {
    spec.readonly = true;
  } else if (!ac.empty()) {
    unknownWord(unit, ac, work);
  }
  if (work.empty() && spec.status != "SCRATCH") {
    iostat = IOS_NOFILE;
    return;
  }
  // A device (/dev/null) may stand for any number of files at once: it is neither
  // guarded nor taken away from a unit that holds it.
  const bool device = !work.empty() && platform::isCharacterDevice(work);
  const int holder = work.empty() || device ? -1 : fu.unitOfFile(work);
  // Opens that create or rewrite a file: status UNKNOWN (also NEW and blank)
  // without READONLY.  An OLD file is opened by the readers.
  spec.output = !spec.readonly && spec.status == "UNKNOWN";
  if (spec.output) guardOutput(unit, work, holder);
  // A file connected to another unit is closed there first, so it is read again
  // from its beginning.
  if (holder >= 0) fu.close(holder);
  // A result file is claimed against other runs and emptied here (IOS_LOCKED when
  // another run writes it); one that cannot be written fails, never falling back
  // to reading only.
  iostat = fu.open(unit, work, spec);
  if (iostat != IOS_OK && ac.empty() && spec.status == "OLD") {
    // A reader without an action word gets the run time's default: read and
    // write, else read only (a write-protected file can still be read).
    OpenSpec ro = spec;
    ro.readonly = true;
    std::error_code ec;
    if (std::filesystem::is_regular_file(work, ec) && fu.open(unit, work, ro) == IOS_OK) iostat = IOS_OK;
  }
}

void reportReference(int mode, const std::string& message) {
  if (mode != 1 && mode != 2) return;
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, std::string(mode == 2 ? " *** SR RPLENVAR: " : " ### SR RPLENVAR: ") + message);
  writeLine(lu, "");
  if (mode == 2) EXITRC(2);
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  // Either not there yet: the files a write would make, links followed.
  return platform::resolvedPath(a) == platform::resolvedPath(b);
}

EnvironmentTable& environmentTable() {
  static EnvironmentTable table;
  return table;
}

void resetEnvironmentTable() { environmentTable() = EnvironmentTable(); }

void checkFileNameFits(const std::string& keyword, const std::string& value, const std::string& routine) {
  std::string expanded = trimRight(value);
  LFTADJ(expanded);
  expanded = trimRight(expanded);
  if (!expanded.empty()) RPLENVAR(0, expanded);
  const std::size_t longest = longestFileName();
  if (expanded.size() <= longest) return;
  const int lu = UNITNR.LUERR;
  const std::string indent(16, ' ');
  writeLine(lu, "");
  writeLine(lu, " *** SR " + routine + ": File name too long");
  writeLine(lu, indent + "Keyword:  " + trimRight(keyword));
  writeLine(lu, indent + "File name: " + expanded);
  writeLine(lu, indent + "Maximum:  " + std::to_string(longest) + " characters, named references expanded (" +
                    std::to_string(expanded.size()) + " given)");
  writeLine(lu, "");
  EXITRC(2);
}

namespace {
// With TL_FILE_KEYWORDS=FILE in the environment, the file keywords the process took
// names from are written to FILE when it ends, one a line with the name: what the run
// opened through its keywords.
void writeFileKeywords() {
  std::string path;
  if (!platform::environmentValue("TL_FILE_KEYWORDS", path) || path.empty()) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const FileKeywordUse& u : fileKeywordsUsed()) out << u.keyword << "  " << u.name << "\n";
}
}  // namespace

void recordFileKeyword(const std::string& keyword, const std::string& name) {
  // The list first, so that it outlives the handler that writes it at the end.
  fileKeywordsUsed();
  static const bool registered = [] {
    std::string path;
    return platform::environmentValue("TL_FILE_KEYWORDS", path) && !path.empty() &&
           std::atexit(writeFileKeywords) == 0;
  }();
  (void)registered;
  std::string work = trimRight(name);
  LFTADJ(work);
  work = trimRight(work);
  for (const FileKeywordUse& u : fileKeywordsUsed())
    if (u.keyword == trimRight(keyword) && u.name == work) return;
  fileKeywordsUsed().push_back({trimRight(keyword), work});
}

void GTFLNA(int flag, const std::string& keyword, std::string& name, int& irc) {
  if (trimRight(keyword) == "DEFNAM") return;
  checkFileRow(keyword, "GTFLNA");
  name.clear();
  if (flag == 1 || KEYEXI(keyword)) {
    std::vector<std::string> values;
    int rc = 1;
    READKEYS(keyword, values, rc);
    if (!values.empty()) {
      // A name longer than the system takes would open a file the user never named (and
      // a result written there would be lost to them): refused, never cut.
      checkFileNameFits(keyword, values[0], "GTFLNA");
      name = trimRight(values[0]);
    }
  }
  // The name with its named references expanded, so that messages show the real
  // path; a reference that cannot be resolved is left for the open to report.
  if (!trimRight(name).empty()) {
    RPLENVAR(0, name);
    recordFileKeyword(keyword, name);
  }
  if (trimRight(name).empty()) {
    name.clear();
    irc = 1;
    if (flag == 1) {
      // A keyword missing from the input file is named as missing (READKEYS has
      // reported it); a blank name is this message's own.
      CKKEYS();
      const int lu = UNITNR.LUERR;
      writeLine(lu, "");
      writeLine(lu, " *** SR GTFLNA: File name not found or blank");
      writeLine(lu, std::string(16, ' ') + "Keyword:  " + trimRight(keyword));
      writeLine(lu, "");
      EXITRC(2);
    }
  } else {
    irc = 0;
  }
}

namespace {
// RPLENVAR's work; UNRESOLVED (when given) receives each reference left as it stands
// because it cannot be resolved, as written.
void expandReferences(int mode, std::string& text, std::vector<std::string>* unresolved) {
  text = trimRight(text);
  std::size_t i = 0;  // 0-based scan position
  while (i + 1 < text.size()) {
    std::size_t dollar = text.find('$', i);
    if (dollar == std::string::npos) break;
    EnvironmentTable& env = environmentTable();
    if (!env.read) {
      env.read = true;
      int irc = 1;
      READKEYS("ENVIRONMENT", env.values, irc);
      if (irc != 0) env.values.clear();
    }
    std::string name;
    std::size_t end;  // last character of the reference
    if (dollar + 1 < text.size() && text[dollar + 1] == '{') {
      std::size_t close = text.find('}', dollar + 1);
      if (close == std::string::npos) {
        if (unresolved) unresolved->push_back(text.substr(dollar));
        reportReference(mode, "\"}\" is missing in: " + trimRight(text));
        i = dollar + 2;
        continue;
      }
      name = text.substr(dollar + 2, close - dollar - 2);
      end = close;
    } else {
      name = dollar + 1 < text.size() ? text.substr(dollar + 1, 1) : std::string();
      end = dollar + 1;
    }
    if (trimRight(name).empty()) {
      i = end + 1;
      continue;
    }
    bool found = false;
    std::string value;
    for (const std::string& line : env.values) {
      FreeItems it = splitFree(line, 2);
      if (it.items.size() < 2 && !it.slash) continue;
      std::string n = it.items.empty() ? std::string() : it.items[0].text;
      if (trimRight(n.substr(0, kLine)) == trimRight(name)) {
        value = it.items.size() >= 2 && !it.items[1].null ? trimRight(it.items[1].text) : std::string();
        found = true;
        break;
      }
    }
    if (!found) {
      if (unresolved) unresolved->push_back(text.substr(dollar, end + 1 - dollar));
      reportReference(mode, "Variable " + trimRight(name) + " not resolved in: " + trimRight(text));
      i = end + 1;
      continue;
    }
    std::string after = end + 1 < text.size() ? trimRight(text.substr(end + 1)) : std::string();
    text = trimRight(text.substr(0, dollar) + value + after);
    i = dollar + value.size();
  }
}
}  // namespace

void RPLENVAR(int mode, std::string& text) { expandReferences(mode, text, nullptr); }

std::vector<std::string> unresolvedReferences(const std::string& text) {
  std::string work = text;
  std::vector<std::string> out;
  expandReferences(0, work, &out);
  return out;
}

UnitInquiry inqFile(int unit) {
  UnitInquiry q;
  q.name = FileUnits::instance().fileName(unit);
  q.open = FileUnits::instance().isOpen(unit);
  return q;
}

FileInquiry inqFile(const std::string& name) {
  FileInquiry q;
  std::string work = trimRight(name);
  LFTADJ(work);
  work = trimRight(work);
  RPLENVAR(2, work);
  if (work.empty()) return q;
  std::error_code ec;
  q.exists = std::filesystem::exists(work, ec);
  q.unit = FileUnits::instance().unitOfFile(work);
  q.open = q.unit >= 0;
  return q;
}

void OPNFIL(int unit, const std::string& name, const std::string& status, const std::string& form,
            const std::string& action, const std::string& spare, int& iostat) {
  std::string work = trimRight(name);
  LFTADJ(work);
  work = trimRight(work);
  RPLENVAR(2, work);
  // A name a keyword gave is opened only through that keyword's row.
  const std::string keyword = keywordOfFile(work);
  if (!keyword.empty()) checkFileRow(keyword, "OPNFIL");
  openWork(unit, work, status, form, action, iostat);
}

void openFileUnexpanded(int unit, const std::string& name, const std::string& status,
                        const std::string& form, const std::string& action, int& iostat) {
  std::string work = trimRight(name);
  LFTADJ(work);
  openWork(unit, trimRight(work), status, form, action, iostat);
}

void OPNERR(int lfnerr, int unit, int iostat, const std::string& name, const std::string& routine) {
  const int rest = iostat % 256;
  if (rest == 0) return;
  const int lu = lfnerr == 0 ? 6 : lfnerr;
  std::string r = trimRight(routine).substr(0, 10);
  const std::string indent(16, ' ');
  writeLine(lu, "");
  writeLine(lu, " *** SR OPNERR: OPEN FAILED");
  writeLine(lu, indent + "FILE NAME : " + trimRight(name));
  writeLine(lu, indent + "PGM./SUBR.: " + std::string(10 - r.size(), ' ') + r);
  writeLine(lu, indent + "IOSTAT    : " + formatI(rest, 6));
  writeLine(lu, indent + "FILE UNIT : " + formatI(unit, 6));
  // The keyword that named the file, and why the system refused it.
  const std::string keyword = keywordOfFile(name);
  if (!keyword.empty()) writeLine(lu, indent + "KEYWORD   : " + keyword);
  if (iostat == IOS_LOCKED) {
    writeLine(lu, indent + "REASON    : FILE IN USE BY ANOTHER RUN");
  } else {
    const int err = FileUnits::instance().lastError();
    if (err != 0) writeLine(lu, indent + "REASON    : " + platform::errorText(err));
  }
  writeLine(lu, "");
  EXITRC(2);
}

}  // namespace tl
