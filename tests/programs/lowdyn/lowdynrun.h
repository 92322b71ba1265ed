// Fixture of the LOWDYN runs end to end: the framework fixture with the model state
// reset before and after each test and the test folder as the working folder (the
// system files are named relative to it: the pole and gravity routines keep names
// of 32 characters).
#pragma once
#include <filesystem>
#include <string>

#include "constants.h"
#include "elements.h"
#include "jplephem.h"
#include "lowdynfixture.h"
#include "orbitfiles.h"

class LowdynRunTest : public LowdynFileTest {
 protected:
  void SetUp() override {
    LowdynFileTest::SetUp();
    resetModels();
    home = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    resetModels();
    tl::CONSTS.reset();
    std::filesystem::current_path(home);
    LowdynFileTest::TearDown();
  }
  static void resetModels() {
    ldytest::resetModels();
    tl::rvpderCache().reset();
    tl::jplState().reset();
  }
  std::string path(const char* name) const { return (dir / name).string(); }
  std::filesystem::path home;
};
