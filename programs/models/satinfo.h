// Satellite-information file (keyword SATELL): per satellite and validity
// window its block number, attitude flag, mass and radiation-pressure
// coefficients; per on-board sensor and window its offset and two unit vectors.
//
// Epochs are MJD; a window [start, end] contains an epoch when
// start <= epoch <= end (an open start is 0, an open end 1.0E20).
// Every error writes its message on LUERR and ends the run (EXITRC 2).
#pragma once
#include <array>
#include <string>
#include <vector>

namespace tl {

struct t_satellite {
  int svnnr = 0;           // satellite number
  int iblock = 0;          // block number (selects the block constants of the radiation model)
  std::string ident;       // 9 characters, kept only
  int attflag = 0;         // attitude flag
  double timint[2] = {0, 0};  // validity window (MJD)
  double mass = 0;
  double extra1 = 0;
  int rprflag = 0;         // radiation-pressure flag (0: no radiation-pressure acceleration)
  double rprcoe[3] = {0, 0, 0};  // coefficients, already scaled by 1e-8, 1e-9, 1e-9
  double extra2 = 0;
  int extra3 = 0;
  double extra4 = 0;
  int extra5 = 0;
};

struct t_sensor {
  int svnnr = 0;           // satellite carrying the sensor
  std::string name;        // 20 characters
  double timint[2] = {0, 0};
  double offset[3] = {0, 0, 0};    // in the satellite's body frame
  double unitvec1[3] = {0, 0, 0};  // the sensor's third axis
  double unitvec2[3] = {0, 0, 0};  // the sensor's first axis
};

struct t_satfil {
  std::string rpmodel;  // 8 characters, from line 9
  int nsatellite = 0;
  int nsensor = 0;
  std::vector<t_satellite> satellite;
  std::vector<t_sensor> sensor;
};

// RDSATFIL: reads the whole file FILNAM.  Layout: line 9 "RADIATION PRESSURE
// MODEL : " and the model name (27X,A8); a line "PART 1: PHYSICAL SATELLITE
// PARAMETERS", the next line beginning with "PRN", one line passed over, the
// satellite records
//   (I3,I5,3X,A9,I6,5X,A40,F10.1,F11.4,I6,3F11.4,F11.4,I6,F11.4,I6)
// up to a blank line; then "PART 2: ON-BOARD SENSORS", "PRN", one line, the
// sensor records (I3,3X,A20,5X,A40,3X,3F10.4,3X,3F8.4,3X,3F8.4) up to a blank
// line.  The A40 fields are validity windows (two dates as ST2TIM reads them).
// Real fields are read as written: a number without a decimal point is the number
// written (mass 1080 in F10.1 is 1080.0, no implied decimals).  A real field that
// holds no single number (a blank inside, letters), and a blank mass, coefficient,
// offset or unit-vector component, end the run naming the keyword SATELL, the file,
// the line and the field; the fields no routine reads may be blank.
// Sensor unit vectors must be unit and orthogonal to within 0.0005.
void RDSATFIL(const std::string& FILNAM, t_satfil& SATFIL);

// GTSATR: the whole satellite table in file order and the model name.  Each
// output vector gets NSAT elements.  More than MAXSAT records:
// "*** SR GTSATR: too many satellites in satellite file" and the end of the run.
// The radiation-pressure model of the force model calls it with MAXSAT 100 and
// takes the first entry whose number equals SVNMOD(its satellite) and whose
// window contains the epoch.  Argument names of the force model's description:
// VARIANT there is the block number BLOCKS here (record field 2); BLOCK there is
// the radiation-pressure flag RPRFLAGS here (field 8); COEF = RPRCOES (fields 9-11),
// WINDOW = WINDOWS (field 5), MODEL = RPMODEL.
void GTSATR(int MAXSAT, int& NSAT, std::vector<int>& SVNS, std::vector<int>& BLOCKS,
            std::vector<double>& MASSES, std::vector<std::array<double, 3>>& RPRCOES,
            std::vector<int>& RPRFLAGS, std::vector<std::array<double, 2>>& WINDOWS, std::string& RPMODEL);

// GTATTFLG: attitude flag of the first satellite record of number SVN whose window
// contains EPOCH.  None: "*** SR GTATTFLG: attitude flag not found" and the end of
// the run.
void GTATTFLG(int SVN, double EPOCH, int& ATTFLAG);

// GTSENSAT: satellite number of the first sensor record whose name begins with
// the 16 characters SENSOR (the last four of the 20 are not compared) and whose
// window contains EPOCH; 0 when there is none.
void GTSENSAT(const std::string& SENSOR, double EPOCH, int& SVN);

// GTOFFUNI: for each j < N the first sensor record whose window contains EPOCH,
// whose 20-character name equals SENSORS[j] (16 characters) padded with blanks,
// and whose number is SVNS[j]: its offset and unit vectors.  A j without a
// record: "*** SR GTOFFUNI: sensor offsets and unit vector not found" and the end
// of the run.  The sensor-offset routine calls it with N = 1 and the number from
// GTSENSAT.
void GTOFFUNI(int N, const int SVNS[], const std::string SENSORS[], double EPOCH, double OFFSETS[][3],
              double UNITVEC1[][3], double UNITVEC2[][3]);

// Saved state of the four accessors: each reads the file of keyword SATELL on its
// own first call and keeps its copy for the run.
struct SatInfoCache {
  bool satrRead = false, attRead = false, senRead = false, offRead = false;
  std::string satrFile;  // file name GTSATR read (for its message)
  t_satfil satr, att, sen, off;
  void reset() { *this = SatInfoCache(); }
};
SatInfoCache& satInfoCache();

}  // namespace tl
