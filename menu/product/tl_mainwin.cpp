#include "tl_mainwin.h"

#include "directplots.h"
#include "dlgimpl.h"
#include "platform.h"
#include "plotenv.h"
#include "base/fileutil.h"
#include "base/message.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"
#include "widgets/canvas.h"
#include "windows/runpgm.h"

#include <QAction>
#include <QFileInfo>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

#include <memory>

namespace {

// One program of the package: its popup and the ids of its three commands. SHIPPED: the
// program comes with this installation (the others belong to the wider package and run
// only where they are installed with their input files).
struct t_program {
  const char* caption;
  const char* inputFile;
  int run;
  int browse;
  const char* outputDirKeyword;
  int display;
  bool shipped;
};

// Menu bar order. Every popup has an Alt letter of its own: STEPRA, SPINAX and SPEKTRO share
// their first one, so the last two take another.
const t_program kPrograms[] = {
    {"  &STEPRA  ", "STEPRA.INP", 140, 141, "PTH_STEPRA_OUT", 142, false},
    {"  &DIFFEQ  ", "DIFFEQ.INP", 128, 129, "PTH_DIFFEQ", 130, true},
    {"  &FITKEP  ", "FITKEP.INP", 134, 135, "PTH_FITKEP_OUT", 136, true},
    {"  &LOWDYN  ", "LOWDYN.INP", 137, 138, "PTH_LOWDYN_OUT", 139, true},
    {"  PNT&POS  ", "PNTPOS.INP", 143, 144, "PTH_PNTPOS_OUT", -1, false},
    {"  SP&INAX  ", "SPINAX.INP", 148, 149, "PTH_SPINAX", 150, false},
    {"  &NBODIX  ", "NBODIX.INP", 123, 124, "PTH_NBODIX_OUT", -1, true},
    {"  SP&EKTRO ", "SPEKTRO.INP", 131, 132, "PTH_SPEKTRO", 133, false},
};

// DIFTRK, the orbit comparison below PNTPOS.
const t_program kDiftrk = {"Orbit &Comparison", "DIFTRK.INP", 145, 146, "PTH_DIFTRK", 147, false};

// Whether an input file for ENTRY can be opened: the job's file, the file itself, or the
// master copy in the panel-update directory (PTH_GORLAN) that opening offers.
bool inputFileAvailable(const QString& entry) {
  t_menuconf& conf = menuConf();
  for (const QString& f : {conf.jobFileName(entry), entry,
                           conf.findKeywordSilently(QStringLiteral("PTH_GORLAN"))
                               ? conf.directory(QStringLiteral("PTH_GORLAN")) + stripPath(entry)
                               : QString()})
    if (!f.isEmpty() && QFileInfo::exists(expandEnvVars(f))) return true;
  return false;
}

const int kRunIds[] = {123, 128, 131, 134, 137, 140, 143, 145, 148};

const t_program* programOfRun(int id) {
  for (const t_program& p : kPrograms)
    if (p.run == id) return &p;
  return id == kDiftrk.run ? &kDiftrk : nullptr;
}

// The program whose input file is NAME (a path; the name up to its first '.' is the program's).
const t_program* programOfInput(const QString& name) {
  const QString program = stripPath(name).trimmed().section(QLatin1Char('.'), 0, 0);
  for (const t_program& p : kPrograms)
    if (QString::fromLatin1(p.inputFile).section(QLatin1Char('.'), 0, 0) == program) return &p;
  return QString::fromLatin1(kDiftrk.inputFile).section(QLatin1Char('.'), 0, 0) == program ? &kDiftrk : nullptr;
}

const t_program* programOfBrowse(int id) {
  for (const t_program& p : kPrograms)
    if (p.browse == id) return &p;
  return id == kDiftrk.browse ? &kDiftrk : nullptr;
}

// Window icon: a red ellipse outline with a yellow-green dot on black, 16 by 16 pixels.
QPixmap taurelonIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::black);
  QPainter p(&pixmap);
  p.setPen(QPen(QColor(0xE5, 0x2D, 0x2D), 1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(1, 1, 13, 12);
  p.fillRect(9, 6, 2, 2, QColor(0xDC, 0xE5, 0x2D));
  return pixmap;
}

template <class Dialog>
void runDialog(QWidget* parent) {
  auto* dialog = new Dialog(parent, nullptr, true);
  dialog->exec();
  delete dialog;
}

}  // namespace

tl_mainwin::tl_mainwin() {
  setWindowTitle(QStringLiteral("Taurelon"));
  setWindowIcon(QIcon(taurelonIcon()));
  createMenus();
}

