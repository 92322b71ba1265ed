#include "graphwin.h"

#include "plotenv.h"
#include "model/menuvars.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextStream>

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_renderer.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_symbol.h>
#include <qwt_widget_overlay.h>

#include <new>

namespace {

// Axis labels in 'g' format with 6 significant digits whatever the locale, or with as many
// more as make the labels of the axis's ticks differ (a narrow range far from 0, as a
// semi-major axis of 7201550 to 7201580 m). The plotting library forgets the cached labels
// whenever the scale changes (zoom, zoom out).
class t_labelDraw : public QwtScaleDraw {
public:
  QwtText label(double value) const override {
    return QwtText(plotdata::axisLabel(value, plotdata::axisLabelDigits(scaleDiv().ticks(QwtScaleDiv::MajorTick))));
  }
};

// Curve style numbers of the window to the plotting library's styles.
QwtPlotCurve::CurveStyle curveStyle(int style) {
  switch (style) {
    case styleSymbols: return QwtPlotCurve::NoCurve;
    case styleSticks: return QwtPlotCurve::Sticks;
    case styleSteps: return QwtPlotCurve::Steps;
    case styleDots: return QwtPlotCurve::Dots;
    default: return QwtPlotCurve::Lines;
  }
}

QColor curveColor(int i) {
  switch (i % 3) {
    case 0: return QColor(255, 0, 0);
    case 1: return QColor(0, 255, 0);
    default: return QColor(0, 0, 255);
  }
}

class t_busyCursor {
public:
  t_busyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~t_busyCursor() { release(); }
  void release() {
    if (active_) QApplication::restoreOverrideCursor();
    active_ = false;
  }

private:
  bool active_ = true;
};

}  // namespace

// The zoom outline: a rectangle from the pressed point to the mouse position, drawn over the
// canvas with a black pen while a mouse button is held.
class t_zoomOutline : public QwtWidgetOverlay {
public:
  explicit t_zoomOutline(QWidget* canvas) : QwtWidgetOverlay(canvas) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMaskMode(QwtWidgetOverlay::MaskHint);
  }
  void start(const QPoint& p) {
    from_ = to_ = p;
    active_ = true;
    updateOverlay();
  }
  void moveTo(const QPoint& p) {
    to_ = p;
    updateOverlay();
  }
  void stop() {
    active_ = false;
    updateOverlay();
  }
  bool active() const { return active_; }
  QRect rect() const { return QRect(from_, to_).normalized(); }

protected:
  void drawOverlay(QPainter* painter) const override {
    if (!active_) return;
    painter->setPen(QPen(Qt::black, 0, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect());
  }
  QRegion maskHint() const override {
    if (!active_) return QRegion();
    return QRegion(rect().adjusted(-1, -1, 2, 2));
  }

private:
  QPoint from_, to_;
  bool active_ = false;
};

t_graphwin::t_graphwin(QWidget* parent, const QString& fileName, int xColumn, const QVector<int>& yColumns,
                       double yScale, int nCurves, const QString& title, const QStringList& curveNames,
                       const QString& xTitle, const QString& yTitle, double xMin, double xMax, bool dropMarked,
                       const QVector<char>& rightAxis, const QString& rightTitle, int style)
    : QDialog(parent) {
  setObjectName(QStringLiteral("graphwin"));
  setModal(true);
  init(title, nCurves, curveNames, xTitle, yTitle, rightAxis, rightTitle, style);
  load(fileName, xColumn, yColumns, yScale, xMin, xMax, dropMarked, 0);
}

t_graphwin::t_graphwin(QWidget* parent, const QString& fileName, const QString& title, const t_plotSpec& spec)
    : QDialog(parent) {
  setObjectName(QStringLiteral("graphwin"));
  setModal(true);
  init(title, spec.yColumns.size(), spec.curveNames, spec.xTitle, spec.yTitle, spec.rightAxis, spec.rightTitle,
       spec.style);
  load(fileName, spec.xColumn, spec.yColumns, 1.0, spec.xMin, spec.xMax, spec.dropMarked,
       spec.dropMarked ? 0 : spec.markColumn);
}

