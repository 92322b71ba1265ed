// GETSTA: station coordinates with eccentricities.
#include "getsta.h"

#include <cmath>
#include <string>
#include <vector>

#include "calendar.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "geodesy.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {

const std::string B16(16, ' ');
constexpr int MAXREC = 100000;  // records read from the coordinate file at most

[[noreturn]] void recordError(const std::string& file, int line) {
  FilePlace p;
  p.keyword = "COORD";
  p.file = file;
  p.line = line;
  fileFault(" *** SR GETSTA: ERROR READING COORDINATE FILE", p);
  EXITRC(2);
}

void openCoordinates(int unit, const std::string& file) {
  int iostat = 0;
  OPNFIL(unit, file, "OLD", "FORMATTED", "READONLY", "", iostat);
  OPNERR(UNITNR.LUERR, unit, iostat, file, "GETSTA");
}

// Index of the first station of NAMES[0..count) named NAME, or -1.
int findName(const std::vector<std::string>& names, int count, const std::string& name) {
  for (int k = 0; k < count; ++k)
    if (trimRight(names[static_cast<std::size_t>(k)]) == name) return k;
  return -1;
}

}  // namespace

void GETSTA(StationCoordinates& st, int maxsta, const FilePlace* asker) {
  const int lu = UNITNR.LUERR;
  const int lfn = UNITNR.LU999;

  // 1. Datum of the coordinate file.
  std::string file;
  int irc = 0;
  GTFLNA(1, "COORD", file, irc);
  openCoordinates(lfn, file);
  std::string line, datum;
  for (int i = 0; i < 3 && readLine(lfn, line); ++i)
    if (i == 2) fmt::read("(22X,A16)", line, {&datum});
  closeUnit(lfn);
  if (trimRight(datum).empty()) {
    // No datum line (an empty or cut file): the coordinates cannot be placed.
    FilePlace p;
    p.keyword = "COORD";
    p.file = file;
    fileFault(" *** SR GETSTA: NO LOCAL GEODETIC DATUM IN LINE 3 OF THE COORDINATE FILE", p);
    EXITRC(2);
  }
  st.datum = datum;
  GETDAT(datum, st.aell, st.bell, st.dxell, st.drell, st.scell);

  // 2. Every requested station uses its own coordinates.
  for (auto& name : st.names) name = trimRight(name.substr(0, 16));
  const int nreq = static_cast<int>(st.names.size());
  st.source.assign(st.names.size(), 0);
  for (int k = 0; k < nreq; ++k) st.source[static_cast<std::size_t>(k)] = k;
  st.numbers.assign(st.names.size(), 0);
  std::vector<std::array<double, 3>> eccIn(st.names.size(), {0.0, 0.0, 0.0});
  st.addedCentres = 0;

  auto tooMany = [&](int n) {
    writeLine(lu, "");
    writeLine(lu, " *** SR GETSTA: TOO MANY STATIONS");
    writeLine(lu, B16 + "NUMBER OF STATIONS >=" + formatI(n, 4));
    writeLine(lu, B16 + "MAXIMUM NUMBER      :" + formatI(maxsta, 4));
    writeLine(lu, "");
    EXITRC(2);
  };
  if (nreq > maxsta) tooMany(nreq);

  // 3. Eccentric stations and their centres.
  std::string eccFile;
  t_eccent eccent;
  READECC(eccFile, eccent);
  if (!trimRight(eccFile).empty()) {
    if (trimRight(eccent.datumName) != trimRight(datum)) {
      writeLine(lu, "");
      writeLine(lu, " *** SR GETSTA: INCOMPATIBLE LOCAL GEODETIC DATA");
      writeLine(lu, B16 + "DATUM IN COORD. FILE: " + trimRight(datum));
      writeLine(lu, B16 + "DATUM IN ECCEN. FILE: " + trimRight(eccent.datumName));
      writeLine(lu, "");
      EXITRC(2);
    }
  }
  for (const t_ecc& e : eccent.ecc) {
    const int k = findName(st.names, nreq, trimRight(e.pointName));
    if (k < 0) continue;
    const auto ks = static_cast<std::size_t>(k);
    st.numbers[ks] = e.stationNumber;
    eccIn[ks] = {e.offsets[0], e.offsets[1], e.offsets[2]};
    const std::string centre = trimRight(e.centreName);
    int c = findName(st.names, static_cast<int>(st.names.size()), centre);
    if (c < 0) {
      const int n = static_cast<int>(st.names.size()) + 1;
      if (n > maxsta) tooMany(n);
      c = n - 1;
      st.names.push_back(centre);
      st.source.push_back(c);
      st.numbers.push_back(0);
      eccIn.push_back({0.0, 0.0, 0.0});
      ++st.addedCentres;
    }
    st.source[ks] = c;
  }

  // 4./5. Coordinates of the stations that have their own.
  const std::size_t nsta = st.names.size();
  st.xyz.assign(nsta, {0.0, 0.0, 0.0});
  st.ell.assign(nsta, {0.0, 0.0, 0.0});
  st.ecc.assign(nsta, {0.0, 0.0, 0.0});
  std::vector<bool> found(nsta, false);

  openCoordinates(lfn, file);
  int lineNumber = 0;
  for (int i = 0; i < 6 && readLine(lfn, line); ++i) ++lineNumber;
  bool cartesian = true;
  for (int rec = 0; rec < MAXREC && readLine(lfn, line); ++rec) {
    ++lineNumber;
    if (rec == 0) cartesian = line.size() >= 32 && line[31] == '.';
    // The file's last record without a line end, short of its last column (66 for
    // X, Y, Z; 67 for latitude, longitude, height), was cut: its last number may have
    // lost digits.  A blank last line ends the list as before.
    if (FileUnits::instance().lastRecordUnended(lfn) && !trimRight(line).empty() &&
        trimRight(line).size() < (cartesian ? 66u : 67u)) {
      FilePlace p;
      p.keyword = "COORD";
      p.file = file;
      p.line = lineNumber;
      p.text = line;
      fileFault(" *** SR GETSTA: THE COORDINATE FILE ENDS INSIDE A RECORD (NO LINE END AFTER ITS LAST LINE)", p);
      EXITRC(2);
    }
    int number = 0;
    std::string name;
    double x[3] = {0, 0, 0}, ellRec[3] = {0, 0, 0};
    if (cartesian) {
      if (fmt::read("(I3,2X,A16,3F15.4)", line, {&number, &name, &x[0], &x[1], &x[2]}) != 0)
        recordError(file, lineNumber);
    } else {
      std::string slat, slon;
      int dlat = 0, mlat = 0, dlon = 0, mlon = 0;
      double sl = 0, so = 0;
      if (fmt::read("(I3,2X,A16,2X,A1,I2,I3,F9.5,2X,A1,2I3,F9.5,F11.4)", line,
                    {&number, &name, &slat, &dlat, &mlat, &sl, &slon, &dlon, &mlon, &so, &ellRec[2]}) != 0)
        recordError(file, lineNumber);
      // Angles that are no latitude and longitude: the file is in another layout
      // (X, Y, Z with their '.' elsewhere than column 32 of line 7, as written to
      // millimetres), which this one would turn into a place far from the station.
      if (!trimRight(name).empty() &&
          !(dlat >= 0 && dlat <= 90 && mlat >= 0 && mlat < 60 && sl >= 0 && sl < 60 && dlon >= 0 && dlon <= 360 &&
            mlon >= 0 && mlon < 60 && so >= 0 && so < 60 && std::fabs(ellRec[2]) < 1.0e5)) {
        FilePlace p = placeOnUnit(lfn);
        p.keyword = "COORD";
        p.text = line;
        fileFault(" *** SR GETSTA: RECORD NOT IN THE LAYOUT OF THE COORDINATE FILE", p, {},
                  {"LINE 7 CHOOSES THE LAYOUT: '.' IN COLUMN 32 X, Y, Z (I3,2X,A16,3F15.4) IN M;",
                   "ELSE LATITUDE, LONGITUDE, HEIGHT (I3,2X,A16,2X,A1,I2,I3,F9.5,2X,A1,2I3,F9.5,F11.4)",
                   "IN DEGREES, MINUTES (BELOW 60), SECONDS (BELOW 60) AND M"});
        EXITRC(2);
      }
      DMSRAD(1, slat.empty() ? ' ' : slat[0], dlat, mlat, sl, ellRec[0]);
      DMSRAD(1, slon.empty() ? ' ' : slon[0], dlon, mlon, so, ellRec[1]);
    }
    name = trimRight(name);
    if (name.empty()) break;
    for (std::size_t k = 0; k < nsta; ++k) {
      if (st.source[k] != static_cast<int>(k) || trimRight(st.names[k]) != name) continue;
      st.numbers[k] = number;
      found[k] = true;
      if (cartesian) {
        st.xyz[k] = {x[0], x[1], x[2]};
        XYZELL(st.aell, st.bell, st.dxell, st.drell, st.scell, st.xyz[k].data(), st.ell[k].data());
      } else {
        st.ell[k] = {ellRec[0], ellRec[1], ellRec[2]};
        ELLCAR(st.aell, st.bell, st.dxell, st.drell, st.scell, st.ell[k].data(), st.xyz[k].data());
      }
      break;
    }
  }
  closeUnit(lfn);

  // 6. Stations without coordinates.
  bool missing = false;
  for (std::size_t k = 0; k < nsta; ++k) {
    if (st.source[k] != static_cast<int>(k) || found[k]) continue;
    writeLine(lu, "");
    writeLine(lu, " *** SR GETSTA: COORDINATES NOT FOUND");
    writeLine(lu, B16 + "STATION: " + st.names[k]);
    FilePlace p;
    p.keyword = "COORD";
    p.file = file;
    for (const std::string& l : whereLines(p)) writeLine(lu, l);
    if (asker) {
      writeLine(lu, B16 + "ASKED FOR BY:");
      for (const std::string& l : whereLines(*asker)) writeLine(lu, l);
    }
    missing = true;
  }
  if (missing) EXITRC(2);

  // 7. Eccentric stations: centre plus eccentricity.
  for (std::size_t k = 0; k < nsta; ++k) {
    const auto c = static_cast<std::size_t>(st.source[k]);
    if (c == k) continue;
    if (eccent.offsetKind == 1) {
      NEUXYZ(st.ell[c].data(), eccIn[k].data(), st.ecc[k].data());
    } else {
      st.ecc[k] = eccIn[k];
    }
    for (int i = 0; i < 3; ++i) st.xyz[k][i] = st.xyz[c][i] + st.ecc[k][i];
    XYZELL(st.aell, st.bell, st.dxell, st.drell, st.scell, st.xyz[k].data(), st.ell[k].data());
  }
}

}  // namespace tl
