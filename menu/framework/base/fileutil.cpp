/*
 * Implements the path, word-list and whole-file helpers and the keyword-file line reader. Paths
 * split at whichever of '/' or '\' comes last on every platform, and file bytes become Latin-1
 * characters, one per byte. Writes go through tl::platform and only hand back a reason. copyFile
 * and readFile report their own failures through showMessage and showWarning. copyFile checks that
 * the target can be written before it reads the source.
 */
#include "fileutil.h"

#include "message.h"
#include "namedrefs.h"
#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>

#include <climits>
#include <cstddef>

// With Latin-1 as the locale codec, each byte converts to the character of the same code and back,
// so names pass through locale conversions unchanged.
void useEightBitNames() { QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1")); }

QChar dirSeparator() { return QChar::fromLatin1(tl::platform::dirSeparator()); }

namespace {
int lastSeparator(const QString& path) {
  // lastIndexOf gives -1 for a missing separator, so the result is -1 only when neither occurs;
  // callers add 1 and then start at index 0.
  return qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}
bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }
}  // namespace

QString eightBitForm(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.unicode() <= 0xFF) {
      out += c;
      continue;
    }
    // A character beyond Latin-1, a surrogate pair taken whole.
    const int n = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    // The UTF-8 bytes come back as one character each, e.g. U+20AC becomes the three characters
    // 0xE2, 0x82, 0xAC.
    out += QString::fromLatin1(text.mid(i, n).toUtf8());
    // Skips the low surrogate already taken with its high one.
    i += n - 1;
  }
  return out;
}

QString stripPath(const QString& path, bool noExtension) {
  QString p = noExtension ? stripExtension(path) : path;
  // Without a separator mid(0) keeps the whole text, e.g. "C:\a\b.txt" with NOEXTENSION gives "b".
  return p.mid(lastSeparator(p) + 1).trimmed();
}

QString stripExtension(const QString& path, QString* extension) {
  // The search starts after the last separator so that a dot in a folder name ("/a.d/file") is not
  // taken; the first dot wins, so "x.tar.gz" gives "x" and "tar.gz".
  const int dot = path.indexOf(QLatin1Char('.'), lastSeparator(path) + 1);
  if (dot < 0) {
    if (extension) extension->clear();
    return path.trimmed();
  }
  if (extension) *extension = path.mid(dot + 1).trimmed();
  return path.left(dot).trimmed();
}

QString pathDir(const QString& path) {
  const int sep = lastSeparator(path);
  // A path like "/file" (separator at 0) also gives an empty text.
  return sep < 0 ? QString() : path.left(sep);
}

void splitQuoted(const QString& text, QStringList& list) {
  // Only a quote, white space and a quote together split, so blanks inside a quoted column stay in
  // it.
  static const QRegularExpression columnBreak(QStringLiteral("\"\\s+\""));
  list = text.split(columnBreak, Qt::KeepEmptyParts);
  for (QString& part : list) {
    if (part.length() >= 2 && part.startsWith(QLatin1Char('#')) && part.endsWith(QLatin1Char('#')))
      part = part.mid(1, part.length() - 2);
    // Quotes are removed only after the '#' frame check.
    part.remove(QLatin1Char('"'));
  }
}

void splitWords(const QString& text, QStringList& list) {
  // A single double quote anywhere switches the whole line to column splitting.
  if (text.contains(QLatin1Char('"'))) {
    splitQuoted(text, list);
    return;
  }
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  list = text.split(blanks, Qt::SkipEmptyParts);
}

namespace {

// The system's reason for ERROR in words; for an empty name, that there is none.
void setReason(QString* reason, const QString& path, int error) {
  // REASON is optional; a null pointer skips it.
  if (!reason) return;
  *reason = path.isEmpty() ? QStringLiteral("no file name")
                           : QString::fromLocal8Bit(tl::platform::errorText(error).c_str());
}

}  // namespace

bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason) {
  int error = 0;
  // An empty path fails without a platform call, error stays 0, and setReason then gives "no file
  // name" rather than a system text.
  const bool ok = !path.isEmpty() && tl::platform::replaceFileContent(QFile::encodeName(path).toStdString(),
                                                                      bytes.constData(),
                                                                      static_cast<std::size_t>(bytes.size()), error);
  if (!ok) setReason(reason, path, error);
  return ok;
}

