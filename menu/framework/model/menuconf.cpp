#include "menuconf.h"

#include "inpfile.h"
#include "keyword.h"
#include "platform.h"
#include "base/calendar.h"
#include "base/fileutil.h"
#include "base/lockfile.h"
#include "base/message.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

t_menuconf& menuConf() {
  // Never destroyed: files that close at process exit still find their configuration.
  static t_menuconf* conf = new t_menuconf;
  return *conf;
}

t_menuLookup& menuLookup() { return menuConf(); }

namespace {
bool endsWithSeparator(const QString& path) {
  return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}
// PATH followed by the separator, unless it already ends with one.
QString withSeparator(const QString& path) { return endsWithSeparator(path) ? path : path + dirSeparator(); }

const char* fontSuffix(t_menuconf::fontKind kind) {
  switch (kind) {
    case t_menuconf::baseFont: return "_BASE";
    case t_menuconf::largeFont: return "_LARGE";
    default: return "_SMALL";
  }
}
}  // namespace

t_menuconf::t_menuconf() = default;

t_menuconf::~t_menuconf() { clearFiles(); }

void t_menuconf::clearFiles() {
  // Detach the list first: a file's destructor may look at the configuration.
  const QList<t_inpfile*> files = files_;
  files_.clear();
  qDeleteAll(files);
}

void t_menuconf::reset() {
  clearFiles();
  fontsRead_ = false;
  setMessageConsoleMode(true);
  setMessageSilentMode(false);
  menuFileName_.clear();
  campaign_.clear();
  date_ = 0;
  sessionChar_.clear();
  jobId_.clear();
  sessionNames_.clear();
  sessionData_.clear();
  setLockOwnerId(tl::platform::processId());
  resolving_ = false;
  failure_.clear();
  suffix_ = 0;
  firstReadDone_ = false;
  lockAttempts_ = 600;
  lockPause_ = 0.1;
  readingServerVars_ = false;
  readingJobId_ = false;
  unwritable_.clear();
}

bool t_menuconf::consoleMode() const { return messageConsoleMode(); }
void t_menuconf::setConsoleMode(bool on) { setMessageConsoleMode(on); }
bool t_menuconf::silentMode() const { return messageSilentMode(); }
void t_menuconf::setSilentMode(bool on) { setMessageSilentMode(on); }
int t_menuconf::processId() const { return lockOwnerId(); }
void t_menuconf::setProcessId(int pid) { setLockOwnerId(pid); }

int t_menuconf::readMenu(const QString& mainMenuFile) {
  menuFileName_ = mainMenuFile;
  return read();
}

bool t_menuconf::readNamedFile(const QString& keyword) {
  const QString name = expandEnvVars(value(keyword));
  if (name.isEmpty()) return true;
  t_inpfile* file = new t_inpfile(name, -1);
  file->keepLock();
  files_ << file;
  return !file->name().isEmpty();
}

int t_menuconf::read() {
  clearFiles();
  t_inpfile* main = new t_inpfile(menuFileName_, -1);
  main->keepLock();
  files_ << main;
  if (main->name().isEmpty()) return 1;
  if (!readNamedFile(QStringLiteral("MENU_EXT_INP")) || !readNamedFile(QStringLiteral("MENU_VAR_INP"))) return 1;
  const bool first = !firstReadDone_;
  if (first) {
    campaign_ = value(QStringLiteral("ACTIVE_CAMPAIGN"));
    readSessions();
  }
  if (!readNamedFile(QStringLiteral("MENU_CMP_INP")) || !readNamedFile(QStringLiteral("MENU_PGM_INP"))) return 1;
  if (first) {
    // Every date variable converts the menu date into calendar parts: a date that is no number
    // or lies outside the years 1 to 9999 is refused here, before any variable uses it.
    const QString text = value(QStringLiteral("MODJULDATE"));
    bool ok = true;
    const double mjd = text.isEmpty() ? 0.0 : text.toDouble(&ok);
    if (!ok || !t_date::inRange(mjd)) {
      showMessage(QStringLiteral("Date out of range (years 1 to 9999): MODJULDATE ") + text);
      return 1;
    }
    date_ = mjd;
    sessionChar_ = value(QStringLiteral("SESSION_CHAR")).trimmed().right(1);
    jobId_ = value(QStringLiteral("JOB_ID")).trimmed().right(2);
    firstReadDone_ = true;
  }
  return 0;
}

t_keyword* t_menuconf::findKeywordSilently(const QString& name) const {
  for (t_inpfile* f : files_)
    if (t_keyword* k = f->findKeyword(name)) return k;
  return nullptr;
}

