#include "writekey.h"

#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "freefmt.h"
#include "platform.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

WriteBackState& state() {
  static WriteBackState s;
  return s;
}

std::string leftAdjusted(const std::string& s) {
  std::string t = s;
  LFTADJ(t);
  return trimRight(t);
}

// A value as written: Q, the opening mark, the value, the closing mark, Q.
fmt::Values writtenValue(const std::string& value, const std::string& q) {
  const std::string v = leftAdjusted(value);
  const std::string open = (q == "\"" || (!v.empty() && v.front() == '"')) ? "" : "\"";
  const std::string close = (q == "\"" || (!v.empty() && v.back() == '"')) ? "" : "\"";
  return fmt::Values(q, open, v, close, q);
}

// Keyword line and value lines of one block.
void writeBlock(std::vector<std::string>& out, const t_key& key, std::size_t n, const std::string& q) {
  const std::string name = trimRight(key.name);
  if (n == 1) {
    fmt::Values items(name, 1);
    const fmt::Values value = writtenValue(key.value[0], q);
    for (const auto& v : value.items()) items.add(std::get<std::string>(v));
    out.push_back(fmt::write("(A,1X,I5,2X,5A)", items));
    return;
  }
  out.push_back(fmt::write("(A,1X,I5)", {name, static_cast<long long>(n)}));
  for (std::size_t j = 0; j < n; ++j) out.push_back(fmt::write("(2X,5A)", writtenValue(key.value[j], q)));
}

// Flushes the file NAME to the disk; false when that fails.
bool syncToDisk(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

void openingError(const std::string& fileName) {
  writeLine(UNITNR.LUERR, " #** writeKey: error opening " + trimRight(fileName));
}
void writingError(const std::string& fileName) {
  writeLine(UNITNR.LUERR, " #** writeKey: error writing " + trimRight(fileName));
}

// Write-back step of the exit routine.
void writeBack(int returnCode) {
  WriteBackState& s = state();
  if (s.RUNPGM != "TASKHOP ") return;
  const std::string file = s.fileName;
  s.RUNPGM.clear();  // runs once, also when it ends the run itself
  int ios = 0;
  OPNFIL(UNITNR.LU999, file, "OLD", "FORMATTED", "READONLY", "", ios);
  closeUnit(UNITNR.LU999);
  if (ios % 256 != 0) return;
  std::vector<std::string> v;
  int irc = 1;
  READKEYS("", v, irc, &file);
  if (!KEYEXI("TASKHOP_IRCODE")) return;
  t_key output{"TASKHOP_IRCODE", {(returnCode == 0 || returnCode == 1) ? "0" : "2"}};
  int status = 0;
  writeKey(file, {output}, 1, status);
}

}  // namespace

const WriteBackState& writeBackState() { return state(); }

void setWriteBack(const std::string& runpgm, const std::string& fileName) {
  state().RUNPGM = padTo(runpgm, 8);
  state().fileName = fileName;
  setExitWriteBack(writeBack);
}

void resetWriteBack() {
  state() = WriteBackState();
  setExitWriteBack(nullptr);
}

