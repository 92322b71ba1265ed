#include "mainwin.h"

#include "base/fileutil.h"
#include "base/lockfile.h"
#include "base/message.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"
#include "model/panel.h"
#include "validation/validate.h"
#include "widgets/canvas.h"
#include "widgets/datedial.h"
#include "widgets/filedialog.h"
#include "widgets/menufonts.h"
#include "widgets/textwin.h"
#include "widgets/widgetui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

struct buttonSpec {
  const char* caption;
  const char* accel;
};

const buttonSpec kButtons[t_mainwin::buttonCount] = {
    {" ^Top  ", "Ctrl+T"}, {" ^Prev ", "Ctrl+P"}, {" ^Next ", "Ctrl+N"}, {"Cance^l", "Ctrl+L"},  {"Save^As", "Ctrl+A"},
    {" ^Save ", "Ctrl+S"}, {" ^Run  ", "Ctrl+R"}, {"^Output", "Ctrl+O"}, {"Rer^un ", "Ctrl+U"},
};

// Decimal integer value of a menu keyword; 0 when it is no number.
int intValue(const QString& name) {
  bool ok = false;
  const int v = menuConf().value(name).toInt(&ok, 10);
  return ok ? v : 0;
}

// The backup of the input file NAME: its name up to the extension, ".bck", and what follows an
// '_' in the extension (the job's suffix: NBODIX.INP_SA is kept as NBODIX.bck_SA beside
// NBODIX.bck of NBODIX.INP), so that every job keeps a backup of its own.
QString backupName(const QString& name) {
  QString extension;
  const QString base = stripExtension(name, &extension);
  const int underscore = extension.indexOf(QLatin1Char('_'));
  return base + QStringLiteral(".bck") + (underscore < 0 ? QString() : extension.mid(underscore));
}

}  // namespace

QPalette t_mainwin::menuPalette(const QColor& button, const QColor& background) {
  QPalette pal(button, background);
  // The toolkit's palette gives disabled fields the base colour of enabled ones: a disabled
  // line edit, which refuses typing, would look editable. It gets the window colour instead.
  pal.setBrush(QPalette::Disabled, QPalette::Base, pal.brush(QPalette::Disabled, QPalette::Window));
  return pal;
}

t_mainwin::t_mainwin() : QMainWindow(nullptr) {
  t_widgetUi::installDefault();
  readMenuFonts();
  QApplication::setFont(menuFont(t_menuconf::baseFont));

  int w = intValue(QStringLiteral("MAIN_WIDTH"));
  int h = intValue(QStringLiteral("MAIN_HEIGHT"));
  if (w == 0 || h == 0) {
    w = 750;
    h = 500;
  }
  move(20, 20);
  resize(w, h);

  QStringList rgb = menuConf().value(QStringLiteral("MAIN_PALETTE"))
                        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  if (rgb.size() != 6) rgb = QStringLiteral("192 192 192 192 192 192").split(QLatin1Char(' '));
  const QColor buttonColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
  const QColor background(rgb[3].toInt(), rgb[4].toInt(), rgb[5].toInt());
  QApplication::setPalette(menuPalette(buttonColor, background));

  canvas = new t_canvas(this);
  connect(canvas, &t_canvas::fieldChanged, this, &t_mainwin::slotSetButtonsOnOff);
  setCentralWidget(canvas);
  canvas->show();

  toolBar_ = new QToolBar(QStringLiteral("toolbar"), this);
  toolBar_->setObjectName(QStringLiteral("toolbar"));
  addToolBar(Qt::BottomToolBarArea, toolBar_);
  void (t_mainwin::*handlers[buttonCount])() = {
      &t_mainwin::slotTopPanel, &t_mainwin::slotPrevPanel, &t_mainwin::slotNextPanel,
      &t_mainwin::slotCancel,   nullptr,                   nullptr,
      &t_mainwin::slotRun,      &t_mainwin::slotLastOutput, &t_mainwin::slotRerun};
  for (int b = 0; b < buttonCount; ++b) {
    auto* tb = new QToolButton(toolBar_);
    tb->setText(QString::fromLatin1(kButtons[b].caption));
    tb->setObjectName(QString::fromLatin1(kButtons[b].caption).remove(QLatin1Char('^')).trimmed());
    tb->setShortcut(QKeySequence(QString::fromLatin1(kButtons[b].accel)));
    toolBar_->addWidget(tb);
    if (b + 1 < buttonCount) toolBar_->addSeparator();
    buttons_[b] = tb;
    if (b == SaveAs)
      connect(tb, &QToolButton::clicked, this, [this]() { slotSaveAsPanels(); });
    else if (b == Save)
      connect(tb, &QToolButton::clicked, this, [this]() { slotSavePanels(); });
    else if (b == Run)
      connect(tb, &QToolButton::clicked, this, [this]() { slotRun(); });  // the override runs
    else
      connect(tb, &QToolButton::clicked, this, handlers[b]);
  }
  setButtons();
  // The file name stands in a label of the status bar, not in a temporary message: the
  // toolkit clears a message whenever the pointer passes over a menu item.
  statusLabel_ = new QLabel(statusBar());
  statusLabel_->setObjectName(QStringLiteral("statusFile"));
  statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // never widens the window
  statusBar()->addWidget(statusLabel_, 1);
  sizeReady_ = true;
  // Line edits and spin boxes claim Ctrl+A (select all) for themselves, and on a panel the
  // focus is almost always in one of them; the filter hands such keys to the tool bar.
  qApp->installEventFilter(this);
}

