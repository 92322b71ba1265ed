// Result plots that the product window draws without a dialog: NBODIX's invariants and
// Ljapunov exponents, DIFFEQ's solution and error, and DIFTRK's orbit comparison. Each opens
// its modal graph windows one after the other with PARENT as parent and returns when the last
// one is closed.
#pragma once
#include "plotdata.h"
#include "plotquantities.h"

#include <QString>

class QWidget;
class t_graphwin;

// Five windows, one per invariant column, against the years.
void plotInvariantsFile(QWidget* parent, const QString& file);
// One window per variation group of the file, logarithmic axes.
void plotVarEqnFile(QWidget* parent, const QString& file);
// Value on the left and sigma on the right axis against time.
void plotResultFile(QWidget* parent, const QString& file);
// X, Y and Z differences against the MJD, drawn as symbols.
void plotComparisonFile(QWidget* parent, const QString& file);

// The window of group GROUP of the variational equations V read from FILE (its exponents are
// moved out of V), logarithmic axes, titled with the file's name and the element's; null
// after "Wrong Element" for an element number that is not 1 to 6. A file without groups
// gives one window that says what the file holds (GROUP 0).
t_graphwin* varEqnWindow(QWidget* parent, const QString& file, plotquantities::t_varEqn& v, int group);
// The window of the comparison ROWS read from FILE.
t_graphwin* comparisonWindow(QWidget* parent, const QString& file, plotdata::t_columns rows);
