// The README and the help pages quote figures of runs: the test that makes such a run
// checks that the page states what the run gave, to the digits the page writes.  A
// figure changed on the page, or a run whose figure has changed, fails that test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "testdata.h"

namespace tltest {

// TEXT with every run of white space folded to one blank (pages break their lines
// anywhere).
inline std::string foldSpace(const std::string& text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// printf into a string, for the quoted text.
template <class... A>
std::string quote(const char* format, A... values) {
  char b[1024];
  std::snprintf(b, sizeof b, format, values...);
  return b;
}

// Success when PAGE (a path below the source tree: "README.md",
// "examples/root/HLP/LOWDYN.HLP") holds TEXT, white space folded on both sides.  The
// failure names the page and the text, and the longest start of TEXT the page holds
// with what follows it there.
inline ::testing::AssertionResult pageQuotes(const std::string& page, const std::string& text) {
  std::ifstream in(sourceDir() + "/" + page, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string body = foldSpace(s.str()), want = foldSpace(text);
  if (want.empty() || body.find(want) != std::string::npos) return ::testing::AssertionSuccess();
  std::size_t n = want.size();
  std::size_t at = std::string::npos;
  while (n > 0 && (at = body.find(want.substr(0, n))) == std::string::npos) --n;
  ::testing::AssertionResult r = ::testing::AssertionFailure();
  r << page << " does not state what the run gave:\n  run:  " << want;
  if (n > 0) r << "\n  page: " << body.substr(at, want.size() + 20);
  return r;
}

}  // namespace tltest
