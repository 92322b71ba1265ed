// Parameter set-up: arcs, descriptors, offsets and pulses on hand-worked cases.
#include <gtest/gtest.h>

#include <cmath>

#include "lowdynfixture.h"
#include "setlcq.h"

using namespace tl;

namespace {

const double T0 = 58000.0;
double minute(double m) { return T0 + m / 1440.0; }

// Epochs every minute from minute A to minute B (inclusive), appended to T.
void everyMinute(std::vector<double>& t, int a, int b) {
  for (int m = a; m <= b; ++m) t.push_back(minute(m));
}

std::vector<int> types(const LcqArc& arc) {
  std::vector<int> v;
  for (const ParDesc& d : arc.pardsc) v.push_back(d[3]);
  return v;
}

}  // namespace

class Setlcq : public LowdynFileTest {
 protected:
  LcqOptions opt;
  std::vector<LcqArc> arcs;
  int potflag = -1;
  ForceParameters forces;
  void SetUp() override {
    LowdynFileTest::SetUp();
    manoeuvreList() = ManoeuvreList();
    opt.ephorb = 3;
    opt.frc.rswDyx = 1;
  }
  void TearDown() override {
    manoeuvreList() = ManoeuvreList();
    LowdynFileTest::TearDown();
  }
  int setlcq(const std::vector<double>& t, int svn = 7) {
    return run([&] { SETLCQ(svn, opt, static_cast<int>(t.size()), t.data(), arcs, potflag, forces); });
  }
};

TEST_F(Setlcq, ArcsAtGapsAndShortArcsDropped) {
  // Minutes 0-3 (4 epochs: dropped), gap 11 -> 14-18 (5 epochs: kept), gap 9 -> 27-30,
  // gap 11 -> 41-60.
  std::vector<double> t;
  everyMinute(t, 0, 3);
  everyMinute(t, 14, 18);
  everyMinute(t, 27, 30);
  everyMinute(t, 41, 60);
  opt.est.newArcGap = 10;
  ASSERT_EQ(0, setlcq(t)) << out();
  ASSERT_EQ(2u, arcs.size());
  EXPECT_EQ(5, arcs[0].first);
  EXPECT_EQ(13, arcs[0].last);  // the 9-minute jump stays in the arc
  EXPECT_EQ(9, arcs[0].nobs);
  EXPECT_DOUBLE_EQ(minute(14), arcs[0].start);
  EXPECT_DOUBLE_EQ(minute(30), arcs[0].end);
  EXPECT_EQ(14, arcs[1].first);
  EXPECT_EQ(33, arcs[1].last);
  EXPECT_EQ(20, arcs[1].nobs);
  // Arcs are numbered after the dropping; six elements each, NPAR in field 6.
  EXPECT_EQ((ParDesc{3, 2, 7, 6, 0, 6, 0}), arcs[1].pardsc[5]);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), types(arcs[0]));
  // Other modes need an index span above 20.
  opt.ephorb = 2;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(0u, arcs.size());
  t.push_back(minute(61));  // span 34 - 14 = 20: not above 20
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(0u, arcs.size());
  t.push_back(minute(62));
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(1u, arcs.size());
  EXPECT_EQ(14, arcs[0].first);
  EXPECT_EQ(35, arcs[0].last);
}

// A step equal to NEW_ARC_GAP or NEW_OFFSET_GAP, or an epoch exactly
// NEW_ARC_AFTER after the arc start, is not "more than" the limit, whatever the
// binary MJDs round to.
TEST_F(Setlcq, LimitsReachedExactlyOpenNoArc) {
  std::vector<double> t;
  everyMinute(t, 0, 60);
  opt.est.newArcGap = 1;
  opt.est.offsetEstimate = 1;
  opt.est.newOffsetGap = 60;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(1u, arcs.size());
  EXPECT_EQ(61, arcs[0].nobs);
  EXPECT_EQ(1, arcs[0].noffsets);
  opt.est.offsetEstimate = 0;

  t.push_back(minute(61));
  opt.est.newArcGap = 10000000;
  opt.est.newArcAfter = 30;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(2u, arcs.size());
  EXPECT_EQ(31, arcs[0].last);  // minute 30: 30 minutes after the start
  EXPECT_EQ(32, arcs[1].first);
  EXPECT_EQ(62, arcs[1].last);  // minute 61: 30 minutes after minute 31
}

