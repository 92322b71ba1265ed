// The graph window: reading, curves, axes, legend, layout, zoom under synthetic mouse
// events, logarithmic axes and printing.
#include "graphwin.h"
#include "plotenv.h"
#include "base/scriptui.h"
#include "model/menuconf.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_map.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join("\", \"").toStdString() << '}'; }

namespace {

class GraphWin : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    t_plotMaxPoints::reset();
  }
  QString writeFile(const QString& name, const QStringList& lines) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    for (const QString& l : lines) out << l << '\n';
    return path;
  }
  // A shown window whose plot has been built and laid out.
  void showBuilt(t_graphwin& w) {
    ASSERT_TRUE(w.buildPlot());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::processEvents();
    w.plot()->replot();
  }
  static void send(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
  }
  QTemporaryDir dir;
};

QStringList residualTable() {
  return {"# header", "  1.0  10.0  100.0", "  2.0  20.0  50.0", "  3.0  15.0 * marked", "  4.0  40.0  25.0"};
}

}  // namespace

TEST_F(GraphWin, UnreadableFileHoldsNoData) {
  t_scriptedUi ui;
  menuConf().setConsoleMode(false);
  t_graphwin w(nullptr, dir.filePath("missing.res"), 1, {2}, 1.0, 1, "t", {}, "x", "y", 0, 0, true, {}, {}, 1);
  EXPECT_FALSE(w.hasData());
  EXPECT_EQ(w.objectName(), "graphwin");
  EXPECT_EQ(w.exec(), 0);  // nothing shown
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.plot(), nullptr);
  plotdata::t_columns c;
  EXPECT_EQ(t_graphwin::readData(dir.filePath("missing.res"), 1, {2}, 1, 0, 0, true, c), 1);
  EXPECT_EQ(c.count(), 0);
  EXPECT_EQ(ui.messages, QVector<QString>(2, "Cannot open file " + dir.filePath("missing.res")).toList());
  menuConf().reset();
}

TEST_F(GraphWin, HeaderOnlyFileGivesAnEmptyPlot) {
  const QString f = writeFile("header.res", {"# only", " TABLE OF B-VALUES"});
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "t", {}, "x", "y", 0, 0, true, {}, {}, 1);
  EXPECT_TRUE(w.hasData());
  EXPECT_EQ(w.pointCount(), 0);
  ASSERT_TRUE(w.buildPlot());
  EXPECT_EQ(w.curves().size(), 1);
  EXPECT_EQ(w.curves().first()->dataSize(), 0u);
}

TEST_F(GraphWin, TooFewColumnsReadAsZero) {
  const QString f = writeFile("short.res", {"1 2", "3 4"});
  t_graphwin w(nullptr, f, 1, {5}, 1.0, 1, "t", {}, "x", "y", 0, 0, true, {}, {}, 1);
  ASSERT_EQ(w.pointCount(), 2);
  EXPECT_DOUBLE_EQ(w.yValues()[0][1], 0.0);
  EXPECT_TRUE(w.buildPlot());
}

