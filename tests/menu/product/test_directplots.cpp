// Direct result plots: NBODIX invariants and variational equations, DIFFEQ's result and the
// DIFTRK comparison, each from a small file in the layout its program writes.
#include "directplots.h"
#include "productfixture.h"

#include <QTest>
#include <QTimer>

#include <qwt_plot_curve.h>

#include <cmath>

using namespace producttest;

namespace {
class DirectPlots : public ProductTest {
protected:
  void SetUp() override {
    ProductTest::SetUp();
    ASSERT_EQ(readMenu(QString()), 0);
  }
};

QString varEqnLine(double years, double sumBase) {
  // (F20.8,6(I2,4D12.4)): years, then per element its number, three components and the sum.
  QString line = QString::asprintf("%20.8f", years);
  for (int e = 1; e <= 6; ++e)
    line += QString::asprintf("%2d%12.4E%12.4E%12.4E%12.4E", e, 3.0, 4.0, 0.0, sumBase * e / 10.0);
  return line.replace('E', 'D');
}
}  // namespace

TEST_F(DirectPlots, InvariantsFiveWindows) {
  putLines("OUT/INVARP", {"# header line",
                          "        0.10000000  0.100000D+01 -0.200000D+01  0.300000D+01  0.400000D+01"
                          "  0.500000000000D+01  0.600000000000D+01  0.700000000000D+01",
                          "        0.20000000  0.110000D+01 -0.210000D+01  0.310000D+01  0.410000D+01"
                          "  0.510000000000D+01  0.610000000000D+01  0.710000000000D+01"});
  t_windowWatch watch;
  plotInvariantsFile(nullptr, path("OUT/INVARP"));
  ASSERT_EQ(watch.shown.size(), 5);
  const QString relative = ": relative change (1e-9)";
  const QStringList titles = {"Angular Momentum Vector (1)" + relative, "Angular Momentum Vector (2)" + relative,
                              "Angular Momentum Vector (3)" + relative, "Total Energy of System" + relative,
                              QString::fromUtf8("Polar Momentum of Inertia (solar masses \xc2\xb7 AU\xc2\xb2)")};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(watch.shown[i].title, "INVARP");
    EXPECT_EQ(watch.shown[i].xTitle, "Years");
    EXPECT_EQ(watch.shown[i].yTitle, titles[i]);
    EXPECT_EQ(watch.shown[i].points, 2);
    EXPECT_EQ(watch.shown[i].names, QStringList{""});
  }
  EXPECT_EQ(watch.shown[4].curves[0], (QVector<QPointF>{{0.1, 5.0}, {0.2, 5.1}}));  // column 6, DI
  EXPECT_TRUE(ui.messages.isEmpty());
}

// Escape in a window of a series ends the series: no further window opens. "Next/Quit" (the
// test above) goes on to the next.
TEST_F(DirectPlots, EscapeEndsASeriesOfPlots) {
  putLines("OUT/INVARP", {"        0.10000000  0.1D+01 -0.2D+01  0.3D+01  0.4D+01  0.5D+01  0.6D+01",
                          "        0.20000000  0.1D+01 -0.2D+01  0.3D+01  0.4D+01  0.5D+01  0.6D+01"});
  putLines("OUT/VAREQN", {"# VARIATIONAL EQUATIONS", varEqnLine(0.5, 1.0), varEqnLine(1.0, 2.0)});
  for (const bool invariants : {true, false}) {
    SCOPED_TRACE(invariants ? "invariants" : "variational equations");
    int shown = 0;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* g = qobject_cast<t_graphwin*>(w);
        if (!g || !g->isVisible()) continue;
        ++shown;
        QTest::keyClick(g, Qt::Key_Escape);
      }
    });
    escape.start(5);
    if (invariants)
      plotInvariantsFile(nullptr, path("OUT/INVARP"));
    else
      plotVarEqnFile(nullptr, path("OUT/VAREQN"));
    EXPECT_EQ(shown, 1);
  }
}

TEST_F(DirectPlots, MissingFilesAreReported) {
  t_windowWatch watch;
  const QString missing = path("OUT/NONE");
  plotInvariantsFile(nullptr, missing);
  plotVarEqnFile(nullptr, missing);
  plotResultFile(nullptr, missing);
  plotComparisonFile(nullptr, missing);
  EXPECT_EQ(ui.messages, QVector<QString>(4, "File not found:\n" + missing).toList());
  EXPECT_TRUE(watch.shown.isEmpty());

  // A directory exists but cannot be read as a text file.
  ui.clear();
  QDir().mkpath(path("OUT/ADIR"));
  plotVarEqnFile(nullptr, path("OUT/ADIR"));
  plotComparisonFile(nullptr, path("OUT/ADIR"));
  plotResultFile(nullptr, path("OUT/ADIR"));
  EXPECT_EQ(ui.messages, QVector<QString>(3, "Cannot open file " + path("OUT/ADIR")).toList());
  EXPECT_TRUE(watch.shown.isEmpty());
}

