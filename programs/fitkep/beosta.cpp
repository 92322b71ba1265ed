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

// The layouts of the station files (keyword STACOO) as the refusals name them: what the
// mode reads.  0: the header line that chooses a minor planet's list; 1 the old-style
// list; 2 the list of observatory codes; 3 the station file of the CCD software
// (satellites, CCD_MODE 1).
std::vector<std::string> layoutLines(int layout) {
  static const std::vector<std::string> kLayouts[4] = {
      {"MINOR PLANETS: A LIST OF OBSERVATORY CODES AFTER A HEADER LINE WHOSE FIRST WORD BEGINS WITH \"Cod\",",
       "OR AN OLD-STYLE LIST AFTER ONE WHOSE FIRST WORD BEGINS WITH \"NUM\""},
      {"OLD-STYLE LIST (HEADER \"NUM\"), (A3,30X,F10.4,1X,2F7.1): CODE 1-3, WEST LONGITUDE (DEG) 34-43,",
       "A 45-51 AND B 52-58 (1E-7 AU), EACH NUMBER WITH ITS DECIMAL POINT; OR CODE, NAME, LONGITUDE, A, B",
       "SEPARATED BY TABS"},
      {"LIST OF OBSERVATORY CODES (HEADER \"Code\"): CODE 1-3, EAST LONGITUDE (DEG) 4-13, RHO COS PHI'",
       "14-21, RHO SIN PHI' WITH ITS SIGN 22-30 (22-28 WHEN THE NAME BEGINS IN COLUMN 30 AFTER A BLANK:",
       "(A3,1X,F8.4,1X,F7.5,1X,F7.5) AND THE NAME), EACH NUMBER WITH ITS DECIMAL POINT; OR CODE, LONGITUDE,",
       "RHO COS PHI', RHO SIN PHI' AND NAME SEPARATED BY TABS"},
      {"CCD_MODE 1: STATION FILE OF THE CCD SOFTWARE, ONE BLOCK PER STATION: A LINE WHOSE FIRST WORD IS",
       "\\begin{Station_coordinate}, ONE LINE PASSED OVER, THEN FOUR LINES EACH WITH A VALUE BETWEEN { AND }:",
       "STATION NUMBER (I5), IDENTIFIER (15 CHARACTERS, THE STATION NAME OF THE OBSERVATIONS), X Y Z",
       "(METRES, F16.4,1X,F13.4,1X,F13.4) AND THREE FURTHER VALUES (F15.5,1X,F12.5,1X,F8.1)"}};
  std::vector<std::string> lines;
  for (const std::string& l : kLayouts[layout])
    lines.push_back(std::string(16, ' ') + (lines.empty() ? "LAYOUT    : " : std::string(12, ' ')) + l);
  return lines;
}

// The station list a message is about: its name and keyword (and the line, the fault
// of its field and the line's text when given), then the layout LAYOUT expected
// (layoutLines), under the message.
void fileLines(const std::string& name, int layout, long line = 0, const std::string& field = "",
               const std::string& text = "", bool withText = true) {
  FilePlace p;
  p.keyword = "STACOO";
  p.file = name;
  p.line = line;
  p.field = field;
  p.text = text;
  p.withText = withText && line > 0;
  for (const std::string& w : whereLines(p)) writeLine(UNITNR.LUERR, w);
  for (const std::string& w : layoutLines(layout)) writeLine(UNITNR.LUERR, w);
}

// TEXT without its leading and trailing blanks.
std::string trimBoth(const std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : trimRight(text.substr(b));
}

// The fields of LINE separated by tabs and blanks.
std::vector<std::string> separatedItems(const std::string& line) {
  std::vector<std::string> items;
  for (std::size_t k = 0; k < line.size();) {
    const std::size_t b = line.find_first_not_of(" \t", k);
    if (b == std::string::npos) break;
    const std::size_t e = std::min(line.find_first_of(" \t", b), line.size());
    items.push_back(line.substr(b, e - b));
    k = e;
  }
  return items;
}