TEST_F(GraphWin, CurvesAxesAndLegend) {
  const QString f = writeFile("r.res", residualTable());
  t_graphwin w(nullptr, f, 1, {2, 3}, 1.0, 2, "r.res", {"value", "sigma"}, "Time", "Function Value", 0, 0, true,
               {0, 1}, "Sigma", 1);
  ASSERT_EQ(w.pointCount(), 3);  // the marked line is dropped
  ASSERT_TRUE(w.buildPlot());
  QwtPlot* p = w.plot();
  EXPECT_EQ(p->title().text(), "r.res");
  // The window is named after its plot and file, not after the program.
  EXPECT_EQ(w.windowTitle(), "r.res - " + f);
  ASSERT_EQ(w.curves().size(), 2);
  QwtPlotCurve* c0 = w.curves()[0];
  QwtPlotCurve* c1 = w.curves()[1];
  EXPECT_EQ(c0->title().text(), "value");
  EXPECT_EQ(c0->pen().color(), QColor(255, 0, 0));
  EXPECT_EQ(c1->pen().color(), QColor(0, 255, 0));
  EXPECT_EQ(c0->pen().width(), 0);
  EXPECT_EQ(c0->style(), QwtPlotCurve::Lines);
  EXPECT_EQ(c0->yAxis(), QwtPlot::yLeft);
  EXPECT_EQ(c1->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(c0->xAxis(), QwtPlot::xBottom);
  EXPECT_TRUE(p->axisEnabled(QwtPlot::yRight));
  EXPECT_EQ(p->axisTitle(QwtPlot::yRight).text(), "Sigma");
  EXPECT_EQ(p->axisTitle(QwtPlot::xBottom).text(), "Time");
  EXPECT_EQ(p->axisTitle(QwtPlot::yLeft).text(), "Function Value");
  EXPECT_NE(p->legend(), nullptr);
  EXPECT_EQ(p->canvasBackground().color(), QColor(Qt::white));
  EXPECT_EQ(c1->sample(2), QPointF(4.0, 25.0));
  // Labels: 'g' with 6 significant digits.
  EXPECT_EQ(p->axisScaleDraw(QwtPlot::xBottom)->label(1234.5678).text(), "1234.57");
  EXPECT_EQ(p->axisScaleDraw(QwtPlot::yRight)->label(1.0e-7).text(), "1e-07");
  EXPECT_EQ(p->axisScaleDraw(QwtPlot::yLeft)->label(0.25).text(), "0.25");
}

TEST_F(GraphWin, StylesSymbolsAndColours) {
  const QString f = writeFile("s.res", {"1 1 2 3 4", "2 2 3 4 5"});
  struct Case {
    int style;
    QwtPlotCurve::CurveStyle expected;
  };
  for (const Case& c : {Case{0, QwtPlotCurve::NoCurve}, Case{1, QwtPlotCurve::Lines}, Case{4, QwtPlotCurve::Dots},
                        Case{2, QwtPlotCurve::Sticks}, Case{3, QwtPlotCurve::Steps}}) {
    t_graphwin w(nullptr, f, 1, {2, 3, 4, 5}, 1.0, 4, "s", {"R", "S", "W", "X"}, "", "", 0, 0, true, {}, {}, c.style);
    ASSERT_TRUE(w.buildPlot());
    EXPECT_EQ(w.curves()[0]->style(), c.expected) << c.style;
    EXPECT_FALSE(w.plot()->axisEnabled(QwtPlot::yRight));
    EXPECT_EQ(w.curves()[2]->pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(w.curves()[3]->pen().color(), QColor(255, 0, 0));
    const QwtSymbol* sym = w.curves()[1]->symbol();
    if (c.style == 0) {
      ASSERT_NE(sym, nullptr);
      EXPECT_EQ(sym->style(), QwtSymbol::Diamond);
      EXPECT_EQ(sym->size(), QSize(6, 6));
      EXPECT_EQ(sym->brush().color(), QColor(0, 255, 0));
      EXPECT_EQ(sym->pen().color(), QColor(0, 255, 0));
    } else {
      EXPECT_EQ(sym, nullptr);
    }
  }
}

// FITKEP's residuals with "Plot Marked": the marked observations are drawn, apart from the
// used ones, as curves of their own (same colour, open circles, no lines, named in the legend);
// without marked rows in the file, or with the box not ticked, there are only RA and DE.
TEST_F(GraphWin, MarkedObservationsDrawnApart) {
  const QString head = "   #             TIME               RA        DE    MARK   RA*COS(DE)       DE   ";
  const QString f = writeFile("FITKEP.RES", {
      head,
      "   1        51544.5000000        0.25       -0.50          12.3456789    -5.4321000  0.1234567890D+01",
      "   2        51545.5000000       12.00        3.00     *    12.3456789    -5.4321000  0.1234567890D+01",
      "   3        51546.5000000       -1.00        2.00     C    12.3456789    -5.4321000  0.1234567890D+01",
      "   4        51547.5000000        0.75       -9.00     *    12.3456789    -5.4321000  0.1234567890D+01",
  });
  t_graphwin w(nullptr, f, "FITKEP.RES", plotquantities::fitkepResidualSpec(true));
  showBuilt(w);
  ASSERT_EQ(w.curves().size(), 4);
  const QStringList names = {"RA", "DE", "RA (marked)", "DE (marked)"};
  const QVector<QVector<QPointF>> points = {{{51544.5, 0.25}, {51546.5, -1.0}},
                                            {{51544.5, -0.5}, {51546.5, 2.0}},
                                            {{51545.5, 12.0}, {51547.5, 0.75}},
                                            {{51545.5, 3.0}, {51547.5, -9.0}}};
  for (int i = 0; i < 4; ++i) {
    const QwtPlotCurve* c = w.curves()[i];
    EXPECT_EQ(c->title().text(), names.at(i));
    ASSERT_EQ(c->dataSize(), size_t(points.at(i).size())) << i;
    for (int k = 0; k < points.at(i).size(); ++k) EXPECT_EQ(c->sample(k), points.at(i).at(k)) << i << " " << k;
    EXPECT_EQ(c->pen().color(), w.curves()[i % 2]->pen().color());
    ASSERT_NE(c->symbol(), nullptr);
    EXPECT_EQ(c->style(), QwtPlotCurve::NoCurve);
  }
  EXPECT_EQ(w.curves()[2]->symbol()->style(), QwtSymbol::Ellipse);
  EXPECT_EQ(w.curves()[2]->symbol()->brush().style(), Qt::NoBrush);
  EXPECT_TRUE(w.curves()[2]->testLegendAttribute(QwtPlotCurve::LegendShowSymbol));
  EXPECT_EQ(w.curves()[0]->symbol()->style(), QwtSymbol::Diamond);
  // Both marked observations widen the axis: the y scale reaches 12 and -9.
  const QwtScaleDiv& div = w.plot()->axisScaleDiv(QwtPlot::yLeft);
  EXPECT_LE(div.lowerBound(), -9.0);
  EXPECT_GE(div.upperBound(), 12.0);

  t_graphwin off(nullptr, f, "FITKEP.RES", plotquantities::fitkepResidualSpec(false));
  ASSERT_TRUE(off.buildPlot());
  ASSERT_EQ(off.curves().size(), 2);
  EXPECT_EQ(off.curves()[0]->dataSize(), 2u);

  const QString clean = writeFile("CLEAN.RES", {
      head, "   1        51544.5000000        0.25       -0.50          12.3456789    -5.4321000  0.1234567890D+01"});
  t_graphwin none(nullptr, clean, "CLEAN.RES", plotquantities::fitkepResidualSpec(true));
  ASSERT_TRUE(none.buildPlot());
  EXPECT_EQ(none.curves().size(), 2);
}

// The outermost tick labels lie inside the plot: the last label of the bottom axis (five
// digits, no axis at the right) and the top label of the left axis are not cut.
TEST_F(GraphWin, TickLabelsAtTheEndsFitInsideThePlot) {
  const QString f = writeFile("wide.res", {"58400 1000", "58440 40000", "58478 70000"});
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "wide", {""}, "MJD", "M", 0, 0, true, {}, {}, 1);
  showBuilt(w);
  QwtPlot* p = w.plot();
  ASSERT_FALSE(p->axisEnabled(QwtPlot::yRight));
  for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
    const QwtScaleWidget* scale = p->axisWidget(axis);
    const QwtScaleDraw* draw = scale->scaleDraw();
    const QList<double> ticks = p->axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick);
    ASSERT_FALSE(ticks.isEmpty());
    for (double t : {ticks.first(), ticks.last()}) {
      const QRect label = draw->boundingLabelRect(scale->font(), t).translated(scale->pos());
      SCOPED_TRACE(draw->label(t).text().toStdString());
      EXPECT_GE(label.left(), 0);
      EXPECT_GE(label.top(), 0);
      EXPECT_LE(label.right(), p->width());
      EXPECT_LE(label.bottom(), p->height());
    }
  }
}

