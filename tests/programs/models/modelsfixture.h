// Fixture of the models' file-reader tests: a fresh framework state, a
// temporary folder, an input file named on the command line and the console
// captured (the message unit is the console).
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exitrc.h"
#include "framestate.h"
#include "scratch.h"
#include "keys.h"
#include "unitnr.h"
#include "units.h"

class ModelsFileTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::ostringstream console;

  void SetUp() override {
    dir = tltest::makeTestDir("tl_");
    tl::resetFrameState();
    tl::fillUnitNumbers();
    tl::setCommandLine(std::vector<std::string>{});
    tl::FileUnits::instance().setConsole(nullptr, &console);
  }
  void TearDown() override {
    tl::resetFrameState();
    tl::FileUnits::instance().reset();
    tltest::removeTestDir(dir);
  }

  // Writes CONTENT into DIR/NAME and returns the full path.
  std::string file(const std::string& name, const std::string& content) {
    return tltest::writeFile(dir, name, content);
  }
  // Writes an input file holding KEYWORD with the one value VALUE and names it on
  // the command line (a fresh keyword reader reads it on its next call).
  void keyword(const std::string& key, const std::string& value) { keywords({{key, value}}); }
  // The same for several keywords of one value each.
  void keywords(const std::vector<std::pair<std::string, std::string>>& keys) {
    tl::resetFrameState();
    tl::FileUnits::instance().setConsole(nullptr, &console);
    std::string text;
    for (const auto& [key, value] : keys) text += key + " 1 \"" + value + "\"\n";
    tl::setCommandLine(std::vector<std::string>{file("TEST.INP", text)});
  }
  // Runs BODY as a program; returns the exit status.
  int run(const std::function<void()>& body) { return tl::runProgram(body); }
  std::string out() const { return console.str(); }
  void clearOut() { console.str(""); }
};
