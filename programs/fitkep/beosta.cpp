#include "beosta.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "constants.h"
#include "dimtst.h"
#include "exitrc.h"
#include "files.h"
#include "fitkepio.h"
#include "fmt.h"
#include "freefmt.h"
#include "precnut.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

BeostaState& beostaState() {
  static BeostaState s;
  return s;
}

namespace {

constexpr double kAuMetres = 149597870660.0;

std::string firstWord(const std::string& line) {
  const FreeItems items = splitFree(line, 1);
  return items.items.empty() ? std::string() : items.items.front().text;
}

// The station list a message is about: its name and keyword (and the line, the fault
// of its field and the line's text when given), under the message.
void fileLines(const std::string& name, long line = 0, const std::string& field = "", const std::string& text = "") {
  FilePlace p;
  p.keyword = "STACOO";
  p.file = name;
  p.line = line;
  p.field = field;
  p.text = text;
  p.withText = line > 0;
  for (const std::string& w : whereLines(p)) writeLine(UNITNR.LUERR, w);
}

// TEXT without its leading and trailing blanks.
std::string trimBoth(const std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : trimRight(text.substr(b));
}

// The fields of the published observatory list: longitude east (degrees) in columns
// 4-13, rho cos phi' in 14-21, rho sin phi' with its sign in 22-30 (Earth radii), the
// name from column 31.  The layout written with (A3,1X,F8.4,1X,F7.5,1X,F7.5,1X) keeps
// its numbers inside these columns, so both are read alike.
struct ObsCodeField {
  std::size_t first, width;  // first column (from 0) and width
  const char* name;
};
constexpr ObsCodeField kObsCodeFields[3] = {
    {3, 10, "LONGITUDE EAST (COLUMNS 4-13)"},
    {13, 8, "RHO COS PHI' (COLUMNS 14-21)"},
    {21, 9, "RHO SIN PHI' (COLUMNS 22-30)"},
};

// TEXT as a number written with its decimal point: an optional sign, digits and one
// point (a number without a point would carry an implied one: refused), no blanks
// inside.  False for anything else.
bool decimalNumber(const std::string& text, double& value) {
  std::size_t k = 0, digits = 0, points = 0;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  for (; k < text.size(); ++k) {
    if (std::isdigit(static_cast<unsigned char>(text[k]))) ++digits;
    else if (text[k] == '.') ++points;
    else return false;
  }
  if (digits == 0 || points != 1) return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

// One record of the list of observatory codes into S.  Returned: "" when it is read,
// else what is wrong with it (the field and the fault).  An entry whose two parallax
// constants are blank (a space-based or roving observer) is no station on the ground.
std::string readObsCodeRecord(const std::string& line, BeostaState::Station& s) {
  const std::string rec = padTo(line, 30);
  s.code = rec.substr(0, 3);
  if (trimRight(s.code).empty()) return "CODE (COLUMNS 1-3): BLANK";
  std::string text[3];
  for (int f = 0; f < 3; ++f) text[f] = trimBoth(rec.substr(kObsCodeFields[f].first, kObsCodeFields[f].width));
  if (text[1].empty() && text[2].empty()) {
    s.onGround = false;
    return "";
  }
  double v[3] = {0, 0, 0};
  for (int f = 0; f < 3; ++f) {
    if (text[f].empty()) return std::string(kObsCodeFields[f].name) + ": BLANK";
    if (!decimalNumber(text[f], v[f]))
      return std::string(kObsCodeFields[f].name) + ": NOT A NUMBER WITH ITS DECIMAL POINT: \"" + text[f] + "\"";
  }
  if (v[0] < 0.0 || v[0] > 360.0) return std::string(kObsCodeFields[0].name) + ": OUTSIDE 0 TO 360 DEGREES";
  // The observatories lie within some 10 km of the Earth's surface (rho near 1), or at
  // its centre (code 500, both constants 0).
  if (v[1] < 0.0 || std::sqrt(v[1] * v[1] + v[2] * v[2]) > 1.01)
    return "RHO COS PHI', RHO SIN PHI': NOT A PLACE ON THE EARTH (RHO COS PHI' NEGATIVE OR RHO ABOVE 1.01)";
  s.lon = v[0];
  s.c1 = v[1];
  s.c2 = v[2];
  s.onGround = true;
  return "";
}

void loadStations() {
  BeostaState& st = beostaState();
  std::string name;
  int irc = 0, ios = 0;
  GTFLNA(1, "STACOO", name, irc);
  const int lu = UNITNR.LU999;
  OPNFIL(lu, name, "OLD", "FORMATTED", "READONLY", " ", ios);
  OPNERR(UNITNR.LUERR, lu, ios, name, "BEOSTA");
  std::string line;
  int layout = 0;
  while (readLine(lu, line)) {
    const std::string w = firstWord(line);
    if (w.compare(0, 3, "NUM") == 0) layout = 1;
    if (w.compare(0, 3, "Cod") == 0) layout = 2;
    if (layout != 0) break;
  }
  if (layout == 0) {
    closeUnit(lu);
    writeLine(UNITNR.LUERR, "*** SR BEOSTA: TYPE OF STACOO FILE UNKNOWN:");
    writeLine(UNITNR.LUERR, "TABLE HEADER REQUIRED TO START WITH \"Cod\" FOR MPC FILES");
    writeLine(UNITNR.LUERR, "OR \"NUM\" FOR OLD-STYLE FILES.");
    fileLines(name);
    EXITRC(2);
  }
  const double deg = CONSTS.PI != 0.0 ? CONSTS.PI / 180.0 : 3.141592653589793 / 180.0;
  std::vector<BeostaState::Station> list;
  while (readLine(lu, line)) {
    // The published page ends its list with the closing tag of its text block.
    if (layout == 2 && trimBoth(line).compare(0, 6, "</pre>") == 0) break;
    // The last record without a line end, short of its last number, was cut: the
    // number may have lost digits (a sine of 0. for 0.53361).
    if (FileUnits::instance().lastRecordUnended(lu) && trimRight(line).size() < (layout == 1 ? 58u : 30u)) {
      closeUnit(lu);
      writeLine(UNITNR.LUERR, "*** SR BEOSTA: THE STACOO FILE ENDS INSIDE A RECORD (NO LINE END AFTER ITS LAST LINE):");
      writeLine(UNITNR.LUERR, trimRight(line));
      fileLines(name);
      EXITRC(2);
    }
    BeostaState::Station s;
    int rc;
    std::string fault;
    if (layout == 1) {
      rc = fmt::read("(A3,30X,F10.4,1X,2F7.1)", line, {&s.code, &s.lon, &s.c1, &s.c2});
      s.c1 *= 1e-7;
      s.c2 *= 1e-7;
      s.onGround = !trimRight(padTo(line, 58).substr(44, 14)).empty();
      // A number written without its decimal point would take one implied by the
      // layout (12345 read as 1234.5): refused.
      const std::string rec = padTo(line, 58);
      const ObsCodeField fields[3] = {{33, 10, "LONGITUDE (COLUMNS 34-43)"},
                                      {44, 7, "A (COLUMNS 45-51)"},
                                      {51, 7, "B (COLUMNS 52-58)"}};
      for (const ObsCodeField& f : fields) {
        const std::string text = trimBoth(rec.substr(f.first, f.width));
        double v = 0;
        if (rc == 0 && !text.empty() && !decimalNumber(text, v)) {
          fault = std::string(f.name) + ": NOT A NUMBER WITH ITS DECIMAL POINT: \"" + text + "\"";
          rc = 1;
        }
      }
    } else {
      // The published layout: every digit of the three fields, the sign of rho sin
      // phi' in its field; blank parallax constants (space-based and roving
      // observers) would read as zeros (an observer at the geocentre).
      fault = readObsCodeRecord(line, s);
      rc = fault.empty() ? 0 : 1;
    }
    if (rc != 0) {
      const long lineNo = FileUnits::instance().lineNumber(lu);
      closeUnit(lu);
      for (const auto& r : fmt::writeRecords("('*** SR BEOSTA: ERROR READING STACOO FILE'/'INDEX #',I4,"
                                             "' DOESN''T MATCH THE REQUIRED FORMAT.')",
                                             {static_cast<int>(list.size()) + 1}))
        writeLine(UNITNR.LUERR, r);
      fileLines(name, lineNo, fault, line);
      EXITRC(2);
    }
    int dimRc = 0;
    DIMTST(1, 1, 2, "BEOSTA", "MAXSTA", "STATIONS", "", static_cast<long long>(list.size()) + 1, FITKEP_MAXSTA,
           dimRc);
    s.code = padTo(s.code, 3);
    s.lon *= deg;
    list.push_back(s);
  }
  closeUnit(lu);
  st.layout = layout;
  st.stations = std::move(list);
  st.loaded = true;
}

// The console dialogue for a code not in the list: 1 new code (search again),
// 3 zero vector, -1 end of the input; the answer alone on its line.  Any other
// answer (2, 9, 0, -1, abc, 1 x, an empty line) and a new code longer than three characters are said on the console and
// asked again: no answer puts the observer at the geocentre unasked.
int askForStation(std::string& code) {
  for (;;) {
    writeLine(6, " STATION-CODE  " + padTo(code, 3) + "  NOT FOUND");
    fitkepFree(6, "");
    // The answer holds for every observation of this code.  Typed station
    // coordinates are not available, so that choice (2) is not offered.
    fitkepFree(6, "    1: ENTER NEW STATION-CODE");
    writeLine(6, "     3: ENTER ZERO-VECTOR         ");
    writeLine(6, "");
    std::string line;
    if (!fitkepReadLine(line)) return -1;
    const std::string choice = trimBoth(line);
    if (choice == "3") return 3;
    if (choice != "1") {
      fitkepFree(6, "ANSWER NOT READ: 1 (A NEW STATION-CODE) OR 3 (THE ZERO VECTOR) IS EXPECTED");
      continue;
    }
    for (;;) {
      writeLine(6, "");
      writeLine(6, " STATION-CODE: ");
      writeLine(6, "");
      std::string newCode;
      if (!fitkepReadLine(newCode)) return -1;
      if (trimRight(newCode).size() <= 3) {
        code = padTo(newCode, 3);
        return 1;
      }
      fitkepFree(6, "ANSWER NOT READ: A STATION-CODE HAS THREE CHARACTERS");
    }
  }
}

}  // namespace

double SIDTIM(int ISYS, double T) {
  (void)ISYS;
  const double pi = 3.141592653589793;
  const double tu = (T - 51544.5) / 36525.0;
  const double s = 24110.54841 + 8640184.812866 * tu + 0.093104 * tu * tu - 6.2e-6 * tu * tu * tu +
                   std::fmod(tu * 3155760000.0 + 43200.0, 86400.0);
  double theta = std::fmod(s * pi / 43200.0, 2.0 * pi);
  if (theta < 0.0) theta += 2.0 * pi;
  return theta;
}

void PRCMAT(int ISYS, double T, double P[3][3]) {
  if (ISYS == 1) {
    PREB50(T, P);
    return;
  }
  if (ISYS != 2) {
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) P[i][k] = i == k ? 1.0 : 0.0;
    return;
  }
  const double tc = (T - 51544.5) / 36525.0;
  const double zeta = (2306.2181 * tc + 0.30188 * tc * tc + 0.017998 * tc * tc * tc) / 206264.8;
  const double z = (2306.2181 * tc + 1.09468 * tc * tc + 0.018203 * tc * tc * tc) / 206264.8;
  const double th = (2004.3109 * tc - 0.42665 * tc * tc - 0.041833 * tc * tc * tc) / 206264.8;
  // R3(-z) R2(theta) R3(-zeta) with the frame rotations of ROTAXS.
  const double cz = std::cos(z), sz = std::sin(z), ct = std::cos(th), stt = std::sin(th);
  const double cs = std::cos(zeta), ss = std::sin(zeta);
  P[0][0] = cz * ct * cs - sz * ss;
  P[0][1] = -cz * ct * ss - sz * cs;
  P[0][2] = -cz * stt;
  P[1][0] = sz * ct * cs + cz * ss;
  P[1][1] = -sz * ct * ss + cz * cs;
  P[1][2] = -sz * stt;
  P[2][0] = stt * cs;
  P[2][1] = -stt * ss;
  P[2][2] = ct;
}

