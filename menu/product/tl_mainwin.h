// The product main window: the framework main window with Taurelon's menu bar (one popup per
// program of the package, a configuration popup and a help popup), its menu handler, about box
// and run command, and the result plots that need no dialog. Also the menu's start-up.
#pragma once
#include "windows/mainwin.h"

#include <QString>
#include <QStringList>

class QAction;

class tl_mainwin : public t_mainwin {
  Q_OBJECT

public:
  // Builds the framework window, then the menu bar.
  tl_mainwin();

  void createMenus() override;
  // Menu command 151: copies the open input file (or the main menu file) from the PTH_SKL
  // directory to the PTH_INP directory and shows it again (or ends the program).
  void restoreDefaults();

  // Result plots of the "&Display Results" items that open no dialog (file: expanded path).
  void plotInvariants(const QString& file);
  void plotVarEqn(const QString& file);
  void plotResult(const QString& file);
  void plotComparison(const QString& file);

  // The menu item with ID (tests and screenshots); null when there is none.
  QAction* menuAction(int id) const;

  // Path of a program's input file below the root: root, "INP", NAME.
  static QString inpFilePath(const QString& name);
  // Path of the main menu file: root, "INP", "TL_MENU.INP".
  static QString menuFilePath();
  // File that keeps the console of a run of the program of INPUTFILE when the run has no
  // terminal: NAME.CON in the program's output folder (the directory of its "Browse Output"
  // keyword, named references unexpanded). Empty when that keyword is missing or empty.
  static QString consoleFile(const QString& inputFile);

public slots:
  void slotMenu(int id) override;
  void slotAbout() override;
  void slotRun() override;

private:
  QAction* addItem(class QMenu* menu, const QString& text, int id, bool help = false);
};

// Root directory for the arguments that follow the program name: the first one, unchanged,
// when there is one; otherwise the system-wide setting that stands in for the registry value
// "Taurel_Root" (empty when not set).
QString rootFromArguments(const QStringList& arguments);

// Start-up after the application object exists: root directory (an empty one gives "Taurel
// Root Directory not set" and 1), menu files (1 when they cannot be read), then the product
// window is shown and the event loop runs; returns its result.
int startMenu(const QStringList& arguments);
