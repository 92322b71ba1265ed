// Radiation forces: see radpress.h.
#include "radpress.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "constants.h"
#include "datetext.h"
#include "dynmsg.h"
#include "exitrc.h"
#include "satinfo.h"
#include "satnum.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"
#include "where.h"

namespace tl {

// The force points from the Sun through the satellite: D runs from the satellite to the Sun and K
// is negative. The factor 1/|D| inside K turns D into its unit vector. Example: with both
// distances 1 AU, COEFC 2.6, AMRATIO 0.02 and SCALE 1, both flux factors are 1 and K*|D| =
// -4.56e-6*2.6*0.5*0.02 = -1.1856e-7 m/s^2.
void directRadiationPressure(const double r[3], const double sun[4], double coefc, double amratio, double scale,
                             double f[3]) {
  const double d[3] = {sun[0] - r[0], sun[1] - r[1], sun[2] - r[2]};
  const double dn = norm(d);
  const double flux = (ASTRONOMICAL_UNIT / dn) * (ASTRONOMICAL_UNIT / dn);
  const double dist = (ASTRONOMICAL_UNIT / sun[3]) * (ASTRONOMICAL_UNIT / sun[3]);
  const double k = -SOLAR_PRESSURE_P0 * coefc * scale * 0.5 * amratio * dist * flux / dn;
  // The acceleration is added to F, so the caller must have set F beforehand.
  for (int i = 0; i < 3; ++i) f[i] += k * d[i];
}

// Marking the list as loaded keeps load() and GTSATR from ever running. Clearing checked_ lets
// every satellite of the new list be classified and warned again.
void Rockmd::setSatellites(std::vector<RockmdSatellite> satellites, std::string model) {
  satellites_ = std::move(satellites);
  model_ = std::move(model);
  loaded_ = true;
  checked_.clear();
}

void Rockmd::load() {
  // This is set before reading, so an empty result is not read a second time.
  loaded_ = true;
  int nsat = 0;
  std::vector<int> svns, variants, blocks;
  std::vector<double> masses;
  std::vector<std::array<double, 3>> coefs;
  std::vector<std::array<double, 2>> windows;
  // GTSATR fills parallel arrays of at most 100 entries. Entry i of each array belongs to the same
  // satellite.
  GTSATR(100, nsat, svns, variants, masses, coefs, blocks, windows, model_);
  satellites_.clear();
  for (int i = 0; i < nsat; ++i) {
    RockmdSatellite s;
    s.svn = svns[i];
    s.variant = variants[i];
    s.block = blocks[i];
    s.window[0] = windows[i][0];
    s.window[1] = windows[i][1];
    s.mass = masses[i];
    for (int k = 0; k < 3; ++k) s.coef[k] = coefs[i][k];
    satellites_.push_back(s);
  }
}

// The order of the tests decides the result. An unknown name wins over everything, then Z, then
// code 8, then codes without terms. Only codes 1, 2 and 9 under a known name reach the mass test.
// Example: model "C", block 2, mass 0 gives NoMass, while block 5 with nonzero coefficients gives
// Acts. An empty model name counts as unknown.
RockmdEffect Rockmd::classify(const RockmdSatellite& s, const std::string& model) {
  const char m = model.empty() ? ' ' : model[0];
  const bool named = m == 'J' || m == 'C' || m == 'O' || m == 'S' || m == 'T';
  const bool zero = s.coef[0] == 0.0 && s.coef[1] == 0.0 && s.coef[2] == 0.0;
  if (!named && m != 'Z') return zero ? RockmdEffect::UnknownNameNothing : RockmdEffect::UnknownName;
  if (m == 'Z') return zero ? RockmdEffect::ZeroCoefficients : RockmdEffect::Acts;
  if (s.block == 8) return zero ? RockmdEffect::CorrectionsOnly : RockmdEffect::Acts;
  const bool terms = s.block == 1 || s.block == 2 || s.block == 9;
  if (!terms) return zero ? RockmdEffect::CodeWithoutModel : RockmdEffect::Acts;
  return s.mass > 0.0 && std::isfinite(s.mass) ? RockmdEffect::Acts : RockmdEffect::NoMass;
}

// The first use of each satellite's entry: a model that adds nothing, or next to
// nothing, is named with the satellite; a model whose terms would be divided by a
// mass that is not positive ends the run.
void Rockmd::checkSatellite(const RockmdSatellite& s) {
  // The list is keyed on the satellite number alone. A later entry of the same number with another
  // window is not classified again.
  for (int svn : checked_)
    if (svn == s.svn) return;
  // The number is stored before the message, so even a satellite that only earns a warning is
  // named once per run.
  checked_.push_back(s.svn);
  const RockmdEffect c = classify(s, model_);
  if (c == RockmdEffect::Acts) return;
  std::string what;
  switch (c) {
    case RockmdEffect::UnknownName:
      what = "MODEL NAME NOT KNOWN: ONLY THE FILE'S COEFFICIENTS ACT";
      break;
    case RockmdEffect::UnknownNameNothing:
      what = "MODEL NAME NOT KNOWN AND ZERO COEFFICIENTS: NO RADIATION PRESSURE";
      break;
    case RockmdEffect::CodeWithoutModel:
      what = "MODEL CODE WITHOUT A MODEL AND ZERO COEFFICIENTS: NO RADIATION PRESSURE";
      break;
    case RockmdEffect::ZeroCoefficients:
      what = "MODEL Z (COEFFICIENTS ONLY) WITH ZERO COEFFICIENTS: NO RADIATION PRESSURE";
      break;
    case RockmdEffect::CorrectionsOnly:
      what = "MODEL CODE 8 WITH ZERO COEFFICIENTS: ONLY CORRECTIONS OF ABOUT 1E-9 M/S**2";
      break;
    default:
      what = "MASS OF THE SATELLITE NOT POSITIVE";
      break;
  }
  char num[64];
  int nr = 0;
  char sys = ' ';
  // SVN2CHR is called only for 0..999. When it leaves SYS blank, only the number is printed. If it
  // returned 'G' and 5 for number 5, the text would be "5  (G05)".
  if (s.svn >= 0 && s.svn < 1000) SVN2CHR(s.svn, nr, sys);
  if (sys != ' ')
    std::snprintf(num, sizeof num, "%d  (%c%02d)", s.svn, sys, nr);
  else
    std::snprintf(num, sizeof num, "%d", s.svn);
  char fields[160];
  std::snprintf(fields, sizeof fields, "%d   VARIANT: %d   MASS: %.1f KG", s.block, s.variant, s.mass);
  char coef[160];
  std::snprintf(coef, sizeof coef, "%.4E %.4E %.4E M/S**2", s.coef[0], s.coef[1], s.coef[2]);
  // "***" marks the fatal no-mass case and "###" the warnings that let the run go on.
  fileFault(std::string(c == RockmdEffect::NoMass ? " *** SR ROCKMD: " : " ### SR ROCKMD: ") + what, FilePlace(),
            {"SATELLITE NUMBER: " + std::string(num), "MODEL NAME      : " + model_,
             "MODEL CODE      : " + std::string(fields), "COEFFICIENTS    : " + std::string(coef)});
  if (c == RockmdEffect::NoMass) EXITRC(2);
}

// Each step jumps to just past the furthest end among the windows that hold T. T therefore rises
// strictly and the loop ends. Example: windows [0,10] and [5,20] with FROM 3 and TO 30. From t 3
// the reach is 10; just after 10 it is 20; just after 20 nothing holds, so that epoch is returned.
// With TO 15 the second step returns -1.
double Rockmd::firstUncovered(int svn, double from, double to) {
  if (!loaded_) load();
  if (satellites_.empty()) return -1.0;
  const int svnm = SVNMOD(svn);
  // From FROM on, the entry holding the epoch that reaches furthest, then the epoch
  // just after its end (the intervals include their ends).
  for (double t = from;;) {
    // No window holds T when the reach stays this low, and then T itself is returned.
    double reach = -1e300;
    for (const auto& s : satellites_)
      if (s.svn == svnm && s.window[0] <= t && t <= s.window[1]) reach = std::max(reach, s.window[1]);
    if (reach < t) return t;
    if (reach >= to) return -1.0;
    // The window ends are included, so the next epoch to test is the smallest double after the
    // end.
    t = std::nextafter(reach, 1e300);
  }
}

// This matches the factor ROCKMD sets, with one difference. With an empty list ROCKMD returns
// before touching FAC, while this returns the distance factor.
double Rockmd::fluxFactor(const double r[3], const double sun[4]) {
  if (!loaded_) load();
  const double d[3] = {sun[0] - r[0], sun[1] - r[1], sun[2] - r[2]};
  const double dn = norm(d);
  const bool unit = !satellites_.empty() && !model_.empty() && model_[0] == 'O';
  return unit ? 1.0 : (ASTRONOMICAL_UNIT / dn) * (ASTRONOMICAL_UNIT / dn);
}

void Rockmd::ROCKMD(double tmjd, int svn, const double xv[6], const double sun[4], const double yr[3], double u,
                    double beta, double lambda, double f[3], double& fac) {
  if (!loaded_) load();
  if (satellites_.empty()) return;
  const int svnm = SVNMOD(svn);
  const RockmdSatellite* sat = nullptr;
  // The first matching entry in list order is used. When windows of one satellite overlap, the
  // earlier entry wins.
  for (const auto& s : satellites_)
    if (s.svn == svnm && s.window[0] <= tmjd && tmjd <= s.window[1]) {
      sat = &s;
      break;
    }
  if (!sat) {
    writeMessage(UNITNR.LUERR,
                 "(/' *** SR ROCKMD: SATELLITE NOT FOUND IN SATELLITE ','INFO FILE'/16X,"
                 "'WITH CORRECT TIME INTERVAL'/16X,'SATELLITE NUMBER:',I4/16X,'EPOCH           : ',A20/)",
                 {svnm, WINTXT(1, 1, &tmjd).substr(0, 20)});
    EXITRC(2);
  }
  // This may end the run, before any geometry is computed.
  checkSatellite(*sat);
  // Geometry: D towards the Sun, B the angle between the Sun and the geocentre as seen
  // from the satellite.
  const double* r = xv;
  const double d[3] = {sun[0] - r[0], sun[1] - r[1], sun[2] - r[2]};
  const double rn = norm(r), dn = norm(d);
  const double D[3] = {d[0] / dn, d[1] / dn, d[2] / dn};
  // The angle is taken at the satellite between -R (towards the geocentre) and D. Example: a
  // satellite on the Earth–Sun line on the Sun's side has R and D parallel, so COSB is -1 and B is
  // pi.
  const double cosb = -dot(r, d) / (rn * dn);
  // The clamp keeps rounding from pushing cos^2 past 1 and making the square root fail. atan2 then
  // gives B in 0..pi.
  const double sinb = std::sqrt(std::max(0.0, 1.0 - cosb * cosb));
  const double b = std::atan2(sinb, cosb);
  const char model = model_.empty() ? ' ' : model_[0];
  // FAC is set for every model name, including those whose terms stay zero.
  fac = model == 'O' ? 1.0 : (ASTRONOMICAL_UNIT / dn) * (ASTRONOMICAL_UNIT / dn);

  // Model terms: X, Z, D in 1e-5 N, the block-9 Y bias in m/s^2, the block-8 terms in 1e-9 m/s^2.
  double xm = 0, zm = 0, dm = 0, ym = 0;
  double b8[5] = {0, 0, 0, 0, 0};  // along D, YR, X_D, X_B, E
  const int blk = sat->block, var = sat->variant;
  // For Z and unknown names every model term stays zero. Then only the coefficients, or under code
  // 8 nothing more, act below.
  if (model == 'J' || model == 'C' || model == 'O' || model == 'S' || model == 'T') {
    using std::cos;
    using std::sin;
    // Variant 4 of blocks 1 and 2 is tested before the other block-1 and block-2 branches, so it
    // takes their place.
    if ((blk == 1 || blk == 2) && var == 4) {
      xm = -11.0 * sin(b) - 0.2 * sin(3 * b) + 0.2 * sin(5 * b);
      zm = -11.3 * cos(b) + 0.1 * cos(3 * b) + 0.2 * cos(5 * b);
    } else if (blk == 1 && var == 1) {
      xm = -0.01 * sin(b) + 0.08 * sin(2 * b + 0.9) - 0.06 * cos(4 * b + 0.08) + 0.08;
      zm = 0.2 * sin(2 * b - 0.3) - 0.03 * sin(4 * b);
      dm = -4.54;
    } else if (blk == 1) {
      xm = -0.265 * sin(b) + 0.16 * sin(3 * b) + 0.1 * sin(5 * b) - 0.07 * sin(7 * b);
      zm = 0.265 * cos(b);
      dm = -8.695;
    } else if (blk == 2 && var == 1) {
      xm = 0.1 * sin(2 * b + 1.1) - 0.05 * cos(4 * b) + 0.06;
      zm = 0.17 * sin(2 * b - 0.4) - 0.05 * sin(4 * b) - 0.06;
      dm = -4.34;
    } else if (blk == 2) {
      xm = -0.15 * sin(b) + 0.05 * cos(2 * b) - 0.056 * sin(4 * b + 1.4) + 0.07;
      zm = 0.15 * cos(b) + 0.024 * sin(2 * b - 0.8) - 0.047 * sin(4 * b + 0.9) + 0.02;
      dm = -7.95;
    } else if (blk == 9) {
      xm = -8.79279 * sin(b) - 0.00875225 * sin(2 * b) + 0.0508852 * sin(3 * b) + 0.0135898 * sin(4 * b) +
           0.187329 * sin(5 * b) - 0.00146316 * sin(6 * b) - 0.0496712 * sin(7 * b);
      zm = -8.43 * cos(b);
      const double sbeta = sin(beta);
      // The Y bias is in m/s^2 already. Below it is neither divided by the mass nor scaled by FAC.
      if (sbeta != 0.0) ym = (0.3 / sbeta + 0.5 * sbeta + 0.1) * cos(b) * 1e-9;
    } else if (blk == 8) {
      static constexpr double TZ[4] = {0, 1.024, 0.979, 0};
      static constexpr double TB1[4] = {0, -0.015, -0.015, 0};
      static constexpr double TB3[4] = {0, 0.004, 0.004, 0};
      // Variant 4 maps to index 3, whose constants are zero like those of index 0.
      const int v = (var >= 1 && var <= 4) ? var - 1 : 0;
      const double c2 = cos(2 * beta), s2 = sin(2 * beta), c4 = cos(4 * beta), s4 = sin(4 * beta);
      b8[0] = -0.813 * c2 + 0.517 * c4;
      b8[1] = -0.067 * c2;
      b8[2] = 0.385 * c2;
      // These two terms alone depend on the argument of latitude, through U-LAMBDA and 3U-LAMBDA.
      b8[3] = (TB1[v] - 0.018 * c2 - 0.033 * s2) * sin(u - lambda) +
              (TB3[v] - 0.046 * c2 - 0.398 * s2) * sin(3 * u - lambda);
      b8[4] = (TZ[v] + 0.519 * c2 + 0.125 * s2 + 0.047 * c4 - 0.045 * s4) * sin(u - lambda);
    }
  }
  // Axes: E towards the geocentre, X_B = E x YR, X_D = D x YR.
  const double E[3] = {-r[0] / rn, -r[1] / rn, -r[2] / rn};
  double xb[3], xd[3];
  CROSS3(E, yr, xb);
  CROSS3(D, yr, xd);
  const double* c = sat->coef;
  // The mass divides the model terms only: blocks without them act with the a-priori
  // coefficients alone, also for a record without a mass.
  const double perMass = (xm != 0.0 || dm != 0.0 || zm != 0.0) ? 1e-5 / sat->mass : 0.0;
  for (int i = 0; i < 3; ++i) {
    const double apriori = c[0] * D[i] + c[1] * yr[i] + c[2] * xd[i];
    // Code 8 takes this branch under every model name. Under Z or an unknown name B8 is zero, so
    // only the a-priori coefficients act.
    if (blk == 8) {
      f[i] += fac * (apriori + 1e-9 * (b8[0] * D[i] + b8[1] * yr[i] + b8[2] * xd[i] + b8[3] * xb[i] + b8[4] * E[i]));
    } else if (model == 'Z') {
      f[i] += fac * apriori;
    } else {
      // YM sits outside the FAC product and is subtracted along YR.
      f[i] += fac * (apriori + perMass * (xm * xb[i] + dm * D[i] + zm * E[i])) - ym * yr[i];
    }
  }
}

void Albacc::ALBACC(double scale, int nlon, int nlat, const double xv[6], const double sun[4],
                    const double rswm[3][3], double calb, int /*svn*/, int /*iflag*/, double acc[3]) {
  // The grid is checked before ACC is written.
  if (nlon < 1 || nlon > MAXLON || nlat < 1 || nlat > MAXLAT) {
    writeMessage(UNITNR.LUERR,
                 "(/' *** SR ALBACC: ALBEDO GRID OUTSIDE ITS LIMITS'/16X,'SECTORS: ',I6,'  (1 TO ',I6,')'/16X,"
                 "'RINGS  : ',I6,'  (1 TO ',I6,')'/)",
                 {nlon, MAXLON, nlat, MAXLAT});
    EXITRC(2);
  }
  // ACC is overwritten, not added to: a Sun below every part of the cap returns zero.
  acc[0] = acc[1] = acc[2] = 0.0;
  // Sun direction in radial, along-track, cross-track components.
  double s[3];
  const double sunDir[3] = {sun[0] / sun[3], sun[1] / sun[3], sun[2] / sun[3]};
  // S is the Sun direction in the radial, along-track and cross-track columns of RSWM. S(1) is the
  // cosine of the Sun's angle from the radial, seen from the geocentre.
  MATTV3(sunDir, rswm, s);
  const double h = norm(xv) / CONSTS.AE;
  const double psi = std::acos(std::max(-1.0, std::min(1.0, s[0])));
  // The cap half angle needs H >= 1. Example: |r| = 26560 km with AE = 6378 km gives H ≈ 4.16 and
  // THETAC ≈ 76°.
  const double thetac = std::acos(1.0 / h);
  const double fsun = (ASTRONOMICAL_UNIT / sun[3]) * (ASTRONOMICAL_UNIT / sun[3]);
  // When the Sun is at least 90° plus THETAC from the radial, no cell of the cap is lit. With
  // THETAC 76° that holds for PSI ≥ 166°.
  if (CONSTS.PI / 2 + thetac <= psi) return;
  const double dlam = 2.0 * CONSTS.PI / nlon;
  // The sector tables are rebuilt only when NLON changes. Index 0 is not used.
  if (nlon != nlonLast_) {
    cosl_.resize(nlon + 1);
    sinl_.resize(nlon + 1);
    for (int k = 1; k <= nlon; ++k) {
      cosl_[k] = std::cos(k * dlam);
      sinl_[k] = std::sin(k * dlam);
    }
    nlonLast_ = nlon;
  }
  // The cap's projected radius sin(THETAC) is cut into NLAT+0.5 steps. The central disc has radius
  // DELTA/2, and ring J spans asin((J-1.5)*DELTA) to asin((J-0.5)*DELTA). With NLAT 1 only the
  // central cell acts.
  const double delta = std::sin(thetac) / (nlat + 0.5);
  const double k0 = scale * calb * fsun;
  double sum[3] = {0, 0, 0};
  // Central cell under the satellite.
  if (s[0] > 0.0) {
    const double area = CONSTS.PI * (delta / 2) * (delta / 2);
    const double dn = h - 1.0;
    sum[0] += k0 * area * s[0] / (dn * dn);
  }
  double alast = std::asin(delta / 2);
  for (int j = 2; j <= nlat; ++j) {
    const double aj = std::asin((j - 0.5) * delta);
    const double mu = (alast + aj) / 2;
    const double cmu = std::cos(mu), smu = std::sin(mu);
    // This is the area of the spherical cell between the polar angles ALAST and AJ, with SIN taken
    // at their midpoint MU.
    const double area = (aj - alast) * smu * dlam;
    // Every cell of a ring has the same distance to the satellite, |d|^2 = h^2 - 2h cos(mu)
    // + 1, and the same emission cosine e = (h cos(mu) - 1)/|d|.
    const double dn = std::sqrt(h * h - 2.0 * h * cmu + 1.0);
    const double e = (h * cmu - 1.0) / dn;
    // The division by |d|^3 rather than |d|^2 normalises the vector from cell to satellite, which
    // is used unnormalised below.
    const double ring = k0 * area * e / (dn * dn * dn);
    for (int k = 1; k <= nlon; ++k) {
      const double n[3] = {cmu, smu * cosl_[k], smu * sinl_[k]};
      const double cosz = dot(n, s);
      if (cosz <= 0.0) continue;
      const double w = ring * cosz;
      // The satellite sits at (H,0,0) and the cell at N, so the vector from cell to satellite is
      // (H-cos(MU), -N(2), -N(3)).
      sum[0] += w * (h - cmu);
      sum[1] -= w * n[1];
      sum[2] -= w * n[2];
    }
    alast = aj;
  }
  // The sum is in radial, along-track and cross-track axes, and RSWM turns it to inertial.
  MATV3(sum, rswm, acc);
}

}  // namespace tl
