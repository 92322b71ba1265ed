// FITKEP run options (RDFTKX).
#pragma once
#include "opttable.h"
#include <string>
#include <vector>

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

// The option table of FITKEP: check boxes 0/1, observation numbers 0..FITKEP_MAXOBS
// (the observation table's size); PLA_SAT M_PLANET/SATELLITE (any other word: the
// satellite mode, with a warning), CIRC_THREE CIRCULAR_ORBIT/BOUNDARY_VALUE,
// ANALYTICAL_NUMERICAL ANALYTICAL/NUMERICAL.
const OptionTable& fitkepOptionTable();

// RDFTKX: reads the options through READKEYS and fills the planet list.  Each option
// that the run uses is checked when it is read: an integer with CKOPTI against its
// range in the table (an empty value is 0), a choice against its words (exact,
// case-sensitive).  A missing keyword is reported by READKEYS and gives 0 (a choice: its
// second meaning, as any word but the first did).  Every bad value is reported on the message unit (the keyword, the value
// and the range or the choices); after all options are read a bad value ends the run
// with return code 2, before anything is computed or written.  CCD_MODE 1 writes
// "Running in CCD-Software controlled mode." on LUOUT.
void RDFTKX(FitkepOptions& options);

}  // namespace tl
