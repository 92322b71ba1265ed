#include "gtfile.h"

#include "files.h"

#include <algorithm>
#include <cstdio>

#include "exitrc.h"
#include "freefmt.h"
#include "keys.h"
#include "runfiles.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {
constexpr int kMaxColumns = 5;

// One line as a list-directed write prints a text followed by an integer.
std::string listLine(const std::string& text, long long number) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%12lld", number);
  return " " + text + buf;
}

// The rows of the list KEYWORD with COLUMNS (1..kMaxColumns) columns: the value of
// each line, and the companion names built from it.  QUIET looks each column keyword
// up only when it is present, so that an absent one is not reported.
std::vector<std::vector<std::string>> listRows(const std::string& keyword, int columns, bool quiet) {
  const std::string base = trimRight(keyword);
  auto lookup = [&](const std::string& key, std::vector<std::string>& v) {
    if (quiet && !KEYEXI(key)) return false;
    int irc = 1;
    READKEYS(key, v, irc);
    return irc == 0;
  };
  std::vector<std::string> ext(kMaxColumns + 1, "."), dir(kMaxColumns + 1, ".");
  for (int n = 2; n <= columns; ++n) {
    std::vector<std::string> v;
    if (lookup(base + "_EXT_COL_" + std::to_string(n), v)) {
      // An extension keyword without a value (the menu writes one for an empty file
      // list) leaves the column not set, as a missing keyword does.
      FreeItems it = splitFree(v.empty() ? std::string() : v[0], 1);
      if (!it.items.empty() && !it.items[0].null)
        ext[static_cast<std::size_t>(n)] = trimRight(it.items[0].text.substr(0, 3));
    }
  }
  for (int n = 2; n <= columns; ++n) {
    std::vector<std::string> v;
    if (lookup(base + "_PTH_COL_" + std::to_string(n), v))
      dir[static_cast<std::size_t>(n)] = trimRight(v.empty() ? std::string() : v[0]);
  }

  std::vector<std::string> files;
  lookup(keyword, files);
  if (files.empty() || trimRight(files[0]).empty()) files.clear();
  const std::size_t cols = static_cast<std::size_t>(columns > 0 ? columns : 0);
  std::vector<std::vector<std::string>> rows;
  for (const std::string& file : files) {
    const std::string v = trimRight(file);
    const std::size_t dot = v.find_last_of('.');
    const std::size_t d = dot == std::string::npos ? 0 : dot + 1;  // characters up to and including the dot
    std::vector<std::string> name(cols);
    if (cols > 0) name[0] = v;
    for (std::size_t n = 2; n <= cols; ++n) {
      name[n - 1] = ext[n] == "." ? std::string() : v.substr(0, d) + ext[n];
    }
    const std::size_t slash = v.find_last_of("/\\");
    const std::size_t s = slash == std::string::npos ? 0 : slash + 1;
    for (std::size_t n = 2; n <= cols; ++n) {
      if (dir[n] == ".") continue;
      const std::string& c = name[n - 1];
      name[n - 1] = dir[n] + (s < c.size() ? c.substr(s) : std::string());
    }
    rows.push_back(std::move(name));
  }
  return rows;
}

}  // namespace

void gtfile(const std::string& keyword, int columnCount, int maxFiles, int& fileCount,
            std::vector<std::string>& fileNames) {
  if (columnCount > kMaxColumns) {
    writeLine(UNITNR.LUERR, listLine(" *** gtfile: too many columns: ", columnCount));
    EXITRC(2);
  }
  const std::string base = trimRight(keyword);
  checkFileRow(base, "GTFILE");
  const std::vector<std::vector<std::string>> rows = listRows(keyword, columnCount, false);
  fileCount = static_cast<int>(rows.size());
  if (fileCount > maxFiles) {
    writeLine(UNITNR.LUERR, listLine(" *** gtfile: too many files: " + keyword, fileCount));
    EXITRC(2);
  }
  const std::size_t cols = static_cast<std::size_t>(columnCount > 0 ? columnCount : 0);
  const std::size_t needed = static_cast<std::size_t>(std::max(maxFiles, fileCount)) * cols;
  if (fileNames.size() < needed) fileNames.resize(needed);

  for (int f = 0; f < fileCount; ++f) {
    const std::vector<std::string>& name = rows[static_cast<std::size_t>(f)];
    const std::size_t row = static_cast<std::size_t>(f) * cols;
    for (std::size_t n = 0; n < cols; ++n) {
      // A name longer than the system takes would open another file (or none): refused.
      checkFileNameFits(base, name[n], "GTFILE");
      if (!trimRight(name[n]).empty()) {
        // Under the name as the table holds it (the readers open and report that
        // one) and as it is opened.
        std::string expanded = trimRight(name[n]);
        recordFileKeyword(base, expanded);
        RPLENVAR(0, expanded);
        recordFileKeyword(base, expanded);
      }
      fileNames[row + n] = trimRight(name[n]);
    }
  }
}

std::vector<std::vector<std::string>> gtfileRows(const std::string& keyword, int columnCount) {
  return listRows(keyword, std::min(std::max(columnCount, 0), kMaxColumns), true);
}

}  // namespace tl