TEST_F(Setlcq, ArcLengthLimitAndStandardOrbitGrid) {
  std::vector<double> t;
  everyMinute(t, 43, 143);  // 00:43 to 02:23
  opt.est.newArcAfter = 45;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(3u, arcs.size());
  EXPECT_EQ(1, arcs[0].first);
  EXPECT_EQ(46, arcs[0].last);   // minute 88: 45 minutes after the start, not more
  EXPECT_EQ(47, arcs[1].first);  // minute 89 opens the next arc
  // Hour grid: starts down, the end of the last arc up, arcs touch.
  opt.createStd = 1;
  opt.stdLength = 3600;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(3u, arcs.size());
  EXPECT_DOUBLE_EQ(T0, arcs[0].start);
  EXPECT_DOUBLE_EQ(minute(60), arcs[0].end);
  EXPECT_DOUBLE_EQ(minute(60), arcs[1].start);
  EXPECT_DOUBLE_EQ(minute(120), arcs[1].end);
  EXPECT_DOUBLE_EQ(minute(120), arcs[2].start);
  EXPECT_DOUBLE_EQ(minute(180), arcs[2].end);
  EXPECT_EQ(1, arcs[0].first);
  EXPECT_EQ(17, arcs[0].last);  // minutes 43..59
  EXPECT_EQ(18, arcs[1].first);  // minute 60 belongs to the second arc
  EXPECT_EQ(60, arcs[1].nobs);
  EXPECT_EQ(24, arcs[2].nobs);
  opt.stdLength = 0;
  EXPECT_EQ(1, setlcq(t));
  EXPECT_NE(std::string::npos, out().find("STD_LENGTH MUST BE POSITIVE"));
}

// Epochs that fall on the grid (01:00 and 04:00 are a hair below the hour in
// binary): each lies in the grid interval that begins there, so the last epoch
// stays in the last arc and an arc opening at 04:00 begins at 04:00.
TEST_F(Setlcq, StandardOrbitGridAtEpochsOnTheGrid) {
  std::vector<double> t;
  everyMinute(t, 0, 60);
  opt.createStd = 1;
  opt.stdLength = 3600;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(1u, arcs.size());
  EXPECT_EQ(61, arcs[0].nobs);
  EXPECT_EQ(61, arcs[0].last);
  EXPECT_DOUBLE_EQ(minute(120), arcs[0].end);

  t.clear();
  everyMinute(t, 0, 120);
  everyMinute(t, 240, 300);
  opt.est.newArcGap = 30;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(2u, arcs.size());
  EXPECT_DOUBLE_EQ(minute(240), arcs[0].end);
  EXPECT_DOUBLE_EQ(minute(240), arcs[1].start);
  EXPECT_DOUBLE_EQ(minute(360), arcs[1].end);
  EXPECT_EQ(121, arcs[0].nobs);
  EXPECT_EQ(122, arcs[1].first);
  EXPECT_EQ(61, arcs[1].nobs);
}

TEST_F(Setlcq, EmpiricalAndScaleParametersInTheirOrder) {
  std::vector<double> t;
  everyMinute(t, 0, 30);
  opt.frc.rswDyx = 2;
  opt.est.rD = 1;
  opt.est.sYSinCos = 1;
  opt.est.scDirrad = opt.est.scAlbedo = opt.est.estDrag = opt.est.offAcc = opt.est.sclAcc = 1;
  forces.empacc[1][2] = 5e-9;
  forces.sclDrg = 2;
  forces.decomposition = 1;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(1u, arcs.size());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 11, 14, 19, 27, 20, 21, 22, 23, 24, 25, 26}), types(arcs[0]));
  EXPECT_EQ(2, arcs[0].pardsc[6][6]);
  EXPECT_EQ(2, arcs[0].pardsc[8][6]);
  EXPECT_EQ(1, arcs[0].pardsc[10][6]);  // albedo
  EXPECT_EQ(18, arcs[0].pardsc[17][5]);
  EXPECT_EQ(2, forces.decomposition);
  EXPECT_EQ(0.0, forces.empacc[1][2]);
  EXPECT_EQ(1.0, forces.sclDrg);
  EXPECT_EQ(0, potflag);
}