int BEOSTA(int ISYS, std::string& CODE, double TUT, double XSTA[3], int AUTO) {
  BeostaState& st = beostaState();
  if (!st.loaded) loadStations();
  XSTA[0] = XSTA[1] = XSTA[2] = 0.0;
  // Codes already answered in the dialogue: the answer again, without asking (a
  // chain of new codes ends within the number of answers).
  std::size_t hops = 0;
  for (auto a = st.answers.find(padTo(CODE, 3)); a != st.answers.end() && hops <= st.answers.size();
       a = st.answers.find(padTo(CODE, 3)), ++hops) {
    if (a->second == "\n") return 2;
    if (trimRight(a->second).empty()) return 1;
    if (a->second == padTo(CODE, 3)) break;
    CODE = a->second;
  }
  for (;;) {
    const std::string code = padTo(CODE, 3);
    const BeostaState::Station* found = nullptr;
    for (const auto& s : st.stations)
      if (s.code == code) {
        found = &s;
        break;
      }
    if (found && !found->onGround) return 3;
    if (found) {
      double N[3][3];
      NUTTAB(TUT, N);
      const double theta = SIDTIM(ISYS, TUT) + N[1][0];
      double x[3];
      if (st.layout == 1) {
        // Westward longitude: theta - lon is the local sidereal angle.
        x[0] = -found->c1 * std::cos(theta - found->lon);
        x[1] = -found->c1 * std::sin(theta - found->lon);
        x[2] = -found->c2;
      } else {
        const double r = CONSTS.AE / kAuMetres;
        x[0] = -r * found->c1 * std::cos(theta + found->lon);
        x[1] = -r * found->c1 * std::sin(theta + found->lon);
        x[2] = -r * found->c2;
      }
      if (ISYS != 0) {
        double y[3], P[3][3];
        for (int i = 0; i < 3; ++i) y[i] = N[0][i] * x[0] + N[1][i] * x[1] + N[2][i] * x[2];
        PRCMAT(ISYS, TUT, P);
        for (int i = 0; i < 3; ++i) x[i] = P[0][i] * y[0] + P[1][i] * y[1] + P[2][i] * y[2];
      }
      for (int i = 0; i < 3; ++i) XSTA[i] = x[i];
      return 0;
    }
    if (AUTO == 1) return 2;
    const int answer = askForStation(CODE);
    if (answer == 1) {
      st.answers[code] = padTo(CODE, 3);
      continue;
    }
    st.answers[code] = answer == 3 ? std::string(3, ' ') : std::string("\n");
    return answer == 3 ? 1 : 2;
  }
}

