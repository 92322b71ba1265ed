// Reading of the result tables that the menu plots: the line filter shared by every result
// plot, the split of a line into white-space separated columns, the choice of the plotted
// columns within an x range, and the thinning that caps the number of points drawn.
// Plain functions on text and numbers: no widgets and no menu configuration involved.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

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

// Field COLUMN (counted from 1) of FIELDS as a double. A column outside the fields, or a text
// that is not a number (also "NaN" and "Inf"), reads as 0. Conversion does not depend on the
// locale.
double fieldValue(const QStringList& fields, int column);

// Columns chosen from filtered lines: one x array and one y array per curve, all of equal
// length, with the extremes of x and of y over all curves together (0 when there is no point).
struct t_columns {
  QVector<double> x;
  QVector<QVector<double>> y;
  QVector<char> marked;  // per point, non-zero for a marked row; empty when marks are not read
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  int count() const { return x.size(); }
};

// For every line of LINES: x = field XCOLUMN; the point is taken when XMIN equals XMAX (no
// range) or XMIN <= x <= XMAX; then every curve gets field YCOLUMNS[i] times YSCALE (a YSCALE
// of exactly 0 counts as 1). With MARKCOLUMN above 0 every point also records whether its
// row is marked (see isMarkedRow).
t_columns extractColumns(const QStringList& lines, int xColumn, const QVector<int>& yColumns, double yScale,
                         double xMin, double xMax, int markColumn = 0);

// Whether a row split into FIELDS carries the mark '*' as its field MARKCOLUMN (counted from
// 1): the mark of an observation left out of the fit (marked by the user or outside the
// observation window). A value too wide for its field, written as a run of asterisks, is no
// mark; nor is any other mark letter.
bool isMarkedRow(const QStringList& fields, int markColumn);

// Maximum number of points before thinning, from the text of the PLOT_MAXPOINTS setting:
// a missing, empty, non-numeric or zero value gives 10000, any other integer is taken as it is
// (below 2 it switches thinning off, see thinColumns).
int maxPointsFromText(const QString& text);

// Thinning to about MAXPOINTS points (M). With more than M points (and M >= 2):
// dx = (xHigh - xLow)/(M - 1), dy = (yHigh - yLow)/(M - 1); the first point is kept and every
// later point whose x differs from the x of the last kept point by more than dx, or whose y of
// any curve differs from that curve's y at the last kept point by more than dy. One pass,
// comparing with the last kept point only. With M below 2 nothing is thinned (a maximum of 1
// would divide by zero). The marks of the kept points are kept with them. Returns true when
// points were dropped.
bool thinColumns(t_columns& columns, int maxPoints);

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
