// FITKEP on the published observations of (8467): observers that are not on the
// ground (spacecraft, roving observers) and radar records are left out and named per
// code, never reduced at the geocentre; the listing numbers only the observations used;
// the example's ET-UT table holds today's measured value; ET-UT tables longer than the
// old 150 records are read whole; the circular method names its table's span.  Each
// case is a whole automatic run on the real records (thinned to one opposition, with
// records inserted where the data have none of a kind) and ends with exit status 0
// and a fit at the data's level, or with exit status 1 and a message naming its cause.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#ifdef TL_HAVE_ERFA
#include <erfa.h>
#endif
#include <algorithm>
#include <array>

#include "fitkep.h"
#include "fitkepfixture.h"
#include "scratch.h"

namespace {

// One case: the observation file's records (the months FROM to TO, "YYYYMM", of the
// full (8467) file, plus INSERT after the first record), the station list ("published":
// the MPC page of 2016 as text; "oorb": the later list with the "Code" header added),
// the ET-UT table (empty: the example's), extra keywords, and what the run must show.
struct Case {
  const char* name;
  const char* from;
  const char* to;
  std::vector<std::string> insert;
  const char* stations;
  std::string etut;  // file name in the test folder, or "" for the example's table
  std::vector<std::pair<std::string, std::string>> keys;
  int status;                       // expected exit status
  std::vector<std::string> shown;   // texts the console (program output and messages) must hold
  int used;                         // observations used (-1: not checked)
  double maxRms;                    // largest RMS of the fit (arc seconds)
  double a, aTol;                   // semi-major axis (AU) and its tolerance
};

class Observers : public fktest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    fresh();
  }
  static std::string full() { return tltest::sharedDataFile("astrometry/08467_outfit_full.obs"); }

  // The records of the full file in the months FROM to TO (their two-line partners
  // with them), with INSERT after the first record.
  std::string excerpt(const std::string& from, const std::string& to, const std::vector<std::string>& insert) {
    std::ifstream in(full());
    std::ostringstream out;
    bool inserted = insert.empty();
    for (std::string l; std::getline(in, l);) {
      if (l.size() < 80) continue;
      const std::string ym = l.substr(15, 4) + l.substr(20, 2);
      if (ym < from || ym > to) continue;
      if (firstLinesOnly_ && l[14] == 's') continue;
      if (firstLinesOnly_ && l[14] == 'S') l[14] = 'C';
      out << l << "\n";
      if (!inserted) {
        for (const std::string& r : insert) out << r << "\n";
        inserted = true;
      }
    }
    return out.str();
  }

  // The station lists: the 2016 page as text (its tags dropped, its "Code" header kept)
  // and the later list, which has no header line, with the header added.
  bool stationLists() {
    const std::string page = tltest::sharedDataFile("astrometry/ObsCodes_2016_findorb.html");
    const std::string oorb = tltest::sharedDataFile("astrometry/oorb_OBSCODE.dat");
    if (page.empty() || oorb.empty()) return false;
    std::ifstream p(page), o(oorb);
    std::ostringstream a, b;
    for (std::string l; std::getline(p, l);)
      if (l.find('<') == std::string::npos) a << l << "\n";
    b << "Code  Long.   cos      sin    Name\n" << o.rdbuf();
    writeFile("published.sta", a.str());
    writeFile("oorb.sta", b.str());
    return true;
  }

  // Runs FITKEP in automatic mode: boundary-value first orbit between the first and the
  // last observation, the improvement with every planet, the marks reset.
  int run(const Case& c) {
    writeFile("obs.mpc", excerpt(c.from, c.to, c.insert));
    poleFile();
    tl::jplState().recordLength = 6608;
    auto keys = automaticRunKeys("0", "1", "1", c.keys);
    for (const auto& kv : std::vector<std::pair<std::string, std::string>>{
             {"OBSFIL", "${D}/obs.mpc"},
             {"STACOO", std::string("${D}/") + c.stations + ".sta"},
             {"ET-UT", c.etut.empty() ? std::string("${T}/examples/root/GEN/ET-UT.DAT") : "${D}/" + c.etut},
             {"POLE", "${D}/pole.dat"},
             {"JPLEPH", "${S}/jpl/lnxp1990p2040.200"},
             {"B_FUNC", "${D}/bfunc.dat"},
             {"RESIDU", "${D}/residu.dat"},
             {"ELEFIL", "${D}/elefil.dat"}})
      keys.insert(keys.begin(), kv);
    // A keyword given twice: the case's value (later in the list) is the one read.
    std::vector<std::pair<std::string, std::string>> unique;
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
      bool seen = false;
      for (const auto& u : unique) seen = seen || u.first == it->first;
      if (!seen) unique.insert(unique.begin(), *it);
    }
    setKeys(unique);
    feed("");
    return tl::runProgram([] { tl::FITKEP(); });
  }

  std::string file(const std::string& name) const {
    std::ifstream f(path(name));
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The value after LABEL in ELEFIL ("A    =", "E    =", "PER  =").
  double element(const std::string& label, double* sigma = nullptr) const {
    const std::string e = file("elefil.dat");
    const std::size_t p = e.find(label);
    if (p == std::string::npos) return NAN;
    std::istringstream s(e.substr(p + label.size()));
    double v = NAN, sd = NAN;
    std::string pm;
    s >> v >> pm >> sd;
    if (sigma) *sigma = sd;
    return v;
  }
  double lastRms() const {
    const std::string c = console();
    const std::size_t p = c.rfind("RMS = ");
    return p == std::string::npos ? -1.0 : std::stod(c.substr(p + 6, 11));
  }
  // The rows of the observation list of the program output.
  std::vector<std::string> listingRows() const {
    std::vector<std::string> rows;
    const std::string c = console();
    const std::size_t head = c.find("  NR   JJJJ MM DD.DDDDD");
    if (head == std::string::npos) return rows;
    std::istringstream s(c.substr(head));
    std::string l;
    std::getline(s, l);
    while (std::getline(s, l)) {
      // Empty lines, and the notes of the pole file's leap seconds met on the way.
      if (l.empty() || l.compare(0, 4, " ###") == 0 || l.compare(0, 16, std::string(16, ' ')) == 0) continue;
      if (l.size() < 56 || !std::isdigit(static_cast<unsigned char>(l[3]))) break;
      rows.push_back(l);
    }
    return rows;
  }
  // The numbers of the listing rows.
  std::vector<int> listingNumbers() const {
    std::vector<int> n;
    for (const std::string& l : listingRows()) n.push_back(std::stoi(l.substr(0, 4)));
    return n;
  }
  bool firstLinesOnly_ = false;
  int usedObservations() const {
    const std::string c = console();
    const std::size_t p = c.rfind(" # OBS         =");
    return p == std::string::npos ? -1 : std::stoi(c.substr(p + 16, 8));
  }
};

