/*
 * Brings panel files in line with master panels and changes chosen options across many panels;
 * both tools read their options from a tool input file and write what they did into that file's
 * program output through writeToolReport. updatePanels gathers the master names and the target
 * folders, then, for each master and folder, either merges the user's values into a fresh read of
 * the master and writes it over the copy after a backup, or copies the master file. changeOptions
 * gathers target files and a list of key, old and new values, sets the first matching keyword in
 * each file and saves only the files it changed. Every panel write runs inside a t_silence, so the
 * menu's silent mode is on during the write and returns to its earlier value afterwards.
 */
#include "paneltools.h"

#include "base/fileutil.h"
#include "base/message.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"
#include "windows/mainwin.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>

namespace {

// Silent mode for the lifetime of the object (the previous mode is restored).
class t_silence {
public:
  // The current mode is saved before silent mode is switched on, so nested silences restore
  // correctly in reverse order.
  t_silence() : was_(menuConf().silentMode()) { menuConf().setSilentMode(true); }
  ~t_silence() { menuConf().setSilentMode(was_); }

private:
  // Mode found at construction; the destructor puts it back.
  bool was_;
};

// Trimmed non-empty lines of a list file, each expanded as a directory pattern; false with
// "Cannot open file " when it cannot be read.
bool readPatternList(const QString& name, QStringList& dirs) {
  // The name is expanded for opening, but the message quotes it as given. DIRS is appended to, not
  // cleared, so a list file adds to folders found before it.
  QFile f(expandEnvVars(name));
  if (!f.open(QIODevice::ReadOnly)) {
    showMessage(QStringLiteral("Cannot open file ") + name);
    return false;
  }
  while (!f.atEnd()) {
    // Trimming also drops the line end that readLine keeps; blank lines are skipped and never
    // become an empty pattern.
    const QString line = QString::fromLatin1(f.readLine()).trimmed();
    if (!line.isEmpty()) expandDirPattern(dirs, line);
  }
  return true;
}

// Keywords whose values an update never takes from the user's panel: comments and texts.
bool keepsMasterValue(const t_keyword* k) {
  // Such keywords keep the master's text in an update even when the user's panel has the same key,
  // so new descriptions and messages reach every copy.
  return k->description().widget() == QLatin1String("comment") || k->name().startsWith(QLatin1String("DESCR_")) ||
         k->name().startsWith(QLatin1String("MSG_")) || k->name().contains(QLatin1String("_TXT_COL_"));
}

// Backup of a panel before its update: the name without extension + ".old"; a job copy
// (extension with "_" and a suffix) keeps its suffix, "TOOL.INP_12" -> "TOOL_12.old", so that
// the copies of one directory do not overwrite the backup of the master's namesake.
QString backupName(const QString& panel) {
  QString ext;
  const QString base = stripExtension(panel, &ext);
  // Without "_" in the extension only ".old" is added, e.g. "TOOL.INP" -> "TOOL.old".
  const int underscore = ext.indexOf(QLatin1Char('_'));
  return base + (underscore < 0 ? QString() : ext.mid(underscore)) + QStringLiteral(".old");
}

// Linear search that returns the first keyword of that name; later duplicates in the file are
// never looked at.
t_keyword* firstNamed(const t_inpfile& file, const QString& name) {
  for (t_keyword* k : file.keywords())
    if (k->name() == name) return k;
  return nullptr;
}

}  // namespace

// Wildcards count only in the last path part: "/data/CAMP*" adds every folder under /data whose
// name matches, sorted by name, without "." and "..". A pattern without '*' or '?' is added as
// expanded, whether or not the folder exists. Files never match.
void expandDirPattern(QStringList& list, const QString& pattern) {
  const QString expanded = expandEnvVars(pattern);
  const QString last = stripPath(expanded);
  if (!last.contains(QLatin1Char('*')) && !last.contains(QLatin1Char('?'))) {
    list << expanded;
    return;
  }
  const QString parent = pathDir(expanded);
  const QDir dir(parent.isEmpty() ? QStringLiteral(".") : parent);
  const QStringList names =
      dir.entryList(QStringList{last}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& n : names) list << parent + dirSeparator() + n;
}

