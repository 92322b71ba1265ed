// Satellite numbering: satellite number = 100 x system index + number within
// the system.  System characters by index: "GRES     LM" (G 0, R 1, E 2, S 3,
// 4-8 blank, L 9, M 10 = several systems, for a whole list only); a blank
// character given as input stands for G.
// Errors write their message on LUERR and end the run (EXITRC 2).
#pragma once

namespace tl {

// The 11 system characters, indexed by the system index.
constexpr char SYSTEM_CHARS[] = "GRES     LM";

// SVN2CHR: NUMBER := SVN - 100*index, SYSCHR := SYSTEM_CHARS[index], index = SVN/100
// truncated toward zero.  An index outside 0..10 (SVN >= 1100 or <= -100) writes
// " *** SR SVN2CHR: INVALID SATELLITE NUMBER" and ends the run.
void SVN2CHR(int SVN, int& NUMBER, char& SYSCHR);

// CHR2SVN: SVN := NUMBER + 100*index of SYSCHR among the first ten characters
// (blank = G).  Any other character, also 'M', writes
// " *** SR CHR2SVN: INVALID SATELLITE SYSTEM CHARACTER" and ends the run.
void CHR2SVN(int NUMBER, char SYSCHR, int& SVN);

// CHRSVL: CHR2SVN for each of the N pairs (NUMBERS[i], SYSCHRS[i]) into SVNS[i];
// N <= 0 does nothing.  Callers in the precise-orbit reader convert the SP3
// identifiers (system character and two digits, blank = GPS) with it.  There is
// no mode argument: the call is CHRSVL(N, numbers, characters, satellite numbers).
void CHRSVL(int N, const int NUMBERS[], const char SYSCHRS[], int SVNS[]);

// SVNSYS: question CODE about the N satellite numbers SVNS (each checked by
// SVN2CHR): -1 at least one G and one R; 0..9 at least one with that index's
// character (4..8: the blank, numbers 400-899); 10 not all of the same
// character.  N <= 0 answers false.  Another CODE writes
// " *** SR SVNSYS: INVALID SATELLITE SYSTEM IDENTIFIER" and ends the run.
bool SVNSYS(int CODE, int N, const int SVNS[]);

// SVN2TYP: splits the N satellite numbers into NUMBERS and SYSCHRS; in a list of
// G satellites only the characters are blank.  A number outside 1..999 writes
// " *** SR SVN2TYP: INVALID SATELLITE NUMBER" and ends the run.
void SVN2TYP(int N, const int SVNS[], int NUMBERS[], char SYSCHRS[]);

// SVNMOD: numbers below 900 whose last two digits are 51..99 reduced by 50
// (76 -> 26, 151 -> 101); every other number unchanged.
int SVNMOD(int SVN);

}  // namespace tl