TEST_F(GraphWin, SingleUnnamedCurveHasNoLegend) {
  const QString f = writeFile("u.res", {"1 2", "2 3"});
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "u", {}, "Years", "Total Energy of System", 0, 0, true, {}, {}, 1);
  ASSERT_TRUE(w.buildPlot());
  EXPECT_EQ(w.plot()->legend(), nullptr);
  EXPECT_TRUE(w.curves()[0]->title().text().isEmpty());
}

TEST_F(GraphWin, GeometryAndButtons) {
  const QString f = writeFile("g.res", {"1 2", "2 3"});
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "g", {}, "", "", 0, 0, true, {}, {}, 1);
  QFont small = w.font();
  small.setPointSize(8);  // the layout of the menu's usual font
  w.setFont(small);
  EXPECT_EQ(w.geometry(), QRect(50, 50, 700, 500));
  EXPECT_EQ(w.quitButton()->text(), "Next/Quit");
  EXPECT_EQ(w.printButton()->text(), "Print");
  EXPECT_EQ(w.zoomOutButton()->text(), "Zoom Out");
  EXPECT_FALSE(w.zoomOutButton()->isEnabled());
  showBuilt(w);
  EXPECT_EQ(w.plot()->geometry(), QRect(0, 0, 700, 480));
  w.resize(800, 600);
  QApplication::processEvents();
  EXPECT_EQ(w.plot()->geometry(), QRect(0, 0, 800, 580));
  EXPECT_EQ(w.quitButton()->geometry(), QRect(40, 580, 120, 20));
  EXPECT_EQ(w.printButton()->geometry(), QRect(170, 580, 120, 20));
  EXPECT_EQ(w.zoomOutButton()->geometry(), QRect(300, 580, 120, 20));

  // At the largest menu font the row grows to the captions, and the plot ends above it.
  QFont large = w.font();
  large.setPointSize(16);
  w.setFont(large);
  w.resize(700, 500);
  QApplication::processEvents();
  const QFontMetrics fm(large);
  const QRect quit = w.quitButton()->geometry();
  EXPECT_GE(quit.height(), fm.height());
  EXPECT_EQ(w.plot()->geometry().bottom() + 1, quit.top());
  EXPECT_EQ(quit.bottom(), 499);
  for (QPushButton* b : {w.quitButton(), w.printButton(), w.zoomOutButton()})
    EXPECT_GE(b->width(), fm.horizontalAdvance(b->text()) + 8) << b->text().toStdString();
  EXPECT_LT(w.quitButton()->geometry().right(), w.printButton()->geometry().left());
  EXPECT_LT(w.printButton()->geometry().right(), w.zoomOutButton()->geometry().left());
}