bool canWriteWholeFile(const QString& path, QString* reason) {
  int error = 0;
  const bool ok = !path.isEmpty() && tl::platform::fileReplaceable(QFile::encodeName(path).toStdString(), error);
  if (!ok) setReason(reason, path, error);
  return ok;
}

bool copyFile(const QString& source, const QString& target) {
  QFile in(expandEnvVars(source));
  if (!in.open(QIODevice::ReadOnly)) {
    showMessage(QStringLiteral("Could not read file ") + expandEnvVars(source));
    // true means failure here, false success.
    return true;
  }
  const QString targetPath = expandEnvVars(target);
  const QFileInfo info(targetPath);
  const QDir dir = info.absoluteDir();
  // mkdir makes only the last level; a folder that could not be made shows up in the check below
  // as an unwritable target.
  if (!dir.exists()) QDir().mkdir(dir.absolutePath());
  QString reason;
  // Checked before the source is read, so an unwritable target is reported without reading it.
  if (!canWriteWholeFile(targetPath, &reason)) {
    showWarning(QStringLiteral("Could not write into file ") + targetPath + QStringLiteral(":\n") + reason);
    return true;
  }
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError) {
    showMessage(QStringLiteral("Could not read file ") + expandEnvVars(source));
    return true;
  }
  if (!writeWholeFile(targetPath, bytes, &reason)) {
    showWarning(QStringLiteral("Could not write into file ") + targetPath + QStringLiteral(":\n") + reason);
    return true;
  }
  return false;
}

QString readFile(const QString& name) {
  QFile file(expandEnvVars(name));
  if (!file.open(QIODevice::ReadOnly)) {
    showMessage(QStringLiteral("Could not read file ") + expandEnvVars(name));
    return QString();
  }
  QByteArray bytes = file.readAll();
  // Only the bytes before the first zero count, e.g. "ab\0cd" gives "ab".
  const int zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  return QString::fromLatin1(bytes);
}

QString replaceRootByTL(const QString& path, const QString& root, bool caseInsensitive) {
  QString r = root;
  while (!r.isEmpty() && isSeparator(r.back())) r.chop(1);
  if (r.isEmpty()) return path;
  const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  for (int from = 0;;) {
    const int at = path.indexOf(r, from, cs);
    if (at < 0) return path;
    const int end = at + r.length();
    const bool startOk = at == 0 || isSeparator(path.at(at - 1));
    const bool endOk = end == path.length() || isSeparator(path.at(end));
    if (startOk && endOk) return path.left(at) + QStringLiteral("${TL}") + path.mid(end);
    // The next search starts one character on, so a later occurrence still counts: root "tl" in
    // "/x/tl2/tl/bin" fails at 3 (followed by '2') and matches at 7, giving "/x/tl2/${TL}/bin".
    from = at + 1;
  }
}

bool isWildcardText(const QString& text) {
  return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?')) ||
         (text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']')));
}

int leadingInt(const QString& text, bool* ok) {
  int i = 0;
  const int n = text.length();
  while (i < n && text.at(i).isSpace()) ++i;
  const int start = i;
  if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) ++i;
  const int digits = i;
  while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) ++i;
  // A sign without digits, as in "-x", gives 0 with OK false.
  if (i == digits) {
    if (ok) *ok = false;
    return 0;
  }
  bool good = false;
  // More digits than a long long holds make GOOD false and the result 0.
  const long long v = text.mid(start, i - start).toLongLong(&good);
  if (ok) *ok = good;
  if (!good) return 0;
  // Values beyond int are clamped: "99999999999" gives INT_MAX with OK true.
  return static_cast<int>(qBound<long long>(INT_MIN, v, INT_MAX));
}

t_linestream::t_linestream(const QByteArray& bytes) {
  // An editor's UTF-8 byte-order mark is no part of the first line (the programs skip it too).
  int start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  const int n = bytes.size();
  // A final line feed adds no empty line, since START then equals N; "a\n\nb" gives "a", "" and
  // "b".
  while (start < n) {
    int end = bytes.indexOf('\n', start);
    const bool lastLine = end < 0;
    if (lastLine) end = n;
    int len = end - start;
    // Only a carriage return right before the line feed, or at the end of the data, is dropped.
    if (len > 0 && bytes.at(end - 1) == '\r') --len;
    lines_ << QString::fromLatin1(bytes.constData() + start, len);
    start = end + 1;
  }
}

QString t_linestream::readLine() {
  // The null string at the end differs from an empty line through isNull.
  if (atEnd()) return QString();
  return lines_.at(pos_++);
}
