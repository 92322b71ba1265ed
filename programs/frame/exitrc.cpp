#include "exitrc.h"

#include <cstdio>
#include <exception>
#include <string>

#include "platform.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {
std::function<void(int)>& writeBackHook() {
  static std::function<void(int)> hook;
  return hook;
}
}  // namespace

int exitStatus(int returnCode) { return (returnCode == 0 || returnCode == 1) ? 0 : 1; }

void setExitWriteBack(std::function<void(int)> hook) { writeBackHook() = std::move(hook); }

void EXITRC(int ircode) {
  if (writeBackHook()) writeBackHook()(ircode);
  // A file whose last data cannot be written out makes the run a failure.
  const bool closed = FileUnits::instance().closeRange(10, UNITNR.LU999);
  throw ProgramExit{closed ? ircode : 2};
}

int runProgram(const std::function<void()>& body) {
  // A write beyond the file-size limit is reported like a full disk.
  platform::ignoreFileSizeSignal();
  int status = 0;
  try {
    body();
  } catch (const ProgramExit& e) {
    status = e.status();
  } catch (const std::exception& e) {
    // A failure that no routine reported (memory exhausted, for example): report
    // it and end with the error status instead of aborting.
    writeMessage({"", std::string(" *** SR EXITRC: RUN ENDED BY AN UNEXPECTED ERROR: ") + e.what(), ""});
    status = exitStatus(2);
  }
  auto& units = FileUnits::instance();
  if (!units.closeRange(10, UNITNR.LU999 > 10 ? UNITNR.LU999 : 999)) status = exitStatus(2);
  // The run has ended: its result files are free for the next one.
  units.releaseClaims();
  return status;
}

void ALCERR(int status, const std::string& variable, const std::initializer_list<long>& sizes,
            const std::string& routine) {
  if (status == 0) return;
  if (UNITNR.LUERR == 0) UNITNR.LUERR = 6;
  std::string sizeText = "(";
  bool first = true;
  for (long s : sizes) {
    if (!first) sizeText += ", ";
    sizeText += formatI(s, 5);  // asterisks when wider than the field
    first = false;
  }
  sizeText += ")";
  const std::string statusText = formatI(status, 6);
  const std::string indent(16, ' ');
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR ALCERR: ALLOCATION OF AN ARRAY FAILED");
  writeLine(lu, indent + "VARIABLE NAME : " + variable.substr(0, variable.find_last_not_of(' ') + 1));
  writeLine(lu, indent + "SIZE OF ARRAY : " + sizeText);
  writeLine(lu, indent + "PGM./SUBR.    : " + routine.substr(0, routine.find_last_not_of(' ') + 1));
  writeLine(lu, indent + "ERROR STATUS  : " + statusText);
  writeLine(lu, "");
  EXITRC(2);
}

}  // namespace tl
