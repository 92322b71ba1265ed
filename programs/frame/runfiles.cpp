#include "runfiles.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "exitrc.h"
#include "files.h"
#include "freefmt.h"
#include "gtfile.h"
#include "keys.h"
#include "platform.h"
#include "resolvedpath.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

// The name as OPNFIL opens it: left-adjusted, references expanded (an unresolved
// reference stays; the open reports it later).
std::string expandedName(const std::string& name) {
  std::string work = trimRight(name);
  LFTADJ(work);
  work = trimRight(work);
  RPLENVAR(0, work);
  return trimRight(work);
}

std::vector<std::string> keywordValues(const std::string& keyword) {
  std::vector<std::string> values;
  if (!KEYEXI(keyword)) return values;
  int irc = 1;
  READKEYS(keyword, values, irc);
  if (irc != 0) values.clear();
  return values;
}

// The system files of every program.
std::vector<FileRow> systemRows() {
  return {inputRow("SYSINP"), resultRow("SYSOUT"), resultRow("SYSERR")};
}

const FileTable*& tableInUse() {
  static const FileTable* table = nullptr;
  return table;
}
std::set<std::string>& runTags() {
  static std::set<std::string> tags;
  return tags;
}
bool& runTagsSet() {
  static bool set = false;
  return set;
}

// A fault of the program itself, not of its input: the message and the end of the run.
[[noreturn]] void internalError(const std::string& headline, const std::vector<std::string>& lines) {
  std::vector<std::string> text = {"", headline};
  for (const std::string& l : lines) text.push_back(std::string(16, ' ') + l);
  text.push_back("");
  writeMessage(text);
  EXITRC(2);
}

[[noreturn]] void refuse(const std::string& fault, const RunFile& result, const std::vector<std::string>& lines) {
  const std::string indent(16, ' ');
  std::vector<std::string> text = {"", " *** SR CKRUNF: " + fault, indent + "RESULT    : " + result.keyword + "  " + result.name};
  for (const std::string& l : lines) text.push_back(indent + l);
  text.push_back("");
  writeMessage(text);
  EXITRC(2);
}

// A name holding a named reference that cannot be resolved names no file the user
// meant (and would be opened under its literal text, or refused only once results are
// emptied): refused naming the keyword and the reference.
void refuseUnresolved(const std::string& role, const RunFile& f) {
  const std::vector<std::string> refs = unresolvedReferences(f.name);
  if (refs.empty()) return;
  const std::string& ref = refs.front();
  std::string reason;
  if (ref.size() > 1 && ref[1] == '{' && ref.back() != '}') {
    reason = "THE BRACE AFTER $ IS NOT CLOSED";
  } else if (!KEYEXI("ENVIRONMENT")) {
    reason = "THE INPUT FILE HAS NO KEYWORD ENVIRONMENT (NAMED REFERENCES ARE EXPANDED FROM IT ONLY)";
  } else {
    const std::string name = ref[1] == '{' ? ref.substr(2, ref.size() - 3) : ref.substr(1);
    reason = "NO NAME " + name + " UNDER THE KEYWORD ENVIRONMENT (NAMED REFERENCES ARE EXPANDED FROM IT ONLY)";
  }
  const std::string indent(16, ' ');
  writeMessage({"", " *** SR CKRUNF: A FILE NAME HOLDS A REFERENCE THAT CANNOT BE RESOLVED",
                indent + role + f.keyword + "  " + f.name, indent + "REFERENCE : " + ref, indent + "REASON    : " + reason,
                ""});
  EXITRC(2);
}

// A result that cannot be written (a folder, no folder, no right to write, a name
// longer than fits) is refused before any file is emptied.
// (The length of the whole name was held to the one rule as the lists were made.)
void checkWritable(const RunFile& r) {
  const std::filesystem::path p(r.name);
  const std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
  const std::size_t part = platform::longestNameIn(dir);
  if (p.filename().string().size() > part)
    refuse("A RESULT FILE NAME IS TOO LONG", r,
           {"REASON    : its last part has " + std::to_string(p.filename().string().size()) + " characters",
            "FITS      : at most " + std::to_string(part) + " characters in the folder " + dir});
  int err = 0;
  if (platform::resultWritable(r.name, err)) return;
  std::string fits = "a file that can be written, in a folder that exists and can be written to";
  refuse("A RESULT FILE CANNOT BE WRITTEN", r, {"REASON    : " + platform::errorText(err), "FITS      : " + fits});
}

}  // namespace

