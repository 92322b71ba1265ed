// Captures the console (units 5 and 6) of the program library for one test.
#pragma once
#include <sstream>
#include <string>

#include "unitnr.h"
#include "units.h"

struct ConsoleCapture {
  std::ostringstream out;
  std::istringstream in;
  ConsoleCapture() {
    tl::fillUnitNumbers();
    tl::FileUnits::instance().setConsole(&in, &out);
  }
  ~ConsoleCapture() { tl::FileUnits::instance().reset(); }
  std::string text() const { return out.str(); }
};
