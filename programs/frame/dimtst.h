// Dimension tests: an actual count against a fixed maximum (DIMTST), and a
// routine's own maximum against the main program's (DIMCHK).
#pragma once
#include <string>

namespace tl {

// DIMTST: STATUS 0 when ACTUAL <= MAXIMUM; otherwise the dimension message on
// LUERR and STATUS 1.  STOPMODE 1 ends the run (return code 2), 0 writes a
// warning ("###"), other values an error text without a stop.  MESSAGETYPE 1 shows
// the actual number.  CALLERKIND 1 names a main program ("PG"), else a routine ("SR").
void DIMTST(int stopMode, int messageType, int callerKind, const std::string& caller,
            const std::string& dimensionName, const std::string& counted, const std::string& extraText,
            long long actual, long long maximum, int& status);

// DIMCHK: CHECKMODE 0 demands LOCALMAX == GLOBALMAX, 1 LOCALMAX >= GLOBALMAX, any
// other value tests nothing.  A failed test writes the message on LUERR and gives
// STATUS 1; the run goes on.
void DIMCHK(int checkMode, const std::string& caller, const std::string& variableName, long long localMax,
            long long globalMax, int& status);

}  // namespace tl
