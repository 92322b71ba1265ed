// System files of a computation program: optional input file (SYSINP), program
// output (SYSOUT) and message file (SYSERR, or merged into the output).
#pragma once

namespace tl {

// OPNSYS: opens the system files named in the input file and sets UNITNR.LUOUT and
// UNITNR.LUERR.  Called by every main routine once, right after fillUnitNumbers().
// An existing program output or message file is emptied at every run; a file
// that is the input file itself or is open on another unit is never emptied: the
// run ends with a message and return code 2.  A SYSERR that names the SYSOUT file
// merges the messages into the program output.
void OPNSYS();

}  // namespace tl