QAction* tl_mainwin::addItem(QMenu* menu, const QString& text, int id, bool help) {
  QAction* action = menu->addAction(text);
  action->setData(id);
  if (help)
    connect(action, &QAction::triggered, this, [this, id] { slotHelp(id); });
  else
    connect(action, &QAction::triggered, this, [this, id] { slotMenu(id); });
  return action;
}

void tl_mainwin::createMenus() {
  QMenuBar* bar = menuBar();

  QMenu* config = bar->addMenu(QStringLiteral("&Config        "));
  addItem(config, QStringLiteral("Set/Compute &Date"), 95);
  QMenu* fonts = config->addMenu(QStringLiteral("&Fonts"));
  addItem(fonts, QStringLiteral("&Menu/statusbar font"), 0);
  addItem(fonts, QStringLiteral("&Panel text font"), 1);
  addItem(fonts, QStringLiteral("&Browser text font"), 2);
  addItem(config, QStringLiteral("Select back&ground color"), 4);
  addItem(config, QStringLiteral("Select button &color"), 3);
  addItem(config, QStringLiteral("Restore default &options"), 151);
  config->addSeparator();
  QAction* quit = config->addAction(QStringLiteral("&Quit"));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  bar->addSeparator();
  for (const t_program& p : kPrograms) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(p.caption));
    addItem(menu, QStringLiteral("&Run Program"), p.run);
    addItem(menu, QStringLiteral("Browse &Output"), p.browse);
    if (p.run == 143) {  // PNTPOS: no plot of its own, but DIFTRK's orbit comparison
      menu->addSeparator();
      QMenu* sub = menu->addMenu(QString::fromLatin1(kDiftrk.caption));
      addItem(sub, QStringLiteral("&Run Program"), kDiftrk.run);
      addItem(sub, QStringLiteral("Browse &Output"), kDiftrk.browse);
      addItem(sub, QStringLiteral("&Display Results"), kDiftrk.display);
    } else if (p.run == 123) {  // NBODIX: three kinds of results
      QMenu* sub = menu->addMenu(QStringLiteral("&Display Results"));
      addItem(sub, QStringLiteral("&Invariants"), 125);
      addItem(sub, QStringLiteral("&Osculating Elements"), 126);
      addItem(sub, QStringLiteral("&Variational Equations"), 127);
    } else {
      addItem(menu, QStringLiteral("&Display Results"), p.display);
    }
  }
  bar->addSeparator();

  QMenu* help = bar->addMenu(QStringLiteral("   &Help   "));
  addItem(help, QStringLiteral("&Help on context"), 120, true);
  addItem(help, QStringLiteral("&About"), 121, true);
}

QAction* tl_mainwin::menuAction(int id) const {
  QList<QMenu*> menus = menuBar()->findChildren<QMenu*>();
  for (QMenu* m : menus)
    for (QAction* a : m->actions())
      if (!a->menu() && !a->isSeparator() && a->data().isValid() && a->data().toInt() == id) return a;
  return nullptr;
}

QString tl_mainwin::inpFilePath(const QString& name) {
  const QChar sep = dirSeparator();
  return rootDir + sep + QStringLiteral("INP") + sep + name;
}

QString tl_mainwin::menuFilePath() { return inpFilePath(QStringLiteral("TL_MENU.INP")); }