TEST_F(DirectPlots, VarEqnSixWindowsWithLogAxes) {
  putLines("OUT/VAREQN", {varEqnLine(0.0, 0.0), varEqnLine(1.0, 1.0), varEqnLine(2.0, 2.0), varEqnLine(4.0, -200.0)});
  t_windowWatch watch;
  QStringList captions, notes;
  watch.inspect = [&](t_graphwin* g) {
    captions << g->windowTitle();
    notes << g->notes().join('|');
  };
  plotVarEqnFile(nullptr, path("OUT/VAREQN"));
  ASSERT_EQ(watch.shown.size(), 6);
  EXPECT_EQ(watch.shown[0].title, "VAREQN: Semimajor Axis");
  EXPECT_EQ(watch.shown[1].title, "VAREQN: Eccentricity");
  EXPECT_EQ(watch.shown[5].title, "VAREQN: Argument of Latitude");
  // The window names the file with its folder.
  EXPECT_EQ(captions[1], "VAREQN: Eccentricity - " + path("OUT/VAREQN"));
  for (const t_shown& s : watch.shown) {
    EXPECT_TRUE(s.logScale);
    EXPECT_EQ(s.xTitle, "Years");
    EXPECT_EQ(s.yTitle, "Ljapunov Exponent ln(z(t))/t\n(per year)");
    EXPECT_EQ(s.points, 2);  // the first line is skipped, the last exponent is negative
  }
  // Group 2 (eccentricity): sums 0.2 at t = 1 and 0.4 at t = 2; the negative exponent at t = 4
  // has no place on the logarithmic axis, and the note says so.
  EXPECT_EQ(notes[1], "Not drawn (0 or negative, no place on a logarithmic axis): 1 of 3 points, Years at 4");
  ASSERT_EQ(watch.shown[1].curves[0].size(), 2);
  EXPECT_NEAR(watch.shown[1].curves[0][0].y(), 0.5 * std::log(25.0) + 0.2, 1e-12);
  EXPECT_NEAR(watch.shown[1].curves[0][1].y(), (0.5 * std::log(25.0) + 0.4) / 2.0, 1e-12);
}

