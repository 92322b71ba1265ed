// Attitude: quaternions, the attitude file in both variants with every lookup
// rule and message, the four attitude models (orthonormal, also in degenerate
// geometries) and sensor offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<erfa.h>)
#include <erfa.h>
#define TL_HAVE_ERFA 1
#endif

#include "runcapture.h"
#include "attitude.h"
#include "constants.h"
#include "exitrc.h"
#include "keys.h"
#include "satinfo.h"
#include "sunmoon.h"
#include "unitnr.h"
#include "units.h"

using modeltest::Run;
using modeltest::run;
using modeltest::testFile;

namespace {

const double PI = 4.0 * std::atan(1.0);


// Largest deviation of A^T A from the identity, and the determinant.
double orthoError(const double a[3][3]) {
  double worst = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      double s = 0.0;
      for (int j = 0; j < 3; ++j) s += a[j][i] * a[j][k];
      worst = std::max(worst, std::fabs(s - (i == k ? 1.0 : 0.0)));
    }
  return worst;
}
double det(const double a[3][3]) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}
bool finite(const double a[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(a[i][k])) return false;
  return true;
}
void expectColumns(const double a[3][3], const std::vector<std::vector<double>>& cols, double tol,
                   const std::string& what) {
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i][k], cols[k][i], tol) << what << " column " << k;
}

// ---------------------------------------------------------------------------
// Files of a run: input file, satellite-information file, attitude file.

std::string satRecord(int svn, int flag) {
  char b[200];
  std::snprintf(b, sizeof b, "%3d%5d   %-9s%6d     %-40s%10.1f%11.4f%6d%11.4f%11.4f%11.4f%11.4f%6d%11.4f%6d",
                svn, 1, "TESTSAT", flag, "", 1000.0, 0.0, 1, 1.0, 0.0, 0.0, 0.0, 0, 0.0, 0);
  return b;
}

void writeSatelliteFile(const std::string& path) {
  std::ofstream o(path);
  for (int i = 1; i <= 8; ++i) o << "SATELLITE INFORMATION FOR ATTITUDE TESTS, LINE " << i << "\n";
  o << "RADIATION PRESSURE MODEL : TESTMOD \n\n";
  o << "PART 1: PHYSICAL SATELLITE PARAMETERS\n";
  o << "PRN BLOCK   IDENT    ATTFLG      WINDOW\n";
  o << "---\n";
  for (int f = 1; f <= 5; ++f) o << satRecord(900 + f, f) << "\n";
  o << "\n";
  o << "PART 2: ON-BOARD SENSORS\n";
  o << "PRN   SENSOR\n";
  o << "---\n";
  char b[200];
  std::snprintf(b, sizeof b, "%3d   %-20s     %-40s   %10.4f%10.4f%10.4f   %8.4f%8.4f%8.4f   %8.4f%8.4f%8.4f",
                901, "SLR", "", 1.0, 2.0, 3.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0);
  o << b << "\n\n";
}

class Attitude : public ::testing::Test {
 protected:
  void SetUp() override {
    tl::CONSTS.PI = PI;
    tl::ReadattState::instance().reset();
    tl::AttitudeState::instance().reset();
    tl::satInfoCache().reset();
    writeSatelliteFile(satFile_);
  }
  void TearDown() override {
    tl::ReadattState::instance().reset();
    tl::AttitudeState::instance().reset();
    tl::satInfoCache().reset();
  }
  // Input file naming the satellite file and, when given, the attitude file.
  void useInput(const std::string& attitudeFile) {
    std::ofstream o(inputFile_);
    o << "SATELL 1 \"" << satFile_ << "\"\n";
    if (!attitudeFile.empty()) o << "ATTIT 1 \"" << attitudeFile << "\"\n";
    o.close();
    tl::setCommandLine(std::vector<std::string>{inputFile_});
    tl::resetKeyReader();
  }
  // Attitude of the model FLAG (satellite 900 + FLAG) for STATE at EPOCH.
  void model(int flag, double epoch, const double state[6], double a[3][3], int itrans = 0) {
    tl::AttitudeState::instance().reset();
    double t = epoch;
    auto r = run([&] { tl::ATTITUDE(900 + flag, t, state, itrans, a); });
    ASSERT_EQ(r.status, 0) << r.messages;
  }
  // Unit Sun direction as the attitude models see it (J2000.0, terrestrial time).
  static void sunDirection(double epoch, double s[3]) {
    double x[4];
    auto r = run([&] { tl::SUNPOS(2, 2.0, epoch + 51.184 / 86400.0, x); });
    ASSERT_EQ(r.status, 0) << r.messages;
    for (int i = 0; i < 3; ++i) s[i] = x[i] / x[3];
  }

