// Precise orbit files: the real SP3 files of the reference data against a small
// reader of the published columns, the system's own files of all six layouts
// read back, and the reader's messages.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <fstream>

#include "../../common/testdata.h"
#include "lowdynfixture.h"
#include "precorb.h"
#include "rdpre.h"

using namespace tl;

namespace {

// Independent reading of an SP3 file's records by their published columns:
// epoch lines "*  yyyy mm dd hh mm ss.ssssssss", position records 'P' with the
// system character in column 2, the number in 3-4, x, y, z (km) in 5-46 and the
// clock (microseconds) in 47-60; velocity records 'V' in the same columns (dm/s).
struct RefEpoch {
  // Calendar fields of the epoch line as sscanf reads them; S keeps the fractional seconds. All
  // stay zero when the line does not decode, because the epoch is value-initialised.
  int y, mo, d, h, mi;
  double s;
  // POS and CLOCK gain one entry per 'P' record and VEL one per 'V' record, in file order. VEL
  // stays empty for files without velocity records. Values keep the file's units (km, dm/s,
  // microseconds); the tests scale them when comparing.
  std::vector<std::array<double, 3>> pos, vel;
  std::vector<double> clock;
};
// Only epoch lines and 'P'/'V' records are kept. Records before the first epoch line are ignored.
// A file that does not open yields an empty vector, because the first getline already fails.
std::vector<RefEpoch> referenceRead(const std::string& path) {
  std::vector<RefEpoch> out;
  std::ifstream f(path);
  std::string l;
  while (std::getline(f, l)) {
    // Strips the carriage return of CRLF line ends, so the column offsets below hold for such
    // files too.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    // A prefix test: "*  2018 ..." matches. Comment lines begin with '/' and header lines with
    // '#', '+' or '%', so none of them is taken as an epoch.
    if (l.rfind("* ", 0) == 0) {
      RefEpoch e{};
      // Reading starts at the third character. The fields are whitespace-separated, so their
      // widths do not matter.
      std::sscanf(l.c_str() + 2, "%d %d %d %d %d %lf", &e.y, &e.mo, &e.d, &e.h, &e.mi, &e.s);
      out.push_back(e);
    } else if (!out.empty() && (l[0] == 'P' || l[0] == 'V')) {
      // Pads short lines so every substr below stays inside the string. It also cuts longer lines
      // at 60 characters, dropping the accuracy fields after the clock column.
      l.resize(60, ' ');
      // Zero-based offsets 4, 18 and 32, each 14 wide, are the published columns 5-18, 19-32 and
      // 33-46 of x, y and z.
      const std::array<double, 3> v = {std::stod(l.substr(4, 14)), std::stod(l.substr(18, 14)),
                                       std::stod(l.substr(32, 14))};
      if (l[0] == 'P') {
        out.back().pos.push_back(v);
        // Offset 46, width 14, is columns 47-60. A missing clock stays as the file writes it,
        // 999999.999999; the comparison below treats it separately.
        out.back().clock.push_back(std::stod(l.substr(46, 14)));
      } else {
        // The fourth field of a 'V' record (the clock rate) is not kept.
        out.back().vel.push_back(v);
      }
    }
  }
  return out;
}

// Right-justifies N in three columns, as the reader's messages print counts. For example, 86
// becomes " 86" and 100 becomes "100".
std::string fmt3(int n) {
  char b[8];
  std::snprintf(b, sizeof b, "%3d", n);
  return b;
}

// The integer Julian day number algorithm; the day number refers to noon, so midnight is 2400001
// days after the MJD origin. For example, 1858-11-17 gives a=0, yy=6658, mm=8, jdn =
// 17+245+2430170+1664-66+16-32045 = 2400001, hence MJD 0.
double mjdOf(int y, int m, int d) {  // days from 1858-11-17, proleptic Gregorian
  // A is 1 for January and February only, which moves them to the end of a year counted from
  // March. MM then runs 0..11 from March and YY from an epoch before any leap-year rule.
  const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  // (153*mm+2)/5 counts the days of the March-based year before month MM. The next terms add 365
  // per year and the Gregorian leap days.
  const long jdn = d + (153 * mm + 2) / 5 + 365L * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
  return static_cast<double>(jdn) - 2400001.0;
}

// Reads the precise orbit file PATH on unit 20: its header into H and every epoch into
// EPOCHS, with the correction records when ICORR is 1.
void readWhole(const std::string& path, int icorr, PreciseOrbitHeader& h, std::vector<PreciseOrbitEpoch>& epochs) {
  // The header must come first: RDPREI takes its layout code, satellite count and satellite
  // numbers from H, and reads on the same unit that RDPREH opened.
  RDPREH(path, 20, h);
  for (;;) {
    PreciseOrbitEpoch e;
    int eof = 0;
    // A fresh epoch is filled on each call, so no values carry over from the previous epoch. When
    // EOF comes back nonzero, that epoch is dropped.
    RDPREI(20, h.ifrmat, icorr, h.nsat, h.satnum.data(), e, eof);
    if (eof) break;
    epochs.push_back(std::move(e));
  }
}

}  // namespace

using Rdpre = LowdynFileTest;

