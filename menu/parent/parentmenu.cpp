// The parent processing package's menu: the default menu bar of the framework window, its
// menu handler, the run command, the about box, the User popup, the plot stub and the reset
// of the window's appearance. The product window overrides the menu bar, handler, about box
// and run command; any window that does not gets these.
#include "parentmenu.h"

#include "paneltools.h"
#include "parentutil.h"
#include "platform.h"
#include "rpe.h"
#include "base/fileutil.h"
#include "base/lockfile.h"
#include "base/message.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"
#include "widgets/canvas.h"
#include "widgets/filedialog.h"
#include "widgets/menufonts.h"
#include "windows/mainwin.h"
#include "windows/runpgm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolButton>

namespace {

// Popups of the parent menu bar that start the package's programs, with the ids of their items
// by default. Their captions and programs come from the menu keyword PARENT_ITEMS.
struct t_programPopup {
  const char* caption;
  QList<int> ids;
};

QList<int> idRange(int from, int to) {
  QList<int> ids;
  for (int id = from; id <= to; ++id) ids << id;
  return ids;
}

}  // namespace

// --- Program table --------------------------------------------------------------------------

t_parentItems& t_parentItems::instance() {
  static t_parentItems* items = new t_parentItems;  // lives to program exit
  return *items;
}

bool t_parentItems::isProgramId(int id) {
  return id == 10 || (id >= 23 && id <= 56) || (id >= 59 && id <= 62) || (id >= 64 && id <= 92) ||
         (id >= 101 && id <= 106) || (id >= 108 && id <= 118);
}

QString t_parentItems::defaultProgram(int id) {
  switch (id) {
    case 10: return QStringLiteral("NEWCAMP");
    case 101: return QStringLiteral("GORLAN");
    case 102: return QStringLiteral("VESTIK");
    case 108: return QStringLiteral("RUNRPE");
    default: break;
  }
  if (id >= 109 && id <= 118) return QStringLiteral("USER%1").arg(id - 108);
  return QStringLiteral("PGM%1").arg(id);
}

void t_parentItems::build() {
  if (built_) return;
  built_ = true;
  for (int id = 0; id < kTableSize; ++id) {
    if (!isProgramId(id)) continue;
    table_[id] = defaultProgram(id) + QStringLiteral("_INP");
    captions_[id] = QStringLiteral("Program %1").arg(id);
  }
  applySetting();
}

void t_parentItems::applySetting() {
  // PARENT_ITEMS: one line per item, "id" "caption" "program"; the program's input-file
  // keyword is the program name + "_INP". Lines for other ids are ignored.
  const t_keyword* setting = menuConf().findKeywordSilently(QStringLiteral("PARENT_ITEMS"));
  if (!setting) return;
  for (const QString& line : setting->values()) {
    QStringList words;
    splitQuoted(line, words);
    words.removeAll(QString());
    if (words.size() < 2) continue;
    bool ok = false;
    const int id = words[0].trimmed().toInt(&ok);
    if (!ok || !isProgramId(id)) continue;
    captions_[id] = words[1];
    if (words.size() >= 3 && !words[2].trimmed().isEmpty()) table_[id] = words[2].trimmed() + QStringLiteral("_INP");
  }
}

QString t_parentItems::keyword(int id) {
  build();
  return id >= 0 && id < kTableSize ? table_[id] : QString();
}

QString t_parentItems::caption(int id) {
  build();
  return id >= 0 && id < kTableSize ? captions_[id] : QString();
}

void t_parentItems::reset() {
  built_ = false;
  for (QString& s : table_) s.clear();
  for (QString& s : captions_) s.clear();
}

// --- What a command needs of the root ---------------------------------------------------------

