// Reference-system flag of the orbit being processed (1 = B1950.0/FK4,
// 2 = J2000.0/FK5).  Set by the program's main routine and by the tabular-orbit
// reader; the Sun/Moon arc tables are built in the system it holds then.
#pragma once

namespace tl {
extern int REFSYS;
}  // namespace tl