// Records of kinds the data of (8467) do not hold, in the published layouts, inserted
// into the 2010 opposition: a roving observer's pair (the first line an observation of
// 2010 January 14 from Catalina, code 247 and column 15 'V'; the second line the
// observer's east longitude, latitude and altitude) and radar pairs (delay in
// microseconds, Doppler, transmitter and receiver 253).
const std::vector<std::string> kRoving = {
    "08467         V2010 01 14.28806 13 22 02.30 -09 03 50.5          17.9 V      247",
    "08467         v2010 01 14.28806 1 249.21128 +32.44259   2510                 247"};
// A radar pair in the published layout: the date as in an optical record (columns
// 16-32), the delay in microseconds in columns 33-47 with its decimal point implied
// between 43 and 44 (DIGITS: the delay times 10^4), the Doppler shift (48-62, sign in 48),
// the transmitter frequency (63-68, MHz, point implied before 68), transmitter (69-71)
// and receiver (78-80) Goldstone, 253; the second line the uncertainties.
std::vector<std::string> radar(const char* digits) {
  char r[96], s[96];
  std::snprintf(r, sizeof r, "08467         R2010 01 14.28806 %15s%-15s%6s253      253", digits, "-      1234567", "85600");
  std::snprintf(s, sizeof s, "08467         r2010 01 14.28806 C%14s%15s%6s253      253", "2000", "      1000", "");
  return {r, s};
}

