// MSISE-90 neutral atmosphere: see msise90.h.  Index comments follow the model's
// published arrays (1-based): P(i) is p[i-1], PDL(i,j) is pdl[(j-1)*25 + i-1], ...
#include "msise90.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "units.h"

namespace tl {

namespace {

// Constants of the published model, with the precision it uses.
constexpr double DGTR = 1.74533e-2;  // degrees to radians
constexpr double DR = 1.72142e-2;    // days to radians of the year
constexpr double HR = 0.2618;        // hours to radians
constexpr double SR = 7.2722e-5;     // seconds to radians
constexpr double RGAS = 831.4;       // gas constant
constexpr double ZN2[4] = {72.5, 55.0, 45.0, 32.5};
constexpr double ZN3[5] = {32.5, 20.0, 15.0, 10.0, 0.0};
constexpr double ZMIX = 62.5;
// Altitudes above which the mixing of He, O, N2, O2, Ar, (total), H, N is neglected.
constexpr double ALTL[8] = {200.0, 400.0, 160.0, 200.0, 240.0, 450.0, 320.0, 450.0};
// All switches on: main effects SW and cross terms SWC are 1.
constexpr double SW = 1.0, SWC = 1.0;

inline double sq(double x) { return x * x; }

// Second derivatives of the cubic spline through (X, Y) with the end slopes YP1, YPN
// (slopes of 1e30 or more: natural end).
void spline(const double* x, const double* y, int n, double yp1, double ypn, double* y2) {
  double u[10];
  if (yp1 > 0.99e30) {
    y2[0] = 0.0;
    u[0] = 0.0;
  } else {
    y2[0] = -0.5;
    u[0] = (3.0 / (x[1] - x[0])) * ((y[1] - y[0]) / (x[1] - x[0]) - yp1);
  }
  for (int i = 1; i < n - 1; ++i) {
    const double sig = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
    const double p = sig * y2[i - 1] + 2.0;
    y2[i] = (sig - 1.0) / p;
    u[i] = (6.0 * ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                (x[i + 1] - x[i - 1]) -
            sig * u[i - 1]) /
           p;
  }
  double qn = 0.0, un = 0.0;
  if (ypn <= 0.99e30) {
    qn = 0.5;
    un = (3.0 / (x[n - 1] - x[n - 2])) * (ypn - (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]));
  }
  y2[n - 1] = (un - qn * u[n - 2]) / (qn * y2[n - 2] + 1.0);
  for (int k = n - 2; k >= 0; --k) y2[k] = y2[k] * y2[k + 1] + u[k];
}

// Value of the spline at X.
double splint(const double* xa, const double* ya, const double* y2a, int n, double x) {
  int klo = 0, khi = n - 1;
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (xa[k] > x)
      khi = k;
    else
      klo = k;
  }
  const double h = xa[khi] - xa[klo];
  if (h == 0.0) writeLine(6, " BAD XA INPUT TO SPLINT6");
  const double a = (xa[khi] - x) / h;
  const double b = (x - xa[klo]) / h;
  return a * ya[klo] + b * ya[khi] + ((a * a * a - a) * y2a[klo] + (b * b * b - b) * y2a[khi]) * h * h / 6.0;
}

// Integral of the spline from XA(1) to X.
double splini(const double* xa, const double* ya, const double* y2a, int n, double x) {
  double yi = 0.0;
  int klo = 0, khi = 1;
  while (x > xa[klo] && khi < n) {
    const double xx = khi < n - 1 ? std::min(x, xa[khi]) : x;
    const double h = xa[khi] - xa[klo];
    const double a = (xa[khi] - xx) / h;
    const double b = (xx - xa[klo]) / h;
    const double a2 = a * a, b2 = b * b;
    yi += ((1.0 - a2) * ya[klo] / 2.0 + b2 * ya[khi] / 2.0 +
           ((-(1.0 + a2 * a2) / 4.0 + a2 / 2.0) * y2a[klo] + (b2 * b2 / 4.0 - b2 / 2.0) * y2a[khi]) * h * h /
               6.0) *
          h;
    ++klo;
    ++khi;
  }
  return yi;
}

// DNET6: turbopause correction, the combination of the diffusive density DD and the
// fully mixed density DM with the transition scale ZHM (XMM mixed and XM species
// molecular weights).
double dnet(double dd, double dm, double zhm, double xmm, double xm) {
  const double a = zhm / (xmm - xm);
  if (!(dm > 0.0 && dd > 0.0)) {
    char text[120];
    std::snprintf(text, sizeof text, " DNET6 LOG ERROR %15.7E %15.7E %15.7E", dm, dd, xm);
    writeLine(6, text);
    if (dd == 0.0 && dm == 0.0) dd = 1.0;
    if (dm == 0.0) return dd;
    if (dd == 0.0) return dm;
  }
  const double ylog = a * std::log(dm / dd);
  if (ylog < -10.0) return dd;
  if (ylog > 10.0) return dm;
  return dd * std::pow(1.0 + std::exp(ylog), 1.0 / a);
}

