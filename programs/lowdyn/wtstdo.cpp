#include "wtstdo.h"

#include <cmath>
#include <cstring>

#include "constants.h"
#include "elements.h"
#include "files.h"
#include "matutil.h"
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

}  // namespace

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
  if (s.q != q) {
    // Interpolation matrix V(m, k) = (m/q)^k, inverted once per degree.
    s.q = q;
    s.vinv.assign(static_cast<std::size_t>(nq) * nq, 0.0);
    for (int m = 0; m < nq; ++m)
      for (int k = 0; k < nq; ++k) s.vinv[k * nq + m] = (k == 0) ? 1.0 : std::pow(q == 0 ? 0.0 : double(m) / q, k);
    std::vector<int> l(nq), mm(nq);
    double det = 0;
    MATINV(s.vinv.data(), nq, det, l.data(), mm.data());
  }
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
  // Coefficients C(c, k) = sum_m VINV(k, m) pos(c, m) of every satellite.
  std::vector<double> coef(static_cast<std::size_t>(nsat) * 3 * nq, 0.0);  // [sat][k][c]
  for (int i = 0; i < nsat; ++i)
    for (int k = 0; k < nq; ++k)
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int m = 0; m < nq; ++m) sum += s.vinv[m * nq + k] * s.pos[i][3 * m + c];
        coef[(static_cast<std::size_t>(i) * nq + k) * 3 + c] = sum;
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