namespace {

// The menu keywords each command of the parent menu reads besides those every menu has (a
// keyword that a command looks up only when it is there is not listed). PANELS: the first
// keyword names a menu file that the command opens for editing, which needs panels. VALUE:
// the first keyword needs a value (the campaigns to choose from, the session table's file).
struct t_commandNeeds {
  int id;
  const char* keywords;
  bool panels;
  bool value;
};

const t_commandNeeds kCommandNeeds[] = {
    {6, "MENU_PGM_INP", true, false},
    {7, "MENU_EXT_INP", true, false},
    {107, "MENU_VAR_INP", true, false},
    {8, "MENU_CMP_INP", true, false},
    {9, "CAMPAIGN", false, true},
    {11, "SESSION_TABLE", false, true},
    {57, "DIR_PSH EXT_PSH EXT_CSH EXT_PZH EXT_CZH", false, false},
    {58, "DIR_PSH EXT_PSH EXT_CSH EXT_PZH EXT_CZH", false, false},
    {93, "DIR_OUT EXT_OUT", false, false},
    {94, "PTH_ERR EXT_ERR", false, false},
    {96, "PTH_PCF EXT_PCF PCF_EDIT_INP", false, false},
    {97, "PTH_CPU EXT_CPU", false, false},
    {98, "PTH_CPU EXT_CPU", false, false},
    {99, "PTH_PCF EXT_PCF PCF_EDIT_INP PTH_SCRIPT PTH_OPT EXT_INP", false, false},
    {100, "PTH_OPT EXT_INP", false, false},
};

QString joinedNames(const QStringList& names) {
  if (names.size() <= 1) return names.join(QString());
  return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

}  // namespace

QString parentSetupLacking(int id) {
  t_menuconf& conf = menuConf();
  QStringList keys;
  bool panels = false, value = false;
  for (const t_commandNeeds& n : kCommandNeeds)
    if (n.id == id) {
      keys = QString::fromLatin1(n.keywords).split(QLatin1Char(' '), Qt::SkipEmptyParts);
      panels = n.panels;
      value = n.value;
    }
  if (keys.isEmpty()) keys = stationFileKeywords(id);
  if (keys.isEmpty() && id != 63 && id >= 0 && id < t_parentItems::kTableSize) {
    const QString program = t_parentItems::instance().keyword(id);
    if (!program.isEmpty()) keys << program;
  }
  QStringList missing;
  for (const QString& k : keys)
    if (!conf.findKeywordSilently(k)) missing << k;
  if (!missing.isEmpty())
    return (missing.size() == 1 ? QStringLiteral("the keyword ") : QStringLiteral("the keywords ")) +
           joinedNames(missing) + QStringLiteral(", which the menu files of this root do not hold");
  if (value) {
    const t_keyword* k = conf.findKeywordSilently(keys.first());
    if (k->values().isEmpty() || k->value().trimmed().isEmpty())
      return QStringLiteral("a value of the keyword ") + keys.first() +
             QStringLiteral(", which is empty in the menu files of this root");
  }
  if (panels) {
    const QString file = expandEnvVars(conf.inpFileName(keys.first()));
    if (QFileInfo(file).isFile()) {
      const t_inpfile menuFile(file, -1);
      if (!menuFile.name().isEmpty() && menuFile.panels().isEmpty())
        return QStringLiteral("panels to edit in the menu file ") + file + QStringLiteral(" (named by ") +
               keys.first() + QStringLiteral("), which holds none");
    }
  }
  return QString();
}

// --- Menu bar -------------------------------------------------------------------------------

QAction* t_mainwin::parentAction(int id) const {
  for (QAction* a : menuBar()->findChildren<QAction*>())
    if (a->data().isValid() && a->data().toInt() == id && !a->menu()) return a;
  return nullptr;
}

void t_mainwin::createMenus() {
  setWindowTitle(QStringLiteral("Vantrel Version 5.0"));
  QMenuBar* bar = menuBar();
  bar->clear();
  userMenu = nullptr;
  // The captions of the program items are read afresh with the menu bar.
  t_parentItems::instance().reset();

  const auto add = [this](QMenu* menu, const QString& text, int id) {
    QAction* a = menu->addAction(text);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { slotMenu(id); });
    return a;
  };
  const auto addPrograms = [&](QMenu* menu, const QList<int>& ids) {
    for (int id : ids)
      if (id != 62) add(menu, t_parentItems::instance().caption(id), id);
  };

