#include "validate.h"

#include "fileutil.h"
#include "inpfile.h"
#include "keyword.h"
#include "menuvars.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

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

}  // namespace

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

QString checkKeyword(t_keyword& key) {
  refresh(key);
  const t_keydescr& d = key.description();
  const QString widget = d.widget();
  const QString& name = key.name();
  QString local;

  if (widget == QLatin1String("selwin") && isPathKeyword(key)) {
    if (key.values().isEmpty() && d.emptyallowed() != QLatin1String("true"))
      local += QStringLiteral("\nEmpty Selection: ") + name;
    const int maxFiles = d.maxfiles();
    if (key.values().size() > std::abs(maxFiles)) local += QStringLiteral("\nToo many Selected Items: ") + name;
  }
  if (widget == QLatin1String("lineedit")) {
    if (key.values().size() > 1 && d.multilineallowed() != QLatin1String("true"))
      local += QStringLiteral("\nMultiple lines not allowed: ") + name;
    if (key.values().isEmpty() && d.emptyallowed() == QLatin1String("false"))
      local += QStringLiteral("\nEmpty Selection: ") + name;
  }

  const QString countAs = d.check_countas(0);
  if (!countAs.isEmpty()) {
    t_keyword* other = key.inpFile() ? key.inpFile()->findKeyword(countAs) : nullptr;
    if (!other) {
      local += QStringLiteral("\nKeyword not found: ") + countAs;
    } else {
      refresh(*other);
      if (other->values().size() != key.values().size())
        local += QStringLiteral("\nWrong Number of Selected Items: ") + name;
    }
  }

  for (const QString& value : key.values()) {
    if (widget == QLatin1String("uniline")) {
      QStringList words;
      splitWords(value, words);
      bool anyWord = false;
      for (const QString& w : words) anyWord = anyWord || !w.isEmpty();
      if (!anyWord) continue;
      for (int k = 0; k < words.size(); ++k) local += validateText(key, words[k], k + 1);
    } else {
      local += validateText(key, value, 0);
    }
  }

  if (local.isEmpty()) return QString();
  const t_inpfile* file = key.inpFile();
  QString heading = file ? file->value(QStringLiteral("DESCR_") + name) : QString();
  if (heading.isEmpty() && file) heading = file->value(QStringLiteral("MSG_") + name);
  if (heading.isEmpty()) return QStringLiteral("\nKeyword: ") + name + local;
  return QStringLiteral("\n") + heading + local;
}

QString truncateCheckText(const QString& text) {
  if (text.count(QLatin1Char('\n')) <= 10) return text;
  int pos = -1;
  for (int i = 0; i < 10; ++i) pos = text.indexOf(QLatin1Char('\n'), pos + 1);
  return text.left(pos) + QStringLiteral("\n... \n(List of messages truncated)");
}
