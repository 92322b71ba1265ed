// DEFCON: reads the constants file into the constants module.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "constants.h"
#include "datetext.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

void DEFCON() {
  CONSTS.reset();
  CONSTS.PI = 4.0 * std::atan(1.0);
  RUNDTM(CONSTS.DATE, CONSTS.TIME);

  std::string filnam;
  int irc = 0;
  GTFLNA(1, "CONST", filnam, irc);
  const int lfn = UNITNR.LU999;
  int iostat = 0;
  OPNFIL(lfn, filnam, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lfn, iostat, filnam, "DEFCON");

  std::string line;
  bool cut = false;
  long lineNumber = 0;
  // Where a record at fault lies: the keyword, the file, the line and its text.
  auto place = [&](const std::string& field) {
    FilePlace p;
    p.keyword = "CONST";
    p.file = filnam;
    p.line = lineNumber;
    p.field = field;
    p.text = line;
    p.withText = true;
    return p;
  };
  while (readLine(lfn, line)) {
    ++lineNumber;
    cut = FileUnits::instance().lastRecordUnended(lfn);
    // (A6,3X,A16): name in columns 1-6, value in columns 10-25.
    const std::string record = padTo(line, 25);
    const std::string name = record.substr(0, 6);
    for (const ConstName& c : CONST_NAMES) {
      if (name != c.name) continue;
      // Columns 7-9 are not read: a value that starts there ("GMM   4.9028D12") would
      // lose its first digits.
      if (record.substr(6, 3).find_first_not_of(' ') != std::string::npos) {
        fileFault(" *** SR DEFCON: VALUE OUTSIDE ITS COLUMNS IN THE CONSTANTS FILE",
                  place("COLUMNS 7-9 OF " + trimRight(name) + " NOT BLANK: ITS VALUE BEGINS IN COLUMN 10"));
        EXITRC(2);
      }
      const std::string value = constValueItem(line);
      double v = 0.0;
      if (!decodeConstValue(value, v)) {
        const int lu = UNITNR.LUERR;
        writeLine(lu, "");
        writeLine(lu, " *** SR DEFCON: ERROR DECODING DATA ON THE FOLLOWING LINE:");
        writeLine(lu, fmt::write("(1X,A6,3X,A16)", {name, trimRight(record.substr(9, 16))}));
        const FilePlace p = place("VALUE OF " + trimRight(name) + " (FROM COLUMN 10 TO ITS BLANK OR COMMA)");
        for (const std::string& w : whereLines(p)) writeLine(lu, w);
        writeLine(lu, "");
        EXITRC(2);
      }
      CONSTS.*(c.member) = v;
      break;
    }
  }
  closeUnit(lfn);
  // A file that ends inside a record (no line end after its last one) was cut: its
  // last value may have lost digits (a GM of 3.9 for 3.986004418D14).
  if (cut) {
    FilePlace p;
    p.keyword = "CONST";
    p.file = filnam;
    fileFault(" *** SR DEFCON: THE CONSTANTS FILE ENDS INSIDE A RECORD (NO LINE END AFTER ITS LAST LINE)", p);
    EXITRC(2);
  }
}

void CHKCON(const std::vector<std::string>& names, const std::string& caller) {
  std::vector<std::string> headlines;
  for (const std::string& name : names) {
    for (const ConstName& c : CONST_NAMES) {
      if (trimRight(c.name) != name) continue;
      if (CONSTS.*(c.member) == 0.0)
        headlines.push_back(" *** SR CHKCON: CONSTANT " + name + " MISSING OR ZERO IN THE CONSTANTS FILE");
      break;
    }
  }
  if (headlines.empty()) return;
  FilePlace p;
  p.keyword = "CONST";
  int irc = 0;
  GTFLNA(0, "CONST", p.file, irc);
  // One block: every missing constant's line, then the file and the caller.
  std::vector<std::string> lines = faultLines(headlines.front(), p, {}, {"PGM./SUBR.: " + caller});
  lines.insert(lines.begin() + 2, headlines.begin() + 1, headlines.end());
  const int lu = UNITNR.LUERR;
  for (const std::string& l : lines) writeLine(lu, l);
  EXITRC(2);
}

}  // namespace tl
