#include "units.h"

#include <limits>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "exitrc.h"
#include "platform.h"
#include "textutil.h"
#include "unitnr.h"

namespace tl {

std::string failureReason(int err);

struct FileUnits::Unit {
  std::string name;
  OpenSpec spec;
  std::fstream stream;
  bool writing = false;          // a write happened since the last positioning
  std::streampos lastRecord = 0; // start of the last record read (for backspace)
  long lineNumber = 0;           // formatted records read since the start of the file
  bool lastUnended = false;      // the last record read ended with the file, not a line end
};

// A result file of this run: its identity and the descriptor that holds its lock.
struct FileUnits::Claim {
  platform::FileId id;
  int fd = -1;
};

FileUnits::FileUnits() : in_(&std::cin), out_(&std::cout) {}
FileUnits::~FileUnits() { releaseClaims(); }

FileUnits& FileUnits::instance() {
  static FileUnits table;
  return table;
}

FileUnits::Unit* FileUnits::find(int unit) {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : it->second.get();
}

// Claims the result file PATH for this run: locked against other runs (a file this run
// has claimed before keeps its lock) and emptied.
int FileUnits::claim(const std::string& path) {
  platform::FileId id;
  int err = 0;
  if (platform::fileIdOf(path, id)) {
    for (const Claim& c : claims_) {
      if (!(c.id == id)) continue;
      if (platform::emptyFile(c.fd, err)) return IOS_OK;
      lastError_ = err;
      return IOS_OPEN;
    }
  }
  int fd = -1;
  switch (platform::claimForWriting(path, fd, id, err)) {
    case platform::WriteClaim::Taken:
      claims_.push_back({id, fd});
      if (platform::emptyFile(fd, err)) return IOS_OK;
      lastError_ = err;
      return IOS_OPEN;
    case platform::WriteClaim::Held:
      lastError_ = EWOULDBLOCK;
      return IOS_LOCKED;
    case platform::WriteClaim::NotRegular:
      return IOS_OK;
    case platform::WriteClaim::Failed:
      break;
  }
  lastError_ = err;
  return IOS_OPEN;
}

bool FileUnits::claimed(const std::string& path) const {
  platform::FileId id;
  if (!platform::fileIdOf(path, id)) return false;
  for (const Claim& c : claims_)
    if (c.id == id) return true;
  return false;
}

int FileUnits::claimAll(const std::vector<std::string>& paths, int& ios) {
  ios = IOS_OK;
  lastError_ = 0;
  struct Taken {
    std::size_t claim;  // index in claims_
    bool made;          // the file did not exist before
    std::string path;
  };
  std::vector<Taken> taken;
  auto giveUp = [&]() {
    for (auto t = taken.rbegin(); t != taken.rend(); ++t) {
      platform::releaseWriteLock(claims_[t->claim].fd);
      claims_.erase(claims_.begin() + static_cast<std::ptrdiff_t>(t->claim));
      std::error_code ec;
      if (t->made) std::filesystem::remove(t->path, ec);
    }
  };
  for (std::size_t k = 0; k < paths.size(); ++k) {
    if (claimed(paths[k])) continue;
    std::error_code ec;
    const bool existed = std::filesystem::exists(paths[k], ec);
    int fd = -1, err = 0;
    platform::FileId id;
    switch (platform::claimForWriting(paths[k], fd, id, err)) {
      case platform::WriteClaim::Taken:
        claims_.push_back({id, fd});
        taken.push_back({claims_.size() - 1, !existed, paths[k]});
        continue;
      case platform::WriteClaim::NotRegular:
        continue;
      case platform::WriteClaim::Held:
        giveUp();
        lastError_ = EWOULDBLOCK;
        ios = IOS_LOCKED;
        return static_cast<int>(k);
      case platform::WriteClaim::Failed:
        giveUp();
        lastError_ = err;
        ios = IOS_OPEN;
        return static_cast<int>(k);
    }
  }
  // Every lock is held: now the earlier results go.
  for (std::size_t k = 0; k < taken.size(); ++k) {
    int err = 0;
    if (platform::emptyFile(claims_[taken[k].claim].fd, err)) continue;
    lastError_ = err;
    ios = IOS_OPEN;
    for (std::size_t i = 0; i < paths.size(); ++i)
      if (paths[i] == taken[k].path) return static_cast<int>(i);
    return 0;
  }
  return -1;
}

void FileUnits::releaseClaims() {
  for (const Claim& c : claims_) platform::releaseWriteLock(c.fd);
  claims_.clear();
}

int FileUnits::open(int unit, const std::string& name, const OpenSpec& spec) {
  close(unit);
  lastError_ = 0;
  namespace fs = std::filesystem;
  auto u = std::make_unique<Unit>();
  u->spec = spec;
  std::string path = name;
  if (spec.status == "SCRATCH") {
    char tmpl[] = "/tmp/tl_scratchXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) return IOS_OPEN;
    ::close(fd);
    path = tmpl;
  }
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    lastError_ = EISDIR;
    return IOS_OPEN;
  }
  const bool output = spec.output && !spec.readonly && spec.status != "SCRATCH";
  if (spec.status == "OLD" && !fs::exists(path, ec)) {
    lastError_ = ENOENT;
    return IOS_NOFILE;
  }
  if (output) {
    // Locked and emptied before anything is written; created when absent.
    const int ios = claim(path);
    if (ios != IOS_OK) return ios;
  }
  bool exists = fs::exists(path, ec);
  std::ios::openmode mode = std::ios::binary | std::ios::in;
  if (!spec.readonly) mode |= std::ios::out;
  if (!exists) {
    if (spec.readonly) {
      lastError_ = ENOENT;
      return IOS_NOFILE;
    }
    errno = 0;
    std::ofstream create(path, std::ios::binary);
    if (!create) {
      lastError_ = errno;
      return IOS_OPEN;
    }
  }
  errno = 0;
  u->stream.open(path, mode);
  if (!u->stream.is_open()) {
    lastError_ = errno;
    return IOS_OPEN;
  }
  u->name = spec.status == "SCRATCH" ? path : name;
  // A result file starts empty: the first write needs no cutting.
  u->writing = output;
  units_[unit] = std::move(u);
  return IOS_OK;
}

