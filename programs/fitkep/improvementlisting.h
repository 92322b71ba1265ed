// The results of one FITKEP orbit improvement: the listing on the program output,
// the residual table RESIDU (with its copies on the program output and the console)
// and the element listing ELEFIL, written alike for the two-body improvement and the
// improvement with perturbations from one plain description.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "bngobs.h"

namespace tl {

// The values of an element block that differ between the listing and ELEFIL: the
// semi-major axis A shown, the eccentricity E shown and its deviation ESD.
struct ListedShape {
  double a = 0.0, e = 0.0, eSd = 0.0;
};

// One improvement's results as listed.  Lengths in the orbit's unit (AU or m), angles
// in radians (listed in degrees), TPER in the epoch scale of the observations.
struct ImprovementReport {
  std::string routine;   // the routine named in file-open errors and reports
  std::string title;     // the observation file's title line (80 characters)
  std::string heading;   // "WITHOUT PERTURBATIONS" or "WITH PERTURBATIONS"
  std::string distance;  // RESIDU's label of the distance column: "Cen.Dist." or "Top.Dist."
  bool planet = true;    // AU and days; else metres and seconds
  int nused = 0;         // angles used (two per observation)
  int iterations = 0;    // iterations shown
  // Converged at the noise of the computation (NOISE names it): the largest correction
  // of the last iteration, NOISERATIO times its standard deviation (0: converged by
  // the corrections' bound, or not at all).
  double noiseRatio = 0.0;
  std::string noise;
  double rms = 0.0;      // arcseconds
  double T0 = 0.0;       // reference epoch (MJD) of ELEFIL's epoch line
  // Elements and the standard deviations sd (p, e, i, node, per, T; angles in degrees).
  double p = 0.0, xi = 0.0, xnode = 0.0, per = 0.0, tper = 0.0;
  double sd[6] = {0, 0, 0, 0, 0, 0};
  ListedShape listing, file;  // the listing's and ELEFIL's A and E
  bool aDeviation = false;    // A with its deviation SDA (the state-vector fit)
  double sdA = 0.0;
  bool parabola = false;    // the listing shows the parabola block (p, i, node, per, T)
  bool far = false;         // the listing's blocks in F20.6 for p and A (distant orbits)
  bool fileFar = false;     // ELEFIL: epoch line and the F20.6 block
  bool fileRms = false;     // ELEFIL: the RMS line at its end
  bool hkpq = false;        // the non-singular elements after a distant orbit's block
  double hk[4] = {0, 0, 0, 0}, hkSd[4] = {0, 0, 0, 0};  // h1, k1, h2, k2 and deviations
  std::vector<std::string> held;              // elements kept out of the fit ("E", "PER")
  std::vector<std::string> conditionalOn;     // parameters not determined the deviations assume
  std::vector<std::string> notDetermined;     // parameters the inversion dropped (report)
  std::vector<std::string> withoutDeviation;  // elements listed without a deviation
  // A fit that gave a negative eccentricity EFITTED, listed as the orbit of -E with
  // TPER moved by TPERSHIFT (0: no such note).
  double eFitted = 0.0, tperShift = 0.0;
  // Post-fit residuals (arcseconds) and distances of every observation.
  std::vector<std::array<double, 2>> post;
  std::vector<double> dist;
};

// Writes the listing on LUOUT, the residual table (RESIDU, LUOUT and the console)
// and ELEFIL for the improvement R of the observations OBS.
void writeImprovementResults(const ImprovementReport& r, const FitkepObservations& OBS);

}  // namespace tl
