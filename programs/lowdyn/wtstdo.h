// WTSTDO: the standard orbit file, one position polynomial per interval of
// STD_LENGTH seconds for every satellite of an arc (unformatted records).
#pragma once
#include <string>
#include <vector>

namespace tl {

// Saved state of WTSTDO: file flag, the inverse interpolation matrix, the arc of
// the last arc header, and the positions collected for the current interval.
struct WtstdoState {
  static constexpr int MAXSAT = 48;
  static constexpr int MAXCOE = 21;
  bool first = true;
  bool open = false;  // the keyword STDORB named a file
  int q = -1;
  std::vector<double> vinv;  // (q+1) x (q+1), column-major, VINV(k, m)
  int lastArc = -1;
  std::vector<std::vector<double>> pos;  // per satellite counter: 3 x (q+1) positions
  std::vector<double> epochs;
  void reset() { *this = WtstdoState(); }
};
WtstdoState& wtstdoState();

// WTSTDO(NSAT, SATNUM, NARC, IARC, NINT, TBOUND, ISAT, INTV, TEPO, POS, Q, STDLEN):
//   NSAT, SATNUM  satellites of the run;  NARC number of arcs;  IARC arc index
//   NINT, TBOUND[NINT+1]  the arc's standard intervals and their boundaries (MJD)
//   ISAT  satellite counter (1..NSAT);  INTV interval (1..NINT)
//   TEPO[Q+1]  sample epochs (MJD);  POS[3*(Q+1)] positions (m) at them
//   Q     polynomial degree (STD_ORDER, at most 20);  STDLEN interval length (s)
// The first call opens the file of the keyword STDORB (optional) on unit 993 and
// writes the number of arcs.  Per arc: NSAT, NINT, Q, the satellite numbers and
// "KLAVDT-D00"; the first boundary with 2.0; the NINT+1 boundaries.  When the last
// satellite of an interval has been passed: in interval 1 the osculating elements
// (a, e, i, node, perigee, argument of latitude, time of perigee) per satellite;
// the interval start and STDLEN; Q+1 records of the coefficients of degree k of all
// satellites.  With Q = 0 (no velocity) or a zero first position (no orbit of that
// satellite in the interval) the element record is zeros.  Without a file name nothing is written at all (a message once).
void WTSTDO(int nsat, const int* satnum, int narc, int iarc, int nint, const double* tbound, int isat, int intv,
            const double* tepo, const double* pos, int q, double stdlen);

}  // namespace tl
