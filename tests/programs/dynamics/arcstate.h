// Helpers of the tests that integrate a satellite arc with the force model and its
// variational equations: the fixture with the pole file and the force-model constants,
// the start state with the partials of the osculating elements, and a position read
// back from the stored arc.
#pragma once
#include <vector>

#include "../models/m2_fixture.h"
#include "arcorbit.h"
#include "constants.h"
#include "deqldy.h"
#include "elements.h"
#include "gfcfield.h"

namespace arctest {

// The model tests' fixture with the pole file as input and the force-model constants
// set; OPT starts as the default options with the arc tables of MOSUPN (EOP_PA 1).
// Skips when the pole file has not been made (tools/make-test-data.sh).
class ForceFixture : public m2test::Fixture {
 protected:
  tl::ForceOptions opt;

  void SetUp() override {
    Fixture::SetUp();
    if (m2test::dataFile("pole.dat").empty()) GTEST_SKIP() << "no pole file (tools/make-test-data.sh)";
    setKeys({{"POLE", "${B}/pole.dat"}});
    gfctest::setForceConstants();
    opt = tl::ForceOptions();
    opt.eopPa = 1;
  }
  void TearDown() override {
    tl::CONSTS.reset();
    Fixture::TearDown();
  }
};

// Y0 (2 NEQ values) := position and velocity X0 (m, m/s) and, with NEQ 21, the
// partials of position and velocity with respect to the osculating elements of X0 at
// time 0 (RVPDER); A := the semi-major axis (m).
inline std::vector<double> startState(int neq, const double x0[6], double& a) {
  std::vector<double> y0(2 * static_cast<std::size_t>(neq), 0.0);
  double e, inc, node, per, tper;
  tl::XYZELE(tl::CONSTS.GM, 0.0, x0, x0 + 3, a, e, inc, node, per, tper);
  for (int i = 0; i < 3; ++i) {
    y0[i] = x0[i];
    y0[neq + i] = x0[3 + i];
  }
  if (neq == 21) {
    double drde[3][6], dvde[3][6];
    tl::rvpderCache().reset();
    tl::RVPDER(0, 1, tl::CONSTS.GM, 0.0, 0.0, a, e, inc, node, per, tper, drde, dvde);
    for (int k = 1; k <= 6; ++k)
      for (int c = 0; c < 3; ++c) {
        y0[3 * k + c] = drde[c][k - 1];
        y0[21 + 3 * k + c] = dvde[c][k - 1];
      }
  }
  return y0;
}

// R := the position (m) of the stored arc at TSEC (s since the arc start).
inline void position(const tl::ArcOrbit& orbit, double tsec, double r[3]) {
  std::vector<double> y(2 * static_cast<std::size_t>(orbit.neq));
  orbit.evaluate(orbit.find(tsec), tsec, y.data());
  for (int i = 0; i < 3; ++i) r[i] = y[i];
}

}  // namespace arctest
