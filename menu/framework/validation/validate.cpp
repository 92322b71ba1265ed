#include "validate.h"

#include "base/fileutil.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"
#include "model/panel.h"

#include <QDir>
#include <QList>
#include <QPair>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

QString withExponentE(QString text) {
  text.replace(QLatin1Char('d'), QLatin1Char('e'));
  text.replace(QLatin1Char('D'), QLatin1Char('e'));
  return text;
}

QStringList whiteSplit(const QString& text) {
  return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Three integers A B C with B in [bLow, bHigh] and C in [cLow, cHigh].
bool threeIntegers(const QString& text, int bLow, int bHigh, int cLow, int cHigh) {
  const QStringList parts = whiteSplit(text);
  if (parts.size() != 3) return false;
  bool ok[3];
  long v[3];
  for (int i = 0; i < 3; ++i) v[i] = parts[i].toLong(&ok[i], 10);
  if (!ok[0] || !ok[1] || !ok[2]) return false;
  return v[1] >= bLow && v[1] <= bHigh && v[2] >= cLow && v[2] <= cHigh;
}

bool isPathKeyword(const t_keyword& key) {
  const QString path = key.description().path();
  return path.contains(QLatin1String("DIR_")) || path.contains(QLatin1String("PTH_"));
}

// Values of KEY after update (auxiliary program only outside uniline) and evaluation.
void refresh(t_keyword& key) {
  key.updateValues(true, key.description().widget() != QLatin1String("uniline"));
  key.evalValues();
}

// The panel that shows KEY, or none.
const t_panel* panelOf(const t_keyword& key) {
  if (!key.inpFile() || key.panelNumber() <= 0) return nullptr;
  for (const t_panel* p : key.inpFile()->panels())
    if (p->number() == key.panelNumber()) return p;
  return nullptr;
}

// A panel line without its frame: the first '#' and the last '#' with what follows it (the
// field names) blanked, so that positions stay those of the raw line.
QString panelBody(const QString& line) {
  QString body = line;
  const int first = body.indexOf(QLatin1Char('#'));
  const int last = body.lastIndexOf(QLatin1Char('#'));
  if (last > first) body.truncate(last);
  if (first >= 0 && first < body.length()) body[first] = QLatin1Char(' ');
  return body;
}

int indentOf(const QString& body) {
  for (int i = 0; i < body.length(); ++i)
    if (!body.at(i).isSpace()) return i;
  return -1;
}

// The words of BODY that touch the columns FROM to TO (exclusive).
QString wordsOver(const QString& body, int from, int to) {
  from = qBound(0, from, int(body.length()));
  to = qBound(from, to, int(body.length()));
  while (from > 0 && !body.at(from - 1).isSpace()) --from;
  while (to < body.length() && !body.at(to).isSpace()) ++to;
  return body.mid(from, to - from).simplified();
}

// Positions (in the field's text) of the first character and one past the last of column
// COLUMN (from 1) of a uniline template: runs of '%' or '&'. False when there is no such column.
bool unilineColumn(const QString& text, int column, int& from, int& to) {
  int k = 0;
  for (int i = 0; i < text.length();) {
    if (text.at(i) != QLatin1Char('%') && text.at(i) != QLatin1Char('&')) {
      ++i;
      continue;
    }
    int end = i;
    while (end < text.length() && (text.at(end) == QLatin1Char('%') || text.at(end) == QLatin1Char('&'))) ++end;
    if (++k == column) {
      from = i;
      to = end;
      return true;
    }
    i = end;
  }
  return false;
}

QString strippedColon(QString text) {
  text = text.simplified();
  while (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed();
}

}  // namespace

QString fieldLabel(const t_keyword& key, int column) {
  const t_panel* panel = panelOf(key);
  const int j = key.lineIndex();
  const QString inColumn = column > 0 ? QStringLiteral(" (column %1)").arg(column) : QString();
  if (!panel || j <= 0 || j >= panel->lines().size()) return key.name() + inColumn;
  const QStringList& lines = panel->lines();
  const QString body = panelBody(lines.at(j));
  const int open = key.startColumn();
  const int close = key.endColumn();

  // A column of a table row: the heading written above it.
  if (column > 0 && key.description().widget() == QLatin1String("uniline")) {
    int from = 0;
    int to = 0;
    if (j > 1 && unilineColumn(key.fieldText(), column, from, to)) {
      const QString above = wordsOver(panelBody(lines.at(j - 1)), open + 2 + from, open + 2 + to);
      if (!above.isEmpty()) return strippedColon(above);
    }
  }

  // The text before the field back to the previous field, else the text after it.
  const int previous = body.lastIndexOf(QLatin1Char('<'), open - 1);
  QString own = strippedColon(body.mid(previous + 1, open - previous - 1));
  if (own.isEmpty()) {
    int next = body.indexOf(QLatin1Char('>'), close + 1);
    if (next < 0) next = body.length();
    own = strippedColon(body.mid(close + 1, next - close - 1));
  }
  // A row of a table: the text at the row's start.
  if (own.isEmpty()) {
    const int first = body.indexOf(QLatin1Char('>'));
    if (first >= 0 && first < open) own = strippedColon(body.left(first));
  }
  // An indented line belongs to the nearest line above that is indented less (its heading).
  const int indent = indentOf(body);
  QString heading;
  for (int i = j - 1; i >= 2 && indent > 0; --i) {
    const QString above = panelBody(lines.at(i));
    const int at = indentOf(above);
    if (at < 0 || at >= indent) continue;
    const int marker = above.indexOf(QLatin1Char('>'));
    heading = strippedColon(marker < 0 ? above : above.left(marker));
    break;
  }
  QString label = heading.isEmpty() ? own : own.isEmpty() ? heading : heading + QStringLiteral(", ") + own;
  if (label.isEmpty()) label = key.name();
  return label + inColumn;
}

namespace {

// Whether the limit TEXT (a maximum when UPPER) is the number next to a shorter one, inside
// it: a bound that excludes that number, which OUTER receives ("0", "1"). The smallest
// number beside 0 counts as well.
bool excludedBound(const QString& text, bool upper, QString& outer) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (text.isEmpty() || !ok || !std::isfinite(v)) return false;
  const double next = std::nextafter(v, upper ? HUGE_VAL : -HUGE_VAL);
  const QString shorter = QString::number(next, 'g', 15);
  if (shorter.toDouble() != next) return false;  // the number beyond is no short one
  const bool nextToZero = next == 0.0;
  if (!nextToZero && QString::number(v, 'g', 15).toDouble() == v) return false;  // a short limit: included
  outer = shorter;
  return true;
}

}  // namespace

