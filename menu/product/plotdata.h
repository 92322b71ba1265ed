// Reading of the result tables that the menu plots: the line filter shared by every result
// plot, the split of a line into white-space separated columns, the values of its fields, the
// choice of the plotted columns within an x range, the values an axis can draw, and the
// thinning that bounds the points drawn and the memory held while a file is read.
// Plain functions on text and numbers: no widgets and no menu configuration involved.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVector>

#include <functional>

class QIODevice;

namespace plotdata {

// Line filter of a result table. LINE is stripped of white space at both ends; it is data when
// its first character is a digit (any character of the number categories), or a '-' followed by one. A line starting with '+', '.'
// or anything else is not. With DROPMARKED a data line holding a '*' anywhere is dropped too
// (marked observations, values too wide for their field). A kept line has every 'd' and 'D'
// replaced by 'e', so that Fortran D exponents read as numbers. Returns false for a dropped
// line; KEPT receives the kept text.
bool filterLine(const QString& line, bool dropMarked, QString& kept);

// The filter applied to every line of LINES, in order.
QStringList filterLines(const QStringList& lines, bool dropMarked);

// Fields of LINE separated by runs of white space (no empty fields).
QStringList splitFields(const QString& line);

// The value of one field's text [BEGIN, END), independent of the locale: a number as written
// (a leading '+' allowed, exponent letter e or E; Fortran's exponent beyond 99 without its
// letter, 0.1234-100, too); NaN for a value that is no number but stands for one ("NaN", or a
// run of asterisks, the value too wide for its field); plus or minus infinity for "Inf",
// "Infinity" and a number beyond the largest double (1e999). Any other text reads as 0.
double numberValue(const char* begin, const char* end);

// Field COLUMN (counted from 1) of FIELDS as numberValue reads it. A column outside the
// fields reads as 0.
double fieldValue(const QStringList& fields, int column);

// The values an axis can draw. Linear: from LOW to HIGH (minus and plus the largest magnitude
// the axis can hold). Logarithmic: above 0, from LOW to HIGH (the logarithmic scale's range).
struct t_drawable {
  bool logarithmic = false;
  double low = -linearLimit();
  double high = linearLimit();

  // The largest magnitude a linear axis draws: a quarter of the largest double. The span of
  // the axis (up to twice the largest magnitude) is rounded out to whole tick steps of up to
  // twice a tenth of it, and a click without a drag widens a value by half of it: both stay
  // finite. Beyond, the axis's scale overflows and nothing of the curve is drawn.
  static double linearLimit();
  static t_drawable linear();
  static t_drawable logScale(double low, double high);
};

// Why a value is not drawn, or drawable.
enum t_valueKind { valueDrawn = 0, valueNotFinite, valueBeyondAxis, valueNotPositive };
t_valueKind classify(double value, const t_drawable& axis);

// Columns chosen from a table: one x array and one y array per curve, all of equal length. A
// value left out of a curve is NaN there (the row is kept for the other curves); a row with
// no value drawn is not kept. With the counts of what was left out and why, the extremes of
// the drawn values (0 when there is none), and the facts of the file read.
struct t_columns {
  QVector<double> x;
  QVector<QVector<double>> y;
  QVector<char> marked;  // per point, non-zero for a marked row; empty when marks are not read
  QVector<char> gapBefore;  // per point, non-zero when rows left out whole lie before it (not
                            // kept when thinned)
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  bool logarithmic = false;  // the values were taken for logarithmic axes

  qint64 rows = 0;         // rows taken (data lines inside the x range), before thinning
  qint64 notFinite = 0;    // values left out: NaN, infinite, asterisks
  qint64 beyondAxis = 0;   // values left out: beyond what the axis draws
  qint64 notPositive = 0;  // values left out on logarithmic axes: 0 or negative
  double notPositiveLow = 0, notPositiveHigh = 0;  // x of the rows with such values
  qint64 stretch = 0;      // thinned: rows per stretch whose extremes are kept; 0: every row kept
  int peakRows = 0;        // the most rows held at once while taking them

