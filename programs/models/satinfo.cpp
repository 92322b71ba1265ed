// Satellite-information file: reader and accessors.
#include "satinfo.h"

#include <cmath>
#include <cstring>
#include <new>

#include "datetext.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "msgfield.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"
#include "where.h"

namespace tl {

// One static cache shared by all accessors; it is created on first use and its contents last for
// the rest of the run.
SatInfoCache& satInfoCache() {
  static SatInfoCache cache;
  return cache;
}

namespace {

// A line number of 0 leaves out the "Line" row of the message.
[[noreturn]] void readError(const std::string& filnam, int lineNumber = 0) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, " *** SR RDSATFIL: Error reading file " + trimRight(filnam));
  if (lineNumber > 0) writeLine(lu, std::string(18, ' ') + "Line  : " + models::intField(lineNumber, 6));
  EXITRC(2);
}

bool startsWith(const std::string& line, const char* text) { return line.compare(0, std::strlen(text), text) == 0; }

// True for an empty line and for a line of spaces only; tabs have already been expanded by
// nextLine.
bool blankLine(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

// Reads the next line (tabs expanded to the columns an editor shows, then cut to 255
// characters); false at the end of the file.
bool nextLine(int lfn, std::string& line, int& number) {
  if (!readLine(lfn, line)) return false;
  line = expandTabs(line);
  if (line.size() > 255) line.resize(255);
  ++number;
  return true;
}

// Counting pass over one block: the marker, its "PRN" header, one line passed
// over, records up to a blank line.  FIRST and LAST are line numbers.
void findBlock(int lfn, const std::string& filnam, const char* marker, int& number, int& first, int& last) {
  std::string line;
  do {
    if (!nextLine(lfn, line, number)) readError(filnam);
  } while (!startsWith(line, marker));
  do {
    if (!nextLine(lfn, line, number)) readError(filnam);
  } while (!startsWith(line, "PRN"));
  if (!nextLine(lfn, line, number)) readError(filnam);
  first = number + 1;
  do {
    if (!nextLine(lfn, line, number)) readError(filnam);
  } while (!blankLine(line));
  last = number - 1;
}

void window(const std::string& text, double timint[2]) {
  // The 40-character validity text is turned into the two epochs of TIMINT.
  ST2TIM(1, 2, padTo(text, 40), timint);
}

template <class T>
void allocate(std::vector<T>& v, int n, const char* name) {
  try {
    v.assign(static_cast<std::size_t>(n), T());
  } catch (const std::bad_alloc&) {
    // An allocation failure is reported through ALCERR with the field name and the size requested.
    ALCERR(1, name, {static_cast<long>(n)}, "rdsatfil");
  }
}

// A real field of a record read as written (columns FIRST to FIRST + WIDTH - 1 of
// LINE, line NUMBER of FILNAM): a number without a decimal point is the number
// written (mass 1080 in F10.1 is 1080.0 kg, never 108.0); a field that holds no
// single number, or a blank field of a value the programs use (REQUIRED), ends the
// run naming the keyword SATELL, the file, the line and the field.
void asWritten(const std::string& filnam, int number, const std::string& line, int first, int width,
               const char* what, bool required, double& target) {
  // Padding first means a short line still yields a field of full width: first 72 with width 10
  // gives columns 72 to 81.
  const std::string field = padTo(line, static_cast<std::size_t>(first - 1 + width))
                                .substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(width));
  double v = 0.0;
  const FieldRead r = readRealAsWritten(field, v);
  if (r == FIELD_NUMBER) {
    target = v;
    return;
  }
  // An optional blank field is read as 0; a required blank field, or any field that is not one
  // number, ends the run below.
  if (r == FIELD_BLANK && !required) {
    target = 0.0;
    return;
  }
  FilePlace p;
  p.keyword = "SATELL";
  p.file = filnam;
  p.line = number;
  p.field = std::string(what) + ", COLUMNS " + std::to_string(first) + "-" + std::to_string(first + width - 1) +
            (r == FIELD_BLANK ? ": BLANK" : ": NOT ONE NUMBER");
  p.text = line;
  fileFault(r == FIELD_BLANK ? " *** SR RDSATFIL: BLANK FIELD IN THE SATELLITE-INFORMATION FILE"
                             : " *** SR RDSATFIL: FIELD THAT HOLDS NO NUMBER IN THE SATELLITE-INFORMATION FILE",
            p);
  EXITRC(2);
}