TEST_F(GraphWin, ZoomByDraggingAndZoomOut) {
  const QString f = writeFile("z.res", {"0 0 0", "10 100 5", "20 50 10"});
  t_graphwin w(nullptr, f, 1, {2, 3}, 1.0, 2, "z", {"a", "b"}, "", "", 0, 0, true, {0, 1}, "right", 1);
  showBuilt(w);
  QWidget* canvas = w.plot()->canvas();
  const QwtScaleDiv autoX = w.plot()->axisScaleDiv(QwtPlot::xBottom);
  const QPoint a(canvas->width() * 3 / 4, canvas->height() / 4);
  const QPoint b(canvas->width() / 4, canvas->height() * 3 / 4);  // dragged up-left to down-right reversed
  const double xa = w.plot()->invTransform(QwtPlot::xBottom, a.x());
  const double xb = w.plot()->invTransform(QwtPlot::xBottom, b.x());
  const double ya = w.plot()->invTransform(QwtPlot::yLeft, a.y());
  const double yb = w.plot()->invTransform(QwtPlot::yLeft, b.y());
  const double ra = w.plot()->invTransform(QwtPlot::yRight, a.y());
  const double rb = w.plot()->invTransform(QwtPlot::yRight, b.y());

  send(canvas, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(w.outlineActive());
  send(canvas, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(w.outlineRect(), QRect(a, b).normalized());
  send(canvas, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(w.outlineActive());

  const QwtScaleDiv x = w.plot()->axisScaleDiv(QwtPlot::xBottom);
  EXPECT_DOUBLE_EQ(x.lowerBound(), std::min(xa, xb));
  EXPECT_DOUBLE_EQ(x.upperBound(), std::max(xa, xb));
  const QwtScaleDiv y = w.plot()->axisScaleDiv(QwtPlot::yLeft);
  EXPECT_DOUBLE_EQ(y.lowerBound(), std::min(ya, yb));
  EXPECT_DOUBLE_EQ(y.upperBound(), std::max(ya, yb));
  const QwtScaleDiv r = w.plot()->axisScaleDiv(QwtPlot::yRight);
  EXPECT_DOUBLE_EQ(r.lowerBound(), std::min(ra, rb));
  EXPECT_DOUBLE_EQ(r.upperBound(), std::max(ra, rb));
  EXPECT_LT(x.lowerBound(), x.upperBound());  // ordered, the axis is not turned round
  EXPECT_TRUE(w.zoomOutButton()->isEnabled());
  EXPECT_FALSE(w.plot()->axisAutoScale(QwtPlot::xBottom));

  QTest::mouseClick(w.zoomOutButton(), Qt::LeftButton);
  EXPECT_FALSE(w.zoomOutButton()->isEnabled());
  EXPECT_TRUE(w.plot()->axisAutoScale(QwtPlot::xBottom));
  EXPECT_TRUE(w.plot()->axisAutoScale(QwtPlot::yLeft));
  EXPECT_TRUE(w.plot()->axisAutoScale(QwtPlot::yRight));
  EXPECT_DOUBLE_EQ(w.plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), autoX.lowerBound());
  EXPECT_DOUBLE_EQ(w.plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), autoX.upperBound());
}

TEST_F(GraphWin, ClickWithoutDragWidensAroundTheValue) {
  const QString f = writeFile("c.res", {"0 0", "10 100"});
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "c", {}, "", "", 0, 0, true, {}, {}, 1);
  showBuilt(w);
  QWidget* canvas = w.plot()->canvas();
  const QPoint p(canvas->width() / 2, canvas->height() / 2);
  const double x = w.plot()->invTransform(QwtPlot::xBottom, p.x());
  // Any button zooms.
  send(canvas, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
  send(canvas, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
  const QwtScaleDiv d = w.plot()->axisScaleDiv(QwtPlot::xBottom);
  EXPECT_DOUBLE_EQ(d.lowerBound(), x - std::fabs(0.5 * x));
  EXPECT_DOUBLE_EQ(d.upperBound(), x + std::fabs(0.5 * x));
  EXPECT_TRUE(w.zoomOutButton()->isEnabled());
}

TEST_F(GraphWin, ArraysAndLogarithmicAxes) {
  const double x[] = {0.0, 1.0, 10.0, 100.0, -5.0};
  const double y0[] = {1.0, -2.0, 3.0, 4.0, 5.0};
  const double* ys[] = {y0};
  t_graphwin w(nullptr, 5, 1, x, ys, "VAREQN: Eccentricity", {}, "Years", "Ljapunov Exponent ln(z(t))/t", {}, {}, 1);
  EXPECT_TRUE(w.objectName().isEmpty());
  EXPECT_FALSE(w.logScale);
  w.logScale = true;
  ASSERT_TRUE(w.buildPlot());
  // Points with x or y of 0 or less are left out of the logarithmic plot.
  ASSERT_EQ(w.curves()[0]->dataSize(), 2u);
  EXPECT_EQ(w.curves()[0]->sample(0), QPointF(10.0, 3.0));
  EXPECT_NE(dynamic_cast<const QwtLogScaleEngine*>(w.plot()->axisScaleEngine(QwtPlot::xBottom)), nullptr);
  EXPECT_NE(dynamic_cast<const QwtLogScaleEngine*>(w.plot()->axisScaleEngine(QwtPlot::yLeft)), nullptr);
  EXPECT_EQ(w.plot()->title().text(), "VAREQN: Eccentricity");
  // The plot says what it leaves out: how many points, over which x range.
  EXPECT_EQ(w.plot()->footer().text(),
            "Not drawn (0 or negative, no place on a logarithmic axis): 3 of 5 points, Years from -5 to 1");
  EXPECT_EQ(plotdata::notPositiveNote(1, 730, "Years", 0.0274, 0.0274),
            "Not drawn (0 or negative, no place on a logarithmic axis): 1 of 730 points, Years at 0.0274");
  EXPECT_TRUE(plotdata::notPositiveNote(0, 730, "Years", 0, 0).isEmpty());
  const double up[] = {1.0, 2.0, 3.0, 4.0, 5.0};
  const double* ups[] = {up};
  t_graphwin all(nullptr, 5, 1, up, ups, "t", {}, "Years", "", {}, {}, 1);
  all.logScale = true;
  ASSERT_TRUE(all.buildPlot());
  EXPECT_EQ(all.curves()[0]->dataSize(), 5u);
  EXPECT_TRUE(all.plot()->footer().text().isEmpty());

  // Without the flag every point is drawn, linear axes.
  t_graphwin lin(nullptr, 5, 1, x, ys, "t", {}, "", "", {}, {}, 1);
  ASSERT_TRUE(lin.buildPlot());
  EXPECT_EQ(lin.curves()[0]->dataSize(), 5u);
  EXPECT_TRUE(lin.plot()->footer().text().isEmpty());
  EXPECT_EQ(dynamic_cast<const QwtLogScaleEngine*>(lin.plot()->axisScaleEngine(QwtPlot::xBottom)), nullptr);
}

// A narrow range far from 0 (a semi-major axis of 7,201,550 to 7,201,580 m): every tick label
// of the axis differs, also after a zoom; the titles stay as given.
TEST_F(GraphWin, TickLabelsOfANarrowRangeDiffer) {
  QVector<double> x, y;
  for (int i = 0; i <= 30; ++i) {
    x << 56000.0 + i / 30.0;
    y << 7201550.0 + i;
  }
  const double* ys[] = {y.constData()};
  t_graphwin w(nullptr, x.size(), 1, x.constData(), ys, "LOWDYN.ELE", {}, "Time", "Semimajor Axis", {}, {}, 1);
  showBuilt(w);
  auto labels = [&w](int axis) {
    QStringList out;
    for (double t : w.plot()->axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick))
      out << w.plot()->axisScaleDraw(axis)->label(t).text();
    return out;
  };
  for (int axis : {int(QwtPlot::yLeft), int(QwtPlot::xBottom)}) {
    const QStringList shown = labels(axis);
    SCOPED_TRACE(shown.join(" | ").toStdString());
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
  }
  EXPECT_TRUE(labels(QwtPlot::yLeft).contains("7201560"));
  EXPECT_EQ(w.plot()->axisTitle(QwtPlot::yLeft).text(), "Semimajor Axis");
  EXPECT_EQ(w.plot()->axisTitle(QwtPlot::xBottom).text(), "Time");

  // Zoomed in to about a metre: the labels still differ.
  w.plot()->setAxisScale(QwtPlot::yLeft, 7201560.1, 7201561.3);
  w.plot()->replot();
  const QStringList zoomed = labels(QwtPlot::yLeft);
  SCOPED_TRACE(zoomed.join(" | ").toStdString());
  ASSERT_GE(zoomed.size(), 3);
  EXPECT_EQ(QSet<QString>(zoomed.begin(), zoomed.end()).size(), zoomed.size());
}

TEST_F(GraphWin, ThinningWithoutSetting) {
  QStringList lines;
  for (int i = 0; i < 25000; ++i) lines.append(QString("%1 %1").arg(i));
  const QString f = writeFile("big.res", lines);
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "big", {}, "", "", 0, 0, true, {}, {}, 1);
  EXPECT_LE(w.pointCount(), 10000);
  EXPECT_GT(w.columns().stretch, 0);
  EXPECT_EQ(w.xValues().first(), 0);
  EXPECT_EQ(w.xValues().last(), 24999);
  EXPECT_EQ(t_plotMaxPoints::value(), 10000);
}

