// WTSTDO: the standard orbit file, one position polynomial per interval of
// STD_LENGTH seconds for every satellite of an arc (unformatted records).
#pragma once
#include <string>
#include <vector>

namespace tl {

// Nodes TAU(m), m = 0..Q, of a standard interval (fractions of STD_LENGTH) at which
// the positions are sampled: the Chebyshev extreme points (1 - cos(m pi/Q))/2, both
// ends included (Q = 0: the start).  The polynomial through them follows a smooth
// orbit nearly as closely as any polynomial of its degree, and amplifies the
// rounding of the positions by less than 3 (equidistant samples: by up to 10**4 at
// degree 20).
std::vector<double> STDNOD(int q);

// STDCHE(Q, F, STRIDE, A): the coefficients A(k), k = 0..Q, of the sum of A(k)
// T_k(2 tau - 1) (Chebyshev polynomials) through the values F(m STRIDE) at the nodes
// STDNOD(Q); exact at these nodes (a discrete cosine sum), so well conditioned at every
// degree.
void STDCHE(int q, const double* f, int stride, double* a);

// STDPOL(Q, F, STRIDE, DROP, C): the same polynomial in powers of tau, the layout of
// the standard orbit file: C(k), k = 0..Q.  Chebyshev terms of the top degrees whose
// sum stays at most DROP are left out (they hold the rounding of F).
void STDPOL(int q, const double* f, int stride, double drop, double* c);

// Saved state of WTSTDO: file flag, the arc of
// the last arc header, and the positions collected for the current interval.
struct WtstdoState {
  static constexpr int MAXSAT = 48;
  static constexpr int MAXCOE = 21;
  bool first = true;
  bool open = false;  // the keyword STDORB named a file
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
//   TEPO[Q+1]  sample epochs (MJD): the interval start + STDNOD(Q) STDLEN
//   POS[3*(Q+1)] positions (m) at them
//   Q     polynomial degree (STD_ORDER, at most 20);  STDLEN interval length (s)
// The first call opens the file of the keyword STDORB (optional) on unit 993 and
// writes the number of arcs.  Per arc: NSAT, NINT, Q, the satellite numbers and
// "KLAVDT-D00"; the first boundary with 2.0; the NINT+1 boundaries.  When the last
// satellite of an interval has been passed (the polynomials of STDPOL, Chebyshev
// terms below 0.1 micrometre dropped): in interval 1 the osculating elements
// (a, e, i, node, perigee, argument of latitude, time of perigee) per satellite;
// the interval start and STDLEN; Q+1 records of the coefficients of degree k of all
// satellites.  With Q = 0 (no velocity) or a zero first position (no orbit of that
// satellite in the interval) the element record is zeros.  Without a file name nothing is written at all (a message once).
void WTSTDO(int nsat, const int* satnum, int narc, int iarc, int nint, const double* tbound, int isat, int intv,
            const double* tepo, const double* pos, int q, double stdlen);

}  // namespace tl