QString allowedText(const t_keyword& key, int column) {
  const t_keydescr& d = key.description();
  QStringList parts;
  const QString type = d.check_type(column);
  const QString min = d.attrValue(QStringLiteral("check_min"), column).trimmed();
  const QString max = d.attrValue(QStringLiteral("check_max"), column).trimmed();
  // A limit of the number next to a shorter one stands for a bound that excludes that number
  // (a step above 0, an eccentricity below 1): said as such, not with its digits.
  QString outerMin, outerMax;
  const bool aboveBound = excludedBound(min, false, outerMin);
  const bool belowBound = excludedBound(max, true, outerMax);
  QString range;
  if (aboveBound || belowBound) {
    QStringList bounds;
    if (!min.isEmpty()) bounds << (aboveBound ? QStringLiteral("above ") + outerMin : QStringLiteral("at least ") + min);
    if (!max.isEmpty()) bounds << (belowBound ? QStringLiteral("below ") + outerMax : QStringLiteral("at most ") + max);
    range = bounds.join(QStringLiteral(" and "));
  } else if (!min.isEmpty() && !max.isEmpty()) {
    range = QStringLiteral("from ") + min + QStringLiteral(" to ") + max;
  } else if (!min.isEmpty()) {
    range = QStringLiteral("at least ") + min;
  } else if (!max.isEmpty()) {
    range = QStringLiteral("at most ") + max;
  }
  if (type == QLatin1String("integer"))
    parts << QStringLiteral("an integer") + (range.isEmpty() ? QString() : QLatin1Char(' ') + range);
  else if (type == QLatin1String("real"))
    parts << QStringLiteral("a real number") + (range.isEmpty() ? QString() : QLatin1Char(' ') + range);
  else if (type == QLatin1String("date"))
    parts << QStringLiteral("a date: year, month 1 to 12, day 1 to 31");
  else if (type == QLatin1String("time"))
    parts << QStringLiteral("a time: hour, minute 0 to 59, second 0 to 59");
  else if (!range.isEmpty())
    parts << QStringLiteral("a number ") + range;

  const QString widget = d.widget();
  if (widget == QLatin1String("spinbox"))
    parts << QStringLiteral("a whole number from %1 to %2").arg(d.range(0)).arg(d.range(1));
  if (widget == QLatin1String("combobox") && !d.cards().isEmpty())
    parts << QStringLiteral("one of ") + d.cards().join(QStringLiteral(", "));

  int limit = d.check_strlen(column);
  if (limit <= 0 && isPathKeyword(key)) limit = 255 - static_cast<int>(key.name().length()) - 6;
  if (limit > 0) parts << QStringLiteral("at most %1 characters").arg(limit);
  return parts.join(QStringLiteral(", "));
}

