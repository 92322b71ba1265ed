// Fixture of the widget tests: a copy of the example root directory in a temporary folder,
// the menu configuration read from it, messages and questions recorded by a scripted user
// interface, and the QApplication of the test main() (offscreen unless a display is chosen).
// Modal dialogs are answered with the helpers of modalwatch.h (whenShown).
#pragma once
#include "menufixture.h"
#include "modalwatch.h"
#include "widgets/menufonts.h"

#include <QApplication>
#include <QDirIterator>
#include <QWidget>

namespace tltest {

// The one application object of a widget test program (created by the test main()).
QApplication& testApp();

// Processes events for MS milliseconds.
void pump(int ms);

class WidgetTest : public MenuTest {
protected:
  QString pgmDir;

  void SetUp() override;
  void TearDown() override;

  // Installs the fake program as PGM/<NAME> of the root (the menu's CMD_PATH is ${TL_BIN}).
  void installProgram(const QString& name = QStringLiteral("FAKEPGM"));
};

}  // namespace tltest