TEST_F(Observers, PublishedObservationsOf8467) {
  if (full().empty() || tltest::sharedDataFile("jpl/lnxp1990p2040.200").empty() || !stationLists())
    GTEST_SKIP() << "reference data absent";
  // Tables of 151, 152 and 165 records (the old reader held 150): 151 yearly from 1875
  // to 2025; 149 yearly from 1000 (no observation there) and the measured 2011-2013;
  // 165 yearly from 1850 to 2014.  Values from the example's table.
  {
    std::ifstream in(tltest::sourceDir() + "/examples/root/GEN/ET-UT.DAT");
    std::map<int, double> year;
    for (std::string l; std::getline(in, l);) {
      const double e = std::stod(l.substr(1, 6));
      if (e == std::floor(e)) year[static_cast<int>(e)] = std::stod(l.substr(7, 8));
    }
    auto table = [&](const std::string& name, const std::vector<int>& years) {
      std::ostringstream s;
      for (int y : years) {
        char r[40];
        const auto v = year.lower_bound(y);
        std::snprintf(r, sizeof r, " %6.1f%8.2f  0\n", static_cast<double>(y),
                      v != year.end() ? v->second : year.rbegin()->second);
        s << r;
      }
      writeFile(name, s.str());
    };
    std::vector<int> t151, t152, t165;
    for (int y = 1875; y <= 2025; ++y) t151.push_back(y);
    for (int y = 1000; y <= 1148; ++y) t152.push_back(y);
    for (int y = 2011; y <= 2013; ++y) t152.push_back(y);
    for (int y = 1850; y <= 2014; ++y) t165.push_back(y);
    ASSERT_EQ(t151.size(), 151u);
    ASSERT_EQ(t152.size(), 152u);
    ASSERT_EQ(t165.size(), 165u);
    table("etut151.dat", t151);
    table("etut152.dat", t152);
    table("etut165.dat", t165);
  }
  const std::vector<Case> cases = {
      // The 2019-20 opposition: 224 ground observations and 862 of TESS (the published
      // list gives C57 no parallax constants; its records carry column 15 'S').
      {"TESS opposition, list with C57", "201908", "202003", {}, "oorb", "", {}, 0,
       {"862  SPACE-BASED OBSERVER (COLUMN 15 'S')", "CODE C57"}, 224, 0.3, 3.2074, 0.0005},
      // The same with the 2016 page, which has no C57.
      {"TESS opposition, 2016 list", "201908", "202003", {}, "published", "", {}, 0,
       {"CODE C57    862  SPACE-BASED OBSERVER (COLUMN 15 'S')", "NOT IN THE STATION LIST (KEYWORD STACOO)"}, 173,
       0.3, 3.2074, 0.0005},
      // The 2010 opposition with 11 WISE observations.
      {"WISE", "200912", "201006", {}, "published", "", {}, 0,
       {"CODE C51     11  SPACE-BASED OBSERVER (COLUMN 15 'S')"}, 73, 0.47, 3.2089, 0.0005},
      // The WISE observations' first lines alone (a file without the second lines,
      // column 15 'C'): left out for the blank parallax constants of C51.
      {"WISE without second lines", "200912", "201006", {}, "published", "", {}, 0,
       {"CODE C51     11  NO PARALLAX CONSTANTS IN THE STATION LIST (NOT ON THE GROUND)"}, 73, 0.47, 3.2089,
       0.0005},
      {"roving pair", "200912", "201006", kRoving, "published", "", {}, 0,
       {"CODE 247      1  ROVING OBSERVER (COLUMN 15 'V')"}, 73, 0.47, 3.2089, 0.0005},
      {"radar, delay 1204567.1234 us", "200912", "201006", radar("12045671234"), "published", "", {}, 0,
       {"CODE 253      1  RADAR (COLUMN 15 'R', DELAY OR DOPPLER, NO ANGLES)"}, 73, 0.47, 3.2089, 0.0005},
      {"radar, delay 998012345.678 us", "200912", "201006", radar("9980123456780"), "published", "", {}, 0,
       {"CODE 253      1  RADAR (COLUMN 15 'R', DELAY OR DOPPLER, NO ANGLES)"}, 73, 0.47, 3.2089, 0.0005},
      {"ET-UT of 151 records", "202406", "202412", {}, "oorb", "etut151.dat", {}, 0, {}, -1, 0.3, 3.2041, 0.0005},
      {"ET-UT of 165 records", "201003", "201006", {}, "published", "etut165.dat", {}, 0, {}, -1, 0.47, 3.2089,
       0.001},
      {"ET-UT of 152 records", "201201", "201212", {}, "published", "etut152.dat", {}, 0, {}, -1, 0.5, 3.2053,
       0.001},
      // Observations after the table's last record: UTC epochs from 1972 take the leap
      // seconds of the pole file and need no ET-UT.
      {"ET-UT of 165 records, 2019", "201908", "202003", {}, "oorb", "etut165.dat", {}, 0,
       {"862  SPACE-BASED OBSERVER (COLUMN 15 'S')"}, 224, 0.3, 3.2074, 0.0005},
      // The circular method in automatic mode at 3.1 AU: beyond the default table.
      {"circular method beyond 3 AU", "201908", "202003", {}, "oorb", "",
       {{"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_LOBS", "30"}}, 1,
       {"NO ROOT FOUND", "B(R) TABLE SPAN: START=", "END=    3.000000 AU", "KEYWORD CIRC_THREE", "AUTO_MODE 0"},
       -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // The WISE pairs' first lines alone, as a file without the second lines holds them.
    firstLinesOnly_ = std::string(c.name) == "WISE without second lines";
    const int status = run(c);
    const std::string out = console();
    ASSERT_EQ(status, c.status) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    for (const std::string& t : c.shown) EXPECT_NE(out.find(t), std::string::npos) << t;
    // Nothing is read as a direction at the geocentre, and no second line is echoed.
    EXPECT_EQ(out.find("SECOND LINE"), std::string::npos);
    if (c.status != 0) {
      std::printf("%-32s exit %d\n", c.name, status);
      continue;
    }
    // The listing numbers the observations used, 1 to n, each once.
    const std::vector<int> numbers = listingNumbers();
    ASSERT_FALSE(numbers.empty());
    for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i) + 1);
    for (const std::string& t : c.shown) {
      EXPECT_NE(out.find(t), std::string::npos) << t;
    }
    EXPECT_EQ(usedObservations(), static_cast<int>(numbers.size()));
    double sa = 0, se = 0;
    const double a = element(" A    =", &sa), e = element(" E    =", &se);
    std::printf("%-32s exit 0, %4zu used, RMS %.3f\", a %.6f +- %.6f AU, e %.7f +- %.7f\n", c.name, numbers.size(),
                lastRms(), a, sa, e, se);
    EXPECT_LT(lastRms(), c.maxRms);
    EXPECT_NEAR(a, c.a, c.aTol);
  }
}