TEST_F(GraphWin, PrintsOnAPdfPrinter) {
  const QString f = writeFile("p.res", {"1 2", "2 3", "3 1"});
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "p", {}, "x", "y", 0, 0, true, {}, {}, 0);
  ASSERT_TRUE(w.buildPlot());
  QPrinter printer(QPrinter::ScreenResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = dir.filePath("plot.pdf");
  printer.setOutputFileName(pdf);
  w.printOn(printer);
  QFile out(pdf);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_TRUE(out.read(4) == "%PDF");
  EXPECT_GT(out.size(), 500);
}

TEST_F(GraphWin, ExecRunsUntilNextQuit) {
  const QString f = writeFile("e.res", {"1 2", "2 3"});
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "e", {}, "", "", 0, 0, true, {}, {}, 1);
  bool wasVisible = false;
  bool printDialogSeen = false;
  int step = 0;
  // Polls the modal widgets: the window itself, then the print dialog (cancelled), then the
  // window again, closed with Next/Quit.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (step == 0 && modal == &w) {
      wasVisible = w.isModal();
      step = 1;
      QTimer::singleShot(0, [&] { w.printButton()->click(); });
    } else if (step == 1 && modal != &w) {
      printDialogSeen = true;
      step = 2;
      QMetaObject::invokeMethod(modal, "reject");
    } else if (step == 2 && modal == &w) {
      step = 3;
      w.quitButton()->click();
    }
  });
  poll.start(10);
  EXPECT_EQ(w.exec(), int(QDialog::Rejected));
  EXPECT_TRUE(wasVisible);
  EXPECT_TRUE(printDialogSeen);
  EXPECT_FALSE(w.isVisible());
}