std::size_t longestFileName() { return platform::longestPath(); }

FileRow inputRow(const std::string& keyword, std::vector<std::string> when, int columns,
                 std::vector<std::string> writtenBy) {
  FileRow r;
  r.writtenBy = std::move(writtenBy);
  r.keyword = keyword;
  r.use = FileUse::Input;
  r.when = std::move(when);
  r.columns = columns;
  return r;
}

FileRow resultRow(const std::string& keyword, std::vector<std::string> when) {
  FileRow r;
  r.keyword = keyword;
  r.use = FileUse::Result;
  r.when = std::move(when);
  return r;
}

FileRow mayBeAbsent(FileRow row) {
  row.keywordMayBeAbsent = true;
  return row;
}

FileRow required(FileRow row) {
  row.required = true;
  return row;
}

FileTable::FileTable(std::string program, std::vector<std::string> tags, std::vector<FileRow> rows)
    : program_(std::move(program)), tags_(std::move(tags)) {
  rows_ = systemRows();
  rows_.insert(rows_.end(), rows.begin(), rows.end());
  for (const FileRow& r : rows_) checkTags(std::set<std::string>(r.when.begin(), r.when.end()));
}

void FileTable::checkTags(const std::set<std::string>& tags) const {
  for (const std::string& t : tags) {
    if (std::find(tags_.begin(), tags_.end(), t) != tags_.end()) continue;
    internalError(" *** SR FILETABLE: INTERNAL ERROR: A TAG THAT THE PROGRAM DOES NOT STATE",
                  {"TAG       : " + t, "PROGRAM   : " + program_});
  }
}

void useRunTags(const std::set<std::string>& tags) {
  if (currentFileTable()) currentFileTable()->checkTags(tags);
  runTags() = tags;
  runTagsSet() = true;
}

bool hasFileRow(const std::string& keyword) {
  const FileTable* table = currentFileTable();
  return !table || table->find(keyword) != nullptr;
}

void checkFileRow(const std::string& keyword, const std::string& routine) {
  const FileTable* table = currentFileTable();
  if (!table) return;
  const std::string k = trimRight(keyword);
  const FileRow* row = table->find(k);
  std::string reason;
  if (!row) {
    reason = "NO ROW IN THE PROGRAM'S FILE TABLE";
  } else if (runTagsSet() && !FileTable::active(*row, runTags())) {
    std::string tags;
    for (const std::string& t : runTags()) tags += (tags.empty() ? "" : " ") + t;
    reason = "ROW NOT ACTIVE IN THIS RUN (TAGS " + (tags.empty() ? std::string("NONE") : tags) + ")";
  } else {
    return;
  }
  internalError(" *** SR " + routine + ": INTERNAL ERROR: A FILE OPENED THROUGH A KEYWORD WITHOUT AN ACTIVE ROW",
                {"KEYWORD   : " + k, "PROGRAM   : " + table->program(), "REASON    : " + reason});
}

const FileRow* FileTable::find(const std::string& keyword) const {
  const std::string k = trimRight(keyword);
  for (const FileRow& r : rows_)
    if (r.keyword == k) return &r;
  return nullptr;
}

bool FileTable::active(const FileRow& row, const std::set<std::string>& tags) {
  if (row.when.empty()) return true;
  for (const std::string& t : row.when)
    if (tags.count(t) != 0) return true;
  return false;
}

void useFileTable(const FileTable* table) {
  tableInUse() = table;
  runTags().clear();
  runTagsSet() = false;
}
const FileTable* currentFileTable() { return tableInUse(); }

