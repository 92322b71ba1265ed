// Continuity of the angular osculating elements from epoch to epoch.
#pragma once

namespace tl {

// Saved state of ADJUST: the previous element set of every object (-777 = none yet).
struct AdjustState {
  static constexpr int MAXPLA = 20;
  bool first = true;
  double twoPi = 0.0;
  double previous[MAXPLA][6] = {};
  void reset() { *this = AdjustState(); }
};
AdjustState& adjustState();

// ADJUST(IOBJ, NOBJ, ELE): keeps the node, the argument of perigee and the sixth
// element (ELE[3..5], radians) of object IOBJ (1..20) continuous: the first set of an
// object is reduced modulo 2 pi (sign kept), every later one is moved by the whole
// turns nearest to the previous set.  ELE[0..2] are not changed.  The first call
// checks NOBJ: more than 20 objects write " SR ADJUST: MAXPLA TOO SMALL" and end the
// run (return code 2).  An object number outside 1..20 in a later call ends the run
// with the same message (no array beyond the table is touched).
void ADJUST(int IOBJ, int NOBJ, double ELE[6]);

}  // namespace tl
