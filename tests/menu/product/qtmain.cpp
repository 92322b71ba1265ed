// main() of the widget tests: a QApplication around GoogleTest, headless unless a display or
// a platform is chosen by the environment.
#include "fileutil.h"

#include <QApplication>

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  useEightBitNames();  // as tl_menu's main
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
