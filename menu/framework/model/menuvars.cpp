// Dates and sessions, and the menu variables of t_menuconf.
#include "menuvars.h"

#include "keyword.h"
#include "menuconf.h"
#include "base/fileutil.h"
#include "base/message.h"

#include <QRegularExpression>

#include <climits>
#include <cmath>

// ---------------------------------------------------------------- t_sessdate

t_sessdate::t_sessdate(const QString& yearText, const QString& sessionText, int offset) {
  t_menuconf& conf = menuConf();
  const QStringList names = conf.sessionNames();
  const int n = names.size();
  for (const QString& s : names)
    if (s.startsWith(QLatin1String("???"))) wildcard_ = true;

  int p = -1;
  for (int i = 0; i < n; ++i) {
    const QString& s = names.at(i);
    if (s == sessionText || (s.startsWith(QLatin1String("???")) && s.mid(3, 1) == sessionText.mid(3, 1))) {
      p = i;
      break;
    }
  }
  int k = offset;
  // An unknown session falls back to the first entry with offset 0, and the session character
  // becomes that entry's fourth character when it has one.
  if (p < 0) {
    showMessage(QStringLiteral("Session ") + sessionText + QStringLiteral(" not found in session table"));
    p = 0;
    if (n > 0 && !names.first().mid(3, 1).isEmpty()) conf.setSessionChar(names.first().mid(3, 1));
    k = 0;
  }
  // An empty table leaves position_ at -1, so valid() is false and every part formats as blanks.
  if (n == 0) return;  // no session at all: the position stays invalid

  if (wildcard_) {
    // Whole passes through the table become days: with 4 sessions, p = 3 and k = 2, floor(5/4) = 1
    // moves the date one day on and the position becomes 5 mod 4 = 1; with p = 0 and k = -1 the
    // date moves one day back and the position is 3. The day count comes from the first three
    // characters of SESSIONTEXT.
    base_ = t_date::mjdOf(yearText.toInt(), 1, 0) + sessionText.left(3).toDouble() +
            std::floor((static_cast<double>(k) + p) / n);
  }
  // 64-bit position: any offset read from a value moves it without overflow.
  long long pos = static_cast<long long>(p) + k;
  if (wildcard_) {
    // C++ % keeps the sign of the dividend, so a negative remainder is lifted into 0..n-1 below.
    pos %= n;
    if (pos < 0) pos += n;
  }
  // After the wrap this test can only fail without wildcard names, where an offset may not leave
  // the table.
  if (pos < 0 || pos >= n) {
    showMessage(QStringLiteral("Session offset out of session table range"));
    position_ = -1;
    return;
  }
  if (wildcard_ && !t_date::inRange(base_)) {
    // An offset that leaves the four-digit years has no date parts to show.
    showMessage(QStringLiteral("Session offset out of session table range"));
    position_ = -1;
    return;
  }
  position_ = static_cast<int>(pos);
  // The stored name supplies sessionChar().
  sessionName_ = names.at(position_);
  if (wildcard_) {
    date_ = base_;
  } else {
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    // Without wildcards the date comes from the session data line of the same position, read as
    // year, month and day; a missing word reads as 0.
    const QStringList words = conf.sessionData().value(pos).split(ws, Qt::SkipEmptyParts);
    date_ = t_date::mjdOf(words.value(0).toInt(), words.value(1).toInt(), words.value(2).toDouble());
  }
}

namespace {
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
}  // namespace

