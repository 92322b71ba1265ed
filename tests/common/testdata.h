// Test helpers: where the public reference data and the built programs are.
#pragma once
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace tltest {

// Folder of the public reference data: $TL_SHARED_DATA, else ../shared/data beside the checkout.
inline std::string sharedDataDir() {
  const char* env = std::getenv("TL_SHARED_DATA");
  return env && *env ? std::string(env) : std::string(TL_SHARED_DATA_DEFAULT);
}

// Full path of a file below the reference-data folder, or "" when it is absent.
inline std::string sharedDataFile(const std::string& relative) {
  std::string path = sharedDataDir() + "/" + relative;
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? path : std::string();
}

inline std::string sourceDir() { return TL_SOURCE_DIR; }
inline std::string binDir() { return TL_BIN_DIR; }

}  // namespace tltest

// Skips the current test when a reference-data file is missing; binds its path to VAR.
#define TL_SHARED_FILE_OR_SKIP(VAR, REL)                                        \
  const std::string VAR = ::tltest::sharedDataFile(REL);                      \
  if (VAR.empty()) GTEST_SKIP() << "reference data absent: " << (REL)