// Each real file is read whole with correlation records requested, and every epoch, position,
// velocity and clock is compared with referenceRead's columns. CODE is the expected layout; only
// odd codes carry velocities.
TEST_F(Rdpre, RealFilesAgainstThePublishedColumns) {
  struct Case {
    const char* file;
    int code, nsat, firstSat;
    const char* timeSystem;
    double interval;
  } cases[] = {
      {"sp3/principia_ssas3a20.b18358.e19003.DG_.sp3", 5, 1, 974, "TAI", 60.0},
      {"sp3/principia_ssaja102.b03007.e03017.DGS.sp3", 5, 1, 908, "TAI", 60.0},
      {"sp3/principia_esa11802.eph", 2, 26, 1, "", 900.0},
      {"sp3/principia_nga20342.eph", 3, 31, 1, "", 300.0},
      {"sp3/orekit_igs_2023-07-31_5h.sp3", 4, 32, 1, "GPS", 900.0},
      {"sp3/orekit_example-c-1.sp3", 4, 26, 1, "GPS", 900.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // An absent file skips the test at that point; GTEST_SKIP returns from the test body, so the
    // cases after it are not run either.
    const std::string path = tltest::sharedDataFile(c.file);
    if (path.empty()) GTEST_SKIP() << "reference data absent: " << c.file;
    const std::vector<RefEpoch> ref = referenceRead(path);
    fresh();
    PreciseOrbitHeader h;
    std::vector<PreciseOrbitEpoch> epochs;
    // The failure message carries whatever the reader printed.
    ASSERT_EQ(0, run([&] {
      readWhole(path, 1, h, epochs);
    })) << out();
    EXPECT_EQ(c.code, h.ifrmat);
    EXPECT_EQ(c.nsat, h.nsat);
    EXPECT_EQ(c.firstSat, h.satnum[0]);
    // The older compact layouts (codes 2 and 3) give an empty time system.
    EXPECT_EQ(c.timeSystem, h.timeSystem);
    EXPECT_EQ(c.interval, h.interval);
    ASSERT_EQ(ref.size(), epochs.size());
    // The epoch count in the header must match the number of epochs actually read.
    EXPECT_EQ(h.nepo, static_cast<int>(epochs.size()));
    const RefEpoch& r0 = ref[0];
    // TFIRST is the MJD of the first epoch line plus its time of day as a fraction of 86400 s.
    EXPECT_NEAR(mjdOf(r0.y, r0.mo, r0.d) + (r0.h * 3600 + r0.mi * 60 + r0.s) / 86400.0, h.tfirst, 1e-9);
    std::size_t compared = 0;
    for (std::size_t k = 0; k < ref.size(); ++k) {
      const RefEpoch& r = ref[k];
      const PreciseOrbitEpoch& e = epochs[k];
      // 1e-10 of a day is about 8.6 microseconds.
      ASSERT_NEAR(mjdOf(r.y, r.mo, r.d) + (r.h * 3600 + r.mi * 60 + r.s) / 86400.0, e.epoch, 1e-10) << k;
      ASSERT_EQ(r.pos.size(), e.pos.size());
      for (std::size_t i = 0; i < e.pos.size(); ++i) {
        for (int j = 0; j < 3; ++j) {
          // Kilometres in the file, metres from the reader; the tolerance is 0.1 micrometre.
          ASSERT_NEAR(r.pos[i][j] * 1000.0, e.pos[i][j], 1e-7) << k << " " << i;
          // Velocities in dm/s are compared as m/s (times 0.1), and only for layouts whose code is
          // odd.
          if (c.code % 2 == 1) {
            ASSERT_NEAR(r.vel[i][j] * 0.1, e.vel[i][j], 1e-10) << k << " " << i;
          }
        }
        // 999999.999999 marks a missing clock. The reader returns PREC_NOCLOCK for it, unscaled;
        // any other value is microseconds and comes back in seconds.
        if (r.clock[i] < 999999.0) {
          ASSERT_NEAR(r.clock[i] * 1e-6, e.clock[i], 1e-18);
        } else {
          ASSERT_EQ(PREC_NOCLOCK, e.clock[i]);
        }
        ++compared;
      }
    }
    // Fails a file that yields no records at all, which the per-record asserts alone would let
    // pass.
    EXPECT_GT(compared, 0u);
  }
}

// Multi-GNSS products list more satellites than a run uses and systems the
// numbering has no index for: the whole file is read, BeiDou and QZSS satellites
// get negative numbers that no option selects, and every record is read where the
// published columns put it.
TEST_F(Rdpre, MultiSystemFilesAreReadWhole) {
  // FIRST and LAST are the identifiers of the first and last header slots, in the order the file
  // lists them.
  struct Case {
    const char* file;
    int nsat;
    const char* first;
    const char* last;
  } cases[] = {
      {"sp3/gbm18432.sp3", 71, "C01", "R24"},
      {"sp3/principia_COD0MGXFIN_20181260000_01D_05M_ORB.SP3", 81, "G01", "J02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = tltest::sharedDataFile(c.file);
    if (path.empty()) GTEST_SKIP() << "reference data absent: " << c.file;
    const std::vector<RefEpoch> ref = referenceRead(path);
    fresh();
    PreciseOrbitHeader h;
    std::vector<PreciseOrbitEpoch> epochs;
    ASSERT_EQ(0, run([&] {
      // No correlation records are requested here; only positions are compared.
      readWhole(path, 0, h, epochs);
    })) << out();
    // Satellites of systems without an index produce no message.
    EXPECT_EQ("", out());
    EXPECT_EQ(4, h.ifrmat);
    ASSERT_EQ(c.nsat, h.nsat);
    // The gbm file lists C01 first, so the reader keeps the file's order and does not sort the
    // list.
    EXPECT_EQ(c.first, precSatelliteText(h.satnum.front()));
    EXPECT_EQ(c.last, precSatelliteText(h.satnum.back()));
    // Per the mapping tested below, 101 and 124 are R01 and R24 and 211 is E11; each number,
    // BeiDou ones included, must occur exactly once.
    for (int svn : {1, 32, 101, 124, 211, precSatelliteNumber('C', 6), precSatelliteNumber('C', 14)}) {
      EXPECT_EQ(1, std::count(h.satnum.begin(), h.satnum.end(), svn)) << svn;
    }
    ASSERT_EQ(ref.size(), epochs.size());
    EXPECT_EQ(h.nepo, static_cast<int>(epochs.size()));
    for (std::size_t k = 0; k < ref.size(); ++k) {
      ASSERT_EQ(ref[k].pos.size(), epochs[k].pos.size()) << k;
      for (std::size_t i = 0; i < ref[k].pos.size(); ++i)
        for (int j = 0; j < 3; ++j) ASSERT_NEAR(ref[k].pos[i][j] * 1000.0, epochs[k].pos[i][j], 1e-7) << k << " " << i;
    }
  }
}

// SP3-d: a three-digit count and as many satellite and accuracy lines as it needs
// (here 100 satellites on six lines), and any number of comment lines (six, and two).
TEST_F(Rdpre, Sp3dHeadersOfAnyLength) {
  // 32 GPS, 24 GLONASS, 36 Galileo and 8 BeiDou identifiers: 100 satellites, more than five lines
  // of 17 slots hold.
  std::vector<std::string> ids;
  for (int i = 1; i <= 32; ++i) ids.push_back(std::string("G") + (i < 10 ? "0" : "") + std::to_string(i));
  for (int i = 1; i <= 24; ++i) ids.push_back(std::string("R") + (i < 10 ? "0" : "") + std::to_string(i));
  for (int i = 1; i <= 36; ++i) ids.push_back(std::string("E") + (i < 10 ? "0" : "") + std::to_string(i));
  for (int i = 1; i <= 8; ++i) ids.push_back(std::string("C0") + std::to_string(i));
  ASSERT_EQ(100u, ids.size());
  // The same file is built with six and then two comment lines, so the epochs are reached after
  // header lengths that differ.
  for (int comments : {6, 2}) {
    SCOPED_TRACE(comments);
    // '#d' is the version and 'P' marks positions only, hence layout 4 below. The 2 is the epoch
    // count.
    std::string t = "#dP2018  5  6  0  0  0.00000000       2 ORBIT IGS14 FIT  TLN\n"
                    "## 2000      0.00000000   300.00000000 58244 0.0000000000000\n";
    // Six '+' lines of 17 slots give 102 slots: the first line carries the count "100" in columns
    // 4-6, and the two slots past 100 are filled with "  0".
    for (int line = 0; line < 6; ++line) {
      t += line == 0 ? "+  100   " : "+        ";
      for (int k = 17 * line; k < 17 * line + 17; ++k) t += k < 100 ? ids[static_cast<std::size_t>(k)] : "  0";
      t += "\n";
    }
    // One accuracy line per satellite line, with the same 17 slots, all 5 up to satellite 100.
    for (int line = 0; line < 6; ++line) {
      t += "++       ";
      for (int k = 17 * line; k < 17 * line + 17; ++k) t += k < 100 ? "  5" : "  0";
      t += "\n";
    }
    t += "%c M  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n"
         "%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n"
         "%f  1.2500000  1.025000000  0.00000000000  0.000000000000000\n"
         "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000\n"
         "%i    0    0    0    0      0      0      0      0         0\n"
         "%i    0    0    0    0      0      0      0      0         0\n";
    for (int c = 1; c <= comments; ++c) t += "/* COMMENT " + std::to_string(c) + "\n";
    for (int e = 0; e < 2; ++e) {
      // The second epoch is five minutes after the first, matching the 300 s interval of the "##"
      // line.
      t += e == 0 ? "*  2018  5  6  0  0  0.00000000\n" : "*  2018  5  6  0  5  0.00000000\n";
      for (std::size_t k = 0; k < ids.size(); ++k) {
        char b[128];
        // x = 20000 + k km, y = -1000·e km, z = 5 km and clock 1 microsecond. For k=99 in the
        // second epoch this gives 20099000 m and -1000000 m, the values checked at the end.
        std::snprintf(b, sizeof b, "P%s%14.6f%14.6f%14.6f%14.6f\n", ids[k].c_str(), 20000.0 + k, -1000.0 * e, 5.0,
                      1.0);
        t += b;
      }
    }
    // The file ends with an "EOF" line.
    t += "EOF\n";
    fresh();
    const std::string path = file("D.SP3", t);
    PreciseOrbitHeader h;
    std::vector<PreciseOrbitEpoch> epochs;
    ASSERT_EQ(0, run([&] {
      readWhole(path, 0, h, epochs);
    })) << out();
    EXPECT_EQ(4, h.ifrmat);
    EXPECT_EQ('d', h.version);
    ASSERT_EQ(100, h.nsat);
    EXPECT_EQ("G01", precSatelliteText(h.satnum[0]));
    // Slot 91 is 32+24+36-1, the last Galileo identifier; slot 99 is the eighth BeiDou one.
    EXPECT_EQ("E36", precSatelliteText(h.satnum[91]));
    EXPECT_EQ("C08", precSatelliteText(h.satnum[99]));
    EXPECT_EQ(5, h.accuracy[99]);
    EXPECT_EQ("GPS", h.timeSystem);
    EXPECT_EQ("COMMENT 2", h.comments[1].substr(0, 9));
    ASSERT_EQ(2u, epochs.size());
    // MJD 58244 is the day in the "##" line; the second epoch adds 300 s.
    EXPECT_NEAR(58244.0 + 300.0 / 86400.0, epochs[1].epoch, 1e-10);
    EXPECT_NEAR(20099000.0, epochs[1].pos[99][0], 1e-6);
    EXPECT_NEAR(-1000000.0, epochs[1].pos[99][1], 1e-6);
  }
}

// Numbers of file identifiers and their texts in messages.
TEST_F(Rdpre, SatelliteNumbersOfFileIdentifiers) {
  // A blank system letter is read as GPS. GLONASS, Galileo, SBAS and 'L' identifiers map to fixed
  // offsets of 100, 200, 300 and 900. The systems without an index get negative numbers, and the
  // text maps every number back to the identifier.
  struct Case {
    char sys;
    int number, svn;
    const char* text;
  } cases[] = {{' ', 5, 5, "G05"}, {'G', 5, 5, "G05"}, {'R', 1, 101, "R01"}, {'E', 30, 230, "E30"},
               {'S', 20, 320, "S20"}, {'L', 74, 974, "L74"}, {'C', 6, -6706, "C06"}, {'J', 2, -7402, "J02"},
               {'I', 9, -7309, "I09"}, {'M', 1, -7701, "M01"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.sys) + std::to_string(c.number));
    const int svn = precSatelliteNumber(c.sys, c.number);
    EXPECT_EQ(c.svn, svn);
    EXPECT_EQ(c.text, precSatelliteText(svn));
  }
  // Numbers outside the mapped ranges print as plain decimal text.
  EXPECT_EQ("450", precSatelliteText(450));
  EXPECT_EQ("1001", precSatelliteText(1001));
}

// A count beyond the header's slots is refused: 86 in an SP3 header of 85 slots,
// 35 in the compact layout of 34.
TEST_F(Rdpre, CountsBeyondTheHeaderSlotsAreRefused) {
  // NSAT is the count the header states and MAXSAT the number of slots in its layout.
  struct Case {
    const char* name;
    std::string text;
    int nsat, maxsat;
  } cases[] = {
      {"SP3-c",
       "#cP2018  5  6  0  0  0.00000000     289 d+D   IGS14 FIT AIUB\n"
       "## 2000      0.00000000   300.00000000 58244 0.0000000000000\n"
       "+   86   G01G02G03G04G05G06G07G08G09G10G11G12G13G14G15G16G17\n"
       "+        G18G19G20G21G22G23G24G25G26G27G28G29G30G31G32R01R02\n"
       "+        R03R04R07R08R09R10R11R13R14R15R16R17R18R19R20R21R22\n"
       "+        R23R24E01E02E03E04E05E07E08E09E11E12E14E18E19E21E24\n"
       "+        E26E30C06C07C08C09C10C11C12C13C14J01J02J03J04J05J06\n"
       "++         5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5\n"
       "++         5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5\n"
       "++         5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5\n"
       "++         5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5\n"
       "++         5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5  5\n"
       "%c M  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n"
       "%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n"
       "%f  1.2500000  1.025000000  0.00000000000  0.000000000000000\n"
       "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000\n"
       "%i    0    0    0    0      0      0      0      0         0\n"
       "%i    0    0    0    0      0      0      0      0         0\n"
       "/*\n/*\n/*\n/*\n",
       86, 85},
      {"compact",
       "#" + std::string(31, ' ') + "     0.0000000 58244 0.0000000000000      1P IGS\n"
       "   35  1 2 3\n",
       35, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // The text is written directly to the file in the test directory, and the stream is closed at
    // the end of the block, before RDPREH opens it.
    const std::string path = (dir / "MANY.SP3").string();
    {
      std::ofstream f(path);
      f << c.text;
    }
    // Clears any earlier output, so only RDPREH's refusal is compared.
    clearOut();
    PreciseOrbitHeader h;
    EXPECT_EQ(1, run([&] { RDPREH(path, -1, h); }));
    // The two counts are printed three wide, as fmt3 formats them, and the file name follows.
    EXPECT_EQ("\n *** SR RDPREH : NUMBER OF SAT. (NSAT) > MAXIMUM\n"
              "                 NUMBER OF SATELLITES : " + fmt3(c.nsat) + "\n"
              "                 MAXIMUM NUMBER OF SAT. ALLOWED : " + fmt3(c.maxsat) + "\n"
              "                 FILE NAME: " + path + "\n\n",
              out());
  }
}

namespace {
// Three satellites over two epochs, values on the files' resolution.
const int SATS[3] = {3, 17, 31};
// A GPS, a GLONASS (108) and an 'L' number (974); these are used for layouts 2-5. Layouts 0 and 1
// get GPS numbers only (SATS).
const int SATS_MULTI[3] = {5, 108, 974};
// Layout 1 holds velocities in dm/s with eight decimals in eleven columns, that
// is between -1 and 10 m/s: its velocities are scaled down.
void satelliteValues(int code, int epoch, double pos[9], double vel[9], double clk[3], double rate[3]) {
  const double vscale = code == 1 ? 1e-4 : 1.0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // For satellite 0, component 0 at epoch 0 this gives 1000·1000 + 123.45 = 1000123.45 m. The
      // epoch adds 1 km per step and each component shifts by 7 km minus 200 m.
      pos[3 * i + j] = (1000.0 * (i + 1) + 7.0 * j + epoch) * 1000.0 + 123.45 - 200.0 * j;  // m, 10 mm steps
      // The components of the first satellite are -3000, 0 and +3000 m/s before scaling. For
      // layout 1 they become -0.3, 0 and 0.3 m/s.
      vel[3 * i + j] = ((j - 1) * 3000.0 + 0.5 * i + 0.25 * epoch) * vscale;  // m/s
    }
    // The middle satellite has no clock and no rate, so the missing value is written and read back
    // in every layout. The others get 1.5e-4 and 4.5e-4 s.
    clk[i] = i == 1 ? PREC_NOCLOCK : (i + 1) * 1.5e-4;
    rate[i] = i == 1 ? PREC_NOCLOCK : (i + 1) * -2.0e-11;
  }
}
}  // namespace