  const std::string satFile_ = testFile("att", ".sat");
  const std::string inputFile_ = testFile("att", ".inp");
};

// Orbital state whose radial direction is R and along-track direction A (unit, orthogonal).
void state(const double r[3], const double a[3], double x[6]) {
  for (int i = 0; i < 3; ++i) {
    x[i] = 7.0e6 * r[i];
    x[3 + i] = 7500.0 * a[i];
  }
}
void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}
void normalize(double a[3]) {
  const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (int i = 0; i < 3; ++i) a[i] /= n;
}

// A frame (radial R, along-track A, normal H) in which the Sun has elevation
// BETA above the orbital plane and lies in the plane of R and H (eta = 0).
void frameForSun(const double s[3], double beta, double r[3], double a[3], double h[3]) {
  // h: tilted from s by 90 - beta towards a helper axis.
  double helper[3] = {0.0, 0.0, 1.0};
  if (std::fabs(s[2]) > 0.9) helper[0] = 1.0, helper[2] = 0.0;
  double p[3];
  cross(s, helper, p);
  normalize(p);  // perpendicular to s: becomes the along-track direction
  double q[3];
  cross(p, s, q);  // perpendicular to s and p
  normalize(q);
  for (int i = 0; i < 3; ++i) {
    h[i] = std::sin(beta) * s[i] + std::cos(beta) * q[i];
    r[i] = std::cos(beta) * s[i] - std::sin(beta) * q[i];
    a[i] = p[i];
  }
  // r x a must be h: flip a if needed.
  double c[3];
  cross(r, a, c);
  if (c[0] * h[0] + c[1] * h[1] + c[2] * h[2] < 0)
    for (int i = 0; i < 3; ++i) a[i] = -a[i];
}

const double EPOCH = 58480.25;

// ---------------------------------------------------------------------------

TEST(Quamat, IdentityRotationAndNormalisation) {
  double a[3][3];
  const double q0[4] = {0, 0, 0, 1};
  tl::QUAMAT(q0, a);
  expectColumns(a, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0.0, "identity");

  // A rotation by angle w about an axis: the body axes turned by w.
  const double w = 0.7;
  const double axis[3] = {1.0 / std::sqrt(3.0), -1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0)};
  double q[4] = {axis[0] * std::sin(w / 2), axis[1] * std::sin(w / 2), axis[2] * std::sin(w / 2),
                 std::cos(w / 2)};
  tl::QUAMAT(q, a);
  EXPECT_LT(orthoError(a), 1e-15);
  EXPECT_NEAR(det(a), 1.0, 1e-15);
  // The axis is fixed and the angle is w.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(a[i][0] * axis[0] + a[i][1] * axis[1] + a[i][2] * axis[2], axis[i], 1e-15);
  EXPECT_NEAR(std::acos((a[0][0] + a[1][1] + a[2][2] - 1.0) / 2.0), w, 1e-12);
#ifdef TL_HAVE_ERFA
  // About z: the transpose of ERFA's frame rotation.
  double rz[3][3];
  eraIr(rz);
  eraRz(w, rz);
  const double qz[4] = {0, 0, std::sin(w / 2), std::cos(w / 2)};
  tl::QUAMAT(qz, a);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[i][k], rz[k][i], 1e-15);