t_mainwin::~t_mainwin() {
  canvas->clearPanel();  // the fields refer to the file's keywords
  delete inpFile;
  inpFile = nullptr;
  delete dateDialog;
  dateDialog = nullptr;
}

// createMenus, switchMenu, updateUserMenu, plotData, slotMenu, slotAbout and slotRun: the
// parent package's menu in menu/parent.

void t_mainwin::editInpFiles(bool run) {
  // Asked before anything is copied or opened: Cancel leaves everything as it was.
  if (!checkSaved()) return;
  inpFileIndex = -1;
  runAllowed = run;
  namesAsIs_ = false;
  openNextInpFile();
}

void t_mainwin::editInpFileAsIs(const QString& name, bool run) {
  if (!checkSaved()) return;
  inpFileList = QStringList(name);
  inpFileIndex = -1;
  runAllowed = run;
  namesAsIs_ = true;
  openNextInpFile();
}

void t_mainwin::openNextInpFile() {
  // The walk ends without a file open: no button of a file enabled, no file named in the
  // status bar (the file left before has taken its panel with it).
  const auto noFileOpen = [this]() {
    if (inpFile) return;
    setButtons();
    showStatus();
  };
  ++inpFileIndex;
  if (inpFileIndex >= inpFileList.size()) {
    noFileOpen();
    return;
  }
  const QString entry = inpFileList[inpFileIndex];
  if (entry.isEmpty()) {
    noFileOpen();
    return;
  }
  // The file on screen is left before anything of the next one is copied.
  if (!checkSaved()) return;

  const QString name = runAllowed && !namesAsIs_ ? menuConf().jobFileName(entry) : entry;

  if (!QFileInfo::exists(expandEnvVars(name))) {
    QString candidate = expandEnvVars(entry);
    if (!QFileInfo::exists(candidate))
      candidate = expandEnvVars(menuConf().directory(QStringLiteral("PTH_GORLAN")) + stripPath(entry));
    if (QFileInfo::exists(candidate)) {
      t_userInterface* ui = userInterface();
      const QString q = QStringLiteral("File ") + expandEnvVars(name) + QStringLiteral(" does not exist,\nDo you wish to use ") +
                        candidate + QStringLiteral(" ?");
      if (ui && ui->question(QStringLiteral("Question"), q, false) != t_userInterface::Yes) {
        openNextInpFile();
        return;
      }
      copyFile(candidate, name);
    }
  }

  QFile probe(expandEnvVars(name));
  if (!probe.open(QIODevice::ReadOnly)) {
    showMessage(QStringLiteral("Cannot open file ") + expandEnvVars(name));
    noFileOpen();
    return;
  }
  probe.close();

  copyFile(name, backupName(name));

  inpFile = new t_inpfile(name, menuId);
  if (!inpFile->hasPanels()) {
    delete inpFile;
    inpFile = nullptr;
    noFileOpen();
    return;
  }
  showStatus();
  t_panel* first = inpFile->firstPanel();
  if (first && first->isVisible()) {
    canvas->clearPanel();
    canvas->showPanel(inpFile);
  } else {
    canvas->clearPanel();
    stepPanel(true);
  }
  setButtons();
  buttons_[Run]->setEnabled(runAllowed);
}

