#include "plotdata.h"

#include <algorithm>

#include <QRegularExpression>

#include <cmath>

namespace plotdata {

bool filterLine(const QString& line, bool dropMarked, QString& kept) {
  const QString text = line.trimmed();
  if (text.isEmpty()) return false;
  const QChar first = text.at(0);
  const bool data = first.isNumber() || (first == QLatin1Char('-') && text.size() > 1 && text.at(1).isNumber());
  if (!data) return false;
  if (dropMarked && text.contains(QLatin1Char('*'))) return false;
  kept = text;
  for (QChar& c : kept)
    if (c == QLatin1Char('d') || c == QLatin1Char('D')) c = QLatin1Char('e');
  return true;
}

QStringList filterLines(const QStringList& lines, bool dropMarked) {
  QStringList out;
  QString kept;
  for (const QString& line : lines)
    if (filterLine(line, dropMarked, kept)) out.append(kept);
  return out;
}

QStringList splitFields(const QString& line) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return line.split(blanks, Qt::SkipEmptyParts);
}

double fieldValue(const QStringList& fields, int column) {
  if (column < 1 || column > fields.size()) return 0.0;
  bool ok = false;
  const double v = fields.at(column - 1).toDouble(&ok);
  // The toolkit also reads "nan" and "inf"; those texts name no number and read as 0 too.
  return ok && std::isfinite(v) ? v : 0.0;
}

bool isMarkedRow(const QStringList& fields, int markColumn) {
  return markColumn >= 1 && markColumn <= fields.size() && fields.at(markColumn - 1) == QLatin1String("*");
}

t_columns extractColumns(const QStringList& lines, int xColumn, const QVector<int>& yColumns, double yScale,
                         double xMin, double xMax, int markColumn) {
  t_columns c;
  const int nCurves = yColumns.size();
  c.y.resize(nCurves);
  c.x.reserve(lines.size());
  for (auto& y : c.y) y.reserve(lines.size());
  if (yScale == 0.0) yScale = 1.0;
  const bool ranged = xMin != xMax;
  bool first = true;
  for (const QString& line : lines) {
    const QStringList fields = splitFields(line);
    const double x = fieldValue(fields, xColumn);
    if (ranged && !(xMin <= x && x <= xMax)) continue;
    c.x.append(x);
    if (markColumn > 0) c.marked.append(isMarkedRow(fields, markColumn) ? 1 : 0);
    if (first) c.xLow = c.xHigh = x;
    c.xLow = std::min(c.xLow, x);
    c.xHigh = std::max(c.xHigh, x);
    for (int i = 0; i < nCurves; ++i) {
      const double y = fieldValue(fields, yColumns.at(i)) * yScale;
      c.y[i].append(y);
      if (first && i == 0) c.yLow = c.yHigh = y;
      c.yLow = std::min(c.yLow, y);
      c.yHigh = std::max(c.yHigh, y);
    }
    first = false;
  }
  return c;
}

int maxPointsFromText(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok, 10);
  if (!ok || n == 0) return 10000;
  return n;
}

bool thinColumns(t_columns& c, int maxPoints) {
  const int n = c.count();
  if (maxPoints < 2 || n <= maxPoints) return false;
  const double dx = (c.xHigh - c.xLow) / (maxPoints - 1);
  const double dy = (c.yHigh - c.yLow) / (maxPoints - 1);
  const int nCurves = c.y.size();
  t_columns out;
  out.xLow = c.xLow;
  out.xHigh = c.xHigh;
  out.yLow = c.yLow;
  out.yHigh = c.yHigh;
  out.y.resize(nCurves);
  int last = 0;
  auto keep = [&](int i) {
    out.x.append(c.x.at(i));
    if (!c.marked.isEmpty()) out.marked.append(c.marked.at(i));
    for (int k = 0; k < nCurves; ++k) out.y[k].append(c.y.at(k).at(i));
    last = i;
  };
  keep(0);
  for (int i = 1; i < n; ++i) {
    bool take = std::fabs(c.x.at(i) - c.x.at(last)) > dx;
    for (int k = 0; !take && k < nCurves; ++k) take = std::fabs(c.y.at(k).at(i) - c.y.at(k).at(last)) > dy;
    if (take) keep(i);
  }
  const bool dropped = out.count() < n;
  c = std::move(out);
  return dropped;
}

void orderedInterval(double a, double b, double& low, double& high) {
  low = std::min(a, b);
  high = std::max(a, b);
  if (low == high) {
    const double delta = low == 0.0 ? 0.5 : std::fabs(0.5 * low);
    low -= delta;
    high += delta;
  }
}

QString axisLabel(double value, int digits) { return QString::number(value, 'g', digits); }

int axisLabelDigits(const QList<double>& ticks) {
  QList<double> sorted = ticks;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (int digits = 6; digits < 17; ++digits) {
    bool distinct = true;
    for (int i = 1; i < sorted.size() && distinct; ++i)
      distinct = axisLabel(sorted.at(i - 1), digits) != axisLabel(sorted.at(i), digits);
    if (distinct) return digits;
  }
  return 17;
}

}  // namespace plotdata
