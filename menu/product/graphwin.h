// The one plotting window of the menu: a modal dialog with one or more curves y(x), a legend,
// an optional right y axis, zoom by dragging a rectangle, "Zoom Out" and printing. Data come
// from a result table (file name and columns) or from arrays computed by the caller.
#pragma once
#include "plotdata.h"
#include "plotquantities.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QMouseEvent;
class QPrinter;
class QPushButton;
class QwtPlot;
class QwtPlotCurve;
class t_zoomOutline;

class t_graphwin : public QDialog {
  Q_OBJECT

public:
  // Reads the columns of FILENAME at once, under the busy cursor (a modal dialog named
  // "graphwin"). Columns count from 1; one y column per curve. RIGHTAXIS empty: no right axis;
  // otherwise one flag per curve, non-zero for a curve drawn against the right axis. When the
  // file cannot be read ("Cannot open file "), the window holds no data and exec() shows nothing.
  t_graphwin(QWidget* parent, const QString& fileName, int xColumn, const QVector<int>& yColumns, double yScale,
             int nCurves, const QString& title, const QStringList& curveNames, const QString& xTitle,
             const QString& yTitle, double xMin, double xMax, bool dropMarked, const QVector<char>& rightAxis,
             const QString& rightTitle, int style);
  // The same with the columns, names, titles, range and style of SPEC (y scale 1). With a mark
  // column in SPEC the marked rows are drawn apart: for every curve one more curve of the same
  // colour, named after it with " (marked)", with open symbols and no lines.
  t_graphwin(QWidget* parent, const QString& fileName, const QString& title, const t_plotSpec& spec);
  // Plots the caller's arrays (X with NPOINTS values, Y with NCURVES arrays of NPOINTS values);
  // nothing is read, the arrays are copied and stay the caller's. They are thinned and their
  // values the axes cannot draw left out when the plot is built.
  t_graphwin(QWidget* parent, int nPoints, int nCurves, const double* x, const double* const* y,
             const QString& title, const QStringList& curveNames, const QString& xTitle, const QString& yTitle,
             const QVector<char>& rightAxis, const QString& rightTitle, int style);
  // Plots columns the caller read from the file SOURCE (named in the caption) and thinned
  // already (see plotdata::t_reducer), with what was left out and the facts of the file.
  t_graphwin(QWidget* parent, plotdata::t_columns data, const QString& source, const QString& title,
             const QStringList& curveNames, const QString& xTitle, const QString& yTitle, int style);
  ~t_graphwin() override;

  // The result of exec() when the user pressed Escape: a series of plots (the invariants, the
  // variational equations) ends there; "Next/Quit" and closing the window go on to the next.
  static const int stopSeries = 2;

  // Set before exec(): logarithmic x and y axes. Points of 0 or less cannot be drawn on a
  // logarithmic axis and are left out of the plot, and so are values beyond the axis's range;
  // the note below the plot says how many (see plotdata::noteLines).
  bool logScale = false;

  // The values each kind of axis draws: the linear axis up to plotdata's largest magnitude,
  // the logarithmic one over the plotting library's range.
  static plotdata::t_drawable drawable(bool logarithmic);

  // Runs READ, which reads FILE and calls the progress function it is given after every
  // block, under the busy cursor. When reading takes longer than a second a progress window
  // over PARENT shows how far it is; its Cancel makes the progress function return false.
  static void readingWithProgress(QWidget* parent, const QString& file,
                                  const std::function<void(const std::function<bool(qint64)>&)>& read);

  // Line filter of every result plot: the kept lines of FILENAME (see plotdata::filterLine).
  // 0 on success, 1 when the file cannot be opened ("Cannot open file " + name).
  static int readFile(const QString& fileName, QStringList& lines, bool dropMarked);
  // The file read in blocks through the line filter, split into columns, x range applied,
  // values a linear axis cannot draw left out, thinned to PLOT_MAXPOINTS while reading.
  // PROGRESS (may be empty) gets the bytes read after every block and stops reading by
  // returning false (COLUMNS.cancelled). 0 on success, 1 when the file cannot be opened
  // ("Cannot open file " + name; COLUMNS is then empty).
  static int readData(const QString& fileName, int xColumn, const QVector<int>& yColumns, double yScale,
                      double xMin, double xMax, bool dropMarked, plotdata::t_columns& columns,
                      int markColumn = 0, const std::function<bool(qint64)>& progress = {});

  // Builds the plot widget with its curves, axes and legend (the part of exec() before the
  // dialog runs). False when the window holds no data or the plot cannot be created.
  bool buildPlot();
  // Renders the plot on PRINTER with the plotting library's default renderer.
  void printOn(QPrinter& printer);

  bool hasData() const { return hasData_; }
  // Reading was stopped by the user (Cancel of the progress window): no data, nothing shown.
  bool cancelled() const { return data_.cancelled; }
  int pointCount() const { return data_.count(); }
  const QVector<double>& xValues() const { return data_.x; }
  const QVector<QVector<double>>& yValues() const { return data_.y; }
  const plotdata::t_columns& columns() const { return data_; }
  // The lines of the note below the plot (after buildPlot): what the plot does not show.
  const QStringList& notes() const { return notes_; }
  QwtPlot* plot() const { return plot_; }
  const QList<QwtPlotCurve*>& curves() const { return curves_; }
  QPushButton* quitButton() const { return quitButton_; }
  QPushButton* printButton() const { return printButton_; }
  QPushButton* zoomOutButton() const { return zoomOutButton_; }
  bool outlineActive() const;
  QRect outlineRect() const;

public slots:
  // 0 at once without showing anything when the window holds no data; 1 when the plot cannot
  // be created ("Cannot Plot Data"); otherwise the result of the modal dialog.
  int exec() override;
  void slotPrint();
  void slotMousePressed(const QMouseEvent& event);
  void slotMouseReleased(const QMouseEvent& event);
  void slotZoomOut();

protected:
  void resizeEvent(QResizeEvent* event) override;
  // Escape ends the dialog with stopSeries.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void init(const QString& title, int nCurves, const QStringList& curveNames, const QString& xTitle,
            const QString& yTitle, const QVector<char>& rightAxis, const QString& rightTitle, int style);
  void load(const QString& fileName, int xColumn, const QVector<int>& yColumns, double yScale, double xMin,
            double xMax, bool dropMarked, int markColumn);
  void nameSource(const QString& path);
  void takeForAxes();
  void placeChildren();
  bool hasRightAxis() const { return !rightAxis_.isEmpty(); }

  QwtPlot* plot_ = nullptr;
  QPushButton* quitButton_ = nullptr;
  QPushButton* printButton_ = nullptr;
  QPushButton* zoomOutButton_ = nullptr;
  t_zoomOutline* outline_ = nullptr;
  QList<QwtPlotCurve*> curves_;

  QString title_;
  QStringList curveNames_;
  QString xTitle_, yTitle_, rightTitle_;
  int nCurves_ = 0;
  bool hasData_ = false;
  plotdata::t_columns data_;
  bool raw_ = false;       // data_ holds the caller's arrays, not yet taken for the axes
  bool marksApart_ = false;  // marked rows drawn as curves of their own
  double xMin_ = 0, xMax_ = 0;
  QStringList notes_;
  QVector<char> rightAxis_;
  int style_ = styleLines;
  QPoint pressed_;
};
