#include "runfiles.h"

#include <filesystem>

#include "exitrc.h"
#include "files.h"
#include "freefmt.h"
#include "gtfile.h"
#include "keys.h"
#include "platform.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

// The name as OPNFIL opens it: left-adjusted, references expanded (an unresolved
// reference stays; the open reports it later).
std::string expandedName(const std::string& name) {
  std::string work = trimRight(name.substr(0, std::min<std::size_t>(name.size(), 255)));
  LFTADJ(work);
  work = trimRight(work);
  RPLENVAR(0, work);
  return trimRight(work);
}

}  // namespace

RunFiles::RunFiles() {
  std::vector<std::string> v;
  int irc = 1;
  READKEYS("", v, irc);
  // The keyword file is taken by its name as given on the command line.
  if (!v.empty() && !trimRight(v[0]).empty()) {
    std::string name = trimRight(v[0]);
    LFTADJ(name);
    inputs_.push_back({"INPUT FILE", trimRight(name)});
  }
  input("SYSINP");
}

void RunFiles::input(const std::string& keyword) {
  if (!KEYEXI(keyword)) return;
  std::vector<std::string> values;
  int irc = 1;
  READKEYS(keyword, values, irc);
  for (const std::string& value : values) {
    std::string v = trimRight(value);
    LFTADJ(v);
    v = trimRight(v);
    if (v.empty()) continue;
    if (v.front() == '"') {
      // A table row of quoted columns: every column that holds a name.
      for (const FreeItem& it : splitFree(v).items) {
        if (it.null) continue;
        const std::string name = expandedName(it.text);
        if (!name.empty()) inputs_.push_back({keyword, name});
      }
    } else {
      inputs_.push_back({keyword, expandedName(v)});
    }
  }
}

void RunFiles::inputList(const std::string& keyword, int columns) {
  input(keyword);
  for (const std::vector<std::string>& row : gtfileRows(keyword, columns)) {
    for (std::size_t n = 1; n < row.size(); ++n) {
      const std::string name = expandedName(row[n]);
      if (!name.empty()) inputs_.push_back({keyword + " COLUMN " + std::to_string(n + 1), name});
    }
  }
}

void RunFiles::result(const std::string& keyword) {
  const std::string name = expandedName(firstKeyValue(keyword));
  if (!name.empty()) results_.push_back({keyword, name});
}

void RunFiles::systemResults() {
  result("SYSOUT");
  if (firstKeyValue("ERRMRG") == "1") return;
  if (!KEYEXI("SYSERR") || firstKeyValue("SYSERR") == "SYSOUT") return;
  result("SYSERR");
}

bool sameRunFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (a.empty() || b.empty()) return false;
  if (platform::isCharacterDevice(a) || platform::isCharacterDevice(b)) return false;
  platform::FileId ia, ib;
  const bool ea = platform::fileIdOf(a, ia), eb = platform::fileIdOf(b, ib);
  if (ea && eb) return ia == ib;
  // A result that does not exist yet (or an input that is missing): the paths
  // with their links and "." and ".." resolved as far as they exist.
  std::error_code ec1, ec2;
  const fs::path ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
  if (ec1 || ec2) return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
  return ca == cb;
}

void CKRUNF(const RunFiles& files) {
  for (const RunFile& out : files.results()) {
    for (const RunFile& in : files.inputs()) {
      if (!sameRunFile(out.name, in.name)) continue;
      const std::string indent(16, ' ');
      writeMessage({"", " *** SR CKRUNF: A RESULT FILE IS A FILE THAT THE RUN READS",
                    indent + "RESULT    : " + out.keyword + "  " + out.name,
                    indent + "INPUT     : " + in.keyword + "  " + in.name, ""});
      EXITRC(2);
    }
  }
}

}  // namespace tl
