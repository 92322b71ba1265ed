#include "plotquantities.h"

#include "plotdata.h"

#include <QByteArray>
#include <QIODevice>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <cmath>
#include <vector>

namespace plotquantities {
namespace {

t_plotSpec spec(int x, const QString& xTitle, QVector<int> y, const QString& yTitle, int style = styleLines,
                QStringList names = {}) {
  t_plotSpec s;
  s.xColumn = x;
  s.xTitle = xTitle;
  s.yColumns = std::move(y);
  s.yTitle = yTitle;
  s.style = style;
  s.curveNames = std::move(names);
  return s;
}

// Items 0..N-1 of ITEMS plotted as column FIRST + index against column 1 ("Time" or XTITLE).
t_plotSpec itemSpec(const QStringList& items, int item, int first, const QString& xTitle) {
  if (item < 0 || item >= items.size()) item = 0;
  return spec(1, xTitle, {item + first}, items.at(item));
}

}  // namespace

QStringList nbodixItems() {
  return {QStringLiteral("Semimajor Axis"),   QStringLiteral("Eccentricity"),
          QStringLiteral("Inclination"),      QStringLiteral("Longitude of the Asc. Node"),
          QStringLiteral("Argument of Perihelion"), QStringLiteral("dSigma(t)"),
          QStringLiteral("Orbital Pole"),     QStringLiteral("Laplacian Vector")};
}

t_plotSpec nbodixSpec(int item) {
  if (item == 6) return spec(8, QStringLiteral("X"), {9}, QStringLiteral("Y"));
  if (item == 7) return spec(10, QStringLiteral("X"), {11}, QStringLiteral("Y"));
  const QStringList items = nbodixItems();
  if (item < 0 || item > 5) item = 0;
  return spec(1, QStringLiteral("Years"), {item + 2}, items.at(item));
}

QStringList spektroArguments() { return {QStringLiteral("Frequency"), QStringLiteral("Period")}; }

t_plotSpec spektroSpec(int argument, int series, double low, double high) {
  t_plotSpec s = spec(argument == 1 ? 2 : 1, QString(), {series + 2}, QString());
  s.xMin = low;
  s.xMax = high;
  return s;
}

double rangeValue(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

t_plotSpec fitkepResidualSpec(bool plotMarked) {
  // The epoch column holds the MJD of minor planets (dynamical time) and, for satellites, the
  // seconds since the file's first observation; the file does not say which, the title names both.
  t_plotSpec s = spec(2, QStringLiteral("Time (MJD; satellites: s since the first observation)"), {3, 4}, QStringLiteral("Arc Sec"), styleSymbols,
                      {QStringLiteral("RA"), QStringLiteral("DE")});
  s.dropMarked = !plotMarked;
  // (I4,2X,F20.7,2F12.2,5X,A1,...): number, epoch, two residuals, then the mark, which a used
  // observation leaves blank.
  if (plotMarked) s.markColumn = 5;
  return s;
}

QStringList fitkepBValueItems() {
  return {QStringLiteral("B-Value"), QStringLiteral("Parameter"), QStringLiteral("Eccentricity")};
}

t_plotSpec fitkepBValueSpec(int item) {
  if (item < 0 || item > 2) item = 0;
  // The table of the first orbit: the first topocentric distance (AU; satellites: km, as the
  // table writes it), the B-value, the orbit's parameter (AU; satellites: m) and its
  // eccentricity. FITKEP writes the B-value of the boundary-value orbits as the decimal
  // logarithm of their RMS in arc seconds, and that of the circular orbit as the B-function in
  // degrees (its eccentricity column holds 0); the y title names both, the help page tells which.
  static const char* const titles[3] = {"B-Value: log10 RMS (arc sec) / B (deg)",
                                        "Parameter (AU; satellites: m)", "Eccentricity"};
  return spec(2, QStringLiteral("First topocentric distance (AU; satellites: km)"), {item + 3},
              QString::fromLatin1(titles[item]));
}

t_lowdynLayout lowdynResidualLayout(const QString& firstLine) {
  const int n = plotdata::splitFields(firstLine.trimmed()).size();
  // Position rows end with the satellite's number (9 fields); rows of earlier runs
  // have none (8).
  if (n == 8 || n == 9) return lowdynPositions;
  if (n == 4) return lowdynAngles;
  return lowdynWrong;
}

t_plotSpec lowdynResidualSpec(t_lowdynLayout layout) {
  // The residual file's first column: minutes since the arc's first observation.
  const QString time = QStringLiteral("Time (min since the first observation)");
  if (layout == lowdynAngles)
    return spec(1, time, {3, 4}, QStringLiteral("arc sec"), styleSymbols,
                {QStringLiteral("right ascension"), QStringLiteral("declination")});
  return spec(1, time, {6, 7, 8}, QStringLiteral("meters"), styleSymbols,
              {QStringLiteral("Radial"), QStringLiteral("Along Track"), QStringLiteral("Out of Plane")});
}

QStringList lowdynElementItems() {
  return {QStringLiteral("Semimajor Axis"), QStringLiteral("Eccentricity"),    QStringLiteral("Inclination"),
          QStringLiteral("Ascending Node"), QStringLiteral("Arg. of Perigee"), QStringLiteral("Sigma 0")};
}

t_plotSpec lowdynElementSpec(int item) { return itemSpec(lowdynElementItems(), item, 2, QStringLiteral("Time")); }

bool isLowdynElementTable(QIODevice& device, const std::function<bool(qint64)>& progress, bool* stopped) {
  bool table = true, cancelled = false;
  QVarLengthArray<plotdata::t_fieldRange, 64> fields;
  plotdata::forEachLine(
      device,
      [&](char* b, char* e) {
        plotdata::stripBlanks(b, e);
        if (!table || !plotdata::isDataStart(b, e)) return;
        plotdata::splitFieldRanges(b, e, fields, 8);
        table = fields.size() == 7;
      },
      [&](qint64 bytes) {
        cancelled = progress && !progress(bytes);
        return table && !cancelled;
      });
  if (stopped) *stopped = cancelled;
  return table;
}

t_lowdynLayout lowdynResidualLayout(QIODevice& device, const std::function<bool(qint64)>& progress, bool* stopped) {
  if (stopped) *stopped = false;
  // The first line, as long as a block of the reader at most.
  const QByteArray first = device.readLine(qint64(1) << 20);
  const QString firstLine = QString::fromLatin1(first);
  QString kept;
  if (plotdata::filterLine(firstLine, false, kept)) return lowdynResidualLayout(firstLine);
  bool data = false, cancelled = false;
  plotdata::forEachLine(
      device,
      [&](char* b, char* e) {
        plotdata::stripBlanks(b, e);
        data = data || plotdata::isDataStart(b, e);
      },
      [&](qint64 bytes) {
        cancelled = progress && !progress(bytes);
        return !data && !cancelled;
      });
  if (stopped) *stopped = cancelled;
  return data ? lowdynWrong : lowdynPositions;
}

t_plotSpec stepraHillSpec() { return spec(1, QString(), {2}, QString(), styleDots); }

QStringList stepraElementItems() {
  return {QStringLiteral("Semimajor Axis"),     QStringLiteral("Eccentricity"), QStringLiteral("Inclination"),
          QStringLiteral("Ascending Node"),     QStringLiteral("Arg. of Pericenter"),
          QStringLiteral("d(Sigma0)"),          QStringLiteral("d(Sigma)"),    QStringLiteral("d(RSW-Comp.)"),
          QStringLiteral("Step size")};
}

t_plotSpec stepraElementSpec(int item) {
  if (item == 7)
    return spec(1, QStringLiteral("Time"), {9, 10, 11}, QString(), styleLines,
                {QStringLiteral("R"), QStringLiteral("S"), QStringLiteral("W")});
  if (item == 8) return spec(1, QStringLiteral("Time"), {12}, QStringLiteral("Step size"));
  if (item < 0 || item > 6) item = 0;
  return spec(1, QStringLiteral("Time"), {item + 2}, stepraElementItems().at(item));
}

QStringList spinaxResidualItems() {
  return {QStringLiteral("Omega1 x Omega2"), QStringLiteral("LOD"),         QStringLiteral("Psi"),
          QStringLiteral("Psi - Prec"),      QStringLiteral("Eps - Eps0"), QStringLiteral("Theta - Theta0")};
}

t_plotSpec spinaxResidualSpec(int item) {
  if (item < 1 || item > 5) return spec(2, QStringLiteral("Omega 1"), {3}, QStringLiteral("Omega 2"));
  return spec(1, QStringLiteral("Time"), {item + 3}, spinaxResidualItems().at(item));
}

QStringList spinaxElementItems() {
  return {QStringLiteral("Semimajor Axis"), QStringLiteral("Eccentricity"),    QStringLiteral("Inclination"),
          QStringLiteral("Ascending Node"), QStringLiteral("Arg. of Perigee"), QStringLiteral("DLGT")};
}

t_plotSpec spinaxElementSpec(int item) { return itemSpec(spinaxElementItems(), item, 2, QStringLiteral("Time")); }

QVector<t_plotSpec> invariantsSpecs() {
  // NBODIX writes the momentum components and the energy as relative changes from the first
  // epoch times 1e9 (1 on the axis is a change of 1e-9), the polar moment of inertia as the
  // sum of mass times squared distance.
  const QString relative = QStringLiteral(": relative change (1e-9)");
  const QStringList titles = {QStringLiteral("Angular Momentum Vector (1)") + relative,
                              QStringLiteral("Angular Momentum Vector (2)") + relative,
                              QStringLiteral("Angular Momentum Vector (3)") + relative,
                              QStringLiteral("Total Energy of System") + relative,
                              QStringLiteral("Polar Momentum of Inertia (solar masses \u00b7 AU\u00b2)")};
  QVector<t_plotSpec> out;
  for (int i = 0; i < titles.size(); ++i) out.append(spec(1, QStringLiteral("Years"), {i + 2}, titles.at(i)));
  return out;
}

t_plotSpec diffeqResultSpec() {
  // The argument of the test problems carries no unit.
  t_plotSpec s = spec(1, QStringLiteral("Time (the problem's argument, no unit)"), {2, 3}, QStringLiteral("Function Value"), styleLines,
                      {QStringLiteral("value"), QStringLiteral("error")});
  // The third column is the solution's error against the exact solution (not a sigma).
  s.rightAxis = {0, 1};
  s.rightTitle = QStringLiteral("Error");
  return s;
}

double ljapunovExponent(double t, double x, double y, double z, double s) {
  if (t == 0.0) return 0.0;
  // The length without squaring: components near 1e200 do not overflow.
  return (std::log(std::hypot(x, y, z)) + s) / std::fabs(t);
}

t_varEqn readVarEqn(QIODevice& device, int maxPoints, const plotdata::t_drawable& axis,
                    const std::function<bool(qint64)>& progress) {
  t_varEqn v;
  std::vector<plotdata::t_reducer> reducers;
  bool firstLine = true, firstRecord = true, anyLine = false, backward = false, forward = false;
  QVarLengthArray<plotdata::t_fieldRange, 64> f;
  auto value = [&f](int column) {
    return column >= 1 && column <= f.size() ? plotdata::numberValue(f[column - 1].begin, f[column - 1].end) : 0.0;
  };
  const bool complete = plotdata::forEachLine(
      device,
      [&](char* b, char* e) {
        anyLine = true;
        plotdata::stripBlanks(b, e);
        if (!plotdata::isDataStart(b, e) && b != e) plotdata::keepTextLine(v.facts, b, e);
        if (firstLine) {  // not a record
          firstLine = false;
          return;
        }
        ++v.facts.dataLines;
        for (char* p = b; p < e; ++p)
          if (*p == 'd' || *p == 'D') *p = 'e';
        plotdata::splitFieldRanges(b, e, f);
        if (firstRecord) {
          firstRecord = false;
          // Group k exists when field 2 + 5k does.
          const int groups = f.size() < 2 ? 0 : (f.size() - 2) / 5 + 1;
          for (int k = 0; k < groups; ++k) {
            bool ok = false;
            const int n = QByteArray(f[1 + 5 * k].begin, static_cast<int>(f[1 + 5 * k].end - f[1 + 5 * k].begin))
                              .toInt(&ok, 10);
            v.elements.append(ok ? n : 0);
            reducers.emplace_back(1, maxPoints, axis);
          }
        }
        const double t = value(1);
        if (t < 0) backward = true;
        if (t > 0) forward = true;
        for (int k = 0; k < static_cast<int>(reducers.size()); ++k) {
          const int base = 2 + 5 * k;
          const double l = ljapunovExponent(t, value(base + 1), value(base + 2), value(base + 3), value(base + 4));
          reducers[k].add(std::fabs(t), &l);
        }
      },
      progress);
  v.backward = backward && !forward;
  v.facts.emptyFile = !anyLine;
  v.facts.cancelled = !complete;
  v.facts.firstLineSkipped = true;
  for (plotdata::t_reducer& r : reducers) {
    plotdata::t_columns c = r.take();
    c.emptyFile = v.facts.emptyFile;
    c.dataLines = v.facts.dataLines;
    c.textLines = v.facts.textLines;
    c.cancelled = v.facts.cancelled;
    c.firstLineSkipped = true;
    v.groups.append(c);
  }
  return v;
}

QString varEqnElementName(int element) {
  switch (element) {
    case 1: return QStringLiteral(": Semimajor Axis");
    case 2: return QStringLiteral(": Eccentricity");
    case 3: return QStringLiteral(": Inclination");
    case 4: return QStringLiteral(": Node");
    case 5: return QStringLiteral(": Perigee");
    case 6: return QStringLiteral(": Argument of Latitude");
    default: return QString();
  }
}

QString varEqnXTitle(bool backward) {
  return backward ? QStringLiteral("Years before the start (backward run)") : QStringLiteral("Years");
}

QString varEqnYTitle(bool backward) {
  // The unit on a line of its own: a vertical axis title longer than its axis is cut.
  return backward ? QStringLiteral("Ljapunov Exponent ln(z(t))/|t|\n(per year)")
                  : QStringLiteral("Ljapunov Exponent ln(z(t))/t\n(per year)");
}

bool comparisonRow(const QString& raw, double& mjd, double xyz[3]) {
  static const QRegularExpression row(QStringLiteral("\\|\\s+\\d+\\s+\\|"));
  static const QRegularExpression bars(QStringLiteral("\\s*\\|\\s*"));
  QString line = raw.trimmed();
  if (!row.match(line, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption).hasMatch())
    return false;
  for (QChar& c : line)
    if (c == QLatin1Char('d') || c == QLatin1Char('D')) c = QLatin1Char('e');
  const QStringList cells = line.split(bars, Qt::SkipEmptyParts);
  const QStringList parts = cells.size() >= 4 ? plotdata::splitFields(cells.at(3)) : QStringList();
  mjd = plotdata::fieldValue(cells, 2);
  for (int i = 0; i < 3; ++i) xyz[i] = plotdata::fieldValue(parts, i + 1);
  return true;
}

plotdata::t_columns readComparison(QIODevice& device, int maxPoints, const plotdata::t_drawable& axis,
                                   const std::function<bool(qint64)>& progress) {
  plotdata::t_reducer reducer(3, maxPoints, axis);
  plotdata::t_columns facts;
  bool anyLine = false;
  const bool complete = plotdata::forEachLine(
      device,
      [&](char* b, char* e) {
        anyLine = true;
        double mjd = 0, xyz[3];
        if (comparisonRow(QString::fromLatin1(b, static_cast<int>(e - b)), mjd, xyz)) {
          ++facts.dataLines;
          reducer.add(mjd, xyz);
          return;
        }
        plotdata::stripBlanks(b, e);
        if (b != e) plotdata::keepTextLine(facts, b, e);
      },
      progress);
  plotdata::t_columns c = reducer.take();
  c.emptyFile = !anyLine;
  c.dataLines = facts.dataLines;
  c.textLines = facts.textLines;
  c.cancelled = !complete;
  return c;
}

}  // namespace plotquantities