TEST_F(Rdpre, OwnFilesOfEveryLayoutReadBack) {
  // Every layout code from 0 to 5 is written with WTPREH/WTPREI and then read back.
  for (int code = 0; code <= 5; ++code) {
    SCOPED_TRACE(code);
    const int* sats = code <= 1 ? SATS : SATS_MULTI;
    const std::string path = (dir / ("OWN" + std::to_string(code) + ".PRE")).string();
    // 0.91388... of a day is 1316 minutes, that is 21:56, so the two epochs one minute apart stay
    // on the same day.
    const double t0 = 58476.0 + 0.9138888888888889;
    fresh();
    PreciseOrbitHeader h;
    std::vector<PreciseOrbitEpoch> back;
    // Four flags per satellite at index 4*i+j: the checks read flags[0][0] 'E', flags[0][3] 'P'
    // and flags[2][3] (entry 11) 'P'.
    const char flags[12] = {'E', 'P', 'M', 'P', ' ', ' ', ' ', ' ', 0, 0, 0, 'P'};
    ASSERT_EQ(0, run([&] {
      const std::string title[4] = {"FIRST COMMENT", "SECOND", "", "FOURTH COMMENT LINE"};
      const int acc[3] = {5, 7, 12};
      std::string agency = "TLN";
      // Unit 30, the layout code, 3 satellites with their accuracies, first epoch T0, 2 epochs 60
      // s apart, four title lines, then the header texts and the base values 1.25 and 1.025
      // checked for layouts 4 and 5.
      WTPREH(path, 30, code, 3, sats, acc, t0, 2, 60.0, title, "ORBIT", "IGS14", "FIT", agency, "GPS", 1.25,
             1.025);
      for (int k = 0; k < 2; ++k) {
        double pos[9], vel[9], clk[3], rate[3];
        satelliteValues(code, k, pos, vel, clk, rate);
        // Four accuracy codes per satellite (x, y, z, clock), so accPos[1][0] below reads accp[4]
        // = 5 and accVel[2][0] reads accv[8] = 4.
        int accp[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, accv[12] = {2, 2, 2, 9, 3, 3, 3, 9, 4, 4, 4, 9};
        const double sdp[12] = {0.001, 0.002, 0.003, 4e-12, 0.005, 0.006, 0.007, 8e-12, 0.009, 0.01, 0.011, 1.2e-11};
        const double sdv[12] = {1e-7, 2e-7, 3e-7, 4e-16, 5e-7, 6e-7, 7e-7, 8e-16, 9e-7, 1e-6, 1.1e-6, 1.2e-15};
        double corr[18];
        // Six correlations per satellite, with values -0.9 to 0.8; corrP[0][0] reads corr[0] =
        // -0.9.
        for (int j = 0; j < 18; ++j) corr[j] = (j - 9) * 0.1;
        const int iwrte[2] = {1, 1};
        int irc = 0;
        WTPREI(30, code, iwrte, 3, sats, t0 + k * 60.0 / 86400.0, pos, vel, clk, rate, accp, accv, flags, sdp, sdv,
               corr, corr, irc);
      }
      // Unit 30 is closed before readWhole opens the file again on unit 20.
      closeUnit(30);
      readWhole(path, 1, h, back);
    })) << out();
    EXPECT_EQ(code, h.ifrmat);
    ASSERT_EQ(3, h.nsat);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sats[i], h.satnum[i]);
    EXPECT_NEAR(t0, h.tfirst, 1e-9);
    EXPECT_EQ(2, h.nepo);
    EXPECT_EQ(60.0, h.interval);
    // Only layouts 2 and above keep comments, accuracies, the coordinate system and the orbit
    // type; only layouts 4 and 5 keep the time system and base values.
    if (code >= 2) {
      EXPECT_EQ("FIRST COMMENT", h.comments[0]);
      EXPECT_EQ("FOURTH COMMENT LINE", h.comments[3]);
      EXPECT_EQ(12, h.accuracy[2]);
      EXPECT_EQ("IGS14", h.coordSys);
      EXPECT_EQ("FIT", h.orbitType);
    }
    if (code >= 4) {
      EXPECT_EQ("GPS", h.timeSystem);
      EXPECT_EQ(1.25, h.basePos);
      EXPECT_EQ(1.025, h.baseClk);
    }
    ASSERT_EQ(2u, back.size());
    for (int k = 0; k < 2; ++k) {
      double pos[9], vel[9], clk[3], rate[3];
      satelliteValues(code, k, pos, vel, clk, rate);
      const PreciseOrbitEpoch& e = back[static_cast<std::size_t>(k)];
      EXPECT_NEAR(t0 + k * 60.0 / 86400.0, e.epoch, 1e-9);
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
          EXPECT_NEAR(pos[3 * i + j], e.pos[i][j], 1e-7);
          // Even layouts carry no velocities, which come back as zero.
          EXPECT_NEAR(code % 2 ? vel[3 * i + j] : 0.0, e.vel[i][j], 1e-10);
        }
        // Layouts 0 and 1 hold no clocks, so every clock reads as PREC_NOCLOCK. Clock rates come
        // back only in the odd layouts that hold clocks.
        if (code >= 2) {
          EXPECT_NEAR(clk[i], e.clock[i], 1e-15);
          if (code % 2) {
            EXPECT_NEAR(rate[i], e.rate[i], 1e-20);
          }
        } else {
          EXPECT_EQ(PREC_NOCLOCK, e.clock[i]);
        }
      }
      if (code >= 4) {
        EXPECT_EQ(5, e.accPos[1][0]);
        EXPECT_EQ('E', e.flags[0][0]);
        EXPECT_EQ('P', e.flags[0][3]);
        EXPECT_EQ('P', e.flags[2][3]);
        EXPECT_EQ(1, e.corrRead[0][0]);
        // sdevP[1][2] and sdevP[1][3] are entries 6 and 7 of SDP: the z and clock deviations of
        // the second satellite.
        EXPECT_NEAR(0.007, e.sdevP[1][2], 1e-12);
        EXPECT_NEAR(8e-12, e.sdevP[1][3], 1e-20);
        EXPECT_NEAR(-0.9, e.corrP[0][0], 1e-12);
        // Layout 4 reads back position correlations only; velocity correlations are marked read
        // only in layout 5.
        EXPECT_EQ(code == 5 ? 1 : 0, e.corrRead[0][1]);
        if (code == 5) {
          EXPECT_EQ(4, e.accVel[2][0]);
          // sdevV[1][1] and sdevV[1][3] are entries 5 and 7 of SDV.
          EXPECT_NEAR(6e-7, e.sdevV[1][1], 1e-15);
          EXPECT_NEAR(8e-16, e.sdevV[1][3], 1e-22);
        }
      }
    }
  }
}