#endif
  // A slightly non-unit quaternion still gives a rotation (divided by |q|^2).
  for (double& c : q) c *= 1.002;
  double b[3][3];
  tl::QUAMAT(q, b);
  EXPECT_LT(orthoError(b), 1e-14);
}

TEST(Quamat, ComponentAboveOneStops) {
  double a[3][3];
  const double q[4] = {0.0, 1.0000000001, 0.0, 0.0};
  auto r = run([&] { tl::QUAMAT(q, a); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages,
            "SR QUAMAT: *** ONE OF THE QUATERNIONS HAS A VALUE > +-1: \n"
            " 0.0000000000\n 1.0000000001\n 0.0000000000\n 0.0000000000\n");
  const double one[4] = {1.0, 0.0, 0.0, 0.0};  // exactly 1 passes
  auto r2 = run([&] { tl::QUAMAT(one, a); });
  EXPECT_EQ(r2.status, 0);
  expectColumns(a, {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, 0.0, "180 degrees about x");
}

// ---------------------------------------------------------------------------
// The attitude file.

// First variant: reference epoch 58000 and records 0, 0.125, 0.25 days with
// rotations about z by 0, 10 and 20 degrees.
void writeVariant1(const std::string& path, int records = 3) {
  std::ofstream o(path);
  o << "58000.  reference epoch\n";
  o << "* comment line\n";
  for (int k = 0; k < records; ++k) {
    const double w = k * 10.0 * PI / 180.0, c = std::cos(w), s = std::sin(w);
    const double e[10] = {0.125 * k, c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0};
    for (double x : e) {
      char b[32];
      std::snprintf(b, sizeof b, "%18.14f", x);
      o << b;
    }
    o << "\n";
  }
}

double angleZ(const double a[3][3]) { return std::atan2(a[1][0], a[0][0]) * 180.0 / PI; }

TEST_F(Attitude, FirstVariantLookupRules) {
  writeVariant1(testFile("att_v1", ".att"));
  useInput(testFile("att_v1", ".att"));
  double a[3][3];
  int irc = -1;
  double t = 0;
  auto r = run([&] {
    // Exactly on the second record.
    t = 58000.125;
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 0);
    EXPECT_NEAR(angleZ(a), 10.0, 1e-9);
    EXPECT_NEAR(t, 58000.125, 1e-9);
    // Halfway between records 1 and 2 takes the later one.
    t = 58000.0625;
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 0);
    EXPECT_NEAR(angleZ(a), 10.0, 1e-9);
    // Nearer to the first.
    t = 58000.05;
    tl::READATT(0, 0, t, a, irc);
    EXPECT_NEAR(angleZ(a), 0.0, 1e-9);
    EXPECT_EQ(t, 58000.0);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(r.messages, "");

  // Before the table and at its last epoch: message, end record, code 1.
  auto r2 = run([&] {
    t = 57999.5;
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 1);
    EXPECT_EQ(t, 58000.0);
    EXPECT_NEAR(angleZ(a), 0.0, 1e-9);
    t = 58000.25;
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 1);
    EXPECT_NEAR(angleZ(a), 20.0, 1e-9);
    // A code 1 does not stay.
    t = 58000.13;
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 0);
  });
  ASSERT_EQ(r2.status, 0);
  EXPECT_EQ(r2.messages,
            "*** SR readatt: The requested epoch is out of the table. \n"
            "                Requested epoch:        57999.5000000\n"
            "                First epoch in table:   58000.0000000\n"
            "*** SR readatt: The requested epoch is out of the table. \n"
            "                Requested epoch:       58000.2500000\n"
            "                Last epoch in table:   58000.2500000\n");
}