bool isIntegerText(const QString& text) {
  bool ok = false;
  text.trimmed().toLongLong(&ok, 10);
  return ok;
}

bool isRealText(const QString& text, double* value) {
  bool ok = false;
  const double v = withExponentE(text.trimmed()).toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  if (value) *value = v;
  return true;
}

bool isDateText(const QString& text) { return threeIntegers(text, 1, 12, 1, 31); }

bool isTimeText(const QString& text) { return threeIntegers(text, 0, 59, 0, 59); }

QString validateText(const t_keyword& key, const QString& text, int column) {
  const t_keydescr& d = key.description();
  const bool pathKey = isPathKeyword(key);

  // Length. A file keyword without its own limit takes what its line holds: the programs
  // read a line of 255 characters, of which the keyword's name, its count and the two
  // quotes take their part ("NAME 1  \"value\""); a longer name would be cut short.
  int limit = d.check_strlen(column);
  if (limit <= 0 && pathKey) limit = 255 - static_cast<int>(key.name().length()) - 6;
  if (limit > 0 && text.length() > limit) return QStringLiteral("\nInput value too long: ") + text;

  if (pathKey && d.widget() == QLatin1String("selwin") && !QFileInfo::exists(expandEnvVars(text)))
    return QStringLiteral("\nFile does not exist: ") + text;

  const QString type = d.check_type(column);
  if (type == QLatin1String("integer")) {
    if (!text.isEmpty() && !isIntegerText(text)) return QStringLiteral("\nField ") + text + QStringLiteral(" is not integer");
  } else if (type == QLatin1String("real")) {
    if (!text.isEmpty() && !isRealText(text)) return QStringLiteral("\nField ") + text + QStringLiteral(" is not real");
  } else if (type == QLatin1String("date")) {
    if (!isDateText(text)) return QStringLiteral("\nField ") + text + QStringLiteral(" is not date");
  } else if (type == QLatin1String("time")) {
    if (!isTimeText(text)) return QStringLiteral("\nField ") + text + QStringLiteral(" is not time");
  }

  double limitValue = 0;
  double v = 0;
  const bool number = text.trimmed().isEmpty() || isRealText(text, &v);
  if (d.check_min(column, limitValue) && (!number || v < limitValue))
    return QStringLiteral("\nInput value out of range: ") + text;
  if (d.check_max(column, limitValue) && (!number || v > limitValue))
    return QStringLiteral("\nInput value out of range: ") + text;
  return QString();
}