// CCOR6: chemistry/dissociation correction: exp(R/(1 + exp((ALT-ZH)/H1))).
double ccor(double alt, double r, double h1, double zh) {
  const double e = (alt - zh) / h1;
  double c;
  if (e > 70.0)
    c = 0.0;
  else if (e < -70.0)
    c = r;
  else
    c = r / (1.0 + std::exp(e));
  return std::exp(c);
}

}  // namespace

void Msise90::GLATF6(double lat) {
  const double c2 = std::cos(2.0 * DGTR * lat);
  gsurf_ = 980.616 * (1.0 - 0.0026373 * c2);
  re_ = 2.0 * gsurf_ / (3.085462e-6 + 2.27e-9 * c2) * 1.0e-5;
}

const Msise90::PhaseSet& Msise90::phases(const double* p, PhaseUse use) const {
  for (const PhaseSet& set : phaseSets_)
    if (set.p == p) return set;
  // Phases (1-based parameter numbers) and their angular rates.
  struct Phase {
    int index;
    double rate;
  };
  static constexpr Phase GLOBE_PHASES[10] = {{14, DR}, {18, 2.0 * DR}, {32, DR}, {39, 2.0 * DR}, {125, HR},
                                             {72, SR}, {80, SR},       {64, DGTR}, {119, DGTR}, {76, SR}};
  static constexpr Phase LOWER_PHASES[8] = {{14, DR}, {18, 2.0 * DR}, {32, DR}, {39, 2.0 * DR},
                                            {82, DR}, {87, 2.0 * DR}, {85, DR}, {89, 2.0 * DR}};
  PhaseSet set;
  set.p = p;
  const Phase* list = use == GLOBE ? GLOBE_PHASES : LOWER_PHASES;
  const int n = use == GLOBE ? 10 : 8;
  for (int k = 0; k < n; ++k) {
    set.c[k] = std::cos(list[k].rate * p[list[k].index - 1]);
    set.s[k] = std::sin(list[k].rate * p[list[k].index - 1]);
  }
  phaseSets_.push_back(set);
  return phaseSets_.back();
}

void Msise90::setGeometry(double yrd, double sec, double lat, double lon, double tloc) {
  const int iyr = static_cast<int>(yrd / 1000.0);
  day_ = yrd - iyr * 1000.0;
  sec_ = sec;
  tloc_ = tloc;
  xlong_ = lon;
  // Legendre functions of the latitude.
  const double c = std::sin(lat * DGTR), s = std::cos(lat * DGTR);
  const double c2 = c * c, c4 = c2 * c2, s2 = s * s;
  double(&g)[9][4] = plg_;
  g[1][0] = c;
  g[2][0] = 0.5 * (3.0 * c2 - 1.0);
  g[3][0] = 0.5 * (5.0 * c * c2 - 3.0 * c);
  g[4][0] = (35.0 * c4 - 30.0 * c2 + 3.0) / 8.0;
  g[5][0] = (63.0 * c2 * c2 * c - 70.0 * c2 * c + 15.0 * c) / 8.0;
  g[6][0] = (11.0 * c * g[5][0] - 5.0 * g[4][0]) / 6.0;
  g[1][1] = s;
  g[2][1] = 3.0 * c * s;
  g[3][1] = 1.5 * (5.0 * c2 - 1.0) * s;
  g[4][1] = 2.5 * (7.0 * c2 * c - 3.0 * c) * s;
  g[5][1] = 1.875 * (21.0 * c4 - 14.0 * c2 + 1.0) * s;
  g[6][1] = (11.0 * c * g[5][1] - 6.0 * g[4][1]) / 5.0;
  g[2][2] = 3.0 * s2;
  g[3][2] = 15.0 * s2 * c;
  g[4][2] = 7.5 * (7.0 * c2 - 1.0) * s2;
  g[5][2] = 3.0 * c * g[4][2] - 2.0 * g[3][2];
  g[6][2] = (11.0 * c * g[5][2] - 7.0 * g[4][2]) / 4.0;
  g[7][2] = (13.0 * c * g[6][2] - 8.0 * g[5][2]) / 5.0;
  g[3][3] = 15.0 * s2 * s;
  g[4][3] = 105.0 * s2 * s * c;
  g[5][3] = (9.0 * c * g[4][3] - 7.0 * g[3][3]) / 2.0;
  g[6][3] = (11.0 * c * g[5][3] - 8.0 * g[4][3]) / 3.0;
  // Local time.
  stloc_ = std::sin(HR * tloc);
  ctloc_ = std::cos(HR * tloc);
  s2tloc_ = std::sin(2.0 * HR * tloc);
  c2tloc_ = std::cos(2.0 * HR * tloc);
  s3tloc_ = std::sin(3.0 * HR * tloc);
  c3tloc_ = std::cos(3.0 * HR * tloc);
  clong_ = std::cos(DGTR * lon);
  slong_ = std::sin(DGTR * lon);
  cday_ = std::cos(DR * day_);
  sday_ = std::sin(DR * day_);
  c2day_ = std::cos(2.0 * DR * day_);
  s2day_ = std::sin(2.0 * DR * day_);
  csec_ = std::cos(SR * sec);
  ssec_ = std::sin(SR * sec);
  cutl_ = std::cos(SR * sec + 2.0 * DGTR * lon);
  sutl_ = std::sin(SR * sec + 2.0 * DGTR * lon);
}