TEST_F(Attitude, FirstVariantModesAndOrientation) {
  writeVariant1(testFile("att_v1", ".att"));
  useInput(testFile("att_v1", ".att"));
  double a[3][3];
  int irc = -1;
  double t = 0;
  auto r = run([&] {
    // Mode 1: the next record, also from exactly a record's epoch.
    t = 58000.125;
    tl::READATT(1, 0, t, a, irc);
    EXPECT_EQ(irc, 0);
    EXPECT_NEAR(angleZ(a), 20.0, 1e-9);
    EXPECT_NEAR(t, 58000.25, 1e-9);
    // Mode 2: straight-line interpolation of the elements, epoch unchanged.
    t = 58000.15625;
    tl::READATT(2, 0, t, a, irc);
    EXPECT_EQ(irc, 0);
    EXPECT_EQ(t, 58000.15625);
    const double c1 = std::cos(10 * PI / 180), c2 = std::cos(20 * PI / 180);
    EXPECT_NEAR(a[0][0], 0.75 * c1 + 0.25 * c2, 1e-12);
    // Orientation 1: columns (-c3, c1, -c2).
    t = 58000.125;
    tl::READATT(0, 1, t, a, irc);
    const double s1 = std::sin(10 * PI / 180);
    expectColumns(a, {{0, 0, -1}, {c1, s1, 0}, {s1, -c1, 0}}, 1e-12, "orientation 1");
    // Any other orientation leaves the matrix untouched.
    double b[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    tl::READATT(0, 2, t, b, irc);
    EXPECT_EQ(b[1][1], 7.0);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  // Modes 1 and 2 outside the table: no-data message, code 2.
  auto r2 = run([&] {
    t = 58000.25;
    tl::READATT(1, 0, t, a, irc);
    EXPECT_EQ(irc, 2);
    t = 57990.0;
    tl::READATT(2, 0, t, a, irc);
    EXPECT_EQ(irc, 2);
  });
  ASSERT_EQ(r2.status, 0);
  EXPECT_EQ(r2.messages,
            "*** SR readatt: No attitude data found for the requested epoch:   58000.2500000\n"
            "*** SR readatt: No attitude data found for the requested epoch:   57990.0000000\n");
}

TEST_F(Attitude, ShortTablesAndNoFile) {
  double a[3][3];
  int irc = -1;
  double t = 58000.0;
  // One record: mode 0 uses it (code 1), modes 1 and 2 find no interval.
  writeVariant1(testFile("att_v1", ".att"), 1);
  useInput(testFile("att_v1", ".att"));
  auto r = run([&] {
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 1);
    tl::READATT(2, 0, t, a, irc);
    EXPECT_EQ(irc, 2);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  // No record at all: code 2.
  tl::ReadattState::instance().reset();
  writeVariant1(testFile("att_v1", ".att"), 0);
  auto r2 = run([&] {
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 2);
  });
  ASSERT_EQ(r2.status, 0) << r2.messages;
  // No ATTIT keyword: code 2 on every call, silently.
  tl::ReadattState::instance().reset();
  useInput("");
  auto r3 = run([&] {
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 2);
    tl::READATT(0, 0, t, a, irc);
    EXPECT_EQ(irc, 2);
  });
  ASSERT_EQ(r3.status, 0);
  EXPECT_EQ(r3.messages.find("readatt"), std::string::npos);
}

TEST_F(Attitude, BadFilesStop) {
  double a[3][3];
  int irc = -1;
  double t = 58000.0;
  {
    std::ofstream o(testFile("att_bad", ".att"));
    o << "58000.\n  0.0 1 0 0 0 1 0 0 0 1\n  0.1 1 0 0 0 1 0 0 0 X\n";
  }
  useInput(testFile("att_bad", ".att"));
  auto r = run([&] { tl::READATT(0, 0, t, a, irc); });
  EXPECT_EQ(r.status, 1);
  // Epochs that do not increase.
  tl::ReadattState::instance().reset();
  {
    std::ofstream o(testFile("att_bad", ".att"));
    o << "58000.\n" << std::string(10, ' ') << "\n";
    o << "   0.2               1 0 0 0 1 0 0 0 1\n   0.1               1 0 0 0 1 0 0 0 1\n";
  }
  auto r2 = run([&] { tl::READATT(0, 0, t, a, irc); });
  EXPECT_EQ(r2.status, 1);
  EXPECT_NE(r2.messages.find("*** SR readatt: Epochs in the attitude file do not increase"),
            std::string::npos)
      << r2.messages;
}

TEST_F(Attitude, SecondVariantTaggedQuaternions) {
  {
    std::ofstream o(testFile("att_v2", ".att"));
    o << "% attitude quaternions\n";
    o << "tim 2018 01 01 00 00  0.0000000\n";
    o << "att     " << "  0.0000000000  0.0000000000  0.0000000000  1.0000000000\n";
    o << "xyz ignored line\n";
    o << "tim 2018 01 01 00 00 10.0000000\n";
    o << "tim 2018 01 01 00 00 20.0000000\n";  // replaces the one before, not yet used
    const double w = 30.0 * PI / 180.0;
    char b[128];
    std::snprintf(b, sizeof b, "att     %14.10f%14.10f%14.10f%14.10f\n", 0.0, 0.0, std::sin(w / 2),
                  std::cos(w / 2));
    o << b;
  }
  useInput(testFile("att_v2", ".att"));
  const double t0 = 58119.0;  // 2018-01-01
  double a[3][3];
  int irc = -1;
  double t = t0 + 12.0 / 86400.0;
  auto r = run([&] {
    tl::READATT(0, 0, t, a, irc);  // 8 s from the record at 20 s, 12 s from the one at 0 s
    EXPECT_EQ(irc, 0);
    EXPECT_NEAR(angleZ(a), 30.0, 1e-7);
    EXPECT_NEAR((t - t0) * 86400.0, 20.0, 1e-5);
    t = t0 + 5.0 / 86400.0;
    tl::READATT(0, 0, t, a, irc);
    EXPECT_NEAR(angleZ(a), 0.0, 1e-9);
    EXPECT_NEAR(t, t0, 1e-9);
  });
  ASSERT_EQ(r.status, 0) << r.messages;
  EXPECT_EQ(tl::ReadattState::instance().epoSeq.size(), 2u);
  EXPECT_EQ(tl::ReadattState::instance().variant, 2);
}

// ---------------------------------------------------------------------------
// Attitude models.

TEST_F(Attitude, Flag1OrbitalFrame) {
  useInput("");
  const double x[6] = {7000000.0, 0.0, 0.0, 0.0, 7500.0, 0.0};
  double a[3][3];
  model(1, EPOCH, x, a);
  expectColumns(a, {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}, 1e-15, "flag 1");
  // Transposition flag 1.
  double at[3][3];
  model(1, EPOCH, x, at, 1);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(at[i][k], a[k][i]);
  // An eccentric state: still orthonormal, third axis to the centre.
  const double y[6] = {6.0e6, 2.0e6, -1.0e6, 1000.0, 7000.0, 2500.0};
  model(1, EPOCH, y, a);
  EXPECT_LT(orthoError(a), 1e-14);
  EXPECT_NEAR(det(a), 1.0, 1e-14);
}

TEST_F(Attitude, Flag2VelocityPointing) {
  useInput("");
  const double x[6] = {7.0e6, 0.0, 0.0, 300.0, 7500.0, 0.0};  // not circular
  double a[3][3];
  model(2, EPOCH, x, a);
  EXPECT_LT(orthoError(a), 1e-14);
  EXPECT_NEAR(det(a), 1.0, 1e-14);
  const double vn = std::hypot(300.0, 7500.0);
  EXPECT_NEAR(a[0][0], 300.0 / vn, 1e-15);  // first axis along the velocity
  EXPECT_NEAR(a[1][0], 7500.0 / vn, 1e-15);
  EXPECT_NEAR(a[2][1], -1.0, 1e-15);  // second axis against the orbit normal
}

TEST_F(Attitude, Flag3YawSteering) {
  useInput("");
  double s[3];
  sunDirection(EPOCH, s);
  double r[3], al[3], h[3], x[6], a[3][3], b[3][3];
  // Sun 10 degrees above the orbital plane: no yaw, the same as flag 1.
  frameForSun(s, 10.0 * PI / 180.0, r, al, h);
  state(r, al, x);
  model(3, EPOCH, x, a);
  model(1, EPOCH, x, b);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[i][k], b[i][k], 1e-12);
  // 20 degrees, Sun in the plane of the radial direction and the normal: yaw of 90 degrees.
  frameForSun(s, 20.0 * PI / 180.0, r, al, h);
  state(r, al, x);
  model(3, EPOCH, x, a);
  expectColumns(a, {{-h[0], -h[1], -h[2]}, {-al[0], -al[1], -al[2]}, {-r[0], -r[1], -r[2]}}, 1e-7,
                "flag 3 at 20 degrees");
  EXPECT_LT(orthoError(a), 1e-14);
  // Sun below the plane: the elevation itself is compared, no yaw.
  frameForSun(s, -40.0 * PI / 180.0, r, al, h);
  state(r, al, x);
  model(3, EPOCH, x, a);
  model(1, EPOCH, x, b);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[i][k], b[i][k], 1e-12);
}

