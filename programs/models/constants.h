// Physical constants of the computation programs.
//
// CONSTS is the one constants module of a run.  DEFCON fills it from the
// constants file named under the keyword CONST: no value is written into the
// code, and a constant the file does not supply stays 0.
//
// What the programs rely on (units as the file gives them; positions in metres):
//   PI     4*atan(1), set when DEFCON starts
//   DATE   run date, 9 characters ("05-MAR-04"), TIME run time, 5 characters ("09:07")
//   C      speed of light (m/s)           GM, GMS, GMM  Earth, Sun, Moon (m^3/s^2)
//   AE     Earth's equatorial radius (m)  OMEGA         Earth rotation rate (rad/s)
//   ETUTC  ephemeris time minus UTC (FITKEP sets it itself while processing)
// The satellite force model overwrites GM and AE with the gravity field's values.
// The remaining names are read and stored for completeness.
#pragma once
#include <string>
#include <vector>

namespace tl {

struct Consts {
  double PI = 0.0;
  std::string DATE;  // 9 characters
  std::string TIME;  // 5 characters
  double C = 0.0, GM = 0.0, GMS = 0.0, GMM = 0.0, AE = 0.0, OMEGA = 0.0, ETUTC = 0.0;
  double FREQ1 = 0.0, FREQ2 = 0.0, FREQP = 0.0, FREQG1 = 0.0, FREQG2 = 0.0;
  double DFRQG1 = 0.0, DFRQG2 = 0.0, FREQGP = 0.0;
  double CONRE = 0.0, FACTEC = 0.0, P0 = 0.0;
  double WGTPHA = 0.0, WGTCOD = 0.0;
  double HREF = 0.0, PREF = 0.0, TREF = 0.0, HUMREF = 0.0;
  // The line of the constants file that gave each value, in the order of CONST_NAMES
  // (0: the file does not give it), so that a constant given as 0 is not called missing.
  long givenOnLine[24] = {};

  // Everything back to 0 and blank (start of a new in-process run, tests).
  void reset() { *this = Consts(); }
};

// The constants module of the running program.
extern Consts CONSTS;

// One recognised name of the constants file (6 characters, blanks included) and its member.
struct ConstName {
  const char* name;
  double Consts::*member;
};
// The 24 recognised names, in the order of the file description.
extern const ConstName CONST_NAMES[24];

// DEFCON: sets PI, DATE and TIME, zeroes the 24 values, then reads the file of
// the keyword CONST (required) record by record as (A6,3X,A16): a record whose
// 6-character name is one of CONST_NAMES, in upper or lower case, gets its value
// decoded free-format (integer, fixed point, or exponent with E or D; the first item
// of the field, constValueItem); a later record of the same name wins.  A tab is a
// blank that separates fields: a record with a tab between its name and its value
// ("GM<tab>3.986004418D14") is read as its words, the name from column 1 and the
// value the next word, wherever the tab puts it (constRecord).  A value written with all
// its digits may run on past column 25 ("GMS      1.32712440041D+20"): it is read
// whole, up to its blank or comma.  A value that cannot be decoded writes
// " *** SR DEFCON: ERROR DECODING DATA ON THE FOLLOWING LINE:", the record as
// (1X,A6,3X,A16), the keyword CONST, the file and the line on LUERR and ends the
// run (EXITRC 2); so does a recognised name whose columns 7-9 are not blank (a value
// beginning before column 10).  A missing keyword and a failed open end it through
// GTFLNA and OPNERR.
void DEFCON();

// CHKCON: the constants NAMES (names of the constants file without their blanks,
// "GM", "AE", ...) that the program CALLER needs must have been given a value
// other than 0.  For each one the file does not give it writes
// " *** SR CHKCON: CONSTANT <name> MISSING IN THE CONSTANTS FILE", for each one it
// gives as 0 " *** SR CHKCON: CONSTANT <name> IS ZERO ON LINE <n> OF THE CONSTANTS
// FILE", on LUERR, then the file name and the caller, and ends the run (EXITRC 2).
void CHKCON(const std::vector<std::string>& names, const std::string& caller);

// The value item of a constants-file record: the first item of columns 10-25 (ended
// by a blank, a tab or a comma); an item that reaches column 25 goes on past it up to
// its blank, tab or comma (the whole number as written).  Empty when the field is blank.
std::string constValueItem(const std::string& record);

// One record of the constants file as DEFCON reads it: NAME in upper case, blank-padded
// to 6 characters (the first 6 columns, or the record's first word when a tab stands
// between it and the value: a longer word is no name); VALUE the value item
// (constValueItem, or the word after the tab); TABBED whether the words were taken.
struct ConstRecord {
  std::string name, value;
  bool tabbed = false;
};
ConstRecord constRecord(const std::string& record);

// Free-format decoding of one constants-file value field: the first item (ended
// by a blank, a tab or a comma) as a double.  False when there is no item or it is not
// a number.  Exposed for tests.
bool decodeConstValue(const std::string& field, double& value);

}  // namespace tl
