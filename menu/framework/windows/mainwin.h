// The framework main window: the panel canvas in the middle, a tool bar that walks through the
// panels of an input file, leaves it, saves it, runs its program and shows the output, and a
// status bar naming the file being edited. It opens a list of input files in turn (backup
// copy, job suffix, offer to copy a missing file), checks each panel before it is left and
// writes the file back. It also carries the settings actions (fonts, colours), the date
// dialog, context help and the browser of program output. The product window derives from it
// and builds the menu bar.
#pragma once
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QAction;
class QColor;
class QLabel;
class QMenu;
class QPalette;
class QToolBar;
class QToolButton;
class t_canvas;
class t_datedial;
class t_inpfile;

class t_mainwin : public QMainWindow {
  Q_OBJECT

public:
  t_mainwin();
  ~t_mainwin() override;

  // --- State shared with the product window -------------------------------------------------
  int menuId = -1;               // id of the menu command that opened the file list
  t_inpfile* inpFile = nullptr;  // the input file being edited (owned), or none
  QStringList inpFileList;       // input files to edit one after the other
  int inpFileIndex = -1;         // index of the file being edited, -1 before the first
  bool runAllowed = false;       // the list was opened for running
  t_canvas* canvas = nullptr;    // the panel canvas (central widget)
  QString outputFile;            // SYSOUT name of the last saved input file (not expanded)
  QString messageFile;           // expanded SYSERR name of the last saved file; empty when merged
  // The last run, on which Output and Rerun act: the command that opened the file it ran
  // (Rerun repeats it; -1 before the first run), the program output it wrote (not expanded;
  // empty when it wrote none) and its message file (expanded; empty when merged).
  int runMenuId = -1;
  QString runInpFile;  // the file of the last run when no menu command opened it, else empty
  QString runOutputFile;
  QString runMessageFile;
  t_datedial* dateDialog = nullptr;

  // Tool bar buttons, in tool-bar order.
  enum button { Top, Prev, Next, Cancel, SaveAs, Save, Run, Output, Rerun, buttonCount };
  QToolButton* toolButton(button b) const { return buttons_[b]; }
  QToolBar* toolBar() const { return toolBar_; }

  // --- Operations ---------------------------------------------------------------------------
  // Starts editing inpFileList from its beginning; RUN: the files are opened for running.
  // The file on screen is left first (checkSaved); when the user keeps it, nothing changes
  // and the command counts as cancelled.
  void editInpFiles(bool run);
  // Whether the menu command in hand was cancelled (checkSaved refused to leave the file on
  // screen); a cancelled command changes nothing, not even the menu id. Cleared by
  // beginCommand().
  bool commandCancelled() const { return commandCancelled_; }
  void beginCommand() { commandCancelled_ = false; }
  // After a run of the file that command ID opened: remembers the run (runMenuId, and
  // runOutputFile when WROTEOUTPUT, runMessageFile when WROTEMESSAGES) and sets Output (enabled when the run's output exists)
  // and Rerun (enabled when RERUN).
  // WROTEMESSAGES: the run wrote the message file (Output shows it beside the output only then).
  void ranInpFile(int id, bool wroteOutput, bool wroteMessages, bool rerun);
  // Output and Rerun as the last run left them (Rerun when RERUN).
  void setRunButtons(bool rerun);
  // Opens the next file of the list. When the walk ends with no file open (end of the list,
  // a file refused or not copied), the canvas, buttons and status bar say so.
  void openNextInpFile();
  // Edits the file NAME itself (no job suffix appended), for running when RUN; the file on
  // screen is left first as in editInpFiles.
  void editInpFileAsIs(const QString& name, bool run);
  // Shows the current panel of the open file again (after font and date changes).
  void showPanel();
  // May the current file be left? Asks to save it.
  bool checkSaved();
  // File dialog on program output; the chosen file is shown in a text viewer. It starts at the
  // output of the last saved input file when that is PROGRAM's (any program when PROGRAM is
  // empty), else in DIRECTORY.
  void browseOutput(const QString& filter, const QString& directory, const QString& program = QString());
  // Font dialog: 0 menu and status bar, 1 panel text, 2 browser text.
  void selectFont(int which);
  // Colour dialog: 3 button colour, any other value background colour.
  void selectColor(int which);
  void showDateDialog();
  // Writes the open file under NAME after the panel check: 1 written, 0 not. A file that
  // another save changed on disk since it was opened here is not replaced without asking
  // (askChangedOnDisk).
  int writeInpFile(const QString& name);
  // Asks what to do with the open file NAME that was changed on disk since it was opened:
  // 0 reload (keep the other change), 1 overwrite, 2 cancel.
  int askChangedOnDisk(const QString& name);
  // Reads the open file again from disk, carries the changes made in the window onto it
  // (t_inpfile::carryEdits; keywords changed on both sides are listed) and shows the same
  // panel again, unsaved.
  void reloadInpFile();
  // Button states after a change of file or panel.
  void setButtons();