  QMenu* config = bar->addMenu(QStringLiteral("Con&figure "));
  add(config, QStringLiteral("Set session/compute &date"), 95);
  add(config, QStringLiteral("Menu &variables"), 107);
  add(config, QStringLiteral("&Program names"), 6);
  add(config, QStringLiteral("Paths and &extensions"), 7);
  config->addSeparator();
  add(config, QStringLiteral("Change &general options"), 102);
  add(config, QStringLiteral("&Update input files"), 101);
  config->addSeparator();
  QMenu* layout = config->addMenu(QStringLiteral("Menu &layout"));
  add(layout, QStringLiteral("&Menu/statusbar font"), 0);
  add(layout, QStringLiteral("&Panel text font"), 1);
  add(layout, QStringLiteral("&Browser text font"), 2);
  layout->addSeparator();
  add(layout, QStringLiteral("Select back&ground color"), 4);
  add(layout, QStringLiteral("Select button &color"), 3);
  layout->addSeparator();
  add(layout, QStringLiteral("&Reset menu layout"), 5);
  config->addSeparator();
  QAction* quit = config->addAction(QStringLiteral("&Quit"));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* campaign = bar->addMenu(QStringLiteral(" &Campaign "));
  add(campaign, QStringLiteral("&Select active campaign"), 9);
  add(campaign, QStringLiteral("&Edit list of campaigns"), 8);
  add(campaign, QStringLiteral("Create &new campaign "), 10);
  campaign->addSeparator();
  add(campaign, QStringLiteral("Edit session &table"), 11);
  QMenu* station = campaign->addMenu(QStringLiteral("Edit station &files"));
  add(station, QStringLiteral("Station &coordinates"), 12);
  add(station, QStringLiteral("Station &velocities"), 16);
  add(station, QStringLiteral("&Eccentricities"), 15);
  add(station, QStringLiteral("Station &information"), 13);
  station->addSeparator();
  add(station, QStringLiteral("Station selection &lists"), 17);
  add(station, QStringLiteral("Station &sigma lists"), 18);
  add(station, QStringLiteral("&Observation sigma factors"), 20);
  station->addSeparator();
  add(station, QStringLiteral("&Abbreviation table"), 14);
  add(station, QStringLiteral("&Baseline list"), 21);
  add(station, QStringLiteral("Cluste&r definition"), 19);
  add(station, QStringLiteral("&Tectonic plate assignment"), 22);

  QMenu* rinex = bar->addMenu(QStringLiteral("  &RINEX   "));
  addPrograms(rinex, idRange(23, 34));
  rinex->addSeparator();
  add(rinex, QStringLiteral("&Edit observation header file"), 57);
  add(rinex, QStringLiteral("Browse &observation data files"), 58);
  QMenu* orbits = bar->addMenu(QStringLiteral("&Orbits/EOP"));
  addPrograms(orbits, idRange(35, 46));
  QMenu* processing = bar->addMenu(QStringLiteral("&Processing"));
  addPrograms(processing, idRange(47, 56) + idRange(59, 61));
  QMenu* service = bar->addMenu(QStringLiteral(" &Service  "));
  addPrograms(service, idRange(64, 80) + idRange(103, 106));
  service->addSeparator();
  add(service, QStringLiteral("Browse &program output"), 93);
  add(service, QStringLiteral("Browse &error message"), 94);
  QMenu* conversion = bar->addMenu(QStringLiteral("Con&version"));
  addPrograms(conversion, idRange(81, 92));

  // Alt+R opens RINEX: the engine's popup has a letter of its own.
  QMenu* rpe = bar->addMenu(QStringLiteral("   RP&E    "));
  add(rpe, QStringLiteral("Edit &process control file (PCF)"), 96);
  add(rpe, QStringLiteral("Edit PCF program &input files"), 99);
  add(rpe, QStringLiteral("Edit single &menu/program input file"), 100);
  add(rpe, QStringLiteral("Edit &CPU file"), 97);
  add(rpe, QStringLiteral("&Reset CPU file"), 98);
  add(rpe, QStringLiteral("&Start RPE process"), 108);