namespace {
// A small SP3-c file with velocities and correlation records.
std::string sp3cFile(const std::string& records, const std::string& before = "") {
  // '#c' with 'V' (velocities) gives layout 5. Two GPS satellites with accuracies 7 and 8; the
  // satellite and accuracy lines after the first are left short or blank. BEFORE is placed ahead
  // of the '#' line.
  std::string h = before +
                  "#cV2001  8  8  0  0  0.00000000       2 ORBIT IGS97 HLM  IGS\n"
                  "## 1126 259200.00000000   900.00000000 52129 0.0000000000000\n"
                  "+    2   G01G02  0  0  0  0  0  0  0  0  0  0  0  0  0  0  0\n";
  for (int i = 0; i < 4; ++i) h += "+        \n";
  h += "++         7  8\n";
  for (int i = 0; i < 4; ++i) h += "++\n";
  h += "%c G  cc GPS ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n"
       "%c cc cc ccc ccc cccc cccc cccc cccc ccccc ccccc ccccc ccccc\n"
       "%f  1.2500000  1.025000000  0.00000000000  0.000000000000000\n"
       "%f  0.0000000  0.000000000  0.00000000000  0.000000000000000\n"
       "%i    0    0    0    0      0      0      0      0         0\n"
       "%i    0    0    0    0      0      0      0      0         0\n"
       "/* C1\n/* C2\n/* C3\n/* C4\n";
  // RECORDS follow the fourth comment line directly.
  return h + records;
}
// An "EP"/"EV" record in its columns (3X,3(1X,I4),(1X,I7),6(1X,I8)).
std::string corrLine(const char* tag, int s, int sc, const int c[6]) {
  char l[128];
  std::snprintf(l, sizeof l, "%-3s %4d %4d %4d %7d %8d %8d %8d %8d %8d %8d\n", tag, s, s, s, sc, c[0], c[1], c[2], c[3],
                c[4], c[5]);
  return l;
}
const int CORR_P[6] = {1234567, -1234567, 5999999, -30, 21, -1230000};
const int CORR_V[6] = {1234567, 1234567, 1234567, 1234567, 1234567, 1234567};
// G01 carries accuracy fields (18 18 18 219 and 14 14 14 191) and both correlation records. G02
// has the missing-clock value in both its P and V records, and no correlation records.
const std::string EPOCH1 =
    std::string("*  2001  8  8  0  0  0.00000000\n") +
    "PG01 -11044.805800 -10475.672350  21929.418200    189.163300 18 18 18 219\n" +
    corrLine("EP", 55, 222, CORR_P) +
    "VG01  20298.880364 -18462.044804   1381.387685     -4.534317 14 14 14 191\n" +
    corrLine("EV", 22, 111, CORR_V) +
    "PG02 -12593.593500  10170.327650 -20354.534400 999999.999999\n"
    "VG02  -9481.923808 -25832.652500  14630.789000 999999.999999\n";
// The second epoch has no correlation records, and G02 has a clock (-55.976 microseconds) and a
// rate.
const std::string EPOCH2 =
    "*  2001  8  8  0 15  0.00000000\n"
    "PG01 -11044.805800 -10475.672350  21929.418200    189.163300\n"
    "VG01  20298.880364 -18462.044804   1381.387685     -4.534317\n"
    "PG02 -12593.593500  10170.327650 -20354.534400    -55.976000\n"
    "VG02  -9481.923808 -25832.652500  14630.789000     -0.175343\n";
}  // namespace