TEST_F(Setlcq, GeopotentialCoefficients) {
  std::vector<double> t;
  everyMinute(t, 0, 30);
  opt.frc.potEst = 1;
  opt.frc.potLim = 1;
  opt.frc.potLimN = 4;
  opt.frc.potLimM = 2;
  ASSERT_EQ(0, setlcq(t));
  std::vector<std::array<int, 3>> got;
  for (const ParDesc& d : arcs[0].pardsc)
    if (d[3] >= 16) got.push_back({d[3], d[4], d[6]});
  const std::vector<std::array<int, 3>> expected = {
      {16, 2, 0}, {16, 2, 1}, {17, 2, 1}, {16, 2, 2}, {17, 2, 2}, {16, 3, 0}, {16, 3, 1}, {17, 3, 1},
      {16, 3, 2}, {17, 3, 2}, {16, 4, 0}, {16, 4, 1}, {17, 4, 1}, {16, 4, 2}, {17, 4, 2}};
  EXPECT_EQ(expected, got);
  EXPECT_EQ(1, potflag);
  EXPECT_NE(std::string::npos,
            out().find("\nGeopotential Coefficients set up\n--------------------------------\n COS-TERM 2 0\n"
                       " COS-TERM 2 1\n SIN-TERM 2 1\n"));
  EXPECT_EQ(std::string::npos, out().find("###"));

  clearOut();
  opt.frc.potLimN = 2;
  opt.frc.potLimM = 5;
  ASSERT_EQ(0, setlcq(t));
  EXPECT_EQ(6 + 5, arcs[0].npar());
  EXPECT_NE(std::string::npos, out().find("\n ### SR SETLCQ: GEOPOTENTIAL COEFFICIENTS \n"
                                          "                UPPER LIMITS FOR DEGREE:    2\n"
                                          "                UPPER LIMITS FOR ORDER:     5\n"
                                          "                REQUESTED ORDER GREATER THAN SPECIFIED DEGREE\n"
                                          "                ORDER SET EQUAL TO SPECIFIED DEGREE\n\n"))
      << out();

  clearOut();
  opt.frc.potLim = 0;
  opt.frc.potInd = 4;
  opt.frc.potIndNm[0] = {3, 1};
  opt.frc.potIndNm[1] = {2, 0};
  opt.frc.potIndNm[2] = {1, 0};
  opt.frc.potIndNm[3] = {2, 3};
  ASSERT_EQ(0, setlcq(t));
  got.clear();
  for (const ParDesc& d : arcs[0].pardsc)
    if (d[3] >= 16) got.push_back({d[3], d[4], d[6]});
  EXPECT_EQ((std::vector<std::array<int, 3>>{{16, 2, 0}, {16, 3, 1}, {17, 3, 1}}), got);
  EXPECT_NE(std::string::npos, out().find("\n ### SR SETLCQ: GEOPOTENTIAL COEFFICIENTS\n"
                                          "                DEGREE:    1\n                ORDER:     0\n"
                                          "                DEGREE LOWER THAN 2!\n"
                                          "                REQUESTED PARAMETER NOT SET UP!\n\n"));
  EXPECT_NE(std::string::npos, out().find("                REQUESTED ORDER > SPECIFIED DEGREE!\n"));

  // A pair listed twice is set up twice; the largest degree an option can hold
  // is set up at once.
  opt.frc.potInd = 5;
  opt.frc.potIndNm[3] = {2147483647, 1};
  opt.frc.potIndNm[4] = {2, 0};
  ASSERT_EQ(0, setlcq(t));
  got.clear();
  for (const ParDesc& d : arcs[0].pardsc)
    if (d[3] >= 16) got.push_back({d[3], d[4], d[6]});
  EXPECT_EQ((std::vector<std::array<int, 3>>{
                {16, 2, 0}, {16, 2, 0}, {16, 3, 1}, {17, 3, 1}, {16, 2147483647, 1}, {17, 2147483647, 1}}),
            got);
  opt.frc.potIndNm[3] = opt.frc.potIndNm[4] = {0, 0};

  clearOut();
  opt.frc.potInd = 0;
  ASSERT_EQ(0, setlcq(t));
  EXPECT_EQ(6, arcs[0].npar());
  EXPECT_EQ(0, potflag);
  EXPECT_NE(std::string::npos, out().find("Geopotential Coefficients set up"));
}