void t_graphwin::load(const QString& fileName, int xColumn, const QVector<int>& yColumns, double yScale,
                      double xMin, double xMax, bool dropMarked, int markColumn) {
  // A plot of a file names the file as well.
  if (!fileName.isEmpty()) setWindowTitle(windowTitle() + QStringLiteral(" - ") + expandEnvVars(fileName));
  t_busyCursor busy;
  plotdata::t_columns columns;
  if (readData(fileName, xColumn, yColumns.mid(0, nCurves_), yScale, xMin, xMax, dropMarked, columns, markColumn) ==
      0) {
    hasData_ = true;
    nPoints_ = columns.count();
    x_ = std::move(columns.x);
    y_ = std::move(columns.y);
    y_.resize(nCurves_);
    for (auto& y : y_) y.resize(nPoints_);
    // Marks matter only when a row carries one.
    if (columns.marked.contains(1)) marked_ = std::move(columns.marked);
  }
}

t_graphwin::t_graphwin(QWidget* parent, int nPoints, int nCurves, const double* x, const double* const* y,
                       const QString& title, const QStringList& curveNames, const QString& xTitle,
                       const QString& yTitle, const QVector<char>& rightAxis, const QString& rightTitle, int style)
    : QDialog(parent) {
  setModal(true);
  init(title, nCurves, curveNames, xTitle, yTitle, rightAxis, rightTitle, style);
  nPoints = std::max(0, nPoints);
  if (nPoints == 0 || (x && (y || nCurves_ == 0))) {
    hasData_ = true;
    nPoints_ = nPoints;
    if (nPoints_ > 0) x_ = QVector<double>(x, x + nPoints_);
    y_.resize(nCurves_);
    for (int i = 0; i < nCurves_; ++i) {
      if (nPoints_ > 0 && y[i]) y_[i] = QVector<double>(y[i], y[i] + nPoints_);
      else y_[i] = QVector<double>(nPoints_, 0.0);
    }
  }
}

void t_graphwin::init(const QString& title, int nCurves, const QStringList& curveNames, const QString& xTitle,
                      const QString& yTitle, const QVector<char>& rightAxis, const QString& rightTitle, int style) {
  title_ = title;
  nCurves_ = std::max(0, nCurves);
  curveNames_ = curveNames.isEmpty() ? QStringList{QString()} : curveNames;
  xTitle_ = xTitle;
  yTitle_ = yTitle;
  rightTitle_ = rightTitle;
  style_ = style;
  if (!rightAxis.isEmpty()) {
    rightAxis_ = rightAxis;
    rightAxis_.resize(nCurves_);
  }

  // The window is named after its plot, not after the program.
  const QString caption = title.simplified();
  setWindowTitle(caption.isEmpty() ? QStringLiteral("Plot") : caption);
  setGeometry(50, 50, 700, 500);
  quitButton_ = new QPushButton(QStringLiteral("Next/Quit"), this);
  printButton_ = new QPushButton(QStringLiteral("Print"), this);
  zoomOutButton_ = new QPushButton(QStringLiteral("Zoom Out"), this);
  zoomOutButton_->setEnabled(false);
  connect(quitButton_, &QPushButton::clicked, this, &QDialog::reject);
  connect(printButton_, &QPushButton::clicked, this, &t_graphwin::slotPrint);
  connect(zoomOutButton_, &QPushButton::clicked, this, &t_graphwin::slotZoomOut);
  placeChildren();
}

t_graphwin::~t_graphwin() {
  delete outline_;
  delete plot_;
}

int t_graphwin::readFile(const QString& fileName, QStringList& lines, bool dropMarked) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    plotMessage(QStringLiteral("Cannot open file ") + fileName);
    return 1;
  }
  lines.clear();
  QTextStream in(&file);
  QString kept;
  while (!in.atEnd())
    if (plotdata::filterLine(in.readLine(), dropMarked, kept)) lines.append(kept);
  return 0;
}

int t_graphwin::readData(const QString& fileName, int xColumn, const QVector<int>& yColumns, double yScale,
                         double xMin, double xMax, bool dropMarked, plotdata::t_columns& columns,
                         int markColumn) {
  columns = plotdata::t_columns();
  QStringList lines;
  if (readFile(fileName, lines, dropMarked) != 0) return 1;
  columns = plotdata::extractColumns(lines, xColumn, yColumns, yScale, xMin, xMax, markColumn);
  plotdata::thinColumns(columns, t_plotMaxPoints::value());
  return 0;
}