  userMenu = bar->addMenu(QStringLiteral("   &User   "));
  for (int i = 1; i <= 10; ++i) add(userMenu, QStringLiteral("Program %1&%2 :  ").arg(i / 10).arg(i % 10), 108 + i);
  updateUserMenu();

  bar->addSeparator();
  QMenu* help = bar->addMenu(QStringLiteral("   &Help   "));
  const auto addHelp = [this, help](const QString& text, int id) {
    QAction* a = help->addAction(text);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { slotHelp(id); });
  };
  addHelp(QStringLiteral("&General"), 119);
  addHelp(QStringLiteral("&Menu commands"), 122);
  addHelp(QStringLiteral("&Help on context"), 120);
  help->addSeparator();
  addHelp(QStringLiteral("&About"), 121);

  showStatus();
}

void t_mainwin::updateUserMenu() {
  if (!userMenu) return;
  menuConf().read();
  int i = 0;
  for (QAction* a : userMenu->actions()) {
    if (a->isSeparator()) continue;
    ++i;
    const QString key = QStringLiteral("USER%1_INP").arg(i);
    // A missing keyword leaves the slot empty (no message for each unused slot).
    const QString name =
        menuConf().findKeywordSilently(key) ? stripPath(menuConf().inpFileName(key), true) : QString();
    a->setText(QStringLiteral("User Program %1&%2: %3").arg(i / 10).arg(i % 10).arg(name));
    a->setEnabled(!name.isEmpty());
  }
}

void t_mainwin::switchMenu(const QString& file) {
  createMenus();
  nextFile = file;
  inpFileList << file;
  editInpFiles(true);
}

void t_mainwin::plotData() {
  showMessage(QStringLiteral("This version of the menu program     \nwas compiled without USE_QWT option. \n"
                             "Plotting facilities are not active.    "));
}

void t_mainwin::slotAbout() {
  const QStringList lines = {QStringLiteral("Vantrel"), QStringLiteral("Version 5.0"),
                             parentAboutLine(1), parentAboutLine(2), QString(22, QLatin1Char('-')),
                             QStringLiteral("Release ") + QStringLiteral(TL_RELEASE)};
  QStringList padded;
  for (const QString& l : lines) padded << l.leftJustified(23);
  showMessage(padded.join(QLatin1Char('\n')));
}

