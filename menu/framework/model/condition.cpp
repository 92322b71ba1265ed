#include "condition.h"

#include "base/message.h"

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