bool t_graphwin::buildPlot() {
  if (!hasData_) return false;
  if (plot_) return true;
  t_busyCursor busy;
  try {
    plot_ = new QwtPlot(QwtText(title_), this);
  } catch (const std::bad_alloc&) {
    plot_ = nullptr;
    busy.release();
    plotMessage(QStringLiteral("Cannot Plot Data"));
    return false;
  }

  outline_ = new t_zoomOutline(plot_->canvas());
  plot_->canvas()->installEventFilter(this);

  // The points of curve I that are drawn: on a logarithmic axis values of 0 or less cannot be
  // shown and are left out; with marks, the marked rows (MARKED) or the others.
  const bool apart = !marked_.isEmpty();
  auto samples = [&](int i, bool marked, QVector<double>& xs, QVector<double>& ys) {
    for (int k = 0; k < nPoints_; ++k) {
      if (apart && (marked_.at(k) != 0) != marked) continue;
      if (logScale && !(x_.at(k) > 0.0 && y_.at(i).at(k) > 0.0)) continue;
      xs.append(x_.at(k));
      ys.append(y_.at(i).at(k));
    }
  };
  auto addCurve = [&](int i, bool marked) {
    QString name = i < curveNames_.size() ? curveNames_.at(i) : QString();
    if (marked) name += QStringLiteral(" (marked)");
    auto* curve = new QwtPlotCurve(name);
    const bool right = hasRightAxis() && rightAxis_.at(i) != 0;
    curve->setAxes(QwtPlot::xBottom, right ? QwtPlot::yRight : QwtPlot::yLeft);
    const QPen pen(curveColor(i), 0, Qt::SolidLine);
    curve->setPen(pen);
    if (marked) {
      // Marked rows: open circles of the curve's colour, never joined.
      curve->setStyle(QwtPlotCurve::NoCurve);
      curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::NoBrush), pen, QSize(8, 8)));
      curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);  // the legend shows the circle
    } else {
      curve->setStyle(curveStyle(style_));
      if (style_ == styleSymbols)
        curve->setSymbol(new QwtSymbol(QwtSymbol::Diamond, QBrush(curveColor(i), Qt::SolidPattern), pen, QSize(6, 6)));
    }
    if (logScale || apart) {
      QVector<double> xs, ys;
      samples(i, marked, xs, ys);
      curve->setSamples(xs, ys);
    } else {
      curve->setRawSamples(x_.constData(), y_.at(i).constData(), nPoints_);
    }
    curve->attach(plot_);
    curves_.append(curve);
  };
  for (int i = 0; i < nCurves_; ++i) addCurve(i, false);
  if (logScale) {
    // What the logarithmic axes cannot show is said below the plot, not silently dropped.
    int leftOut = 0;
    double low = 0, high = 0;
    for (int k = 0; k < nPoints_; ++k) {
      bool drawn = x_.at(k) > 0.0;
      for (int i = 0; drawn && i < nCurves_; ++i) drawn = y_.at(i).at(k) > 0.0;
      if (drawn) continue;
      if (leftOut == 0 || x_.at(k) < low) low = x_.at(k);
      if (leftOut == 0 || x_.at(k) > high) high = x_.at(k);
      ++leftOut;
    }
    const QString note = leftOutNote(leftOut, nPoints_, xTitle_, low, high);
    if (!note.isEmpty()) {
      // In the window's own font, broken into lines where the window is too narrow for it:
      // the whole note is read at every width and font size (a font of its own would be
      // measured in the label's font and cut).
      QwtText footer(note);
      footer.setRenderFlags(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
      plot_->setFooter(footer);
    }
  }
  if (apart)
    for (int i = 0; i < nCurves_; ++i) addCurve(i, true);

  plot_->setAxisScaleDraw(QwtPlot::xBottom, new t_labelDraw);
  plot_->setAxisScaleDraw(QwtPlot::yLeft, new t_labelDraw);
  plot_->setAxisTitle(QwtPlot::xBottom, xTitle_);
  plot_->setAxisTitle(QwtPlot::yLeft, yTitle_);
  if (logScale) {
    plot_->setAxisScaleEngine(QwtPlot::xBottom, new QwtLogScaleEngine);
    plot_->setAxisScaleEngine(QwtPlot::yLeft, new QwtLogScaleEngine);
  }
  if (hasRightAxis()) {
    plot_->enableAxis(QwtPlot::yRight, true);
    plot_->setAxisScaleDraw(QwtPlot::yRight, new t_labelDraw);
    plot_->setAxisTitle(QwtPlot::yRight, rightTitle_);
    if (logScale) plot_->setAxisScaleEngine(QwtPlot::yRight, new QwtLogScaleEngine);
  }
  if (!curveNames_.first().isEmpty()) plot_->insertLegend(new QwtLegend);

  plot_->setCanvasBackground(Qt::white);
  // A margin between the legend (or the right axis) and the window's edge.
  plot_->setContentsMargins(0, 4, 8, 0);
  // The canvas gives way to the outermost tick labels: without an axis beside it, the label
  // at the end of the bottom axis (and at the top of the left one) would reach past the
  // plot's edge and be cut.
  plot_->plotLayout()->setAlignCanvasToScales(true);
  placeChildren();
  plot_->replot();
  return true;
}