bool t_mainwin::panelChecked() {
  canvas->updateKeywords();
  return canvas->checkPanel(menuId) == 3;
}

bool t_mainwin::foldersChecked() {
  if (menuId == 99 || menuId == 100 || menuId == 101) return true;  // files the panel check passes
  QString text;
  QList<t_keyword*> told;
  for (t_keyword* k : inpFile->keywords()) {
    if (k->field() || !k->isActive()) continue;  // a field shown: checked with its panel
    const QString complaint = checkFolders(*k);
    if (complaint.isEmpty()) continue;
    text += complaint;
    told << k;
  }
  if (text.isEmpty()) return true;
  t_userInterface* ui = userInterface();
  if (ui && ui->checkPanel(truncateCheckText(text)) != 3) return false;
  for (t_keyword* k : told) showUsedFiles(*k);
  return true;
}

bool t_mainwin::stepPanel(bool forward) {
  t_panel* current = inpFile->currentPanel();
  t_panel* p = forward ? inpFile->nextPanel() : inpFile->prevPanel();
  while (p && !p->isVisible()) p = forward ? inpFile->nextPanel() : inpFile->prevPanel();
  if (!p) {
    if (current) inpFile->findPanel(current);
    return false;
  }
  canvas->clearPanel();
  canvas->showPanel(inpFile);
  setButtons();
  showStatus();
  return true;
}

void t_mainwin::showPanel() {
  if (!inpFile) return;
  canvas->updateKeywords();
  canvas->clearPanel();
  canvas->showPanel(inpFile);
}

void t_mainwin::slotNextPanel() {
  if (!inpFile || !panelChecked()) return;
  stepPanel(true);
}

void t_mainwin::slotPrevPanel() {
  if (!inpFile || !panelChecked()) return;
  stepPanel(false);
}

void t_mainwin::slotTopPanel() {
  if (!inpFile || !panelChecked()) return;
  const int at = inpFile->panels().indexOf(inpFile->currentPanel());
  if (at <= 0) return;
  t_panel* first = inpFile->firstPanel();
  if (first->isVisible()) {
    canvas->clearPanel();
    canvas->showPanel(inpFile);
    setButtons();
    showStatus();
  } else {
    stepPanel(true);
  }
}

bool t_mainwin::isFirstPanel() {
  if (!inpFile || !inpFile->currentPanel()) return false;
  const QList<t_panel*>& panels = inpFile->panels();
  const int at = panels.indexOf(inpFile->currentPanel());
  for (int i = 0; i < at; ++i)
    if (panels[i]->isVisible()) return false;
  return true;
}

bool t_mainwin::isLastVisiblePanel() {
  if (!inpFile || !inpFile->currentPanel()) return false;
  const QList<t_panel*>& panels = inpFile->panels();
  const int at = panels.indexOf(inpFile->currentPanel());
  for (int i = at + 1; i < panels.size(); ++i)
    if (panels[i]->isVisible()) return false;
  return true;
}

void t_mainwin::setButtons() {
  if (inpFile) {
    buttons_[Next]->setEnabled(!isLastVisiblePanel());
    const bool first = isFirstPanel();
    buttons_[Top]->setEnabled(!first);
    buttons_[Prev]->setEnabled(!first);
    buttons_[Cancel]->setEnabled(true);
    buttons_[SaveAs]->setEnabled(true);
    buttons_[Save]->setEnabled(true);
  } else {
    for (int b = Top; b <= Run; ++b) buttons_[b]->setEnabled(false);
  }
  buttons_[Output]->setEnabled(false);
  buttons_[Rerun]->setEnabled(false);
}

