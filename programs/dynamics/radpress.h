// Radiation forces on a satellite: the direct solar radiation pressure, the
// block-dependent radiation-pressure model of navigation satellites (ROCKMD) and
// the pressure of sunlight reflected by the Earth (ALBACC).
//
// Frames and units: inertial positions in metres, accelerations in m/s^2; the Sun
// vector SUN(4) holds the geocentric position and, in SUN(4), its distance.
#pragma once
#include <string>
#include <vector>

namespace tl {

// Constants of the radiation terms: solar radiation pressure at 1 AU (N/m^2) and
// the astronomical unit (m).
constexpr double SOLAR_PRESSURE_P0 = 4.56e-6;
constexpr double ASTRONOMICAL_UNIT = 149597870000.0;

// Direct solar radiation pressure on a satellite at R in sunlight, added to F:
//   a = -P0*COEFC*SCALE*0.5*AMRATIO*(AU/|Sun|)^2*(AU/|Sun-r|)^2*(Sun-r)/|Sun-r|
// (COEFC the option RPR_COEFF_C, twice the usual reflectivity coefficient: 2.6 for
// a reflectivity of 1.3; AMRATIO area-to-mass ratio, m^2/kg; SCALE the estimated
// factor SCLDRP).  Both distance factors are applied; near the Earth their product
// is close to (AU/|Sun|)^4, which varies by about 13 % over the year (the estimated
// scale absorbs its mean).
void directRadiationPressure(const double r[3], const double sun[4], double coefc, double amratio,
                             double scale, double f[3]);

// One satellite of ROCKMD's list (from the satellite-information file).
struct RockmdSatellite {
  int svn = 0;              // satellite number
  int variant = 0;          // model variant (record field 2)
  int block = 0;            // block code (record field 8)
  double window[2] = {0, 0};  // validity interval, MJD (ends included)
  double mass = 0;          // kg
  double coef[3] = {0, 0, 0};  // a-priori coefficients C1, C2, C3 (m/s^2)
};

// What ROCKMD's model does for one satellite entry (classify).  Model terms act
// for a model name beginning with J, C, O, S or T and the codes 1, 2 and 9; code 8
// adds corrections of about 1e-9 m/s^2 to the coefficients C1..C3; any other code,
// a name beginning with Z, or a name not known, leaves the coefficients alone.
enum class RockmdEffect {
  Acts,                // model terms or nonzero coefficients act
  UnknownName,         // name not known: only the (nonzero) coefficients act
  UnknownNameNothing,  // name not known and zero coefficients: nothing acts
  CodeWithoutModel,    // code without model terms and zero coefficients: nothing acts
  ZeroCoefficients,    // name Z (coefficients only) with zero coefficients: nothing acts
  CorrectionsOnly,     // code 8 with zero coefficients: only its 1e-9 m/s^2 corrections
  NoMass               // model terms with a mass that is not positive
};

// ROCKMD with its saved satellite list.
class Rockmd {
 public:
  // ROCKMD: block-dependent radiation-pressure acceleration of a navigation satellite.
  //   TMJD    epoch (MJD);  SVN satellite number (looked up as SVNMOD(SVN))
  //   XV(6)   position and velocity (m, m/s);  SUN(4) Sun vector
  //   YR(3)   unit vector -Y of the satellite frame (Y = (E x D)/|E x D|)
  //   U       argument of latitude;  BETA, LAMBDA the Sun's latitude above and
  //           longitude in the orbital plane (rad)
  //   F(3)    in/out: the acceleration is added
  //   FAC     out: flux factor (AU/|Sun-r|)^2, or 1 for a model name beginning with
  //           "O"; the caller scales its D/Y/X empirical accelerations with it
  // The list comes from GTSATR (at most 100 satellites) on the first call; with an
  // empty list ROCKMD does nothing.  A satellite without an entry whose interval
  // contains TMJD: " *** SR ROCKMD: SATELLITE NOT FOUND IN SATELLITE INFO FILE" with
  // its number and the epoch on LUERR, EXITRC(2).  The first use of a satellite's
  // entry names a model that adds nothing or next to nothing (" ### SR ROCKMD: ...",
  // cases of classify, with the satellite, model name, code, variant, mass and
  // coefficients) once per satellite and run; model terms with a mass that is not
  // positive end the run (" *** SR ROCKMD: MASS OF THE SATELLITE NOT POSITIVE").
  // A name not known (such as "ROCK4") is warned also when its coefficients act.
  // Block 8 with a variant outside 1..4 uses the constants of variant 1 (all zero);
  // block 9 at BETA = 0 gets no Y bias (its 1/sin(BETA) term has no value there).
  void ROCKMD(double tmjd, int svn, const double xv[6], const double sun[4], const double yr[3],
              double u, double beta, double lambda, double f[3], double& fac);

