// Replay of the menu fuzz target's seed corpus and of the shared reproducer: the
// input file is read, written back and read again, and stays untouched.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "menuentry.h"
#include "testdata.h"

namespace {

std::string bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

tlfuzz::MenuOutcome feed(const std::string& data) {
  return tlfuzz::menuEntry(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

TEST(FuzzMenuReplay, SeedCorpusKeepsTheInputFile) {
  for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(TL_FUZZ_CORPUS) / "menu"))
    EXPECT_TRUE(feed(bytes(file.path().string())).inputUntouched) << file.path();
}

TEST(FuzzMenuReplay, HugeDateOffsetIsOutOfTheSessionRange) {
  TL_SHARED_FILE_OR_SKIP(path, "bad-input/menu_datevar_offset.inp");
  const tlfuzz::MenuOutcome o = feed(bytes(path));
  EXPECT_TRUE(o.inputUntouched);
  EXPECT_NE(o.messages.find("Session offset out of session table range"), std::string::npos) << o.messages;
}

}  // namespace