bool inside(const double w[2], double epoch) { return w[0] <= epoch && epoch <= w[1]; }

// The accessors' first call: the file of the keyword SATELL, read once.
void load(bool& done, t_satfil& satfil, std::string* name = nullptr) {
  // DONE is set only after the read completes. Each accessor passes its own flag and copy, so the
  // file is read once for each accessor that is used.
  if (done) return;
  std::string filnam;
  int irc = 0;
  GTFLNA(1, "SATELL", filnam, irc);
  RDSATFIL(filnam, satfil);
  if (name) *name = filnam;
  done = true;
}

}  // namespace

void RDSATFIL(const std::string& FILNAM, t_satfil& SATFIL) {
  // Resetting the target first means no records from an earlier read remain.
  SATFIL = t_satfil();
  const int lfn = UNITNR.LU999;
  int iostat = 0;
  OPNFIL(lfn, FILNAM, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lfn, iostat, FILNAM, "rdsatfil");

  // Counting pass.
  int number = 0, first1 = 0, last1 = 0, first2 = 0, last2 = 0;
  findBlock(lfn, FILNAM, "PART 1: PHYSICAL SATELLITE PARAMETERS", number, first1, last1);
  findBlock(lfn, FILNAM, "PART 2: ON-BOARD SENSORS", number, first2, last2);
  // The counts come from the line numbers of the counting pass, so each line between FIRST and
  // LAST is taken as one record.
  SATFIL.nsatellite = last1 - first1 + 1;
  SATFIL.nsensor = last2 - first2 + 1;
  allocate(SATFIL.satellite, SATFIL.nsatellite, "satfil%satellite");
  allocate(SATFIL.sensor, SATFIL.nsensor, "satfil%sensor");

  // Line 9: the radiation-pressure model.
  FileUnits::instance().rewind(lfn);
  std::string line;
  number = 0;
  // The ninth line must begin with the model keyword; eight characters are read starting at column
  // 28.
  for (int i = 0; i < 9; ++i) nextLine(lfn, line, number);
  if (!startsWith(line, "RADIATION PRESSURE MODEL : ")) {
    writeLine(UNITNR.LUERR, " *** SR RDSATFIL: Error reading RADIATION PRESSURE MODEL");
    EXITRC(2);
  }
  fmt::read("(27X,A8)", line, {&SATFIL.rpmodel});

  // Satellite records.
  FileUnits::instance().rewind(lfn);
  number = 0;
  while (number < first1 - 1) nextLine(lfn, line, number);
  for (t_satellite& s : SATFIL.satellite) {
    nextLine(lfn, line, number);
    std::string win;
    // A failing read ends the run and names the line. The real fields read here are read again
    // below exactly as written.
    if (fmt::read("(I3,I5,3X,A9,I6,5X,A40,F10.1,F11.4,I6,3F11.4,F11.4,I6,F11.4,I6)", line,
                  {&s.svnnr, &s.iblock, &s.ident, &s.attflag, &win, &s.mass, &s.extra1, &s.rprflag,
                   &s.rprcoe[0], &s.rprcoe[1], &s.rprcoe[2], &s.extra2, &s.extra3, &s.extra4, &s.extra5}) != 0)
      readError(FILNAM, number);
    // The real fields as written (no implied decimals); mass and coefficients must be given.
    asWritten(FILNAM, number, line, 72, 10, "MASS", true, s.mass);
    asWritten(FILNAM, number, line, 82, 11, "FIELD 8", false, s.extra1);
    static const char* const coefficient[3] = {"RADIATION-PRESSURE COEFFICIENT 1", "RADIATION-PRESSURE COEFFICIENT 2",
                                               "RADIATION-PRESSURE COEFFICIENT 3"};
    for (int k = 0; k < 3; ++k) asWritten(FILNAM, number, line, 99 + 11 * k, 11, coefficient[k], true, s.rprcoe[k]);
    asWritten(FILNAM, number, line, 132, 11, "FIELD 13", false, s.extra2);
    asWritten(FILNAM, number, line, 149, 11, "FIELD 15", false, s.extra4);
    window(win, s.timint);
    // Scaling is applied after the exact read: a coefficient 1 of 2.5 becomes 2.5e-8, and
    // coefficients 2 and 3 are scaled by 1e-9.
    s.rprcoe[0] *= 1.0E-8;
    s.rprcoe[1] *= 1.0E-9;
    s.rprcoe[2] *= 1.0E-9;
  }

  // Sensor records.
  while (number < first2 - 1) nextLine(lfn, line, number);
  for (t_sensor& s : SATFIL.sensor) {
    nextLine(lfn, line, number);
    std::string win;
    double u1[3], u2[3];
    if (fmt::read("(I3,3X,A20,5X,A40,3X,3F10.4,3X,3F8.4,3X,3F8.4)", line,
                  {&s.svnnr, &s.name, &win, &s.offset[0], &s.offset[1], &s.offset[2], &u1[0], &u1[1], &u1[2],
                   &u2[0], &u2[1], &u2[2]}) != 0)
      readError(FILNAM, number);
    for (int k = 0; k < 3; ++k) {
      // Offsets are at columns 75-104, the first vector at 108-131 and the second at 135-158.
      asWritten(FILNAM, number, line, 75 + 10 * k, 10, "OFFSET", true, s.offset[k]);
      asWritten(FILNAM, number, line, 108 + 8 * k, 8, "FIRST UNIT VECTOR", true, u1[k]);
      asWritten(FILNAM, number, line, 135 + 8 * k, 8, "SECOND UNIT VECTOR", true, u2[k]);
    }
    const double n1 = norm(u1);
    const double n2 = norm(u2);
    const double d12 = dot(u1, u2);
    // Each vector must be within 0.0005 of unit length and the two within 0.0005 of perpendicular;
    // a NaN fails every comparison and therefore stops the run.
    if (!(std::fabs(1.0 - n1) <= 0.0005 && std::fabs(1.0 - n2) <= 0.0005 && std::fabs(d12) <= 0.0005)) {
      const int lu = UNITNR.LUERR;
      writeLine(lu, " *** SR RDSATFIL: Sensor vectors should be orthonormal");
      writeLine(lu, "                  SVN   :" + models::intField(s.svnnr, 6));
      writeLine(lu, "                  Sensor: " + padTo(s.name, 20));
      EXITRC(2);
    }
    for (int k = 0; k < 3; ++k) {
      s.unitvec1[k] = u1[k];
      s.unitvec2[k] = u2[k];
    }
    window(win, s.timint);
  }
  closeUnit(lfn);
}

