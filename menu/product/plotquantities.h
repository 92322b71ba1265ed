// What each result plot of the menu draws: the columns, curve names, titles and style per
// program and chosen quantity, the layout test of LOWDYN's residual file, and the readers of
// NBODIX's variational-equation file and of DIFTRK's comparison table, which compute their
// curves instead of taking columns. Plain data and functions, no widgets.
#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "plotdata.h"

class QIODevice;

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
// The layout of the residual file on DEVICE: from its first line when that is a data line (see
// plotdata::filterLine). A file whose first line is none (an empty file, or the line " NO
// RESIDUALS IN THIS RUN" of a run without residuals) has nothing to draw when no line of it is
// data: it is plotted as positions, and the plot says that it holds no records; with a data
// line after such a first line the file has no known layout.
// PROGRESS as for plotdata::forEachLine; STOPPED (when given) is set when it stopped reading.
t_lowdynLayout lowdynResidualLayout(QIODevice& device, const std::function<bool(qint64)>& progress = {},
                                    bool* stopped = nullptr);
t_plotSpec lowdynResidualSpec(t_lowdynLayout layout);
QStringList lowdynElementItems();
t_plotSpec lowdynElementSpec(int item);
// Whether DEVICE holds an element table: every data line (see plotdata::filterLine) holds the
// seven values of an element row (epoch, a, e, i, node, perigee, sixth element). Another text
// file, such as the program output, is not one; a file without data lines is one (without
// records).
// (PROGRESS and STOPPED as for lowdynResidualLayout.)
bool isLowdynElementTable(QIODevice& device, const std::function<bool(qint64)>& progress = {},
                          bool* stopped = nullptr);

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

// NBODIX variational equations (VAREQN): after the file's first line every line is a record
// (none is left out: an empty line reads as time 0): field 1 is the time in years, then come
// groups of five fields, the element number, the three components of the variation vector and
// the summed logarithm of its growth. The groups are those of the first record (group k has its
// element number in field 2 + 5k); a record with fewer fields reads the missing ones as 0.
struct t_varEqn {
  QVector<int> elements;                // element number of each group, from the first record
  QVector<plotdata::t_columns> groups;  // per group: the exponent (y) against |t| (x), thinned
  bool backward = false;                // the records lie before the start (t < 0), none after
  plotdata::t_columns facts;            // the file's facts (empty, records, first text lines)
};
// Reads DEVICE line by line (see plotdata::forEachLine for PROGRESS), each group's exponents
// kept as plotdata::t_reducer keeps them for MAXPOINTS points on an axis drawing AXIS.
t_varEqn readVarEqn(QIODevice& device, int maxPoints, const plotdata::t_drawable& axis,
                    const std::function<bool(qint64)>& progress = {});
// The Ljapunov exponent of a variation vector (X, Y, Z) whose growth summed S (natural
// logarithm) up to the time T (years): (ln |(X, Y, Z)| + S) / |T|, per year; 0 at T = 0. A
// backward run (T < 0) has the exponent of the span |T| it integrated over, as a forward run.
double ljapunovExponent(double t, double x, double y, double z, double s);
// The element's name after the file name in the title (": Semimajor Axis" ...): empty when the
// number is not 1 to 6.
QString varEqnElementName(int element);
// Axis titles of the exponents of a forward or a BACKWARD run (drawn against |t|).
QString varEqnXTitle(bool backward);
QString varEqnYTitle(bool backward);

// DIFTRK comparison table: rows that begin (after stripping) with a bar, white space, digits,
// white space and a bar; cell 2 is the MJD and cell 4 holds X, Y and Z. Missing values read
// as 0. One row: false when LINE is none.
bool comparisonRow(const QString& line, double& mjd, double xyz[3]);
// The rows of DEVICE (see readVarEqn for the rest): x the MJD, curves X, Y and Z.
plotdata::t_columns readComparison(QIODevice& device, int maxPoints, const plotdata::t_drawable& axis,
                                   const std::function<bool(qint64)>& progress = {});

}  // namespace plotquantities