t_keyword* t_menuconf::findKeyword(const QString& name) const {
  if (t_keyword* k = findKeywordSilently(name)) return k;
  static const QSet<QString> silentNames = {
      QStringLiteral("EDIT_KEYWORD"), QStringLiteral("NO_PTH"),           QStringLiteral("NO_DIR"),
      QStringLiteral("NO_EXT"),       QStringLiteral("EXT_ANY"),          QStringLiteral("SERVER_VARIABLES"),
      QStringLiteral("OUT_FILE_NAME")};
  if (!consoleMode() && !name.isEmpty() && !silentNames.contains(name))
    showMessage(QStringLiteral("Cannot find the keyword ") + name);
  return nullptr;
}

QString t_menuconf::value(const QString& name) {
  t_keyword* k = findKeyword(name);
  if (!k) return QString();
  k->updateValues(true, true);
  k->evalValues();
  return k->value().trimmed();
}

QString t_menuconf::inpFileName(const QString& name) {
  t_keyword* k = findKeywordSilently(name);
  if (!k) {
    showMessage(QStringLiteral("Cannot Find the Name of Input File\nKeyword: ") + name);
    return QString();
  }
  k->updateValues(true, true);
  k->evalValues();
  if (k->values().isEmpty()) return QString();
  return expandEnvVars(k->value().trimmed());
}

QString t_menuconf::directory(const QString& name) const {
  const t_keyword* k = findKeyword(name);
  if (!k) return QString();
  const QString v = k->value();
  if (name.contains(QLatin1String("DIR_"))) return withSeparator(withSeparator(campaign_) + v);
  return v.isEmpty() ? QString() : withSeparator(v);
}

QString t_menuconf::pgmDirectory(const QString& program) const {
  if (const t_keyword* special = findKeyword(QStringLiteral("SPECIAL_PATH"))) {
    for (const QString& entry : special->values()) {
      QStringList words;
      splitWords(entry, words);
      if (words.size() >= 2 && words.at(0) == program) return withSeparator(words.at(1));
    }
  }
  return directory(QStringLiteral("CMD_PATH"));
}

bool t_menuconf::setValue(const QString& name, const QString& text) {
  t_keyword* k = findKeywordSilently(name);
  if (!k) {
    showMessage(QStringLiteral("Cannot find the keyword ") + name);
    return false;
  }
  // A value that is already stored is not written again: a menu that only starts (its window
  // takes the stored size) writes nothing, also on a root it cannot write.
  if (k->values() == QStringList(text)) return true;
  k->setValue(text);
  // Menu files are saved silently: a menu file that cannot be written is told once, at its
  // first failed save; later saves of it are tried without a message.
  const auto* file = dynamic_cast<const t_inpfile*>(k->keyFile());
  const QString fileName = file ? file->name() : QString();
  const bool told = unwritable_.contains(fileName);
  const bool silent = messageSilentMode();
  if (told) setMessageSilentMode(true);
  const bool saved = k->saveInpFile();
  if (told) setMessageSilentMode(silent);
  if (saved)
    unwritable_.remove(fileName);
  else
    unwritable_.insert(fileName);
  return saved;
}

void t_menuconf::setModJulDate(double mjd) {
  date_ = mjd;
  setValue(QStringLiteral("MODJULDATE"), QString::asprintf("%f", mjd));
}

void t_menuconf::setSessionChar(const QString& text) {
  sessionChar_ = text.trimmed().right(1);
  setValue(QStringLiteral("SESSION_CHAR"), sessionChar_);
}

void t_menuconf::setJobId(const QString& text) {
  jobId_ = text.trimmed().right(2);
  setValue(QStringLiteral("JOB_ID"), jobId_);
}

