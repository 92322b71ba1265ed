// Common exit of the computation programs.
//
// EXITRC never returns: it closes every unit from 10 to LU999 and ends the
// program.  Inside the library the end is an exception of type ProgramExit,
// caught by runProgram() at the top of each program's main(); so tests can run a
// program body in-process and observe its exit status.  Nothing else in the
// library calls exit().
#pragma once
#include <functional>
#include <string>

namespace tl {

// Thrown by EXITRC; carries the return code and the resulting process status.
struct ProgramExit {
  int returnCode;
  // Process exit status: 0 for return codes 0 and 1, else 1.
  int status() const { return (returnCode == 0 || returnCode == 1) ? 0 : 1; }
};

// Exit status for a return code (0 for 0 and 1, 1 otherwise).
int exitStatus(int returnCode);

// Ends the run with the return code IRCODE: runs the keyword write-back when
// RUNPGM is "TASKHOP", closes units 10..LU999 and throws ProgramExit.  A unit whose
// close fails (its last data cannot be written out) is reported and makes the return
// code 2.
[[noreturn]] void EXITRC(int ircode);

// Hook for the keyword write-back that EXITRC runs first (set by the keyword
// write-back module; empty by default).
void setExitWriteBack(std::function<void(int)> hook);

// Runs a program body; returns the process exit status (0 when the body returns
// normally, else the status of the EXITRC that ended it).  Any other exception
// (memory exhausted, ...) is reported on the message unit as " *** SR EXITRC: RUN
// ENDED BY AN UNEXPECTED ERROR: " and its text, and gives status 1.  Units are
// closed in every case (a failed close gives status 1), and the locks of the run's
// result files are given up.  The signal of the file-size limit is ignored, so that a
// write beyond it fails and is reported.
int runProgram(const std::function<void()>& body);

// ALCERR(status, variable, sizes, routine): nothing for status 0; otherwise the
// allocation-failure report on LUERR (console when LUERR is 0) and EXITRC(2).
void ALCERR(int status, const std::string& variable, const std::initializer_list<long>& sizes,
            const std::string& routine);

}  // namespace tl