QString t_sessdate::mjdText() const {
  // The integer part of the MJD, zero-padded to at least five digits.
  return valid() ? QString::asprintf("%5.5d", static_cast<int>(date_)) : blanks(5);
}
QString t_sessdate::year2() const {
  if (!valid()) return blanks(2);
  int y, m;
  double d;
  t_date(date_).ymd(y, m, d);
  return QString::asprintf("%2.2d", y % 100);
}
QString t_sessdate::year4() const {
  if (!valid()) return blanks(4);
  int y, m;
  double d;
  t_date(date_).ymd(y, m, d);
  return QString::asprintf("%4.4d", y);
}
QString t_sessdate::month() const {
  if (!valid()) return blanks(2);
  int y, m;
  double d;
  t_date(date_).ymd(y, m, d);
  return QString::asprintf("%2.2d", m);
}
QString t_sessdate::day() const {
  if (!valid()) return blanks(2);
  int y, m;
  double d;
  t_date(date_).ymd(y, m, d);
  return QString::asprintf("%2.2d", static_cast<int>(d));
}
QString t_sessdate::dayOfYear() const {
  if (!valid()) return blanks(3);
  int y;
  double d;
  t_date(date_).doy(y, d);
  return QString::asprintf("%3.3d", static_cast<int>(d));
}
QString t_sessdate::gpsWeek() const {
  if (!valid()) return blanks(4);
  int w;
  double d;
  t_date(date_).gps(w, d);
  return QString::asprintf("%4.4d", w);
}
QString t_sessdate::gpsDay() const {
  if (!valid()) return blanks(1);
  int w;
  double d;
  t_date(date_).gps(w, d);
  return QString::asprintf("%d", static_cast<int>(d));
}
// The fourth character of the session name, or one blank when the name is shorter.
QString t_sessdate::sessionChar() const { return valid() ? sessionName_.mid(3, 1).leftJustified(1, QLatin1Char(' ')) : blanks(1); }

// ---------------------------------------------------------------- menu variables

namespace {
// A date variable's name and the characters it spans with a sign and one character after it, so
// "$YSS+1" spans 6; the table index selects the value in dateVarValue.
struct dateVar {
  const char* name;
  int length;  // length of the variable written with a sign and one character
};
const dateVar kDateVars[] = {{"$YMD_STR", 10}, {"$YSS", 6}, {"$YD", 5}, {"$WD", 5}, {"$JD", 5},
                             {"$M", 4},        {"$W", 4},   {"$Y", 4},  {"$S", 4},  {"$", 3}};
const int kDateVarCount = sizeof kDateVars / sizeof kDateVars[0];

// Indices follow kDateVars; the last one, "$", gives the day of year.
QString dateVarValue(int index, const t_sessdate& s) {
  switch (index) {
    case 0: return s.year4() + QLatin1Char(' ') + s.month() + QLatin1Char(' ') + s.day();
    case 1: return s.year2() + s.dayOfYear() + s.sessionChar();
    case 2: return s.year2() + s.dayOfYear();
    case 3: return s.gpsWeek() + s.gpsDay();
    case 4: return s.mjdText();
    case 5: return s.year2() + s.month();
    case 6: return s.gpsWeek();
    case 7: return s.year4();
    case 8: return s.dayOfYear() + s.sessionChar();
    default: return s.dayOfYear();
  }
}

QRegularExpression dateVarPattern(int index, const QString& tail) {
  // The name is escaped because "$" is a regex anchor; TAIL is appended as a pattern.
  return QRegularExpression(QRegularExpression::escape(QLatin1String(kDateVars[index].name)) + tail);
}

// Index of the date variable written at POS of TEXT and followed by TAIL, or -1.
int dateVarAt(const QString& text, int pos, const QString& tail) {
  // Anchored at POS, so only a variable starting exactly there counts, and TAIL keeps "$Y" from
  // matching the start of "$YD".
  for (int i = 0; i < kDateVarCount; ++i) {
    if (dateVarPattern(i, tail)
            .match(text, pos, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption)
            .hasMatch())
      return i;
  }
  return -1;
}

// First position in TEXT of a date variable followed by TAIL (in text order); -1 when none.
int firstDateVar(const QString& text, const QString& tail, int& index) {
  // Each '$' is tried in turn, so the leftmost variable is found whatever its table order.
  for (int pos = text.indexOf(QLatin1Char('$')); pos >= 0; pos = text.indexOf(QLatin1Char('$'), pos + 1)) {
    index = dateVarAt(text, pos, tail);
    if (index >= 0) return pos;
  }
  return -1;
}

// The session is rebuilt from DATE, e.g. day 45 of 2023 with "A" gives "2023" and "045A".
t_sessdate sessionDate(double date, const QString& sessionChar, int offset) {
  int year;
  double dayOfYear;
  t_date(date).doy(year, dayOfYear);
  return t_sessdate(QString::asprintf("%4.4d", year),
                    QString::asprintf("%3.3d", static_cast<int>(dayOfYear)) + sessionChar, offset);
}
}  // namespace