double Msise90::GLOBE6(double f107a, double f107, const double ap[7], const double* p) {
  const double lon = xlong_;
  auto P = [p](int i) { return p[i - 1]; };
  auto PLG = [this](int i, int j) { return plg_[i - 1][j - 1]; };
  double t[15] = {};
  const PhaseSet& ph = phases(p, GLOBE);
  const double cd14 = ph.annual(0, *this);
  const double cd18 = ph.semiannual(1, *this);
  const double cd32 = ph.annual(2, *this);
  const double cd39 = ph.semiannual(3, *this);
  // F10.7 effect.
  df_ = f107 - f107a;
  dfa_ = f107a - 150.0;
  t[1] = P(20) * df_ + P(21) * df_ * df_ + P(22) * dfa_ + P(30) * sq(dfa_);
  const double f1 = 1.0 + (P(48) * dfa_ + P(20) * df_ + P(21) * df_ * df_) * SWC;
  const double f2 = 1.0 + (P(50) * dfa_ + P(20) * df_ + P(21) * df_ * df_) * SWC;
  // Time independent.
  t[2] = (P(2) * PLG(3, 1) + P(3) * PLG(5, 1) + P(23) * PLG(7, 1)) + (P(15) * PLG(3, 1)) * dfa_ * SWC +
         P(27) * PLG(2, 1);
  // Symmetrical annual and semiannual.
  t[3] = P(19) * cd32;
  t[4] = (P(16) + P(17) * PLG(3, 1)) * cd18;
  // Asymmetrical annual and semiannual.
  t[5] = f1 * (P(10) * PLG(2, 1) + P(11) * PLG(4, 1)) * cd14;
  t[6] = P(38) * PLG(2, 1) * cd39;
  // Diurnal.
  {
    const double t71 = (P(12) * PLG(3, 2)) * cd14 * SWC;
    const double t72 = (P(13) * PLG(3, 2)) * cd14 * SWC;
    t[7] = f2 * ((P(4) * PLG(2, 2) + P(5) * PLG(4, 2) + P(28) * PLG(6, 2) + t71) * ctloc_ +
                 (P(7) * PLG(2, 2) + P(8) * PLG(4, 2) + P(29) * PLG(6, 2) + t72) * stloc_);
  }
  // Semidiurnal.
  {
    const double t81 = (P(24) * PLG(4, 3) + P(36) * PLG(6, 3)) * cd14 * SWC;
    const double t82 = (P(34) * PLG(4, 3) + P(37) * PLG(6, 3)) * cd14 * SWC;
    t[8] = f2 * ((P(6) * PLG(3, 3) + P(42) * PLG(5, 3) + t81) * c2tloc_ +
                 (P(9) * PLG(3, 3) + P(43) * PLG(5, 3) + t82) * s2tloc_);
  }
  // Terdiurnal.
  t[14] = f2 * ((P(40) * PLG(4, 4) + (P(94) * PLG(5, 4) + P(47) * PLG(7, 4)) * cd14 * SWC) * s3tloc_ +
                (P(41) * PLG(4, 4) + (P(95) * PLG(5, 4) + P(49) * PLG(7, 4)) * cd14 * SWC) * c3tloc_);
  // Magnetic activity from the daily Ap.
  apd_ = ap[0] - 4.0;
  double p44 = P(44);
  const double p45 = P(45);
  if (p44 < 0.0) p44 = 1.0e-5;
  apdf_ = apd_ + (p45 - 1.0) * (apd_ + (std::exp(-p44 * apd_) - 1.0) / p44);
  t[9] = apdf_ * (P(33) + P(46) * PLG(3, 1) + P(35) * PLG(5, 1) +
                  (P(101) * PLG(2, 1) + P(102) * PLG(4, 1) + P(103) * PLG(6, 1)) * cd14 * SWC +
                  (P(122) * PLG(2, 2) + P(123) * PLG(4, 2) + P(124) * PLG(6, 2)) * SWC *
                      ph.localTime(4, *this));
  if (lon > -1000.0) {
    // Longitudinal.
    t[11] = (1.0 + P(81) * dfa_ * SWC) *
            ((P(65) * PLG(3, 2) + P(66) * PLG(5, 2) + P(67) * PLG(7, 2) + P(104) * PLG(2, 2) +
              P(105) * PLG(4, 2) + P(106) * PLG(6, 2) +
              SWC * (P(110) * PLG(2, 2) + P(111) * PLG(4, 2) + P(112) * PLG(6, 2)) * cd14) *
                 clong_ +
             (P(91) * PLG(3, 2) + P(92) * PLG(5, 2) + P(93) * PLG(7, 2) + P(107) * PLG(2, 2) +
              P(108) * PLG(4, 2) + P(109) * PLG(6, 2) +
              SWC * (P(113) * PLG(2, 2) + P(114) * PLG(4, 2) + P(115) * PLG(6, 2)) * cd14) *
                 slong_);
    // Universal time and mixed UT/longitude.
    t[12] = (1.0 + P(96) * PLG(2, 1)) * (1.0 + P(82) * dfa_ * SWC) * (1.0 + P(120) * PLG(2, 1) * SWC * cd14) *
            ((P(69) * PLG(2, 1) + P(70) * PLG(4, 1) + P(71) * PLG(6, 1)) * ph.universalTime(5, *this));
    t[12] += SWC * (P(77) * PLG(4, 3) + P(78) * PLG(6, 3) + P(79) * PLG(8, 3)) *
             ph.utLongitude(6, *this) * (1.0 + P(138) * dfa_ * SWC);
    // UT/longitude magnetic activity.
    t[13] = apdf_ * SWC * (1.0 + P(121) * PLG(2, 1)) *
                ((P(61) * PLG(3, 2) + P(62) * PLG(5, 2) + P(63) * PLG(7, 2)) * ph.longitude(7, *this)) +
            apdf_ * SWC * SWC * (P(116) * PLG(2, 2) + P(117) * PLG(4, 2) + P(118) * PLG(6, 2)) * cd14 *
                ph.longitude(8, *this) +
            apdf_ * SWC * (P(84) * PLG(2, 1) + P(85) * PLG(4, 1) + P(86) * PLG(6, 1)) *
                ph.universalTime(9, *this);
  }
  double tinf = P(31);
  for (int i = 1; i <= 14; ++i) tinf += std::abs(SW) * t[i];
  return tinf;
}