  // The file read.
  bool emptyFile = false;  // it holds no byte at all
  qint64 dataLines = 0;    // lines that passed the line filter
  qint64 droppedMarked = 0;  // data lines left out because they hold '*'
  QStringList textLines;   // the first lines (up to three) that are no data, for the note
  bool firstLineSkipped = false;  // the reader passes over the file's first line
  bool cancelled = false;  // reading was stopped by the user

  int count() const { return x.size(); }
  qint64 leftOut() const { return notFinite + beyondAxis + notPositive; }
};

// Takes the rows of a table one by one, leaves out the values the axis cannot draw, and keeps
// at most about MAXPOINTS rows (M) while taking them, so that the memory held stays bounded
// however long the table is. Up to M rows every row is kept. Beyond, the rows are grouped in
// stretches of consecutive rows (a power of two long, doubled as the table grows), and of every
// stretch only the rows holding its smallest and largest x and its smallest and largest value
// of each curve are kept, in their order: for a time series the first, last, lowest and
// highest point of every stretch, so the curve keeps its envelope and every spike; for a curve
// of y against x (an orbital pole) its extremes in both directions. At most M rows are kept
// once M holds two stretches' worth (2(curves + 1) rows per stretch). MAXPOINTS 0 or less:
// every row is kept.
class t_reducer {
public:
  t_reducer(int nCurves, int maxPoints, const t_drawable& axis, bool marks = false);
  // One row: X and one value per curve (Y holds nCurves values), and its mark. A row left out
  // whole (no value drawn), or GAPBEFORE, puts a gap before the next row kept.
  void add(double x, const double* y, bool marked = false, bool gapBefore = false);
  // The rows kept, with the counts; the reducer is empty afterwards.
  t_columns take();
  // The most rows held at any time while taking them.
  int peakRows() const { return peak_; }

private:
  struct t_stretch {
    QVector<qint64> seq;     // per slot: the row's number, -1 while empty
    QVector<double> values;  // per slot: x and the curves' values
    QVector<char> marks;     // per slot
  };
  int slotCount() const { return 2 * (nCurves_ + 1); }
  void count(double x, t_valueKind kind);
  void keepExact(double x, const double* y, bool marked, bool gapBefore);
  void toStretches();
  void addToStretch(t_stretch& s, qint64 seq, const double* row, char mark);
  void mergeInto(t_stretch& into, const t_stretch& later) const;
  void closeStretch();
  t_stretch emptyStretch() const;
  void updatePeak();

