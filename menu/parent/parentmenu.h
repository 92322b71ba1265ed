// The parent processing package's menu: the program table of its menu ids. The actions
// themselves are operations of the framework window (t_mainwin); helpers that several of
// them share are in parentutil.h.
#pragma once
#include <QString>

// Program table of the parent menu: for each menu id that starts one of the package's
// programs, the menu keyword naming that program's input file (program name + "_INP") and the
// caption of its menu item. Ids 10, 23-56, 59-62, 64-92, 101-106 and 108 are the package's
// programs (GORLAN 101, VESTIK 102, RUNRPE 108, NEWCAMP 10, PGM<id> for the others by
// default), 109-118 the user slots USER1_INP ... USER10_INP. The menu keyword PARENT_ITEMS
// ("id" "caption" "program" per line) sets captions and programs of its own.
// Built on first use, lives to program exit.
class t_parentItems {
public:
  static constexpr int kTableSize = 122;
  static t_parentItems& instance();
  static bool isProgramId(int id);
  static QString defaultProgram(int id);

  void build();
  // Input-file keyword of ID, or empty.
  QString keyword(int id);
  // Caption of ID's menu item (default "Program <id>").
  QString caption(int id);
  // Forgets the table (it is built again from the menu keywords on next use).
  void reset();

private:
  void applySetting();
  bool built_ = false;
  QString table_[kTableSize];
  QString captions_[kTableSize];
};

// Maker line N (1 or 2) of the about box: PARENT_ABOUT's values, else a plain default.
QString parentAboutLine(int n);

// What the root's menu files lack for the parent menu's command ID, in words ("the keyword
// CAMPAIGN, which the menu files of this root do not hold", "the keywords PTH_CPU and
// EXT_CPU, ...", "panels to edit in the menu file ..."), or empty when the command finds what
// it needs. The table in parentmenu.cpp says which keywords each
// command reads; a menu file a command opens for editing must hold panels.
QString parentSetupLacking(int id);
