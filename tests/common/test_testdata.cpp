#include "testdata.h"
#include <gtest/gtest.h>

TEST(TestData, LocatesSourceTree) {
  struct stat st;
  EXPECT_EQ(0, stat((tltest::sourceDir() + "/CMakeLists.txt").c_str(), &st));
}

TEST(TestData, MissingReferenceFileIsEmpty) {
  EXPECT_TRUE(tltest::sharedDataFile("no/such/file.txt").empty());
}
