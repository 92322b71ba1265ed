// Pole file and Earth-orientation values.
//
// The pole file (keyword POLE, or a file given by name) tabulates the pole
// coordinates x, y, UT1-UTC, GPS-UTC and, in the long record layout, the
// celestial pole offsets.  POLVAL/POLVL1 interpolate them linearly between the
// two file epochs around an epoch, with the zonal tides of UT1 taken out before
// and put back after the interpolation, and an optional subdaily pole model.
//
// Units at the interfaces: epochs MJD (days); pole coordinates and offsets in
// radians; UT1-UTC and GPS-UTC in days (the file holds arcseconds and seconds).
// Errors write their message on LUERR and end the run through EXITRC(2);
// warnings write their message and go on.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace tl {

// One data record as RDPOLI returns it.
struct PoleRecord {
  double epoch = 0;       // MJD
  double pol[5] = {};     // x, y (arcsec), UT1-UTC (s), d-epsilon, d-psi (arcsec)
  double gpsutc = 0;      // GPS-UTC (s), a whole number
  std::string remark;     // 3 characters, "" when blank
  double rms[5] = {};     // rms of the five values
  int layout = 0;         // 1 date record, 4 date record with offsets, 2 MJD record, 3 free format, 0 none
  int end = 0;            // 0 record read, 1 end of data
};

// RDPOLH: reads the header lines on UNIT.  TITLE: first 80 characters of line 1;
// MODELS[0] celestial-pole-offset model (1 none, 2 observed, 3 HERRING),
// MODELS[1] subdaily pole model (1 none, 2 RAY); HEADER layout code (1 date
// header with two more lines skipped, 2 MJD units line, 0 other); END 1 when the
// file ends inside the header.  An unknown model name ends the run.
void RDPOLH(int unit, std::string& title, int models[2], int& header, int& end);

// RDPOLI: reads and decodes one data line on UNIT (end flag 1 at the end of the
// file or at a blank line).  A record of a known layout that cannot be decoded, or
// one with a blank value, ends the run naming POLE, the file and the line.
void RDPOLI(int unit, PoleRecord& rec);

// LITPOL: straight-line interpolation in a table of N epochs T[N] (ascending or
// descending, strictly monotonic) with M values per epoch, F[k*M + i] = value i
// of epoch k.  FX[M] at TX; TX outside the table ends the run with a message naming
// TABLE (what the table holds and the file it comes from), the epochs and their dates.
void LITPOL(int n, int m, const double* t, const double* f, double tx, double* fx,
            const std::string& table = std::string());

// UT1TID: zonal tidal variation of UT1 (41 terms, periods 5 to 35 days; UT1-UT1R
// of the IERS Standards 1992 / Conventions 1996) at the epoch T (MJD); DUT1 in
// milliseconds.
void UT1TID(double t, double& dut1);

// SUBPOL: subdaily pole model MODEL (1 none, 2 RAY, ocean tides) at T (MJD):
// DX, DY in arcseconds, DUT1 in seconds.  Another MODEL ends the run.
void SUBPOL(int model, double t, double& dx, double& dy, double& dut1);

// CPOMOD: celestial pole offsets of the HERRING model at T (MJD):
// DPSI, DEPS in milliarcseconds.
void CPOMOD(double t, double& dpsi, double& deps);

// GETPOL: the two epochs of the pole file of keyword POLE around T,
// TPOL[0] <= T < TPOL[1], from a window of up to 200 file epochs; X, Y in
// radians, UT1, GPS in days (the second epoch referred to the GPS-UTC of the
// first across a leap second); MODELS as RDPOLH gives them.  A leap second
// between two records that lies before the second record (0h UTC of the first
// day of a month: records more than a day apart or not at 0h) cuts the pair
// there: TPOL is then the first record and the leap second (T before it) or
// the leap second and the second record, with the values interpolated at the
// leap second, so that GPS-UTC over the pair is the one on T's side of it.
// A GPS-UTC step that no such midnight lies in is taken at the second record
// when the records are a day apart or closer, else it ends the run.
void GETPOL(double t, double tpol[2], double x[2], double y[2], double ut1[2], double gps[2],
            int models[2]);

// GETPL1: the same from the file FILNAM, read from its start at every call
// (leap seconds between records placed as by GETPOL); MODELS may be null.
void GETPL1(const std::string& filnam, double t, double tpol[2], double x[2], double y[2],
            double ut1[2], double gps[2], int* models = nullptr);

// GETCPO: celestial pole offsets (radians; obliquity DEPS, longitude DPSI) at two
// epochs TCPO around T, by the model of the pole file of keyword POLE.
void GETCPO(double t, double tcpo[2], double deps[2], double dpsi[2]);

// POLSPN: the first and last epoch (MJD) of the records of the pole file FILNAM and
// its celestial-pole-offset model CPOMODEL (as RDPOLH gives it); false when the file
// holds no record.  POLVAL serves epochs from the first to one minute after the last.
bool POLSPN(const std::string& filnam, double& first, double& last, int& cpoModel);

// POLVAL: x, y (radians), UT1-UTC and GPS-UTC (days) at T from the pole file of
// keyword POLE; ISUB 1 adds the subdaily pole model named in the file.
void POLVAL(double t, int isub, double& x, double& y, double& ut1utc, double& gpsutc);

// Lines a reader gives the "NO SUITABLE EPOCHS" message of GETPL1 while it asks the
// pole file for the epochs of its records: the epoch as the reader's file gives it
// (its time scale, not GPS time) and where the record stands (keyword, file, line).
// They replace the message's epoch line; empty (the default): the epoch asked for.
std::vector<std::string>& poleRequestNote();

// POLVL1: the same from the file FILNAM (its whole name, named references expanded).
void POLVL1(const std::string& filnam, double t, int isub, double& x, double& y, double& ut1utc,
            double& gpsutc);

// Saved state of the pole routines: GETPOL's window and the two-epoch buffers of
// POLVAL and POLVL1.  One object for the run; reset() brings back the state of
// the start of a run (tests).
struct PoleState {
  static constexpr int kWindow = 200;
  struct Window {
    bool loaded = false;
    int count = 0;
    double epoch[kWindow] = {}, x[kWindow] = {}, y[kWindow] = {}, ut1[kWindow] = {},
           gps[kWindow] = {};
    int models[2] = {1, 1};
    std::string file;
    int loads = 0;  // number of times the file was read (for tests and benchmarks)
  } window;
  struct Buffer {
    double tpol[2] = {200000.0, 0.0};
    double x[2] = {}, y[2] = {}, ut1[2] = {}, gps[2] = {};
    int models[2] = {1, 1};
    std::string file;  // POLVL1: name of the file that filled the buffer
  } polval, polvl1;
  // Leap seconds already announced in this run (the second epoch of their pair, in
  // minutes): each is told once, whichever routine meets it and however often.
  std::set<long long> leapsTold;
  // GETCPO: observed celestial pole offsets before the file's first record or after its
  // last taken as those of that record (FITKEP's minor planets, whose epochs there take
  // the last record's time scale; the offsets, below a milliarcsecond, do not matter
  // to a minor planet's direction).  Otherwise such an epoch ends the run.
  bool offsetsHeld = false;
  void reset() { *this = PoleState(); }
};
PoleState& poleState();

}  // namespace tl
