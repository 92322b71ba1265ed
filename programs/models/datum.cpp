// GETDAT: geodetic datum parameters from the datum file.
#include <string>
#include <vector>

#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "geodesy.h"
#include "msgfield.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

void GETDAT(const std::string& DATUM, double& SEMAJ, double& SEMIN, double SHIFT[3],
            double ROTANG[3], double& SCALE) {
  std::string filnam;
  int irc = 0;
  GTFLNA(1, "DATUM", filnam, irc);
  const int lfn = UNITNR.LU999;
  int iostat = 0;
  OPNFIL(lfn, filnam, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, lfn, iostat, filnam, "GETDAT");

  const std::string wanted = padTo(DATUM, 16);
  std::string line;
  int lineNumber = 0;
  bool eof = false;
  // The first four lines of the file are skipped as its header.
  for (int i = 0; i < 4 && !eof; ++i) {
    eof = !readLine(lfn, line);
    if (!eof) ++lineNumber;
  }
  while (!eof) {
    // One block: three data lines and a separator line (a missing separator
    // after the last block is accepted).
    std::vector<std::string> block;
    const int first = lineNumber + 1;
    while (block.size() < 3 && readLine(lfn, line)) {
      block.push_back(line);
      ++lineNumber;
    }
    // Fewer than three lines left ends the search: a partial last block is ignored and the
    // not-found message follows.
    if (block.size() < 3) break;
    if (readLine(lfn, line)) ++lineNumber;
    std::string name;
    double a = 0, rf = 0, scale = 0, shift[3] = {0, 0, 0}, rot[3] = {0, 0, 0};
    // Line one holds the name, semi-major axis, first shift and rotation; line two the inverse
    // flattening and second shift and rotation; line three the scale and third shift and rotation.
    const int ios = fmt::readRecords(
        "(A16,7X,F12.3,7X,F12.4,7X,F10.4/23X,F12.7,7X,F12.4,7X,F10.4/23X,D12.4,7X,F12.4,7X,F10.4)", block,
        {&name, &a, &shift[0], &rot[0], &rf, &shift[1], &rot[1], &scale, &shift[2], &rot[2]});
    if (ios != 0) {
      FilePlace p;
      p.keyword = "DATUM";
      p.file = filnam;
      p.line = first;
      fileFault(" *** SR GETDAT: ERROR READING THE DATUM FILE", p);
      EXITRC(2);
    }
    // A format error in any block read before the match ends the run, even when that block names
    // another datum.
    if (padTo(name, 16) != wanted) continue;
    SEMAJ = a;
    // An inverse flattening of 0 stands for a sphere.
    SEMIN = rf == 0.0 ? a : a * (1.0 - 1.0 / rf);
    // The file holds the scale as an offset from one: 1.5D-6 gives SCALE 1.0000015.
    SCALE = 1.0 + scale;
    for (int k = 0; k < 3; ++k) {
      SHIFT[k] = shift[k];
      // Rotations are divided by the arc seconds per radian: 1.0 gives about 4.848e-6.
      ROTANG[k] = rot[k] / 206264.806;
    }
    closeUnit(lfn);
    return;
  }
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, " *** SR GETDAT: LOCAL GEODETIC DATUM NOT FOUND");
  writeLine(lu, std::string(16, ' ') + "DATUM: " + padTo(DATUM, 16));
  FilePlace p;
  p.keyword = "DATUM";
  p.file = filnam;
  for (const std::string& w : whereLines(p)) writeLine(lu, w);
  writeLine(lu, "");
  EXITRC(2);
}

}  // namespace tl