namespace {

// One session of a table line: `"NAME" "DATA"`.
struct t_sessionLine {
  QString name;
  QString data;
};

// Why the session NAME with DATA is no session, empty when it is one. NAME: three digits of a
// day of year (001 to 366) or "???" (a wildcard session, every day), then the session
// character. DATA of a fixed session: year, month and day of a real date (the day may have
// a fraction); further words are not read.
QString sessionComplaint(const QString& name, const QString& data) {
  static const QRegularExpression nameForm(QStringLiteral("^(\\?\\?\\?|[0-9]{3})[A-Za-z0-9]$"));
  if (!nameForm.match(name).hasMatch())
    return QStringLiteral("the session \"") + name +
           QStringLiteral("\" is not a day of year of three digits (or \"???\" for every day) followed by one session character");
  const bool wildcard = name.startsWith(QLatin1String("???"));
  if (!wildcard) {
    const int doy = name.left(3).toInt();
    if (doy < 1 || doy > 366) return QStringLiteral("the session \"") + name + QStringLiteral("\" has no day of year 001 to 366");
  }
  if (wildcard) return QString();
  static const QRegularExpression ws(QStringLiteral("\\s+"));
  const QStringList words = data.split(ws, Qt::SkipEmptyParts);
  if (words.size() < 3)
    return QStringLiteral("the fixed session ") + name + QStringLiteral(" has no date (year, month and day)");
  static const QRegularExpression integer(QStringLiteral("^[0-9]{1,4}$"));
  static const QRegularExpression real(QStringLiteral("^[0-9]{1,2}(\\.[0-9]*)?$"));
  const QString date = words.mid(0, 3).join(QLatin1Char(' '));
  if (!integer.match(words[0]).hasMatch() || !integer.match(words[1]).hasMatch() || !real.match(words[2]).hasMatch())
    return QStringLiteral("the date \"") + date + QStringLiteral("\" of session ") + name + QStringLiteral(" is no year, month and day");
  const int year = words[0].toInt();
  const int month = words[1].toInt();
  const double day = words[2].toDouble();
  const double first = month >= 1 && month <= 12 ? t_date::mjdOf(year, month, 1) : 0;
  const double next = month == 12 ? t_date::mjdOf(year + 1, 1, 1) : t_date::mjdOf(year, month + 1, 1);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day >= 1 + (next - first))
    return QStringLiteral("the date \"") + date + QStringLiteral("\" of session ") + name + QStringLiteral(" is no date of the calendar");
  return QString();
}

// The sessions of the table file PATH (named references expanded), read from its own lines:
// the block LIST_OF_SESSIONS with its count and exactly that many value lines, each holding
// two double-quoted words and nothing else. False with COMPLAINT naming the file and the line
// when the file cannot be read, has no such block, or a line is not a session.
bool readSessionLines(const QString& path, QList<t_sessionLine>& sessions, QString& complaint) {
  sessions.clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    complaint = QStringLiteral("Cannot open INP file ") + path;
    return false;
  }
  QStringList lines = QString::fromLatin1(file.readAll()).split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
  const auto at = [&path](int line) {
    return QStringLiteral("Session table ") + path + QStringLiteral(", line ") + QString::number(line + 1) +
           QStringLiteral(": ");
  };
  static const QRegularExpression nameLine(QStringLiteral("^\\s*LIST_OF_SESSIONS(\\s+(\\S+)(.*))?\\s*$"));
  int first = -1;
  QRegularExpressionMatch head;
  for (int i = 0; i < lines.size() && first < 0; ++i) {
    head = nameLine.match(lines[i]);
    if (head.hasMatch()) first = i;
  }
  if (first < 0) {
    complaint = QStringLiteral("Session table ") + path + QStringLiteral(" has no LIST_OF_SESSIONS");
    return false;
  }
  bool ok = false;
  const int count = head.captured(2).toInt(&ok);
  if (!ok || count < 1) {
    complaint = at(first) + QStringLiteral("LIST_OF_SESSIONS holds no session (count \"") + head.captured(2) +
                QStringLiteral("\")");
    return false;
  }
  static const QRegularExpression valueLine(QStringLiteral("^\\s*\"([^\"]*)\"\\s+\"([^\"]*)\"\\s*$"));
  for (int k = 0; k < count; ++k) {
    // A count of 1 has its value on the name line.
    const int line = count == 1 ? first : first + 1 + k;
    if (line >= lines.size() || (line == lines.size() - 1 && lines[line].isEmpty() && count != 1)) {
      complaint = QStringLiteral("Session table ") + path + QStringLiteral(": LIST_OF_SESSIONS counts ") +
                  QString::number(count) + QStringLiteral(" sessions, the file ends after ") + QString::number(k);
      return false;
    }
    const QString text = count == 1 ? head.captured(3) : lines[line];
    const QRegularExpressionMatch m = valueLine.match(text);
    if (!m.hasMatch()) {
      complaint = at(line) + QStringLiteral("no session line (two double-quoted words, session and date; LIST_OF_SESSIONS counts ") +
                  QString::number(count) + QStringLiteral("):\n") + text.trimmed();
      return false;
    }
    const QString why = sessionComplaint(m.captured(1).trimmed(), m.captured(2));
    if (!why.isEmpty()) {
      complaint = at(line) + why + QStringLiteral(":\n") + text.trimmed();
      return false;
    }
    sessions.append({m.captured(1).trimmed(), m.captured(2)});
  }
  return true;
}

}  // namespace