// Unlike firstDateVar, each variable is searched over the whole text in table order, so the first
// table entry present is replaced, not the leftmost one, and only its first occurrence. Q counts
// characters beyond the sign and one character; q == 0 expects a digit or '-' after the sign, any
// other Q a '('.
bool t_menuconf::dateVariable(double date, const QString& sessionChar, QString& text, int offset, int q) {
  const t_sessdate s = sessionDate(date, sessionChar, offset);
  const QString tail = q == 0 ? QStringLiteral("[+-][\\d-]") : QStringLiteral("[+-]\\(");
  for (int i = 0; i < kDateVarCount; ++i) {
    const QRegularExpressionMatch m = dateVarPattern(i, tail).match(text);
    if (!m.hasMatch()) continue;
    // Trimming turns the blanks of an invalid session into an empty replacement.
    text.replace(m.capturedStart(), kDateVars[i].length + q, dateVarValue(i, s).trimmed());
    return true;
  }
  return false;
}

// AT must start a variable followed by a sign; Q widens the replaced span as in dateVariable.
bool t_menuconf::dateVariableAt(double date, const QString& sessionChar, QString& text, int at, int offset, int q) {
  const int index = dateVarAt(text, at, QStringLiteral("[+-]"));
  if (index < 0) return false;
  const t_sessdate s = sessionDate(date, sessionChar, offset);
  text.replace(at, kDateVars[index].length + q, dateVarValue(index, s).trimmed());
  return true;
}

// BUSY is the caller's flag for this keyword: evaluating its value may substitute variables again
// and come back here, which the flag turns into a plain read instead of endless recursion.
QString t_menuconf::keywordValueOnce(const QString& name, bool& busy) {
  if (busy) {
    // Reached again while this keyword is being evaluated: its stored value, as it stands.
    const t_keyword* k = findKeywordSilently(name);
    return k ? k->value().trimmed() : QString();
  }
  busy = true;
  const QString v = value(name);
  busy = false;
  return v;
}