// Disconnects UNIT (its file's name in NAME); false when the data could not be written
// out.  The claim of a deleted file is given up after the file is gone.
bool FileUnits::disconnect(int unit, bool deleteFile, std::string& name) {
  auto it = units_.find(unit);
  if (it == units_.end()) return true;
  Unit& u = *it->second;
  name = u.name;
  bool ok = true;
  if (u.stream.is_open()) {
    u.stream.clear();  // a read at the end of the file leaves the stream failed
    errno = 0;
    u.stream.close();
    if (u.stream.fail()) {
      ok = false;
      lastError_ = errno;
    }
  }
  const bool remove = deleteFile || u.spec.status == "SCRATCH";
  units_.erase(it);
  if (remove) {
    namespace fs = std::filesystem;
    std::error_code ec;
    platform::FileId id;
    const bool known = platform::fileIdOf(name, id);
    // Only files are deleted, never a device named as a result (/dev/null).
    const fs::file_type type = fs::symlink_status(name, ec).type();
    if (type == fs::file_type::regular || type == fs::file_type::symlink) fs::remove(name, ec);
    for (auto c = claims_.begin(); known && c != claims_.end(); ++c) {
      if (!(c->id == id)) continue;
      platform::releaseWriteLock(c->fd);
      claims_.erase(c);
      break;
    }
  }
  return ok;
}

bool FileUnits::tryClose(int unit, bool deleteFile) {
  std::string name;
  return disconnect(unit, deleteFile, name);
}

void FileUnits::close(int unit, bool deleteFile) {
  std::string name;
  if (!disconnect(unit, deleteFile, name)) failed(unit, name, "CLOSE");
}

bool FileUnits::isOpen(int unit) const { return units_.count(unit) != 0; }

bool FileUnits::good(int unit) const {
  auto it = units_.find(unit);
  return it != units_.end() && !it->second->stream.bad() && !it->second->stream.fail();
}

std::string FileUnits::fileName(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? std::string() : it->second->name;
}

int FileUnits::unitOfFile(const std::string& name) const {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& [n, u] : units_) {
    if (u->name == name) return n;
    if (fs::exists(name, ec) && fs::exists(u->name, ec) && fs::equivalent(name, u->name, ec)) return n;
  }
  return -1;
}

std::vector<int> FileUnits::openUnits() const {
  std::vector<int> list;
  for (const auto& entry : units_) list.push_back(entry.first);
  return list;
}