TEST_F(Rdpre, CorrelationRecordsMissingClocksAndTheEndOfTheFile) {
  // With ICORR 0 the correlation lines are passed over: the sigmas and correlations stay zero and
  // corrRead stays 0.
  for (int icorr : {0, 1}) {
    SCOPED_TRACE(icorr);
    // Text and an empty line precede the '#' line; the reader still finds the header.
    const std::string path = file("SMALL.SP3", sp3cFile(EPOCH1 + EPOCH2 + "EOF\n", "some text before\n\n"));
    fresh();
    PreciseOrbitHeader h;
    PreciseOrbitEpoch e1, e2, e3;
    int eof1 = 0, eof2 = 0, eof3 = 0;
    ASSERT_EQ(0, run([&] {
      RDPREH(path, 20, h);
      RDPREI(20, h.ifrmat, icorr, h.nsat, h.satnum.data(), e1, eof1);
      RDPREI(20, h.ifrmat, icorr, h.nsat, h.satnum.data(), e2, eof2);
      // A third call past the last epoch reports the end of the file.
      RDPREI(20, h.ifrmat, icorr, h.nsat, h.satnum.data(), e3, eof3);
    })) << out();
    EXPECT_EQ(5, h.ifrmat);
    EXPECT_EQ((std::vector<int>{7, 8}), h.accuracy);
    EXPECT_EQ(0, eof1);
    EXPECT_EQ(0, eof2);
    EXPECT_EQ(1, eof3);
    EXPECT_NEAR(-11044805.8, e1.pos[0][0], 1e-7);
    // dm/s to m/s: 20298.880364 × 0.1. The V record's clock field, -4.534317, comes back as
    // -4.534317e-10.
    EXPECT_NEAR(2029.8880364, e1.vel[0][0], 1e-10);
    EXPECT_NEAR(189.1633e-6, e1.clock[0], 1e-18);
    EXPECT_NEAR(-4.534317e-10, e1.rate[0], 1e-22);
    EXPECT_EQ(PREC_NOCLOCK, e1.clock[1]);  // not scaled
    EXPECT_EQ(PREC_NOCLOCK, e1.rate[1]);
    EXPECT_EQ(18, e1.accPos[0][0]);
    EXPECT_EQ(219, e1.accPos[0][3]);
    EXPECT_EQ(191, e1.accVel[0][3]);
    EXPECT_EQ(icorr, e1.corrRead[0][0]);
    EXPECT_EQ(icorr, e1.corrRead[0][1]);
    // G02 has no correlation lines, so its flag stays 0 even with ICORR 1.
    EXPECT_EQ(0, e1.corrRead[1][0]);
    EXPECT_NEAR(icorr ? 0.055 : 0.0, e1.sdevP[0][0], 1e-15);
    EXPECT_NEAR(icorr ? 222e-12 : 0.0, e1.sdevP[0][3], 1e-22);
    EXPECT_NEAR(icorr ? -0.1234567 : 0.0, e1.corrP[0][1], 1e-15);
    EXPECT_NEAR(icorr ? 0.123 * -1.0 : 0.0, e1.corrP[0][5], 1e-15);
    EXPECT_NEAR(icorr ? 22e-7 : 0.0, e1.sdevV[0][0], 1e-18);
    EXPECT_NEAR(icorr ? 111e-16 : 0.0, e1.sdevV[0][3], 1e-25);
    EXPECT_NEAR(52129.0 + 15.0 / 1440.0, e2.epoch, 1e-10);
    EXPECT_NEAR(-55.976e-6, e2.clock[1], 1e-18);
  }
  {
    SCOPED_TRACE("cut inside the records of the last epoch");
    // Cut just before "PG02" of the second epoch, which keeps only its epoch line and the G01
    // records. That incomplete epoch is reported as the end of the file, without a message.
    const std::string path = file("CUT.SP3", sp3cFile(EPOCH1 + EPOCH2.substr(0, EPOCH2.find("PG02"))));
    fresh();
    int eof1 = 0, eof2 = 0;
    ASSERT_EQ(0, run([&] {
      PreciseOrbitHeader h;
      PreciseOrbitEpoch e;
      RDPREH(path, 20, h);
      RDPREI(20, h.ifrmat, 0, h.nsat, h.satnum.data(), e, eof1);
      RDPREI(20, h.ifrmat, 0, h.nsat, h.satnum.data(), e, eof2);
    }));
    EXPECT_EQ(0, eof1);
    EXPECT_EQ(1, eof2);
  }
}

