// tl_framewin: the framework main window on its own, for looking at panels and program
// output without the product's menu bar (screenshots, trying out an input file).
//
//   tl_framewin ROOT INPUTFILE [panel [N]|output]
//
// Reads ROOT/INP/TL_MENU.INP, opens INPUTFILE (named references allowed, e.g.
// '${TL}/INP/DIFFEQ.INP') for editing and running. "output": saves and runs it at once and
// shows the program output; "panel N" moves on to the N-th panel. The buttons work as in the menu: Run saves and runs the file.
#include "canvas.h"
#include "fileutil.h"
#include "inpfile.h"
#include "mainwin.h"
#include "menuconf.h"
#include "runpgm.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

class t_framewin : public t_mainwin {
public:
  explicit t_framewin(const QString& entry) : entry_(entry) {}
  void slotMenu(int id) override {
    menuId = id;
    inpFileList.clear();
    inpFileList << entry_;
    editInpFiles(true);
  }
  void slotRun() override {
    if (inpFile) {
      const QString name = inpFile->name();
      if (!slotSavePanels()) return;
      runPgm(name, messageFile, canvas, false, true);
    }
    if (!outputFile.isEmpty()) toolButton(Output)->setEnabled(true);
    toolButton(Rerun)->setEnabled(true);
  }

private:
  QString entry_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  useEightBitNames();
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: tl_framewin ROOT INPUTFILE [panel [N]|output]\n");
    return 2;
  }
  rootDir = args[1];
  menuConf().setConsoleMode(false);
  if (menuConf().readMenu(rootDir + QStringLiteral("/INP/TL_MENU.INP")) != 0) return 1;
  t_framewin win(args[2]);
  win.show();
  win.slotMenu(1);
  if (args.size() > 4 && args[3] == QLatin1String("panel")) {
    for (int n = args[4].toInt(); n > 1; --n) win.slotNextPanel();
  }
  if (args.size() > 3 && args[3] == QLatin1String("output")) {
    QTimer::singleShot(300, &win, [&win]() {
      win.slotRun();
      win.slotLastOutput();
    });
  }
  return app.exec();
}