TEST_F(Attitude, DegenerateGeometriesGiveRotationsWithoutNaN) {
  useInput("");
  double s[3];
  sunDirection(EPOCH, s);
  double r[3], al[3], h[3];
  std::vector<std::vector<double>> states;
  // Sun along the orbit normal (beta = +-90 degrees, 1 - hs^2 = 0).
  for (double beta : {PI / 2, -PI / 2}) {
    frameForSun(s, beta, r, al, h);
    double x[6];
    state(r, al, x);
    states.emplace_back(x, x + 6);
  }
  // Velocity along the position, zero velocity, a satellite above a pole.
  states.push_back({7.0e6, 0.0, 0.0, 7500.0, 0.0, 0.0});
  states.push_back({0.0, 7.0e6, 0.0, 0.0, 0.0, 0.0});
  states.push_back({0.0, 0.0, 7.0e6, 7500.0, 0.0, 0.0});
  states.push_back({0.0, 0.0, -7.0e6, 0.0, 7500.0, 0.0});
  // Velocity towards the Sun's pole, orbit normal along the Sun (flag 4's y x S = 0).
  states.push_back({7.0e6 * s[1], -7.0e6 * s[0], 0.0, 0.0, 0.0, 7500.0});
  for (int flag = 1; flag <= 4; ++flag) {
    for (const auto& x : states) {
      double a[3][3];
      model(flag, EPOCH, x.data(), a);
      ASSERT_TRUE(finite(a)) << "flag " << flag << " state " << x[0] << " " << x[1] << " " << x[2];
      EXPECT_LT(orthoError(a), 1e-12) << "flag " << flag;
      EXPECT_NEAR(det(a), 1.0, 1e-12) << "flag " << flag;
    }
  }
}

