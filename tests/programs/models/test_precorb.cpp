// Precise orbit file writer: every layout against hand-written golden files,
// edge cases of the header choices and records, the two error messages, and
// the SP3-c output read back by an independent reader of the published layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runcapture.h"
#include "exitrc.h"
#include "precorb.h"
#include "testdata.h"
#include "unitnr.h"
#include "units.h"

using modeltest::Run;
using modeltest::run;

namespace {

const int LFN = 994;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

std::string golden(const std::string& name) {
  return readFile(tltest::sourceDir() + "/tests/programs/models/golden/" + name);
}


// Satellite data of one epoch in the caller's units (metres, seconds).
struct Sat {
  int svn;
  double pos[3];
  double vel[3];
  double clock;
  double rate;
  int accp[4];
  int accv[4];
  char flags[4];
  double sdevp[4];
  double sdevv[4];
  double corrp[6];
  double corrv[6];
};

const double MISSING = 999999.999999;

Sat sat5() {
  return Sat{5,     {26560000.0, -1234567.891, 0.0}, {0.5, -0.123456789, 3.0}, 1.0e-6, 1.0e-12,
             {7, 8, 9, 10}, {0, 0, 0, 0}, {' ', ' ', ' ', ' '}, {0.0012, 20.0, 0.0004, 1.5e-11},
             {1.0e-5, 2.0e-4, 5.0, 3.0e-14}, {0.5, -0.25, 1.0, -1.2, 0.12345678, 0.0},
             {0, 0, 0, 0, 0, 0}};
}
Sat sat12() {
  return Sat{12, {1.0e9, 7000000.0, -20200000.5}, {3874.0, 0.0, 0.0}, MISSING, MISSING,
             {0, 0, 0, 0}, {0, 0, 0, 0}, {' ', ' ', ' ', ' '}, {}, {}, {}, {}};
}
Sat sat7() {
  return Sat{7, {12345678.9, 0.5, -0.5}, {0, 0, 0}, MISSING, MISSING, {0, 0, 0, 0}, {0, 0, 0, 0},
             {' ', ' ', ' ', ' '}, {}, {}, {}, {}};
}
Sat sat107() {
  return Sat{107, {1000.0, 2000.0, 3000.0}, {0, 0, 0}, 100.0, MISSING, {0, 0, 0, 0}, {0, 0, 0, 0},
             {' ', ' ', ' ', ' '}, {}, {}, {}, {}};
}
Sat sat905(bool first) {
  Sat s{905, {7000000.0, -1.5, 0.25}, {7500.0, 0.0, -0.01}, MISSING, MISSING, {3, 0, 1500, 250},
        {1, 2, 3, 4}, {'E', 'P', 'M', ' '}, {}, {}, {}, {}};
  if (!first) {
    s.clock = 1.0e-6;
    for (int& a : s.accp) a = 0;
    for (char& c : s.flags) c = ' ';
  }
  return s;
}

// Writes one epoch of SATS through WTPREI (fresh arrays: WTPREI converts them in place).
void writeEpoch(int layout, const int iwrte[2], double epoch, std::vector<Sat> sats) {
  const int n = static_cast<int>(sats.size());
  std::vector<int> svn(n), accp(4 * n), accv(4 * n);
  std::vector<double> pos(3 * n), vel(3 * n), clk(n), rate(n), sdp(4 * n), sdv(4 * n), cp(6 * n),
      cv(6 * n);
  std::vector<char> flags(4 * n);
  for (int i = 0; i < n; ++i) {
    svn[i] = sats[i].svn;
    for (int j = 0; j < 3; ++j) {
      pos[3 * i + j] = sats[i].pos[j];
      vel[3 * i + j] = sats[i].vel[j];
    }
    clk[i] = sats[i].clock;
    rate[i] = sats[i].rate;
    for (int j = 0; j < 4; ++j) {
      accp[4 * i + j] = sats[i].accp[j];
      accv[4 * i + j] = sats[i].accv[j];
      flags[4 * i + j] = sats[i].flags[j];
      sdp[4 * i + j] = sats[i].sdevp[j];
      sdv[4 * i + j] = sats[i].sdevv[j];
    }
    for (int j = 0; j < 6; ++j) {
      cp[6 * i + j] = sats[i].corrp[j];
      cv[6 * i + j] = sats[i].corrv[j];
    }
  }
  int irc = -1;
  tl::WTPREI(LFN, layout, iwrte, n, svn.data(), epoch, pos.data(), vel.data(), clk.data(),
             rate.data(), accp.data(), accv.data(), flags.data(), sdp.data(), sdv.data(), cp.data(),
             cv.data(), irc);
  EXPECT_EQ(irc, 0);
}

struct Header {
  std::vector<int> svn;
  std::vector<int> acc;
  std::string agency = "TLRN";
};

void writeHeader(const std::string& path, int layout, Header& h) {
  const std::string titles[4] = {"TAURELON TEST ORBIT", "LINE 2", "", "LINE 4"};
  tl::WTPREH(path, LFN, layout, static_cast<int>(h.svn.size()), h.svn.data(), h.acc.data(), 51544.5,
             96, 900.0, titles, "ORBIT", "IGS00", "FIT", h.agency, "GPS", 1.25, 1.025);
}

class PrecOrb : public ::testing::Test {
 protected:
  void SetUp() override {
    tl::fillUnitNumbers();
    path_ = ::testing::TempDir() + "precorb_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".sp3";
    std::remove(path_.c_str());
  }
  std::string path_;
};

const double T0 = 51544.5;
const double T1 = 51544.5 + 900.0 / 86400.0;
// 20 microseconds before midnight: written as 00:00:00 of the next day.
const double T_MIDNIGHT = 51544.0 + (86400.0 - 20.0e-6) / 86400.0;

TEST_F(PrecOrb, Layout0MatchesGolden) {
  const int iw[2] = {0, 0};
  Header h{{5, 12}, {0, 0}};
  auto r = run([&] {
    writeHeader(path_, 0, h);
    writeEpoch(0, iw, T0, {sat5(), sat12()});
    writeEpoch(0, iw, T1, {sat5(), sat12()});
    tl::closeUnit(LFN);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(readFile(path_), golden("precorb_layout0.txt"));
}

TEST_F(PrecOrb, Layout1MatchesGoldenWithOverflowingVelocity) {
  const int iw[2] = {0, 0};
  Header h{{5, 12}, {0, 0}};
  auto r = run([&] {
    writeHeader(path_, 1, h);
    writeEpoch(1, iw, T0, {sat5(), sat12()});
    tl::closeUnit(LFN);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(readFile(path_), golden("precorb_layout1.txt"));
}

TEST_F(PrecOrb, Layout2GpsOnlyListIsVersionA) {
  const int iw[2] = {0, 0};
  Header h{{5, 7}, {7, 8}};
  auto r = run([&] {
    writeHeader(path_, 2, h);
    writeEpoch(2, iw, T0, {sat5(), sat7()});
    tl::closeUnit(LFN);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(readFile(path_), golden("precorb_layout2.txt"));
  EXPECT_EQ(h.agency, "TLRN");
}

TEST_F(PrecOrb, Layout3MixedListIsVersionBWithGpsTime) {
  const int iw[2] = {0, 0};
  Header h{{5, 107}, {7, 8}};
  auto r = run([&] {
    writeHeader(path_, 3, h);
    writeEpoch(3, iw, T0, {sat5(), sat107()});
    tl::closeUnit(LFN);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(readFile(path_), golden("precorb_layout3.txt"));
}

TEST_F(PrecOrb, Layout4LowSatelliteAndMidnight) {
  const int iw[2] = {0, 0};
  Header h{{905}, {12}, "AB"};
  auto r = run([&] {
    writeHeader(path_, 4, h);
    writeEpoch(4, iw, T0, {sat905(true)});
    writeEpoch(4, iw, T_MIDNIGHT, {sat905(false)});
    tl::closeUnit(LFN);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(readFile(path_), golden("precorb_layout4.txt"));
  EXPECT_EQ(h.agency, "  AB");  // right-justified in the caller's variable
}

TEST_F(PrecOrb, Layout5MatchesGolden) {
  const int iw[2] = {1, 1};
  Header h{{5, 905}, {10, 1000}};
  Sat s905 = sat905(true);
  s905.accp[0] = s905.accp[1] = s905.accp[2] = 0;
  s905.accp[3] = 1234;
  s905.flags[0] = s905.flags[1] = s905.flags[2] = ' ';
  s905.flags[3] = 'P';
  auto r = run([&] {
    writeHeader(path_, 5, h);
    writeEpoch(5, iw, T0, {sat5(), s905});
    tl::closeUnit(LFN);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(readFile(path_), golden("precorb_layout5.txt"));
}

TEST_F(PrecOrb, ConvertsCallersArraysInPlace) {
  const int iw[2] = {0, 0};
  Header h{{905}, {0}};
  double pos[3] = {7000000.0, 1000.0, -2000.0}, vel[3] = {7500.0, 1.0, 0.0};
  double clk[1] = {2.0e-6}, rate[1] = {MISSING};
  int accp[4] = {1, 2, 3, 2000}, accv[4] = {0, 0, 0, 0};
  int svn[1] = {905};
  auto r = run([&] {
    writeHeader(path_, 5, h);
    int irc = 0;
    tl::WTPREI(LFN, 5, iw, 1, svn, T0, pos, vel, clk, rate, accp, accv, nullptr, nullptr, nullptr,
               nullptr, nullptr, irc);
    tl::closeUnit(LFN);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_DOUBLE_EQ(pos[0], 7000.0);
  EXPECT_DOUBLE_EQ(pos[2], -2.0);
  EXPECT_DOUBLE_EQ(vel[0], 75000.0);
  EXPECT_DOUBLE_EQ(clk[0], 2.0);
  EXPECT_EQ(rate[0], MISSING);
  EXPECT_EQ(accp[3], 999);
}

TEST(PrecEpoch, DecompositionAndMidnight) {
  struct Case {
    double epoch;
    int mjd, y, mo, d, h, mi;
    double s;
  };
  const Case cases[] = {
      {51544.5, 51544, 2000, 1, 1, 12, 0, 0.0},
      {51544.0 + (86400.0 - 20.0e-6) / 86400.0, 51545, 2000, 1, 2, 0, 0, 0.0},
      {51544.0 + (86400.0 - 3.0e-6) / 86400.0, 51545, 2000, 1, 2, 0, 0, 0.0},
      {51544.0 + 86399.9998 / 86400.0, 51544, 2000, 1, 1, 23, 59, 59.9998},
      {51603.0 + 3723.25 / 86400.0, 51603, 2000, 2, 29, 1, 2, 3.25},
  };
  for (const auto& c : cases) {
    tl::PrecEpoch e = tl::precEpoch(c.epoch);
    EXPECT_EQ(e.mjd, c.mjd) << c.epoch;
    EXPECT_EQ(e.year, c.y);
    EXPECT_EQ(e.month, c.mo);
    EXPECT_EQ(e.day, c.d) << c.epoch;
    EXPECT_EQ(e.hour, c.h) << c.epoch;
    EXPECT_EQ(e.minute, c.mi) << c.epoch;
    EXPECT_NEAR(e.second, c.s, 1e-6) << c.epoch;
    EXPECT_LT(e.fraction, 1.0);
  }
}

TEST_F(PrecOrb, HeaderChoicesPerSatelliteList) {
  struct Case {
    int layout;
    std::vector<int> svn;
    std::string line1Start, line3Start, line13Start;
  };
  const Case cases[] = {
      {2, {5, 107}, "#bP", "+    2   G 5R 7", "%M cc cc GPS"},
      {2, {105, 107}, "#bP", "+    2   R 5R 7", "%R cc cc ccc"},
      {3, {905}, "#bV", "+    1   L 5", "%L cc cc ccc"},
      {4, {5, 7}, "#cP", "+    2   G05G07", "%c G  cc GPS"},
      {4, {905}, "#cP", "+    1   L05  0", "%c L  cc GPS"},
      {5, {105, 905}, "#cV", "+    2   R05L05", "%c M  cc GPS"},
  };
  for (const auto& c : cases) {
    Header h{c.svn, std::vector<int>(c.svn.size(), 0)};
    auto r = run([&] {
      writeHeader(path_, c.layout, h);
      tl::closeUnit(LFN);
    });
    ASSERT_EQ(r.status, 0) << r.messages;
    auto l = lines(readFile(path_));
    ASSERT_EQ(l.size(), 22u);
    EXPECT_EQ(l[0].substr(0, 3), c.line1Start);
    EXPECT_EQ(l[2].substr(0, c.line3Start.size()), c.line3Start);
    EXPECT_EQ(l[12].substr(0, c.line13Start.size()), c.line13Start);
  }
}

TEST_F(PrecOrb, TooManySatellitesStopsBeforeWriting) {
  std::vector<int> svn(49), acc(49, 0);
  for (int i = 0; i < 49; ++i) svn[i] = i + 1;
  Header h{svn, acc};
  auto r = run([&] { writeHeader(path_, 4, h); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages,
            "\n *** SR WTPREH : NUMBER OF SAT. (NSAT) > MAXIMUM\n"
            "                 NUMBER OF SATELLITES :  49\n"
            "                 MAXIMUM NUMBER OF SAT. ALLOWED :  48\n"
            "                 FILE NAME: " + path_ + "\n\n");
  EXPECT_EQ(readFile(path_), "");
}

TEST_F(PrecOrb, UnknownLayoutStops) {
  Header h{{5}, {0}};
  auto r = run([&] { writeHeader(path_, 6, h); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages,
            "\n *** SR WTPREH : FORMAT IFRMAT=   6 IS NOT SUPPORTED\n"
            "                 FILE NAME : " + path_ + "\n"
            "                 FILE UNIT :    994\n\n");

  // WTPREI names the file connected to the unit, in 40 columns.
  auto r2 = run([&] {
    writeHeader(path_, 4, h);
    const int iw[2] = {0, 0};
    double pos[3] = {0, 0, 0};
    int irc = 0;
    tl::WTPREI(LFN, 7, iw, 1, h.svn.data(), T0, pos, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr, nullptr, nullptr, irc);
  });
  EXPECT_EQ(r2.status, 1);
  std::string name40 = path_;
  name40.resize(40, ' ');
  EXPECT_EQ(r2.messages,
            "\n *** SR WTPREI : FORMAT IFRMAT=   7 IS NOT SUPPORTED\n"
            "                 FILE NAME : " + name40 + "\n"
            "                 FILE UNIT :    994\n\n");
}

// ---------------------------------------------------------------------------
// An independent reader of the published SP3-c layout (columns as the format
// document gives them), used to check that the writer's SP3-c files are read
// back with every value in its place.
struct Sp3Record {
  std::string id;
  double xyz[3];
  double clock;
  bool hasVel = false;
  double vel[3];
  double rate;
};
struct Sp3Epoch {
  int y, mo, d, h, mi;
  double s;
  std::vector<Sp3Record> recs;
};
struct Sp3File {
  char version, pv;
  int nepochs;
  std::string coord, orbType, agency, timeSys, fileSys;
  int week, mjd, nsat;
  double sow, interval, frac, basePos, baseClk;
  std::vector<std::string> ids;
  std::vector<int> acc;
  std::vector<Sp3Epoch> epochs;
  std::string error;
};

double num(const std::string& l, int c1, int c2) {  // columns c1..c2, 1-based
  if (static_cast<int>(l.size()) < c2) return std::nan("");
  return std::stod(l.substr(c1 - 1, c2 - c1 + 1));
}

Sp3File readSp3c(const std::string& path) {
  Sp3File f{};
  auto l = lines(readFile(path));
  if (l.size() < 22) {
    f.error = "short header";
    return f;
  }
  if (l[0][0] != '#' || l[1].substr(0, 2) != "##") f.error = "bad header lines";
  f.version = l[0][1];
  f.pv = l[0][2];
  f.nepochs = static_cast<int>(num(l[0], 33, 39));
  f.coord = l[0].substr(46, 5);
  f.orbType = l[0].substr(52, 3);
  f.agency = l[0].substr(56, 4);
  f.week = static_cast<int>(num(l[1], 4, 7));
  f.sow = num(l[1], 9, 23);
  f.interval = num(l[1], 25, 38);
  f.mjd = static_cast<int>(num(l[1], 40, 44));
  f.frac = num(l[1], 46, 60);
  f.nsat = static_cast<int>(num(l[2], 5, 6));
  for (int k = 0; k < 5; ++k) {
    if (l[2 + k].substr(0, 2) != "+ ") f.error = "bad + line";
    for (int s = 0; s < 17; ++s) f.ids.push_back(l[2 + k].substr(9 + 3 * s, 3));
    if (l[7 + k].substr(0, 2) != "++") f.error = "bad ++ line";
    for (int s = 0; s < 17; ++s) f.acc.push_back(static_cast<int>(num(l[7 + k], 10 + 3 * s, 12 + 3 * s)));
  }
  f.ids.resize(f.nsat);
  f.acc.resize(f.nsat);
  if (l[12].substr(0, 2) != "%c" || l[13].substr(0, 2) != "%c") f.error = "bad %c lines";
  f.fileSys = l[12].substr(3, 2);
  f.timeSys = l[12].substr(9, 3);
  f.basePos = num(l[14], 4, 13);
  f.baseClk = num(l[14], 15, 26);
  for (int k = 17; k < 22; ++k)
    if (l[k].substr(0, 2) != (k < 18 ? "%i" : "/*")) f.error = "bad %i or comment lines";
  for (std::size_t k = 22; k < l.size(); ++k) {
    const std::string& s = l[k];
    if (s.substr(0, 3) == "EOF") break;
    if (s.substr(0, 2) == "* ") {
      Sp3Epoch e{};
      e.y = static_cast<int>(num(s, 4, 7));
      e.mo = static_cast<int>(num(s, 9, 10));
      e.d = static_cast<int>(num(s, 12, 13));
      e.h = static_cast<int>(num(s, 15, 16));
      e.mi = static_cast<int>(num(s, 18, 19));
      e.s = num(s, 21, 31);
      f.epochs.push_back(e);
    } else if (s[0] == 'P') {
      if (f.epochs.empty()) return f.error = "record before epoch", f;
      Sp3Record r{};
      r.id = s.substr(1, 3);
      for (int j = 0; j < 3; ++j) r.xyz[j] = num(s, 5 + 14 * j, 18 + 14 * j);
      r.clock = num(s, 47, 60);
      f.epochs.back().recs.push_back(r);
    } else if (s[0] == 'V') {
      if (f.epochs.empty() || f.epochs.back().recs.empty() || f.epochs.back().recs.back().id != s.substr(1, 3))
        return f.error = "velocity record without its position record", f;
      Sp3Record& r = f.epochs.back().recs.back();
      r.hasVel = true;
      for (int j = 0; j < 3; ++j) r.vel[j] = num(s, 5 + 14 * j, 18 + 14 * j);
      r.rate = num(s, 47, 60);
    } else if (s.substr(0, 2) != "EP" && s.substr(0, 2) != "EV") {
      return f.error = "unknown record: " + s, f;
    }
  }
  return f;
}

TEST_F(PrecOrb, Sp3cOutputReadBackByIndependentReader) {
  // A two-day orbit of three satellites of two systems, 15-minute steps.
  const std::vector<int> svn{3, 905, 907};
  const int nep = 192;
  Header h{svn, {5, 6, 7}, "TL"};
  auto position = [](int i, int k, double out[3]) {
    const double a = 7.0e6 + 1.0e5 * i, w = 2.0 * M_PI / 6000.0, t = 900.0 * k;
    out[0] = a * std::cos(w * t + i);
    out[1] = a * std::sin(w * t + i);
    out[2] = 1.0e5 * std::sin(0.3 * w * t);
  };
  auto r = run([&] {
    const std::string titles[4] = {"SP3-C READ-BACK", "", "", ""};
    tl::WTPREH(path_, LFN, 5, 3, svn.data(), h.acc.data(), T0, nep, 900.0, titles, "ORBIT", "IGS08",
               "FIT", h.agency, "GPS", 1.25, 1.025);
    const int iw[2] = {1, 1};
    for (int k = 0; k < nep; ++k) {
      std::vector<Sat> sats;
      for (int i = 0; i < 3; ++i) {
        Sat s{svn[i], {}, {}, 1.0e-3 * i + 1.0e-9 * k, MISSING, {0, 0, 0, 0}, {0, 0, 0, 0},
              {' ', ' ', ' ', ' '}, {}, {}, {}, {}};
        position(i, k, s.pos);
        for (int j = 0; j < 3; ++j) s.vel[j] = 1000.0 * (j + 1) + i;
        sats.push_back(s);
      }
      writeEpoch(5, iw, T0 + k * 900.0 / 86400.0, sats);
    }
    tl::closeUnit(LFN);
  });
  ASSERT_EQ(r.status, 0) << r.messages;

  Sp3File f = readSp3c(path_);
  ASSERT_EQ(f.error, "");
  EXPECT_EQ(f.version, 'c');
  EXPECT_EQ(f.pv, 'V');
  EXPECT_EQ(f.nepochs, nep);
  EXPECT_EQ(f.coord, "IGS08");
  EXPECT_EQ(f.agency, "  TL");
  EXPECT_EQ(f.week, 1042);
  EXPECT_DOUBLE_EQ(f.sow, 561600.0);
  EXPECT_DOUBLE_EQ(f.interval, 900.0);
  EXPECT_EQ(f.mjd, 51544);
  EXPECT_DOUBLE_EQ(f.frac, 0.5);
  EXPECT_EQ(f.nsat, 3);
  EXPECT_EQ(f.ids, (std::vector<std::string>{"G03", "L05", "L07"}));
  EXPECT_EQ(f.acc, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(f.fileSys, "M ");
  EXPECT_EQ(f.timeSys, "GPS");
  EXPECT_DOUBLE_EQ(f.basePos, 1.25);
  EXPECT_DOUBLE_EQ(f.baseClk, 1.025);
  ASSERT_EQ(static_cast<int>(f.epochs.size()), nep);
  double worst = 0.0;
  for (int k = 0; k < nep; ++k) {
    const Sp3Epoch& e = f.epochs[k];
    const double sod = 43200.0 + 900.0 * k;
    const int day = 1 + static_cast<int>(sod / 86400.0);
    const double s = std::fmod(sod, 86400.0);
    EXPECT_EQ(e.d, day);
    EXPECT_EQ(e.h * 3600 + e.mi * 60, static_cast<int>(s - std::fmod(s, 60.0)));
    EXPECT_NEAR(e.s, std::fmod(s, 60.0), 1e-8);
    ASSERT_EQ(e.recs.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      double p[3];
      position(i, k, p);
      ASSERT_TRUE(e.recs[i].hasVel);
      for (int j = 0; j < 3; ++j) {
        worst = std::max(worst, std::fabs(e.recs[i].xyz[j] * 1000.0 - p[j]));
        EXPECT_NEAR(e.recs[i].vel[j] * 0.1, 1000.0 * (j + 1) + i, 1e-6);
      }
      EXPECT_NEAR(e.recs[i].clock * 1e-6, 1.0e-3 * i + 1.0e-9 * k, 1e-12);
      EXPECT_EQ(e.recs[i].rate, MISSING);
    }
  }
  EXPECT_LE(worst, 0.0005 + 1e-9);  // 1 mm resolution of the F14.6 km fields
}

// Clock rates are converted (and so changed in the caller's array) only in the layouts that
// write them, 3 and 5; layout 1 leaves the caller's clock rates alone.
TEST_F(PrecOrb, ClockRatesConvertedOnlyWhereWritten) {
  const int iw[2] = {0, 0};
  for (int layout : {1, 3, 5}) {
    Header h{{5}, {0}};
    double pos[3] = {7000000.0, 1000.0, -2000.0}, vel[3] = {7500.0, 1.0, 0.0};
    double clk[1] = {2.0e-6}, rate[1] = {3.0e-12};
    int accp[4] = {0, 0, 0, 0}, accv[4] = {0, 0, 0, 0};
    int svn[1] = {5};
    auto r = run([&] {
      writeHeader(path_, layout, h);
      int irc = 0;
      tl::WTPREI(LFN, layout, iw, 1, svn, T0, pos, vel, clk, rate, accp, accv, nullptr, nullptr,
                 nullptr, nullptr, nullptr, irc);
      tl::closeUnit(LFN);
    });
    ASSERT_EQ(r.status, 0) << r.messages;
    EXPECT_DOUBLE_EQ(rate[0], layout == 1 ? 3.0e-12 : 0.03) << layout;
    EXPECT_DOUBLE_EQ(vel[0], 75000.0) << layout;
  }
}
}  // namespace