void writeKey(const std::string& fileName, const std::vector<t_key>& keys, int quoteFlag, int& status) {
  const std::string q = quoteFlag == 1 ? "\"" : "";
  const int lu = UNITNR.LU999;
  // The name with its references expanded: the temporary file goes beside it.
  std::string name = leftAdjusted(fileName);
  RPLENVAR(2, name);

  // The old file, line by line; none when it does not exist.  Lines are kept whole
  // (not cut at the 255 characters the keyword reader looks at), so that the
  // copied comment, value, description and panel lines lose nothing.
  std::vector<std::string> buffer;
  std::error_code exists;
  if (std::filesystem::exists(name, exists)) {
    int ios = 0;
    openFileUnexpanded(lu, name, "OLD", "FORMATTED", "READONLY", ios);
    if (ios % 256 != 0) {
      openingError(fileName);
      status = 2;
      return;
    }
    std::string line;
    while (readLine(lu, line)) buffer.push_back(line);
    closeUnit(lu);
  }

  std::vector<std::string> out;
  std::vector<bool> found(keys.size(), false);
  std::size_t rest = buffer.size();
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const std::string t = leftAdjusted(buffer[i]);
    const char c = t.empty() ? ' ' : t[0];
    if (t.empty() || c == '"' || c == '#' || c == '!') {
      if (c == '#' && t.find("BEGIN_PANEL") != std::string::npos) {
        rest = i;
        break;
      }
      out.push_back(trimRight(buffer[i]));
      continue;
    }
    FreeItems it = splitFree(t, 1);
    const std::string keyName =
        it.items.empty() || it.items[0].null ? std::string() : trimRight(it.items[0].text.substr(0, 32));
    std::size_t k = keys.size();
    for (std::size_t j = 0; j < keys.size(); ++j)
      if (!keyName.empty() && trimRight(keys[j].name) == keyName) {
        k = j;
        break;
      }
    if (k == keys.size()) {
      out.push_back(t);
      continue;
    }
    found[k] = true;
    // The old block runs to the next blank line; its description lines stay.
    std::vector<std::string> descLine;
    bool described = false;
    std::size_t last = i;
    for (std::size_t j = i + 1; j < buffer.size() && !trimRight(buffer[j]).empty(); ++j) {
      const std::string lt = leftAdjusted(buffer[j]);
      if (lt.compare(0, 2, "##") == 0 || (lt[0] == '#' && !described)) {
        descLine.push_back(buffer[j]);
        described = true;
      }
      last = j;
    }
    i = last;
    const t_key& key = keys[k];
    std::size_t n = key.value.size();
    if (n == 1 && trimRight(key.value[0]).empty() &&
        (descLine.empty() || descLine[0].find("uniline") == std::string::npos))
      n = 0;
    writeBlock(out, key, n, q);
    for (const std::string& d : descLine) out.push_back(trimRight(d));
    if (!descLine.empty() && descLine[0].find("selwin") != std::string::npos && n > 1)
      out.push_back("  # SELECTED");
  }
  out.emplace_back();
  for (std::size_t j = 0; j < keys.size(); ++j) {
    if (found[j]) continue;
    writeBlock(out, keys[j], keys[j].value.size(), "");
    out.emplace_back();
  }
  for (std::size_t i = rest; i < buffer.size(); ++i) out.push_back(trimRight(buffer[i]));

  // Write a temporary file beside the old one, then put it in its place. A symbolic link is
  // followed to the file it names, also to one that does not exist yet (as an open of the
  // link would create it); temporary files that killed runs of this computer left beside that
  // file are removed first.
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string resolved;
  int linkError = 0;
  if (!platform::followLinks(name, resolved, linkError)) {
    writingError(fileName);
    status = 2;
    return;
  }
  const fs::path target(resolved);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  platform::removeLeftoverTemporaries(folder.string(), target.filename().string());
  const fs::path temp = folder / platform::temporaryFileName(target.filename().string(), platform::processId());
  int ios = 0;
  openFileUnexpanded(lu, temp.string(), "UNKNOWN", "FORMATTED", "", ios);
  if (ios % 256 != 0) {
    writingError(fileName);
    status = 2;
    return;
  }
  // A failed write or close is this routine's own writing error, not the end of the run.
  auto& units = FileUnits::instance();
  bool written = true;
  for (std::size_t i = 0; written && i < out.size(); ++i) written = units.tryWriteLine(lu, out[i]);
  if (!units.tryClose(lu)) written = false;
  // The new content is on the disk before it takes the old file's place, so that
  // a crash leaves the old file or the new one, never an empty one.
  if (written) written = syncToDisk(temp.string());
  if (written && fs::exists(target, ec)) fs::permissions(temp, fs::status(target, ec).permissions(), ec);
  ec.clear();
  if (written) fs::rename(temp, target, ec);
  if (!written || ec) {
    fs::remove(temp, ec);
    writingError(fileName);
    status = 2;
    return;
  }
  status = 0;
}

}  // namespace tl
