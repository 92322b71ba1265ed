/*
 * Parses a panel head line's condition into parallel lists of names, operators, values and
 * connectors, evaluates them against keyword display values, and builds a t_panel from its head
 * line and '#' body lines. Each '>'…'<' field of a line is placed on the keywords named after that
 * line's last '#'. isVisible refreshes the condition's keywords and passes their trimmed display
 * values to evalCondition; a condition name with no keyword contributes "*", which makes its term
 * true.
 */
#include "panel.h"

#include "fileutil.h"
#include "keyword.h"
#include "message.h"

#include <QRegularExpression>

// '#' and BEGIN_PANEL become blanks, then words are taken as name, operator, value with a
// connector between groups, e.g. "BEGIN_PANEL # A = 1 OR B > 2" gives names A, B, operators =, >,
// values 1, 2 and connector OR. "_" stands for an empty value, and a short last group gets empty
// strings.
void readCondition(const QString& line, QStringList& names, QStringList& operators, QStringList& values,
                   QStringList& connectors) {
  QString text = line;
  text.replace(QLatin1Char('#'), QLatin1Char(' '));
  text.replace(QLatin1String("BEGIN_PANEL"), QLatin1String(" "));
  text = text.simplified();
  if (text.isEmpty()) return;
  const QStringList words = text.split(QLatin1Char(' '));
  int i = 0;
  auto next = [&]() { return i < words.size() ? words.at(i++) : QString(); };
  while (i < words.size()) {
    names << next();
    operators << next();
    QString v = next();
    if (v == QLatin1String("_")) v.clear();
    values << v;
    if (i < words.size()) connectors << next();
  }
}

namespace {
// "*" makes any term true; "=" and "==" compare as text, "/" and "/=" test inequality, the other
// four compare numerically, and an unknown operator is reported and counts as true.
bool evalTerm(const QString& current, const QString& op, const QString& value) {
  if (current == QLatin1String("*")) return true;
  if (op == QLatin1String("=") || op == QLatin1String("==")) return current == value;
  if (op == QLatin1String("/") || op == QLatin1String("/=")) return current != value;
  const double a = current.toDouble();  // a text that is no number reads as 0
  const double b = value.toDouble();
  if (op == QLatin1String(">")) return a > b;
  if (op == QLatin1String(">=")) return a >= b;
  if (op == QLatin1String("<")) return a < b;
  if (op == QLatin1String("<=")) return a <= b;
  showMessage(QStringLiteral("Unknown operator: ") + op);
  return true;
}
}  // namespace

// Terms combine strictly left to right with no precedence, so "A OR B AND C" is (A OR B) AND C;
// any connector other than OR acts as AND, and an empty list gives true.
bool evalCondition(const QStringList& current, const QStringList& operators, const QStringList& values,
                   const QStringList& connectors) {
  bool result = true;
  for (int k = 0; k < current.size(); ++k) {
    const bool term = evalTerm(current.at(k), operators.value(k), values.value(k));
    if (k == 0)
      result = term;
    else if (connectors.value(k - 1) == QLatin1String("OR"))
      result = result || term;
    else
      result = result && term;
  }
  return result;
}

t_panel::t_panel(const QString& headLine, t_linestream& in, const QList<t_keyword*>& keywords, int number)
    : number_(number) {
  QStringList names;
  readCondition(headLine, names, operators_, values_, connectors_);
  for (const QString& n : names) {
    t_keyword* found = nullptr;
    for (t_keyword* k : keywords) {
      if (k->name() == n) {
        found = k;
        break;
      }
    }
    // A name with no keyword keeps a null entry, so condKeys_ stays parallel to operators_ and
    // values_.
    condKeys_ << found;
  }

  lines_ << headLine;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const QString stripped = line.trimmed();
    // A blank line or one not starting with '#' is reported, is not kept, and ends the panel.
    if (stripped.isEmpty() || !stripped.startsWith(QLatin1Char('#'))) {
      showMessage(QStringLiteral("Panel corrupted: "));
      break;
    }
    lines_ << line;
    if (line.contains(QLatin1String("END_PANEL"))) break;
  }
  for (int i = 0; i < lines_.size(); ++i) layoutLine(i, keywords);
}

void t_panel::layoutLine(int index, const QList<t_keyword*>& keywords) {
  const QString& line = lines_.at(index);
  // width_ ends as the largest position of a line's last '#'.
  const int c = line.lastIndexOf(QLatin1Char('#'));
  if (c > width_) width_ = c;
  static const QRegularExpression ws(QStringLiteral("\\s+"));
  const QStringList names = line.mid(c + 1).split(ws, Qt::SkipEmptyParts);
  int close = -1;
  // The k-th '>'…'<' pair of the line belongs to the k-th name after the last '#'; a pair without
  // a name is reported and ends the line.
  for (int k = 0;; ++k) {
    const int open = line.indexOf(QLatin1Char('>'), close + 1);
    if (open < 0) return;
    close = line.indexOf(QLatin1Char('<'), open + 1);
    if (close < 0) {
      showMessage(QStringLiteral("Panel Corrupted: '>' without '<'"));
      return;
    }
    if (k >= names.size()) {
      showMessage(QStringLiteral("Panel Corrupted: keyword not found"));
      return;
    }
    const QString& name = names.at(k);
    // The text skips one character after '>' and one before '<': in "# > ab < # NAME", open = 2
    // and close = 7 give mid(4, 2) = "ab".
    const QString text = line.mid(open + 2, qMax(0, close - open - 3));
    bool placed = false;
    // Every keyword with that name gets the placement, each counting as one more field.
    for (t_keyword* key : keywords) {
      if (key->name() != name) continue;
      key->setPlacement(number_, ++fieldCount_, index, open, close, text);
      placed = true;
    }
    if (!placed) notFound_ += QLatin1Char(' ') + name;
  }
}

QTextStream& t_panel::write(QTextStream& out) const {
  out << "\n\n";
  for (const QString& l : lines_) out << l << '\n';
  return out;
}

bool t_panel::isVisible() const {
  QStringList current;
  for (t_keyword* k : condKeys_) {
    if (k) {
      k->updateValues(true, true);
      current << k->displayValue().trimmed();
    } else {
      current << QStringLiteral("*");
    }
  }
  return evalCondition(current, operators_, values_, connectors_);
}
