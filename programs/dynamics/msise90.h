// MSISE-90 neutral atmosphere (A. E. Hedin, "Extension of the MSIS thermosphere
// model into the middle and lower atmosphere", J. Geophys. Res. 96, 1159-1172,
// 1991), from the ground to the lower exosphere, in double precision with the
// model's published coefficients (msise90_coefficients.cpp).
//
// The 25 variation switches of the model stay at 1 (every variation on, cross
// terms on): the magnetic activity enters through the daily Ap, AP(1), only.
// Densities come in the model's own units (cm^-3, total mass density g/cm^3).
//
// The published model remembers its last inputs to skip recomputing unchanged
// profiles; this one recomputes them on every call, which gives the same values.
// Its periodic factors cos(rate*(x - phase)) are formed by the addition theorem from
// the functions of x (once per call) and of the phases (once per run): the same
// values to rounding, at a fraction of the cost.
#pragma once
#include <deque>

namespace tl {

// The coefficient blocks of the model, each column-major as in the published
// block data: PT(150), PD(150,9), PS(150), PDL(25,2), PTL(100,4), PMA(100,10),
// PTM(10), PDM(10,8), PAVGM(10).
struct Msise90Tables {
  const double* pt;
  const double* pd;
  const double* ps;
  const double* pdl;
  const double* ptl;
  const double* pma;
  const double* ptm;
  const double* pdm;
  const double* pavgm;
};
const Msise90Tables& msise90Tables();

class Msise90 {
 public:
  // GTD6: densities and temperatures.
  //   IYD    day of the year (1 = January 1; a leading year as YYDDD is ignored)
  //   SEC    universal time of the day (s)
  //   ALT    altitude (km)
  //   GLAT   geodetic latitude (degrees);  GLONG geodetic longitude (degrees east)
  //   STL    local apparent solar time (hours)
  //   F107A  81-day (3 month) mean of the F10.7 solar flux;  F107 daily F10.7 of the day before
  //   AP(7)  magnetic index: AP(1) the daily Ap (the others are not read)
  //   MASS   species selector: 48 all species and the total mass density, 0 temperature
  //          only, or one mass number 4, 16, 28, 32, 40, 1, 14 (49: O and O2)
  //   D(8)   out: number densities (cm^-3) of He, O, N2, O2, Ar; D(6) total mass
  //          density (g/cm^3, MASS 48 only); D(7) H; D(8) N.  O, H and N are zero below
  //          72.5 km.
  //   T(2)   out: exospheric temperature (K; its mean value below 120 km) and the
  //          temperature at ALT (K)
  // An unknown MASS writes " MASS xx  NOT VALID" on the screen and leaves D zero.
  void GTD6(int iyd, double sec, double alt, double glat, double glong, double stl,
            double f107a, double f107, const double ap[7], int mass, double d[8], double t[2]);

 private:
  // GTS6: the thermosphere above 72.5 km.
  void GTS6(int iyd, double sec, double alt, double glat, double glong, double stl,
            double f107a, double f107, const double ap[7], int mass, double d[8], double t[2]);
  // Legendre functions of the latitude, local-time and longitude terms, day of the
  // year: the geometry every variation function of one call shares.
  void setGeometry(double yrd, double sec, double lat, double lon, double tloc);
  // GLOBE6 / GLOB6S: the spherical-harmonic variation functions of the upper and
  // lower atmosphere on the geometry of setGeometry (GLOB6S also uses the activity
  // terms of the last GLOBE6).
  double GLOBE6(double f107a, double f107, const double ap[7], const double* p);
  double GLOB6S(const double* p) const;

  // The periodic factors cos(rate*(x - phase)) of the variations (annual and
  // semiannual in the day of the year, local time, universal time, universal time
  // with twice the longitude, longitude) as cos(rate*x) cos(rate*phase) + sin(rate*x)
  // sin(rate*phase): the functions of x once per call, those of the phases of each
  // parameter set once per run.
  enum PhaseUse { GLOBE, LOWER };
  struct PhaseSet {
    const double* p = nullptr;
    double c[10] = {}, s[10] = {};
    double annual(int k, const Msise90& m) const { return m.cday_ * c[k] + m.sday_ * s[k]; }
    double semiannual(int k, const Msise90& m) const { return m.c2day_ * c[k] + m.s2day_ * s[k]; }
    double localTime(int k, const Msise90& m) const { return m.ctloc_ * c[k] + m.stloc_ * s[k]; }
    double universalTime(int k, const Msise90& m) const { return m.csec_ * c[k] + m.ssec_ * s[k]; }
    double utLongitude(int k, const Msise90& m) const { return m.cutl_ * c[k] + m.sutl_ * s[k]; }
    double longitude(int k, const Msise90& m) const { return m.clong_ * c[k] + m.slong_ * s[k]; }
  };
  const PhaseSet& phases(const double* p, PhaseUse use) const;
  mutable std::deque<PhaseSet> phaseSets_;  // a deque keeps the references handed out
  // DENSU6: Bates temperature above ZN1(1), spline below; diffusive density of mass XM.
  double DENSU6(double alt, double dlb, double tinf, double tlb, double xm, double alpha,
                double& tz, double zlb, double s2);
  // DENSM6: temperature and density below 72.5 km.
  double DENSM6(double alt, double d0, double xm, double& tz) const;
  void GLATF6(double lat);

  // Gravity at the surface (cm/s^2) and effective Earth radius (km) of the latitude.
  double gsurf_ = 0, re_ = 0;
  // Temperature nodes of the lower thermosphere (ZN1), mesosphere (ZN2) and
  // stratosphere/troposphere (ZN3) with the gradients at their end nodes.
  double zn1_[5] = {120.0, 110.0, 100.0, 90.0, 72.5};
  double tn1_[5] = {}, tn2_[4] = {}, tn3_[5] = {};
  double tgn1_[2] = {}, tgn2_[2] = {}, tgn3_[2] = {};
  // Mixed N2 density at the last altitude of GTS6 (used to join the lower atmosphere).
  double dm28_ = 0;
  // Geometry and activity terms of the last GLOBE6 call.
  double plg_[9][4] = {};
  double ctloc_ = 0, stloc_ = 0, c2tloc_ = 0, s2tloc_ = 0, c3tloc_ = 0, s3tloc_ = 0;
  double sec_ = 0, tloc_ = 0;
  double cday_ = 1, sday_ = 0, c2day_ = 1, s2day_ = 0, csec_ = 1, ssec_ = 0, cutl_ = 1, sutl_ = 0;
  double day_ = 0, df_ = 0, dfa_ = 0, apd_ = 0, apdf_ = 0, xlong_ = 0, clong_ = 0, slong_ = 0;
};

}  // namespace tl