QString t_graphwin::leftOutNote(int count, int total, const QString& xTitle, double low, double high) {
  if (count <= 0) return QString();
  const QString range = low == high ? QStringLiteral("at ") + plotdata::axisLabel(low)
                                    : QStringLiteral("from ") + plotdata::axisLabel(low) + QStringLiteral(" to ") +
                                          plotdata::axisLabel(high);
  return QStringLiteral("Not drawn (0 or negative, no place on a logarithmic axis): %1 of %2 points, %3 %4")
      .arg(count)
      .arg(total)
      .arg(xTitle.isEmpty() ? QStringLiteral("x") : xTitle, range);
}

int t_graphwin::exec() {
  if (!hasData_) return 0;
  if (!buildPlot()) return 1;
  return QDialog::exec();
}

void t_graphwin::printOn(QPrinter& printer) {
  if (!plot_) return;
  QwtPlotRenderer renderer;
  renderer.renderTo(plot_, printer);
}

void t_graphwin::slotPrint() {
  QPrinter printer(QPrinter::ScreenResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) printOn(printer);
}

void t_graphwin::slotMousePressed(const QMouseEvent& event) { pressed_ = event.pos(); }

void t_graphwin::slotMouseReleased(const QMouseEvent& event) {
  if (!plot_) return;
  const QPoint released = event.pos();
  double low, high;
  auto zoomAxis = [&](int axis, double a, double b) {
    plotdata::orderedInterval(plot_->invTransform(axis, a), plot_->invTransform(axis, b), low, high);
    plot_->setAxisScale(axis, low, high);
  };
  zoomAxis(QwtPlot::xBottom, pressed_.x(), released.x());
  zoomAxis(QwtPlot::yLeft, pressed_.y(), released.y());
  if (hasRightAxis()) zoomAxis(QwtPlot::yRight, pressed_.y(), released.y());
  zoomOutButton_->setEnabled(true);
  plot_->replot();
}

void t_graphwin::slotZoomOut() {
  if (!plot_) return;
  plot_->setAxisAutoScale(QwtPlot::xBottom);
  plot_->setAxisAutoScale(QwtPlot::yLeft);
  if (hasRightAxis()) plot_->setAxisAutoScale(QwtPlot::yRight);
  zoomOutButton_->setEnabled(false);
  plot_->replot();
}

bool t_graphwin::outlineActive() const { return outline_ && outline_->active(); }
QRect t_graphwin::outlineRect() const { return outline_ ? outline_->rect() : QRect(); }

bool t_graphwin::eventFilter(QObject* watched, QEvent* event) {
  if (plot_ && watched == plot_->canvas()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        slotMousePressed(*e);
        outline_->start(e->pos());
        break;
      }
      case QEvent::MouseMove:
        if (outline_->active()) outline_->moveTo(static_cast<QMouseEvent*>(event)->pos());
        break;
      case QEvent::MouseButtonRelease:
        outline_->stop();
        slotMouseReleased(*static_cast<QMouseEvent*>(event));
        break;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void t_graphwin::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    done(stopSeries);
    return;
  }
  QDialog::keyPressEvent(event);
}

void t_graphwin::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  placeChildren();
}

void t_graphwin::placeChildren() {
  const int w = width();
  const int h = height();
  // The button row: 120 by 20 pixels at the menu's usual font, as high and as wide as the
  // captions need at a larger one, so that no caption is cut and the plot ends above it.
  const QFontMetrics fm(font());
  const int rowHeight = qMax(20, fm.height() + 4);
  int buttonWidth = 120;
  for (QPushButton* b : {quitButton_, printButton_, zoomOutButton_})
    if (b) buttonWidth = qMax(buttonWidth, fm.horizontalAdvance(b->text()) + 24);
  if (plot_) plot_->setGeometry(0, 0, w, h - rowHeight);
  int x = 40;
  for (QPushButton* b : {quitButton_, printButton_, zoomOutButton_}) {
    if (b) b->setGeometry(x, h - rowHeight, buttonWidth, rowHeight);
    x += buttonWidth + 10;
  }
}
