// Precise orbit file writer: header (WTPREH) and the records of one epoch (WTPREI).
//
// Layout codes: 0 and 1 the compact layouts of this system (1 with velocities);
// 2 and 3 the SP3 format versions a/b, 4 and 5 SP3-c (odd codes with velocity
// records).  Neither routine writes an end-of-file line; the caller closes the
// file.  The reader of these files is LOWDYN's RDPREH/RDPREI.
#pragma once
#include <string>

namespace tl {

// Most satellites in one file; header slots of the SP3 layouts.
constexpr int PREC_MAXSAT = 48;
constexpr int PREC_SLOTS = 85;

// First epochs (MJD) an SP3 header holds: it gives the first epoch as a GPS week (I4,
// weeks 0 to 9999 from 1980-01-06, MJD 44244) and an MJD (I5, below 100000, in 2132).
// A file whose first epoch lies outside [SP3_FIRST_START, SP3_LAST_START] cannot be
// written readably.
constexpr double SP3_FIRST_START = 44244.0;
constexpr double SP3_LAST_START = (100000.0 < 44244.0 + 70000.0 ? 100000.0 : 44244.0 + 70000.0) - 1.0 / 86400.0;

// Epoch as the precise-orbit files write it: the epoch plus 1e-10 days split
// into an integer MJD and a day fraction rounded to 0.1 ms; a fraction that
// rounds up to a whole day moves to 00:00:00 of the next day.
struct PrecEpoch {
  int mjd = 0;          // integer MJD
  double fraction = 0;  // day fraction, a multiple of 0.1 ms, in [0, 1)
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
  double second = 0;
};
PrecEpoch precEpoch(double epoch);

// WTPREH: opens FILNAM on LFN ("UNKNOWN", "FORMATTED") and writes the header.
//   IFRMAT  layout code 0..5
//   NSAT, SATNUM[NSAT], ACCURA[NSAT]  satellites (at most 48) and accuracy codes
//   TFIRST  first epoch, MJD; NEPO number of epochs; DTTAB interval, seconds
//   TITLE   four comment lines (57 characters each)
//   DATDES (5), COOSYS (5), ORBTYP (3): data-used, coordinate-system and orbit-type texts
//   AGENCY  (4, in/out): right-justified in place for the SP3-c layouts
//   TIMSYS  (3) time system (SP3-c); BASPOS, BASCLK accuracy bases (SP3-c)
// More than 48 satellites or an unknown code end the run (message, EXITRC 2).
void WTPREH(const std::string& FILNAM, int LFN, int IFRMAT, int NSAT, const int* SATNUM,
            const int* ACCURA, double TFIRST, int NEPO, double DTTAB, const std::string TITLE[4],
            const std::string& DATDES, const std::string& COOSYS, const std::string& ORBTYP,
            std::string& AGENCY, const std::string& TIMSYS, double BASPOS, double BASCLK);

// WTPREI: writes the epoch line and the satellite records of one epoch on LFN.
//   IWRTE[0] 1: "EP" records, IWRTE[1] 1: "EV" records (SP3-c)
//   TEPO     epoch, MJD
//   POS[3*NSAT] (m), VEL[3*NSAT] (m/s), DTSATC[NSAT] clock (s), DDTSAT[NSAT]
//            clock rate (s/s): converted IN PLACE to the file's units (km, dm/s,
//            microseconds, 1e-4 microseconds/s); clock values of 999999 and more
//            (the marker 999999.999999 of a missing clock) stay as they are
//   ACCPOS[4*NSAT], ACCVEL[4*NSAT]  accuracy codes x, y, z, clock (in/out: capped at 999)
//   EVTFLG[4*NSAT]  event flags, single characters (null: blanks)
//   SDEVP[4*NSAT], SDEVV[4*NSAT]  standard deviations (m, s; m/s, s/s)
//   CORRP[6*NSAT], CORRV[6*NSAT]  correlation coefficients
//   IRC      out: 0
// Arrays a layout does not use may be null (null clocks count as missing).
void WTPREI(int LFN, int IFRMAT, const int IWRTE[2], int NSAT, const int* SATNUM, double TEPO,
            double* POS, double* VEL, double* DTSATC, double* DDTSAT, int* ACCPOS, int* ACCVEL,
            const char* EVTFLG, const double* SDEVP, const double* SDEVV, const double* CORRP,
            const double* CORRV, int& IRC);

}  // namespace tl