  // --- Virtual menu operations ------------------------------------------------------------
  // The defaults are the parent processing package's menu (menu/parent); the product window
  // overrides createMenus, slotMenu, slotAbout and slotRun.
  // Builds the parent package's menu bar and ends with showStatus.
  virtual void createMenus();
  // Rebuilds the menu bar, remembers FILE as the next file and edits it for running.
  virtual void switchMenu(const QString& file);
  // Relabels the User popup from the USERn_INP menu keywords.
  virtual void updateUserMenu();
  // Plotting is not part of the parent menu: says so.
  virtual void plotData();
  virtual void showStatus();
  // The menu's palette from its button and background colours; disabled fields are drawn
  // in the background colour.
  static QPalette menuPalette(const QColor& button, const QColor& background);

  // --- Actions of the parent package's menu (menu/parent) -----------------------------------
  QString nextFile;                 // file edited for running after the current run (switchMenu)
  QMenu* userMenu = nullptr;        // the User popup of the parent menu bar, or none
  // Menu bar item with ID of the parent menu bar; null when there is none.
  QAction* parentAction(int id) const;
  // Window size, palette and fonts back to their defaults after a question.
  void resetAppearance();
  void selectCampaign();
  void editSessionTable();
  // Station file of menu id 12 to 22.
  void editStationFile(int id);
  // KIND "OBSHEAD" (text) or "OBSFILE" (binary); EXTKEYS: extension keywords; DIRKEY: directory.
  void browseObsFiles(const QString& kind, const QString& extKeys, const QString& dirKey);
  void browseMessages(const QString& filter, const QString& directory);
  // Creates the active campaign's directories and files from the campaign input file.
  void createCampaign(const QString& inputFile);
  // Prepares the PCF editor panel for a PCF (empty FILE: the user chooses one); COPY: a private
  // copy of the panel. Returns the panel file or empty.
  QString pcfSkeleton(const QString& file, bool copy);
  // Edits the option files of the programs that the chosen PCF scripts run.
  void edtRPE();
  // Starts the processing engine on INPUTFILE through a request file.
  void runRpe(const QString& inputFile);
  // Panel update (GORLAN) and option change (VESTIK) tools of their input files.
  void updatePanels(const QString& inputFile);
  void changeOptions(const QString& inputFile);

public slots:
  virtual void slotMenu(int id);
  void slotHelp(int id);
  virtual void slotAbout();
  void slotTopPanel();
  void slotNextPanel();
  void slotPrevPanel();
  void slotCancel();
  int slotSaveAsPanels();
  int slotSavePanels();
  virtual void slotRun();
  bool isFirstPanel();
  bool isLastVisiblePanel();
  void slotSetButtonsOnOff();
  void slotLastOutput();
  void slotRerun();
  void slotDateAccept();
  void slotDateClosed();

protected:
  void closeEvent(QCloseEvent* event) override;
  // Lets the tool bar's accelerators win over a field's own use of the same keys.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // Copies field values and runs the panel check: true when the panel may be left.
  bool panelChecked();
  // The folders that file keywords not on the shown panel name and that their values do not
  // keep (typed on another panel, or put into the file by hand): told in the panel check's
  // box; false when the user goes back. After Ignore the keywords show the files used.
  bool foldersChecked();
  // Shows PANEL's successor (forward) or predecessor that is visible; false when none.
  bool stepPanel(bool forward);

  QToolBar* toolBar_ = nullptr;
  QToolButton* buttons_[buttonCount] = {};
  QLabel* statusLabel_ = nullptr;  // the file name in the status bar
  bool sizeReady_ = false;
  bool savingForSwitch_ = false;
  bool commandCancelled_ = false;
  bool namesAsIs_ = false;  // the list's names are opened without a job suffix
};
