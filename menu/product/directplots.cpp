#include "directplots.h"

#include "graphwin.h"
#include "plotenv.h"
#include "plotquantities.h"
#include "base/fileutil.h"
#include "base/message.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

bool fileFound(const QString& file) {
  if (QFileInfo::exists(file)) return true;
  showMessage(QStringLiteral("File not found:\n") + file);
  return false;
}

// Opens FILE for reading; false with "Cannot open file " when it cannot be read.
bool openFile(QFile& in) {
  if (in.open(QIODevice::ReadOnly)) return true;
  showMessage(QStringLiteral("Cannot open file ") + in.fileName());
  return false;
}

}  // namespace

void plotInvariantsFile(QWidget* parent, const QString& file) {
  if (!fileFound(file)) return;
  for (const t_plotSpec& spec : plotquantities::invariantsSpecs()) {
    t_graphwin window(parent, file, stripPath(file), spec);
    if (window.cancelled()) return;
    if (window.exec() == t_graphwin::stopSeries) return;  // Escape ends the series
  }
}

void plotVarEqnFile(QWidget* parent, const QString& file) {
  if (!fileFound(file)) return;
  QFile in(file);
  if (!openFile(in)) return;
  plotquantities::t_varEqn v;
  t_graphwin::readingWithProgress(parent, file, [&](const std::function<bool(qint64)>& progress) {
    v = plotquantities::readVarEqn(in, t_plotMaxPoints::value(), t_graphwin::drawable(true), progress);
  });
  if (v.facts.cancelled) return;
  const int groups = std::max(1, static_cast<int>(v.groups.size()));
  for (int k = 0; k < groups; ++k) {
    std::unique_ptr<t_graphwin> window(varEqnWindow(parent, file, v, k));
    if (!window) return;
    if (window->exec() == t_graphwin::stopSeries) return;  // Escape ends the series
  }
}

t_graphwin* varEqnWindow(QWidget* parent, const QString& file, plotquantities::t_varEqn& v, int group) {
  QString name;
  plotdata::t_columns c;
  if (group < v.elements.size()) {
    name = plotquantities::varEqnElementName(v.elements.at(group));
    if (name.isEmpty()) {
      showMessage(QStringLiteral("Wrong Element"));
      return nullptr;
    }
    c = std::move(v.groups[group]);
  } else {
    // No group: the window says what the file holds instead.
    c = v.facts;
  }
  c.logarithmic = true;
  c.y.resize(1);
  auto* window = new t_graphwin(parent, std::move(c), file, stripPath(file) + name, {},
                                plotquantities::varEqnXTitle(v.backward), plotquantities::varEqnYTitle(v.backward),
                                styleLines);
  window->logScale = true;
  return window;
}

void plotResultFile(QWidget* parent, const QString& file) {
  if (!fileFound(file)) return;
  t_graphwin window(parent, file, stripPath(file), plotquantities::diffeqResultSpec());
  window.exec();
}

void plotComparisonFile(QWidget* parent, const QString& file) {
  if (!fileFound(file)) return;
  QFile in(file);
  if (!openFile(in)) return;
  plotdata::t_columns rows;
  t_graphwin::readingWithProgress(parent, file, [&](const std::function<bool(qint64)>& progress) {
    rows = plotquantities::readComparison(in, t_plotMaxPoints::value(), t_graphwin::drawable(false), progress);
  });
  if (rows.cancelled) return;
  std::unique_ptr<t_graphwin> window(comparisonWindow(parent, file, std::move(rows)));
  window->exec();
}

t_graphwin* comparisonWindow(QWidget* parent, const QString& file, plotdata::t_columns rows) {
  return new t_graphwin(parent, std::move(rows), file, stripPath(file),
                        {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")}, QStringLiteral("MJD"),
                        QStringLiteral("meters"), styleSymbols);
}
