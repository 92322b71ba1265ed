// Invariants of the system (INVARI) and close encounters (CONJUN).
#include <cmath>

#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "keys.h"
#include "nbodix.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {

const double kPi = 3.14159265358979323846;

void write(int unit, std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

double longitude(const double* r) {
  double l = std::atan2(r[1], r[0]) * 180.0 / kPi;
  if (l < 0) l += 360.0;
  return l;
}

}  // namespace

SystemInvariants systemInvariants(int ieqn, int nbody, int nvar, const double* ytab) {
  const NbodixState& s = nbodixState();
  const int neq = 3 * (nbody + nvar);
  // The system: the listed bodies, and for the heliocentric equations the Sun at rest
  // at the origin as one more body.
  const int nsys = ieqn == 2 ? nbody : nbody + 1;
  double m[NBODIX_MAXBODY + 1], r[NBODIX_MAXBODY + 1][3], v[NBODIX_MAXBODY + 1][3];
  double mtot = ieqn == 2 ? 0.0 : s.central;
  double rc[3] = {0, 0, 0}, vc[3] = {0, 0, 0};
  for (int i = 0; i < nbody; ++i) {
    m[i] = s.mass[i];
    mtot += m[i];
    for (int k = 0; k < 3; ++k) {
      r[i][k] = ytab[3 * i + k];
      v[i][k] = ytab[neq + 3 * i + k];
      rc[k] += m[i] * r[i][k];
      vc[k] += m[i] * v[i][k];
    }
  }
  if (ieqn != 2) {
    m[nbody] = s.central;
    for (int k = 0; k < 3; ++k) r[nbody][k] = v[nbody][k] = 0.0;
  }
  for (int k = 0; k < 3; ++k) {
    rc[k] /= mtot;
    vc[k] /= mtot;
  }
  for (int i = 0; i < nsys; ++i)
    for (int k = 0; k < 3; ++k) {
      r[i][k] -= rc[k];
      v[i][k] -= vc[k];
    }
  SystemInvariants out;
  double* l = out.l;
  double& e = out.e;
  double& di = out.di;
  for (int i = 0; i < nsys; ++i) {
    l[0] += m[i] * (r[i][1] * v[i][2] - r[i][2] * v[i][1]);
    l[1] += m[i] * (r[i][2] * v[i][0] - r[i][0] * v[i][2]);
    l[2] += m[i] * (r[i][0] * v[i][1] - r[i][1] * v[i][0]);
    e += 0.5 * m[i] * (v[i][0] * v[i][0] + v[i][1] * v[i][1] + v[i][2] * v[i][2]);
    di += m[i] * (r[i][0] * r[i][0] + r[i][1] * r[i][1] + r[i][2] * r[i][2]);
    for (int j = 0; j < i; ++j) {
      if (m[i] == 0.0 || m[j] == 0.0) continue;
      const double d = std::sqrt((r[i][0] - r[j][0]) * (r[i][0] - r[j][0]) + (r[i][1] - r[j][1]) * (r[i][1] - r[j][1]) +
                                 (r[i][2] - r[j][2]) * (r[i][2] - r[j][2]));
      e -= NBODIX_K2 * m[i] * m[j] / d;
    }
  }
  return out;
}

void INVARI(int ieqn, int nbody, int nvar, const double* ytab, double ang[3], double& de, double& di) {
  NbodixState& s = nbodixState();
  const SystemInvariants x = systemInvariants(ieqn, nbody, nvar, ytab);
  const double e = x.e;
  const double* l = x.l;
  di = x.di;
  if (s.etot == 0.0) {
    s.etot = e != 0.0 ? e : 1.0;
    for (int k = 0; k < 3; ++k) s.ltot[k] = l[k] != 0.0 ? l[k] : 1.0;
  }
  // (+ 0.0 keeps an unchanged value from printing as -0.)
  de = (e - s.etot) / s.etot * 1e9 + 0.0;
  for (int k = 0; k < 3; ++k) ang[k] = (l[k] - s.ltot[k]) / s.ltot[k] * 1e9 + 0.0;
}