// The report goes to the program output file named by the tool input file after its keys are
// resolved. An unreadable input, unresolved keys or an empty name all end in the same "Cannot
// write into file" message and false. The text is written as Latin-1.
bool writeToolReport(const QString& inputFile, const QString& text) {
  t_inpfile input(inputFile, -1);
  QString name;
  if (!input.name().isEmpty() && input.resolveKeys(false)) name = expandEnvVars(input.sysoutName());
  if (name.isEmpty() || !writeWholeFile(name, text.toLatin1())) {
    showMessage(QStringLiteral("Cannot write into file ") + name);
    return false;
  }
  return true;
}

// Without INPUTFILE the user picks one master file and one folder in dialogs and the run is an
// UPDATE of EXISTING copies; the report is then shown in a box instead of being written to a file.
void t_mainwin::updatePanels(const QString& inputFile) {
  t_menuconf& conf = menuConf();
  t_userInterface* ui = userInterface();
  QStringList masters;
  QString masterDir;
  QStringList dirs;
  QString mode;
  QString existOption;

  if (inputFile.isEmpty()) {
    const QString master = QFileDialog::getOpenFileName(this, QStringLiteral("Select Master (Skeleton) File"),
                                                        expandEnvVars(conf.directory(QStringLiteral("PTH_GORLAN"))));
    if (master.isEmpty()) return;
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Select directory with file(s) that should be updated"));
    if (dir.isEmpty()) return;
    masters << stripPath(master);
    masterDir = pathDir(master) + dirSeparator();
    dirs << dir;
    mode = QStringLiteral("UPDATE");
    existOption = QStringLiteral("EXISTING");
  } else {
    t_inpfile options(inputFile, -1);
    if (options.name().isEmpty()) return;  // reported by the read
    // OLDPAN holds the master names; its description's path keyword names the master folder.
    const t_keyword* oldpan = options.findKeyword(QStringLiteral("OLDPAN"));
    // Folder and list can both be chosen; then both add to DIRS.
    const bool byDir = options.value(QStringLiteral("RADIO_UPDDIR")) == QLatin1String("1") &&
                       !options.value(QStringLiteral("UPDDIR")).trimmed().isEmpty();
    const bool byList = options.value(QStringLiteral("RADIO_UPDLST")) == QLatin1String("1") &&
                        !options.value(QStringLiteral("UPDLST")).trimmed().isEmpty();
    // At least one folder source and the OLDPAN keyword are needed before anything is touched.
    if (!oldpan || (!byDir && !byList)) {
      showMessage(QStringLiteral("gorlan: wrong options"));
      return;
    }
    for (QString v : oldpan->values()) {
      v.remove(QLatin1Char('"'));
      if (!v.trimmed().isEmpty()) masters << v.trimmed();
    }
    masterDir = expandEnvVars(conf.directory(oldpan->description().path()));
    mode = options.value(QStringLiteral("UPDOPT"));
    existOption = options.value(QStringLiteral("EXIOPT"));
    // Any mode but UPDATE would replace the user's panels by the master; only COPY, after its
    // question, may do that.
    if (mode != QLatin1String("UPDATE") && mode != QLatin1String("COPY")) {
      showMessage(QStringLiteral("gorlan: wrong options"));
      return;
    }
    if (mode == QLatin1String("COPY")) {
      // The busy state is lifted while the question is open and set again afterwards.
      if (ui) ui->setBusy(false);
      const bool yes = ui && ui->question(QStringLiteral("Question"),
                                          QStringLiteral("Options stored in your panels will be overwritten. "
                                                         "Do you wish to continue ?"),
                                          false, true) == t_userInterface::Yes;
      if (ui) ui->setBusy(true);
      // A declined COPY still leaves a report, so the tool's output says why nothing was done.
      if (!yes) {
        writeToolReport(inputFile, QStringLiteral("Run canceled on user's request"));
        return;
      }
    }
    if (byDir) expandDirPattern(dirs, options.value(QStringLiteral("UPDDIR")).trimmed());
    if (byList && !readPatternList(options.value(QStringLiteral("UPDLST")).trimmed(), dirs)) return;
  }

  QString report;
  for (const QString& m : masters) {
    const QString masterName = stripPath(m);
    // A master given with '/' is used as a full path; otherwise it is looked up in the OLDPAN
    // folder.
    const QString masterPath = m.contains(QLatin1Char('/')) ? expandEnvVars(m) : masterDir + m;
    // Panel copies: the master's name itself or followed by "_" and a suffix without dots.
    const QRegularExpression candidate(
        QStringLiteral("^") + QRegularExpression::escape(masterName) + QStringLiteral("(_[^.]+)?$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& d : dirs) {
      // The master is read again for each folder because the update below writes users' values
      // into its keywords.
      std::unique_ptr<t_inpfile> master(new t_inpfile(masterPath, -1));
      // A master read without keywords counts as unreadable; this stops the whole run, not just
      // this folder.
      if (master->name().isEmpty() || master->keywords().isEmpty()) {
        // Nothing more is changed; what was changed so far is reported.
        showMessage(QStringLiteral("Cannot read master panel ") + masterPath);
        if (!inputFile.isEmpty())
          writeToolReport(inputFile, report + QStringLiteral("STOPPED: cannot read master panel ") + masterPath +
                                         QLatin1Char('\n'));
        return;
      }
      QStringList names;
      for (const QString& n : QDir(d).entryList(QDir::Files, QDir::Name))
        if (candidate.match(n).hasMatch()) names << n;
      // With ALL the master's own name is added when no copy of it exists, so the copy branch
      // below creates it in the folder.
      if (existOption == QLatin1String("ALL") && !names.contains(masterName, Qt::CaseInsensitive)) names << masterName;

      for (const QString& n : names) {
        const QString target = d + dirSeparator() + n;
        // Only an existing file in UPDATE mode is merged; a missing file, or any file in COPY
        // mode, gets a plain copy of the master.
        if (QFileInfo::exists(target) && mode == QLatin1String("UPDATE")) {
          t_inpfile user(target, -1);
          if (user.name().isEmpty()) {
            report += QStringLiteral("SKIPPED ") + target + QStringLiteral(" (cannot be read)\n");
            continue;
          }
          // copyFile returns non-zero on failure: without a backup the panel is left unchanged.
          if (copyFile(target, backupName(target))) {
            report += QStringLiteral("SKIPPED ") + target + QStringLiteral(" (no backup)\n");
            continue;
          }
          // Keys only the master has are counted as new and keep the master's values.
          int added = 0;
          for (t_keyword* k : master->keywords()) {
            t_keyword* mine = firstNamed(user, k->name());
            if (!mine) {
              ++added;
              continue;
            }
            if (keepsMasterValue(k)) continue;
            k->setValues(mine->values());
            k->setDisplayValues(mine->displayValues());
          }
          // Keys only the user's panel has are counted as removed: the written file holds the
          // master's keys alone.
          int removed = 0;
          for (t_keyword* k : user.keywords())
            if (!firstNamed(*master, k->name())) ++removed;
          // Example line: "UPDATE /p/TOOL.INP # keys =  40, new =  2, del =  1".
          report += QStringLiteral("UPDATE ") + target +
                    QString::asprintf(" # keys = %3d, new = %2d, del = %2d\n", static_cast<int>(master->keywords().size()),
                                      added, removed);
          bool written;
          {
            t_silence quiet;
            written = master->write(target);
          }
          if (!written) {
            showMessage(QStringLiteral("Cannot write into file ") + target);
            report += QStringLiteral("FAILED ") + target + QLatin1Char('\n');
          }
        } else {
          report += QStringLiteral("COPY ") + target + QLatin1Char('\n');
          // A copy failure is reported after the COPY line of the same target.
          if (copyFile(masterPath, target)) report += QStringLiteral("FAILED ") + target + QLatin1Char('\n');
        }
      }
    }
  }
  if (inputFile.isEmpty())
    showMessage(report);
  else
    writeToolReport(inputFile, report);
}

// Target files come from only one source, checked in order: the listed files (UPDFIL), a folder
// pattern (UPDDIR) or a list file of patterns (UPDLST).
void t_mainwin::changeOptions(const QString& inputFile) {
  t_inpfile tool(inputFile, -1);
  if (tool.name().isEmpty()) return;  // reported by the read

  QStringList targets;
  QStringList dirs;
  if (tool.value(QStringLiteral("RADIO_UPDFIL")) == QLatin1String("1")) {
    if (const t_keyword* k = tool.findKeyword(QStringLiteral("UPDFIL")))
      for (QString v : k->values()) {
        v.remove(QLatin1Char('"'));
        if (!v.trimmed().isEmpty()) targets << expandEnvVars(v.trimmed());
      }
  } else if (tool.value(QStringLiteral("RADIO_UPDDIR")) == QLatin1String("1") &&
             !tool.value(QStringLiteral("UPDDIR")).trimmed().isEmpty()) {
    expandDirPattern(dirs, tool.value(QStringLiteral("UPDDIR")).trimmed());
  } else if (tool.value(QStringLiteral("RADIO_UPDLST")) == QLatin1String("1") &&
             !tool.value(QStringLiteral("UPDLST")).trimmed().isEmpty()) {
    if (!readPatternList(tool.value(QStringLiteral("UPDLST")).trimmed(), dirs)) return;
  }
  const QString ext = menuConf().value(QStringLiteral("EXT_INP"));
  // In each folder, panels with the menu's input extension, plain or with a two-character suffix:
  // with "INP", "A.INP" and "A.INP_01", but not "A.INP_123".
  for (const QString& d : dirs)
    for (const QString& n : QDir(d).entryList(
             QStringList{QStringLiteral("*.") + ext, QStringLiteral("*.") + ext + QStringLiteral("_??")}, QDir::Files,
             QDir::Name))
      targets << d + dirSeparator() + n;
  // Folders that hold no matching panels are not an error: the run then writes an empty report.
  if (targets.isEmpty() && dirs.isEmpty()) {
    showMessage(QStringLiteral("vestik: wrong options"));
    return;
  }

  struct t_change {
    QString key, oldValue, newValue;
  };
  QList<t_change> changes;
  // Each NEW_x whose CHK_x is "1" becomes a change of key x from OLD_x to the NEW_x value; an
  // empty OLD_x matches any value.
  for (const t_keyword* k : tool.keywords()) {
    if (!k->name().startsWith(QLatin1String("NEW_"))) continue;
    const QString x = k->name().mid(4);
    if (tool.value(QStringLiteral("CHK_") + x) == QLatin1String("1"))
      changes.append({x, tool.value(QStringLiteral("OLD_") + x), k->value()});
  }
  // For advanced users each UNIVERSAL line adds a change written as up to three quoted words: key,
  // old value and new value; a line without a key is skipped.
  if (tool.value(QStringLiteral("ADVANCED_USERS")) == QLatin1String("1"))
    if (const t_keyword* u = tool.findKeyword(QStringLiteral("UNIVERSAL")))
      for (const QString& line : u->values()) {
        QStringList w;
        splitQuoted(line.trimmed(), w);
        while (!w.isEmpty() && w.first().trimmed().isEmpty()) w.removeFirst();
        if (w.isEmpty() || w[0].trimmed().isEmpty()) continue;
        changes.append({w[0].trimmed(), w.value(1).trimmed(), w.value(2).trimmed()});
      }

  QString report;
  for (const QString& file : targets) {
    t_inpfile target(file, -1);
    if (target.name().isEmpty()) {
      // Reported by the read; nothing more is changed, what was changed is reported.
      report += QStringLiteral("STOPPED: cannot read ") + file + QLatin1Char('\n');
      writeToolReport(inputFile, report);
      return;
    }
    bool changed = false;
    // A change sets only the first keyword of its name whose shown value matches the old one;
    // later keywords of the same name stay as they are.
    for (const t_change& c : changes) {
      for (t_keyword* k : target.keywords()) {
        if (k->name() != c.key) continue;
        // A keyword without a panel field is shown by its value.
        const bool plain = k->description().noWidget();
        const QString shown = plain && k->displayValues().isEmpty() ? k->value() : k->displayValue();
        if (!c.oldValue.isEmpty() && shown != c.oldValue) continue;
        k->setDisplayValue(c.newValue);
        if (plain) k->setValue(c.newValue);
        report += QStringLiteral("File: ") + file + QStringLiteral(" Key: ") + c.key + QStringLiteral(" Old: ") + c.oldValue +
                  QStringLiteral(" New: ") + c.newValue + QLatin1Char('\n');
        changed = true;
        break;
      }
    }
    // A file without a matching option stays as it is.
    if (!changed) continue;
    bool saved;
    {
      // Only files where some change applied are saved, inside a silence.
      t_silence quiet;
      saved = target.save();
    }
    // A failed save ends the run; the report so far, with the STOPPED line, is still written.
    if (!saved) {
      showMessage(QStringLiteral("Cannot write into file ") + file);
      report += QStringLiteral("STOPPED: cannot write ") + file + QLatin1Char('\n');
      writeToolReport(inputFile, report);
      return;
    }
  }
  writeToolReport(inputFile, report);
}