// The fields of the published observatory list: longitude east (degrees) in columns
// 4-13, rho cos phi' in 14-21, rho sin phi' with its sign in 22-30 (Earth radii), the
// name from column 31.  The layout (A3,1X,F8.4,1X,F7.5,1X,F7.5) with the name after
// it keeps its numbers inside these columns, but its name begins in column 30: see
// rhoSinText.
struct ObsCodeField {
  std::size_t first, width;  // first column (from 0) and width
  const char* name;
};
constexpr ObsCodeField kObsCodeFields[3] = {
    {3, 10, "LONGITUDE EAST (COLUMNS 4-13)"},
    {13, 8, "RHO COS PHI' (COLUMNS 14-21)"},
    {21, 9, "RHO SIN PHI' (COLUMNS 22-30)"},
};

// The same three numbers in a line whose fields are separated by tabs (and blanks).
constexpr const char* kSeparatedFields[3] = {"LONGITUDE EAST (SECOND FIELD, SEPARATED BY TABS)",
                                             "RHO COS PHI' (THIRD FIELD, SEPARATED BY TABS)",
                                             "RHO SIN PHI' (FOURTH FIELD, SEPARATED BY TABS)"};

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

// TEXT (seven columns) is a number as (F7.5) writes it: five decimals after the point
// in its second column, a digit, a sign or a blank before it ("0.53321", "-.55331").
bool f75Number(const std::string& text) {
  if (text.size() != 7 || text[1] != '.' || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-' ||
                                               text[0] == '+' || text[0] == ' '))
    return false;
  for (std::size_t k = 2; k < 7; ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  return true;
}

// The text of rho sin phi' in the record REC (at least 30 columns), and the field's
// name for a refusal.  Columns 22-30 in the published list (a sign and six decimals
// fill them; five decimals leave column 30 blank).  A record of the layout
// (A3,1X,F8.4,1X,F7.5,1X,F7.5) followed by the name has the number in columns 22-28,
// a blank in column 29 and the name's first letter in column 30: it is read so when
// columns 22-28 hold a number as (F7.5) writes it, so that a damaged published number
// (a digit lost, a blank inside) is never cut to fit.
std::string rhoSinText(const std::string& rec, const char*& field) {
  field = kObsCodeFields[2].name;
  if (rec[29] != ' ' && rec[28] == ' ' && f75Number(rec.substr(21, 7))) {
    field = "RHO SIN PHI' (COLUMNS 22-28, THE NAME FROM COLUMN 30)";
    return trimBoth(rec.substr(21, 7));
  }
  return trimBoth(rec.substr(21, 9));
}

