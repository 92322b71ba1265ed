// Element output of NBODIX: ELEOUT, MEAELE and the element computation that
// tolerates hyperbolic states.
#include <algorithm>
#include <cmath>

#include "adjust.h"
#include "constants.h"
#include "exitrc.h"
#include "fmt.h"
#include "nbodix.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

namespace {

const double kPi = 3.14159265358979323846;
const double kDeg = 180.0 / kPi;

void write(int unit, std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

// A record of an orbit that is not an ellipse: the same columns, marked with '#' in
// the first column so that the menu's plots pass over it.
void writeMarked(int unit, std::string_view layout, const fmt::Values& values) {
  for (auto r : fmt::writeRecords(layout, values)) {
    if (!r.empty()) r[0] = '#';
    writeLine(unit, r);
  }
}

double anint(double x) { return std::round(x); }

// The layout of an osculating record (NBODY > 1) with A and E fitted to their columns.
std::string oscLayout(double a, double e) {
  return "(F20.8," + fittedField(a, 15, 11) + "," + fittedField(e, 15, 11) + ",4F17.6,4D18.10)";
}

void MEAELE(const NbodixOptions& o, double tstart, int ibody, int unit, int nrev, double ttab, const double* osc) {
  NbodixState& s = nbodixState();
  if (s.meaFirst) {
    s.meaFirst = false;
    for (auto& w : s.win) w.newwin = true;
  }
  if (nrev <= 0) return;
  NbodixState::Window& w = s.win[ibody - 1];
  if (w.newwin) {
    w.newwin = false;
    w.tsum = w.cnt = 0;
    for (double& x : w.sums) x = 0;
    const double n = std::sqrt(NBODIX_K2 * (1.0 + s.mass[ibody - 1]) / std::pow(osc[0], 3));
    const double p = 2.0 * kPi / n;
    w.win1 = ttab - o.dtab / 2.0;
    w.win2 = w.win1 + nrev * p;
  }
  if (w.win1 < ttab && ttab < w.win2) {
    w.tsum += ttab;
    w.cnt += 1;
    for (int k = 0; k < 6; ++k) w.sums[k] += osc[k];
    w.sums[6] += std::sin(osc[2]) * std::sin(osc[3]);
    w.sums[7] += -std::sin(osc[2]) * std::cos(osc[3]);
    w.sums[8] += osc[1] * std::cos(osc[3] + osc[4]);
    w.sums[9] += osc[1] * std::sin(osc[3] + osc[4]);
  }
  if (ttab + o.dtab / 2.0 >= w.win2) {
    if (w.cnt == 0) {
      write(UNITNR.LUERR, "(//' SR MEAELE: NUMBER OF OSC ELE=0'//)", {});
      EXITRC(2);
    }
    double m[10];
    for (int k = 0; k < 10; ++k) m[k] = w.sums[k] / w.cnt;
    const double years = nbodixYears(o.iback, tstart, w.tsum / w.cnt);
    write(unit, "(F20.8," + fittedField(m[0], 15, 9) + "," + fittedField(m[1], 15, 9) + ",4F15.4,4D18.10)",
          {years, m[0], m[1], m[2] * kDeg, m[3] * kDeg, m[4] * kDeg, m[5] * kDeg, m[6], m[7], m[8], m[9]});
    w.newwin = true;
  }
}

}  // namespace

std::string fittedField(double x, int width, int decimals) {
  const std::string w = std::to_string(width);
  // Integer digits (with the sign) that fit beside the decimals, the point and a blank.
  const int room = width - decimals - 2;
  const double fast = room > 1 ? std::pow(10.0, room - 1) * 0.9 : 0.0;  // below it, no rounding up reaches the room
  if (std::fabs(x) < fast) return "F" + w + "." + std::to_string(decimals);
  for (int d = decimals; d >= 0; --d) {
    const std::string f = "F" + w + "." + std::to_string(d);
    const std::string text = fmt::write("(" + f + ")", {x});
    if (!text.empty() && text[0] == ' ') return f;
  }
  // A blank, the sign, "0.", the digits and a four-character exponent.
  return "D" + w + "." + std::to_string(std::max(1, std::min(7, width - 8)));
}

bool stateElements(double gm, double t, const double r[3], const double v[3], double ele[6]) {
  const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
  const double rr = norm(r);
  const double v2 = dot(v, v);
  const double hh = norm(h);
  const double rv = dot(r, v);
  const double inva = 2.0 / rr - v2 / gm;
  double ev[3];
  for (int k = 0; k < 3; ++k) ev[k] = ((v2 - gm / rr) * r[k] - rv * v[k]) / gm;
  const double e = norm(ev);
  const double incl = std::atan2(std::hypot(h[0], h[1]), h[2]);
  const double node = (h[0] == 0.0 && h[1] == 0.0) ? 0.0 : std::atan2(h[0], -h[1]);
  // Argument of latitude and true anomaly
  const double cn = std::cos(node), sn = std::sin(node);
  const double x = r[0] * cn + r[1] * sn;
  const double y = (-r[0] * sn + r[1] * cn) * std::cos(incl) + r[2] * std::sin(incl);
  const double u = std::atan2(y, x);
  const double vtrue = std::atan2(rv * hh, hh * hh - gm * rr);
  ele[1] = e;
  ele[2] = incl;
  ele[3] = node;
  ele[4] = u - vtrue;
  if (!(inva > 0.0) || !(e < 1.0)) {
    ele[0] = inva != 0.0 ? 1.0 / inva : 0.0;
    ele[5] = 0.0;
    return false;
  }
  const double a = 1.0 / inva;
  const double ea = std::atan2(rv / std::sqrt(gm * a), 1.0 - rr / a);
  const double m = ea - e * std::sin(ea);
  ele[0] = a;
  ele[5] = t - m / std::sqrt(gm / (a * a * a));
  return true;
}

void ELEOUT(const NbodixOptions& o, double ttab, double tstart, double years, const double* ytab, int ibody,
            std::vector<int>& counter, const std::vector<int>& units, std::vector<double>& osc,
            std::vector<double>& semi) {
  NbodixState& s = nbodixState();
  const int nb = o.nbody;
  const int neq = 3 * (nb + o.nvar);
  const int i = ibody - 1;
  if (s.eleFirst) {
    s.ntest = 0;
    for (int k = 0; k < nb; ++k)
      if (s.mass[k] == 0.0) s.ntest = -1;
  }
  if (o.ieqn == 2 && s.mass[i] == 1.0) return;  // the Sun
  const double mu = NBODIX_K2 * (1.0 + s.mass[i]);
  double r[3], v[3];
  for (int k = 0; k < 3; ++k) {
    r[k] = ytab[3 * i + k];
    v[k] = ytab[neq + 3 * i + k];
  }
  if (o.ieqn == 2) {
    const int sun = nb + s.ntest - 1;
    for (int k = 0; k < 3; ++k) {
      r[k] -= ytab[3 * sun + k];
      v[k] -= ytab[neq + 3 * sun + k];
    }
  }
  if (o.iback == 1)
    for (double& x : v) x = -x;
  // The time since the start, negative in a backward run (whose internal time runs
  // forward with reversed velocities): the perihelion time and DSIGMA refer to it.
  const double t = o.iback == 1 ? tstart - ttab : ttab - tstart;
  double* el = &osc[6 * static_cast<std::size_t>(i)];
  const bool ellipse = stateElements(mu, t, r, v, el);
  // A planet's heliocentric orbit stays an ellipse in every system NBODIX integrates:
  // one that stops being one has been lost by the integration (the step too long for
  // the order).  Told as the test body's is, with its epoch, and again when it is an
  // ellipse once more (up to 20 changes); its records are marked '#'.
  if (s.mass[i] != 0.0 && ellipse == s.planetOff[i]) {
    s.planetOff[i] = !ellipse;
    constexpr int kMaxChanges = 20;
    if (++s.planetChanges <= kMaxChanges) {
      std::string name = o.names[i];
      while (!name.empty() && name.back() == ' ') name.pop_back();
      write(UNITNR.LUERR,
            "(/' ### SR NBODIX: THE ORBIT OF ',A,A/16X,'AT MJD',F16.6,' (',F14.6,' YEARS)'/16X,'A',D13.5,' AU, E',D13.5/"
            "16X,A/16X,A/)",
            {name, std::string(ellipse ? " IS AN ELLIPSE AGAIN" : " IS NO LONGER AN ELLIPSE"),
             nbodixEpoch(o.iback, tstart, ttab), years, el[0], el[1],
             std::string("THE INTEGRATION HAS LOST THE PLANET: USE A SHORTER INITIAL_STEP OR A HIGHER INTEGRATION_ORDER"),
             std::string(s.planetChanges == kMaxChanges ? "THE RUN GOES ON; FURTHER CHANGES ARE NOT REPORTED"
                                                        : "THE RUN GOES ON; ITS RECORDS ARE MARKED '#'")});
    }
  }
  if (s.eleFirst) {
    s.eleFirst = false;
    if (nb == 1) {
      for (int k = 0; k < 6; ++k) s.osc0[k] = el[k];
      s.nn0 = ellipse ? std::sqrt(mu / std::pow(el[0], 3)) : 0.0;
      s.p0 = s.nn0 > 0 ? 2.0 * kPi / s.nn0 : 0.0;
      s.t0 = o.iback == 1 ? -ttab : ttab;
      s.m0 = -s.nn0 * el[5];
      if (o.iback == 1) s.m0 = -s.m0;
      s.osc0[5] = -s.nn0 * el[5];
      write(UNITNR.LUOUT, "(' SEMIMAJOR AXIS   :',F20.6/' ECCENTRICITY     :',F20.10/' REV. TIME (YEARS):',F20.6)",
            {el[0], el[1], s.p0 / 365.25});
    }
    for (int k = 0; k < NBODIX_MAXBODY; ++k) s.suma[k] = s.cnta[k] = s.n0[k] = 0.0;
  }
  const double n = ellipse ? std::sqrt(mu / std::pow(el[0], 3)) : 0.0;
  if (s.n0[i] == 0.0) s.n0[i] = n;
  el[5] = nb > 1 ? (n - s.n0[i]) * t - n * el[5] : -n * el[5];
  if (!ellipse) el[5] = 0.0;
  ADJUST(ibody, nb, el);
  if (ellipse) {
    s.suma[i] += el[0];
    s.cnta[i] += 1;
    semi[i] = s.suma[i] / s.cnta[i];
  }
  const double hx = std::sin(el[2]) * std::sin(el[3]), hy = -std::sin(el[2]) * std::cos(el[3]);
  const double ex = el[1] * std::cos(el[3] + el[4]), ey = el[1] * std::sin(el[3] + el[4]);
  const int nrev = o.nrev[i];
  if (nrev == 0 && nb > 1) {
    if (!s.header[i]) {
      s.header[i] = true;
      write(units[i],
            "('# OSCULATING ELEMENTS',43X,A9,2X,A5/'# ',78('*')/'#',11X,'TIME',13X,'A',14X,'E',16X,'I',12X,"
            "'NODE',8X,'PERIHELION',7X,'DSIGMA',9X,'H_x',15X,'H_y',15X,'E_x',15X,'E_y')",
            {CONSTS.DATE, CONSTS.TIME});
    }
    // A hyperbola has no mean anomaly: DSIGMA of a '#' record is 0 (not the multiple of
    // 360 degrees that keeps the angle continuous).
    const double dsigma = ellipse ? el[5] * kDeg : 0.0;
    const fmt::Values vals{years, el[0], el[1], el[2] * kDeg, el[3] * kDeg, el[4] * kDeg, dsigma, hx, hy, ex, ey};
    const std::string layout = oscLayout(el[0], el[1]);
    if (ellipse) write(units[i], layout, vals);
    else writeMarked(units[i], layout, vals);
  } else if (nrev == 0) {
    // One body: differences to the first epoch's orbit.
    double d[6];
    for (int k = 0; k < 6; ++k) d[k] = el[k] - s.osc0[k];
    for (int k = 2; k < 6; ++k) d[k] -= 2.0 * kPi * anint(d[k] / (2.0 * kPi));
    double rot1[3][3], rot3[3][3], p[3];
    ROTAXS(3, el[3], rot3);
    ROTAXS(1, el[2], rot1);
    MATV3(r, rot3, p);
    MATV3(p, rot1, p);
    const double u = std::atan2(p[1], p[0]);
    const double tp = o.iback == 1 ? -ttab : ttab;
    const double e0 = s.osc0[1];
    double mm = (s.p0 > 0 ? std::fmod(tp, s.p0) : 0.0) - s.t0;
    mm = std::fmod(mm * s.nn0 + s.m0, 2.0 * kPi);
    double ea = mm;
    for (int it = 0; it < 20; ++it) {
      const double de = (mm - ea + e0 * std::sin(ea)) / (1.0 - e0 * std::cos(ea));
      ea += de;
      if (std::fabs(de) < 1e-13) break;
    }
    double vt = 2.0 * std::atan(std::sqrt((1.0 + e0) / (1.0 - e0)) * std::tan(ea / 2.0));
    const double rho = s.osc0[0] * (1.0 - e0) * (1.0 + e0) / (1.0 + e0 * std::cos(vt));
    const double u0 = s.osc0[4] + vt;
    const double dx = p[0] - rho * std::cos(u0), dy = p[1] - rho * std::sin(u0);
    const double du = u - u0 - 2.0 * kPi * anint((u - u0) / (2.0 * kPi));
    if (vt < 0) vt += 2.0 * kPi;
    const fmt::Values vals{years, d[0], d[1], d[2] * kDeg, d[3] * kDeg, d[4] * kDeg, d[5] * kDeg, du * kDeg, dx, dy, vt * kDeg};
    if (ellipse) write(units[i], "(F20.8,10D15.7)", vals);
    else writeMarked(units[i], "(F20.8,10D15.7)", vals);
  } else {
    if (nrev > 0 && !s.header[i]) {
      s.header[i] = true;
      write(units[i],
            "('# OSCULATING ELEMENTS',43X,A9,2X,A5/'# ',78('*')/'#',11X,'TIME',13X,'A',14X,'E',16X,'I',12X,"
            "'NODE',8X,'PERIHELION',7X,'DSIGMA',9X,'H_x',15X,'H_y',15X,'E_x',15X,'E_y')",
            {CONSTS.DATE, CONSTS.TIME});
    }
    // Mean elements need an ellipse; a state that is not one is left out of the means.
    if (ellipse) MEAELE(o, tstart, ibody, nrev > 0 ? units[i] : 0, nrev, ttab, el);
  }
  if (counter[i] != -1) {
    if (counter[i] % o.samp[i] == 0)
      write(units[nb + 1], "(F18.8,3D16.7)", {years, ytab[3 * i], ytab[3 * i + 1], ytab[3 * i + 2]});
    counter[i] += 1;
  }
  if (o.nvar != 0 && ibody == nb) {
    if (o.varsamp > 0 && s.ivarcnt % o.varsamp == 0) {
      fmt::Values vals{years};
      for (int j = 0; j < o.nvar; ++j) {
        vals.add(o.ivare[j]);
        for (int k = 0; k < 3; ++k) vals.add(ytab[3 * nb + 3 * j + k]);
        vals.add(j < static_cast<int>(s.sumln.size()) ? s.sumln[j] : 0.0);
      }
      write(units[nb + 2], "(F20.8,6(I2,4D12.4))", vals);
    }
    s.ivarcnt += 1;
  }
}

}  // namespace tl
