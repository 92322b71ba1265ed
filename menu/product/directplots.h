// Result plots that the product window draws without a dialog: NBODIX's invariants and
// Ljapunov exponents, DIFFEQ's solution and error, and DIFTRK's orbit comparison. Each opens
// its modal graph windows one after the other with PARENT as parent and returns when the last
// one is closed.
#pragma once
#include <QString>

class QWidget;

// Five windows, one per invariant column, against the years.
void plotInvariantsFile(QWidget* parent, const QString& file);
// One window per variation group of the file, logarithmic axes.
void plotVarEqnFile(QWidget* parent, const QString& file);
// Value on the left and sigma on the right axis against time.
void plotResultFile(QWidget* parent, const QString& file);
// X, Y and Z differences against the MJD, drawn as symbols.
void plotComparisonFile(QWidget* parent, const QString& file);
