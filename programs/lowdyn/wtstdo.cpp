#include "wtstdo.h"

#include <cmath>
#include <cstring>

#include "constants.h"
#include "elements.h"
#include "files.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

namespace {

constexpr int LU = 993;

// One unformatted record of 32-bit integers, 64-bit reals and texts, in order.
class Record {
 public:
  Record& i(int v) { return raw(&v, sizeof v); }
  Record& d(double v) { return raw(&v, sizeof v); }
  Record& text(const std::string& s) { return raw(s.data(), s.size()); }
  void write() { FileUnits::instance().writeRecord(LU, bytes_.data(), bytes_.size()); }

 private:
  Record& raw(const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    bytes_.insert(bytes_.end(), c, c + n);
    return *this;
  }
  std::vector<char> bytes_;
};

// Chebyshev terms dropped from the top degree down while their sum stays below this
// (m): they hold the rounding of the positions, not the orbit, and would only
// inflate the power coefficients they turn into.
constexpr double STDDROP = 1.0e-7;
constexpr long double PI_L = 3.141592653589793238462643383279502884L;

}  // namespace

std::vector<double> STDNOD(int q) {
  std::vector<double> tau(static_cast<std::size_t>(q) + 1, 0.0);
  for (int m = 1; m <= q; ++m) tau[m] = m == q ? 1.0 : static_cast<double>(0.5L * (1.0L - std::cos(m * PI_L / q)));
  return tau;
}

void STDCHE(int q, const double* f, int stride, double* a) {
  if (q == 0) {
    a[0] = f[0];
    return;
  }
  // x = 2 tau - 1 = cos(j pi/q) at the node m = q - j.
  for (int k = 0; k <= q; ++k) {
    long double sum = 0;
    for (int j = 0; j <= q; ++j) {
      const long double w = (j == 0 || j == q) ? 0.5L : 1.0L;
      sum += w * f[static_cast<std::ptrdiff_t>(q - j) * stride] * std::cos(static_cast<long double>(j) * k * PI_L / q);
    }
    a[k] = static_cast<double>(sum * 2.0L / q * ((k == 0 || k == q) ? 0.5L : 1.0L));
  }
}

void STDPOL(int q, const double* f, int stride, double drop, double* c) {
  std::vector<double> a(static_cast<std::size_t>(q) + 1);
  STDCHE(q, f, stride, a.data());
  int top = q;
  for (double dropped = 0; top > 0 && dropped + std::fabs(a[top]) <= drop; --top) dropped += std::fabs(a[top]);
  // Powers of tau of T_k(2 tau - 1) by T_(k+1) = 2 (2 tau - 1) T_k - T_(k-1), summed
  // in extended precision.
  std::vector<long double> tkm1(q + 2, 0.0L), tk(q + 2, 0.0L), tkp1(q + 2, 0.0L), sum(q + 1, 0.0L);
  tkm1[0] = 1.0L;
  tk[0] = -1.0L;
  tk[1] = 2.0L;
  sum[0] = a[0];
  for (int k = 1; k <= top; ++k) {
    for (int j = 0; j <= k; ++j) sum[j] += a[k] * tk[j];
    if (k == top) break;
    for (int j = 0; j <= k + 1; ++j)
      tkp1[j] = -2.0L * tk[j] + (j > 0 ? 4.0L * tk[j - 1] : 0.0L) - tkm1[j];
    tkm1.swap(tk);
    tk.swap(tkp1);
  }
  for (int k = 0; k <= q; ++k) c[k] = static_cast<double>(sum[k]);
}

WtstdoState& wtstdoState() {
  static WtstdoState s;
  return s;
}

void WTSTDO(int nsat, const int* satnum, int narc, int iarc, int nint, const double* tbound, int isat, int intv,
            const double* tepo, const double* pos, int q, double stdlen) {
  WtstdoState& s = wtstdoState();
  const int nq = q + 1;
  if (s.first) {
    s.first = false;
    std::string name;
    int irc = 0, iostat = 0;
    GTFLNA(0, "STDORB", name, irc);
    if (irc == 0 && name.find_first_not_of(' ') != std::string::npos) {
      OPNFIL(LU, name, "UNKNOWN", "UNFORMATTED", " ", " ", iostat);
      OPNERR(UNITNR.LUERR, LU, iostat, name, "KURVEX");
      s.open = true;
      Record().i(narc).write();
    } else {
      writeLine(UNITNR.LUERR, "");
      writeLine(UNITNR.LUERR, " ### SR WTSTDO: NO FILE NAME FOR KEYWORD STDORB, STANDARD ORBIT NOT WRITTEN");
      writeLine(UNITNR.LUERR, "");
    }
  }
  if (!s.open) return;
  if (iarc != s.lastArc) {
    s.lastArc = iarc;
    if (isat == 1) {
      Record r;
      r.i(nsat).i(nint).i(q);
      for (int k = 0; k < nsat; ++k) r.i(satnum[k]);
      r.text("KLAVDT-D00").write();
      Record().d(tbound[0]).d(2.0).write();
      for (int j = 0; j <= nint; ++j) Record().d(tbound[j]).write();
    }
  }
  if (static_cast<int>(s.pos.size()) < nsat) s.pos.resize(nsat);
  s.pos[isat - 1].assign(pos, pos + 3 * nq);
  s.epochs.assign(tepo, tepo + nq);
  if (isat != nsat) return;
  // Coefficients C(c, k) of every satellite: the polynomial through the positions at
  // the nodes of STDNOD.
  std::vector<double> coef(static_cast<std::size_t>(nsat) * 3 * nq, 0.0);  // [sat][k][c]
  std::vector<double> c1(nq);
  for (int i = 0; i < nsat; ++i)
    for (int c = 0; c < 3; ++c) {
      STDPOL(q, &s.pos[i][c], 3, STDDROP, c1.data());
      for (int k = 0; k < nq; ++k) coef[(static_cast<std::size_t>(i) * nq + k) * 3 + c] = c1[k];
    }
  if (intv == 1) {
    for (int i = 0; i < nsat; ++i) {
      const double* c0 = &coef[static_cast<std::size_t>(i) * nq * 3];
      if (q == 0 || (c0[0] == 0 && c0[1] == 0 && c0[2] == 0)) {
        // A constant polynomial has no velocity, a satellite without positions in the
        // interval (zero) no orbit: no elements can be formed.
        Record().d(0).d(0).d(0).d(0).d(0).d(0).d(0).write();
        continue;
      }
      double r[3] = {c0[0], c0[1], c0[2]}, v[3];
      for (int c = 0; c < 3; ++c) v[c] = c0[3 + c] / stdlen;
      double a, e, incl, node, per, tper;
      XYZELE(CONSTS.GM, 0.0, r, v, a, e, incl, node, per, tper);
      double r3[3][3], r1[3][3], p[3];
      ROTAXS(3, node, r3);
      ROTAXS(1, incl, r1);
      MATV3(r, r3, p);
      MATV3(p, r1, p);
      Record().d(a).d(e).d(incl).d(node).d(per).d(std::atan2(p[1], p[0])).d(tper).write();
    }
  }
  Record().d(s.epochs[0]).d(stdlen).write();
  for (int k = 0; k < nq; ++k) {
    Record r;
    for (int i = 0; i < nsat; ++i)
      for (int c = 0; c < 3; ++c) r.d(coef[(static_cast<std::size_t>(i) * nq + k) * 3 + c]);
    r.write();
  }
}

}  // namespace tl
