// DEFCON: reads the constants file into the constants module.
#include <cmath>
#include <cstring>
#include <iterator>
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
    // (A6,3X,A16): name in columns 1-6, value in columns 10-25; or the name and the value
    // as the first two words of a record with a tab between them.
    const ConstRecord rec = constRecord(line);
    const std::string record = padTo(line, 25);
    for (std::size_t k = 0; k < std::size(CONST_NAMES); ++k) {
      const ConstName& c = CONST_NAMES[k];
      if (rec.name != c.name) continue;
      const std::string shown = trimRight(rec.name);
      // Columns 7-9 are not read: a value that starts there ("GMM   4.9028D12") would
      // lose its first digits.
      if (!rec.tabbed && record.substr(6, 3).find_first_not_of(' ') != std::string::npos) {
        fileFault(" *** SR DEFCON: VALUE OUTSIDE ITS COLUMNS IN THE CONSTANTS FILE",
                  place("COLUMNS 7-9 OF " + shown + " NOT BLANK: ITS VALUE BEGINS IN COLUMN 10"));
        EXITRC(2);
      }
      double v = 0.0;
      if (!decodeConstValue(rec.value, v)) {
        const int lu = UNITNR.LUERR;
        writeLine(lu, "");
        writeLine(lu, " *** SR DEFCON: ERROR DECODING DATA ON THE FOLLOWING LINE:");
        writeLine(lu, fmt::write("(1X,A6,3X,A16)",
                                 {rec.tabbed ? shown : record.substr(0, 6),
                                  rec.tabbed ? rec.value : trimRight(record.substr(9, 16))}));
        const FilePlace p = place(rec.tabbed ? "VALUE OF " + shown + " (THE WORD AFTER THE NAME)"
                                             : "VALUE OF " + shown + " (FROM COLUMN 10 TO ITS BLANK OR COMMA)");
        for (const std::string& w : whereLines(p)) writeLine(lu, w);
        writeLine(lu, "");
        EXITRC(2);
      }
      CONSTS.*(c.member) = v;
      CONSTS.givenOnLine[k] = lineNumber;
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
    for (std::size_t k = 0; k < std::size(CONST_NAMES); ++k) {
      const ConstName& c = CONST_NAMES[k];
      if (trimRight(c.name) != name) continue;
      if (CONSTS.*(c.member) != 0.0) break;
      const long line = CONSTS.givenOnLine[k];
      headlines.push_back(line > 0 ? " *** SR CHKCON: CONSTANT " + name + " IS ZERO ON LINE " + std::to_string(line) +
                                         " OF THE CONSTANTS FILE"
                                   : " *** SR CHKCON: CONSTANT " + name + " MISSING IN THE CONSTANTS FILE");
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
