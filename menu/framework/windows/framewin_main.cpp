// tl_framewin: the framework main window on its own, for looking at panels and program
// output without the product's menu bar (screenshots, trying out an input file).
//
//   tl_framewin ROOT INPUTFILE [panel [N]|output|menu [N]]
//
// Reads ROOT/INP/TL_MENU.INP, opens INPUTFILE (named references allowed, e.g.
// '${TL}/INP/DIFFEQ.INP') for editing and running. "output": saves and runs it at once and
// shows the program output; "panel N" moves on to the N-th panel; "menu N" opens the N-th
// popup of the menu bar. The window carries the framework's default menu bar (the parent
// package's menu); Run saves and runs the file.
#include "mainwin.h"
#include "base/fileutil.h"
#include "model/inpfile.h"
#include "model/menuconf.h"
#include "widgets/canvas.h"
#include "widgets/widgetui.h"

#include <QApplication>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolButton>

#include <cstdio>


int main(int argc, char** argv) {
  QApplication app(argc, argv);
  useEightBitNames();
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: tl_framewin ROOT INPUTFILE [panel [N]|output|menu [N]]\n");
    return 2;
  }
  rootDir = args[1];
  menuConf().setConsoleMode(false);
  // Messages of the start-up (the session table's among them) in message boxes, as later.
  t_widgetUi::installDefault();
  if (menuConf().readMenu(rootDir + QStringLiteral("/INP/TL_MENU.INP")) != 0) return 1;
  t_mainwin win;
  win.createMenus();
  win.show();
  win.inpFileList << args[2];
  win.editInpFiles(true);
  if (args.size() > 4 && args[3] == QLatin1String("panel")) {
    for (int n = args[4].toInt(); n > 1; --n) win.slotNextPanel();
  }
  if (args.size() > 3 && args[3] == QLatin1String("output")) {
    QTimer::singleShot(300, &win, [&win]() {
      win.slotRun();
      win.slotLastOutput();
    });
  }
  if (args.size() > 3 && args[3] == QLatin1String("menu")) {
    // Opens popup N (default 1) of the menu bar, for a look at the menu's items.
    const int n = args.size() > 4 ? args[4].toInt() : 1;
    QTimer::singleShot(300, &win, [&win, n]() {
      int seen = 0;
      for (QAction* a : win.menuBar()->actions())
        if (a->menu() && ++seen == n) {
          win.menuBar()->setActiveAction(a);
          break;
        }
    });
  }
  return app.exec();
}