// SP3 headers are read by their record identifiers, not by a count of lines: a file
// with fewer (or more) comment lines, or fewer satellite lines than five, keeps every
// epoch; a header line out of order or a line of no header record before the first
// epoch is refused naming the line.
TEST_F(Rdpre, Sp3HeadersReadByTheirIdentifiers) {
  // The header alone; each case appends both epochs and "EOF".
  const std::string full = sp3cFile("");
  // Removes the first occurrence of LINES only, and leaves TEXT unchanged when they are not found.
  auto without = [&](const std::string& text, const std::string& lines) {
    std::string t = text;
    const std::size_t at = t.find(lines);
    if (at != std::string::npos) t.erase(at, lines.size());
    return t;
  };
  const struct {
    const char* what;
    std::string header;
    const char* refusal;  // nullptr: both epochs read
    // The line number the refusal must name.
    long line;
  } cases[] = {
      {"four comment lines", full, nullptr, 0},
      {"one comment line", without(full, "/* C2\n/* C3\n/* C4\n"), nullptr, 0},
      {"no comment line", without(full, "/* C1\n/* C2\n/* C3\n/* C4\n"), nullptr, 0},
      {"six comment lines", full + "/* C5\n/* C6\n", nullptr, 0},
      {"one satellite line, one accuracy line", without(without(full, "+        \n+        \n+        \n+        \n"),
                                                         "++\n++\n++\n++\n"),
       nullptr, 0},
      {"comment before the %i lines",
       without(full, "/* C1\n/* C2\n/* C3\n/* C4\n").insert(full.find("%i"), "/* EARLY\n"), "HEADER LINE OUT OF ORDER",
       18},
      {"text line before the first epoch", full + "some text\n", "LINE OF NO HEADER RECORD BEFORE THE FIRST EPOCH", 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = file("HDR.SP3", c.header + EPOCH1 + EPOCH2 + "EOF\n");
    fresh();
    PreciseOrbitHeader h;
    PreciseOrbitEpoch e1, e2, e3;
    int eof1 = 0, eof2 = 0, eof3 = 0;
    const int rc = run([&] {
      RDPREH(path, 20, h);
      RDPREI(20, h.ifrmat, 0, h.nsat, h.satnum.data(), e1, eof1);
      RDPREI(20, h.ifrmat, 0, h.nsat, h.satnum.data(), e2, eof2);
      RDPREI(20, h.ifrmat, 0, h.nsat, h.satnum.data(), e3, eof3);
    });
    if (c.refusal) {
      EXPECT_EQ(1, rc);
      EXPECT_NE(std::string::npos, out().find(std::string(" *** SR RDPREH : ") + c.refusal)) << out();
      // The refusal names the line of the file it stopped at.
      EXPECT_NE(std::string::npos, out().find("LINE      : " + std::to_string(c.line) + "\n")) << out();
      clearOut();
      continue;
    }
    ASSERT_EQ(0, rc) << out();
    EXPECT_EQ("GPS", h.timeSystem);
    EXPECT_EQ(1.25, h.basePos);
    EXPECT_EQ((std::vector<int>{7, 8}), h.accuracy);
    EXPECT_EQ(0, eof1);
    EXPECT_EQ(0, eof2);
    EXPECT_EQ(1, eof3);
    EXPECT_NEAR(52129.0, e1.epoch, 1e-10);
    EXPECT_NEAR(52129.0 + 15.0 / 1440.0, e2.epoch, 1e-10);
  }
}

namespace {
// A GPS record of TYPE ('P' or 'V') for satellite NUMBER, with four 14-column fields 1, 2, 3 and
// 4.
std::string rec(char type, int number) {
  char l[128];
  std::snprintf(l, sizeof l, "%cG%02d%14.6f%14.6f%14.6f%14.6f\n", type, number, 1.0, 2.0, 3.0, 4.0);
  return l;
}
}  // namespace

TEST_F(Rdpre, Messages) {
  // Continuation lines of the messages are indented by 17 spaces.
  const std::string b17(17, ' ');
  struct Case {
    const char* what;
    std::string content;
    std::string expected;  // with NAME for the file name
  } cases[] = {
      {"header cut short", sp3cFile("").substr(0, 200),
       "\n *** SR RDPREH : NO COMPLETE HEADER FOUND\n" + b17 + "FILE NAME : @F\n" + b17 + "FILE UNIT :     20\n\n"},
      {"header field that does not decode", "#cV2001  8  8  0  0  0.00000000       X ORBIT IGS97 HLM  IGS\n## 1\n",
       "\n *** SR RDPREH : FILE READING FAILED\n" + b17 + "FILE NAME : @F\n" + b17 + "FILE UNIT :     20\n" + b17 +
           "LINE      : 1\n" + b17 + "LINE TEXT : #cV2001  8  8  0  0  0.00000000       X ORBIT IGS97 HLM  IGS\n\n"},
      {"satellite at the wrong position",
       sp3cFile("*  2001  8  8  0  0  0.00000000\n" + rec('P', 2) + rec('V', 2)),
       "\n *** SR RDPREI : SATELLITE  2 AT WRONG POSITION\n" + b17 + "FILE NAME : @F\n\n"},
      {"velocity record missing",
       sp3cFile("*  2001  8  8  0  0  0.00000000\n" + rec('P', 1) + rec('P', 2)),
       "\n *** SR RDPREI : PROBLEM WITH P-V FORMAT\n" + b17 + "FILE NAME : @F\n" + b17 + "FILE UNIT :     20\n" +
           b17 + "SUBROUTINE RDPREI MUST STOP PROGRAM\n\n"},
      {"velocity of another satellite",
       sp3cFile("*  2001  8  8  0  0  0.00000000\n" + rec('P', 1) + rec('V', 2)),
       "\n *** SR RDPREI : PROBLEM WITH P-V FORMAT\n" + b17 + "FILE NAME : @F\n" + b17 + "FILE UNIT :     20\n" +
           b17 + "SUBROUTINE RDPREI MUST STOP PROGRAM\n\n"},
      {"record that does not decode",
       sp3cFile("*  2001  8  8  0 15 30.50000000\n" + rec('P', 1).substr(0, 60) + " XX\n"),
       "\n *** SR RDPREI : READING ERROR\n" + b17 + "EPOCH: 2001  8  8  0 15 30.50\n" + b17 + "FILE NAME: @F\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = file("BAD.SP3", c.content);
    fresh();
    EXPECT_EQ(1, run([&] {
      PreciseOrbitHeader h;
      PreciseOrbitEpoch e;
      int eof = 0;
      RDPREH(path, 20, h);
      // Each expected output holds exactly one message, so the run ends at the first refusal.
      RDPREI(20, h.ifrmat, 0, h.nsat, h.satnum.data(), e, eof);
    }));
    std::string expected = c.expected;
    // Every expected text contains "@F" once; it is replaced by the file's path.
    expected.replace(expected.find("@F"), 2, path);
    EXPECT_EQ(expected, out());
    clearOut();
  }
  {
    SCOPED_TRACE("layout code above 5 and a missing file");
    fresh();
    EXPECT_EQ(1, run([&] {
      PreciseOrbitEpoch e;
      int eof = 0;
      // The unit is never opened and no satellites are passed; both codes, 6 and -1, are refused
      // with the same message.
      RDPREI(20, 6, 0, 0, nullptr, e, eof);
    }));
    EXPECT_NE(std::string::npos, out().find(" *** SR RDPREI : FORMAT IFRMAT=   6 IS NOT SUPPORTED")) << out();
    clearOut();
    EXPECT_EQ(1, run([&] {
      PreciseOrbitEpoch e;
      int eof = 0;
      RDPREI(20, -1, 0, 0, nullptr, e, eof);
    }));
    EXPECT_NE(std::string::npos, out().find(" *** SR RDPREI : FORMAT IFRMAT=  -1 IS NOT SUPPORTED")) << out();
    clearOut();
    PreciseOrbitHeader h;
    // The open failure must not leave an empty file behind.
    EXPECT_EQ(1, run([&] { RDPREH((dir / "ABSENT.SP3").string(), -1, h); }));
    EXPECT_NE(std::string::npos, out().find(" *** SR OPNERR: OPEN FAILED"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ABSENT.SP3"));
  }
}
