// Position pseudo-observations of LOWDYN (GETOBS): satellite positions from
// tabular orbit files (merged by SETXYZ through the work file TABAUX), precise
// orbit files (rotated from the Earth-fixed to the inertial frame J2000.0) or one
// file of the PPD layout.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "observation.h"

namespace tl {

constexpr int GETOBS_MAXFIL = 100;    // files per list
constexpr int GETOBS_MAXSAT = 48;     // satellites
constexpr int GETOBS_MAXEPO = 18000;  // observation epochs per satellite

// Options of GETOBS.
struct GetobsOptions {
  int satnum = -99;                     // SATNUM: one satellite, or -99 for all
  int tabsp3 = 1;                       // TABSP3 code: 2 tabular, 1 precise, other PPD
  int sattyp = 2;                       // SATTYP code: 2 (LEO) takes the list TABFILL, else TABFIL
  int eopPa = 1;                        // EOP_PA code of the force model: 1 pole file with
                                        // its subdaily model, 2 no pole data
  double rmsRatio[2] = {0, 0};          // RMS_RATIO_1, RMS_RATIO_2
  double rmsMin[2] = {0, 0};            // RMS_MIN_POS, RMS_MIN_PPD
};

// The observations of every satellite.  Positions of precise files are in the
// inertial frame J2000.0 (m); epochs are MJD in GPS time.  Every observation has
// a type (1 = position), a sigma relative to the a-priori sigma RMS_APRIORI and
// an integration length (s): the PPD file gives them; positions of tabular and
// precise files are type 1, sigma 1 and length 0.  Each observation names its file
// (an index into FILES), its line there and its epoch as the file gives it.
struct PseudoObservations {
  std::vector<SatObservations> sats;                     // per satellite, epochs ascending
  std::vector<std::string> files;                        // the files read, in list order
  std::vector<std::string> timeSystems;                  // per file: its time system ("" when it declares none)
  std::string keyword;                                   // the keyword of the files
  std::string text;                                      // PPD header text (16 characters)
  double spacing = 0;                                    // smallest nonzero spacing (s)
  double resolution = 0;                                 // last digit of the files' coordinates (m)
  int nsat() const { return static_cast<int>(sats.size()); }
  std::vector<int> svns() const;                         // the satellite numbers
};

// Epoch of a precise orbit file in GPS time, by the time system TIMESYSTEM its header
// declares: "GPS", "GAL", "QZS", "IRN", "ccc" (the unfilled field) or blank (no
// declaration) as it stands, "TAI" less 19 s, "BDT" plus 14 s, "UTC" plus GPS-UTC
// (GPSUTC, days, from the pole file at the UTC epoch), "GLO" less 3 h plus GPS-UTC.
// KNOWN := false for any other declaration (EPOCH returned unchanged; the caller
// refuses the file).
double precEpochToGps(double epoch, const std::string& timeSystem, double gpsutc, bool& known);

// Earth-fixed to inertial (J2000.0) rotation M at the epoch T (MJD) with pole
// XP, YP (radians), UT1UTC and GPSUTC (days): M = P^T N^T R^T W with W the
// polar motion, R the rotation by the sidereal angle GMSTRA(T - GPSUTC + UT1UTC)
// plus N(2,1), N the nutation (full series, 2-hour grid) and P the precession
// (5-hour grid) at T + 51.184 s.
void earthFixedToInertial(double t, double xp, double yp, double ut1utc, double gpsutc, double m[3][3]);

// GETOBS: collects the observations (file lists from the keywords TABFIL/TABFILL,
// PREFIL or PPDFIL; pole file POLE).  Messages: " *** SR GETOBS: ILLEGAL SVN:",
// the dimension messages of MAXSAT and MAXEPO (MAXSAT counts the satellites the
// run uses: the one SATNUM selects, or every satellite of the files with SATNUM
// -99), " *** SR GETOBS: SATELLITE NOT FOUND IN THE PRECISE ORBIT FILES" when no
// precise file holds a position of the selected satellite; warnings on an unknown
// time system of a precise file and on satellites of systems without a satellite
// number (BeiDou, QZSS, ...) left out of a run of all satellites.
// Every record is checked where it is read: an epoch line of a precise file with a
// date or time field out of its range, an epoch before the previous one of its file
// (a PPD record before the previous record) end the run naming the keyword, the
// file, the line and the field; an epoch that repeats the previous one of its file
// (a PPD record that repeats an earlier one of its epoch) is skipped with a warning
// naming the file and the epoch.  An epoch that two files hold is taken once.  With
// SATNUM -99, more satellites than MAXSAT in the precise files end the run naming
// them all and SATNUM, which selects one.
void GETOBS(const GetobsOptions& opt, PseudoObservations& obs);

// SETXYZ: copies every record of the tabular files FILES within [TSTART, TEND] into
// the work file TABAUX (on LUWORK), the files in the order of their first epochs,
// whatever their epochs (GETOBS takes an epoch of two files once); a file that gives
// no position ends the run naming it.  SVNS: satellites found.  Returns the minute
// step 1/1440.
double SETXYZ(const std::vector<std::string>& files, double tstart, double tend, std::vector<int>& svns);

}  // namespace tl