void t_menuconf::substitute(QString& text) {
  // Date and session variables with a one-digit offset; each offset belongs to the variable
  // it is written after.
  int index;
  // Each pass replaces the leftmost variable, so the loop ends when none is left; the two
  // characters after the name, e.g. "+3" or "-2", give the offset.
  for (int pos; (pos = firstDateVar(text, QStringLiteral("[+-]\\d"), index)) >= 0;) {
    const int sign = pos + static_cast<int>(qstrlen(kDateVars[index].name));
    const int offset = text.mid(sign, 2).toInt();
    if (!dateVariableAt(date_, sessionChar_, text, pos, offset, 0)) break;
  }
  // The same with an offset in parentheses.
  for (int pos; (pos = firstDateVar(text, QStringLiteral("[+-]\\(\\d+\\)"), index)) >= 0;) {
    const int sign = pos + static_cast<int>(qstrlen(kDateVars[index].name));
    const int open = sign + 1;
    const int close = text.indexOf(QLatin1Char(')'), open);
    // For "$YD+(12)" the number between the parentheses is 12 and q = close - open = 3, so 5 + 3 =
    // 8 characters, all of "$YD+(12)", are replaced; the matched pattern ensures the ')' exists.
    int offset = text.mid(open + 1, close - open - 1).toInt();
    if (text.at(sign) == QLatin1Char('-')) offset = -offset;
    if (!dateVariableAt(date_, sessionChar_, text, pos, offset, close - open)) break;
  }

  // One-character names are written "$X", longer ones "$(NAME)".
  auto variableText = [](const QString& name) {
    return name.length() == 1 ? QLatin1Char('$') + name : QStringLiteral("$(") + name + QLatin1Char(')');
  };
  // Server variables: pairs of name and value.
  const QString server = keywordValueOnce(QStringLiteral("SERVER_VARIABLES"), readingServerVars_);
  if (!server.isEmpty()) {
    QStringList words;
    splitWords(server, words);
    // Words are taken two at a time; a trailing unpaired word is ignored, as is a pair with an
    // empty name.
    for (int i = 0; i + 1 < words.size(); i += 2)
      if (!words.at(i).isEmpty()) text.replace(variableText(words.at(i)), words.at(i + 1));
  }
  // User variables: "name" "value" in every stored value of USERVAR.
  if (const t_keyword* user = findKeywordSilently(QStringLiteral("USERVAR"))) {
    for (const QString& v : user->values()) {
      // The first two quotes delimit the name and the next two the value, e.g. "HOST" "alpha"; a
      // value without both quotes is empty, so its variable is removed from TEXT.
      const int q1 = v.indexOf(QLatin1Char('"'));
      const int q2 = q1 < 0 ? -1 : v.indexOf(QLatin1Char('"'), q1 + 1);
      const int q3 = q2 < 0 ? -1 : v.indexOf(QLatin1Char('"'), q2 + 1);
      const int q4 = q3 < 0 ? -1 : v.indexOf(QLatin1Char('"'), q3 + 1);
      const QString name = q2 < 0 ? QString() : v.mid(q1 + 1, q2 - q1 - 1);
      const QString val = q4 < 0 ? QString() : v.mid(q3 + 1, q4 - q3 - 1);
      if (!name.isEmpty()) text.replace(variableText(name), val);
    }
  }
  // Plain variables of the current date and the job identifier.
  int year, month;
  double day;
  t_date(date_).ymd(year, month, day);
  // The date variables above all need a sign after them, so a "$Y" left here has none; every
  // occurrence is replaced.
  if (text.contains(QLatin1String("$Y"))) text.replace(QLatin1String("$Y"), QString::asprintf("%2.2d", year % 100));
  if (text.contains(QLatin1String("$J")))
    text.replace(QLatin1String("$J"), keywordValueOnce(QStringLiteral("JOB_ID"), readingJobId_));
  if (text.contains(QLatin1String("$M"))) text.replace(QLatin1String("$M"), QString::asprintf("%2.2d", month));
  if (text.contains(QLatin1String("$D")))
    text.replace(QLatin1String("$D"), QString::asprintf("%2.2d", static_cast<int>(day)));
}

// A text without "+-" is one entry; otherwise there is one entry per offset from VAR_MINUS to
// VAR_PLUS, the first date variable written with "+-" taking each offset, e.g. -1..1 on "$YD+-"
// gives three entries. VAR_MINUS above VAR_PLUS yields an empty list.
void t_menuconf::expandRange(const QString& text, QStringList& list) {
  list.clear();
  const QString t = text.trimmed();
  if (t.isEmpty()) return;
  QStringList entries;
  if (!t.contains(QLatin1String("+-"))) {
    entries << t;
  } else {
    const int lo = value(QStringLiteral("VAR_MINUS")).toInt();
    const int hi = value(QStringLiteral("VAR_PLUS")).toInt();
    int index;
    const int pos = firstDateVar(t, QStringLiteral("\\+-"), index);
    // Counted in 64 bits: a range up to the largest integer ends like any other.
    for (qint64 i = lo; i <= hi; ++i) {
      QString entry = t;
      // "+-" is the sign and one character the table length covers, so q = 0 replaces it exactly;
      // without such a variable every entry is the unchanged text.
      if (pos >= 0) dateVariableAt(date_, sessionChar_, entry, pos, static_cast<int>(i), 0);
      entries << entry;
    }
  }
  for (QString& e : entries) {
    substitute(e);
    // Only a repeat of the entry just before is dropped, which collapses the copies of an
    // unchanged text.
    if (list.isEmpty() || list.last() != e) list << e;
  }
}
