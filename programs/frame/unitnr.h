// Unit-number block of the computation programs.
//
// Every program's main routine calls fillUnitNumbers() before anything else;
// OPNSYS then moves LUOUT to 998 when SYSOUT names a file and LUERR to 997
// (separate message file) or LUOUT (messages merged).  Every message is written
// on LUERR, every listing on LUOUT.
#pragma once

namespace tl {

struct UnitNumbers {
  int LUINP = 5;     // console input, or the SYSINP file
  int LUOUT = 6;     // program output: console, or SYSOUT (998)
  int LUERR = 6;     // messages: console, SYSERR (997) or LUOUT
  int LUWORK = 11;   // observation / tabular orbit work unit
  int LUPGM = 501;   // result files of a program
  int LU990 = 990;   // JPL ephemeris, kept open while a program runs
  int LU991 = 991, LU992 = 992, LU993 = 993, LU994 = 994, LU995 = 995, LU996 = 996;
  int LU997 = 997;   // separate message file
  int LU998 = 998;   // program output file
  int LU999 = 999;   // a file opened, used and closed within one call
};

// The one unit block of the running program (plain shared data, written only at start-up).
extern UnitNumbers UNITNR;

// Sets all fifteen members to their standard values (5, 6, 6, 11, 501, 990 ... 999).
void fillUnitNumbers();

}  // namespace tl
