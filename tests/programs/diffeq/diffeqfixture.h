// Fixture of the DIFFEQ tests: a fresh framework state, a temporary folder, an
// input file named on the command line and the console captured.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "diffeq.h"
#include "exitrc.h"
#include "framestate.h"
#include "scratch.h"
#include "keys.h"
#include "units.h"

class DiffeqTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::ostringstream console;
  std::istringstream keyboard;

  void SetUp() override {
    dir = tltest::makeTestDir("tl_dq_");
    fresh();
  }
  void TearDown() override {
    tl::resetFrameState();
    tltest::removeTestDir(dir);
  }
  void fresh() {
    tl::resetFrameState();
    tl::setCommandLine(std::vector<std::string>{});
    console.str("");
    tl::FileUnits::instance().setConsole(&keyboard, &console);
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  static std::string contents(const std::string& p) { return tltest::readFile(p); }
  static std::vector<std::string> lines(const std::string& text) { return tltest::splitLines(text); }

  // The options of a run: every keyword with one value; "" leaves a keyword out.
  std::map<std::string, std::string> keys() const {
    return {{"RESULT", path("DIFFEQ.RES")}, {"PROBLEM_TYP", "COS"}, {"INTEGRATION_ORDER", "20"},
            {"TRIGHT", "10.0"}, {"POINTS_TABULAR", "11"}, {"COLLOC_EPOCH", "CHEBYSHEV"},
            {"BESSEL_POINTER", "0"}, {"LEGENDRE_DEGREE", "7"}, {"ERROR_T0", "0"},
            {"ERROR_Q", "10"}};
  }
  // Writes the input file and names it on the command line.
  void input(const std::map<std::string, std::string>& k) {
    std::ofstream f(path("DIFFEQ.INP"));
    for (const auto& [name, value] : k)
      if (!value.empty()) f << name << " 1  \"" << value << "\"\n\n";
    tl::setCommandLine(std::vector<std::string>{path("DIFFEQ.INP")});
  }
  // Runs DIFFEQ in process on the options; returns the exit status.
  int run(const std::map<std::string, std::string>& k) {
    fresh();
    std::filesystem::remove(path("DIFFEQ.RES"));
    input(k);
    return tl::runProgram(tl::DIFFEQ);
  }
  std::string out() const { return console.str(); }
  std::string result() const { return contents(path("DIFFEQ.RES")); }

  // Largest |error| of the RESULT records (third column) and their number.
  double maxError(int* records = nullptr) const {
    double e = 0;
    int n = 0;
    for (const std::string& l : lines(result())) {
      std::string s = l.substr(44);
      for (char& c : s)
        if (c == 'D') c = 'E';
      e = std::max(e, std::fabs(std::stod(s)));
      ++n;
    }
    if (records) *records = n;
    return e;
  }
};
