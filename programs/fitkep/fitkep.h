// FITKEP main program: orbit determination of a minor planet or an Earth
// satellite from right ascensions and declinations, with its console dialogue.
#pragma once
#include <string>

#include "runfiles.h"

namespace tl {

// FITKEP: reads the options and observations, asks for the observation window
// and the two observations of the first orbit, computes the first orbit
// (circular or boundary-value method), lists it, and repeats the improvement
// without or with perturbations while the user marks and un-marks observations.
// With AUTO_MODE 1 the answers come from the options and the run ends after one
// improvement.  The end of the console input ends the run with a read-failure
// report (return code 2).  Ends through EXITRC.
[[noreturn]] void FITKEP();

// The file keywords of FITKEP.
const FileTable& fitkepFileTable();

// RDNUMS: the number line of the mark dialogue, from the keyboard (UNITS 5 or 0),
// from LINE (UNITS negative) or from unit UNITS.  Number form: items separated by
// blanks or one comma, each with an optional sign (an item without digits is
// counted and leaves its entry unwritten); '=' form (MAXEQ > 0): numbers separated
// by '.' into EQNUMS, ended by a letter (CH).  The line is read whole (a keyboard
// line up to 1024 characters; a longer one gives IRC 2).  Result: count of items
// decoded.  IRC: 0 MAXNUM items, 8 fewer, 7 none, 1 end of input, 2 a character that
// is not allowed, 3 '=' form, 4/5/6 '=' form ended by 'X'/'Q'/another letter, 9 more
// items than MAXNUM (result 0: the line is not taken in part).
int RDNUMS(int UNITS, int MAXNUM, int MAXEQ, const std::string& LINE, int* NUMS, char& CH, int* EQNUMS, int& IRC);

// Most consecutive improvements that fail (status 2) in automatic mode before the
// run ends: each repeat takes the same first orbit and would fail again.
constexpr int FITKEP_MAXFAIL_AUTO = 1;

}  // namespace tl