void FileUnits::rewind(int unit) {
  if (Unit* u = find(unit)) {
    u->stream.clear();
    u->stream.seekg(0);
    u->stream.seekp(0);
    u->lineNumber = 0;
    u->writing = false;
  }
}

bool FileUnits::closeRange(int first, int last) {
  bool ok = true;
  auto closeOne = [&](int n) {
    std::string name;
    if (disconnect(n, false, name)) return;
    WRTERR(n, name, "CLOSE", lastError_);
    ok = false;
  };
  // The message unit last, so that it can take the report of another unit's failure.
  const int messageUnit = UNITNR.LUERR;
  for (int n : openUnits())
    if (n >= first && n <= last && n != messageUnit) closeOne(n);
  if (messageUnit >= first && messageUnit <= last) closeOne(messageUnit);
  return ok;
}

// A sequential write after reading truncates the file at the current position,
// as a Fortran sequential write does.
bool FileUnits::startWriting(Unit& u) {
  if (u.writing) return true;
  std::fstream& s = u.stream;
  s.clear();
  std::streampos pos = s.tellg();
  if (pos < 0) pos = 0;
  s.close();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_regular_file(u.name, ec)) {
    fs::resize_file(u.name, static_cast<std::uintmax_t>(pos), ec);
    if (ec) {
      lastError_ = ec.value();
      return false;
    }
  }
  errno = 0;
  s.open(u.name, std::ios::binary | std::ios::in | std::ios::out);
  if (!s.is_open()) {
    lastError_ = errno;
    return false;
  }
  s.seekp(pos);
  u.writing = true;
  return true;
}