namespace {

// The folders that KEY's shown values (and, with ASREAD, its values as read from the file)
// name and that the value does not keep: for each, the index of its shown value (-1 for one
// read from the file) and the text typed or read. Empty for a keyword whose values keep their
// folder.
QList<QPair<int, QString>> foldersNotUsed(const t_keyword& key, bool asRead) {
  QList<QPair<int, QString>> found;
  const t_keydescr& d = key.description();
  const QString widget = d.widget();
  if ((widget != QLatin1String("lineedit") && widget != QLatin1String("selwin")) || !isPathKeyword(key) ||
      d.path() == QLatin1String("PTH_ANY"))
    return found;
  const QString dir = expandEnvVars(key.directory());
  if (dir.isEmpty()) return found;
  // A relative folder would be taken from where the program runs: the root is the reference.
  const QDir base(expandEnvVars(rootDir));
  auto same = [&base](const QString& folder) {
    const QFileInfo info(base.absoluteFilePath(folder));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
  };
  auto look = [&](const QStringList& texts, bool shown) {
    for (int i = 0; i < texts.size(); ++i) {
      QString typed = texts.at(i).trimmed();
      if (shown && typed == QLatin1String("SELECTED")) continue;
      menuConf().substitute(typed);
      const QString expanded = expandEnvVars(typed);
      if (stripPath(expanded) == expanded.trimmed()) continue;  // a name without folder
      QString folder = pathDir(expanded);
      if (folder.isEmpty()) folder = dirSeparator();  // the top folder
      if (same(folder) == same(dir)) continue;
      found << qMakePair(shown ? i : -1, typed);
    }
  };
  look(key.displayValues(), true);
  if (asRead) look(key.valuesAsRead(), false);
  return found;
}

}  // namespace

QString droppedFolders(const t_keyword& key) {
  const QString widget = key.description().widget();
  const QString dir = expandEnvVars(key.directory());
  QStringList said;
  for (const auto& drop : foldersNotUsed(key, true)) {
    const QString file = drop.first >= 0 ? key.values().value(drop.first, key.value()) : key.value();
    const QString text = QStringLiteral("\nFolder not used: ") + pathDir(expandEnvVars(drop.second)) + dirSeparator() +
                         QStringLiteral("\n  ") + fieldLabel(key, 0) +
                         (widget == QLatin1String("lineedit") && !file.isEmpty()
                              ? QStringLiteral(": the file is ") + expandEnvVars(file)
                              : QStringLiteral(": the files are taken from ") + dir);
    if (!said.contains(text)) said << text;  // a folder both shown and read is told once
  }
  return said.join(QString());
}

bool showUsedFiles(t_keyword& key) {
  const QList<QPair<int, QString>> drops = foldersNotUsed(key, false);
  const bool read = !key.valuesAsRead().isEmpty();
  key.forgetValuesAsRead();
  if (drops.isEmpty()) return read;
  QStringList shown = key.displayValues();
  for (const auto& drop : drops) {
    // The name as typed, named references and variables in it kept, unless they made the
    // folder.
    const QString raw = shown.at(drop.first).trimmed();
    QString name = stripPath(raw);
    if (name == raw) name = stripPath(drop.second);
    shown[drop.first] = name;
  }
  key.setDisplayValues(shown);
  return true;
}

namespace {
// The complaints LOCAL about KEY under the keyword's heading (its DESCR_ or MSG_ text, else
// "Keyword: " and its name); empty without complaints.
QString withHeading(const t_keyword& key, const QString& local);
}  // namespace

