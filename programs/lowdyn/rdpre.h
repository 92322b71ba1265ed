// Precise orbit files: header (RDPREH) and one epoch at a time (RDPREI).
//
// Layout codes (IFRMAT), found from the first two header lines: 0 and 1 the two
// compact layouts of this system (1 with velocities), 2 and 3 SP3 version a,
// 4 and 5 SP3 version c (odd codes with velocity records).  Files of the
// system's writer WTPREH/WTPREI read back with the same code.  Lines shorter
// than their layout read as if padded with blanks.
//
// Satellite numbers: 100 x system index + number within the system (CHR2SVN;
// blank system character = GPS).  A file holds as many satellites as its header
// has slots: 85 in SP3 versions a and c (PREC_SLOTS, five lines of 17), up to 999 in
// SP3-d (its count has three digits, its list as many lines of 17 as needed), 34 in
// the compact layouts.  SP3-d files ("#d") are read with the codes of SP3-c (4, 5):
// their records are the same; their comment block may have any length.  Multi-system products list more satellites than one run
// fits (MAXSAT of GETOBS bounds the satellites a run uses, not those a file
// lists), and systems the numbering has no index for (BeiDou C, QZSS J, IRNSS I)
// get a negative number that no option selects (precSatelliteNumber).
// Units returned: m, m/s, s, s/s; MJD epochs as the file gives them (its time
// system is in the header).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace tl {

// Header of a precise orbit file.
struct PreciseOrbitHeader {
  int ifrmat = 0;                 // layout code 0..5
  int nsat = 0;                   // number of satellites
  std::vector<int> satnum;        // satellite numbers, header order
  std::vector<int> accuracy;      // accuracy exponents, header order (SP3 layouts)
  double tfirst = 0;              // first epoch, MJD (integer day + day fraction)
  int nepo = 0;                   // number of epochs
  double interval = 0;            // epoch interval (s)
  std::string comments[4];        // comment lines, 57 characters
  std::string dataUsed;           // 5 characters
  std::string coordSys;           // 5 characters
  std::string orbitType;          // 3 characters
  std::string agency;             // 4 characters
  std::string fileType;           // 2 characters (SP3-c)
  std::string timeSystem;         // 3 characters (SP3-c), blank otherwise
  double basePos = 0, baseClk = 0;  // SP3-c accuracy bases of position/velocity and clock
  char version = ' ';             // SP3 version character of line 1 ('a', 'c', 'd'); blank
                                  // for the compact layouts
};

// RDPREH: reads the header of FILNAM.  LFN -1: the file is opened on LU999 and
// closed after the header; another unit: it stays open there, behind the header,
// for RDPREI.  The file is opened read-only as an existing file.
// Errors (LUERR, EXITRC 2): " *** SR RDPREH : FILE READING FAILED",
// " *** SR RDPREH : NO COMPLETE HEADER FOUND",
// " *** SR RDPREH : NUMBER OF SAT. (NSAT) > MAXIMUM" (more satellites than the
// layout's header slots, precSlots), the open error of OPNERR.
void RDPREH(const std::string& FILNAM, int LFN, PreciseOrbitHeader& H);

// Most satellites of SP3-d (a three-digit count).
constexpr int PREC_SLOTS_D = 999;

// Most satellites a header of layout IFRMAT can list: 34 for the compact layouts 0
// and 1, PREC_SLOTS_D for the SP3 layouts (RDPREH refuses more than PREC_SLOTS in
// SP3 versions a and c).
int precSlots(int IFRMAT);

// Satellite number of the file identifier SYSCHR, NUMBER: CHR2SVN for the
// systems of the numbering (G, R, E, S, L, blank = G); for any other character
// -(100 x its character code + NUMBER), below -100, one number per identifier,
// never selected by SATNUM (which must be positive).
int precSatelliteNumber(char SYSCHR, int NUMBER);

// Identifier text of a satellite number for messages: "G05", "R01", "L74"; a
// negative number of precSatelliteNumber gives its file identifier ("C06");
// numbers of the blank systems 400-899 and beyond 999 as the plain number.
std::string precSatelliteText(int SVN);

// Missing clock or clock rate.
constexpr double PREC_NOCLOCK = 999999.999999;
// Largest coordinate (m) of an observed position: beyond any Earth orbit (the Moon
// is at 4e8 m).  A record with a larger or non-finite value is unreadable.
constexpr double PREC_MAXCOORD = 1.0e9;
// The largest coordinate (km) of an SP3 position record (F14.6).
constexpr double PREC_MAXSP3KM = 999999.999999;

// One epoch of a precise orbit file; per satellite in header order.
struct PreciseOrbitEpoch {
  double epoch = 0;                               // MJD
  long line = 0;                                  // line number of the epoch line
  bool eofLine = false;                           // IEOF 1: the data ended at an "EOF" line
  bool cut = false;                               // IEOF 1: the file ended inside this epoch's records
  bool secondSixty = false;                       // the epoch line gives 23:59:60 (a leap second of UTC);
                                                  // EPOCH is then the MJD of the next day's 00:00:00
                                                  // plus the fraction of the second: the caller takes
                                                  // it as a leap second or refuses it
  std::vector<std::array<double, 3>> pos;         // m (0 when not given)
  std::vector<std::array<double, 3>> vel;         // m/s (0 when not given)
  std::vector<double> clock;                      // s, PREC_NOCLOCK when not given
  std::vector<double> rate;                       // s/s, PREC_NOCLOCK when not given
  std::vector<std::array<int, 4>> accPos;         // exponents x, y, z, clock (SP3-c)
  std::vector<std::array<int, 4>> accVel;         // exponents vx, vy, vz, rate (SP3-c)
  std::vector<std::array<char, 4>> flags;         // the four flags of the position record
  std::vector<std::array<int, 2>> corrRead;       // an EP / EV record was decoded
  std::vector<std::array<double, 4>> sdevP;       // sigmas x, y, z (m), clock (s)
  std::vector<std::array<double, 4>> sdevV;       // sigmas vx, vy, vz (m/s), rate (s/s)
  std::vector<std::array<double, 6>> corrP;       // correlations of EP records
  std::vector<std::array<double, 6>> corrV;       // correlations of EV records
};

// RDPREI: reads the next epoch of the file open on LFN (layout IFRMAT, NSAT
// satellites SATNUM of its header).  ICORR 1 decodes the SP3-c correlation
// records, otherwise they are skipped.  IEOF := 1 when the file ends during the
// call (the epoch's outputs are then not valid), else 0; a line beginning "EOF" before
// the next epoch line ends the data as well (E.eofLine), and E.cut tells a file that
// ended after an epoch line, inside that epoch's records.
// Errors (LUERR, EXITRC 2): layout above 5, more satellites than the layout's
// header slots, a record of another satellite than the next of the header
// ("SATELLITE nnn AT WRONG POSITION"), a missing or wrong velocity record ("PROBLEM WITH P-V FORMAT"), a
// line that does not decode ("READING ERROR"), an epoch line whose year, month, day,
// hour, minute or second lies outside its range ("EPOCH FIELD OUT OF RANGE", naming
// the field, its range, the line and its number, and KEYWORD when the caller names
// the keyword of the file: then the whole file name is given).
void RDPREI(int LFN, int IFRMAT, int ICORR, int NSAT, const int* SATNUM, PreciseOrbitEpoch& E, int& IEOF,
            const std::string& KEYWORD = std::string());

}  // namespace tl