void t_mainwin::slotSetButtonsOnOff() {
  canvas->updateKeywords();
  setButtons();
}

int t_mainwin::writeInpFile(const QString& name) {
  if (!inpFile) {
    setButtons();
    showStatus();
    setFocus();
    return 1;
  }
  if (!panelChecked() || !foldersChecked()) return 0;
  if (inpFile->isOwnFile(name) && inpFile->changedOnDisk()) {
    const int answer = askChangedOnDisk(name);
    if (answer == 0) reloadInpFile();
    if (answer != 1) return 0;
    inpFile->acceptDiskState();
  }
  if (inpFile->isOwnFile(name) && inpFile->deletedOnDisk()) {
    // Gone since it was opened (deleted or moved away on purpose): made again only when the
    // user says so.
    t_userInterface* ui = userInterface();
    const QString text = QStringLiteral("The file\n") + expandEnvVars(name) +
                         QStringLiteral("\nwas deleted on disk after it was opened here.\n\nSave it again?");
    if (!ui || ui->question(QStringLiteral("File deleted on disk"), text, false, true) != t_userInterface::Yes)
      return 0;
  }
  if (!inpFile->write(name, true)) return 0;  // reported by the write; the file stays open
  messageFile = expandEnvVars(inpFile->syserrName());
  if (!inpFile->sysoutName().isEmpty()) outputFile = inpFile->sysoutName();
  const int result = inpFile->errorState() ? 0 : 1;
  canvas->clearPanel();
  delete inpFile;
  inpFile = nullptr;
  // Saving on the way to another file (checkSaved) leaves the choice of the next file to
  // the caller.
  if (!savingForSwitch_) openNextInpFile();
  setButtons();
  showStatus();
  setFocus();
  return result;
}

int t_mainwin::askChangedOnDisk(const QString& name) {
  t_userInterface* ui = userInterface();
  if (!ui) return 2;
  const QString text =
      QStringLiteral("The file\n") + expandEnvVars(name) +
      QStringLiteral("\nwas changed on disk after it was opened here (by another menu, another computer or an "
                     "editor).\n\n"
                     "Reload: keep the other change; the file is read again, the changes made here are put on "
                     "it, and it is shown to be saved again.\n"
                     "Overwrite: replace the file by the one edited here; the other change is lost.\n"
                     "Cancel: do not save.");
  return ui->choose(QStringLiteral("File changed on disk"), text,
                    {QStringLiteral("Reload"), QStringLiteral("Overwrite"), QStringLiteral("Cancel")});
}

void t_mainwin::reloadInpFile() {
  if (!inpFile) return;
  canvas->updateKeywords();
  const int at = inpFile->panels().indexOf(inpFile->currentPanel());
  auto* fresh = new t_inpfile(inpFile->fileName(), menuId);
  if (fresh->openState() != 0 || !fresh->hasPanels()) {
    delete fresh;  // reported by the read; the edited file stays open
    showPanel();
    return;
  }
  const QStringList conflicts = fresh->carryEdits(*inpFile);
  canvas->clearPanel();
  delete inpFile;
  inpFile = fresh;
  // The same panel again when it is still there and visible, else the first visible one.
  t_panel* panel = at >= 0 && at < inpFile->panels().size() ? inpFile->panels().at(at) : nullptr;
  if (panel && panel->isVisible()) {
    inpFile->findPanel(panel);
    canvas->showPanel(inpFile);
  } else if (t_panel* first = inpFile->firstPanel(); first && first->isVisible()) {
    canvas->showPanel(inpFile);
  } else {
    stepPanel(true);
  }
  const bool run = buttons_[Run]->isEnabled();
  setButtons();
  buttons_[Run]->setEnabled(run);
  showStatus();
  if (!conflicts.isEmpty())
    showMessage(QStringLiteral("Changed on disk as well; the file's values are kept, the values of this menu "
                               "were:\n") +
                conflicts.join(QLatin1Char('\n')));
}

