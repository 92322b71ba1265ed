#include "menuconf.h"

#include "calendar.h"
#include "fileutil.h"
#include "inpfile.h"
#include "keyword.h"
#include "lockfile.h"
#include "message.h"
#include "platform.h"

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
  k->setValue(text);
  return k->saveInpFile();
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

int t_menuconf::readSessions() {
  sessionNames_.clear();
  sessionData_.clear();
  QString table;
  if (findKeywordSilently(QStringLiteral("SESSION_TABLE"))) {
    table = value(QStringLiteral("SESSION_TABLE"));
    if (!table.isEmpty()) {
      t_inpfile file(table, -1);
      const t_keyword* list = file.name().isEmpty() ? nullptr : file.findKeyword(QStringLiteral("LIST_OF_SESSIONS"));
      if (list) {
        int wildcards = 0;
        for (const QString& v : list->values()) {
          QStringList words;
          splitWords(v, words);
          sessionNames_ << words.value(0);
          sessionData_ << words.value(1);
          if (words.value(0).startsWith(QLatin1String("???"))) ++wildcards;
        }
        if (wildcards > 0 && wildcards < sessionNames_.size())
          showMessage(QStringLiteral("Mixture of wildcard session definitions and\nfixed sessions in ") + table);
        return 0;
      }
    }
  }
  sessionNames_ << QStringLiteral("???") + value(QStringLiteral("SESSION_CHAR"));
  sessionData_ << QString();
  if (!table.isEmpty()) showMessage(QStringLiteral("Using standard session definition"));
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
  return job.isEmpty() ? name : name + QLatin1Char('_') + job;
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