TEST_F(Setlcq, OffsetSegments) {
  std::vector<double> t;
  everyMinute(t, 0, 9);
  everyMinute(t, 20, 34);
  opt.est.offsetEstimate = 1;
  opt.est.newOffsetGap = 300;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(1u, arcs.size());
  EXPECT_EQ(2, arcs[0].noffsets);
  ASSERT_EQ(12, arcs[0].npar());
  EXPECT_EQ((ParDesc{4, 1, 1, 1, 10, 12, 1}), arcs[0].pardsc[6]);
  EXPECT_EQ((ParDesc{4, 1, 3, 1, 10, 12, 1}), arcs[0].pardsc[8]);
  EXPECT_EQ((ParDesc{4, 1, 1, 11, 25, 12, 2}), arcs[0].pardsc[9]);
  EXPECT_EQ((ParDesc{4, 1, 3, 11, 25, 12, 2}), arcs[0].pardsc[11]);
}

TEST_F(Setlcq, RegularPulses) {
  std::vector<double> t;
  everyMinute(t, 0, 130);
  opt.est.stopul = 1;
  opt.gapStoch[0] = 30;
  opt.gapStoch[1] = 0;
  opt.gapStoch[2] = 2147483647.0;
  ASSERT_EQ(0, setlcq(t));
  ASSERT_EQ(1u, arcs.size());
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 101, 101, 101}), types(arcs[0]));
  ASSERT_EQ(3u, arcs[0].pulseEpochs.size());
  for (int p = 0; p < 3; ++p) {
    EXPECT_NEAR(minute(30.0 * (p + 1)), arcs[0].pulseEpochs[p], 1e-9);
    EXPECT_EQ(p + 1, arcs[0].pardsc[6 + p][4]);
    EXPECT_EQ(0, arcs[0].pardsc[6 + p][6]);
  }
  // A gap that divides the arc: the pulse at the arc end is left out.
  opt.gapStoch[0] = 65;
  opt.gapStoch[2] = 43;
  ASSERT_EQ(0, setlcq(t));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 101, 103, 103}), types(arcs[0]));
  EXPECT_NEAR(minute(65), arcs[0].pulseEpochs[0], 1e-9);
  EXPECT_NEAR(minute(86), arcs[0].pulseEpochs[2], 1e-9);
  EXPECT_EQ(3, arcs[0].pardsc[8][4]);
  // Gaps that divide an arc of minutes 1 to 121 (whose binary length is a hair
  // short of two hours): every pulse before the arc end is set.
  t.clear();
  everyMinute(t, 1, 121);
  opt.gapStoch[0] = 30;
  opt.gapStoch[1] = 60;
  opt.gapStoch[2] = 0;
  ASSERT_EQ(0, setlcq(t));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 101, 101, 101, 102}), types(arcs[0]));
  EXPECT_NEAR(minute(91), arcs[0].pulseEpochs[2], 1e-9);
  EXPECT_NEAR(minute(61), arcs[0].pulseEpochs[3], 1e-9);
}