double Msise90::GLOB6S(const double* p) const {
  auto P = [p](int i) { return p[i - 1]; };
  auto PLG = [this](int i, int j) { return plg_[i - 1][j - 1]; };
  double t[15] = {};
  const PhaseSet& ph = phases(p, LOWER);
  const double cd14 = ph.annual(0, *this);
  const double cd18 = ph.semiannual(1, *this);
  const double cd32 = ph.annual(2, *this);
  const double cd39 = ph.semiannual(3, *this);
  t[1] = P(22) * dfa_;
  t[2] = P(2) * PLG(3, 1) + P(3) * PLG(5, 1) + P(23) * PLG(7, 1) + P(27) * PLG(2, 1) + P(28) * PLG(4, 1) +
         P(29) * PLG(6, 1);
  t[3] = (P(19) + P(48) * PLG(3, 1) + P(30) * PLG(5, 1)) * cd32;
  t[4] = (P(16) + P(17) * PLG(3, 1) + P(31) * PLG(5, 1)) * cd18;
  t[5] = (P(10) * PLG(2, 1) + P(11) * PLG(4, 1) + P(36) * PLG(6, 1)) * cd14;
  t[6] = (P(38) * PLG(2, 1)) * cd39;
  {
    const double t71 = P(12) * PLG(3, 2) * cd14 * SWC;
    const double t72 = P(13) * PLG(3, 2) * cd14 * SWC;
    t[7] = (P(4) * PLG(2, 2) + P(5) * PLG(4, 2) + t71) * ctloc_ + (P(7) * PLG(2, 2) + P(8) * PLG(4, 2) + t72) * stloc_;
  }
  {
    const double t81 = (P(24) * PLG(4, 3) + P(47) * PLG(6, 3)) * cd14 * SWC;
    const double t82 = (P(34) * PLG(4, 3) + P(49) * PLG(6, 3)) * cd14 * SWC;
    t[8] = (P(6) * PLG(3, 3) + P(42) * PLG(5, 3) + t81) * c2tloc_ + (P(9) * PLG(3, 3) + P(43) * PLG(5, 3) + t82) * s2tloc_;
  }
  t[14] = P(40) * PLG(4, 4) * s3tloc_ + P(41) * PLG(4, 4) * c3tloc_;
  t[9] = apdf_ * (P(33) + P(46) * PLG(3, 1) * SWC);
  if (xlong_ > -1000.0) {
    t[11] = (1.0 + PLG(2, 1) * (P(81) * SWC * ph.annual(4, *this) +
                                P(86) * SWC * ph.semiannual(5, *this)) +
             P(84) * SWC * ph.annual(6, *this) + P(88) * SWC * ph.semiannual(7, *this)) *
            ((P(65) * PLG(3, 2) + P(66) * PLG(5, 2) + P(67) * PLG(7, 2) + P(75) * PLG(2, 2) + P(76) * PLG(4, 2) +
              P(77) * PLG(6, 2)) *
                 clong_ +
             (P(91) * PLG(3, 2) + P(92) * PLG(5, 2) + P(93) * PLG(7, 2) + P(78) * PLG(2, 2) + P(79) * PLG(4, 2) +
              P(80) * PLG(6, 2)) *
                 slong_);
  }
  double tt = 0.0;
  for (int i = 1; i <= 14; ++i) tt += std::abs(SW) * t[i];
  return tt;
}