void GTSATR(int MAXSAT, int& NSAT, std::vector<int>& SVNS, std::vector<int>& BLOCKS,
            std::vector<double>& MASSES, std::vector<std::array<double, 3>>& RPRCOES,
            std::vector<int>& RPRFLAGS, std::vector<std::array<double, 2>>& WINDOWS, std::string& RPMODEL) {
  SatInfoCache& c = satInfoCache();
  load(c.satrRead, c.satr, &c.satrFile);
  const t_satfil& f = c.satr;
  // The check runs only after the file has been read and cached, so a later call with a larger
  // MAXSAT reuses that copy.
  if (f.nsatellite > MAXSAT) {
    const int lu = UNITNR.LUERR;
    const std::string b(16, ' ');
    writeLine(lu, "*** SR GTSATR: too many satellites in satellite file");
    writeLine(lu, b + "maximum number of satellites:" + models::intField(MAXSAT, 4));
    // The name as an A32 field, but never cut: names may be longer than 32 characters here.
    const std::string name = trimRight(c.satrFile);
    writeLine(lu, b + "satellite file: " + (name.size() < 32 ? padTo(name, 32) : name));
    writeLine(lu, "");
    EXITRC(2);
  }
  // The output vectors are cleared and refilled in file order, one entry per satellite record.
  NSAT = f.nsatellite;
  SVNS.clear();
  BLOCKS.clear();
  MASSES.clear();
  RPRCOES.clear();
  RPRFLAGS.clear();
  WINDOWS.clear();
  for (const t_satellite& s : f.satellite) {
    SVNS.push_back(s.svnnr);
    BLOCKS.push_back(s.iblock);
    MASSES.push_back(s.mass);
    RPRCOES.push_back({s.rprcoe[0], s.rprcoe[1], s.rprcoe[2]});
    RPRFLAGS.push_back(s.rprflag);
    WINDOWS.push_back({s.timint[0], s.timint[1]});
  }
  RPMODEL = f.rpmodel;
}