// One record is a point: a curve of one sample has no line to draw, so it gets the symbol of a
// point plot (DIFFEQ with POINTS_TABULAR 1, its value on the left axis and its error on the
// right one).
TEST_F(GraphWin, OneRecordIsDrawnAsAPoint) {
  const QString f = writeFile("one.res", {"        0.5000000000        0.4794255386D+00        0.1110223025D-15"});
  t_graphwin w(nullptr, f, 1, {2, 3}, 1.0, 2, "one", {"value", "error"}, "x", "y", 0, 0, true, {0, 1}, "Error", 1);
  showBuilt(w);
  ASSERT_EQ(w.curves().size(), 2);
  for (QwtPlotCurve* c : w.curves()) {
    ASSERT_EQ(c->dataSize(), 1u);
    ASSERT_NE(c->symbol(), nullptr);
    EXPECT_EQ(c->symbol()->style(), QwtSymbol::Diamond);
  }
  EXPECT_EQ(w.curves()[1]->sample(0), QPointF(0.5, 0.1110223025e-15));
  EXPECT_TRUE(w.notes().isEmpty());
  // Two records draw a line, without symbols.
  const QString two = writeFile("two.res", {"1 2", "2 3"});
  t_graphwin l(nullptr, two, 1, {2}, 1.0, 1, "two", {}, "x", "y", 0, 0, true, {}, {}, 1);
  ASSERT_TRUE(l.buildPlot());
  EXPECT_EQ(l.curves()[0]->symbol(), nullptr);
}

