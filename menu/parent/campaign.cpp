// Campaign actions of the parent menu: choosing and creating the campaign (the package's
// project directory), the session table, the station-related files edited through the
// auxiliary program, and browsing observation and message files.
#include "parentutil.h"
#include "base/fileutil.h"
#include "base/message.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"
#include "widgets/filedialog.h"
#include "widgets/selwin.h"
#include "widgets/textwin.h"
#include "windows/mainwin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace {

// One kind of station file, chosen by menu id 12 + index.
struct t_stationKind {
  // Menu keyword of the folder where files of this kind are looked for.
  const char* dirKey;
  // Menu keyword of the file extension used in the file filter.
  const char* extKey;
  // Passed to taskhop as the action; with "_INP" added it is the menu keyword of that editor's
  // input file.
  const char* action;
  // Title of the file dialog.
  const char* title;
};

// Indexed by menu id minus 12, so ids 12 to 22 are valid. Entry 0, coordinates, also supplies the
// companion coordinate keys for every other kind.
const t_stationKind kStationKinds[11] = {
    {"DIR_CRD", "EXT_CRD", "CRD_EDIT", "Edit Coordinates"},
    {"DIR_STA", "EXT_STA", "STAX_EDIT", "Station Info"},
    {"DIR_ABB", "EXT_ABB", "ABB_EDIT", "Abbreviations (Open an existing file or Save into a new file"},
    {"DIR_ECC", "EXT_ECC", "ECC_EDIT", "Eccentricities"},
    {"DIR_VEL", "EXT_VEL", "VEL_EDIT", "Edit Velocities"},
    {"DIR_FIX", "EXT_FIX", "FIX_EDIT", "Station Selection List"},
    {"DIR_SIG", "EXT_SIG", "SIG_EDIT", "Sigma File"},
    {"DIR_CLU", "EXT_CLU", "CLU_EDIT", "Cluster File"},
    {"DIR_SOS", "EXT_SOS", "SOS_EDIT", "Observation sigma factors"},
    {"DIR_BSL", "EXT_BSL", "BSL_EDIT", "Baseline list"},
    {"DIR_PLD", "EXT_PLD", "PLD_EDIT", "Tectonic plate assignment"},
};

// A keyword for the auxiliary program's keyword list.
t_keyword* fileKeyword(const QString& name, const QString& value) {
  // Allocated with new: the keyword list built from these is freed with qDeleteAll right after
  // taskhop.
  auto* k = new t_keyword(name);
  k->setValue(value);
  return k;
}

// Values of KEY in FILE with every double quote removed; empty entries dropped.
QStringList unquotedValues(const t_inpfile& file, const QString& key) {
  // Quotes are removed anywhere in a value, not only at its ends, before it is trimmed.
  QStringList out;
  if (const t_keyword* k = file.findKeyword(key))
    for (QString v : k->values()) {
      v.remove(QLatin1Char('"'));
      v = v.trimmed();
      if (!v.isEmpty()) out << v;
    }
  return out;
}

// Creates the folder PATH and its missing parents; false with the system's REASON in words
// when it cannot (a read-only folder, a file in its place).
bool makeFolder(const QString& path, QString* reason) {
  // An existing folder counts as made, and mkpath is not called.
  if (QFileInfo(path).isDir()) return true;
  // errno is cleared so a stale code is not reported when mkpath fails without setting it.
  errno = 0;
  if (QDir().mkpath(path)) return true;
  // Saved at once, because the QFileInfo calls below may change errno.
  const int error = errno;
  // A file in the folder's place is reported in words of its own rather than by the system code.
  if (QFileInfo(path).exists() && !QFileInfo(path).isDir())
    *reason = QStringLiteral("a file of that name is in the way");
  else
    *reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("the folder cannot be created");
  return false;
}

}  // namespace

// Returns the folder and extension keys of the kind; for every id but 12 the coordinate keys
// follow at positions 2 and 3, e.g. 13 gives DIR_STA, EXT_STA, DIR_CRD, EXT_CRD. Ids outside 12 to
// 22 give an empty list.
QStringList stationFileKeywords(int id) {
  if (id < 12 || id > 22) return {};
  const t_stationKind& kind = kStationKinds[id - 12];
  QStringList keys = {QString::fromLatin1(kind.dirKey), QString::fromLatin1(kind.extKey)};
  if (id != 12)
    for (const char* k : {kStationKinds[0].dirKey, kStationKinds[0].extKey}) keys << QString::fromLatin1(k);
  return keys;
}