void CONJUN(double years, int iref, const int* list, int nbody, int neq, const double* ytab,
            const std::vector<double>& osc, int mode, int& nconj, int hist1[360], int hist2[360]) {
  NbodixState& s = nbodixState();
  if (mode == 1) {
    std::vector<std::string> value;
    int irc = 0;
    READKEYS("SPC_EFFECT", value, irc);
    if (irc == 0 && !value.empty() && std::atoi(value[0].c_str()) == 1) {
      closeUnit(UNITNR.LU995);
      std::string name;
      int ios = 0;
      GTFLNA(1, "HISTOG", name, irc);
      OPNFIL(UNITNR.LU995, name, "UNKNOWN", "FORMATTED", "", "", ios);
      OPNERR(UNITNR.LUERR, UNITNR.LU995, ios, name, "NBODIX");
      for (int k = 1; k <= 360; ++k) write(UNITNR.LU995, "(F10.1,2I12)", {k - 0.5, hist1[k - 1], hist2[k - 1]});
      closeUnit(UNITNR.LU995);
    }
    return;
  }
  if (s.conFirst) {
    s.conFirst = false;
    s.itest = s.irefp = 0;
    for (int i = 0; i < nbody; ++i) {
      if (list[i] == 11) s.itest = i + 1;
      if (list[i] == iref) s.irefp = i + 1;
    }
    // Without a test body, or with a reference planet that is not integrated, there is
    // nothing to watch.
    if (s.itest == 0 || s.irefp == 0) {
      s.itest = 0;
      return;
    }
    // The first epoch is its own previous one: its close encounter is listed, no
    // conjunction is counted.
    s.prevYears = years;
    s.prevLonT = longitude(ytab + 3 * (s.itest - 1));
    s.prevLonR = longitude(ytab + 3 * (s.irefp - 1));
  }
  if (s.itest == 0) return;
  const double* rt = ytab + 3 * (s.itest - 1);
  const double* rr = ytab + 3 * (s.irefp - 1);
  const double lt = longitude(rt), lr = longitude(rr);
  const double d = std::sqrt((rt[0] - rr[0]) * (rt[0] - rr[0]) + (rt[1] - rr[1]) * (rt[1] - rr[1]) +
                             (rt[2] - rr[2]) * (rt[2] - rr[2]));
  if (d < 0.2) {
    if (s.nclose == 0)
      write(UNITNR.LUOUT, "(' CLOSE ENCOUNTERS WITH REFERENCE PLANET'/' TIME (YEARS)         DIST (AU)'//)", {});
    s.nclose += 1;
    write(UNITNR.LUOUT, "(F20.6,10X,F20.10)", {years, d});
  }
  auto reduce = [](double x) { return x > 300.0 ? x - 360.0 : (x < -300.0 ? x + 360.0 : x); };
  const double d1 = reduce(s.prevLonT - s.prevLonR), d2 = reduce(lt - lr);
  if (d1 < 0.0 && d2 > 0.0 && std::fabs(d1) < 20.0 && years != s.prevYears) {
    const double tc = s.prevYears - d1 * (years - s.prevYears) / (d2 - d1);
    double ltp = s.prevLonT;
    if (ltp >= lt) ltp -= 360.0;
    const double lc = (ltp + (tc - s.prevYears) * (lt - ltp) / (years - s.prevYears)) * kPi / 180.0;
    const double* ot = &osc[6 * static_cast<std::size_t>(s.itest - 1)];
    const double* orf = &osc[6 * static_cast<std::size_t>(s.irefp - 1)];
    double theta = std::fmod(lc - ot[3] - ot[4], 2.0 * kPi) * 180.0 / kPi;
    if (theta < 0) theta += 360.0;
    double psi = std::fmod(kPi + ot[3] + ot[4] - orf[3] - orf[4], 2.0 * kPi);
    if (psi < 0) psi += 2.0 * kPi;
    nconj += 1;
    const int b1 = static_cast<int>(theta + 1.0), b2 = static_cast<int>(psi * 180.0 / kPi + 1.0);
    if (b1 >= 1 && b1 <= 360) hist1[b1 - 1] += 1;
    if (b2 >= 1 && b2 <= 360) hist2[b2 - 1] += 1;
  }
  s.prevYears = years;
  s.prevLonT = lt;
  s.prevLonR = lr;
  (void)neq;
}

}  // namespace tl
