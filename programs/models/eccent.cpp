// READECC: the station-eccentricity file.
#include <new>
#include <string>
#include <vector>

#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "geodesy.h"
#include "msgfield.h"
#include "numutil.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

namespace {
const std::string B17(17, ' ');

// Writes to LUERR and ends the run through EXITRC(2); [[noreturn]] lets READECC call it where a
// failing read leaves nothing to continue with.
[[noreturn]] void headerError(const std::string& filnam) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR READECC: Error reading header of the eccentricity file");
  writeLine(lu, B17 + "File name:  " + trimRight(filnam));
  writeLine(lu, "");
  EXITRC(2);
}

[[noreturn]] void recordError(const std::string& filnam, int number) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR READECC: Error reading records of the eccentricity file");
  writeLine(lu, B17 + "File name:  " + trimRight(filnam));
  writeLine(lu, B17 + "Line number: " + models::intField(number, 6));
  writeLine(lu, "");
  EXITRC(2);
}
}  // namespace

void READECC(std::string& FILNAM, t_eccent& ECCENT) {
  // ECCENT is reset first, so an unnamed file returns a default t_eccent.
  ECCENT = t_eccent();
  if (trimRight(FILNAM).empty()) {
    int irc = 0;
    // An empty FILNAM is filled from the keyword ECCENT; a failing lookup (irc != 0) blanks it and
    // no file is read.
    GTFLNA(0, "ECCENT", FILNAM, irc);
    if (irc != 0) FILNAM.clear();
  }
  if (trimRight(FILNAM).empty()) return;

  // The record count comes from linCount before the file is opened, and ecc is sized to it; an
  // allocation failure goes to ALCERR.
  const int count = linCount(FILNAM, 6);
  try {
    ECCENT.ecc.assign(static_cast<std::size_t>(count), t_ecc());
  } catch (const std::bad_alloc&) {
    ALCERR(1, "eccent%ecc", {static_cast<long>(count)}, "readecc");
  }

  const int lfn = UNITNR.LU999;
  int iostat = 0;
  OPNFIL(lfn, FILNAM, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lfn, iostat, FILNAM, "readecc");

  // Header: (A,/,/,22X,A16,12X,A1,/,/,/) - six lines.
  std::vector<std::string> header;
  std::string line;
  while (header.size() < 6 && readLine(lfn, line)) header.push_back(line);
  if (header.size() < 6) headerError(FILNAM);
  std::string title, datum, kind;
  if (fmt::readRecords("(A,/,/,22X,A16,12X,A1)", header, {&title, &datum, &kind}) != 0) headerError(FILNAM);
  ECCENT.title = trimRight(title.substr(0, 80));
  ECCENT.datumName = datum;
  // Only G or g selects offset kind 2; any other character, blank included, selects 1.
  ECCENT.offsetKind = (kind == "G" || kind == "g") ? 2 : 1;

  for (int i = 0; i < count; ++i) {
    // A file with fewer records than counted ends the run; the number reported is the 1-based
    // record number, which excludes the six header lines.
    if (!readLine(lfn, line)) recordError(FILNAM, i + 1);
    t_ecc& e = ECCENT.ecc[static_cast<std::size_t>(i)];
    if (fmt::read("(I3,2X,A16,2X,A16,3F11.4)", line,
                  {&e.stationNumber, &e.pointName, &e.centreName, &e.offsets[0], &e.offsets[1], &e.offsets[2]}) != 0)
      recordError(FILNAM, i + 1);
    // A record whose point and centre names are equal ends the run, whatever its offsets.
    if (e.pointName == e.centreName) {
      const int lu = UNITNR.LUERR;
      writeLine(lu, "");
      writeLine(lu, " *** SR READECC: Eccenter and center may not have the same name");
      writeLine(lu, B17 + "Station name: " + e.pointName);
      writeLine(lu, B17 + "File name:    " + trimRight(FILNAM));
      writeLine(lu, "");
      EXITRC(2);
    }
  }
  // count is set only after every record has been read and checked.
  ECCENT.count = count;
  closeUnit(lfn);
}

}  // namespace tl
