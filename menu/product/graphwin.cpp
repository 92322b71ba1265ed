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
#include <QProgressDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextStream>

#include <qwt_legend.h>
#include <qwt_math.h>
#include <qwt_plot.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_renderer.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_engine.h>
#include <qwt_symbol.h>
#include <qwt_widget_overlay.h>

#include <cmath>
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

// A curve with gaps: after each sample listed in BREAKS the line is not drawn on to the next
// sample, where values between them were left out (not numbers, beyond the axis). A sample
// alone between two gaps is drawn as a dot of the curve's pen.
class t_gapCurve : public QwtPlotCurve {
public:
  explicit t_gapCurve(const QString& title) : QwtPlotCurve(title) {}
  void setBreaks(QVector<int> breaks) { breaks_ = std::move(breaks); }
  void drawSeries(QPainter* painter, const QwtScaleMap& xMap, const QwtScaleMap& yMap, const QRectF& canvasRect,
                  int from, int to) const override {
    if (to < 0) to = static_cast<int>(dataSize()) - 1;
    int start = from;
    auto segment = [&](int first, int last) {
      if (first == last && !symbol() && style() != NoCurve) {
        const QPointF p(xMap.transform(sample(first).x()), yMap.transform(sample(first).y()));
        painter->save();
        painter->setPen(QPen(pen().color(), 3));
        painter->drawPoint(p);
        painter->restore();
        return;
      }
      QwtPlotCurve::drawSeries(painter, xMap, yMap, canvasRect, first, last);
    };
    for (int b : breaks_) {
      if (b < start || b >= to) continue;
      segment(start, b);
      start = b + 1;
    }
    if (start <= to) segment(start, to);
  }

private:
  QVector<int> breaks_;
};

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

void t_graphwin::nameSource(const QString& path) {
  // A plot of a file names the file, with its folder, as well.
  if (!path.isEmpty()) setWindowTitle(windowTitle() + QStringLiteral(" - ") + path);
}

void t_graphwin::load(const QString& fileName, int xColumn, const QVector<int>& yColumns, double yScale,
                      double xMin, double xMax, bool dropMarked, int markColumn) {
  nameSource(expandEnvVars(fileName));
  xMin_ = xMin;
  xMax_ = xMax;
  plotdata::t_columns columns;
  int rc = 1;
  readingWithProgress(parentWidget(), fileName, [&](const std::function<bool(qint64)>& progress) {
    rc = readData(fileName, xColumn, yColumns.mid(0, nCurves_), yScale, xMin, xMax, dropMarked, columns, markColumn,
                  progress);
  });
  if (rc != 0) return;
  data_ = std::move(columns);
  if (data_.cancelled) {
    data_ = plotdata::t_columns();
    data_.cancelled = true;
    return;
  }
  hasData_ = true;
  data_.y.resize(nCurves_);
  // Marks matter only when a row carries one.
  marksApart_ = data_.marked.contains(1);
  if (!marksApart_) data_.marked.clear();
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
    raw_ = true;
    if (nPoints > 0) data_.x = QVector<double>(x, x + nPoints);
    data_.y.resize(nCurves_);
    for (int i = 0; i < nCurves_; ++i) {
      if (nPoints > 0 && y[i]) data_.y[i] = QVector<double>(y[i], y[i] + nPoints);
      else data_.y[i] = QVector<double>(nPoints, 0.0);
    }
  }
}

t_graphwin::t_graphwin(QWidget* parent, plotdata::t_columns data, const QString& source, const QString& title,
                       const QStringList& curveNames, const QString& xTitle, const QString& yTitle, int style)
    : QDialog(parent) {
  setModal(true);
  init(title, data.y.size(), curveNames, xTitle, yTitle, {}, QString(), style);
  nameSource(source);
  data_ = std::move(data);
  hasData_ = true;
  marksApart_ = data_.marked.contains(1);
  if (!marksApart_) data_.marked.clear();
}

void t_graphwin::readingWithProgress(QWidget* parent, const QString& file,
                                     const std::function<void(const std::function<bool(qint64)>&)>& read) {
  t_busyCursor busy;
  QProgressDialog progress(QStringLiteral("Reading ") + file, QStringLiteral("Cancel"), 0, 1000, parent);
  progress.setWindowTitle(QStringLiteral("Plot"));
  progress.setObjectName(QStringLiteral("plotProgress"));
  // Modal, so that it takes the user's Cancel while the reading goes on; shown here after a
  // second of reading, not on the toolkit's guess of the time left.
  progress.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  progress.cancel();  // not shown until a second has passed
  progress.reset();
  const qint64 size = QFileInfo(file).size();
  qint64 blocks = 0;
  QElapsedTimer clock;
  clock.start();
  read([&](qint64 bytes) {
    if (!progress.isVisible()) {
      if (clock.elapsed() < 1000) return true;
      progress.show();
    }
    // A file without a size (a link to a device) moves the bar round.
    const qint64 step = size > 0 ? std::min<qint64>(999, 1 + bytes * 998 / size) : 1 + (++blocks % 998);
    progress.setValue(static_cast<int>(step));
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  });
}

plotdata::t_drawable t_graphwin::drawable(bool logarithmic) {
  return logarithmic ? plotdata::t_drawable::logScale(LOG_MIN, LOG_MAX) : plotdata::t_drawable::linear();
}

