/*
 * Turns a keyword's description into an ordered list of "name = value" items and answers every
 * attribute query by scanning that list. parse takes the newer "##" lines, parseOldLine maps an
 * old positional line onto the same item form by widget kind, and writeLines writes the items back
 * as "##" lines. Every getter goes through attrValue, which stops at the first matching item, so
 * an earlier item hides a later one with the same name.
 */
#include "keydescr.h"

#include "base/fileutil.h"
#include "base/message.h"

#include <QRegularExpression>

namespace {
// Column 0 or below gives the bare name; attributeName("check_min", 2) gives "check_min.2".
QString attributeName(const QString& attribute, int column) {
  return column > 0 ? attribute + QLatin1Char('.') + QString::number(column) : attribute;
}

// Index of '=' when ITEM is "NAME", optional white space, '=' ...; -1 otherwise.
int assignmentAt(const QString& item, const QString& name) {
  // The prefix test alone would also match "maxfilesX = 3" for "maxfiles"; the loop below demands
  // only blanks and then '='. For "path  = x" and "path" it skips to index 6 and returns 6.
  if (!item.startsWith(name)) return -1;
  int i = name.length();
  while (i < item.length() && item.at(i).isSpace()) ++i;
  return i < item.length() && item.at(i) == QLatin1Char('=') ? i : -1;
}

QStringList whiteSplit(const QString& text) {
  // Static so the expression is built once; single-character splitting leaves empty parts between
  // runs of blanks, which SkipEmptyParts drops.
  static const QRegularExpression ws(QStringLiteral("\\s"));
  return text.split(ws, Qt::SkipEmptyParts);
}
}  // namespace

void t_keydescr::parse(const QStringList& lines) {
  items_.clear();
  for (QString line : lines) {
    // The '#' markers become blanks, so "## a = 1; b = 2" yields the items "a = 1" and "b = 2"
    // after trimming.
    line.replace(QLatin1Char('#'), QLatin1Char(' '));
    const QStringList parts = line.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
      const QString item = part.trimmed();
      if (!item.isEmpty()) items_ << item;
    }
  }
}

void t_keydescr::parseOldLine(const QString& line) {
  items_.clear();
  QString text = line;
  text.replace(QLatin1Char('#'), QLatin1Char(' '));
  static const QRegularExpression ws(QStringLiteral("\\s+"));
  const QStringList w = text.trimmed().split(ws, Qt::SkipEmptyParts);
  // Positions past the last word read as empty, and each has() guard keeps an item from being
  // added for a missing word.
  auto word = [&](int i) { return i < w.size() ? w.at(i) : QString(); };
  auto has = [&](int i) { return i < w.size(); };
  auto joinFrom = [&](int i) { return w.mid(i).join(QLatin1Char(' ')); };
  auto maxfilesItems = [&](const QString& number) {
    const int n = number.toInt();
    // A negative count means an empty selection is allowed: "-3" adds "maxfiles = 3" and
    // "emptyallowed = true"; a non-number reads as 0.
    items_ << QString::asprintf("maxfiles = %d", n < 0 ? -n : n);
    if (n < 0) items_ << QStringLiteral("emptyallowed = true");
  };

  const QString w1 = word(0);
  items_ << QStringLiteral("widget = ") + w1;
  // This test comes before the widget checks, so any widget whose second word is TASKHOP takes
  // this branch.
  if (word(1) == QLatin1String("TASKHOP")) {
    items_ << QStringLiteral("taskhop = ") + word(1);
    if (has(2)) items_ << QStringLiteral("action = ") + word(2);
    if (has(3)) items_ << QStringLiteral("taskhopkeys = ") + joinFrom(3);
  } else if (w1 == QLatin1String("initmenu")) {
    if (has(1)) items_ << QStringLiteral("pointer = ") + word(1);
  } else if (w1 == QLatin1String("comment") || w1 == QLatin1String("uniline") ||
             w1 == QLatin1String("checkbox")) {
  } else if (w1 == QLatin1String("selwin")) {
    if (has(1)) items_ << QStringLiteral("path = ") + word(1);
    if (has(2)) {
      // A third word containing "EXT" is the extension, which moves maxfiles and pointer one place
      // to the right.
      if (word(2).contains(QLatin1String("EXT"))) {
        items_ << QStringLiteral("ext = ") + word(2);
        if (has(3)) maxfilesItems(word(3));
        if (has(4)) items_ << QStringLiteral("pointer = ") + word(4);
      } else {
        maxfilesItems(word(2));
      }
    }
  } else if (w1 == QLatin1String("combobox")) {
    if (has(1)) items_ << QStringLiteral("editable = ") + word(1);
    if (has(2)) items_ << QStringLiteral("cards = ") + joinFrom(2);
  } else if (w1 == QLatin1String("lineedit")) {
    if (has(1)) items_ << QStringLiteral("path = ") + word(1);
    if (has(2)) items_ << QStringLiteral("ext = ") + word(2);
    if (has(3)) items_ << QStringLiteral("maxfiles = ") + word(3);
  } else if (w1 == QLatin1String("spinbox")) {
    // Only words 1 to 3 are kept, the min, max and step that range() reads.
    if (has(1)) items_ << QStringLiteral("range = ") + w.mid(1, 3).join(QLatin1Char(' '));
  } else if (w1 == QLatin1String("radiobutton")) {
    if (has(1)) items_ << QStringLiteral("group = ") + word(1);
    if (has(2)) items_ << QStringLiteral("radiokeys = ") + joinFrom(2);
  } else {
    // items_ is never empty here because the widget item was added first.
    showMessage(QStringLiteral("Wrong keyword description:\n") + items_.first());
  }
}