// A file without records is shown with a note that says so: the empty file (no byte at all)
// is named empty, the element file of a body with NREV_ -1 quotes its one line, and the window
// names the file with its folder.
TEST_F(GraphWin, FilesWithoutRecordsSaySo) {
  const QString empty = dir.filePath("EMPTY.RES");
  QFile(empty).open(QIODevice::WriteOnly);
  const QString none = writeFile("VENUS.ELE", {" NO ELEMENTS WRITTEN IN THIS RUN (NREV_VENUS -1)"});
  const struct {
    QString file;
    QStringList notes;
  } cases[] = {
      {empty, {"Empty file: it holds not a single byte, so there is nothing to draw"}},
      {none,
       {"No records: the file holds no line of numbers, only", "\"NO ELEMENTS WRITTEN IN THIS RUN (NREV_VENUS -1)\""}},
  };
  for (const auto& c : cases) {
    t_graphwin w(nullptr, c.file, 1, {2}, 1.0, 1, "t", {}, "Years", "Semimajor Axis", 0, 0, true, {}, {}, 1);
    EXPECT_TRUE(w.hasData());
    EXPECT_EQ(w.windowTitle(), "t - " + c.file);
    showBuilt(w);
    EXPECT_EQ(w.pointCount(), 0);
    EXPECT_EQ(w.notes(), c.notes);
    EXPECT_EQ(w.plot()->footer().text(), c.notes.join('\n'));
  }
}

// Values that are no number (NaN, Infinity, asterisks) or beyond what the axis can draw
// (+-1.7e308) are left out and counted in the note; the rest of the curve is drawn on a finite
// axis, and a curve holding them is drawn where it has values.
TEST_F(GraphWin, ValuesTheAxisCannotDrawAreLeftOutAndCounted) {
  QStringList rows;
  for (int i = 0; i < 20; ++i) {
    QString v = QString::number(std::sin(i * 0.3), 'e', 10);
    if (i == 3) v = "NaN";
    if (i == 5) v = "Infinity";
    if (i == 7) v = "************";
    if (i == 9) v = "0.17D+309";
    if (i == 11) v = "1.7E+308";
    if (i == 13) v = "-1.7D+308";
    rows << QString("%1 %2 %3").arg(i).arg(v).arg(i % 4 == 0 ? "1.7e308" : "2.5");
  }
  const QString f = writeFile("nan.res", rows);
  t_graphwin w(nullptr, f, 1, {2, 3}, 1.0, 2, "nan", {"a", "b"}, "x", "y", 0, 0, false, {}, {}, 1);
  showBuilt(w);
  EXPECT_EQ(w.curves()[0]->dataSize(), 14u);
  EXPECT_EQ(w.curves()[1]->dataSize(), 15u);
  EXPECT_EQ(w.notes(),
            (QStringList{"Not drawn: 3 values that are not a number (NaN, infinite, or asterisks for a value too wide for "
                         "its field)",
                         "Not drawn: 8 values beyond \u00b14.49423e+307, more than an axis can draw"}));
  const QwtScaleDiv& y = w.plot()->axisScaleDiv(QwtPlot::yLeft);
  EXPECT_TRUE(std::isfinite(y.lowerBound()) && std::isfinite(y.upperBound()));
  EXPECT_LE(y.lowerBound(), -0.99);
  EXPECT_GE(y.upperBound(), 2.5);
  EXPECT_LE(y.upperBound(), 10.0);
}

