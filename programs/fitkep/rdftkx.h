// FITKEP run options (RDFTKX).
#pragma once

namespace tl {

// Perturbing bodies of the improvement with perturbations (read by its force function).
struct FitkepPlanets {
  int NPLA = 0;                  // minor planet: number of planets in PLALIST
  int PLALIST[9] = {};           // minor planet: planet numbers 1..9; satellite: oblateness, Moon, Sun switches
  void reset() { *this = FitkepPlanets(); }
};
FitkepPlanets& fitkepPlanets();

struct FitkepOptions {
  int mode = 0;                  // 1 minor planet, 2 Earth satellite
  int METHOD = 0;                // 1 circular first orbit, 3 boundary-value first orbit
  int NSELE = 0;                 // 1: listings add the non-singular elements
  int AUTO = 0;                  // 1: answers from the input file
  int AUTOV[5] = {};             // AUTO_FOBS, AUTO_LOBS, AUTO_IMPRV, AUTO_MARKS, AUTO_CIRC
  int CCD_MODE = 0;              // 1: satellite stations from the CCD-software station file
  int ANALYTICAL_NUMERICAL = 0;  // METHOD 3: 1 analytical, 2 numerical
  int PARABOLIC_SOLUTION = 0;    // METHOD 3: switch of the boundary-value method
};

// RDFTKX: reads the options through READKEYS and fills the planet list.  Word
// options compare their first value with one fixed word (case-sensitive); any
// other word selects the alternative.  A missing keyword (reported by READKEYS)
// or an empty value gives 0 for an integer option; a value that is not an
// integer (or lies beyond the range of int) writes " *** SR RDFTKX: INVALID INTEGER VALUE" with the keyword and
// ends the run (return code 2).  CCD_MODE 1 writes "Running in CCD-Software
// controlled mode." on LUOUT.
void RDFTKX(FitkepOptions& options);

}  // namespace tl