void GTATTFLG(int SVN, double EPOCH, int& ATTFLAG) {
  SatInfoCache& c = satInfoCache();
  load(c.attRead, c.att);
  // The first record in file order with this SVN whose window includes EPOCH (both ends inclusive)
  // gives the flag; finding none ends the run.
  for (const t_satellite& s : c.att.satellite) {
    if (s.svnnr == SVN && inside(s.timint, EPOCH)) {
      ATTFLAG = s.attflag;
      return;
    }
  }
  const int lu = UNITNR.LUERR;
  writeLine(lu, "*** SR GTATTFLG: attitude flag not found");
  writeLine(lu, std::string(16, ' ') + "    LEO number: " + models::intField(SVN, 4));
  writeLine(lu, "");
  EXITRC(2);
}

void GTSENSAT(const std::string& SENSOR, double EPOCH, int& SVN) {
  SatInfoCache& c = satInfoCache();
  load(c.senRead, c.sen);
  const std::string wanted = padTo(SENSOR, 16);
  // When no sensor matches, SVN is left at 0 and the run continues without an error, unlike the
  // other accessors.
  SVN = 0;
  for (const t_sensor& s : c.sen.sensor) {
    if (padTo(s.name, 16) == wanted && inside(s.timint, EPOCH)) {
      SVN = s.svnnr;
      return;
    }
  }
}

void GTOFFUNI(int N, const int SVNS[], const std::string SENSORS[], double EPOCH, double OFFSETS[][3],
              double UNITVEC1[][3], double UNITVEC2[][3]) {
  SatInfoCache& c = satInfoCache();
  load(c.offRead, c.off);
  for (int j = 0; j < N; ++j) {
    const std::string wanted = padTo(padTo(SENSORS[j], 16), 20);
    const t_sensor* found = nullptr;
    for (const t_sensor& s : c.off.sensor) {
      // For each requested sensor the first record matching window, name and SVN is used; a
      // missing match ends the run.
      if (inside(s.timint, EPOCH) && padTo(s.name, 20) == wanted && s.svnnr == SVNS[j]) {
        found = &s;
        break;
      }
    }
    if (!found) {
      const int lu = UNITNR.LUERR;
      const std::string b(16, ' ');
      writeLine(lu, "*** SR GTOFFUNI: sensor offsets and unit vector not found");
      writeLine(lu, b + "    SVN number: " + models::intField(SVNS[j], 4));
      writeLine(lu, b + "Onboard sensor: " + padTo(SENSORS[j], 16));
      writeLine(lu, "");
      EXITRC(2);
    }
    for (int k = 0; k < 3; ++k) {
      OFFSETS[j][k] = found->offset[k];
      UNITVEC1[j][k] = found->unitvec1[k];
      UNITVEC2[j][k] = found->unitvec2[k];
    }
  }
}

}  // namespace tl
