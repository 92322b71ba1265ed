#include "panel.h"

#include "keyword.h"
#include "base/fileutil.h"
#include "base/message.h"

#include <QRegularExpression>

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
    condKeys_ << found;
  }

  lines_ << headLine;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const QString stripped = line.trimmed();
    if (stripped.isEmpty() || !stripped.startsWith(QLatin1Char('#'))) {
      showMessage(QStringLiteral("Panel corrupted: "));
      break;
    }
    lines_ << line;
    if (line.contains(QLatin1String("END_PANEL"))) break;
  }
  for (int i = 0; i < lines_.size(); ++i) layoutLine(i, keywords);
}

namespace {
// LINE with the comparison operators of its condition (">", ">=", "<", "<=") blanked, position
// for position: on a panel head line they are not field markers. The words are counted as
// readCondition counts them ('#' and "BEGIN_PANEL" count as blanks); every term is name,
// operator, value, and a connector stands between two terms, so the operators are the words
// 1, 5, 9, ... The condition is written between "BEGIN_PANEL" and the next '#'; a field that
// stands after that '#' keeps its markers.
QString withoutConditionOperators(const QString& line) {
  QString words = line;
  words.replace(QLatin1Char('#'), QLatin1Char(' '));
  words.replace(QLatin1String("BEGIN_PANEL"), QString(11, QLatin1Char(' ')));
  const int begin = line.indexOf(QLatin1String("BEGIN_PANEL"));
  int conditionEnd = begin < 0 ? -1 : line.indexOf(QLatin1Char('#'), begin + 11);
  if (conditionEnd < 0) conditionEnd = line.length();
  QString out = line;
  int word = 0;
  for (int i = 0; i < words.length();) {
    if (words.at(i).isSpace()) {
      ++i;
      continue;
    }
    int end = i;
    while (end < words.length() && !words.at(end).isSpace()) ++end;
    const QStringRef w = words.midRef(i, end - i);
    const bool comparison = w == QLatin1String(">") || w == QLatin1String(">=") || w == QLatin1String("<") ||
                            w == QLatin1String("<=");
    if (word % 4 == 1 && comparison && end <= conditionEnd)
      for (int k = i; k < end; ++k) out[k] = QLatin1Char(' ');
    ++word;
    i = end;
  }
  return out;
}
}  // namespace

void t_panel::layoutLine(int index, const QList<t_keyword*>& keywords) {
  const QString& raw = lines_.at(index);
  // The head line's condition may compare with '>' or '<'; those are no field markers.
  const QString line = index == 0 ? withoutConditionOperators(raw) : raw;
  const int c = line.lastIndexOf(QLatin1Char('#'));
  if (c > width_) width_ = c;
  static const QRegularExpression ws(QStringLiteral("\\s+"));
  const QStringList names = raw.mid(c + 1).split(ws, Qt::SkipEmptyParts);
  int close = -1;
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
    const QString text = raw.mid(open + 2, qMax(0, close - open - 3));
    bool placed = false;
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
