// FITKEP observation reader (BNGOBS) with its record readers and the ET-UT table.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "fmt.h"

namespace tl {

// Largest number of observations of a run.  A minor planet's full history holds
// 4,000 to 5,000 observations; a longer file keeps the first FITKEP_MAXOBS with a
// dimension warning (dimension "MAXOBS") and status 2.
constexpr int FITKEP_MAXOBS = 10000;

// The observation table of a FITKEP run (index 0 = observation 1).
struct FitkepObservations {
  int NOBS = 0;
  std::vector<double> T;                    // minor planet: MJD dynamical time; satellite: MJD (the
                                            // main program turns it into seconds since the first)
  std::vector<double> TMJD;                 // satellite: the MJD epochs as read
  std::vector<std::array<double, 2>> RADE;  // right ascension, declination (radians, equator J2000.0)
  std::vector<std::array<double, 3>> EOBS;  // line-of-sight unit vectors
  std::vector<std::array<double, 3>> OBSPOS;  // observer: heliocentric (AU) or geocentric (m)
  std::vector<std::string> STACOD;          // observatory code (3 characters)
  std::vector<char> MARK;                   // ' ' used, '*' excluded, 'C' outside the first-orbit interval
  std::vector<int> TSCALE;                  // minor planet: how T came from the record (FitkepTimeScale)
  std::vector<double> TMOVE;                // minor planet: the change (") of the computed direction that
                                            // the epoch's time scale may make; 0 none, -1 not estimated
  std::string TITLE;                        // 80 characters
  void clear() { *this = FitkepObservations(); }
  void push(double t, double ra, double de, const double obspos[3], const std::string& code, int tscale = 0);
};

// One observation as a record reader returns it.
struct RawObservation {
  double ut = 0.0;    // UT epoch, MJD
  int flag = 2;       // reference system: 1 B1950.0, 2 J2000.0
  double ra = 0.0, de = 0.0;  // radians
  std::string code;   // observatory code
  // The listing row of the observation (layout and values, the number first); the
  // caller lists it once the observation is used, so that the listing numbers only
  // the observations used.
  std::string rowLayout;
  fmt::Values rowValues;
};

// The codes of column 15 (note 2) of the MPC layout that the reader acts on: LEFTOUT
// records are not read as observations; a record with a REASON is counted under it in
// the summary of the observations left out (second lines of a two-line observation
// have none).  Null for every other code: the record is used as a position.
struct MpcNote2 {
  char code;
  bool leftOut;
  const char* reason;
};
const MpcNote2* mpcNote2(char code);

// Record readers: the next observation of the file on UNIT (status 0), or the end
// of the file (status 1).  I is the number shown in the listing row and messages.
// RDMPC reads the 80-column MPC record with every digit it carries (day to 1e-6,
// right-ascension seconds to 0.001 s, declination seconds to 0.01").  Observers
// not on the ground are left out, never reduced at the geocentre: records of
// space-based (column 15 'S', second line 's') and roving observers ('V', 'v') and
// radar records ('R', 'r'; delay and Doppler, no angles), replaced observations
// ('X', 'x') and offsets from another body ('O') are passed over and counted for the
// summary of BNGOBS (bngobsState().leftOut), as mpcNote2 gives.
void RDMPC(int unit, int I, RawObservation& obs, int& status);
void RDNEO(int unit, int I, RawObservation& obs, int& status);
void RDOLD(int unit, int I, RawObservation& obs, int& status);

// ETUTF: ET - UT in days at the UT epoch T (MJD), interpolated in the table of the
// keyword ET-UT (read on the first call), extrapolated with a message beyond it.
// Records whose fields cannot be read are passed over; a record whose epoch or
// difference lies beyond what its field holds without an exponent (|year| > 99999.9,
// |seconds| > 99999.99) writes " *** SR ETUTF: UNREADABLE RECORD IN THE ET-UT FILE"
// with the file and the record and ends the run (return code 2).
double ETUTF(double T);

// BNGOBS: reads the observation file (keyword OBSFIL) into OBS, lists it on LUOUT
// and the console.  MODE 1 minor planet (MPC, NEO or OLD layout, the observer's
// heliocentric position from SUNPOS and BEOSTA), otherwise satellite (ISYS := 0,
// station coordinates from GETSTA or, with CCD_MODE 1, GSTACCD).  AUTO 1: an
// observatory code missing from the station list skips the observation with a
// warning instead of the console dialogue.  STATUS 0, or 2 when the file holds
// more than MAXOBS observations (the first MAXOBS are kept, with a warning).
void BNGOBS(int MODE, int MAXOBS, int& ISYS, int CCD_MODE, int AUTO, FitkepObservations& OBS, int& STATUS);

// Largest number of records of the ET-UT table: the epoch field (F6.1) holds the
// years -999.9 to 9999.9, at most one record a month over those 11,000 years.  The
// table is read whole; a longer file is refused naming this limit.
constexpr int ETUTF_MAXREC = 132000;

// Saved state of the readers and of ETUTF (one object for the run).
// Unreadable observation records are skipped with a message each; more than
// BNGOBS_MAXUNREAD of them make the file no observation file (" *** SR BNGOBS: TOO
// MANY UNREADABLE RECORDS" with the file name and the line), and the run ends.
constexpr int BNGOBS_MAXUNREAD = 100;

struct BngobsState {
  bool neoHeaderSkipped = false;
  bool etutLoaded = false;
  std::vector<double> te, dt;   // ET-UT table: epochs (MJD) and values (days)
  std::vector<int> years;       // year of each record (for the messages)
  int lastMessage = 0;          // 0 none, 1 "EARLIER", 2 "LATER"
  int unreadable = 0;           // observation records skipped as unreadable
  bool poleSpanRead = false;    // the span of the pole file, read once
  bool poleSpan = false;        // the pole file holds records
  double poleFirst = 0, poleLast = 0;
  std::string poleName;
  // Minor planets: the last record's GPS-UTC and UT1-UTC (s), and the first day (MJD, 0h
  // UTC) on which a leap second could follow it.
  double poleLastGps = 0, poleLastUt1 = 0, poleFirstLeap = 0;
  // Observations left out of the table (never numbered), per observatory code and
  // reason, in the order first met: listed in one summary at the end of BNGOBS.
  struct LeftOut {
    std::string code, reason;
    int count = 0;
  };
  std::vector<LeftOut> leftOut;
  void leaveOut(const std::string& code, const std::string& reason);
  void reset() { *this = BngobsState(); }
};
BngobsState& bngobsState();

}  // namespace tl