void RunFiles::keywordFile() {
  std::vector<std::string> v;
  int irc = 1;
  READKEYS("", v, irc);
  // The keyword file is taken by its name as given on the command line.
  if (!v.empty() && !trimRight(v[0]).empty()) {
    std::string name = trimRight(v[0]);
    LFTADJ(name);
    inputs_.push_back({"INPUT FILE", trimRight(name), {}, true});
  }
}

namespace {
// While it lives, the keywords looked at are kept off the list of the keywords the run
// reads (TL_KEYS_ASKED): those of the files a run only guards (another mode's, or every
// mode's before the options are read).
class LookedAtOnly {
 public:
  explicit LookedAtOnly(bool active) : active_(active), size_(keyReaderState().asked.size()) {}
  ~LookedAtOnly() {
    std::vector<std::string>& asked = keyReaderState().asked;
    if (active_ && asked.size() > size_) asked.resize(size_);
  }
  LookedAtOnly(const LookedAtOnly&) = delete;
  LookedAtOnly& operator=(const LookedAtOnly&) = delete;

 private:
  bool active_;
  std::size_t size_;
};
}  // namespace

void RunFiles::input(const FileRow& row, bool read, bool fits, bool demanded) {
  const LookedAtOnly guard(!demanded);
  const std::vector<std::string> writers = read ? std::vector<std::string>() : row.writtenBy;
  const std::vector<std::string> values = keywordValues(row.keyword);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string& value = values[i];
    if (fits) checkFileNameFits(row.keyword, value, "CKRUNF");
    std::string v = trimRight(value);
    LFTADJ(v);
    v = trimRight(v);
    if (v.empty()) continue;
    if (v.front() == '"') {
      // A table row of quoted columns: every column that holds a name.
      for (const FreeItem& it : splitFree(v).items) {
        if (it.null) continue;
        const std::string name = expandedName(it.text);
        if (!name.empty()) inputs_.push_back({row.keyword, name, writers, read});
      }
    } else {
      inputs_.push_back({row.keyword, expandedName(v), writers, read});
    }
  }
  if (row.columns < 2) return;
  for (const std::vector<std::string>& r : gtfileRows(row.keyword, row.columns)) {
    for (std::size_t n = 1; n < r.size(); ++n) {
      const std::string name = expandedName(r[n]);
      // A companion file of another layout: no result of another mode writes it.
      if (!name.empty()) inputs_.push_back({row.keyword + " COLUMN " + std::to_string(n + 1), name, {}, read});
    }
  }
}

void RunFiles::result(const std::string& keyword, std::vector<RunFile>& to) {
  const std::string value = firstKeyValue(keyword);
  if (!value.empty() && &to == &results_) checkFileNameFits(keyword, value, "CKRUNF");
  const std::string name = expandedName(value);
  if (!name.empty()) to.push_back({keyword, name, {}, true});
}

void RunFiles::systemResults(std::vector<RunFile>& to) {
  result("SYSOUT", to);
  if (firstKeyValue("ERRMRG") == "1") return;
  const std::string err = firstKeyValue("SYSERR");
  if (err.empty() || err == "SYSOUT") return;
  // A message file that is the program output file merges the messages into it.
  if (!to.empty() && to.back().keyword == "SYSOUT" && sameRunFile(to.back().name, expandedName(err))) return;
  result("SYSERR", to);
}

RunFiles::RunFiles(const FileTable& table, const std::set<std::string>& tags) : tags_(tags) {
  table.checkTags(tags);
  keywordFile();
  systemResults(results_);
  for (const FileRow& row : table.rows()) {
    if (row.keyword == "SYSOUT" || row.keyword == "SYSERR") continue;
    const bool read = FileTable::active(row, tags);
    if (row.use == FileUse::Input) input(row, read, read, read);
    else if (FileTable::active(row, tags)) result(row.keyword, results_);
  }
}