int t_mainwin::slotSavePanels() {
  if (!inpFile) return 0;
  return writeInpFile(inpFile->name());
}

int t_mainwin::slotSaveAsPanels() {
  if (!inpFile) return 0;
  QFileDialog dialog(this, QString(), inpFile->name(),
                     QStringLiteral("*.") + menuConf().value(QStringLiteral("EXT_INP")) + QStringLiteral(";;*.*"));
  dialog.setObjectName(QStringLiteral("saveAs"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(inpFile->name());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
  const QString chosen = dialog.selectedFiles().first();
  if (chosen.isEmpty()) return 0;
  return writeInpFile(chosen);
}

void t_mainwin::slotCancel() {
  if (!checkSaved()) return;
  if (inpFileIndex + 1 < inpFileList.size()) {
    t_userInterface* ui = userInterface();
    if (ui && ui->question(QStringLiteral("Question"), QStringLiteral("Continue Editing remaining Files?"), false) ==
                  t_userInterface::Yes) {
      openNextInpFile();
      return;
    }
  }
  canvas->clearPanel();
  setButtons();
  showStatus();
}

bool t_mainwin::checkSaved() {
  if (!inpFile) return true;
  t_userInterface* ui = userInterface();
  const t_userInterface::answer a =
      ui ? ui->question(QStringLiteral("Warning"), QStringLiteral("Previous input file not saved. Save it now?"), true)
         : t_userInterface::Cancel;
  if (a == t_userInterface::Yes) {
    savingForSwitch_ = true;
    const int saved = slotSavePanels();
    savingForSwitch_ = false;
    return saved != 0 && !inpFile;
  }
  if (a == t_userInterface::No) {
    canvas->clearPanel();
    delete inpFile;
    inpFile = nullptr;
    setButtons();
    return true;
  }
  commandCancelled_ = true;
  return false;
}

void t_mainwin::ranInpFile(int id, bool wroteOutput, bool wroteMessages, bool rerun) {
  runMenuId = id;
  runOutputFile = wroteOutput ? outputFile : QString();
  // A message file that this run did not write (another run holds it, or the run never
  // reached it) belongs to someone else: Output does not show it.
  runMessageFile = wroteMessages ? messageFile : QString();
  setRunButtons(rerun);
}

void t_mainwin::setRunButtons(bool rerun) {
  buttons_[Output]->setEnabled(!runOutputFile.isEmpty() && QFileInfo::exists(expandEnvVars(runOutputFile)));
  buttons_[Rerun]->setEnabled(rerun);
}

void t_mainwin::closeEvent(QCloseEvent* event) {
  if (!checkSaved()) {
    event->ignore();
    return;
  }
  removeHeldLocks();
  // The windows without parent that the menu opened beside this one (help viewers, the date
  // dialog) go with it.
  if (dateDialog) dateDialog->close();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<t_textwin*>(w) && !w->parentWidget() && w->isVisible()) w->close();
  event->accept();
}

namespace {

// Whether the menu bar entry A is not shown: the bar is too narrow for it and it stands in the
// bar's extension ("»").
bool hiddenInMenuBar(QMenuBar* bar, QAction* a) {
  const QRect r = bar->actionGeometry(a);
  const QWidget* extension = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
  return r.isEmpty() || (extension && extension->isVisible() && r.right() >= extension->x());
}

// The first item of MENU that the keyboard can choose (shown, enabled, no separator), or none.
QAction* firstChoosable(QMenu* menu) {
  for (QAction* a : menu->actions())
    if (a->isVisible() && a->isEnabled() && !a->isSeparator()) return a;
  return nullptr;
}

}  // namespace

bool t_mainwin::eventFilter(QObject* watched, QEvent* event) {
  const bool override = event->type() == QEvent::ShortcutOverride;
  if ((override || event->type() == QEvent::KeyPress) && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(int(key->modifiers() & ~Qt::KeypadModifier) | key->key());
    for (QToolButton* b : buttons_) {
      if (!b || !b->isEnabled() || b->shortcut().isEmpty() || b->shortcut() != pressed) continue;
      if (b->isVisible()) {
        // A widget of this window asks whether it takes a key that is an enabled tool
        // button's accelerator: it does not, so the button's accelerator fires. Select-all
        // stays on the field's context menu.
        if (override) {
          event->ignore();
          return true;
        }
        break;
      }
      // A button the tool bar has no room for (in its extension) has no accelerator of its
      // own: the key is taken here and clicks it.
      if (override) {
        event->accept();
      } else {
        b->click();
      }
      return true;
    }
    // The menu bar's Alt letters, also for the entries the bar has no room for: such an entry
    // opens its popup below the bar's extension.
    QMenuBar* bar = qobject_cast<QMenuBar*>(menuWidget());
    if (key->modifiers() == Qt::AltModifier && bar && bar->isVisible()) {
      for (QAction* a : bar->actions()) {
        if (!a->menu() || !a->isEnabled() || QKeySequence::mnemonic(a->text()) != pressed) continue;
        if (!hiddenInMenuBar(bar, a)) break;
        if (override) {
          event->accept();
        } else {
          const QWidget* extension = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
          const QPoint at = extension ? extension->mapToGlobal(QPoint(0, extension->height()))
                                      : bar->mapToGlobal(QPoint(0, bar->height()));
          a->menu()->popup(at);
          // As a popup opened from the bar itself: its first item is chosen, so that Return
          // runs it.
          if (QAction* first = firstChoosable(a->menu())) a->menu()->setActiveAction(first);
        }
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void t_mainwin::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (!sizeReady_) return;
  menuConf().setValue(QStringLiteral("MAIN_WIDTH"), QString::asprintf("%d", width()));
  menuConf().setValue(QStringLiteral("MAIN_HEIGHT"), QString::asprintf("%d", height()));
  showStatus();
}

void t_mainwin::showStatus() {
  if (!statusLabel_) return;
  if (!inpFile) {
    statusLabel_->clear();
    return;
  }
  const QString head = QStringLiteral("   File: ");
  const QString path = inpFile->name();
  const QFontMetrics fm(font());
  const int room = statusBar()->width() - 1 - fm.horizontalAdvance(head) - 19;
  QString text = head;
  for (int n = path.length(); n >= 1; --n) {
    const QString tail = path.right(n);
    if (fm.horizontalAdvance(tail) < room) {
      text = head + tail;
      break;
    }
  }
  statusLabel_->setText(text);
}

void t_mainwin::slotHelp(int id) {
  if (id == 121) {
    slotAbout();
    return;
  }
  if (inpFile && id != 119 && id != 122) {
    const QString anchor = canvas->focusName();
    auto* viewer = new t_textwin(nullptr, false, inpFile->name(), t_textwin::helpMode, anchor);
    viewer->scrollToAnchor(anchor);
    return;
  }
  menuConf().read();
  // 122: the page of the processing menu's commands (campaigns, sessions, CPU files, scripts,
  // the processing engine).
  new t_textwin(nullptr, false, id == 122 ? QStringLiteral("PARENT") : QStringLiteral("PRIMARY"), t_textwin::helpMode,
                QString());
}

void t_mainwin::slotLastOutput() {
  // The output of the last run; the button is enabled only when that run wrote it.
  if (runOutputFile.isEmpty()) return;
  new t_textwin(this, false, runOutputFile, t_textwin::textMode, QString());
  if (runMessageFile.isEmpty()) return;
  const QFileInfo info(runMessageFile);
  if (!info.exists() || info.size() <= 0) return;
  auto* second = new t_textwin(this, false, runMessageFile, t_textwin::textMode, QString());
  second->move(second->pos() + QPoint(40, 40));
}

// The command of the last run, whatever commands came after it.
void t_mainwin::slotRerun() {
  if (runMenuId != -1)
    slotMenu(runMenuId);
  else if (!runInpFile.isEmpty())
    editInpFileAsIs(runInpFile, true);
}

void t_mainwin::browseOutput(const QString& filter, const QString& directory, const QString& program) {
  QString start;
  QString word;
  // The last saved output belongs to another program's file: NBODIX's browser does not offer
  // DIFFEQ's output.
  if (!outputFile.isEmpty() && (program.isEmpty() || stripPath(outputFile, true) == program)) {
    start = expandEnvVars(outputFile);
    word = stripPath(outputFile, true);
  } else {
    start = expandEnvVars(directory);
    // A directory given without trailing separator still opens the dialog inside it.
    if (QFileInfo(start).isDir() && !start.endsWith(QLatin1Char('/')) && !start.endsWith(QLatin1Char('\\')))
      start += QLatin1Char('/');
  }
  const bool parentTool = word == QLatin1String("GORLAN") || word == QLatin1String("VESTIK");
  const QString history =
      expandEnvVars(menuConf().directory(parentTool ? QStringLiteral("DIR_OUT") : QStringLiteral("PTH_OUT")));
  const QString chosen = getFileName(start, filter, this, QStringLiteral("browseOutput"),
                                     QStringLiteral("Browse Output"), history);
  if (!chosen.isEmpty()) new t_textwin(this, false, chosen, t_textwin::textMode, QString());
}

void t_mainwin::selectFont(int which) {
  bool ok = false;
  if (which == 0) {
    const QFont start = fontForDialog(font());
    QFont f = QFontDialog::getFont(&ok, start, this);
    if (!ok || sameFontChoice(f, start)) return;  // OK without a change keeps the setting
    // The dialog names the style ("Book"); a style name would decide the weight of every
    // widget that takes the rest of its font from this one, and bold titles would lose it.
    // Only family, size, weight and slant are kept, as the menu files store them.
    f.setStyleName(QString());
    saveMenuFont(t_menuconf::baseFont, f);
    QApplication::setFont(f);
    return;
  }
  readMenuFonts();
  const t_menuconf::fontKind kind = which == 1 ? t_menuconf::largeFont : t_menuconf::smallFont;
  const QFont start = fontForDialog(menuFont(kind));
  QFont f = QFontDialog::getFont(&ok, start, this);
  if (!ok || sameFontChoice(f, start)) return;  // OK without a change keeps the setting
  f.setStyleName(QString());  // as for the menu font
  if (isProportional(f)) showMessage(QStringLiteral("Selected font is proportional\ndisplay may become very ugly"));
  saveMenuFont(kind, f);
  if (which == 1) {
    canvas->setFont(f);
    showPanel();
  }
}

void t_mainwin::selectColor(int which) {
  const QPalette pal = QApplication::palette();
  QColor buttonColor = pal.color(QPalette::Active, QPalette::Button);
  QColor background = pal.color(QPalette::Active, QPalette::Window);
  const QColor chosen = QColorDialog::getColor(which == 3 ? buttonColor : background, this);
  if (!chosen.isValid()) return;
  (which == 3 ? buttonColor : background) = chosen;
  QApplication::setPalette(menuPalette(buttonColor, background));
  menuConf().setValue(QStringLiteral("MAIN_PALETTE"),
                      QString::asprintf("%d %d %d %d %d %d", buttonColor.red(), buttonColor.green(), buttonColor.blue(),
                                        background.red(), background.green(), background.blue()));
  canvas->viewport()->setPalette(palette());
}

void t_mainwin::showDateDialog() {
  if (dateDialog) {
    dateDialog->raise();
    dateDialog->activateWindow();
    return;
  }
  dateDialog = new t_datedial;
  connect(dateDialog, &t_datedial::dateAccept, this, &t_mainwin::slotDateAccept);
  connect(dateDialog, &t_datedial::dateClosed, this, &t_mainwin::slotDateClosed);
}

void t_mainwin::slotDateAccept() {
  showStatus();
  showPanel();
}

void t_mainwin::slotDateClosed() {
  if (!dateDialog) return;
  dateDialog->deleteLater();
  dateDialog = nullptr;
}
