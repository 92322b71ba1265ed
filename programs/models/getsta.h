// GETSTA: coordinates of a list of ground stations, with station eccentricities.
//
// The coordinate file (keyword COORD, required): lines 1-2 any text, line 3 the
// datum name in columns 23-38, lines 4-6 any text, from line 7 one record per
// station up to the end of the file or a record with a blank name (at most
// 100000 records).  Line 7 chooses the layout for the whole file: a '.' in column
// 32 means Cartesian records (I3,2X,A16,3F15.4) = number, name, X, Y, Z (m);
// otherwise ellipsoidal records
// (I3,2X,A16,2X,A1,I2,I3,F9.5,2X,A1,2I3,F9.5,F11.4) = number, name, latitude sign,
// degrees, minutes, seconds, longitude sign, degrees, minutes, seconds, height (m);
// a '-' sign makes the angle negative.  The datum comes from the datum file
// (GETDAT).
//
// The eccentricity file (keyword ECCENT, optional, read by READECC) places an
// eccentric station at its centre's coordinates plus the eccentricity vector
// (north/east/up rotated at the centre, or geocentric); a centre that was not
// requested is appended to the list.  Its datum must be the coordinate file's.
//
// Failures (messages on LUERR, run ended with return code 2): different datums
// (" *** SR GETSTA: INCOMPATIBLE LOCAL GEODETIC DATA"), more requested stations
// than MAXSTA or too many after adding a centre (" *** SR GETSTA: TOO MANY
// STATIONS"), stations without coordinates (" *** SR GETSTA: COORDINATES NOT
// FOUND", one per station, with the coordinate file and the asking record), a
// record that does not decode (" *** SR GETSTA: ERROR READING COORDINATE FILE"),
// an ellipsoidal record whose angles are no latitude and longitude (degrees,
// minutes below 60, seconds below 60: a file in another layout, such as X, Y, Z
// written to millimetres, whose '.' is not in column 32 of line 7) (" *** SR
// GETSTA: RECORD NOT IN THE LAYOUT OF THE COORDINATE FILE").
#pragma once
#include <array>
#include <string>
#include <vector>

namespace tl {

// Station table of GETSTA.  All per-station vectors have one entry per station
// of `names` after the call; indices are 0-based.
struct StationCoordinates {
  std::vector<std::string> names;              // in: requested (16 characters); out: centres appended
  std::vector<int> numbers;                    // station numbers (coordinate or eccentricity file)
  std::vector<int> source;                     // index of the station whose coordinates are used:
                                               // the station itself, or its centre
  std::vector<std::array<double, 3>> xyz;      // geocentric X, Y, Z (m)
  std::vector<std::array<double, 3>> ell;      // latitude, longitude (radians), height (m)
  std::vector<std::array<double, 3>> ecc;      // eccentricity, geocentric components (m)
  int addedCentres = 0;                        // centres appended to the requested list

  // Datum of the coordinate file.
  std::string datum;                           // name, 16 characters
  double aell = 0, bell = 0;                   // semi-major and semi-minor axes (m)
  double dxell[3] = {0, 0, 0};                 // shifts (m)
  double drell[3] = {0, 0, 0};                 // rotations (radians)
  double scell = 1;                            // scale
};

// Largest number of stations of the observation readers of LOWDYN and FITKEP.
constexpr int GETSTA_MAXSTA = 10;

// GETSTA: fills ST for the names in ST.names (the other members are outputs);
// MAXSTA is the largest number of stations the list may reach with the centres.
// The ellipsoidal coordinates are always computed (the north/east/up rotation of
// eccentricities needs the centre's latitude and longitude).  ASKER, when given,
// is the place of the record that asks for the stations (an observation's line):
// a station not found names it after the coordinate file.
struct FilePlace;
void GETSTA(StationCoordinates& ST, int MAXSTA = GETSTA_MAXSTA, const FilePlace* ASKER = nullptr);

}  // namespace tl
