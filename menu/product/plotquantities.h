// What each result plot of the menu draws: the columns, curve names, titles and style per
// program and chosen quantity, the layout test of LOWDYN's residual file, and the readers of
// NBODIX's variational-equation file and of DIFTRK's comparison table, which compute their
// curves instead of taking columns. Plain data and functions, no widgets.
#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// Curve styles of the graph window (the numbering of the original plotting library).
enum t_curveStyle { styleSymbols = 0, styleLines = 1, styleSticks = 2, styleSteps = 3, styleDots = 4 };

// One plot of a result table through the graph window's file-reading constructor.
struct t_plotSpec {
  int xColumn = 1;
  QString xTitle;
  QVector<int> yColumns;    // one per curve, counted from 1
  QStringList curveNames;   // empty: one unnamed curve, no legend
  QString yTitle;
  int style = styleLines;
  bool dropMarked = true;
  int markColumn = 0;         // > 0: rows whose field of this column is the mark '*' are
                              // drawn apart when they are plotted (dropMarked false)
  double xMin = 0, xMax = 0;  // equal: all points
  QVector<char> rightAxis;    // empty: no right axis; else one flag per curve
  QString rightTitle;
};

namespace plotquantities {

// ---- NBODIX osculating elements (element file of one body) ----
QStringList nbodixItems();
t_plotSpec nbodixSpec(int item);

// ---- SPEKTRO: one time series against frequency (argument 0) or period (1) ----
QStringList spektroArguments();
// SERIES is the spin box value (1 to 10); LOW and HIGH the x range of the enabled fields.
t_plotSpec spektroSpec(int argument, int series, double low, double high);
// A range field's text as a number; an empty or non-numeric field reads as 0.
double rangeValue(const QString& text);

// ---- FITKEP ----
// Residual file: epoch against both residuals; with PLOTMARKED the marked rows are drawn too,
// apart from the others (the mark '*' in the fifth field).
t_plotSpec fitkepResidualSpec(bool plotMarked);
QStringList fitkepBValueItems();
t_plotSpec fitkepBValueSpec(int item);

// ---- LOWDYN ----
// Layout of the residual file from its first line (unfiltered): 8 fields are position
// residuals, 4 fields angle residuals; any other count is no known layout.
enum t_lowdynLayout { lowdynWrong = 0, lowdynPositions = 8, lowdynAngles = 4 };
t_lowdynLayout lowdynResidualLayout(const QString& firstLine);
t_plotSpec lowdynResidualSpec(t_lowdynLayout layout);
QStringList lowdynElementItems();
t_plotSpec lowdynElementSpec(int item);
// Whether LINES (a file's lines, unfiltered) are an element table: every data line holds the
// seven values of an element row (epoch, a, e, i, node, perigee, sixth element). Another text
// file, such as the program output, is not one.
bool isLowdynElementTable(const QStringList& lines);

// ---- STEPRA ----
t_plotSpec stepraHillSpec();
QStringList stepraElementItems();
t_plotSpec stepraElementSpec(int item);

// ---- SPINAX ----
QStringList spinaxResidualItems();
t_plotSpec spinaxResidualSpec(int item);
QStringList spinaxElementItems();
t_plotSpec spinaxElementSpec(int item);

// ---- Direct plots of the product window ----
// The five windows of NBODIX's invariants file, in the order they are shown.
QVector<t_plotSpec> invariantsSpecs();
// DIFFEQ's result file: value (left axis) and its error (right axis) against the argument.
t_plotSpec diffeqResultSpec();

// NBODIX variational equations. LINES are the file's lines after the first, stripped, with
// 'd' and 'D' replaced by 'e' (no line dropped, see varEqnLines).
QStringList varEqnLines(const QStringList& fileLines);
// Number of groups whose element-number field exists in the first kept line (0 when that line
// has fewer than two fields or there is none). Field 1 is the time; group k has the element
// number in field 2+5k, the three components in fields 3+5k..5+5k and the sum in 6+5k.
int varEqnGroupCount(const QStringList& lines);
// Element number of group K in the first kept line, and its name (": Semimajor Axis" ... ):
// empty when the number is not 1 to 6.
int varEqnElement(const QStringList& lines, int group);
QString varEqnElementName(int element);
// Ljapunov exponent of group K for every kept line: (t, L) with
// L = (0.5 ln(x^2 + y^2 + z^2) + s)/t, and L = 0 when t is exactly 0. Missing fields read as 0.
void varEqnCurve(const QStringList& lines, int group, QVector<double>& t, QVector<double>& l);

// DIFTRK comparison table: rows that begin (after stripping) with a bar, white space, digits,
// white space and a bar; cell 2 is the MJD and cell 4 holds X, Y and Z. Missing values read as 0.
struct t_comparison {
  QVector<double> mjd, x, y, z;
};
t_comparison comparisonRows(const QStringList& fileLines);

}  // namespace plotquantities
