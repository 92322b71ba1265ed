// Satellite numbering.
#include "satnum.h"

#include <string>

#include "exitrc.h"
#include "msgfield.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {
// Seventeen blanks indent each continuation line of the error messages below under the routine's
// name in the first line.
const std::string B17(17, ' ');
}

void SVN2CHR(int SVN, int& NUMBER, char& SYSCHR) {
  const int index = SVN / 100;
  if (index < 0 || index > 10) {
    const int lu = UNITNR.LUERR;
    writeLine(lu, " *** SR SVN2CHR: INVALID SATELLITE NUMBER");
    writeLine(lu, B17 + "SATELLITE NUMBER: " + models::intField(SVN, 4));
    writeLine(lu, "");
    EXITRC(2);
  }
  // Example: SVN 905 gives index 9, NUMBER 5 and SYSCHR 'L'; SVN -50 truncates to index 0, giving
  // NUMBER -50 and 'G'.
  NUMBER = SVN - 100 * index;
  SYSCHR = SYSTEM_CHARS[index];
}

void CHR2SVN(int NUMBER, char SYSCHR, int& SVN) {
  // Because a blank becomes 'G' before the search, the blank entries at indices 4..8 can never
  // match, so CHR2SVN never yields numbers 400..899.
  const char c = SYSCHR == ' ' ? 'G' : SYSCHR;
  for (int index = 0; index < 10; ++index) {
    if (SYSTEM_CHARS[index] == c) {
      // Example: NUMBER 12 with 'R' gives 1*100 + 12 = 112.
      SVN = NUMBER + 100 * index;
      return;
    }
  }
  const int lu = UNITNR.LUERR;
  writeLine(lu, " *** SR CHR2SVN: INVALID SATELLITE SYSTEM CHARACTER");
  writeLine(lu, B17 + "CHARACTER: " + std::string(1, SYSCHR));
  writeLine(lu, "");
  EXITRC(2);
}

void CHRSVL(int N, const int NUMBERS[], const char SYSCHRS[], int SVNS[]) {
  for (int i = 0; i < N; ++i) CHR2SVN(NUMBERS[i], SYSCHRS[i], SVNS[i]);
}

bool SVNSYS(int CODE, int N, const int SVNS[]) {
  if (CODE < -1 || CODE > 10) {
    const int lu = UNITNR.LUERR;
    writeLine(lu, " *** SR SVNSYS: INVALID SATELLITE SYSTEM IDENTIFIER");
    writeLine(lu, B17 + "SYSTEM IDENTIFIER: " + models::intField(CODE, 4));
    writeLine(lu, "");
    EXITRC(2);
  }
  // Each SVN2CHR call ends the run on a number outside -99..1099 before any answer is given.
  std::string chars;
  for (int i = 0; i < N; ++i) {
    int number;
    char c;
    SVN2CHR(SVNS[i], number, c);
    chars += c;
  }
  if (chars.empty()) return false;
  if (CODE == -1) return chars.find('G') != std::string::npos && chars.find('R') != std::string::npos;
  // Example: SVNS {5, 105} gives "GR"; 'R' differs from chars[0], so the answer is true.
  if (CODE == 10) return chars.find_first_not_of(chars[0]) != std::string::npos;
  // CODE 4..8 looks for a blank, which SVN2CHR gives for every number 400..899.
  return chars.find(SYSTEM_CHARS[CODE]) != std::string::npos;
}

void SVN2TYP(int N, const int SVNS[], int NUMBERS[], char SYSCHRS[]) {
  // Both SVNSYS calls run before the 1..999 check, so a number such as 1200 ends the run with the
  // SVN2CHR message, while 0 or 1000..1099 reach the check below.
  const bool anyG = SVNSYS(0, N, SVNS);
  const bool mixed = SVNSYS(10, N, SVNS);
  const bool gOnly = anyG && !mixed;
  for (int i = 0; i < N; ++i) {
    if (SVNS[i] < 1 || SVNS[i] > 999) {
      const int lu = UNITNR.LUERR;
      writeLine(lu, "");
      writeLine(lu, " *** SR SVN2TYP: INVALID SATELLITE NUMBER");
      writeLine(lu, B17 + "SV NUMBER: " + models::intField(SVNS[i], 4));
      writeLine(lu, B17 + "SUBROUTINE SVN2TYP MUST STOP PROGRAM");
      writeLine(lu, "");
      EXITRC(2);
    }
    SVN2CHR(SVNS[i], NUMBERS[i], SYSCHRS[i]);
    // Example: {5, 12} has no other system, so the numbers become 5 and 12 with blank characters;
    // {5, 105} keeps 'G' and 'R'.
    if (gOnly) SYSCHRS[i] = ' ';
  }
}

int SVNMOD(int SVN) {
  // Numbers 900 and above (L and M) are never reduced, so 951 stays 951.
  if (SVN < 900 && SVN % 100 > 50) return SVN - 50;
  return SVN;
}

}  // namespace tl