  int nCurves_;
  int maxPoints_;
  t_drawable axis_;
  bool marks_;
  t_columns out_;
  bool first_ = true;
  bool gap_ = false;
  qint64 seq_ = 0;
  // Thinning state.
  bool stretched_ = false;
  int maxStretches_ = 0;
  qint64 stretchRows_ = 1;
  qint64 openRows_ = 0;
  QList<t_stretch> closed_;
  t_stretch open_;
  QVector<double> row_;
  int peak_ = 0;
};

// What a table plot takes from each line: the x column and one y column per curve (counted
// from 1), a scale of the y values (exactly 0 counts as 1), the x range (XMIN equal to XMAX:
// no range), whether lines holding '*' are dropped, and the column of a row's mark (0: none).
struct t_tableSpec {
  int xColumn = 1;
  QVector<int> yColumns;
  double yScale = 1.0;
  double xMin = 0, xMax = 0;
  bool dropMarked = true;
  int markColumn = 0;
};

// Calls LINE for every line of DEVICE (without its line end), reading it in blocks so that no
// more than a block and one line are held. PROGRESS (may be empty) is called with the number
// of bytes read after every block; when it returns false reading stops. A line longer than a
// block (no result table has one) is handed on in pieces of a block. Returns false when
// reading was stopped.
bool forEachLine(QIODevice& device, const std::function<void(char* begin, char* end)>& line,
                 const std::function<bool(qint64 bytesRead)>& progress = {});

// Pieces of a line held as bytes, for reading long files quickly.
// BEGIN and END moved past the blanks (space, tab, CR, LF, VT, FF) at both ends.
void stripBlanks(char*& begin, char*& end);
// The line filter's test of a stripped line: it begins with a digit, or with '-' and a digit
// (a digit of any number category, see filterLine).
bool isDataStart(const char* begin, const char* end);
// Keeps the stripped line [BEGIN, END) among the first text lines of OUT (up to three, read
// before the first data line, cut after 160 characters), which the note of a plot without
// records quotes.
void keepTextLine(t_columns& out, const char* begin, const char* end);
// One field of a line: its first byte and the byte after it.
struct t_fieldRange {
  const char* begin;
  const char* end;
};
// The fields of [BEGIN, END) separated by runs of blanks (no empty fields); at most MAX of
// them (0: all).
void splitFieldRanges(const char* begin, const char* end, QVarLengthArray<t_fieldRange, 64>& fields, int max = 0);

// The line [BEGIN, END) of a result table (changed in place: D exponents become e) through
// the line filter into REDUCER: x and the y columns of a data line inside the x range; OUT
// counts the data lines and keeps the first few text lines.
void takeTableLine(char* begin, char* end, const t_tableSpec& spec, t_reducer& reducer, t_columns& out);

// Reads a whole result table from DEVICE through takeTableLine (see forEachLine for
// PROGRESS): the rows kept with the facts of the file.
t_columns readTable(QIODevice& device, const t_tableSpec& spec, int maxPoints, const t_drawable& axis,
                    const std::function<bool(qint64 bytesRead)>& progress = {});

// The columns of LINES (filtered lines, see filterLines) for the curves of YCOLUMNS, every row
// kept, values a linear axis cannot draw left out (see t_tableSpec for the others).
t_columns extractColumns(const QStringList& lines, int xColumn, const QVector<int>& yColumns, double yScale,
                         double xMin, double xMax, int markColumn = 0);

// Whether a row split into FIELDS carries the mark '*' as its field MARKCOLUMN (counted from
// 1): the mark of an observation left out of the fit (marked by the user or outside the
// observation window). A value too wide for its field, written as a run of asterisks, is no
// mark; nor is any other mark letter.
bool isMarkedRow(const QStringList& fields, int markColumn);

// The range of the menu setting PLOT_MAXPOINTS: at least 2 points (a line), at most as many
// as one array of the toolkit holds.
int smallestMaxPoints();
int largestMaxPoints();
// Maximum number of points drawn, from the text of the PLOT_MAXPOINTS setting: a missing or
// empty value, or 0, gives the default 10000; a value within the range is taken; any other
// text (not a whole number, or outside the range) gives the default too and sets BAD.
int maxPointsFromText(const QString& text, bool* bad = nullptr);

// The lines of the note below a plot that say what it does not show: a file that is empty,
// one without records (its first text lines quoted) or without records inside the x range
// (XMIN to XMAX, when they differ), the values left out and why, and a thinning by
// PLOT_MAXPOINTS (MAXPOINTS). XTITLE names the x axis. Empty when the plot shows everything.
QStringList noteLines(const t_columns& c, const QString& xTitle, double xMin, double xMax, int maxPoints,
                      const t_drawable& axis);

// The note of a logarithmic plot on the points it leaves out because they are 0 or negative:
// COUNT of TOTAL points, whose x values (XTITLE) run from LOW to HIGH. Empty when COUNT is 0.
QString notPositiveNote(qint64 count, qint64 total, const QString& xTitle, double low, double high);

// The two ends A and B of an axis interval as the plot shows them after a zoom: ordered
// (smaller first), and an interval of zero width widened by half its value on both sides
// (by 0.5 when the value is 0), as the plotting library of the original window did.
void orderedInterval(double a, double b, double& low, double& high);

// Axis label text: 'g' format with DIGITS significant digits, independent of the locale.
QString axisLabel(double value, int digits = 6);

// Significant digits for the labels of an axis whose major ticks are TICKS: 6, or more (up
// to 17) where two different ticks would otherwise read alike (7201550 and 7201555 both
// "7.20155e+06" with 6 digits, "7201550" and "7201555" with 7).
int axisLabelDigits(const QList<double>& ticks);

}  // namespace plotdata
