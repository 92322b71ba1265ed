// Test helper: runs a library call as a program body with the message unit on a
// captured console, and returns the exit status and the text written.
#pragma once
#include <functional>
#include <sstream>
#include <string>

#include "exitrc.h"
#include "unitnr.h"
#include "units.h"

namespace tltest {

struct Captured {
  int status = 0;
  std::string text;
};

inline Captured runCaptured(const std::function<void()>& body) {
  tl::fillUnitNumbers();
  std::ostringstream out;
  tl::FileUnits::instance().setConsole(nullptr, &out);
  Captured c;
  c.status = tl::runProgram(body);
  tl::FileUnits::instance().setConsole(nullptr, nullptr);
  c.text = out.str();
  return c;
}

}  // namespace tltest