QString checkKeyword(t_keyword& key) {
  refresh(key);
  const t_keydescr& d = key.description();
  const QString widget = d.widget();
  const QString& name = key.name();
  QString local;
  // The field's label and what fits, on a line of their own under a complaint.
  auto fits = [&key](int column, const QString& what) {
    const QString allowed = what.isNull() ? allowedText(key, column) : what;
    return QStringLiteral("\n  ") + fieldLabel(key, column) + (allowed.isEmpty() ? QString() : QStringLiteral(": ") + allowed);
  };

  if (widget == QLatin1String("selwin") && isPathKeyword(key)) {
    if (key.values().isEmpty() && d.emptyallowed() != QLatin1String("true"))
      local += QStringLiteral("\nEmpty Selection: ") + name + fits(0, QStringLiteral("at least one file"));
    const int maxFiles = std::abs(d.maxfiles());
    if (key.values().size() > maxFiles)
      local += QStringLiteral("\nToo many Selected Items: ") + name +
               fits(0, QStringLiteral("at most %1 file%2").arg(maxFiles).arg(maxFiles == 1 ? "" : "s"));
  }
  if (widget == QLatin1String("lineedit")) {
    if (key.values().size() > 1 && d.multilineallowed() != QLatin1String("true"))
      local += QStringLiteral("\nMultiple lines not allowed: ") + name + fits(0, QStringLiteral("one line"));
    if (key.values().isEmpty() && d.emptyallowed() == QLatin1String("false"))
      local += QStringLiteral("\nEmpty Selection: ") + name + fits(0, QStringLiteral("a value is needed"));
  }

  const QString countAs = d.check_countas(0);
  if (!countAs.isEmpty()) {
    t_keyword* other = key.inpFile() ? key.inpFile()->findKeyword(countAs) : nullptr;
    if (!other) {
      local += QStringLiteral("\nKeyword not found: ") + countAs;
    } else {
      refresh(*other);
      if (other->values().size() != key.values().size())
        local += QStringLiteral("\nWrong Number of Selected Items: ") + name +
                 fits(0, QStringLiteral("as many as in ") + fieldLabel(*other, 0) +
                             QStringLiteral(" (%1)").arg(other->values().size()));
    }
  }

  for (const QString& value : key.values()) {
    if (widget == QLatin1String("uniline")) {
      QStringList words;
      splitWords(value, words);
      bool anyWord = false;
      for (const QString& w : words) anyWord = anyWord || !w.isEmpty();
      if (!anyWord) continue;
      for (int k = 0; k < words.size(); ++k) {
        const QString complaint = validateText(key, words[k], k + 1);
        if (!complaint.isEmpty()) local += complaint + fits(k + 1, QString());
      }
    } else {
      const QString complaint = validateText(key, value, 0);
      if (complaint.isEmpty()) continue;
      const bool missing = complaint.startsWith(QLatin1String("\nFile does not exist: "));
      local += complaint +
               fits(0, missing ? QStringLiteral("an existing file in ") + expandEnvVars(key.directory()) : QString());
    }
  }
  local += droppedFolders(key);
  return withHeading(key, local);
}

QString checkFolders(t_keyword& key) {
  // The values evaluated, to name the file used (an auxiliary program is not run for it).
  if (!key.description().hasTaskhop()) key.evalValues();
  return withHeading(key, droppedFolders(key));
}

namespace {

QString withHeading(const t_keyword& key, const QString& local) {
  if (local.isEmpty()) return QString();
  const QString& name = key.name();
  const t_inpfile* file = key.inpFile();
  QString heading = file ? file->value(QStringLiteral("DESCR_") + name) : QString();
  if (heading.isEmpty() && file) heading = file->value(QStringLiteral("MSG_") + name);
  if (heading.isEmpty()) return QStringLiteral("\nKeyword: ") + name + local;
  return QStringLiteral("\n") + heading + local;
}

}  // namespace

QString truncateCheckText(const QString& text) {
  if (text.count(QLatin1Char('\n')) <= 10) return text;
  int pos = -1;
  for (int i = 0; i < 10; ++i) pos = text.indexOf(QLatin1Char('\n'), pos + 1);
  return text.left(pos) + QStringLiteral("\n... \n(List of messages truncated)");
}
