#include "directplots.h"

#include "graphwin.h"
#include "plotquantities.h"
#include "base/fileutil.h"
#include "base/message.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

bool fileFound(const QString& file) {
  if (QFileInfo::exists(file)) return true;
  showMessage(QStringLiteral("File not found:\n") + file);
  return false;
}

// Every line of FILE; false with "Cannot open file " when it cannot be read as text.
bool readLines(const QString& file, QStringList& lines) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
    showMessage(QStringLiteral("Cannot open file ") + file);
    return false;
  }
  QTextStream stream(&in);
  while (!stream.atEnd()) lines.append(stream.readLine());
  return true;
}

}  // namespace

void plotInvariantsFile(QWidget* parent, const QString& file) {
  if (!fileFound(file)) return;
  for (const t_plotSpec& spec : plotquantities::invariantsSpecs()) {
    t_graphwin window(parent, file, stripPath(file), spec);
    if (window.exec() == t_graphwin::stopSeries) return;  // Escape ends the series
  }
}

void plotVarEqnFile(QWidget* parent, const QString& file) {
  if (!fileFound(file)) return;
  QStringList fileLines;
  if (!readLines(file, fileLines)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QStringList lines = plotquantities::varEqnLines(fileLines);
  const int groups = plotquantities::varEqnGroupCount(lines);
  QApplication::restoreOverrideCursor();
  for (int k = 0; k < groups; ++k) {
    const QString name = plotquantities::varEqnElementName(plotquantities::varEqnElement(lines, k));
    if (name.isEmpty()) {
      showMessage(QStringLiteral("Wrong Element"));
      return;
    }
    QVector<double> t, l;
    plotquantities::varEqnCurve(lines, k, t, l);
    const double* y[] = {l.constData()};
    // The unit on a line of its own: a vertical axis title longer than its axis is cut.
    t_graphwin window(parent, t.size(), 1, t.constData(), y, stripPath(file) + name, {}, QStringLiteral("Years"),
                      QStringLiteral("Ljapunov Exponent ln(z(t))/t\n(per year)"), {}, QString(), styleLines);
    window.logScale = true;
    if (window.exec() == t_graphwin::stopSeries) return;  // Escape ends the series
  }
}

void plotResultFile(QWidget* parent, const QString& file) {
  if (!fileFound(file)) return;
  t_graphwin window(parent, file, stripPath(file), plotquantities::diffeqResultSpec());
  window.exec();
}

void plotComparisonFile(QWidget* parent, const QString& file) {
  if (!fileFound(file)) return;
  QStringList fileLines;
  if (!readLines(file, fileLines)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const plotquantities::t_comparison rows = plotquantities::comparisonRows(fileLines);
  QApplication::restoreOverrideCursor();
  const double* y[] = {rows.x.constData(), rows.y.constData(), rows.z.constData()};
  t_graphwin window(parent, rows.mjd.size(), 3, rows.mjd.constData(), y, stripPath(file),
                    {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}, QStringLiteral("MJD"),
                    QStringLiteral("meters"), {}, QString(), styleSymbols);
  window.exec();
}
