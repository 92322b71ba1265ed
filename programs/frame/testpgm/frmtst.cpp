// FRMTST: console test program of the program framework.
//
// Reads its options from the input file named on the command line, opens its
// system files, checks its options, and works on the data file of keyword DATAFIL
// in one of three modes:
//   MODE_ECHO   copies the first LINES significant lines to the program output,
//   MODE_COUNT  counts the lines of the file (up to the first blank line),
//   MODE_TABLE  reads each significant line as (F10.3,I5) and lists the values.
// With SYSINP it also copies the lines of its input unit.  The optional EPOCH
// values are listed as date texts, and the run ends with the return code of the
// optional keyword RETCODE (0 by default).
#include <string>
#include <vector>

#include "datetext.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "keys.h"
#include "numutil.h"
#include "options.h"
#include "sysfiles.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace {

using namespace tl;

void frmtst() {
  fillUnitNumbers();
  OPNSYS();
  const int out = UNITNR.LUOUT;

  std::vector<std::string> v;
  int irc = 0;
  READKEYS("", v, irc);
  writeLine(out, " FRMTST: FRAMEWORK TEST PROGRAM");
  writeLine(out, " INPUT FILE: " + trimRight(v[0]));
  writeLine(out, "");

  // Options: all are checked first, then a bad one ends the run.
  int errors = 0;
  int mode = 0;
  CkoptbArgs radio;
  radio.index = &mode;
  radio.errorIndex = 0;
  CKOPTB(1, {"MODE_ECHO", "MODE_COUNT", "MODE_TABLE"}, "FRMTST", "Kind of work", errors, radio);

  int lines = 0;
  READKEYS("LINES", v, irc);
  CkoptiArgs count;
  count.lowerBound = 0;
  count.upperBound = 999;
  count.maxVal = 1;
  count.emptyValue = 0;
  count.errorValue = 0;
  count.singleResult = &lines;
  CKOPTI(1, "LINES", v, "FRMTST", "Number of lines to copy", irc, errors, count);

  int retcode = 0;
  if (KEYEXI("RETCODE")) {
    READKEYS("RETCODE", v, irc);
    CkoptiArgs rc;
    rc.maxVal = 1;
    rc.emptyValue = 0;
    rc.singleResult = &retcode;
    CKOPTI(1, "RETCODE", v, "FRMTST", "Return code at the end", irc, errors, rc);
  }
  if (errors != 0) EXITRC(2);

  // The data file.
  std::string name;
  GTFLNA(1, "DATAFIL", name, irc);
  const int lu = UNITNR.LUWORK;
  int ios = 0;
  OPNFIL(lu, name, "OLD", "FORMATTED", "READONLY", "", ios);
  OPNERR(UNITNR.LUERR, lu, ios, name, "FRMTST");
  if (mode == 1) {
    int n = 0;
    for (std::string line = RDLINE(lu, 0); line != "EOF" && n < lines; line = RDLINE(lu, 0))
      writeLine(out, fmt::write("(I5,2X,A)", {++n, line}));
  } else if (mode == 2) {
    closeUnit(lu);
    writeLine(out, fmt::write("(' LINES IN DATA FILE:',I6)", {linCount("DATAFIL", 0)}));
  } else {
    int n = 0;
    for (std::string line = RDLINE(lu, 0); line != "EOF"; line = RDLINE(lu, 0)) {
      double x = 0;
      int k = 0;
      ++n;
      if (fmt::read("(F10.3,I5)", line, {&x, &k}) != 0) {
        const int le = UNITNR.LUERR;
        writeLine(le, "");
        writeLine(le, " *** PGM FRMTST: WRONG VALUE IN DATA FILE");
        writeLine(le, std::string(16, ' ') + "FILE NAME : " + name);
        writeLine(le, std::string(16, ' ') + fmt::write("('LINE      :',I6)", {n}));
        writeLine(le, "");
        EXITRC(2);
      }
      writeLine(out, fmt::write("(I5,F15.3,I8)", {n, x, k}));
    }
  }
  closeUnit(lu);

  // Lines of the input unit (SYSINP).
  if (KEYEXI("SYSINP")) {
    std::string line;
    while (readLine(UNITNR.LUINP, line)) writeLine(out, " ANSWER: " + line);
  }

  // Epochs as date texts.
  if (KEYEXI("EPOCH")) {
    READKEYS("EPOCH", v, irc);
    for (const std::string& text : v) {
      double mjd = 0;
      if (fmt::read("(F20.0)", text, {&mjd}) != 0) continue;
      writeLine(out, " EPOCH: " + EPOTXT(1, &mjd) + "  " + WINTXT(1, 1, &mjd));
    }
  }

  writeLine(out, "");
  writeLine(out, fmt::write("(' END OF FRMTST, RETURN CODE',I3)", {retcode}));
  EXITRC(retcode);
}

}  // namespace

int main(int argc, char** argv) {
  tl::setCommandLine(argc, argv);
  return tl::runProgram(frmtst);
}
