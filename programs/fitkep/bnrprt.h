// FITKEP first-orbit report and B-value file (BNRPRT).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "bngobs.h"

namespace tl {

// BNRPRT: lists on LUOUT the residuals (arcseconds) of every observation of OBS
// against the two-body orbit of the elements (light time iterated three times),
// with the elements beside the first six rows, and writes the B-value table
// (NB points of BARG, BVAL) to the file of the keyword B_FUNC.  XI, XNODE, PER:
// a negative value is increased by 2 pi (the caller keeps it).  TPER is counted
// from TREF; A is the semi-latus rectum when E = 1.
void BNRPRT(const std::string& TITLE, const FitkepObservations& OBS, int ISYS, double TREF, double GM, double C,
            double A, double E, double& XI, double& XNODE, double& PER, double TPER, int NB,
            const std::vector<double>& BARG, const std::vector<std::array<double, 3>>& BVAL);

}  // namespace tl
