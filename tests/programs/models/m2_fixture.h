// Test fixture of the Earth-orientation, ephemeris and Sun/Moon tests: a temporary
// folder with an input file whose keywords name the data files (long paths go
// through ENVIRONMENT, as the menu writes them), captured messages, and the
// saved state of every routine family reset between tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "arctables.h"
#include "exitrc.h"
#include "framestate.h"
#include "jplephem.h"
#include "keys.h"
#include "pole.h"
#include "precnut.h"
#include "refsys.h"
#include "testdata.h"
#include "sunmoon.h"
#include "unitnr.h"
#include "units.h"

namespace m2test {

// Folder of the files made by tools/make-test-data.sh ("" when absent).
inline std::string dataFile(const std::string& name) {
  const std::string path = std::string(TL_MODELS_DATA_DIR) + "/" + name;
  std::error_code ec;
  return std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0 ? path : "";
}

class Fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/tl_m2_XXXXXX";
    dir_ = mkdtemp(tmpl);
    tl::resetFrameState();
    tl::FileUnits::instance().setConsole(&in_, &out_);
    resetAll();
  }
  void TearDown() override {
    tl::resetFrameState();
    resetAll();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static void resetAll() {
    tl::poleState().reset();
    tl::precnutState().reset();
    tl::jplState().reset();
    tl::sunMoonState().reset();
    tl::arcTableState().reset();
    tl::REFSYS = 2;
  }

  // Writes a file into the temporary folder; returns its path.
  std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }

  // Writes the input file with the keywords (values are file paths: ${D}/name for
  // files in the temporary folder, ${B}/name for the made data files, ${S}/... for
  // the shared reference data) and makes it current.
  void setKeys(const std::map<std::string, std::string>& keys) {
    std::ostringstream s;
    s << "ENVIRONMENT  3\n";
    s << "  \"D\"  \"" << dir_ << "\"\n";
    s << "  \"B\"  \"" << TL_MODELS_DATA_DIR << "\"\n";
    s << "  \"S\"  \"" << tltest::sharedDataDir() << "\"\n\n";
    for (const auto& [k, v] : keys) s << k << "  1  \"" << v << "\"\n\n";
    const std::string inp = writeFile("TEST.INP", s.str());
    tl::resetKeyReader();
    tl::setCommandLine(std::vector<std::string>{inp});
  }

  // Runs BODY; returns the return code of EXITRC, or -1 when BODY returned.
  static int exitCode(const std::function<void()>& body) {
    try {
      body();
    } catch (const tl::ProgramExit& e) {
      return e.returnCode;
    }
    return -1;
  }

  std::string messages() const { return out_.str(); }
  void clearMessages() {
    out_.str("");
    out_.clear();
  }

  std::string dir_;
  std::istringstream in_;
  std::ostringstream out_;
};

}  // namespace m2test