void t_graphwin::takeForAxes() {
  // The caller's arrays, or values read for linear axes shown on logarithmic ones, go through
  // the thinning once more, which leaves out what these axes cannot draw; what was left out
  // before stays counted.
  if (!raw_ && data_.logarithmic == logScale) return;
  plotdata::t_reducer reducer(nCurves_, t_plotMaxPoints::value(), drawable(logScale), marksApart_);
  QVector<double> row(nCurves_);
  qint64 before = 0;
  for (int k = 0; k < data_.count(); ++k) {
    for (int i = 0; i < nCurves_; ++i) {
      row[i] = data_.y.at(i).at(k);
      if (!raw_ && std::isnan(row[i])) ++before;
    }
    reducer.add(data_.x.at(k), row.constData(), marksApart_ && data_.marked.at(k) != 0,
                k < data_.gapBefore.size() && data_.gapBefore.at(k) != 0);
  }
  plotdata::t_columns taken = reducer.take();
  if (!raw_) {
    // Rows and facts are those of the file; the values left out before count once.
    taken.notFinite += data_.notFinite - before;
    taken.beyondAxis += data_.beyondAxis;
    taken.rows = data_.rows;
    taken.stretch = std::max(taken.stretch, data_.stretch);
    taken.emptyFile = data_.emptyFile;
    taken.dataLines = data_.dataLines;
    taken.droppedMarked = data_.droppedMarked;
    taken.textLines = data_.textLines;
    taken.firstLineSkipped = data_.firstLineSkipped;
  } else {
    taken.dataLines = taken.rows;
  }
  data_ = std::move(taken);
  raw_ = false;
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
                         double xMin, double xMax, bool dropMarked, plotdata::t_columns& columns, int markColumn,
                         const std::function<bool(qint64)>& progress) {
  columns = plotdata::t_columns();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    plotMessage(QStringLiteral("Cannot open file ") + fileName);
    return 1;
  }
  const plotdata::t_tableSpec spec{xColumn, yColumns, yScale, xMin, xMax, dropMarked, markColumn};
  columns = plotdata::readTable(file, spec, t_plotMaxPoints::value(), drawable(false), progress);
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

  takeForAxes();
  const int n = data_.count();

  // The points of curve I that are drawn: its values that were not left out (NaN); with
  // marks, those of the marked rows (MARKED) or of the others.
  // BREAKS: the samples after which a value of the curve was left out.
  auto samples = [&](int i, bool marked, QVector<double>& xs, QVector<double>& ys, QVector<int>& breaks) {
    for (int k = 0; k < n; ++k) {
      if (marksApart_ && (data_.marked.at(k) != 0) != marked) continue;
      const double y = data_.y.at(i).at(k);
      const bool gap = k < data_.gapBefore.size() && data_.gapBefore.at(k) != 0;
      if (gap && !xs.isEmpty() && (breaks.isEmpty() || breaks.last() != xs.size() - 1)) breaks.append(xs.size() - 1);
      if (std::isnan(y)) {
        if (!xs.isEmpty() && (breaks.isEmpty() || breaks.last() != xs.size() - 1)) breaks.append(xs.size() - 1);
        continue;
      }
      xs.append(data_.x.at(k));
      ys.append(y);
    }
  };
  auto addCurve = [&](int i, bool marked) {
    QString name = i < curveNames_.size() ? curveNames_.at(i) : QString();
    if (marked) name += QStringLiteral(" (marked)");
    auto* curve = new t_gapCurve(name);
    const bool right = hasRightAxis() && rightAxis_.at(i) != 0;
    curve->setAxes(QwtPlot::xBottom, right ? QwtPlot::yRight : QwtPlot::yLeft);
    const QPen pen(curveColor(i), 0, Qt::SolidLine);
    curve->setPen(pen);
    QVector<double> xs, ys;
    QVector<int> breaks;
    samples(i, marked, xs, ys, breaks);
    curve->setBreaks(breaks);
    if (marked) {
      // Marked rows: open circles of the curve's colour, never joined.
      curve->setStyle(QwtPlotCurve::NoCurve);
      curve->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::NoBrush), pen, QSize(8, 8)));
      curve->setLegendAttribute(QwtPlotCurve::LegendShowSymbol, true);  // the legend shows the circle
    } else {
      curve->setStyle(curveStyle(style_));
      // A single point has no line to draw: it is drawn as the symbol of a point plot.
      if (style_ == styleSymbols || xs.size() == 1)
        curve->setSymbol(new QwtSymbol(QwtSymbol::Diamond, QBrush(curveColor(i), Qt::SolidPattern), pen, QSize(6, 6)));
    }
    curve->setSamples(xs, ys);
    curve->attach(plot_);
    curves_.append(curve);
  };
  for (int i = 0; i < nCurves_; ++i) addCurve(i, false);
  if (marksApart_)
    for (int i = 0; i < nCurves_; ++i) addCurve(i, true);

  // What the plot does not show is said below it, not silently dropped: in the window's own
  // font, broken into lines where the window is too narrow for it, so that the whole note is
  // read at every width and font size (a font of its own would be measured in the label's
  // font and cut).
  notes_ = plotdata::noteLines(data_, xTitle_, xMin_, xMax_, t_plotMaxPoints::value(), drawable(logScale));
  if (!notes_.isEmpty()) {
    QwtText footer(notes_.join(QLatin1Char('\n')));
    footer.setRenderFlags(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    plot_->setFooter(footer);
  }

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
  // A margin between the legend (or the right axis) and the window's edge, and below the note,
  // whose last line would otherwise lose its descenders.
  plot_->setContentsMargins(0, 4, 8, QFontMetrics(font()).descent() + 2);
  // The canvas gives way to the outermost tick labels: without an axis beside it, the label
  // at the end of the bottom axis (and at the top of the left one) would reach past the
  // plot's edge and be cut.
  plot_->plotLayout()->setAlignCanvasToScales(true);
  placeChildren();
  plot_->replot();
  return true;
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