void tl_mainwin::slotMenu(int id) {
  const int previous = menuId;
  menuId = id;
  beginCommand();
  menuConf().read();
  inpFileList.clear();
  inpFileIndex = 0;

  switch (id) {
    case 0:
    case 1:
    case 2:
      selectFont(id);
      menuId = previous;
      return;
    case 3:
    case 4:
      selectColor(id);
      menuId = previous;
      return;
    case 95:
      showDateDialog();
      menuId = previous;
      return;
    case 151:
      // The restored file is shown for editing in place of the open one, under the command
      // that opened that one: Run and Rerun go on acting as that command.
      if (inpFile) menuId = inpFile->menuId();
      restoreDefaults();
      menuId = previous;
      return;
    case 126: runDialog<t_dlgNbodixImpl>(this); return;
    case 133: runDialog<t_dlgSpekImpl>(this); return;
    case 136: runDialog<t_dlgFitkepImpl>(this); return;
    case 139: runDialog<t_dlgLowdynImpl>(this); return;
    case 142: runDialog<t_dlgStepraImpl>(this); return;
    case 150: runDialog<t_dlgSpinaxImpl>(this); return;
    case 125:
    case 127:
    case 130:
    case 147: {
      const char* input = id == 130 ? "DIFFEQ.INP" : id == 147 ? "DIFTRK.INP" : "NBODIX.INP";
      const char* keyword = id == 125 ? "INVARP" : id == 127 ? "VAREQN" : id == 130 ? "RESULT" : "OUTPUT";
      // The input file that Run Program edits and runs: with the job identifier appended when
      // one is set, so that the plot shows the current job's results (a job that has no input
      // file of its own is reported by the read). Read only, never written.
      const QString name = menuConf().jobFileName(inpFilePath(QString::fromLatin1(input)));
      const std::unique_ptr<t_inpfile> file(new t_inpfile(name, -1));
      t_keyword* key = file->findKeyword(QString::fromLatin1(keyword));
      if (!key) return;
      // The file the input file names now, as the program reads it.
      const QString path = fileNamedBy(key);
      if (path.isEmpty()) {
        showMessage(QStringLiteral("No file to plot: ") + expandEnvVars(file->fileName()) +
                    QStringLiteral(" names none under the keyword ") + QString::fromLatin1(keyword));
        return;
      }
      if (id == 125) plotInvariants(path);
      else if (id == 127) plotVarEqn(path);
      else if (id == 130) plotResult(path);
      else plotComparison(path);
      return;
    }
    default: break;
  }

  if (const t_program* p = programOfRun(id)) {
    const QString entry = inpFilePath(QString::fromLatin1(p->inputFile));
    if (!p->shipped && !inputFileAvailable(entry)) {
      // A program of the wider package that is not installed here: said as such, not as a
      // file that cannot be opened.
      const QString program = QString::fromLatin1(p->inputFile).section(QLatin1Char('.'), 0, 0);
      showMessage(program + QStringLiteral(" is not part of this installation: it comes with the wider package, "
                                           "and the menu runs it where it is installed with its input file ") +
                  entry);
      return;
    }
    inpFileList.append(entry);
    editInpFiles(true);
    // Cancelled at "Previous input file not saved": the file on screen stays, and so does
    // the command it belongs to.
    if (commandCancelled()) menuId = previous;
    return;
  }
  if (const t_program* p = programOfBrowse(id)) {
    const QString filter = QStringLiteral("*.") + menuConf().value(QStringLiteral("EXT_OUT")) + QStringLiteral(";;*.*");
    browseOutput(filter, menuConf().value(QString::fromLatin1(p->outputDirKeyword)),
                 QString::fromLatin1(p->inputFile).section(QLatin1Char('.'), 0, 0));
  }
}

QString tl_mainwin::consoleFile(const QString& inputFile) {
  const t_program* p = programOfInput(inputFile);
  if (!p) return QString();
  const QString keyword = QString::fromLatin1(p->outputDirKeyword);
  if (!menuConf().findKeywordSilently(keyword)) return QString();
  const QString dir = menuConf().directory(keyword);
  if (dir.isEmpty()) return QString();
  return dir + QString::fromLatin1(p->inputFile).section(QLatin1Char('.'), 0, 0) + QStringLiteral(".CON");
}

void tl_mainwin::slotRun() {
  const auto isRunId = [](int id) {
    for (int run : kRunIds)
      if (run == id) return true;
    return false;
  };
  if (inpFile) {
    const QString name = inpFile->name();
    // The file on screen runs under the command that opened it, whatever commands came (or
    // were cancelled) after it; Rerun repeats that command.
    const int id = inpFile->menuId();
    if (slotSavePanels() == 0) return;
    bool wroteMessages = false;
    const bool wroteOutput = runPgm(name, messageFile, canvas, false, true, outputFile, consoleFile(name), &wroteMessages);
    ranInpFile(id, wroteOutput, wroteMessages, isRunId(id));
    return;
  }
  setRunButtons(isRunId(runMenuId));
}

void tl_mainwin::slotAbout() {
  const QStringList lines = {QStringLiteral("Taurelon"), QStringLiteral("Version 1.0"),
                             QStringLiteral("Orbits of satellites"), QStringLiteral("and planets"),
                             QStringLiteral("by the Taurelon team")};
  QStringList padded;
  for (const QString& line : lines) padded.append(line.leftJustified(24, QLatin1Char(' ')));
  showMessage(padded.join(QLatin1Char('\n')));
}

namespace {

// A free name beside PATH under which the file it replaces is kept: PATH.old, else PATH.old2,
// PATH.old3, ... (an earlier kept file is never overwritten). Empty when all are taken.
QString keptFileName(const QString& path) {
  for (int n = 1; n <= 999; ++n) {
    const QString name = path + QStringLiteral(".old") + (n == 1 ? QString() : QString::number(n));
    if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) return name;
  }
  return QString();
}

}  // namespace