double Msise90::DENSU6(double alt, double dlb, double tinf, double tlb, double xm, double alpha, double& tz,
                       double zlb, double s2) {
  const double re = re_;
  auto zeta = [re](double zz, double zl) { return (zz - zl) * (re + zl) / (re + zz); };
  const int mn = 5;
  const double za = zn1_[0];
  double z = std::max(alt, za);
  const double zg2 = zeta(z, zlb);
  // Bates temperature.
  const double tt = tinf - (tinf - tlb) * std::exp(-s2 * zg2);
  const double ta = tt;
  tz = tt;
  double densu = tz;
  double xs[5], ys[5], y2out[5], x = 0.0, z1 = 0.0, t1 = 0.0, zgdif = 1.0;
  if (alt < za) {
    // Temperature below ZA: spline of 1/T in geopotential height through the nodes,
    // joined to the Bates profile at ZA with its gradient.
    const double dta = (tinf - ta) * s2 * sq((re + zlb) / (re + za));
    tgn1_[0] = dta;
    tn1_[0] = ta;
    z = std::max(alt, zn1_[mn - 1]);
    z1 = zn1_[0];
    const double z2 = zn1_[mn - 1];
    t1 = tn1_[0];
    const double t2 = tn1_[mn - 1];
    const double zg = zeta(z, z1);
    zgdif = zeta(z2, z1);
    for (int k = 0; k < mn; ++k) {
      xs[k] = zeta(zn1_[k], z1) / zgdif;
      ys[k] = 1.0 / tn1_[k];
    }
    const double yd1 = -tgn1_[0] / (t1 * t1) * zgdif;
    const double yd2 = -tgn1_[1] / (t2 * t2) * zgdif * sq((re + z2) / (re + z1));
    spline(xs, ys, mn, yd1, yd2, y2out);
    x = zg / zgdif;
    tz = 1.0 / splint(xs, ys, y2out, mn, x);
    densu = tz;
  }
  if (xm == 0.0) return densu;
  // Density above ZA.
  double glb = gsurf_ / sq(1.0 + zlb / re);
  const double gamma = xm * glb / (s2 * RGAS * tinf);
  double expl = std::exp(-s2 * gamma * zg2);
  if (expl > 50.0 || tt <= 0.0) expl = 50.0;
  densu = dlb * std::pow(tlb / tt, 1.0 + alpha + gamma) * expl;
  if (alt >= za) return densu;
  // Density below ZA: integral of the spline temperatures.
  glb = gsurf_ / sq(1.0 + z1 / re);
  const double gamm = xm * glb * zgdif / RGAS;
  const double yi = splini(xs, ys, y2out, mn, x);
  expl = gamm * yi;
  if (expl > 50.0 || tz <= 0.0) expl = 50.0;
  return densu * std::pow(t1 / tz, 1.0 + alpha) * std::exp(-expl);
}

double Msise90::DENSM6(double alt, double d0, double xm, double& tz) const {
  const double re = re_;
  auto zeta = [re](double zz, double zl) { return (zz - zl) * (re + zl) / (re + zz); };
  double densm = d0;
  // One layer: spline of 1/T through the nodes ZN, TN with end gradients TGN.
  auto layer = [&](double z, int mn, const double* zn, const double* tn, const double* tgn) {
    double xs[10], ys[10], y2out[10];
    const double z1 = zn[0], z2 = zn[mn - 1], t1 = tn[0], t2 = tn[mn - 1];
    const double zg = zeta(z, z1), zgdif = zeta(z2, z1);
    for (int k = 0; k < mn; ++k) {
      xs[k] = zeta(zn[k], z1) / zgdif;
      ys[k] = 1.0 / tn[k];
    }
    const double yd1 = -tgn[0] / (t1 * t1) * zgdif;
    const double yd2 = -tgn[1] / (t2 * t2) * zgdif * sq((re + z2) / (re + z1));
    spline(xs, ys, mn, yd1, yd2, y2out);
    const double x = zg / zgdif;
    tz = 1.0 / splint(xs, ys, y2out, mn, x);
    if (xm == 0.0) return;
    const double glb = gsurf_ / sq(1.0 + z1 / re);
    const double gamm = xm * glb * zgdif / RGAS;
    double expl = gamm * splini(xs, ys, y2out, mn, x);
    if (expl > 50.0) expl = 50.0;
    densm = densm * (t1 / tz) * std::exp(-expl);
  };
  if (alt <= ZN2[0]) {
    // Stratosphere/mesosphere.
    layer(std::max(alt, ZN2[3]), 4, ZN2, tn2_, tgn2_);
    // Troposphere/stratosphere.
    if (alt <= ZN3[0]) layer(alt, 5, ZN3, tn3_, tgn3_);
  }
  if (xm == 0.0) densm = tz;
  return densm;
}

