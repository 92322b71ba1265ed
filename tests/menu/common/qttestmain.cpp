// main() of the widget tests: per-user state of their own, a QApplication around GoogleTest
// (headless unless a display or a platform is chosen by the environment) and the watchdog that
// fails a test whose modal dialog nobody closes.
#include "modalwatch.h"
#include "userstate.h"
#include "base/fileutil.h"

#include <QApplication>

#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  tltest::useOwnUserState(argv[0]);
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int result = 0;
  {
    QApplication app(argc, argv);
    useEightBitNames();  // names and arguments as bytes, as in tl_menu's main
    ::testing::InitGoogleTest(&argc, argv);
    tltest::installModalWatchdog();
    result = RUN_ALL_TESTS();
  }
  tltest::removeOwnUserState();
  return result;
}
