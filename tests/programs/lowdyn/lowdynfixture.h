// Fixture of LOWDYN's input-reader tests: a fresh framework state, a temporary
// folder, an input file of several keywords named on the command line and the
// console captured (the message unit is the console).
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "constants.h"
#include "exitrc.h"
#include "framestate.h"
#include "scratch.h"
#include "keys.h"
#include "unitnr.h"
#include "units.h"

class LowdynFileTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::ostringstream console;
  // Keywords of the input file: name -> values.
  std::map<std::string, std::vector<std::string>> keys;

  void SetUp() override {
    dir = tltest::makeTestDir("tl_");
    fresh();
  }
  void TearDown() override {
    tl::resetFrameState();
    tl::FileUnits::instance().reset();
    tltest::removeTestDir(dir);
  }
  void fresh() {
    tl::resetFrameState();
    tl::fillUnitNumbers();
    tl::setCommandLine(std::vector<std::string>{});
    tl::FileUnits::instance().setConsole(nullptr, &console);
  }

  // Writes CONTENT into DIR/NAME and returns the full path.
  std::string file(const std::string& name, const std::string& content) {
    return tltest::writeFile(dir, name, content);
  }
  // Writes the input file of KEYS and names it on the command line; the keyword
  // reader reads it on its next call.
  void writeInput() {
    fresh();
    std::string text;
    for (const auto& [name, values] : keys) {
      text += name + " " + std::to_string(values.size());
      if (values.size() == 1) {
        text += " \"" + values[0] + "\"\n";
      } else {
        text += "\n";
        for (const auto& v : values) text += "  \"" + v + "\"\n";
      }
    }
    tl::setCommandLine(std::vector<std::string>{file("LOWDYN.INP", text)});
  }
  // Runs BODY as a program; returns the exit status.
  int run(const std::function<void()>& body) { return tl::runProgram(body); }
  std::string out() const { return console.str(); }
  void clearOut() { console.str(""); }
};

// The same with the Earth's constants of the example's constants file set (GM, AE, PI)
// and everything else of the constants module cleared, before and after each test.
class LowdynEarthTest : public LowdynFileTest {
 protected:
  void SetUp() override {
    LowdynFileTest::SetUp();
    tl::CONSTS.reset();
    tl::CONSTS.PI = 4.0 * std::atan(1.0);
    tl::CONSTS.GM = 3.986004418e14;
    tl::CONSTS.AE = 6378137.0;
  }
  void TearDown() override {
    tl::CONSTS.reset();
    LowdynFileTest::TearDown();
  }
};