void Msise90::GTS6(int iyd, double sec, double alt, double glat, double glong, double stl, double f107a,
                   double f107, const double ap[7], int mass, double d[8], double t[2]) {
  const Msise90Tables& c = msise90Tables();
  auto PT = [&c](int i) { return c.pt[i - 1]; };
  auto PD = [&c](int i, int j) { return c.pd[(j - 1) * 150 + i - 1]; };
  auto PDL = [&c](int i, int j) { return c.pdl[(j - 1) * 25 + i - 1]; };
  auto PTL = [&c](int i, int j) { return c.ptl[(j - 1) * 100 + i - 1]; };
  auto PMA = [&c](int i, int j) { return c.pma[(j - 1) * 100 + i - 1]; };
  auto PTM = [&c](int i) { return c.ptm[i - 1]; };
  auto PDM = [&c](int i, int j) { return c.pdm[(j - 1) * 10 + i - 1]; };
  const double* pdcol[10];
  for (int j = 1; j <= 9; ++j) pdcol[j] = c.pd + (j - 1) * 150;
  auto PTLC = [&c](int j) { return c.ptl + (j - 1) * 100; };
  auto PMAC = [&c](int j) { return c.pma + (j - 1) * 100; };

  const double yrd = iyd * 1.0;
  const double za = PDL(16, 2);
  zn1_[0] = za;
  for (int j = 0; j < 8; ++j) d[j] = 0.0;
  // Latitude, local-time and longitude functions, shared by every variation below.
  setGeometry(yrd, sec, glat, glong, stl);
  auto globe = [&](const double* p) { return GLOBE6(f107a, f107, ap, p); };
  // Exospheric temperature (its variations do not matter below ZA).
  const double tinf = alt > zn1_[0] ? PTM(1) * PT(1) * (1.0 + SW * globe(c.pt)) : PTM(1) * PT(1);
  t[0] = tinf;
  // Temperature gradient at the lower boundary (variations do not matter below ZN1(5)).
  const double g0 = alt > zn1_[4] ? PTM(4) * c.ps[0] * (1.0 + SW * globe(c.ps)) : PTM(4) * c.ps[0];
  const double tlb = PTM(2) * (1.0 + SW * globe(pdcol[4])) * PD(1, 4);
  const double s = g0 / (tinf - tlb);
  // Lower-thermosphere temperature nodes; their variations do not matter for the
  // density above 300 km.
  if (alt < 300.0) {
    tn1_[1] = PTM(7) * PTL(1, 1) / (1.0 - SW * GLOB6S(PTLC(1)));
    tn1_[2] = PTM(3) * PTL(1, 2) / (1.0 - SW * GLOB6S(PTLC(2)));
    tn1_[3] = PTM(8) * PTL(1, 3) / (1.0 - SW * GLOB6S(PTLC(3)));
    tn1_[4] = PTM(5) * PTL(1, 4) / (1.0 - SW * SW * GLOB6S(PTLC(4)));
    tgn1_[1] = PTM(9) * PMA(1, 9) * (1.0 + SW * SW * GLOB6S(PMAC(9))) * tn1_[4] * tn1_[4] / sq(PTM(5) * PTL(1, 4));
  } else {
    tn1_[1] = PTM(7) * PTL(1, 1);
    tn1_[2] = PTM(3) * PTL(1, 2);
    tn1_[3] = PTM(8) * PTL(1, 3);
    tn1_[4] = PTM(5) * PTL(1, 4);
    tgn1_[1] = PTM(9) * PMA(1, 9) * tn1_[4] * tn1_[4] / sq(PTM(5) * PTL(1, 4));
  }
  const double zlb = PTM(6);

  auto densu = [&](double z, double dlb, double xm, double alpha, double& tz) {
    return DENSU6(z, dlb, tinf, tlb, xm, alpha, tz, zlb, s);
  };
  if (mass == 0) {
    densu(alt, 1.0, 0.0, 0.0, t[1]);
    return;
  }
  static constexpr int MT[10] = {48, 0, 4, 16, 28, 32, 40, 1, 49, 14};
  if (std::find(std::begin(MT), std::end(MT), mass) == std::end(MT)) {
    char text[40];
    std::snprintf(text, sizeof text, " MASS%5d  NOT VALID", mass);
    writeLine(6, text);
    return;
  }
  // N2 variation factor at the lower boundary and the turbopause height.
  const double g28 = SW * globe(pdcol[3]);
  const double day = std::fmod(yrd, 1000.0);
  const double zhf = PDL(25, 2) * (1.0 + SW * PDL(25, 1) * std::sin(DGTR * glat) * std::cos(DR * (day - PT(14))));
  t[0] = tinf;
  const double xmm = PDM(5, 3);
  const bool all = mass == 48;
  double tz = 0.0;

  // N2: diffusive density at the lower boundary and at ALT, mixed density, net density.
  double db28 = 0.0, b28 = 0.0;
  const double zhm28 = PDM(4, 3) * PDL(6, 2);
  if (!(alt > ALTL[5] && mass != 28 && mass != 48)) {
    db28 = PDM(1, 3) * std::exp(g28) * PD(1, 3);
    d[2] = densu(alt, db28, 28.0, 0.0, t[1]);
    const double zh28 = PDM(3, 3) * zhf;
    const double xmd = 28.0 - xmm;
    b28 = densu(zh28, db28, xmd, -1.0, tz);
    if (!(alt > ALTL[2])) {
      dm28_ = densu(alt, b28, xmm, 0.0, tz);
      d[2] = dnet(d[2], dm28_, zhm28, xmm, 28.0);
    }
  }
  // One minor species: diffusive density DB at the lower boundary from its variation
  // factor, diffusive density at ALT, and below ALTL the mixed and net densities with
  // the correction to the mixing ratio at the ground (RLF the ratio factor, HC and ZC
  // its scale and height) and an optional chemistry correction (RC, HCC, ZCC).
  struct Chem {
    bool on;
    double rc, hcc, zcc;
  };
  auto species = [&](int k, int pdCol, int pdmCol, double xm, double alpha, double altl, double zh,
                     double rlf, double hc, double zc, Chem chem) {
    const double gk = SW * globe(pdcol[pdCol]);
    const double db = PDM(1, pdmCol) * std::exp(gk) * PD(1, pdCol);
    d[k] = densu(alt, db, xm, alpha, t[1]);
    if (alt > altl) return;
    const double b = densu(zh, db, xm - xmm, alpha - 1.0, t[1]);
    const double dm = densu(alt, b, xmm, 0.0, t[1]);
    d[k] = dnet(d[k], dm, zhm28, xmm, xm);
    const double rl = std::log(b28 * PDM(2, pdmCol) * rlf / b);
    d[k] *= ccor(alt, rl, hc, zc);
    if (chem.on) d[k] *= ccor(alt, chem.rc, chem.hcc, chem.zcc);
  };
  const Chem none{false, 0, 0, 0};
  if (all || mass == 4) {  // He
    species(0, 1, 1, 4.0, -0.4, ALTL[0], PDM(3, 1), 1.0, PDM(6, 1) * PDL(2, 2), PDM(5, 1) * PDL(1, 2), none);
  }
  if (all || mass == 16 || mass == 49) {  // O
    species(1, 2, 2, 16.0, 0.0, ALTL[1], PDM(3, 2), std::abs(PDL(17, 2)), PDM(6, 2) * PDL(4, 2),
            PDM(5, 2) * PDL(3, 2), Chem{true, PDM(4, 2) * PDL(15, 2), PDM(8, 2) * PDL(14, 2), PDM(7, 2) * PDL(13, 2)});
  }
  if (all || mass == 32 || mass == 49) {  // O2
    species(3, 5, 4, 32.0, 0.0, ALTL[3], PDM(3, 4), 1.0, PDM(6, 4) * PDL(8, 2), PDM(5, 4) * PDL(7, 2), none);
  }
  if (all || mass == 40) {  // Ar
    species(4, 6, 5, 40.0, 0.0, ALTL[4], PDM(3, 5), 1.0, PDM(6, 5) * PDL(10, 2), PDM(5, 5) * PDL(9, 2), none);
  }
  if (all || mass == 1) {  // H
    species(6, 7, 6, 1.0, -0.4, ALTL[6], PDM(3, 6), std::abs(PDL(18, 2)), PDM(6, 6) * PDL(12, 2),
            PDM(5, 6) * PDL(11, 2), Chem{true, PDM(4, 6) * PDL(21, 2), PDM(8, 6) * PDL(20, 2), PDM(7, 6) * PDL(19, 2)});
  }
  if (all || mass == 1 || mass == 14) {  // N
    species(7, 8, 7, 14.0, 0.0, ALTL[7], PDM(3, 7), std::abs(PDL(3, 1)), PDM(6, 7) * PDL(2, 1), PDM(5, 7) * PDL(1, 1),
            Chem{true, PDM(4, 7) * PDL(6, 1), PDM(8, 7) * PDL(5, 1), PDM(7, 7) * PDL(4, 1)});
  }
  if (all) {
    d[5] = 1.66e-24 * (4.0 * d[0] + 16.0 * d[1] + 28.0 * d[2] + 32.0 * d[3] + 40.0 * d[4] + d[6] + 14.0 * d[7]);
  }
}