namespace {

// A test of how a run that dies looks stops the program at a chosen write: with
// TL_KILL_AT_WRITE=ENDING:N in the environment, the process kills itself (SIGKILL, as
// a kill from outside, with no handler or flush of its own) before it writes the N-th
// record (N from 1) to a file whose name ends with ENDING.  Read once per process.
struct KillAtWrite {
  std::string ending;
  long at = 0, count = 0;
  KillAtWrite() {
    std::string v;
    if (!platform::environmentValue("TL_KILL_AT_WRITE", v)) return;
    const std::size_t colon = v.rfind(':');
    if (colon == std::string::npos || colon == 0) return;
    char* end = nullptr;
    const long n = std::strtol(v.c_str() + colon + 1, &end, 10);
    if (end == v.c_str() + colon + 1 || *end != '\0' || n < 1) return;
    ending = v.substr(0, colon);
    at = n;
  }
  void before(const std::string& name) {
    if (at == 0 || name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
      return;
    if (++count == at) std::raise(SIGKILL);
  }
};

KillAtWrite& killAtWrite() {
  static KillAtWrite k;
  return k;
}

}  // namespace

bool FileUnits::tryWriteLine(int unit, const std::string& record) {
  Unit* u = find(unit);
  if (u) killAtWrite().before(u->name);
  if (!u) {
    if (unit == 6 || unit == 5) {
      if (consoleLost_) return true;  // reported once; the run goes on without it
      errno = 0;
      (*out_) << record << '\n';
      out_->flush();
      if (*out_) return true;
      lastError_ = errno;
      if (consoleEssential_) return false;
      // The result files do not depend on the console: the loss is noted on the
      // message unit (the standard error stream when that is the console) and the
      // run goes on.
      consoleLost_ = true;
      const std::string indent(16, ' ');
      writeMessage({"", " ### SR WRTERR: WRITE FAILED", indent + "FILE NAME : STANDARD OUTPUT",
                    indent + "FILE UNIT : " + formatI(6, 6), indent + "REASON    : " + failureReason(lastError_),
                    indent + "THE CONSOLE OUTPUT IS LOST; THE RUN GOES ON", ""},
                   6);
      return true;
    }
    OpenSpec spec;
    spec.output = true;
    if (open(unit, "fort." + std::to_string(unit), spec) != IOS_OK) return false;
    u = find(unit);
  }
  if (u->spec.readonly) {
    lastError_ = EBADF;
    return false;
  }
  if (!startWriting(*u)) return false;
  errno = 0;
  u->stream << record << '\n';
  u->stream.flush();
  if (u->stream) return true;
  lastError_ = errno;
  return false;
}

void FileUnits::writeLine(int unit, const std::string& record) {
  if (tryWriteLine(unit, record)) return;
  Unit* u = find(unit);
  failed(unit, u ? u->name : (unit == 5 || unit == 6 ? std::string() : "fort." + std::to_string(unit)), "WRITE");
}

// Reports the failed ACTION on UNIT and ends the run; the unit is given up without
// writing anything more to it.
void FileUnits::failed(int unit, std::string name, const char* action) {
  const int err = lastError_;
  auto it = units_.find(unit);
  if (it != units_.end()) units_.erase(it);
  WRTERR(unit, name, action, err);
  EXITRC(2);
}

namespace {

// Reads one text record of at most MAX_RECORD_LENGTH characters (a trailing '\r'
// removed) from IN into RECORD.  0: a record; 1: end of file (or a failed read);
// 2: the record goes on beyond the maximum (IN stands inside it).
int readBounded(std::istream& in, std::string& record) {
  record.assign(MAX_RECORD_LENGTH + 2, '\0');
  in.getline(record.data(), static_cast<std::streamsize>(MAX_RECORD_LENGTH + 2));
  const auto got = static_cast<std::size_t>(in.gcount());
  if (in.fail()) {
    record.resize(got);
    // Nothing at all: the end of the file.  Else the buffer filled up before the
    // end of the line.
    return got == 0 ? 1 : 2;
  }
  // GOT counts the line's end when one was found (the file did not end first).
  record.resize(in.eof() ? got : got - 1);
  if (!record.empty() && record.back() == '\r') record.pop_back();
  return record.size() > MAX_RECORD_LENGTH ? 2 : 0;
}

}  // namespace

void FileUnits::recordTooLong(int unit, std::string name, long line) {
  const std::string indent(16, ' ');
  // The unit is given up first: nothing more is read from it.
  auto it = units_.find(unit);
  if (it != units_.end()) units_.erase(it);
  writeMessage({"", " *** SR RDREC: RECORD TOO LONG, NOT A FILE OF THIS LAYOUT",
                indent + "FILE NAME : " + (name.empty() ? std::string("STANDARD INPUT") : name),
                indent + "LINE      : " + std::to_string(line),
                indent + "MAXIMUM   : " + std::to_string(MAX_RECORD_LENGTH) + " CHARACTERS", ""},
               unit);
  EXITRC(2);
}

bool FileUnits::readLine(int unit, std::string& record) {
  Unit* u = find(unit);
  record.clear();
  if (!u) {
    if (unit == 5) {
      const int rc = readBounded(*in_, record);
      if (rc == 1) return false;
      ++consoleLines_;
      if (rc == 2) recordTooLong(unit, "", consoleLines_);
      return true;
    }
    return false;
  }
  if (u->writing) return false;
  u->lastRecord = u->stream.tellg();
  const int rc = readBounded(u->stream, record);
  if (rc == 1) return false;
  u->lastUnended = u->stream.eof();
  ++u->lineNumber;
  if (rc == 2) recordTooLong(unit, u->name, u->lineNumber);
  return true;
}

bool FileUnits::readAnswerLine(std::string& record, bool& tooLong) {
  tooLong = false;
  if (find(5)) return readLine(5, record);
  const int rc = readBounded(*in_, record);
  if (rc == 1) return false;
  ++consoleLines_;
  if (rc == 2) {
    // The rest of the typed line is passed over (unless the read stopped at its end,
    // one character beyond the maximum): the question asks again.
    if (in_->fail()) {
      in_->clear();
      in_->ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    record.clear();
    tooLong = true;
  }
  return true;
}

bool FileUnits::lastRecordUnended(int unit) const {
  auto it = units_.find(unit);
  return it != units_.end() && it->second->lastUnended;
}

long FileUnits::lineNumber(int unit) const {
  auto it = units_.find(unit);
  return it == units_.end() ? consoleLines_ : it->second->lineNumber;
}

void FileUnits::backspace(int unit) {
  if (Unit* u = find(unit)) {
    u->stream.clear();
    u->stream.seekg(u->lastRecord);
    if (u->lineNumber > 0) --u->lineNumber;
    u->writing = false;
  }
}

void FileUnits::writeRecord(int unit, const void* data, std::size_t size) {
  Unit* u = find(unit);
  if (!u) return;
  bool ok = !u->spec.readonly;
  if (!ok) lastError_ = EBADF;
  if (ok) ok = startWriting(*u);
  if (ok) {
    errno = 0;
    std::uint64_t n = size;
    u->stream.write(reinterpret_cast<const char*>(&n), sizeof n);
    u->stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    u->stream.flush();
    ok = static_cast<bool>(u->stream);
    if (!ok) lastError_ = errno;
  }
  if (!ok) failed(unit, u->name, "WRITE");
}

bool FileUnits::readRecord(int unit, std::vector<char>& data) {
  Unit* u = find(unit);
  if (!u || u->writing) return false;
  std::uint64_t n = 0;
  u->lastRecord = u->stream.tellg();
  if (!u->stream.read(reinterpret_cast<char*>(&n), sizeof n)) return false;
  data.resize(static_cast<std::size_t>(n));
  return static_cast<bool>(u->stream.read(data.data(), static_cast<std::streamsize>(n)));
}

bool FileUnits::readDirect(int unit, long recno, void* data) {
  Unit* u = find(unit);
  if (!u || !u->spec.direct || u->spec.recl == 0 || recno < 1) return false;
  // A record whose byte offset is beyond any file does not exist.
  if (static_cast<unsigned long long>(recno - 1) >
      static_cast<unsigned long long>(std::numeric_limits<std::streamoff>::max()) / u->spec.recl)
    return false;
  u->stream.clear();
  u->stream.seekg(static_cast<std::streamoff>(recno - 1) * static_cast<std::streamoff>(u->spec.recl));
  return static_cast<bool>(
      u->stream.read(static_cast<char*>(data), static_cast<std::streamsize>(u->spec.recl)));
}

void FileUnits::setConsole(std::istream* in, std::ostream* out) {
  in_ = in ? in : &std::cin;
  out_ = out ? out : &std::cout;
}

void FileUnits::reset() {
  std::string name;
  for (int n : openUnits()) disconnect(n, false, name);
  releaseClaims();
  lastError_ = 0;
  consoleLost_ = false;
  consoleEssential_ = false;
  setConsole(nullptr, nullptr);
}

// Reason of a failed write or close, from the system's error number.
std::string failureReason(int err) {
  switch (err) {
    case 0: return "WRITE ERROR";
    case ENOSPC: return "DISK FULL";
    case EDQUOT: return "DISK QUOTA EXCEEDED";
    case EFBIG: return "FILE TOO LARGE";
    case EACCES:
    case EPERM: return "PERMISSION DENIED";
    case EROFS: return "READ-ONLY FILE SYSTEM";
    case EBADF: return "FILE OPENED FOR READING ONLY";
    default: break;
  }
  std::string text = platform::errorText(err);
  UPPERC(text);
  return text;
}

void writeMessage(const std::vector<std::string>& lines, int skipUnit) {
  auto& fu = FileUnits::instance();
  const int lu = UNITNR.LUERR > 0 ? UNITNR.LUERR : 6;
  // Never on an unconnected file unit: writing there would make a file "fort.<unit>".
  bool onUnit = lu != skipUnit && (fu.isOpen(lu) || ((lu == 5 || lu == 6) && skipUnit != 5 && skipUnit != 6));
  for (const std::string& line : lines) {
    if (onUnit && fu.tryWriteLine(lu, line)) continue;
    onUnit = false;
    std::cerr << line << '\n';
  }
  std::cerr.flush();
}

std::vector<FileKeywordUse>& fileKeywordsUsed() {
  static std::vector<FileKeywordUse> used;
  return used;
}

std::string keywordOfFile(const std::string& name) {
  std::string work = trimRight(name);
  LFTADJ(work);
  work = trimRight(work);
  if (work.empty()) return {};
  const std::vector<FileKeywordUse>& used = fileKeywordsUsed();
  for (auto u = used.rbegin(); u != used.rend(); ++u)
    if (u->name == work) return u->keyword;
  return {};
}

void WRTERR(int unit, const std::string& name, const std::string& action, int err) {
  const std::string indent(16, ' ');
  const std::string file =
      !name.empty() ? name : (unit == 5 || unit == 6) ? std::string("STANDARD OUTPUT") : std::string();
  std::vector<std::string> lines = {"", " *** SR WRTERR: " + action + " FAILED", indent + "FILE NAME : " + file};
  const std::string keyword = keywordOfFile(file);
  if (!keyword.empty()) lines.push_back(indent + "KEYWORD   : " + keyword);
  lines.push_back(indent + "FILE UNIT : " + formatI(unit, 6));
  lines.push_back(indent + "REASON    : " + failureReason(err));
  lines.push_back("");
  writeMessage(lines, unit);
}

}  // namespace tl