// Input file of the editing program of a station-file kind: the menu keyword ACTION + "_INP".
QString stationEditorKeyword(const QString& action) { return action + QStringLiteral("_INP"); }

void t_mainwin::selectCampaign() {
  t_menuconf& conf = menuConf();
  // Without a CAMPAIGN keyword nothing is offered.
  const t_keyword* list = conf.findKeyword(QStringLiteral("CAMPAIGN"));
  if (!list) return;
  QStringList items;
  for (const QString& v : list->values()) {
    // Each campaign is written in double quotes; they are not part of its name.
    QString t = v.trimmed();
    // At least two characters are needed, so a lone '"' is not taken as both the opening and the
    // closing quote.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) t = t.mid(1, t.size() - 2);
    items << t;
  }
  QStringList selected;
  // The active campaign is preselected in the dialog.
  selected << conf.campaignDir();
  t_seldial dialog(this, list->name(), items, selected, false);
  dialog.setObjectName(QStringLiteral("selectCampaign"));
  // Nothing changes unless the dialog returns 1 with an entry left in SELECTED; its first entry
  // becomes the active campaign, and status and panel are redrawn.
  if (dialog.exec() != 1 || selected.isEmpty()) return;
  conf.setActiveCampaign(selected.first());
  showStatus();
  showPanel();
}

void t_mainwin::editSessionTable() {
  t_keyword* key = menuConf().findKeywordSilently(QStringLiteral("SESSION_TABLE"));
  if (!key) return;
  // The keyword's values are updated before its value is read as the file name.
  key->updateValues(false, false);
  const QString file = expandEnvVars(key->value());
  // An empty name after expansion opens nothing.
  if (file.isEmpty()) return;
  inpFileList << file;
  editInpFiles(false);
}

void t_mainwin::editStationFile(int id) {
  if (id < 12 || id > 22) return;
  const t_stationKind& kind = kStationKinds[id - 12];
  t_menuconf& conf = menuConf();
  const QString extKey = QString::fromLatin1(kind.extKey);
  // Kind 12 (coordinates) has no companion coordinate file.
  const QStringList needed = stationFileKeywords(id);
  // For id 12 the list has only two entries, so both keys are empty and the companion question
  // below is skipped.
  const QString crdDirKey = needed.value(2);
  const QString crdExtKey = needed.value(3);

  // Unsaved panels are handled before any dialog opens; false ends the action.
  if (!checkSaved()) return;

  const QString ext = conf.value(extKey);
  // Example: extension "CRD" gives "*.CRD;;*.*"; without an extension only "*.*" is offered.
  const QString filter = ext.isEmpty() ? QStringLiteral("*.*") : QStringLiteral("*.") + ext + QStringLiteral(";;*.*");
  const QString directory = expandEnvVars(conf.directory(QString::fromLatin1(kind.dirKey)));
  const QString chosen = getFileName(directory, filter, this, QStringLiteral("stationFile"), QString::fromLatin1(kind.title));
  if (chosen.isEmpty()) return;

  QString companion;
  // A skeleton coordinate file is asked for only when the chosen file does not exist yet, i.e. a
  // new file is being made.
  if (!QFileInfo::exists(chosen) && !crdExtKey.isEmpty())
    companion = getFileName(expandEnvVars(conf.directory(crdDirKey)),
                            QStringLiteral("*.") + conf.value(crdExtKey) + QStringLiteral(";;*.*"), this,
                            QStringLiteral("skeletonCoordinates"), QStringLiteral("Select Skeleton Coordinate File"));

  QString skeleton;
  const QString editorKey = stationEditorKeyword(QString::fromLatin1(kind.action));
  // The editor's input file is optional; without its keyword the skeleton stays empty.
  if (conf.findKeywordSilently(editorKey)) {
    skeleton = expandEnvVars(conf.inpFileName(editorKey));
    // When offerMasterCopy returns false the action ends before the auxiliary program's keywords
    // are built.
    if (!offerMasterCopy(skeleton, true)) return;
  }

  QString scratch = conf.inpFileName(QStringLiteral("TASKHOP_SCR"));
  // The scratch name is placed in the PTH_SCR folder; an empty name stays empty.
  if (!scratch.isEmpty()) scratch = expandEnvVars(conf.directory(QStringLiteral("PTH_SCR")) + scratch);

  QList<t_keyword*> keys = {fileKeyword(QStringLiteral("FILE_EDIT"), chosen),
                            fileKeyword(QStringLiteral("FILE_SKELETON"), skeleton),
                            fileKeyword(QStringLiteral("FILE_SCRATCH"), scratch),
                            fileKeyword(QStringLiteral("FILE_CRD"), companion)};
  // A throwaway keyword only serves to call taskhop with the action and the file keywords.
  t_keyword dummy(QStringLiteral("DUMMY"));
  dummy.taskhop(QString::fromLatin1(kind.action), keys);
  qDeleteAll(keys);

  // The editor's input file is then opened in the panel editor.
  inpFileList << skeleton;
  editInpFiles(false);
}