void Msise90::GTD6(int iyd, double sec, double alt, double glat, double glong, double stl, double f107a,
                   double f107, const double ap[7], int mass, double d[8], double t[2]) {
  const Msise90Tables& c = msise90Tables();
  auto PMA = [&c](int i, int j) { return c.pma[(j - 1) * 100 + i - 1]; };
  auto PMAC = [&c](int j) { return c.pma + (j - 1) * 100; };
  auto PAVGM = [&c](int i) { return c.pavgm[i - 1]; };
  auto PDM = [&c](int i, int j) { return c.pdm[(j - 1) * 10 + i - 1]; };

  // Latitude variation of gravity.
  GLATF6(glat);
  const double xmm = PDM(5, 3);
  // Thermosphere and upper mesosphere, above ZN2(1); below ZMIX only N2 is needed.
  const double altt = std::max(alt, ZN2[0]);
  const int mss = alt < ZMIX && mass > 0 ? 28 : mass;
  double d6[8], t6[2];
  for (int j = 0; j < 8; ++j) d[j] = 0.0;
  GTS6(iyd, sec, altt, glat, glong, stl, f107a, f107, ap, mss, d6, t6);
  const double dm28m = dm28_;
  t[0] = t6[0];
  t[1] = t6[1];
  if (alt >= ZN2[0]) {
    for (int j = 0; j < 8; ++j) d[j] = d6[j];
    return;
  }
  // Lower mesosphere and upper stratosphere: inverse temperature at the nodes a
  // linear function of the spherical harmonics.
  tgn2_[0] = tgn1_[1];
  tn2_[0] = tn1_[4];
  tn2_[1] = PMA(1, 1) * PAVGM(1) / (1.0 - SW * GLOB6S(PMAC(1)));
  tn2_[2] = PMA(1, 2) * PAVGM(2) / (1.0 - SW * GLOB6S(PMAC(2)));
  tn2_[3] = PMA(1, 3) * PAVGM(3) / (1.0 - SW * SW * GLOB6S(PMAC(3)));
  tgn2_[1] = PAVGM(9) * PMA(1, 10) * (1.0 + SW * SW * GLOB6S(PMAC(10))) * tn2_[3] * tn2_[3] / sq(PMA(1, 3) * PAVGM(3));
  tn3_[0] = tn2_[3];
  // Lower stratosphere and troposphere.
  if (alt <= ZN3[0]) {
    tgn3_[0] = tgn2_[1];
    tn3_[1] = PMA(1, 4) * PAVGM(4) / (1.0 - SW * GLOB6S(PMAC(4)));
    tn3_[2] = PMA(1, 5) * PAVGM(5) / (1.0 - SW * GLOB6S(PMAC(5)));
    tn3_[3] = PMA(1, 6) * PAVGM(6) / (1.0 - SW * GLOB6S(PMAC(6)));
    tn3_[4] = PMA(1, 7) * PAVGM(7) / (1.0 - SW * GLOB6S(PMAC(7)));
    tgn3_[1] = PMA(1, 8) * PAVGM(8) * (1.0 + SW * GLOB6S(PMAC(8))) * tn3_[4] * tn3_[4] / sq(PMA(1, 7) * PAVGM(7));
  }
  double tz = 0.0;
  if (mass == 0) {
    DENSM6(alt, 1.0, 0.0, tz);
    t[1] = tz;
    return;
  }
  // Linear transition to full mixing at ZMIX from almost full mixing at ZN2(1).
  const double dmc = alt > ZMIX ? 1.0 - (ZN2[0] - alt) / (ZN2[0] - ZMIX) : 0.0;
  const double dz28 = d6[2];
  double dmr = d6[2] / dm28m - 1.0;
  d[2] = DENSM6(alt, dm28m, xmm, tz) * (1.0 + dmr * dmc);
  auto mixed = [&](int k, int pdmCol) {
    const double r = d6[k] / (dz28 * PDM(2, pdmCol)) - 1.0;
    d[k] = d[2] * PDM(2, pdmCol) * (1.0 + r * dmc);
  };
  if (mass == 4 || mass == 48) mixed(0, 1);
  if (mass == 32 || mass == 48) mixed(3, 4);
  if (mass == 40 || mass == 48) mixed(4, 5);
  if (mass == 48) {
    d[5] = 1.66e-24 * (4.0 * d[0] + 16.0 * d[1] + 28.0 * d[2] + 32.0 * d[3] + 40.0 * d[4] + d[6] + 14.0 * d[7]);
  }
  t[1] = tz;
}

}  // namespace tl