// The full (8467) file with the 2016 list, which lacks some codes: the listing numbers
// only the observations used, the summary names every code left out with its count, and
// AUTO_FOBS/AUTO_LOBS taken from the listing select those observations.
TEST_F(Observers, FullHistoryListingNumbers) {
  const std::string de200 = std::string(TL_MODELS_DATA_DIR) + "/de200.eph";
  if (full().empty() || !std::ifstream(de200) || !stationLists()) GTEST_SKIP() << "reference data absent";
  std::ifstream in(full());
  int records = 0, second = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.size() < 80) continue;
    ++records;
    if (l[14] == 's') ++second;
  }
  writeFile("obs.mpc", "");
  poleFile();
  auto keys = automaticRunKeys("0", "0", "0", {});
  keys.insert(keys.begin(), {{"OBSFIL", "${A}/08467_outfit_full.obs"}, {"STACOO", "${D}/published.sta"},
                             {"ET-UT", "${T}/examples/root/GEN/ET-UT.DAT"}, {"POLE", "${D}/pole.dat"},
                             {"JPLEPH", de200}, {"B_FUNC", "${D}/bfunc.dat"}, {"RESIDU", "${D}/residu.dat"},
                             {"ELEFIL", "${D}/elefil.dat"}});
  // First pass: the listing alone (a window of one observation is refused after it).
  for (auto& kv : keys)
    if (kv.first == "AUTO_LOBS") kv.second = "1";
  setKeys(keys);
  feed("");
  EXPECT_EQ(tl::runProgram([] { tl::FITKEP(); }), 1);
  const std::string c = console();
  const std::vector<int> numbers = listingNumbers();
  ASSERT_GT(numbers.size(), 2000u) << c.substr(c.size() > 2000 ? c.size() - 900 : 0);
  for (std::size_t i = 0; i < numbers.size(); ++i) ASSERT_EQ(numbers[i], static_cast<int>(i) + 1);
  // The summary: its counts and the numbered observations make up every first line.
  int leftOut = 0;
  std::vector<std::string> codes;
  for (const std::string& l : tltest::splitLines(c)) {
    if (l.compare(0, 21, std::string(16, ' ') + "CODE ") != 0) continue;
    leftOut += std::stoi(l.substr(24, 7));
    codes.push_back(l.substr(21, 3));
  }
  EXPECT_EQ(static_cast<int>(numbers.size()) + leftOut, records - second);
  for (const char* code : {"C57", "C51", "W68", "M22"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  const std::size_t summary = c.find("OBSERVATIONS LEFT OUT");
  ASSERT_NE(summary, std::string::npos);
  EXPECT_EQ(c.find("OBSERVATIONS LEFT OUT", summary + 1), std::string::npos) << "one summary";
  std::printf("(8467) full file, 2016 list: %zu numbered, %d left out (%zu code lines)\n", numbers.size(), leftOut,
              codes.size());
  // The window from the listing: the rows of 2019 Aug 1 to 2020 Mar 31.
  int first = 0, last = 0;
  for (const std::string& l : listingRows()) {
    const std::string ym = l.substr(7, 4) + (l[12] == ' ' ? "0" + l.substr(13, 1) : l.substr(12, 2));
    if (ym >= "201908" && ym <= "202003") {
      if (!first) first = std::stoi(l.substr(0, 4));
      last = std::stoi(l.substr(0, 4));
    }
  }
  ASSERT_GT(last - first, 100);
  fresh();
  for (auto& kv : keys) {
    if (kv.first == "AUTO_FOBS") kv.second = std::to_string(first);
    if (kv.first == "AUTO_LOBS") kv.second = std::to_string(last);
    if (kv.first == "AUTO_IMPRV") kv.second = "1";
    if (kv.first.compare(0, 4, "INC_") == 0 && kv.first != "INC_NSELE") kv.second = "1";
    if (kv.first == "AUTO_MARKS") kv.second = "0";  // keep the window
  }
  setKeys(keys);
  feed("");
  const int status = tl::runProgram([] { tl::FITKEP(); });
  const std::string r = console();
  ASSERT_EQ(status, 0) << r.substr(r.size() > 3000 ? r.size() - 3000 : 0);
  EXPECT_EQ(usedObservations(), last - first + 1);
  double sa = 0;
  const double a = element(" A    =", &sa);
  std::printf("(8467) window %d-%d of the listing: %d used, RMS %.3f\", a %.6f +- %.6f AU\n", first, last,
              usedObservations(), lastRms(), a, sa);
  EXPECT_LT(lastRms(), 0.5);
  EXPECT_NEAR(a, 3.2074, 0.0005);
}

// The example's ET-UT table at MJD 60500 (2024 July 4): within 0.5 s of the measured
// 69.2 s, and within 0.05 s of TT-UT1 from ERFA's leap seconds and the IERS finals'
// UT1-UTC of that day; and the 2024 opposition, whose UTC epochs take the leap seconds
// of the pole file, fits alike with any ET-UT table.
TEST_F(Observers, EtUtOfTheExampleTable) {
  setKeys({{"ET-UT", "${T}/examples/root/GEN/ET-UT.DAT"}});
  const double etut = tl::ETUTF(60500.0) * 86400.0;
  EXPECT_NEAR(etut, 69.2, 0.5);
  const std::string finals = tltest::sharedDataFile("eop/finals.all.iau2000.txt");
#ifdef TL_HAVE_ERFA
  if (!finals.empty()) {
    std::ifstream in(finals);
    double ut1utc = NAN;
    for (std::string l; std::getline(in, l);)
      if (l.size() > 68 && std::stod(l.substr(7, 8)) == 60500.0) ut1utc = std::stod(l.substr(58, 10));
    double dat = 0;
    ASSERT_EQ(eraDat(2024, 7, 4, 0.0, &dat), 0);
    const double independent = 32.184 + dat - ut1utc;
    std::printf("ET-UT at MJD 60500: table %.3f s, ERFA and IERS %.3f s\n", etut, independent);
    EXPECT_NEAR(etut, independent, 0.05);
  }
#endif
  // The project's tool makes the example's table from the Almanac's table and the
  // IERS finals, byte for byte.
  const std::string almanac = tltest::sharedDataFile("astrometry/oorb_ET-UT.dat");
  if (!almanac.empty() && !finals.empty()) {
    const std::string cmd = "/usr/bin/python3 " + tltest::sourceDir() + "/tools/fitkep_tables.py etut-iers " +
                            almanac + " " + path("made.dat") + " --finals " + finals + " > /dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
      std::ifstream shipped(tltest::sourceDir() + "/examples/root/GEN/ET-UT.DAT");
      std::stringstream s;
      s << shipped.rdbuf();
      EXPECT_EQ(file("made.dat"), s.str());
    }
  }
  // A table longer than the 132000 records the epoch field can hold: refused, naming
  // the limit, the keyword and the file.
  {
    fresh();
    std::string big;
    for (int k = 0; k <= tl::ETUTF_MAXREC; ++k) big += " 2000.0   63.83  0\n";
    writeFile("big.dat", big);
    setKeys({{"ET-UT", "${D}/big.dat"}});
    EXPECT_EQ(exitCode([] { tl::ETUTF(51544.0); }), 2);
    EXPECT_NE(console().find(" *** SR ETUTF: MORE THAN 132000 RECORDS IN THE ET-UT FILE (THE TABLE'S LIMIT; "
                             "KEYWORD ET-UT)"),
              std::string::npos);
    EXPECT_NE(console().find(path("big.dat")), std::string::npos);
  }
  if (full().empty() || tltest::sharedDataFile("jpl/lnxp1990p2040.200").empty() || !stationLists())
    GTEST_SKIP() << "reference data absent";
  writeFile("etut692.dat", " 2020.0   69.20  0\n 2030.0   69.20  0\n");
  // The table before this one went from 69.87 s in 2020 to 114 s in 2050.
  writeFile("etutold.dat", " 2020.0   69.87  0\n 2050.0  114.00  0\n");
  std::map<std::string, std::array<double, 4>> fit;  // e, sigma e, PER, sigma PER
  for (const char* table : {"", "etut692.dat", "etutold.dat"}) {
    fresh();
    Case c{"2024 opposition", "202406", "202501", {}, "oorb", table, {}, 0, {}, -1, 0.5, 0, 0};
    const int status = run(c);
    const std::string out = console();
    ASSERT_EQ(status, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    double se = 0, sp = 0;
    const double e = element(" E    =", &se), per = element(" PER  =", &sp);
    fit[table] = {e, se, per, sp};
    std::printf("2024 opposition, table %-12s: %d used, RMS %.3f\", e %.7f +- %.7f, PER %.5f +- %.5f\n",
                *table ? table : "of the example", usedObservations(), lastRms(), e, se, per, sp);
    EXPECT_LT(lastRms(), 0.5);
  }
  // UTC epochs of 2024 take the leap seconds of the pole file, not the ET-UT table:
  // the three tables give one fit (the old table's 7 s once moved the elements by a
  // sizeable part of their deviations).
  EXPECT_EQ(fit[""], fit["etut692.dat"]);
  EXPECT_EQ(fit[""], fit["etutold.dat"]);
}

}  // namespace