void t_mainwin::browseObsFiles(const QString& kind, const QString& extKeys, const QString& dirKey) {
  t_menuconf& conf = menuConf();
  QString filter;
  // EXTKEYS holds whitespace-separated keyword names: with EXT_A = "X" and EXT_B = "Y", "EXT_A
  // EXT_B" gives "*.X;;*.Y;;*.*".
  for (const QString& key : extKeys.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
    filter += QStringLiteral("*.") + conf.value(key) + QStringLiteral(";;");
  filter += QStringLiteral("*.*");
  const QString directory = expandEnvVars(conf.directory(dirKey));
  const QString chosen = getFileName(directory, filter, this, QStringLiteral("browseObs"), kind);
  if (chosen.isEmpty()) return;
  QString shown = chosen;
  // Only the OBSFILE kind is dumped; every other kind is shown as the file itself.
  if (kind == QLatin1String("OBSFILE")) {
    // Binary observation data: shown as a dump (offset, bytes in hex, printable characters)
    // written to a scratch file.
    QFile in(chosen);
    if (!in.open(QIODevice::ReadOnly)) {
      showMessage(QStringLiteral("Could not read file ") + chosen);
      return;
    }
    const QByteArray bytes = in.readAll();
    QString dump;
    // One row per 16 bytes; at 16 the row starts with "00000010  ".
    for (int at = 0; at < bytes.size(); at += 16) {
      QString hex, text;
      for (int i = at; i < at + 16; ++i) {
        if (i < bytes.size()) {
          const unsigned char c = static_cast<unsigned char>(bytes[i]);
          hex += QString::asprintf("%02x ", c);
          // Printable ASCII from 32 to 126 is shown as itself; every other byte is shown as '.'.
          text += c >= 32 && c < 127 ? QChar(c) : QChar('.');
        } else {
          // Padding of three spaces for each missing byte keeps the text column aligned on a short
          // last row.
          hex += QStringLiteral("   ");
        }
      }
      dump += QString::asprintf("%08x  ", at) + hex + QLatin1Char(' ') + text + QLatin1Char('\n');
    }
    // The dump is named after the chosen file with "_dump" added and placed in the scratch folder,
    // so a new dump replaces one of the same file.
    shown = expandEnvVars(conf.directory(QStringLiteral("PTH_SCR"))) + stripPath(chosen) + QStringLiteral("_dump");
    // The dump is pure ASCII, so Latin-1 loses nothing.
    if (!writeWholeFile(shown, dump.toLatin1())) {
      showMessage(QStringLiteral("Cannot write into file ") + shown);
      return;
    }
  }
  auto* viewer = new t_textwin(this, false, shown, t_textwin::textMode, QString());
  viewer->setWindowTitle(kind);
}

void t_mainwin::browseMessages(const QString& filter, const QString& directory) {
  // Browsing starts at the current message file when it exists, else in DIRECTORY.
  const QString start = !messageFile.isEmpty() && QFileInfo::exists(messageFile) ? messageFile : directory;
  const QString chosen = getFileName(start, filter, this, QStringLiteral("browseMessages"), QStringLiteral("Browse Messages"));
  if (!chosen.isEmpty()) new t_textwin(this, false, chosen, t_textwin::textMode, QString());
}

void t_mainwin::createCampaign(const QString& inputFile) {
  const QString campaign = expandEnvVars(menuConf().campaignDir());
  if (campaign.isEmpty()) {
    showMessage(QStringLiteral("No active campaign"));
    return;
  }
  t_inpfile input(inputFile, -1);
  // The input file is read with -1 like the other tool inputs; an empty name means the read
  // failed.
  if (input.name().isEmpty()) return;  // reported by the read
  const QStringList subdirs = unquotedValues(input, QStringLiteral("LIST_SUBDIRS"));
  const QStringList files = unquotedValues(input, QStringLiteral("LIST_FILES"));
  const QStringList sourceValues = unquotedValues(input, QStringLiteral("SOURCE_DIR"));
  // Only the first SOURCE_DIR value is used; without one, the source path starts with the
  // separator alone.
  const QString source = expandEnvVars(sourceValues.isEmpty() ? QString() : sourceValues.first());
  const QString sep = dirSeparator();
  QString reason;

  // The files of an existing campaign are replaced only when the user agrees; the question's
  // default (Return) keeps them.
  QStringList existing;
  // Existing files are collected before anything is created, so the question lists only files that
  // were already there.
  for (const QString& entry : files)
    if (QFileInfo::exists(campaign + sep + entry)) existing << campaign + sep + entry;
  bool overwrite = true;
  if (!existing.isEmpty()) {
    t_userInterface* ui = userInterface();
    const QString q = QStringLiteral("The campaign ") + campaign + QStringLiteral(" already holds\n") +
                      existing.join(QLatin1Char('\n')) + QStringLiteral("\nOverwrite these files?");
    // Without a user interface the answer counts as no, and existing files are kept.
    overwrite = ui && ui->question(QStringLiteral("Question"), q, false, true) == t_userInterface::Yes;
  }

  // When the campaign folder itself cannot be made nothing else is tried.
  if (!makeFolder(campaign, &reason)) {
    showWarning(QStringLiteral("Error Creating Directory ") + campaign + QStringLiteral(":\n") + reason);
    return;
  }
  // What was made is told at the end: a campaign is made by no program, so there is no
  // program output to look at.
  QStringList made;
  QStringList replaced;
  QStringList kept;
  QStringList notMade;  // folders that could not be created, with the system's reason
  // Only folders created by this run are listed as made; folders that were already there are not
  // mentioned.
  for (const QString& entry : subdirs) {
    const QString dir = campaign + sep + entry;
    const bool existed = QFileInfo(dir).isDir();
    if (!makeFolder(dir, &reason))
      notMade << dir + QStringLiteral(": ") + reason;
    else if (!existed)
      made << dir + sep;
  }
  int failed = 0;
  for (const QString& entry : files) {
    const QString target = campaign + sep + entry;
    if (!overwrite && existing.contains(target)) {
      kept << target;
      continue;
    }
    // copyFile returns non-zero on failure. The source is looked up by the entry's last path part
    // in the source folder, while the target keeps the entry's own subpath.
    if (copyFile(source + sep + stripPath(entry), target))
      ++failed;  // reported by the copy
    else
      (existing.contains(target) ? replaced : made) << target;
  }
  QString report = QStringLiteral("Campaign ") + campaign;
  // "nothing created" appears when nothing was made or replaced; when only replacements happened
  // the line ends with ':' and the Replaced list follows.
  if (made.isEmpty() && replaced.isEmpty())
    report += QStringLiteral(": nothing created");
  else if (!made.isEmpty())
    report += QStringLiteral(" created:\n") + made.join(QLatin1Char('\n'));
  else
    report += QLatin1Char(':');
  if (!replaced.isEmpty()) report += QStringLiteral("\nReplaced:\n") + replaced.join(QLatin1Char('\n'));
  if (!kept.isEmpty()) report += QStringLiteral("\nKept as they were:\n") + kept.join(QLatin1Char('\n'));
  if (!notMade.isEmpty()) report += QStringLiteral("\nError Creating Directory:\n") + notMade.join(QLatin1Char('\n'));
  if (failed > 0) report += QStringLiteral("\nFiles not copied: %1").arg(failed);
  // One box: a warning when something could not be made.
  if (notMade.isEmpty() && failed == 0)
    showMessage(report);
  else
    showWarning(report);
}