RunFiles RunFiles::beforeSystemFiles(const FileTable& table) {
  RunFiles f;
  f.everyMode_ = true;
  f.keywordFile();
  f.systemResults(f.results_);
  for (const FileRow& row : table.rows()) {
    if (row.keyword == "SYSOUT" || row.keyword == "SYSERR") continue;
    if (row.use == FileUse::Input) {
      f.input(row, true, false, false);
    } else {
      const LookedAtOnly guard(true);
      f.result(row.keyword, f.others_);
    }
  }
  return f;
}

bool sameRunFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (a.empty() || b.empty()) return false;
  if (platform::isCharacterDevice(a) || platform::isCharacterDevice(b)) return false;
  platform::FileId ia, ib;
  const bool ea = platform::fileIdOf(a, ia), eb = platform::fileIdOf(b, ib);
  if (ea && eb) return ia == ib;
  // A result that does not exist yet (or an input that is missing): the paths of the
  // files a write would make, their links followed also to files not yet there.
  return platform::resolvedPath(a) == platform::resolvedPath(b);
}

void checkReferences(const RunFiles& files) {
  for (const RunFile& out : files.results()) refuseUnresolved("RESULT    : ", out);
  if (files.everyMode()) return;  // which inputs the run reads is not known yet
  for (const RunFile& in : files.inputs())
    if (in.read) refuseUnresolved("INPUT     : ", in);
}

void CKRUNF(const RunFiles& files) {
  const std::vector<RunFile>& results = files.results();
  checkReferences(files);
  for (const RunFile& out : results) checkWritable(out);
  for (const RunFile& out : results)
    for (const RunFile& in : files.inputs())
      if (std::find(in.writtenBy.begin(), in.writtenBy.end(), out.keyword) == in.writtenBy.end() &&
          sameRunFile(out.name, in.name))
        refuse("A RESULT FILE IS A FILE THAT THE RUN READS", out, {"INPUT     : " + in.keyword + "  " + in.name});
  for (std::size_t i = 0; i < results.size(); ++i) {
    for (std::size_t j = i + 1; j < results.size(); ++j)
      if (sameRunFile(results[i].name, results[j].name))
        refuse("TWO RESULTS NAME ONE FILE", results[i],
               {"RESULT    : " + results[j].keyword + "  " + results[j].name});
    for (const RunFile& other : files.otherResults())
      if (sameRunFile(results[i].name, other.name))
        refuse("TWO RESULTS NAME ONE FILE", results[i], {"RESULT    : " + other.keyword + "  " + other.name});
  }
}

void checkRunFiles(const RunFiles& files) {
  CKKEYS();
  CKRUNF(files);
  useRunTags(files.tags());
  std::string path;
  if (!platform::environmentValue("TL_RUN_FILES", path) || path.empty()) return;
  std::ofstream list(path, std::ios::binary);
  for (const RunFile& f : files.inputs()) {
    list << "INPUT  " << f.keyword << "  " << f.name << (f.read ? "" : "  NOT READ");
    for (const std::string& w : f.writtenBy) list << "  MAY BE WRITTEN BY " << w;
    list << "\n";
  }
  for (const RunFile& f : files.results()) list << "RESULT " << f.keyword << "  " << f.name << "\n";
  list.close();
  // Never a silent run: the program output and the message file say why nothing
  // was computed.
  const std::string said = " ### SR CKRUNF: THE RUN ENDS AFTER THE CHECK OF ITS FILES (TL_RUN_FILES IS SET): "
                           "NOTHING COMPUTED, THE FILES ARE LISTED IN " + path;
  writeLine(UNITNR.LUOUT, said);
  if (UNITNR.LUERR != UNITNR.LUOUT) writeLine(UNITNR.LUERR, said);
  EXITRC(0);
}

