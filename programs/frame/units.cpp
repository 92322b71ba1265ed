#include "units.h"

#include <limits>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>
#include <cstdint>

namespace tl {

struct FileUnits::Unit {
  std::string name;
  OpenSpec spec;
  std::fstream stream;
  bool writing = false;          // a write happened since the last positioning
  std::streampos lastRecord = 0; // start of the last record read (for backspace)
};

FileUnits::FileUnits() : in_(&std::cin), out_(&std::cout) {}
FileUnits::~FileUnits() = default;

FileUnits& FileUnits::instance() {
  static FileUnits table;
  return table;
}

FileUnits::Unit* FileUnits::find(int unit) {
  auto it = units_.find(unit);
  return it == units_.end() ? nullptr : it->second.get();
}

int FileUnits::open(int unit, const std::string& name, const OpenSpec& spec) {
  close(unit);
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
  bool exists = fs::exists(path, ec);
  if (spec.status == "OLD" && !exists) return IOS_NOFILE;
  if (exists && fs::is_directory(path, ec)) return IOS_OPEN;
  std::ios::openmode mode = std::ios::binary | std::ios::in;
  if (!spec.readonly) mode |= std::ios::out;
  if (!exists) {
    if (spec.readonly) return IOS_NOFILE;
    std::ofstream create(path, std::ios::binary);
    if (!create) return IOS_OPEN;
  }
  u->stream.open(path, mode);
  if (!u->stream.is_open()) return IOS_OPEN;
  u->name = spec.status == "SCRATCH" ? path : name;
  units_[unit] = std::move(u);
  return IOS_OK;
}

void FileUnits::close(int unit, bool deleteFile) {
  auto it = units_.find(unit);
  if (it == units_.end()) return;
  Unit& u = *it->second;
  u.stream.close();
  if (deleteFile || u.spec.status == "SCRATCH") {
    std::error_code ec;
    std::filesystem::remove(u.name, ec);
  }
  units_.erase(it);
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
    u->writing = false;
  }
}

void FileUnits::closeRange(int first, int last) {
  for (int n : openUnits())
    if (n >= first && n <= last) close(n);
}

// A sequential write after reading truncates the file at the current position,
// as a Fortran sequential write does.
static void startWriting(std::fstream& s, bool& writing, const std::string& name) {
  if (writing) return;
  s.clear();
  std::streampos pos = s.tellg();
  if (pos < 0) pos = 0;
  s.close();
  std::error_code ec;
  std::filesystem::resize_file(name, static_cast<std::uintmax_t>(pos), ec);
  s.open(name, std::ios::binary | std::ios::in | std::ios::out);
  s.seekp(pos);
  writing = true;
}

void FileUnits::writeLine(int unit, const std::string& record) {
  Unit* u = find(unit);
  if (!u) {
    if (unit == 6 || unit == 5) {
      (*out_) << record << '\n';
      out_->flush();
      return;
    }
    OpenSpec spec;
    if (open(unit, "fort." + std::to_string(unit), spec) != IOS_OK) return;
    u = find(unit);
  }
  if (u->spec.readonly) return;
  startWriting(u->stream, u->writing, u->name);
  u->stream << record << '\n';
  u->stream.flush();
}

bool FileUnits::readLine(int unit, std::string& record) {
  Unit* u = find(unit);
  record.clear();
  if (!u) {
    if (unit == 5) {
      if (!std::getline(*in_, record)) return false;
      if (!record.empty() && record.back() == '\r') record.pop_back();
      return true;
    }
    return false;
  }
  if (u->writing) return false;
  u->lastRecord = u->stream.tellg();
  if (!std::getline(u->stream, record)) return false;
  if (!record.empty() && record.back() == '\r') record.pop_back();
  return true;
}

void FileUnits::backspace(int unit) {
  if (Unit* u = find(unit)) {
    u->stream.clear();
    u->stream.seekg(u->lastRecord);
    u->writing = false;
  }
}

void FileUnits::writeRecord(int unit, const void* data, std::size_t size) {
  Unit* u = find(unit);
  if (!u || u->spec.readonly) return;
  startWriting(u->stream, u->writing, u->name);
  std::uint64_t n = size;
  u->stream.write(reinterpret_cast<const char*>(&n), sizeof n);
  u->stream.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  u->stream.flush();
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

std::ostream& FileUnits::consoleOut() { return *out_; }
std::istream& FileUnits::consoleIn() { return *in_; }

void FileUnits::reset() {
  for (int n : openUnits()) close(n);
  setConsole(nullptr, nullptr);
}

}  // namespace tl
