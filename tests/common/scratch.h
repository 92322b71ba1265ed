// Test helpers: a scratch folder per test, and whole-file reading and writing.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tltest {

// A new, empty folder for the running test below the temporary directory, named
// PREFIX, the test's suite and name and the process id (tests may run in parallel).
inline std::filesystem::path makeTestDir(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (prefix + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Removes a test's folder; a failure is ignored (the folder is temporary).
inline void removeTestDir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Writes CONTENT byte for byte into DIR/NAME and returns the full path.
inline std::string writeFile(const std::filesystem::path& dir, const std::string& name,
                             const std::string& content) {
  const std::string path = (dir / name).string();
  std::ofstream f(path, std::ios::binary);
  f << content;
  return path;
}

// The whole file, byte for byte ("" when it cannot be read).
inline std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// TEXT split into lines without their line ends.
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) out.push_back(l);
  return out;
}

}  // namespace tltest