int t_menuconf::readSessions() {
  sessionNames_.clear();
  sessionData_.clear();
  QString table;
  if (findKeywordSilently(QStringLiteral("SESSION_TABLE"))) {
    table = value(QStringLiteral("SESSION_TABLE"));
    if (!table.isEmpty()) {
      // The whole table is checked before any of it is used: a table with a line that is no
      // session is not used at all (the standard session is), so that no date variable is
      // made from it and no menu file is written with such a value.
      QList<t_sessionLine> sessions;
      QString complaint;
      if (readSessionLines(expandEnvVars(table), sessions, complaint)) {
        int wildcards = 0;
        for (const t_sessionLine& s : sessions) {
          sessionNames_ << s.name;
          sessionData_ << s.data;
          if (s.name.startsWith(QLatin1String("???"))) ++wildcards;
        }
        if (wildcards > 0 && wildcards < sessionNames_.size())
          showWarning(QStringLiteral("Mixture of wildcard session definitions and\nfixed sessions in ") + table);
        return 0;
      }
      sessionNames_ << QStringLiteral("???") + value(QStringLiteral("SESSION_CHAR"));
      sessionData_ << QString();
      if (complaint.startsWith(QLatin1String("Cannot open INP file "))) {
        showMessage(complaint);
        showMessage(QStringLiteral("Using standard session definition"));
      } else {
        showWarning(complaint + QStringLiteral("\n\nUsing standard session definition"));
      }
      return 1;
    }
  }
  sessionNames_ << QStringLiteral("???") + value(QStringLiteral("SESSION_CHAR"));
  sessionData_ << QString();
  return 1;
}

void t_menuconf::setActiveCampaign(const QString& campaign) {
  campaign_ = campaign;
  setValue(QStringLiteral("ACTIVE_CAMPAIGN"), campaign);
  readSessions();
}

QString t_menuconf::jobFileName(const QString& name) {
  if (!findKeywordSilently(QStringLiteral("JOB_ID"))) return name;
  const QString job = value(QStringLiteral("JOB_ID"));
  if (job.isEmpty()) return name;
  // A name that already carries the job after its extension (the job's own file) keeps it
  // once: FITKEP.INP_SA stays FITKEP.INP_SA, never FITKEP.INP_SA_SA.
  const QString suffix = QLatin1Char('_') + job;
  const QString file = stripPath(name);
  if (file.endsWith(suffix) && file.lastIndexOf(QLatin1Char('.')) >= 0 &&
      file.lastIndexOf(QLatin1Char('.')) < file.size() - suffix.size())
    return name;
  return name + suffix;
}

QString t_menuconf::jobSuffix() { return QString::asprintf("%d_%d", processId(), ++suffix_); }

QString t_menuconf::taskhopInpName() {
  return expandEnvVars(directory(QStringLiteral("PTH_SCR")) + inpFileName(QStringLiteral("TASKHOP_INP")));
}

t_fontspec t_menuconf::fontSpec(fontKind kind) {
  const QString suffix = QLatin1String(fontSuffix(kind));
  t_fontspec spec;
  spec.family = value(QStringLiteral("FONTTYPE") + suffix);
  if (spec.family.isEmpty()) spec.family = kind == baseFont ? QStringLiteral("Helvetica") : QStringLiteral("Courier");
  spec.pointSize = leadingInt(value(QStringLiteral("FONTSIZE") + suffix));
  if (spec.pointSize == 0) spec.pointSize = kind == largeFont ? 14 : 12;
  spec.bold = value(QStringLiteral("FONTBOLD") + suffix) == QLatin1String("1");
  spec.italic = value(QStringLiteral("FONTITALIC") + suffix) == QLatin1String("1");
  spec.strikeOut = value(QStringLiteral("FONTSTRIKEOUT") + suffix) == QLatin1String("1");
  spec.underline = value(QStringLiteral("FONTUNDERLINE") + suffix) == QLatin1String("1");
  return spec;
}

void t_menuconf::saveFontSpec(fontKind kind, const t_fontspec& spec) {
  const QString suffix = QLatin1String(fontSuffix(kind));
  auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
  setValue(QStringLiteral("FONTTYPE") + suffix, spec.family);
  setValue(QStringLiteral("FONTSIZE") + suffix, QString::asprintf("%d", spec.pointSize));
  setValue(QStringLiteral("FONTBOLD") + suffix, flag(spec.bold));
  setValue(QStringLiteral("FONTITALIC") + suffix, flag(spec.italic));
  setValue(QStringLiteral("FONTSTRIKEOUT") + suffix, flag(spec.strikeOut));
  setValue(QStringLiteral("FONTUNDERLINE") + suffix, flag(spec.underline));
}

void t_menuconf::setResolutionFailure(const QString& text) {
  if (failure_.isEmpty()) failure_ = text.isEmpty() ? QStringLiteral("t_keyword::taskhop: ") : text;
}

QString t_menuconf::takeResolutionFailure() {
  const QString text = failure_;
  failure_.clear();
  return text;
}

void t_menuconf::setCounterLockRetry(int attempts, double pause) {
  lockAttempts_ = attempts;
  lockPause_ = pause;
}