TEST_F(Attitude, Flag4TiltAndYaw) {
  useInput("");
  double s[3];
  sunDirection(EPOCH, s);
  // Equator, Sun in the orbital plane: no tilt, no yaw, the orbital frame.
  {
    double r[3], al[3], h[3], x[6], a[3][3], b[3][3];
    frameForSun(s, 0.0, r, al, h);
    state(r, al, x);
    const double rho = std::hypot(x[0], x[1]);
    const double phi = std::atan2(x[2], rho);
    model(4, EPOCH, x, a);
    model(1, EPOCH, x, b);
    EXPECT_LT(orthoError(a), 1e-14);
    // The tilt is a rotation of |alpha| = 0.0027720686 |sin 2 phi|.
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        m[i][k] = 0.0;
        for (int j = 0; j < 3; ++j) m[i][k] += b[j][i] * a[j][k];
      }
    const double angle = std::acos(std::min(1.0, (m[0][0] + m[1][1] + m[2][2] - 1.0) / 2.0));
    EXPECT_NEAR(angle, 0.002772068604826927 * std::fabs(std::sin(2.0 * phi)), 1e-9);
  }
  // Above 15 degrees the yaw turns the body about its third axis, which stays nadir.
  {
    double r[3], al[3], h[3], x[6], a[3][3];
    frameForSun(s, 50.0 * PI / 180.0, r, al, h);
    state(r, al, x);
    model(4, EPOCH, x, a);
    EXPECT_LT(orthoError(a), 1e-14);
    EXPECT_NEAR(det(a), 1.0, 1e-14);
    // Third axis within the tilt angle of nadir.
    const double dz = -(a[0][2] * r[0] + a[1][2] * r[1] + a[2][2] * r[2]);
    EXPECT_GT(dz, std::cos(0.0028));
    // With the Sun in the plane of radius and normal (p = 0) the yaw is 90 degrees:
    // the first axis lies along the orbit normal (up to the tilt).
    EXPECT_GT(std::fabs(a[0][0] * h[0] + a[1][0] * h[1] + a[2][0] * h[2]), 0.999);
  }
}