// A backward run (NBODIX with a negative INT_LENGTH) writes negative times: its exponents
// (ln|w| + s)/|t| are drawn against |t| on the same logarithmic axes, the axes say so, and
// nothing is left out that a forward run of the same growth would draw.
TEST_F(DirectPlots, VarEqnOfABackwardRunIsDrawn) {
  putLines("OUT/VAREQN", {varEqnLine(0.0, 0.0), varEqnLine(-1.0, 1.0), varEqnLine(-2.0, 2.0), varEqnLine(-4.0, 4.0)});
  t_windowWatch watch;
  plotVarEqnFile(nullptr, path("OUT/VAREQN"));
  ASSERT_EQ(watch.shown.size(), 6);
  for (const t_shown& s : watch.shown) {
    EXPECT_EQ(s.xTitle, "Years before the start (backward run)");
    EXPECT_EQ(s.yTitle, "Ljapunov Exponent ln(z(t))/|t|\n(per year)");
    ASSERT_EQ(s.curves[0].size(), 3);
  }
  EXPECT_EQ(watch.shown[1].curves[0][1].x(), 2.0);
  EXPECT_NEAR(watch.shown[1].curves[0][1].y(), (0.5 * std::log(25.0) + 0.4) / 2.0, 1e-12);
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(DirectPlots, VarEqnWrongElementStopsAfterEarlierGroups) {
  putLines("OUT/VAREQN", {"x", "1.0 2 1 1 1 0.5 9 1 1 1 0.5 3 1 1 1 0.5"});
  t_windowWatch watch;
  plotVarEqnFile(nullptr, path("OUT/VAREQN"));
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_EQ(watch.shown[0].title, "VAREQN: Eccentricity");
  EXPECT_EQ(ui.messages, QStringList{"Wrong Element"});
}

// A variational-equation file without a record after its first line is shown in one window
// that says so: the line NBODIX writes when no element is varied is quoted.
TEST_F(DirectPlots, VarEqnWithoutRecordsSaysSo) {
  putLines("OUT/ONE", {varEqnLine(0.0, 0.0)});
  putLines("OUT/NONE", {" NO VARIATIONAL EQUATIONS IN THIS RUN (INC_VAR 1, VAR_A TO VAR_U ALL 0)"});
  t_windowWatch watch;
  QStringList notes;
  watch.inspect = [&notes](t_graphwin* g) { notes << g->notes().join('|'); };
  plotVarEqnFile(nullptr, path("OUT/ONE"));
  plotVarEqnFile(nullptr, path("OUT/NONE"));
  ASSERT_EQ(watch.shown.size(), 2);
  EXPECT_EQ(watch.shown[0].title, "ONE");
  EXPECT_EQ(watch.shown[0].points, 0);
  EXPECT_EQ(notes, (QStringList{"No records after the file's first line, which is not plotted",
                                "No records: the file holds no line of numbers, only|\"NO VARIATIONAL EQUATIONS IN "
                                "THIS RUN (INC_VAR 1, VAR_A TO VAR_U ALL 0)\""}));
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(DirectPlots, DiffeqResultOnTwoAxes) {
  putLines("OUT/DIFFEQ.RES", {"        0.0000000000        0.0000000000D+00        0.0000000000D+00",
                              "        0.5000000000        0.4794255386D+00        0.1110223025D-15",
                              "        1.0000000000        0.8414709848D+00       -0.2220446049D-15"});
  t_windowWatch watch;
  plotResultFile(nullptr, path("OUT/DIFFEQ.RES"));
  ASSERT_EQ(watch.shown.size(), 1);
  const t_shown& s = watch.shown[0];
  EXPECT_EQ(s.title, "DIFFEQ.RES");
  EXPECT_EQ(s.names, (QStringList{"value", "error"}));
  EXPECT_TRUE(s.rightAxis);
  EXPECT_EQ(s.rightTitle, "Error");
  EXPECT_EQ(s.yTitle, "Function Value");
  EXPECT_EQ(s.xTitle, "Time (the problem's argument, no unit)");
  EXPECT_DOUBLE_EQ(s.curves[1][2].y(), -0.2220446049e-15);
}

TEST_F(DirectPlots, ComparisonRows) {
  putLines("OUT/DIFTRK.OUT", {"ORBIT COMPARISON", "|  #  |  MJD  | dt | dX dY dZ |",
                              "   |    1 | 51544.5 | 0.0 | 1.0D+00 -2.0 3.5 |",
                              "|    2 | 51545.5 | 0.0 | 4.0 5.0 6.0 |", "x|    3 | 51546.5 | 0.0 | 7 8 9 |"});
  t_windowWatch watch;
  plotComparisonFile(nullptr, path("OUT/DIFTRK.OUT"));
  ASSERT_EQ(watch.shown.size(), 1);
  const t_shown& s = watch.shown[0];
  EXPECT_EQ(s.names, (QStringList{"X", "Y", "Z"}));
  EXPECT_EQ(s.xTitle, "MJD");
  EXPECT_EQ(s.yTitle, "meters");
  EXPECT_EQ(s.style, QwtPlotCurve::NoCurve);
  EXPECT_EQ(s.curves[0], (QVector<QPointF>{{51544.5, 1.0}, {51545.5, 4.0}}));
  EXPECT_EQ(s.curves[2], (QVector<QPointF>{{51544.5, 3.5}, {51545.5, 6.0}}));

  // No table row: an empty plot.
  putLines("OUT/EMPTY.OUT", {"nothing here"});
  plotComparisonFile(nullptr, path("OUT/EMPTY.OUT"));
  ASSERT_EQ(watch.shown.size(), 2);
  EXPECT_EQ(watch.shown[1].points, 0);
}

TEST_F(DirectPlots, PlotMaxPointsReadOncePerRun) {
  ASSERT_EQ(readMenu(block("PLOT_MAXPOINTS", {"100"})), 0);
  QStringList lines;
  for (int i = 0; i < 1000; ++i) lines.append(QString("%1 %1").arg(i));
  putLines("OUT/LINE", lines);
  plotdata::t_columns c;
  ASSERT_EQ(t_graphwin::readData(path("OUT/LINE"), 1, {2}, 1, 0, 0, true, c), 0);
  const int hundred = c.count();
  EXPECT_LE(hundred, 100);
  EXPECT_GE(hundred, 25);
  // A change of the menu files takes effect only after a restart.
  ASSERT_EQ(readMenu(block("PLOT_MAXPOINTS", {"10"})), 0);
  ASSERT_EQ(t_graphwin::readData(path("OUT/LINE"), 1, {2}, 1, 0, 0, true, c), 0);
  EXPECT_EQ(c.count(), hundred);
  t_plotMaxPoints::reset();
  ASSERT_EQ(t_graphwin::readData(path("OUT/LINE"), 1, {2}, 1, 0, 0, true, c), 0);
  EXPECT_LE(c.count(), 10);
  EXPECT_TRUE(ui.messages.isEmpty());
  // A value outside its range is said once, and the default taken; a missing keyword gives
  // no message.
  for (const char* bad : {"1", "-5", "lots"}) {
    ui.clear();
    ASSERT_EQ(readMenu(block("PLOT_MAXPOINTS", {bad})), 0);
    t_plotMaxPoints::reset();
    ASSERT_EQ(t_graphwin::readData(path("OUT/LINE"), 1, {2}, 1, 0, 0, true, c), 0);
    ASSERT_EQ(t_graphwin::readData(path("OUT/LINE"), 1, {2}, 1, 0, 0, true, c), 0);
    EXPECT_EQ(c.count(), 1000);
    EXPECT_EQ(ui.messages, QStringList{QString("PLOT_MAXPOINTS \"%1\" is no whole number from 2 to 268435452: "
                                               "plots draw at most 10000 points")
                                           .arg(bad)});
  }
  ui.clear();
  ASSERT_EQ(readMenu(QString()), 0);
  t_plotMaxPoints::reset();
  EXPECT_EQ(t_plotMaxPoints::value(), 10000);
  EXPECT_TRUE(ui.messages.isEmpty());
  EXPECT_FALSE(menuConf().silentMode());
}
