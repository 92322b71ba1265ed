// Boundary-value first orbit of (11234) from its 75-day arc, and the dialogue's
// table defaults, root selection and end of input.
#include <cmath>
#include <cstdio>

#include "bnbndv.h"
#include "bnbvp.h"
#include "bnimp0.h"
#include "fitkepfixture.h"
#include "kepconv.h"

namespace {

constexpr double kC = 173.14463;  // AU/day

class BoundaryOrbit : public fktest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    tl::bnbvpState().reset();
    tl::bnbndvState().reset();
  }
  bool readArc(tl::FitkepObservations& obs) {
    if (!setUp11234()) return false;
    int isys = 2, status = 0;
    tl::BNGOBS(1, tl::FITKEP_MAXOBS, isys, 0, 1, obs, status);
    for (auto& m : obs.MARK) m = ' ';
    return obs.NOBS == 47;
  }
  struct Result {
    int irc = 0, nb = 0;
    double rms = 0, a = 0, e = 0, i = 0;
  };
  Result run(tl::FitkepObservations& obs, int i1, int i2, int automatic, int numerical) {
    Result res;
    const int iobs[2] = {i1, i2};
    double tosc = 0, r0[3], v0[3];
    std::vector<double> barg;
    std::vector<std::array<double, 3>> bval;
    const double tref = obs.T[i1 - 1];
    tl::BNBNDV(obs.TITLE, 2.0, 2, obs, iobs, tref, tref, fktest::kGaussGM, kC, 1000, automatic, numerical, 0, tosc,
               r0, v0, res.rms, res.nb, barg, bval, res.irc);
    double node, per, tper;
    tl::RVKEP(fktest::kGaussGM, 2, r0, v0, tosc, res.a, res.e, res.i, node, per, tper);
    return res;
  }
};

TEST_F(BoundaryOrbit, AutomaticRootOf11234BothSolvers) {
  tl::FitkepObservations obs;
  if (!readArc(obs)) GTEST_SKIP() << "reference data or tool absent";
  for (int numerical : {1, 2}) {
    tl::bnbvpState().reset();
    const Result r = run(obs, 1, 30, 1, numerical);
    std::printf("solver %d: RMS %.3f\" a %.6f e %.6f i %.5f, %d points\n", numerical, r.rms * 206264.8, r.a, r.e,
                r.i * 180 / M_PI, r.nb);
    EXPECT_EQ(r.irc, 0);
    EXPECT_EQ(r.nb, 399);
    EXPECT_LT(r.rms * 206264.8, 1.0);
    EXPECT_NEAR(r.a, 2.68085, 0.01);  // published orbit (13 years later)
    EXPECT_NEAR(r.e, 0.0494, 0.01);
    EXPECT_NEAR(r.i * 180 / M_PI, 12.79, 0.05);
  }
  EXPECT_NE(console().find(" R=  0.01000000 AU"), std::string::npos);
  EXPECT_NE(console().find(" ROOT # 1 TOP. DIST.1,2"), std::string::npos);
  EXPECT_EQ(console().find("SELECTED"), std::string::npos);
}

// The whole arc: at small table distances the two boundary positions lie 60 degrees
// or more apart seen from the Sun.  Those distances have no trial orbit: each is
// listed as "NO SOLUTION", left out of the table, and the scan goes on to the
// distances that have one.
TEST_F(BoundaryOrbit, WholeArcSkipsDistancesWithoutTrialOrbit) {
  tl::FitkepObservations obs;
  if (!readArc(obs)) GTEST_SKIP() << "reference data or tool absent";
  Result r;
  EXPECT_EQ(exitCode([&] { r = run(obs, 1, 47, 1, 1); }), -1);
  const std::string c = console();
  EXPECT_NE(c.find(" R=  0.01000000 AU   NO SOLUTION\n R=  0.02000000 AU   NO SOLUTION\n R=  0.03000000 AU   RMS="),
            std::string::npos);
  EXPECT_NE(c.find(" ### SR BNBNDV: NO TRIAL ORBIT AT    2 OF  399 TABLE DISTANCES"), std::string::npos);
  EXPECT_EQ(c.find("DV0"), std::string::npos);
  EXPECT_EQ(r.irc, 0);
  EXPECT_EQ(r.nb, 397);
  std::printf("whole arc 1-47: a %.6f AU\n", r.a);
  EXPECT_NEAR(r.a, 2.68085, 0.01);
}

