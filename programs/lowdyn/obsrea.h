// Angle observations of LOWDYN (EPHORB code 3): right ascensions and declinations
// of one object from ground stations (BNGOBS), and the a-priori orbit (OBSREA).
//
// Observation file (keyword OBSFIL), one record per observation,
// (1X,A16,1X,A35,F17.9,F13.9,F13.8): station name, object designation, epoch
// (MJD, UTC), right ascension HH.MMSSsss, declination DD.MMSSsss (negative
// values with all parts negative); at most 100000 records, taken in the order of
// their epochs (stable for equal epochs; a file out of order and a station
// repeated at one epoch are warned about).  Blank lines, and records with '#', '!'
// or '*' in column 1 (comment lines), are skipped.  Numbers are read as written (one
// number a field, no implied decimals).  A record shorter than its 96 columns (also
// the file's last one without its line end), without a station name, with a
// character in column 1 (other than the comment marks), in column 18 or beyond
// column 96, with a blank number field or a field that holds no single number, or
// with an angle out of range (minutes or seconds 60 or more, right ascension negative
// or 24 h or more, declination beyond 90 degrees) ends the run naming OBSFIL, the
// file, the line and the field; one that does not fit the layout, or whose epoch is
// not finite or beyond +-BNGOBS_MAXMJD, ends it with " *** SR BNGOBS: ERROR READING
// FILE", the file, line number and line (return code 2).
// A-priori elements file (keyword ELEAPR): line 4 columns 24-43 the reference
// epoch (MJD); lines 7-12 columns 8-27 a (m), e, i, node, perigee (degrees) and
// the perigee time (s after the reference epoch).
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tl {

constexpr int OBSREA_MAXEPO = 18000;   // observations the main program holds
constexpr int BNGOBS_MAXREC = 100000;  // records read at most
constexpr std::size_t BNGOBS_RECLEN = 96;  // columns of a record (its last field ends there)
// Largest epoch (MJD, either sign) of a record: about the year 80000, within the
// listing's year field (I5) and the calendar conversion's integer years.
constexpr double BNGOBS_MAXMJD = 3.0e7;
// Arcseconds per radian as the listings of directions give them (SETNOR's residual
// rows keep the single-precision 206264.796875 of their layout).
constexpr double ARCSEC_PER_RADIAN = 206264.8;
// The last digit of a direction as the layout holds it (radians): 0.0001 arcsecond of
// declination (F13.8, DD.MMSSssss); right ascension (F13.9, HH.MMSSsssss) holds
// 0.00001 s of time, 0.00015 arcsecond at the equator.
constexpr double OBSFIL_LASTDIGIT = 1.0e-4 / ARCSEC_PER_RADIAN;

// Observations read by BNGOBS.
struct AngleObservations {
  std::vector<double> epoch;                   // MJD, UTC
  std::vector<std::array<double, 2>> radec;    // right ascension, declination (radians)
  std::vector<std::array<double, 3>> unit;     // (cos a cos d, sin a cos d, sin d)
  std::vector<std::array<double, 3>> station;  // station position, inertial J2000.0 (m)
  std::vector<int> stationNumber;              // from the coordinate file
  std::string title;                           // 80 characters
};

// Unpacks HH.MMSSsss (or DD.MMSSsss) into hours (degrees) with truncation
// towards zero: h + m/60 + s/3600.
double unpackAngle(double packed);

// What is wrong with the packed angle FIELD (HH.MMSSsss for a RIGHTASCENSION, else
// DD.MMSSsss) as written: minutes or seconds of 60 or more, a negative right
// ascension or one of 24 h or more, a declination beyond 90 degrees, an exponent or
// no number.  Empty when the angle is sound.
std::string packedAngleFault(const std::string& field, bool rightAscension);

// BNGOBS (LOWDYN's satellite layout): MODE 1 only opens and closes the file;
// MODE 2 reads it, lists it on LUOUT and the console, and computes the unit
// vectors and station positions (GETSTA, pole file POLE).  IRC := 0.
void BNGOBS(int mode, AngleObservations& obs, int& irc);

// Everything OBSREA hands to the main program.
struct AngleData {
  AngleObservations obs;
  std::vector<std::array<double, 3>> values;  // (right ascension, declination, 0)
  std::vector<int> kind;                      // 3 for every observation
  double refEpoch = 0;                        // epoch of the first observation (MJD)
  double fileEpoch = 0;                       // the reference epoch as ELEAPR gives it (MJD)
  double ele[6] = {0, 0, 0, 0, 0, 0};         // a (m), e, i, node, perigee (radians), perigee
                                              // time (s after refEpoch)
  double state[6] = {0, 0, 0, 0, 0, 0};       // position (m), velocity (m/s) at refEpoch
};

// OBSREA: observations, their copy for the main program and the a-priori orbit
// propagated to the first observation (elements printed on LUOUT).  More than
// MAXOBS observations end the run with the dimension message.
void OBSREA(int maxobs, AngleData& data);

}  // namespace tl