QString parentAboutLine(int n) {
  // The two maker lines come from PARENT_ABOUT (two values) when it is set.
  if (const t_keyword* k = menuConf().findKeywordSilently(QStringLiteral("PARENT_ABOUT"))) {
    if (k->values().size() >= n) {
      QString v = k->values().at(n - 1).trimmed();
      if (v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')) && v.size() >= 2) v = v.mid(1, v.size() - 2);
      return v;
    }
  }
  return n == 1 ? QStringLiteral("Taurelon project") : QStringLiteral("Menu framework");
}

void t_mainwin::resetAppearance() {
  t_userInterface* ui = userInterface();
  if (!ui || ui->question(QStringLiteral("Question"), QStringLiteral("Do you really want to reset the default appearance?"),
                          false, true) != t_userInterface::Yes)
    return;
  resize(750, 500);
  const QStringList rgb = QStringLiteral("192 192 192 192 192 192")
                              .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  const QColor buttonColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
  const QColor background(rgb[3].toInt(), rgb[4].toInt(), rgb[5].toInt());
  QApplication::setPalette(menuPalette(buttonColor, background));
  menuConf().setValue(QStringLiteral("MAIN_PALETTE"), rgb.join(QLatin1Char(' ')));
  if (!inpFile) canvas->clearPanel();
  QFont base(QStringLiteral("Helvetica"), 12, QFont::Normal);
  QFont large(QStringLiteral("Courier"), 14, QFont::Normal);
  QFont small(QStringLiteral("Courier"), 12, QFont::Normal);
  saveMenuFont(t_menuconf::baseFont, base);
  saveMenuFont(t_menuconf::largeFont, large);
  saveMenuFont(t_menuconf::smallFont, small);
  QApplication::setFont(base);
  canvas->setFont(large);
  showPanel();
}

// --- Menu handler ---------------------------------------------------------------------------

namespace {

// Multi-selection dialog on existing files; the chosen files, or none.
QStringList chooseFiles(QWidget* parent, const QString& directory, const QString& filter, const QString& name) {
  QFileDialog dialog(parent, QString(), directory, filter);
  dialog.setObjectName(name);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

}  // namespace

void t_mainwin::slotMenu(int id) {
  const int previous = menuId;
  menuId = id;
  beginCommand();
  menuConf().read();
  inpFileList.clear();
  t_parentItems& items = t_parentItems::instance();
  items.build();
  t_menuconf& conf = menuConf();
  bool restore = false;

  // A command that the root does not set up (the example root sets up Taurelon's menu, not
  // the parent package's) says once what the root lacks, and does nothing else.
  const QString lacking = parentSetupLacking(id);
  if (!lacking.isEmpty()) {
    QAction* item = parentAction(id);
    const QString command = item ? item->text().remove(QLatin1Char('&')).trimmed() : QStringLiteral("This command");
    showMessage(QStringLiteral("\"") + command + QStringLiteral("\" needs ") + lacking +
                QStringLiteral(": this root is not set up for that command of the parent package's menu.\n\n"
                               "Help > Menu commands says what each command needs."));
    menuId = previous;
    return;
  }

  switch (id) {
    case 6:
    case 7:
    case 107: {
      const QString key = id == 6 ? QStringLiteral("MENU_PGM_INP")
                                  : id == 7 ? QStringLiteral("MENU_EXT_INP") : QStringLiteral("MENU_VAR_INP");
      inpFileList << conf.inpFileName(key);
      editInpFiles(false);
      break;
    }
    case 8: {
      const QString file = conf.inpFileName(QStringLiteral("MENU_CMP_INP"));
      const QString path = expandEnvVars(file);
      if (holdsLock(path) && inpFile && expandEnvVars(inpFile->name()) == path) {
        // Already being edited here: the file on screen is it.
        showMessage(QStringLiteral("The list of campaigns is being edited in this menu:\n") + path);
        break;
      }
      if (lockWithStaleCheck(path, 10, 0.1)) {
        inpFileList << file;
        editInpFiles(false);
        // The lock lasts as long as the list is open here (its file releases it when it is
        // saved or left); a command that did not open it (Cancel at the question to save the
        // file on screen, a file that cannot be read) releases it at once.
        if (!inpFile || expandEnvVars(inpFile->name()) != path) unlockFile(path);
      }
      break;
    }
    case 0:
    case 1:
    case 2:
      selectFont(id);
      restore = true;
      break;
    case 3:
    case 4:
      selectColor(id);
      restore = true;
      break;
    case 5:
      resetAppearance();
      restore = true;
      break;
    case 9:
      selectCampaign();
      restore = true;
      break;
    case 11:
      editSessionTable();
      break;
    case 95:
      showDateDialog();
      restore = true;
      break;
    case 96:
      if (checkSaved()) {
        inpFileList << pcfSkeleton(QString(), false);
        editInpFiles(false);
      }
      break;
    case 97: {
      const QStringList files = chooseFiles(this, expandEnvVars(conf.directory(QStringLiteral("PTH_CPU"))),
                                            QStringLiteral("*.") + conf.value(QStringLiteral("EXT_CPU")),
                                            QStringLiteral("cpuFiles"));
      if (files.isEmpty()) {
        restore = true;
      } else {
        inpFileList = files;
        editInpFiles(false);
      }
      break;
    }
    case 98: {
      const QString file = getFileName(expandEnvVars(conf.directory(QStringLiteral("PTH_CPU"))),
                                       QStringLiteral("*.") + conf.value(QStringLiteral("EXT_CPU")), this,
                                       QStringLiteral("resetCpuFile"), QStringLiteral("Reset CPU File"));
      if (!file.isEmpty()) {
        t_cpufile cpu(file, true);
        if (cpu.isValid() && cpu.isWritten())
          showMessage(QStringLiteral("CPU File ") + file + QStringLiteral(" has been reset"));
      }
      restore = true;
      break;
    }
    case 99:
      edtRPE();
      break;
    case 100: {
      const QStringList files = chooseFiles(this, expandEnvVars(conf.directory(QStringLiteral("PTH_OPT"))),
                                            QStringLiteral("*.") + conf.value(QStringLiteral("EXT_INP")),
                                            QStringLiteral("optionFiles"));
      inpFileList = files;
      if (!files.isEmpty()) editInpFiles(false);
      break;
    }
    case 57:
    case 58:
      browseObsFiles(id == 57 ? QStringLiteral("OBSHEAD") : QStringLiteral("OBSFILE"),
                     QStringLiteral("EXT_PSH EXT_CSH EXT_PZH EXT_CZH "), QStringLiteral("DIR_PSH"));
      restore = true;
      break;
    case 63:
      plotData();
      restore = true;
      break;
    case 93:
      browseOutput(QStringLiteral("*.") + conf.value(QStringLiteral("EXT_OUT")) +
                       QStringLiteral(" *.[L,0-9][0-9][0-9];;*.*"),
                   expandEnvVars(conf.directory(QStringLiteral("DIR_OUT"))));
      restore = true;
      break;
    case 94:
      browseMessages(QStringLiteral("*.") + conf.value(QStringLiteral("EXT_ERR")) + QStringLiteral(";;*.*"),
                     expandEnvVars(conf.directory(QStringLiteral("PTH_ERR"))));
      restore = true;
      break;
    default:
      if (id >= 12 && id <= 22) {
        editStationFile(id);
      } else if (id >= 0 && id < t_parentItems::kTableSize) {
        const QString key = items.keyword(id);
        if (!key.isEmpty()) {
          inpFileList << conf.inpFileName(key);
          editInpFiles(true);
        }
      }
      break;
  }
  // A command the user cancelled at "Previous input file not saved" changes nothing: Run goes
  // on running the file on screen.
  if (restore || commandCancelled()) menuId = previous;
}

// --- Run command ----------------------------------------------------------------------------

void t_mainwin::slotRun() {
  if (!inpFile) return;
  const QString name = inpFile->name();
  // The action of the file on screen: that of the command that opened it, whatever commands
  // came (or were cancelled) after it.
  const int id = inpFile->menuId();
  if (!slotSavePanels()) return;
  t_userInterface* ui = userInterface();
  bool started = false;  // a program was started that writes the output file
  bool wroteOutput = false;
  bool wroteMessages = false;
  switch (id) {
    case 10:
      createCampaign(name);
      break;
    case 101:
    case 102:
      if (ui) ui->setBusy(true);
      if (id == 101)
        updatePanels(name);
      else
        changeOptions(name);
      if (ui) ui->setBusy(false);
      break;
    case 108:
      runRpe(name);
      break;
    default:
      wroteOutput = runPgm(name, messageFile, canvas, true, id >= 109 && id <= 118, outputFile, QString(), &wroteMessages);
      started = true;
      if (!nextFile.isEmpty()) {
        inpFileList.clear();
        inpFileList << nextFile;
        editInpFiles(true);
      }
      break;
  }
  // The actions run here (a new campaign, the engine's request) write no output of their own
  // except the panel tools' reports: Output only offers a file that is there, and after a
  // program only the output that program wrote.
  if (!started) wroteOutput = !outputFile.isEmpty() && QFileInfo::exists(expandEnvVars(outputFile));
  // A file that no menu command opened (named on the command line) is opened again itself by
  // Rerun.
  runInpFile = id == -1 ? name : QString();
  ranInpFile(id, wroteOutput, wroteMessages, true);
}