QString t_keydescr::attrValue(const QString& attribute, int column) const {
  const QString name = attributeName(attribute, column);
  for (const QString& item : items_) {
    const int eq = assignmentAt(item, name);
    // Everything after the '=' is the value: "range = 1 10 1" gives "1 10 1".
    if (eq >= 0) return item.mid(eq + 1).trimmed();
  }
  return QString();
}

bool t_keydescr::hasAttr(const QString& attribute, int column) const {
  const QString name = attributeName(attribute, column);
  for (const QString& item : items_)
    if (assignmentAt(item, name) >= 0) return true;
  return false;
}

QString t_keydescr::writeLines() const {
  QString out;
  int i = 0;
  const int n = items_.size();
  while (i < n) {
    QString line = QStringLiteral("  ## ") + items_.at(i++);
    while (i < n && line.length() + items_.at(i).length() < 75) line += QStringLiteral("; ") + items_.at(i++);
    out += line + QLatin1Char('\n');
  }
  return out;
}

int t_keydescr::maxfiles() const {
  const QString v = attrValue(QStringLiteral("maxfiles"));
  // No maxfiles item gives 9999; "abc" gives 0.
  if (v.isEmpty()) return 9999;
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? n : 0;
}

int t_keydescr::range(int n) const {
  const QStringList words = list(QStringLiteral("range"));
  // An index outside the words gives 1: with "range = 0 10", range(2) is 1; a non-numeric word
  // gives 0.
  if (n < 0 || n >= words.size()) return 1;
  return words.at(n).toInt();
}

QStringList t_keydescr::list(const QString& attribute) const { return whiteSplit(attrValue(attribute)); }
QStringList t_keydescr::taskhopkeys() const { return list(QStringLiteral("taskhopkeys")); }
QStringList t_keydescr::radiokeys() const { return list(QStringLiteral("radiokeys")); }
QStringList t_keydescr::updateifchanged() const { return list(QStringLiteral("updateifchanged")); }

QStringList t_keydescr::cards() const {
  QStringList words;
  splitWords(attrValue(QStringLiteral("cards")), words);
  return words;
}

QString t_keydescr::check_type(int column) const { return attrValue(QStringLiteral("check_type"), column); }
// An absent or non-numeric value gives 0.
int t_keydescr::check_strlen(int column) const { return attrValue(QStringLiteral("check_strlen"), column).toInt(); }
QString t_keydescr::check_countas(int column) const { return attrValue(QStringLiteral("check_countas"), column); }

bool t_keydescr::limit(const QString& attribute, int column, double& value) const {
  const QString v = attrValue(attribute, column);
  if (v.isEmpty()) {
    value = 0;
    return false;
  }
  value = v.toDouble();
  return true;
}
bool t_keydescr::check_min(int column, double& value) const { return limit(QStringLiteral("check_min"), column, value); }
bool t_keydescr::check_max(int column, double& value) const { return limit(QStringLiteral("check_max"), column, value); }