// The values V (longitude east in degrees, rho cos phi', rho sin phi') of a record of
// the list of observatory codes into S; "" when they can be a station, else what is
// wrong (FIELDS names the longitude's field).
std::string takeObsCodeValues(const double v[3], const char* lonField, BeostaState::Station& s) {
  if (v[0] < 0.0 || v[0] > 360.0) return std::string(lonField) + ": OUTSIDE 0 TO 360 DEGREES";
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

// The three numbers TEXT of the fields NAMES, each written with its decimal point,
// into S; "" or what is wrong.
std::string takeObsCodeTexts(const std::string text[3], const char* const names[3], BeostaState::Station& s) {
  double v[3] = {0, 0, 0};
  for (int f = 0; f < 3; ++f) {
    if (text[f].empty()) return std::string(names[f]) + ": BLANK";
    if (!decimalNumber(text[f], v[f]))
      return std::string(names[f]) + ": NOT A NUMBER WITH ITS DECIMAL POINT: \"" + text[f] + "\"";
  }
  return takeObsCodeValues(v, names[0], s);
}

// A record of the list of observatory codes read in its columns (the published ones,
// or those of the layout with the name from column 30).
std::string readObsCodeColumns(const std::string& line, BeostaState::Station& s) {
  const std::string rec = padTo(line, 30);
  s.code = rec.substr(0, 3);
  if (trimRight(s.code).empty()) return "CODE (COLUMNS 1-3): BLANK";
  const char* names[3] = {kObsCodeFields[0].name, kObsCodeFields[1].name, nullptr};
  std::string text[3];
  for (int f = 0; f < 2; ++f) text[f] = trimBoth(rec.substr(kObsCodeFields[f].first, kObsCodeFields[f].width));
  text[2] = rhoSinText(rec, names[2]);
  if (text[1].empty() && text[2].empty()) {
    s.onGround = false;
    return "";
  }
  return takeObsCodeTexts(text, names, s);
}

// A record written with tabs between its fields: the code, the three numbers and the
// name, each separated from the next by tabs or blanks (the columns of such a line
// depend on the editor's tab stops).
std::string readObsCodeSeparated(const std::string& line, BeostaState::Station& s) {
  const std::vector<std::string> items = separatedItems(line);
  if (line.empty() || line[0] == ' ' || line[0] == '\t') return "CODE (COLUMNS 1-3): BLANK";
  s.code = items[0];
  if (s.code.size() > 3) return "CODE (FIRST FIELD, SEPARATED BY TABS): LONGER THAN 3 CHARACTERS: \"" + s.code + "\"";
  std::string text[3];
  for (int f = 0; f < 3; ++f) text[f] = f + 1 < static_cast<int>(items.size()) ? items[f + 1] : std::string();
  return takeObsCodeTexts(text, kSeparatedFields, s);
}

// One record of the list of observatory codes into S.  Returned: "" when it is read,
// else what is wrong with it (the field and the fault).  An entry whose two parallax
// constants are blank (a space-based or roving observer) is no station on the ground.
// A record with tabs is read by its separated fields, else by its columns with each tab
// as one blank (a tab in place of the blank before the name); when neither reads it, the
// fault of the separated reading is returned.
std::string readObsCodeRecord(const std::string& line, BeostaState::Station& s) {
  if (line.find('\t') == std::string::npos) return readObsCodeColumns(line, s);
  const std::string fault = readObsCodeSeparated(line, s);
  if (fault.empty()) return "";
  std::string blanks = line;
  for (char& c : blanks)
    if (c == '\t') c = ' ';
  BeostaState::Station t;
  if (!readObsCodeColumns(blanks, t).empty()) return fault;
  s = t;
  return "";
}

// The old-style record (A3,30X,F10.4,1X,2F7.1) into S (longitude west in degrees, A
// and B in 1e-7 AU, multiplied by 1e-7); "" or what is wrong.  Each number must carry
// its decimal point (12345 would be read as 1234.5).  A record with tabs is read by its
// fields: the code first, the three numbers last, the name between them.
std::string readOldStyleRecord(const std::string& line, BeostaState::Station& s) {
  static const char* const kColumns[3] = {"LONGITUDE (COLUMNS 34-43)", "A (COLUMNS 45-51)", "B (COLUMNS 52-58)"};
  static const char* const kFields[3] = {"LONGITUDE (THIRD FIELD FROM THE END, SEPARATED BY TABS)",
                                         "A (SECOND FIELD FROM THE END, SEPARATED BY TABS)",
                                         "B (LAST FIELD, SEPARATED BY TABS)"};
  std::string text[3];
  const char* const* names = kColumns;
  if (line.find('\t') != std::string::npos) {
    const std::vector<std::string> items = separatedItems(line);
    names = kFields;
    s.code = line[0] == ' ' || line[0] == '\t' || items.empty() ? std::string() : items[0];
    if (s.code.size() > 3) return "CODE (FIRST FIELD, SEPARATED BY TABS): LONGER THAN 3 CHARACTERS: \"" + s.code + "\"";
    for (int f = 0; f < 3; ++f)
      if (items.size() >= 4) text[f] = items[items.size() - 3 + f];
  } else {
    const std::string rec = padTo(line, 58);
    s.code = rec.substr(0, 3);
    const std::size_t first[3] = {33, 44, 51}, width[3] = {10, 7, 7};
    for (int f = 0; f < 3; ++f) text[f] = trimBoth(rec.substr(first[f], width[f]));
  }
  if (trimRight(s.code).empty()) return "CODE (COLUMNS 1-3): BLANK";
  // Blank components: an observer not on the ground.
  if (text[1].empty() && text[2].empty()) {
    s.onGround = false;
    return text[0].empty() || decimalNumber(text[0], s.lon)
               ? std::string()
               : std::string(names[0]) + ": NOT A NUMBER WITH ITS DECIMAL POINT: \"" + text[0] + "\"";
  }
  double v[3] = {0, 0, 0};
  for (int f = 0; f < 3; ++f) {
    if (text[f].empty()) return std::string(names[f]) + ": BLANK";
    if (!decimalNumber(text[f], v[f]))
      return std::string(names[f]) + ": NOT A NUMBER WITH ITS DECIMAL POINT: \"" + text[f] + "\"";
  }
  s.lon = v[0];
  s.c1 = v[1] * 1e-7;
  s.c2 = v[2] * 1e-7;
  s.onGround = true;
  return "";
}

// LINE, the file's last line without a line end, may have been cut inside its last
// number: shorter than the last number's column (58 old-style, 30 list of codes), or,
// with tabs, without a field after its numbers (the name; the old-style record ends
// with its numbers and is judged by its columns).
bool cutRecord(const std::string& line, int layout) {
  if (line.find('\t') == std::string::npos || layout == 1) return trimRight(line).size() < (layout == 1 ? 58u : 30u);
  return separatedItems(line).size() < 5;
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
    const long lines = FileUnits::instance().lineNumber(lu);
    closeUnit(lu);
    writeLine(UNITNR.LUERR, "*** SR BEOSTA: TYPE OF STACOO FILE UNKNOWN:");
    writeLine(UNITNR.LUERR, "TABLE HEADER REQUIRED TO START WITH \"Cod\" FOR MPC FILES");
    writeLine(UNITNR.LUERR, "OR \"NUM\" FOR OLD-STYLE FILES.");
    fileLines(name, 0, 0, "HEADER LINE: NONE IN THE FILE'S " + std::to_string(lines) + " LINES");
    EXITRC(2);
  }
  const double deg = CONSTS.PI != 0.0 ? CONSTS.PI / 180.0 : 3.141592653589793 / 180.0;
  std::vector<BeostaState::Station> list;
  while (readLine(lu, line)) {
    // The published page ends its list with the closing tag of its text block.
    if (layout == 2 && trimBoth(line).compare(0, 6, "</pre>") == 0) break;
    // The last record without a line end, short of its last number, was cut: the
    // number may have lost digits (a sine of 0. for 0.53361).
    if (FileUnits::instance().lastRecordUnended(lu) && cutRecord(line, layout)) {
      const long lineNo = FileUnits::instance().lineNumber(lu);
      closeUnit(lu);
      writeLine(UNITNR.LUERR, "*** SR BEOSTA: THE STACOO FILE ENDS INSIDE A RECORD (NO LINE END AFTER ITS LAST LINE):");
      writeLine(UNITNR.LUERR, trimRight(line));
      fileLines(name, layout, lineNo, "THE LAST RECORD, CUT BEFORE ITS LAST NUMBER ENDS", line);
      EXITRC(2);
    }
    // Every digit of the fields, each number with its decimal point; blank parallax
    // constants (space-based and roving observers) would read as zeros (an observer
    // at the geocentre): such an entry is no station on the ground.
    BeostaState::Station s;
    const std::string fault = layout == 1 ? readOldStyleRecord(line, s) : readObsCodeRecord(line, s);
    if (!fault.empty()) {
      const long lineNo = FileUnits::instance().lineNumber(lu);
      closeUnit(lu);
      for (const auto& r : fmt::writeRecords("('*** SR BEOSTA: ERROR READING STACOO FILE'/'INDEX #',I4,"
                                             "' DOESN''T MATCH THE REQUIRED FORMAT.')",
                                             {static_cast<int>(list.size()) + 1}))
        writeLine(UNITNR.LUERR, r);
      fileLines(name, layout, lineNo, fault, line);
      EXITRC(2);
    }
    // More stations than the table holds: the dimension message with the list's place.
    int dimRc = 0;
    DIMTST(2, 1, 2, "BEOSTA", "MAXSTA", "STATIONS", "", static_cast<long long>(list.size()) + 1, FITKEP_MAXSTA,
           dimRc);
    if (dimRc != 0) {
      const long lineNo = FileUnits::instance().lineNumber(lu);
      closeUnit(lu);
      fileLines(name, layout, lineNo, "STATION " + std::to_string(list.size() + 1) + ": MORE THAN " +
                                          std::to_string(FITKEP_MAXSTA) + " STATIONS, THE TABLE'S LIMIT", line);
      EXITRC(2);
    }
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

namespace {
// The station file of the CCD software as GSTACCD reads it: open on UNIT, its NAME,
// and what was met so far (for the refusals).
struct CcdFile {
  int unit = 99;
  std::string name;
  int blocks = 0;               // blocks read
  std::string header;           // the first word of its first line that is not blank
  std::vector<std::string> ids;  // identifiers of the blocks read (the first few)
};

// A read that found no station: the end of the file.  The fixed lines of the read
// error, then the file, the last line, what was looked for (WHY) and the layout
// CCD_MODE 1 expects; the run ends (return code 2).
[[noreturn]] void ccdReadError(CcdFile& f, const std::string& why) {
  const long line = FileUnits::instance().lineNumber(f.unit);
  closeUnit(f.unit);
  writeLine(UNITNR.LUERR, " *** SR GSTACCD: Error reading " + trimRight(f.name));
  writeLine(UNITNR.LUERR, "                Return Code: " + formatI(-1, 2));
  fileLines(f.name, 3, line, why + " (THE END OF THE FILE AFTER THIS LINE)", "", false);
  EXITRC(2);
}

// The four values of a station block, in their order: what the value is, and its
// numbers' widths in the text between the braces (separated by one column each; none
// for the identifier, a text).
struct CcdValueLayout {
  const char* what;
  const char* layout;
  int widths[3];
};
constexpr CcdValueLayout kCcdValues[4] = {
    {"STATION NUMBER (FIRST VALUE OF THE BLOCK)", "(I5)", {5, 0, 0}},
    {"IDENTIFIER (SECOND VALUE OF THE BLOCK)", "(A15)", {0, 0, 0}},
    {"X Y Z (THIRD VALUE OF THE BLOCK)", "(F16.4,1X,F13.4,1X,F13.4)", {16, 13, 13}},
    {"THE THREE FURTHER VALUES (FOURTH VALUE OF THE BLOCK)", "(F15.5,1X,F12.5,1X,F8.1)", {15, 12, 8}}};

// The text between the first '{' of LINE and the next '}' (to the end of the line
// without one); false without a '{'.
bool betweenBraces(const std::string& line, std::string& inside) {
  const std::size_t a = line.find('{');
  if (a == std::string::npos) return false;
  const std::size_t b = line.find('}', a + 1);
  inside = line.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  return true;
}

// INSIDE holds the numbers of the value K as its layout places them: each field not
// blank, a whole number (the station number) or a number with its decimal point (the
// coordinates: no implied point, no blank read as 0), the separating columns blank.
bool ccdNumbersWhole(const std::string& inside, int k) {
  const CcdValueLayout& v = kCcdValues[k];
  std::size_t at = 0;
  for (int w : v.widths) {
    if (w == 0) break;
    if (at > 0 && at < inside.size() && inside[at - 1] != ' ') return false;
    const std::string field = trimBoth(at < inside.size() ? inside.substr(at, w) : std::string());
    double x = 0;
    if (field.empty()) return false;
    if (k == 0 ? field.find_first_not_of("+-0123456789") != std::string::npos : !decimalNumber(field, x)) return false;
    at += w + 1;
  }
  return at == 0 || at - 1 >= trimRight(inside).size();
}

// The value K of a block (kCcdValues) from its line LINE into VALUES.  A line without
// braces, or a value that cannot be read as its layout, ends the run with the fixed
// lines of the format error, then the file, the line, the field and the layout
// expected.
void ccdValue(CcdFile& f, const std::string& line, int k, const std::vector<fmt::Target>& values) {
  std::string inside;
  const bool braces = betweenBraces(line, inside);
  int rc = braces ? fmt::read(kCcdValues[k].layout, inside, values) : -1;
  if (rc == 0 && !ccdNumbersWhole(inside, k)) rc = 1;
  if (rc == 0) return;
  const long lineNo = FileUnits::instance().lineNumber(f.unit);
  closeUnit(f.unit);
  writeLine(UNITNR.LUERR, " *** SR GSTACCD: Error expected format " + trimRight(line));
  writeLine(UNITNR.LUERR, "could not be converted.");
  writeLine(UNITNR.LUERR, "File: " + trimRight(f.name));
  writeLine(UNITNR.LUERR, "Return Code: " + formatI(rc, 2));
  fileLines(f.name, 3, lineNo,
            std::string(kCcdValues[k].what) +
                (braces ? std::string(": NOT READ AS ") + kCcdValues[k].layout + ": \"" + trimRight(inside) + "\""
                        : ": NO VALUE BETWEEN { AND }"),
            line);
  EXITRC(2);
}
}  // namespace

void GSTACCD(const std::string& NAME, int& NUMBER, double XSTA[3], int& IRC) {
  IRC = 0;
  // Unit 99, opened and closed within the call (the unit block keeps LU999).
  CcdFile f;
  int irc = 0, ios = 0;
  GTFLNA(1, "STACOO", f.name, irc);
  OPNFIL(f.unit, f.name, "OLD", "FORMATTED", "READONLY", " ", ios);
  OPNERR(UNITNR.LUERR, f.unit, ios, f.name, "GSTACCD");
  const std::string want = padTo(NAME, 15);
  std::string line;
  for (;;) {
    if (!readLine(f.unit, line)) {
      // No block of this name: say what the file held instead.
      std::string why = "STATION \"" + trimRight(NAME) + "\" (IDENTIFIER, FIRST 15 CHARACTERS): ";
      if (f.blocks > 0) {
        why += "NOT IN THE FILE'S " + std::to_string(f.blocks) + " BLOCKS (";
        for (std::size_t k = 0; k < f.ids.size(); ++k) why += (k ? ", " : "") + ("\"" + f.ids[k] + "\"");
        why += f.blocks > static_cast<int>(f.ids.size()) ? ", ...)" : ")";
      } else if (f.header.compare(0, 3, "Cod") == 0 || f.header.compare(0, 3, "NUM") == 0) {
        why += "NO STATION BLOCK; THE FILE BEGINS WITH \"" + f.header +
               "\": A MINOR PLANET'S LIST OF OBSERVATORY CODES, NOT THE CCD SOFTWARE'S STATIONS";
      } else {
        why += "NO STATION BLOCK (NO LINE \\begin{Station_coordinate}): NOT A STATION FILE OF THE CCD SOFTWARE";
      }
      ccdReadError(f, why);
    }
    const std::string w = firstWord(line);
    if (f.header.empty()) f.header = w;
    if (w.size() < 26 || w.compare(1, 25, "begin{Station_coordinate}") != 0) continue;
    // The line after the marker is passed over; every value is read as its layout
    // says, the first three as well (a number lost would be a station 0 or a
    // coordinate 0).
    const char* cut = "BLOCK \\begin{Station_coordinate} CUT SHORT BY THE END OF THE FILE (IT HAS SIX LINES)";
    int number = 0;
    std::string ident;
    double x[3] = {0, 0, 0}, dummy[3];
    if (!readLine(f.unit, line)) ccdReadError(f, cut);
    const std::vector<fmt::Target> targets[4] = {{&number}, {&ident}, {&x[0], &x[1], &x[2]},
                                                 {&dummy[0], &dummy[1], &dummy[2]}};
    for (int k = 0; k < 4; ++k) {
      if (!readLine(f.unit, line)) ccdReadError(f, cut);
      ccdValue(f, line, k, targets[k]);
    }
    ident = padTo(ident, 15);
    ++f.blocks;
    if (f.ids.size() < 5) f.ids.push_back(trimRight(ident));
    if (number != 0 && x[0] == 0.0 && x[1] == 0.0 && x[2] == 0.0)
      writeLine(UNITNR.LUOUT, " WARNING: Station coordinates are all 0!");
    if (ident == want) {
      if (trimRight(ident).empty()) {
        writeLine(UNITNR.LUERR, " *** SR GSTACCD: Error Identifier " + trimRight(NAME) + " not found in: " +
                                    trimRight(f.name));
        writeLine(UNITNR.LUERR, "               Return Code: " + formatI(0, 2));
      }
      NUMBER = number;
      for (int i = 0; i < 3; ++i) XSTA[i] = x[i];
      break;
    }
  }
  closeUnit(f.unit);
}

}  // namespace tl