// Interactive: a range that cannot be read is told and asked again, then a new range
// (0 becomes the step), the table, the root list and the choice; an answer outside
// the roots asks again; the end of input ends the run.
TEST_F(BoundaryOrbit, DialogueRangeAndRootSelection) {
  tl::FitkepObservations obs;
  if (!readArc(obs)) GTEST_SKIP() << "reference data or tool absent";
  feed("y\n0 3.0 x\n0 3.0 0.05\n7\n1\n");
  const Result r = run(obs, 1, 30, 0, 1);
  EXPECT_EQ(r.irc, 0);
  EXPECT_EQ(r.nb, 59);
  const std::string c = console();
  EXPECT_NE(c.find(" NEW DEFAULTS ? (YES=Y)"), std::string::npos);
  const std::size_t q1 = c.find(" RMIN,RMAX,H="),
                    m = c.find(" ANSWER NOT READ: THREE NUMBERS ARE EXPECTED (START, END, STEP)", q1);
  EXPECT_NE(m, std::string::npos);
  EXPECT_NE(c.find(" RMIN,RMAX,H=", m), std::string::npos);
  EXPECT_NE(c.find(" R=  0.05000000 AU"), std::string::npos);
  EXPECT_NE(c.find(" SELECT ROOT:"), std::string::npos);
  EXPECT_NE(c.find(" ROOT #  1 SELECTED"), std::string::npos);
  EXPECT_NEAR(r.a, 2.68085, 0.01);
  // The next call (a first orbit again, e.g. after "no" to PROCEED ANYWAY) offers the
  // range the user entered last.
  out_.str("");
  feed("n\n");
  EXPECT_EQ(exitCode([&] { run(obs, 1, 30, 0, 1); }), 2);
  EXPECT_NE(console().find(" TABLE START=    0.050000 END=    3.000000 INTERVAL=   0.050"), std::string::npos)
      << console().substr(0, 400);
  EXPECT_NE(console().find(" *** SR BNBNDV Error from subroutine READ"), std::string::npos);
}

// The typed range: a start above the end with a positive step gives no table points
// (no root: the new-search question, 'n' ends the search); a negative step from a
// start above the end gives a descending table; an empty item keeps the value shown.
TEST_F(BoundaryOrbit, TypedRangesWithoutPointsDescendingOrKept) {
  tl::FitkepObservations obs;
  if (!readArc(obs)) GTEST_SKIP() << "reference data or tool absent";
  feed("y\n3.0 1.0 0.05\nn\n");
  Result r = run(obs, 1, 30, 0, 1);
  EXPECT_EQ(r.irc, 2);
  EXPECT_EQ(r.nb, 0);
  std::string c = console();
  EXPECT_EQ(c.find("MAXPNT EXCEEDED"), std::string::npos) << c;
  EXPECT_NE(c.find(" SR BNBNDV: *** NO ROOT FOUND ***"), std::string::npos) << c;
  EXPECT_EQ(c.find(" R="), std::string::npos);
  // Descending from 3.0 AU: the same root as the ascending table.
  tl::bnbndvState().reset();
  out_.str("");
  feed("y\n3.0 0.05 -0.05\n1\n");
  r = run(obs, 1, 30, 0, 1);
  EXPECT_EQ(r.irc, 0);
  EXPECT_EQ(r.nb, 59);
  c = console();
  EXPECT_LT(c.find(" R=  3.00000000 AU"), c.find(" R=  0.10000000 AU"));
  EXPECT_EQ(c.find("MAXPNT EXCEEDED"), std::string::npos);
  EXPECT_NEAR(r.a, 2.68085, 0.01);
  // A zero step has no count: the range is asked again.
  tl::bnbndvState().reset();
  out_.str("");
  feed("y\n0.5 3.0 0\ny\n,,0.05\n1\n");
  r = run(obs, 1, 30, 0, 1);
  c = console();
  EXPECT_NE(c.find(" ** SR BNBNDV: MAXPNT EXCEEDED:"), std::string::npos);
  // The empty start and end keep 0.5 and 3.0 (a start of 0 would become the step).
  EXPECT_EQ(r.nb, 50);
  EXPECT_NE(c.find(" R=  0.50000000 AU"), std::string::npos) << c;
  EXPECT_EQ(c.find(" R=  0.05000000 AU"), std::string::npos);
}

}  // namespace
