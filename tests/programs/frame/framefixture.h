// Fixture of the framework tests: a fresh framework state, a temporary folder,
// an input file named on the command line and the console captured.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "exitrc.h"
#include "framestate.h"
#include "scratch.h"
#include "keys.h"
#include "units.h"

class FrameTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::ostringstream console;
  std::istringstream keyboard;

  void SetUp() override {
    dir = tltest::makeTestDir("tl_");
    tl::resetFrameState();
    tl::setCommandLine(std::vector<std::string>{});
    tl::FileUnits::instance().setConsole(&keyboard, &console);
  }
  void TearDown() override {
    tl::resetFrameState();
    tltest::removeTestDir(dir);
  }

  // Writes CONTENT into DIR/NAME and returns the full path.
  std::string file(const std::string& name, const std::string& content) {
    return tltest::writeFile(dir, name, content);
  }
  // Writes the input file and names it on the command line.
  std::string input(const std::string& content, const std::string& name = "TEST.INP") {
    std::string path = file(name, content);
    tl::setCommandLine(std::vector<std::string>{path});
    return path;
  }
  static std::string contents(const std::string& path) { return tltest::readFile(path); }
  // Runs BODY as a program; returns the exit status.
  int run(const std::function<void()>& body) { return tl::runProgram(body); }
  std::string out() const { return console.str(); }
  void clearOut() { console.str(""); }
};
