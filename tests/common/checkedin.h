// Copies of a folder of the checkout as the repository holds it: what the folders' .gitignore
// files name (results of runs, data files the tools make, backups, locks) is left out. The
// example run (scripts/run-example.sh) writes its results into examples/root/OUT and its data
// files into examples/root/GEN; a test that copies the example root this way never sees them.
#pragma once
#include "testdata.h"

#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace tltest {

// One pattern line of a .gitignore file: shell wildcards; a leading '!' takes a name back in,
// a trailing '/' matches folders only, a leading or inner '/' matches paths from the folder
// that holds the .gitignore instead of names at any depth below it.
struct IgnoreRule {
  std::string pattern;
  bool negate = false, dirOnly = false, anchored = false;
};

// The rules of FOLDER's .gitignore, in file order (none when it has no such file).
inline std::vector<IgnoreRule> readIgnoreRules(const std::filesystem::path& folder) {
  std::vector<IgnoreRule> rules;
  std::ifstream in(folder / ".gitignore");
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    IgnoreRule r;
    if (line[0] == '!') { r.negate = true; line.erase(0, 1); }
    if (!line.empty() && line.back() == '/') { r.dirOnly = true; line.pop_back(); }
    if (!line.empty() && line[0] == '/') { r.anchored = true; line.erase(0, 1); }
    if (line.find('/') != std::string::npos) r.anchored = true;
    if (line.empty()) continue;
    r.pattern = line;
    rules.push_back(r);
  }
  return rules;
}

namespace detail {

struct IgnoreScope {
  std::filesystem::path folder;  // the folder whose .gitignore gave the rules
  std::vector<IgnoreRule> rules;
};

// True when the rules in SCOPES (outer folders first; the last matching rule decides) leave
// out ENTRY.
inline bool ignored(const std::vector<IgnoreScope>& scopes, const std::filesystem::path& entry, bool isDir) {
  bool out = false;
  const std::string name = entry.filename().string();
  for (const IgnoreScope& s : scopes) {
    const std::string relative = entry.lexically_relative(s.folder).generic_string();
    for (const IgnoreRule& r : s.rules) {
      if (r.dirOnly && !isDir) continue;
      const bool match = r.anchored ? fnmatch(r.pattern.c_str(), relative.c_str(), FNM_PATHNAME) == 0
                                    : fnmatch(r.pattern.c_str(), name.c_str(), 0) == 0;
      if (match) out = !r.negate;
    }
  }
  return out;
}

inline bool copyCheckedIn(const std::filesystem::path& from, const std::filesystem::path& to,
                          std::vector<IgnoreScope>& scopes, std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return why = "cannot make " + to.string() + ": " + ec.message(), false;
  scopes.push_back({from, readIgnoreRules(from)});
  bool ok = true;
  for (fs::directory_iterator it(from, ec), end; ok && !ec && it != end; it.increment(ec)) {
    const bool isDir = it->is_directory(ec) && !it->is_symlink(ec);
    if (ignored(scopes, it->path(), isDir)) continue;
    const fs::path target = to / it->path().filename();
    if (isDir) {
      ok = copyCheckedIn(it->path(), target, scopes, why);
    } else {
      fs::copy(it->path(), target, fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing, ec);
      if (ec) why = "cannot copy " + it->path().string() + ": " + ec.message(), ok = false;
    }
  }
  if (ok && ec) why = "cannot list " + from.string() + ": " + ec.message(), ok = false;
  scopes.pop_back();
  return ok;
}

}  // namespace detail

// Copies FROM with everything below it into TO (made when missing), leaving out what the
// .gitignore files of FROM and of the folders below it name. Returns "" on success, else why
// the copy failed.
inline std::string copyCheckedIn(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::vector<detail::IgnoreScope> scopes;
  std::string why;
  return detail::copyCheckedIn(from, to, scopes, why) ? std::string() : why;
}

// The example root (examples/root of the checkout) copied into TO as the repository holds it.
inline std::string copyExampleRootAsCommitted(const std::filesystem::path& to) {
  return copyCheckedIn(std::filesystem::path(sourceDir()) / "examples" / "root", to);
}

}  // namespace tltest
