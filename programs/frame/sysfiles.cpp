#include "sysfiles.h"

#include <filesystem>
#include <string>
#include <vector>

#include "exitrc.h"
#include "files.h"
#include "keys.h"
#include "options.h"
#include "platform.h"
#include "runfiles.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {


std::string expanded(const std::string& name) {
  std::string work = name;
  LFTADJ(work);
  work = trimRight(work);
  RPLENVAR(2, work);
  return work;
}

std::string inputFileName() {
  std::vector<std::string> v;
  int irc = 1;
  READKEYS("", v, irc);
  return v.empty() ? std::string() : v[0];
}

// A system file is emptied at the start of a run; never the input file itself
// nor a file that another unit holds (SYSINP, for example).
void guardAgainstLoss(const std::string& keyword, const std::string& name, int ownUnit, int messageUnit) {
  const std::string file = expanded(name);
  if (platform::isCharacterDevice(file)) return;  // /dev/null may be named by every result
  int holder = FileUnits::instance().unitOfFile(file);
  if (!sameFile(file, inputFileName()) && (holder < 0 || holder == ownUnit)) return;
  const std::string indent(16, ' ');
  writeLine(messageUnit, "");
  writeLine(messageUnit, " *** SR OPNSYS: SYSTEM FILE IS THE INPUT FILE OR A FILE IN USE");
  writeLine(messageUnit, indent + "KEYWORD   : " + keyword);
  writeLine(messageUnit, indent + "FILE NAME : " + trimRight(name));
  writeLine(messageUnit, "");
  EXITRC(2);
}

void openChecked(int unit, const std::string& name, const char* status, int messageUnit) {
  int ios = 0;
  OPNFIL(unit, name, status, "", "", "", ios);
  OPNERR(messageUnit, unit, ios, name, "OPNSYS");
}

// Starts the file NAME anew on UNIT: emptied (made when absent) and written as results
// are, through a link to the file it leads to; the link stays, and so does every other
// name of the file (a hard link), which shows this run's text.
void startAnew(int unit, const std::string& name, int messageUnit) { openChecked(unit, name, "NEW", messageUnit); }

}  // namespace

void OPNSYS() {
  int errors = 0;
  int irc = 0;

  // Input file replacing the console input.
  std::string sysinp;
  GTFLNA(0, "SYSINP", sysinp, irc);
  if (irc == 0) openChecked(UNITNR.LUINP, sysinp, "OLD", UNITNR.LUERR);

  // Program output.
  std::string sysout;
  GTFLNA(0, "SYSOUT", sysout, irc);
  const bool haveOutput = irc == 0;
  if (haveOutput) {
    UNITNR.LUOUT = UNITNR.LU998;
    guardAgainstLoss("SYSOUT", sysout, UNITNR.LUOUT, UNITNR.LUERR);
    startAnew(UNITNR.LUOUT, sysout, UNITNR.LUERR);
  }

  // Message file, separate or merged into the program output.
  auto separate = [&](const std::string& syserr) {
    if (haveOutput && sameFile(expanded(syserr), FileUnits::instance().fileName(UNITNR.LUOUT))) {
      UNITNR.LUERR = UNITNR.LUOUT;  // the same file as the output: merged
      return;
    }
    const int previous = UNITNR.LUERR;
    UNITNR.LUERR = UNITNR.LU997;
    guardAgainstLoss("SYSERR", syserr, UNITNR.LUERR, previous);
    startAnew(UNITNR.LUERR, syserr, previous);
  };
  if (KEYEXI("ERRMRG")) {
    bool merged = false;
    CKOPTB(1, {"ERRMRG"}, "OPNSYS", "Merge program messages into output", errors, merged);
    if (merged) {
      UNITNR.LUERR = UNITNR.LUOUT;
    } else {
      // SYSERR is required here; without it the report goes into the program output, so
      // that no earlier run's text stands there as this run's.
      std::string syserr;
      const int before = UNITNR.LUERR;
      UNITNR.LUERR = UNITNR.LUOUT;
      GTFLNA(1, "SYSERR", syserr, irc);
      UNITNR.LUERR = before;
      if (trimRight(syserr) == "SYSOUT") {
        UNITNR.LUERR = UNITNR.LUOUT;
      } else {
        separate(syserr);
      }
    }
  } else {
    std::string syserr;
    GTFLNA(0, "SYSERR", syserr, irc);
    if (irc != 0 || trimRight(syserr) == "SYSOUT") {
      UNITNR.LUERR = UNITNR.LUOUT;
    } else {
      separate(syserr);
    }
  }

  // A name of the default form (ending in a run number) where a name of the
  // user's choice was asked for.
  const std::string out = trimRight(sysout);
  if (haveOutput && out.size() > 1 && KEYEXI("SYSODEF")) {
    long long number = 0;
    const bool numeric = readIntField(out.substr(out.size() - 2), number);
    bool defaultName = false;
    CKOPTB(1, {"SYSODEF"}, "OPNSYS", "Use default name for program output", errors, defaultName);
    if (!defaultName && numeric) {
      const int lu = UNITNR.LUERR;
      writeLine(lu, "");
      writeLine(lu, " ### SR OPNSYS: Special program output requested, but default file name found.");
      writeLine(lu, std::string(16, ' ') + "Program output: " + out);
      writeLine(lu, "");
    }
  }

  if (errors != 0) EXITRC(2);
}

void openSystemFiles(const FileTable& table) {
  keyReaderState().deferRefusals = true;
  CKRUNF(RunFiles::beforeSystemFiles(table));
  OPNSYS();
  raiseReaderRefusal();
}

}  // namespace tl