  // The first epoch (MJD) of [FROM, TO] at which satellite SVN (as SVNMOD(SVN)) has no
  // entry whose interval holds it, so that ROCKMD would end the run there; -1 when
  // every epoch has one or the list is empty.  Reads the list on first use.
  double firstUncovered(int svn, double from, double to);

  // The flux factor FAC that ROCKMD leaves for the satellite at R: 1 for a model name
  // beginning with "O" (with a non-empty list), else (AU/|Sun-r|)^2.  Reads the list
  // on first use.  The variational equations scale their D/Y/X partials with it.
  double fluxFactor(const double r[3], const double sun[4]);

  // Sets the list and the model name instead of reading the satellite file.
  void setSatellites(std::vector<RockmdSatellite> satellites, std::string model);

  // What the model does for satellite entry S under the model name MODEL.
  static RockmdEffect classify(const RockmdSatellite& s, const std::string& model);

 private:
  void load();
  void checkSatellite(const RockmdSatellite& s);
  std::vector<int> checked_;  // satellites whose entry has been checked
  bool loaded_ = false;
  std::vector<RockmdSatellite> satellites_;
  std::string model_;
};

// ALBACC with its saved sector tables.
class Albacc {
 public:
  static constexpr int MAXLON = 3600;  // largest number of sectors
  static constexpr int MAXLAT = 1800;  // largest number of rings

  // ALBACC: acceleration by the sunlight the Earth reflects.
  //   SCALE   albedo scale (SCLALB, 0.3 at the start)
  //   NLON    longitude sectors (1..MAXLON);  NLAT rings (1..MAXLAT) of the visible cap
  //   XV(6)   satellite state (only the position is read)
  //   SUN(4)  Sun vector
  //   RSWM    3x3 matrix whose columns are the radial, along-track and cross-track
  //           unit vectors of the satellite
  //   CALB    pressure coefficient 0.5*RPR_COEFF_C*RPR_AM_RATIO*5e-6
  //   SVN, IFLAG  not read
  //   ACC(3)  out: acceleration, inertial (m/s^2)
  // The visible cap (half angle acos(AE/|r|) at the geocentre) is cut into a central
  // cell and NLAT-1 rings of NLON cells; every sunlit cell adds
  //   SCALE*CALB*(AU/|Sun|)^2 * A*cos(Z)*cos(e)/|d|^2 along d/|d|
  // (A cell area on the unit sphere, Z the Sun's zenith angle there, e the angle of
  // the cell's normal to the satellite direction d, lengths in Earth radii).  The sum
  // is the radiance integral of a Lambert surface without its 1/pi factor.
  // A grid outside the limits writes " *** SR ALBACC: ALBEDO GRID OUTSIDE ITS LIMITS"
  // with the numbers on LUERR and ends the run (EXITRC 2).
  void ALBACC(double scale, int nlon, int nlat, const double xv[6], const double sun[4],
              const double rswm[3][3], double calb, int svn, int iflag, double acc[3]);

 private:
  int nlonLast_ = 0;
  std::vector<double> cosl_, sinl_;
};

}  // namespace tl
