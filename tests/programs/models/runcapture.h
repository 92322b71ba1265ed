// Test helpers of the model tests: a program body run with its messages captured,
// and per-test file names short enough for the 32-character file keywords.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "exitrc.h"
#include "unitnr.h"
#include "units.h"

namespace modeltest {

// A file name of at most 32 characters, different for every test (ctest runs
// the tests of one executable in parallel in the same folder).
inline std::string testFile(const std::string& stem, const std::string& ext) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string full = std::string(info->test_suite_name()) + "." + info->name();
  return stem + std::to_string(std::hash<std::string>{}(full) % 1000000) + ext;
}

// Exit status and console output (the message unit) of a program body.
struct Run {
  int status = 0;
  std::string messages;
};

inline Run run(const std::function<void()>& body) {
  tl::fillUnitNumbers();
  std::ostringstream out;
  tl::FileUnits::instance().setConsole(nullptr, &out);
  Run r;
  r.status = tl::runProgram(body);
  tl::FileUnits::instance().setConsole(nullptr, nullptr);
  r.messages = out.str();
  return r;
}

}  // namespace modeltest