TEST_F(Attitude, FlagWithoutModelStops) {
  useInput("");
  const double x[6] = {7.0e6, 0.0, 0.0, 0.0, 7500.0, 0.0};
  double a[3][3];
  double t = EPOCH;
  auto r = run([&] { tl::ATTITUDE(905, t, x, 0, a); });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.messages, "\n*** SR ATTITUDE: No attitude model for the requested flag:     5\n");
}

TEST_F(Attitude, MeasuredAttitudeFromTheFileFirst) {
  writeVariant1(testFile("att_v1", ".att"));
  useInput(testFile("att_v1", ".att"));
  const double x[6] = {7000000.0, 0.0, 0.0, 0.0, 7500.0, 0.0};
  double a[3][3];
  double t = 58000.11;
  auto r = run([&] {
    tl::ATTITUDE(901, t, x, 0, a);
    EXPECT_NEAR(angleZ(a), 10.0, 1e-9);  // the file's matrix
    EXPECT_NEAR(t, 58000.125, 1e-9);
    // Outside the table: the model, with the table's first epoch.
    t = 57000.0;
    tl::ATTITUDE(901, t, x, 0, a);
    EXPECT_EQ(t, 58000.0);
    expectColumns(a, {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}, 1e-15, "model after the file");
  });
  ASSERT_EQ(r.status, 0) << r.messages;
}

TEST_F(Attitude, SensorOffsets) {
  useInput("");
  const double x[6] = {7000000.0, 0.0, 0.0, 0.0, 7500.0, 0.0};
  // Satellite 901 (flag 1): body x = (0,1,0), y = (0,0,-1), z = (-1,0,0).
  // File: offset (1, 2, 3), u1 = z, u2 = x; sensor frame axes u2, u2 x u1 = -y, u1.
  const double d[3] = {10.0, 20.0, 30.0};
  auto offset = [&](int mode) {
    std::vector<double> out(3);
    double t = EPOCH;
    tl::AttitudeState::instance().reset();
    auto r = run([&] { tl::SENOFF("SLR", t, d, mode, x, out.data()); });
    EXPECT_EQ(r.status, 0) << r.messages;
    return out;
  };
  auto inertial = [](double bx, double by, double bz) {
    return std::vector<double>{-bz, bx, -by};
  };
  auto expectVec = [](const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << what;
  };
  expectVec(offset(1), inertial(1, 2, 3), "mode 1");
  expectVec(offset(2), inertial(10, -20, 30), "mode 2");
  expectVec(offset(0), inertial(11, -18, 33), "mode 0");
}

}  // namespace