void checkFileKeywords(const RunFiles& files, const std::set<std::string>& notWritten) {
  // The keywords of the files the run reads and of the results it writes (a blank value
  // names no file): a result keyword left out would leave an earlier run's file in place
  // as if this run had written it.
  if (const FileTable* table = currentFileTable()) {
    for (const FileRow& row : table->rows()) {
      if (row.keyword == "SYSINP" || row.keyword == "SYSOUT" || row.keyword == "SYSERR") continue;
      if (row.keywordMayBeAbsent || !FileTable::active(row, files.tags()) || notWritten.count(row.keyword) != 0)
        continue;
      // Asked for as the run's readers ask: READKEYS reports a missing one.  The
      // list reader (gtfile) asks for the column keywords of a list as well.
      std::vector<std::string> keywords = {row.keyword};
      if (row.use == FileUse::Input)
        for (int n = 2; n <= row.columns; ++n)
          for (const char* part : {"_EXT_COL_", "_PTH_COL_"}) keywords.push_back(row.keyword + part + std::to_string(n));
      for (const std::string& k : keywords) {
        if (KEYEXI(k)) continue;
        std::vector<std::string> values;
        int irc = 0;
        READKEYS(k, values, irc);
      }
    }
  }
  CKKEYS();
}

void checkInputFiles(const RunFiles& files) {
  checkFileKeywords(files);
  const FileTable* table = currentFileTable();
  if (!table) return;
  // The rows whose files the run reads for certain (a row whose reader asks for its
  // keyword where the options need the file is left to that reader).
  std::set<std::string> checked;
  for (const FileRow& row : table->rows()) {
    if (row.use != FileUse::Input || row.keywordMayBeAbsent || row.keyword == "SYSINP" ||
        !FileTable::active(row, files.tags()))
      continue;
    checked.insert(row.keyword);
    if (!row.required) continue;
    std::string name;
    int irc = 0;
    GTFLNA(1, row.keyword, name, irc);
  }
  // Tried without a unit: a file the run holds open already (the JPL ephemeris) stays
  // as it is.
  for (const RunFile& in : files.inputs()) {
    if (!in.read || in.name.empty() || checked.count(in.keyword.substr(0, in.keyword.find(' '))) == 0) continue;
    std::error_code ec;
    int err = 0;
    if (std::filesystem::is_directory(in.name, ec)) {
      err = EISDIR;
    } else {
      errno = 0;
      std::ifstream probe(in.name, std::ios::binary);
      if (!probe) err = errno != 0 ? errno : ENOENT;
    }
    if (err == 0) continue;
    const std::string indent(16, ' ');
    writeMessage({"", " *** SR CKINPF: AN INPUT FILE OF THE RUN CANNOT BE OPENED",
                  indent + "INPUT     : " + in.keyword + "  " + in.name, indent + "REASON    : " + platform::errorText(err),
                  indent + "THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED", ""});
    EXITRC(2);
  }
}

void claimResults(const RunFiles& files, const std::set<std::string>& notWritten) {
  checkFileKeywords(files, notWritten);
  checkReferences(files);
  std::vector<const RunFile*> claim;
  std::vector<std::string> paths;
  for (const RunFile& r : files.results()) {
    if (r.keyword == "SYSOUT" || r.keyword == "SYSERR" || notWritten.count(r.keyword) != 0) continue;
    claim.push_back(&r);
    paths.push_back(r.name);
  }
  int ios = 0;
  const int k = FileUnits::instance().claimAll(paths, ios);
  if (k >= 0) {
    const std::string indent(16, ' ');
    const RunFile& r = *claim[static_cast<std::size_t>(k)];
    const bool held = ios == IOS_LOCKED;
    writeMessage({"",
                  std::string(" *** SR CLMRES: ") +
                      (held ? "A RESULT FILE IS IN USE BY ANOTHER RUN" : "A RESULT FILE CANNOT BE CLAIMED"),
                  indent + "RESULT    : " + r.keyword + "  " + r.name,
                  indent + "REASON    : " +
                      (held ? std::string("FILE IN USE BY ANOTHER RUN")
                            : platform::errorText(FileUnits::instance().lastError())),
                  indent + "THE RUN ENDS BEFORE IT COMPUTES; ITS OTHER RESULT FILES ARE UNCHANGED", ""});
    EXITRC(2);
  }
  refuseMissingKeywordsAtOnce();
}

}  // namespace tl
