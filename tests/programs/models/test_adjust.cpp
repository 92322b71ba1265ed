// ADJUST: continuity of the angular elements.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "adjust.h"
#include "exitrc.h"
#include "framestate.h"
#include "units.h"

namespace {

const double kDeg = M_PI / 180.0;

class Adjust : public ::testing::Test {
 protected:
  void SetUp() override {
    tl::resetFrameState();
    tl::FileUnits::instance().setConsole(&in_, &out_);
    tl::adjustState().reset();
  }
  void TearDown() override {
    tl::adjustState().reset();
    tl::resetFrameState();
  }
  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(Adjust, AnglesStayContinuousPerObject) {
  double a[6] = {7000e3, 0.01, 1.0, 359.0 * kDeg, -10.0 * kDeg, 725.0 * kDeg};
  tl::ADJUST(1, 2, a);
  EXPECT_NEAR(a[3], 359.0 * kDeg, 1e-12);  // first set: reduced only
  EXPECT_NEAR(a[4], -10.0 * kDeg, 1e-12);
  EXPECT_NEAR(a[5], 5.0 * kDeg, 1e-12);
  double b[6] = {7001e3, 0.02, 1.1, 1.0 * kDeg, 350.0 * kDeg, 6.0 * kDeg};
  tl::ADJUST(1, 2, b);
  EXPECT_NEAR(b[3], 361.0 * kDeg, 1e-12);
  EXPECT_NEAR(b[4], -10.0 * kDeg, 1e-12);
  EXPECT_NEAR(b[5], 6.0 * kDeg, 1e-12);
  EXPECT_EQ(b[0], 7001e3);
  EXPECT_EQ(b[2], 1.1);
  // Object 2 has its own history.
  double c[6] = {1, 0, 0, 1.0 * kDeg, 0, 0};
  tl::ADJUST(2, 2, c);
  EXPECT_NEAR(c[3], 1.0 * kDeg, 1e-12);
}

TEST_F(Adjust, TooManyObjectsEndTheRun) {
  double a[6] = {};
  int rc = -1;
  try {
    tl::ADJUST(1, 21, a);
  } catch (const tl::ProgramExit& e) {
    rc = e.returnCode;
  }
  EXPECT_EQ(rc, 2);
  EXPECT_NE(out_.str().find(" SR ADJUST: MAXPLA TOO SMALL (   20)"), std::string::npos) << out_.str();
  tl::adjustState().reset();
  tl::ADJUST(1, 20, a);
  rc = -1;
  try {
    tl::ADJUST(21, 20, a);
  } catch (const tl::ProgramExit& e) {
    rc = e.returnCode;
  }
  EXPECT_EQ(rc, 2);
}

}  // namespace
