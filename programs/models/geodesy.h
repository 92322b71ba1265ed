// Station geodesy: geodetic datums, ellipsoidal and Cartesian coordinates,
// local north/east/up vectors, and the station-eccentricity file.
//
// A datum: ellipsoid semi-major axis SEMAJ and semi-minor axis SEMIN (m), shift
// SHIFT[3] (m), rotations ROTANG[3] (radians, about axes 1, 2, 3) and scale SCALE
// (near 1).  With R = R3(ROTANG[2]) R2(ROTANG[1]) R1(ROTANG[0]) (ROTAXS) a
// geocentric position X and the position X_d on the datum's ellipsoid are related
// by X = SHIFT + SCALE R X_d.  Ellipsoidal coordinates XELL = latitude, longitude
// (radians), height (m).
#pragma once
#include <string>
#include <vector>

namespace tl {

// The datum rotation matrix R (R[i][k], see vecmat.h).
void datumRotation(const double ROTANG[3], double R[3][3]);

// GETDAT: parameters of the datum DATUM (16 characters, blanks and case
// significant) from the file of the keyword DATUM (required): four header
// lines, then blocks of four lines
//   (A16,7X,F12.3,7X,F12.4,7X,F10.4/23X,F12.7,7X,F12.4,7X,F10.4/
//    23X,D12.4,7X,F12.4,7X,F10.4/)
// name, SEMAJ, SHIFT(1), ROTANG(1)["]; 1/f, SHIFT(2), ROTANG(2)["];
// SCALE-1, SHIFT(3), ROTANG(3)["]; separator.  SEMIN = SEMAJ (1 - f),
// SCALE = 1 + value, rotations arc seconds / 206264.806.
// Not found: " *** SR GETDAT: LOCAL GEODETIC DATUM NOT FOUND" and EXITRC(2).
// A block that cannot be decoded: " *** SR GETDAT: ERROR READING THE DATUM FILE"
// with the file name and the line number, EXITRC(2).
// LOWDYN's air-drag model calls it once with "WGS - 84".
void GETDAT(const std::string& DATUM, double& SEMAJ, double& SEMIN, double SHIFT[3],
            double ROTANG[3], double& SCALE);

// XYZELL: ellipsoidal coordinates on the datum of the geocentric XGEO.  Far from
// the ellipsoid (no convergence in 10 iterations) the first approximation is
// returned after the warning " ### SR XYZELL: A PRIORI COORDINATES TOO FAR FROM
// THE EARTHS SURFACE"; the run goes on.  A point on the axis gets longitude 0 and
// h = |z| - SEMIN; the datum origin gets (0, 0, -SEMAJ).
void XYZELL(double SEMAJ, double SEMIN, const double SHIFT[3], const double ROTANG[3], double SCALE,
            const double XGEO[3], double XELL[3]);

// ELLCAR: geocentric coordinates of the ellipsoidal XELL on the datum.
void ELLCAR(double SEMAJ, double SEMIN, const double SHIFT[3], const double ROTANG[3], double SCALE,
            const double XELL[3], double XGEO[3]);

// NEUXYZ: VXYZ = north*VNEU[0] + east*VNEU[1] + up*VNEU[2] at latitude XELL[0] and
// longitude XELL[1] (XELL[2] is not used).
void NEUXYZ(const double XELL[3], const double VNEU[3], double VXYZ[3]);

// One eccentric station of the eccentricity file.
struct t_ecc {
  int stationNumber = 0;
  std::string pointName;   // eccentric station, 16 characters
  std::string centreName;  // centre marker, 16 characters
  double offsets[3] = {0, 0, 0};  // metres
};

// The eccentricity set.  offsetKind 1: offsets are north, east, up (apply them
// with NEUXYZ at the centre); 2: geocentric X, Y, Z.  The station-coordinate
// reader checks that datumName equals its coordinate file's datum.
struct t_eccent {
  std::string title;      // 80 characters
  int offsetKind = 1;
  std::string datumName;  // 16 characters
  int count = 0;
  std::vector<t_ecc> ecc;  // count entries
};

// READECC: reads the eccentricity file FILNAM (32 characters); a blank FILNAM is
// first taken from the optional keyword ECCENT (and returned in FILNAM); no name
// leaves the set empty (count 0), without a message.  Layout: title (line 1),
// datum name in columns 23-38 and 'G'/'g' in column 51 of line 3, records
// (I3,2X,A16,2X,A16,3F11.4) from line 7 up to the first blank line.  Errors
// (" *** SR READECC: Error reading header/records of the eccentricity file",
// " *** SR READECC: Eccenter and center may not have the same name") end the run.
void READECC(std::string& FILNAM, t_eccent& ECCENT);

}  // namespace tl
