// tl_menu: the Taurelon menu. Optional argument: the root directory of the installation.
#include "tl_mainwin.h"
#include "base/fileutil.h"
#include "model/menuconf.h"
#include "widgets/widgetui.h"

#include <QApplication>

int main(int argc, char** argv) {
  // Every message in a message box.
  menuConf().setConsoleMode(false);
  menuConf().setSilentMode(false);
  QApplication app(argc, argv);
  // The root argument, file names and environment values as bytes, like the keyword files.
  useEightBitNames();
  t_widgetUi::installDefault();
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();  // the program name
  return startMenu(arguments);
}
