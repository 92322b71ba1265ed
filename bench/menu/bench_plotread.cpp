// Opening a large result table in the graph window: a LOWDYN residual file of noisy
// position residuals (the layout F20.7,F9.4,3F16.4,5X,3F16.4, three curves) is read, thinned
// to PLOT_MAXPOINTS while reading and drawn; the peer is a plain line reader (QFile::readLine)
// that only counts the lines of the same file, the least any plot must do. Prints both times
// and their ratio.
//
// Checks the opened window: every row taken, at most PLOT_MAXPOINTS points drawn, the one
// spike of the file (its largest radial residual) and the first and last rows among them, and
// the peer's line count.
//
// Usage: tl_bench_plotread [--smallest] [ROWS]   (default 2,000,000 rows, --smallest 20,000)
#include "benchcheck.h"
#include "graphwin.h"
#include "plotenv.h"
#include "plotquantities.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <qwt_plot_curve.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Writes ROWS residual rows with noise of a centimetre and one spike of 2 m at row SPIKE.
bool writeResiduals(const QString& path, int rows, int spike) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  unsigned state = 1;
  QByteArray block;
  char line[200];
  for (int i = 0; i < rows; ++i) {
    state = state * 1103515245u + 12345u;
    const double noise = ((state >> 8) % 20001) / 10000.0 - 1.0;
    const double t = i * 0.01;
    const double radial = 0.3 * std::sin(t / 500) + 0.05 * noise + (i == spike ? 2.0 : 0.0);
    std::snprintf(line, sizeof line, "%20.7f%9.4f%16.4f%16.4f%16.4f     %16.4f%16.4f%16.4f\n", t, 0.0, radial,
                  0.1 * noise, -0.2 + 0.02 * noise, radial, 0.1 * noise, -0.2 + 0.02 * noise);
    block += line;
    if (block.size() > (1 << 20)) {
      if (f.write(block) != block.size()) return false;
      block.clear();
    }
  }
  return f.write(block) == block.size();
}

}  // namespace

int main(int argc, char** argv) {
  const bool smallest = tlbench::takeSmallest(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : smallest ? 20000 : 2000000;
  tlbench::Checks checks;
  if (!checks.expect(rows >= 10, "ROWS %d: at least 10", rows)) return checks.status();
  const int spike = rows / 2 + 7;

  QTemporaryDir dir;
  const QString path = dir.filePath("BIG.RES");
  if (!checks.expect(dir.isValid() && writeResiduals(path, rows, spike), "cannot write %s", qPrintable(path)))
    return checks.status();
  const double megabytes = QFile(path).size() / 1048576.0;

  // The peer: every line read, nothing else.
  QElapsedTimer clock;
  clock.start();
  qint64 lines = 0;
  {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    char buffer[4096];
    while (f.readLine(buffer, sizeof buffer) > 0) ++lines;
  }
  const double peer = clock.nsecsElapsed() * 1e-9;
  checks.expect(lines == rows, "the plain reader counted %lld lines of %d", static_cast<long long>(lines), rows);

  // The graph window: read and thinned, then the plot built.
  clock.restart();
  t_graphwin window(nullptr, path, "BIG.RES", plotquantities::lowdynResidualSpec(plotquantities::lowdynPositions));
  const double read = clock.nsecsElapsed() * 1e-9;
  const bool built = window.buildPlot();
  const double open = clock.nsecsElapsed() * 1e-9;

  const int maxPoints = t_plotMaxPoints::value();
  const plotdata::t_columns& c = window.columns();
  checks.expect(built, "the plot was not built");
  checks.expect(c.rows == rows, "%lld rows taken of %d", static_cast<long long>(c.rows), rows);
  checks.expect(window.pointCount() <= maxPoints, "%d points drawn, more than PLOT_MAXPOINTS %d", window.pointCount(),
                maxPoints);
  checks.expect(c.peakRows <= 2 * maxPoints, "%d rows held while reading, more than twice PLOT_MAXPOINTS", c.peakRows);
  checks.expect(!c.x.isEmpty() && c.x.first() == 0.0 && std::fabs(c.x.last() - (rows - 1) * 0.01) < 1e-6,
                "the first or the last row is not drawn");
  checks.expect(std::any_of(c.x.begin(), c.x.end(), [&](double x) { return std::fabs(x - spike * 0.01) < 1e-6; }),
                "the spike at row %d is not drawn", spike);
  checks.expect(!c.y.isEmpty() && *std::max_element(c.y[0].begin(), c.y[0].end()) == c.yHigh && c.yHigh > 2.0,
                "the largest radial residual is not drawn");
  if (built) checks.expect(static_cast<int>(window.curves()[0]->dataSize()) == window.pointCount(), "curve size");

  std::printf("plot of %d noisy residual rows (%.1f MB), PLOT_MAXPOINTS %d: %d points drawn\n", rows, megabytes,
              maxPoints, window.pointCount());
  std::printf("  plain line reader     %8.3f s\n", peer);
  std::printf("  graph window, read    %8.3f s\n", read);
  std::printf("  graph window, opened  %8.3f s   (%.2f times the plain reader)\n", open, open / std::max(peer, 1e-9));
  return checks.status();
}
