// System files of a computation program: optional input file (SYSINP), program
// output (SYSOUT) and message file (SYSERR, or merged into the output).
#pragma once

namespace tl {

// OPNSYS: opens the system files named in the input file and sets UNITNR.LUOUT and
// UNITNR.LUERR.  Called by every main routine once, right after fillUnitNumbers().
// An existing program output or message file is emptied at every run and written
// through a link, as results are (the link stays); a file
// that is the input file itself or is open on another unit is never emptied: the
// run ends with a message and return code 2.  A SYSERR that names the SYSOUT file
// merges the messages into the program output.  SYSERR is optional without ERRMRG and
// with ERRMRG "1"; with ERRMRG "0" a missing or blank SYSERR ends the run (" *** SR
// GTFLNA: File name not found or blank", written into the program output).
void OPNSYS();

class FileTable;
// The start of every program: the program output and message file checked against
// every file of the program's TABLE (CKRUNF of RunFiles::beforeSystemFiles), then
// opened (OPNSYS).  A fault of the input file that the keyword reader meets meanwhile
// (a value cut or not closed, a block cut short, a line it cannot decode) is told on
// the console at once and ends the run once the system files are open, so that they
// hold the refusal and nothing of an earlier run (raiseReaderRefusal, keys.h); a fault
// in the keywords of the system files themselves ends it at once.
void openSystemFiles(const FileTable& table);

}  // namespace tl