// Two million noisy rows under PLOT_MAXPOINTS: the window draws at most that many points and
// holds at most twice that many rows while reading, yet keeps the largest and smallest value
// of the whole file (a single spike among them), the first and the last row. Its time is
// measured in bench/menu, not here.
TEST_F(GraphWin, TwoMillionNoisyRowsUnderPlotMaxPoints) {
  const int n = 2000000, spike = 1234567;
  const QString f = dir.filePath("big.res");
  {
    QFile out(f);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QByteArray block;
    unsigned state = 7;
    for (int i = 0; i < n; ++i) {
      state = state * 1103515245u + 12345u;
      const int noise = static_cast<int>((state >> 8) % 20001) - 10000;
      block += QByteArray::number(i) + ' ' + (i == spike ? QByteArray("3.5") : QByteArray::number(noise * 1e-4, 'f', 4)) +
               '\n';
      if (block.size() > (1 << 20)) {
        ASSERT_EQ(out.write(block), block.size());
        block.clear();
      }
    }
    ASSERT_EQ(out.write(block), block.size());
  }
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "big", {}, "", "", 0, 0, true, {}, {}, 1);
  const int maxPoints = t_plotMaxPoints::value();
  EXPECT_EQ(w.columns().rows, n);
  EXPECT_LE(w.pointCount(), maxPoints);
  EXPECT_GE(w.pointCount(), maxPoints / 4);
  EXPECT_LE(w.columns().peakRows, 2 * maxPoints);
  EXPECT_EQ(w.xValues().first(), 0);
  EXPECT_EQ(w.xValues().last(), n - 1);
  EXPECT_EQ(*std::max_element(w.yValues()[0].begin(), w.yValues()[0].end()), 3.5);
  EXPECT_TRUE(w.xValues().contains(spike));
  EXPECT_EQ(*std::min_element(w.yValues()[0].begin(), w.yValues()[0].end()), -1.0);
  ASSERT_TRUE(w.buildPlot());
  EXPECT_EQ(static_cast<int>(w.curves()[0]->dataSize()), w.pointCount());
  ASSERT_EQ(w.notes().size(), 1);
  EXPECT_TRUE(w.notes()[0].startsWith(QString("Thinned (PLOT_MAXPOINTS 10000): %1 of 2000000 rows drawn").arg(w.pointCount())))
      << w.notes()[0].toStdString();
}

// Where a value is left out the line stops and starts again after it (as a plotting program
// leaves a gap for a missing value) instead of joining its neighbours over it; a value alone
// between two gaps is still drawn.
TEST_F(GraphWin, ALeftOutValueLeavesAGapInTheLine) {
  const QString f = writeFile("gap.res", {"0 0.5", "1 0.5", "2 0.5", "3 NaN", "4 0.5", "5 0.5", "6 NaN", "7 0.5",
                                          "8 NaN", "9 0.5", "10 0.5"});
  t_graphwin w(nullptr, f, 1, {2}, 1.0, 1, "gap", {}, "x", "y", 0, 0, true, {}, {}, 1);
  showBuilt(w);
  const QImage canvas = w.plot()->canvas()->grab().toImage();
  const QwtScaleMap xm = w.plot()->canvasMap(QwtPlot::xBottom), ym = w.plot()->canvasMap(QwtPlot::yLeft);
  const int row = qRound(ym.transform(0.5));
  auto red = [&](double x) {
    const int column = qRound(xm.transform(x));
    for (int dy = -1; dy <= 1; ++dy) {
      const QColor c = canvas.pixelColor(column, row + dy);
      if (c.red() > 200 && c.green() < 100 && c.blue() < 100) return true;
    }
    return false;
  };
  EXPECT_TRUE(red(1.5));   // joined
  EXPECT_FALSE(red(3.0));  // the gap over the NaN
  EXPECT_TRUE(red(4.5));
  EXPECT_FALSE(red(6.5));
  EXPECT_TRUE(red(7.0));  // the value alone between two gaps
  EXPECT_FALSE(red(7.5));
  EXPECT_TRUE(red(9.5));
  EXPECT_EQ(w.curves()[0]->dataSize(), 8u);
}