void GSTACCD(const std::string& NAME, int& NUMBER, double XSTA[3], int& IRC) {
  IRC = 0;
  // Unit 99, opened and closed within the call (the unit block keeps LU999).
  const int lu = 99;
  std::string file;
  int irc = 0, ios = 0;
  GTFLNA(1, "STACOO", file, irc);
  OPNFIL(lu, file, "OLD", "FORMATTED", "READONLY", " ", ios);
  OPNERR(UNITNR.LUERR, lu, ios, file, "GSTACCD");
  const std::string want = padTo(NAME, 15);
  auto between = [](const std::string& line) {
    const std::size_t a = line.find('{');
    if (a == std::string::npos) return std::string();
    const std::size_t b = line.find('}', a + 1);
    return line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
  };
  auto readError = [&](int status) {
    closeUnit(lu);
    writeLine(UNITNR.LUERR, " *** SR GSTACCD: Error reading " + trimRight(file));
    writeLine(UNITNR.LUERR, "                Return Code: " + formatI(status, 2));
    EXITRC(2);
  };
  std::string line;
  for (;;) {
    if (!readLine(lu, line)) readError(-1);
    const std::string w = firstWord(line);
    if (w.size() < 26 || w.compare(1, 25, "begin{Station_coordinate}") != 0) continue;
    std::string v[4];
    if (!readLine(lu, line)) readError(-1);
    for (auto& s : v)
      if (!readLine(lu, s)) readError(-1);
    int number = 0;
    std::string ident;
    double x[3] = {0, 0, 0}, dummy[3];
    fmt::read("(I5)", between(v[0]), {&number});
    ident = padTo(between(v[1]), 15);
    fmt::read("(F16.4,1X,F13.4,1X,F13.4)", between(v[2]), {&x[0], &x[1], &x[2]});
    const int rc4 = fmt::read("(F15.5,1X,F12.5,1X,F8.1)", between(v[3]), {&dummy[0], &dummy[1], &dummy[2]});
    if (rc4 != 0) {
      closeUnit(lu);
      writeLine(UNITNR.LUERR, " *** SR GSTACCD: Error expected format " + trimRight(v[3]));
      writeLine(UNITNR.LUERR, "could not be converted.");
      writeLine(UNITNR.LUERR, "File: " + trimRight(file));
      writeLine(UNITNR.LUERR, "Return Code: " + formatI(rc4, 2));
      EXITRC(2);
    }
    if (number != 0 && x[0] == 0.0 && x[1] == 0.0 && x[2] == 0.0)
      writeLine(UNITNR.LUOUT, " WARNING: Station coordinates are all 0!");
    if (ident == want) {
      if (trimRight(ident).empty()) {
        writeLine(UNITNR.LUERR, " *** SR GSTACCD: Error Identifier " + trimRight(NAME) + " not found in: " +
                                    trimRight(file));
        writeLine(UNITNR.LUERR, "               Return Code: " + formatI(0, 2));
      }
      NUMBER = number;
      for (int i = 0; i < 3; ++i) XSTA[i] = x[i];
      break;
    }
  }
  closeUnit(lu);
}

}  // namespace tl
