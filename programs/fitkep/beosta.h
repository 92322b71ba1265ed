// FITKEP observer positions: station lists of observatory codes (BEOSTA), the
// station file of the CCD software (GSTACCD), Greenwich mean sidereal angle
// (SIDTIM) and the IAU 1976 precession matrix (PRCMAT).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace tl {

// Largest number of stations of a station list.  The published observatory
// list holds about 2,300 codes; a longer list ends the run with the dimension
// message (dimension "MAXSTA").
constexpr int FITKEP_MAXSTA = 5000;

// BEOSTA: the vector XSTA (AU, mean equator J2000.0 for ISYS != 0) to subtract
// from the observer's geocentre-based heliocentric position: minus the
// geocentric station position at the UT epoch TUT, so that the caller's
// observer position is -(geocentric Sun) - XSTA.  The station list (keyword
// STACOO) is read on the first call: after the first line whose first word
// begins with "NUM", records (A3,30X,F10.4,1X,2F7.1) of code, longitude counted
// westward (degrees) and the equatorial and axial components (1e-7 AU); after
// "Cod", records (A3,1X,F8.4,1X,F7.5,1X,F7.5,1X) of code, east longitude
// (degrees), rho cos phi' and rho sin phi' (Earth radii, CONSTS.AE).
// A code not in the list: with AUTO = 1 the routine returns 2 and leaves XSTA
// zero (the caller leaves the observation out); otherwise the console dialogue
// (new code, zero vector) runs once per code, and its answer holds for every
// later observation of that code: 0 found (CODE may have been replaced), 1 the
// zero vector was chosen, 2 the input ended.  A code whose entry has no parallax
// constants (blank fields: a space-based or roving observer) returns 3 with XSTA
// zero: its observer is not on the ground and has no position here.
int BEOSTA(int ISYS, std::string& CODE, double TUT, double XSTA[3], int AUTO = 0);

// SIDTIM: Greenwich mean sidereal angle (IAU 1982, radians in [0, 2 pi)) at the MJD T taken as UT1.
double SIDTIM(int ISYS, double T);

// PRCMAT: precession matrix P (P[i][k] = element (i+1, k+1)) from the standard
// epoch to the mean equator of T: ISYS 2 IAU 1976 from J2000.0, 1 from B1950.0,
// any other value the identity.
void PRCMAT(int ISYS, double T, double P[3][3]);

// GSTACCD: number and Earth-fixed coordinates XSTA (m) of the station whose
// 15-character identifier equals the first 15 characters of NAME, from the
// station file of the CCD software (keyword STACOO), read from its start on every
// call.  A name not in the file or a malformed block ends the run (return code 2).
// IRC is always 0.
void GSTACCD(const std::string& NAME, int& NUMBER, double XSTA[3], int& IRC);

// Station table of BEOSTA (read once per run).
struct BeostaState {
  struct Station {
    std::string code;
    double lon = 0.0;         // radians
    double c1 = 0.0, c2 = 0.0;  // old-style: A, B (AU); list of codes: rho cos phi', rho sin phi'
    bool onGround = true;       // false when the entry's parallax constants are blank
  };
  bool loaded = false;
  int layout = 0;  // 1 old-style, 2 list of observatory codes
  std::vector<Station> stations;
  // Answers of the dialogue, per code typed in the file: the new code, or blank for
  // the zero vector, or "\n" when the input ended.
  std::map<std::string, std::string> answers;
  void reset() { *this = BeostaState(); }
};
BeostaState& beostaState();

}  // namespace tl