void tl_mainwin::restoreDefaults() {
  t_menuconf& conf = menuConf();
  const QString skeletons = conf.directory(QStringLiteral("PTH_SKL"));
  // The file restored: the input file on screen (a job's own file, FITKEP.INP_SA, is restored
  // as itself), else the menu file.
  const QString target = inpFile ? inpFile->name() : conf.directory(QStringLiteral("PTH_INP")) + stripPath(menuFilePath());
  const QString base = stripPath(target);
  // Its default copy: the job's own one when there is one, else the program's.
  const t_program* program = inpFile ? programOfInput(base) : nullptr;
  const QString programBase = program ? QString::fromLatin1(program->inputFile) : base;
  const bool jobFile = base != programBase;
  QString source = skeletons + base;
  bool programCopy = false;
  if (jobFile && !QFileInfo(expandEnvVars(source)).isFile()) {
    source = skeletons + programBase;
    programCopy = true;
  }
  const QString sourcePath = expandEnvVars(source);
  const QString targetPath = expandEnvVars(target);
  if (!QFileInfo(sourcePath).isFile()) {
    QString text = QStringLiteral("Could not read file ") + sourcePath;
    if (jobFile)
      text = QStringLiteral("No default copy of ") + base + QStringLiteral(":\nneither the job's own\n") +
             expandEnvVars(skeletons + base) + QStringLiteral("\nnor the program's\n") + sourcePath +
             QStringLiteral("\nis there.");
    showMessage(text);
    return;
  }

  // The user's file is replaced only when the user agrees, and is kept under a name of its
  // own first: the backup made when the restored file is opened holds the default.
  QString kept;
  if (QFileInfo::exists(targetPath)) {
    kept = keptFileName(targetPath);
    if (kept.isEmpty()) {
      showMessage(QStringLiteral("No free name to keep the file ") + targetPath + QStringLiteral(" under"));
      return;
    }
  }
  QString text = QStringLiteral("Restore default options?\n\nThe file\n") + targetPath +
                 QStringLiteral("\nwill be replaced by ") +
                 (programCopy ? QStringLiteral("the program's default copy (the job has none of its own)\n")
                              : jobFile ? QStringLiteral("the job's default copy\n") : QStringLiteral("its default copy\n")) +
                 sourcePath + QStringLiteral(".");
  if (!kept.isEmpty()) text += QStringLiteral("\n\nThe present file will be kept as\n") + kept;
  if (!inpFile) text += QStringLiteral("\n\nThe application will be closed afterwards.");
  t_userInterface* ui = userInterface();
  if (!ui || ui->confirm(QStringLiteral("Restore default options"), text) != t_userInterface::Yes) return;
  if (!kept.isEmpty() && copyFile(targetPath, kept)) return;  // reports its own failure; nothing replaced
  if (copyFile(source, target)) return;                       // the user's file stays as it was

  if (inpFile) {
    // The restored file itself is opened again for running, under its own name: the job
    // is not appended a second time.
    canvas->clearPanel();
    delete inpFile;
    inpFile = nullptr;
    editInpFileAsIs(target, true);
    return;
  }
  conf.read();
  showMessage(QStringLiteral("The application is going to be closed now.\nDefault options will be used when\n"
                             "the application is started next time."));
  setAttribute(Qt::WA_DeleteOnClose);
  close();
}

void tl_mainwin::plotInvariants(const QString& file) { plotInvariantsFile(this, file); }
void tl_mainwin::plotVarEqn(const QString& file) { plotVarEqnFile(this, file); }
void tl_mainwin::plotResult(const QString& file) { plotResultFile(this, file); }
void tl_mainwin::plotComparison(const QString& file) { plotComparisonFile(this, file); }

QString rootFromArguments(const QStringList& arguments) {
  if (!arguments.isEmpty()) return arguments.first();
  return QString::fromLocal8Bit(tl::platform::settingsRootDir().c_str());
}

int startMenu(const QStringList& arguments) {
  rootDir = rootFromArguments(arguments);
  if (rootDir.isEmpty()) {
    showMessage(QStringLiteral("Taurel Root Directory not set"));
    return 1;
  }
  if (menuConf().readMenu(tl_mainwin::menuFilePath()) != 0) return 1;
  QPointer<tl_mainwin> window = new tl_mainwin;
  window->show();
  const int result = QApplication::exec();
  if (window) {
    // The panel's fields refer to the open input file's keywords: remove them first.
    window->canvas->clearPanel();
    delete window.data();
  }
  return result;
}