TEST_F(Setlcq, PulsesAtManoeuvresFromTheManoeuvreFile) {
  // The manoeuvre file is the third column of the first MISCFIL entry.
  file("LEO.MAN",
       "! manoeuvres of the test satellite\n58000\n\n"
       " -0.10000000000000      12.500 00000000000000\n"
       "  0.01000000000000       1.250 10000000000001\n"
       "  0.06250000000000       2.000 00000000000000\n");
  keys["MISCFIL"] = {(dir / "LEO.ACC").string()};
  keys["MISCFIL_EXT_COL_2"] = {"."};
  keys["MISCFIL_PTH_COL_2"] = {"."};
  keys["MISCFIL_EXT_COL_3"] = {"MAN"};
  keys["MISCFIL_PTH_COL_3"] = {"."};
  writeInput();
  std::vector<double> t;
  everyMinute(t, 0, 90);  // ends at 58000.0625, exactly the third manoeuvre
  opt.est.stopul = 1;
  opt.est.stochMan = 1;
  ASSERT_EQ(0, setlcq(t)) << out();
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 101, 102, 103, 101, 102, 103}), types(arcs[0]));
  ASSERT_EQ(6u, arcs[0].pulseEpochs.size());
  EXPECT_DOUBLE_EQ(58000.01, arcs[0].pulseEpochs[2]);
  EXPECT_EQ(58000.0625, arcs[0].pulseEpochs[5]);  // at the arc end: taken
  EXPECT_EQ(6, arcs[0].pardsc[11][4]);
  EXPECT_EQ(1, arcs[0].pardsc[11][6]);
  EXPECT_EQ((std::array<int, 14>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), manoeuvreList().entries[1].flags);

  // Later calls use the list read at the first call.
  std::filesystem::remove(dir / "LEO.MAN");
  std::vector<double> epochs, values;
  int nman = 0, norec = -1;
  ASSERT_EQ(0, run([&] { READMAN(57999.8, 58000.005, epochs, values, nman, norec); })) << out();
  EXPECT_EQ(1, nman);
  EXPECT_EQ(0, norec);
  EXPECT_EQ((std::vector<double>{57999.9, 57999.9, 57999.9}), epochs);
  EXPECT_EQ((std::vector<double>{12.5, 12.5, 12.5}), values);

  // A missing file is an open error and is not created; a bad line stops the run.
  manoeuvreList() = ManoeuvreList();
  clearOut();
  EXPECT_EQ(1, run([&] { READMAN(0, 1, epochs, values, nman, norec); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR OPNERR: OPEN FAILED"));
  EXPECT_FALSE(std::filesystem::exists(dir / "LEO.MAN"));
  file("LEO.MAN", "58000\n  0.0100000000000X       1.250 10000000000001\n");
  clearOut();
  EXPECT_EQ(1, run([&] { READMAN(0, 1, epochs, values, nman, norec); }));
  EXPECT_NE(std::string::npos, out().find(" *** SR READMAN: ERROR READING THE MANOEUVRE FILE"));
  // A file of comments alone: its reference epoch is missing, said with the keyword
  // and the file (not "LINE: EOF").
  manoeuvreList() = ManoeuvreList();
  file("LEO.MAN", "# no manoeuvres\n");
  clearOut();
  EXPECT_EQ(1, run([&] { READMAN(0, 1, epochs, values, nman, norec); }));
  for (const char* text : {" *** SR READMAN: THE MANOEUVRE FILE HOLDS NO REFERENCE EPOCH",
                           "KEYWORD   : MISCFIL (THIRD FILE OF ITS FIRST ENTRY)", "LEO.MAN"})
    EXPECT_NE(std::string::npos, out().find(text)) << text << "\n" << out();
  EXPECT_EQ(std::string::npos, out().find("LINE:      EOF")) << out();
  manoeuvreList() = ManoeuvreList();
  file("LEO.MAN", "58000\n");
  EXPECT_EQ(0, run([&] { READMAN(0, 1, epochs, values, nman, norec); }));
  EXPECT_EQ(1, norec);
  // A file cut inside its last line (no line end after it): the velocity change may
  // have lost digits, the flags after it are blank.
  for (const char* cut : {"58000\n  0.01000000000000       1.2", "58000\n  0.01000000000000       1.250 1000",
                          "5800"}) {
    SCOPED_TRACE(cut);
    manoeuvreList() = ManoeuvreList();
    file("LEO.MAN", cut);
    clearOut();
    EXPECT_EQ(1, run([&] { READMAN(0, 1, epochs, values, nman, norec); }));
    EXPECT_NE(std::string::npos, out().find(" *** SR READMAN: THE MANOEUVRE FILE ENDS INSIDE A RECORD")) << out();
  }

  // A manoeuvre at 01:00 ends an arc whose last epoch is 01:00 (the two binary
  // values differ by a hair): it is taken.
  manoeuvreList() = ManoeuvreList();
  file("LEO.MAN", "58000\n  0.04166666666667       1.000 00000000000000\n");
  ASSERT_EQ(0, run([&] { READMAN(minute(0), minute(60), epochs, values, nman, norec); })) << out();
  EXPECT_EQ(1, nman);
  ASSERT_EQ(0, run([&] { READMAN(minute(60), minute(90), epochs, values, nman, norec); })) << out();
  EXPECT_EQ(1, nman);
}

TEST_F(Setlcq, DimensionLimits) {
  std::vector<double> t;
  everyMinute(t, 0, 30);
  opt.frc.potEst = 1;
  opt.frc.potLim = 1;
  opt.frc.potLimN = opt.frc.potLimM = 40;  // 1677 coefficients
  EXPECT_EQ(1, setlcq(t));
  EXPECT_NE(std::string::npos, out().find("MXCPAR")) << out();
  EXPECT_NE(std::string::npos, out().find("PARAMETERS TO BE CHARACTERIZED")) << out();
  EXPECT_NE(std::string::npos, out().find("   1001")) << out();

  clearOut();
  opt.frc.potEst = 0;
  t.clear();
  for (int a = 0; a < 21; ++a) everyMinute(t, 100 * a, 100 * a + 10);
  opt.est.newArcGap = 30;
  EXPECT_EQ(1, setlcq(t));
  EXPECT_NE(std::string::npos, out().find("MAXARC")) << out();
}
