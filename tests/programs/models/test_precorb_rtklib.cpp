// The precise-orbit writer's SP3-c output read by an independent reader:
// Debian's RTKLIB (readsp3).  Debian ships the library without its header, so
// the test declares the two functions it calls and locates the fields it reads
// in RTKLIB's navigation record by probing with known values (the epoch count
// of a file, the times of its first two epochs) instead of trusting a copied
// structure layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "exitrc.h"
#include "precorb.h"
#include "testdata.h"
#include "unitnr.h"
#include "units.h"

#include "rtklib_sp3.h"

namespace {

#ifdef TL_HAVE_RTKLIB

using rtksp3::SYS_GLO;
using rtksp3::SYS_GPS;
const auto readWithRtklib = rtksp3::read;

TEST(PrecOrbRtklib, CountsEpochsOfAPublishedFile) {
  TL_SHARED_FILE_OR_SKIP(example, "sp3/orekit_example-c-1.sp3");
  auto nav = readWithRtklib(example);
  EXPECT_EQ(nav->epochs(), 2);  // the example file of the SP3-c document
  void* p = nav->peph(std::time_t(997228800));  // 2001-08-08 00:00:00
  ASSERT_NE(p, nullptr);
  std::free(p);
}

TEST(PrecOrbRtklib, ReadsTheWritersSp3c) {
  tl::fillUnitNumbers();
  const std::string path = ::testing::TempDir() + "precorb_rtklib.sp3";
  const std::vector<int> svn{3, 107, 12};
  const int nep = 24;
  const double t0 = 51544.5;  // 2000-01-01 12:00 GPS time
  auto position = [](int i, int k, double p[3]) {
    const double a = 2.6e7 + 1.0e5 * i, w = 2.0 * M_PI / 43200.0, t = 900.0 * k;
    p[0] = a * std::cos(w * t + i);
    p[1] = a * std::sin(w * t + i);
    p[2] = 1.0e6 * std::sin(w * t);
  };
  std::ostringstream msg;
  tl::FileUnits::instance().setConsole(nullptr, &msg);
  int status = tl::runProgram([&] {
    const std::string titles[4] = {"RTKLIB READ-BACK", "", "", ""};
    std::string agency = "TL";
    int acc[3] = {4, 5, 6};
    tl::WTPREH(path, 994, 5, 3, svn.data(), acc, t0, nep, 900.0, titles, "ORBIT", "IGS08", "FIT",
               agency, "GPS", 1.25, 1.025);
    // RTKLIB 2.4.3 takes a fixed count of lines per epoch and does not know the
    // optional correlation records, so none are written here.
    const int iw[2] = {0, 0};
    for (int k = 0; k < nep; ++k) {
      double pos[9], vel[9], clk[3], rate[3];
      int accp[12] = {}, accv[12] = {};
      for (int i = 0; i < 3; ++i) {
        position(i, k, pos + 3 * i);
        for (int j = 0; j < 3; ++j) vel[3 * i + j] = 1000.0 * (j + 1) + 10.0 * i;
        clk[i] = 1.0e-4 * (i + 1) + 1.0e-9 * k;
        rate[i] = 1.0e-12 * (i + 1);
      }
      int irc = 0;
      tl::WTPREI(994, 5, iw, 3, svn.data(), t0 + k * 900.0 / 86400.0, pos, vel, clk, rate, accp, accv,
                 nullptr, nullptr, nullptr, nullptr, nullptr, irc);
    }
    tl::closeUnit(994);
  });
  tl::FileUnits::instance().setConsole(nullptr, nullptr);
  ASSERT_EQ(status, 0) << msg.str();

  auto nav = readWithRtklib(path);
  ASSERT_EQ(nav->epochs(), nep);
  const std::time_t first = 946728000;  // 2000-01-01 12:00:00
  const rtksp3::Records recs = rtksp3::records(*nav, first, 900);
  unsigned char* p = recs.p;
  ASSERT_NE(p, nullptr);
  ASSERT_GT(recs.stride, 0u);
  const std::size_t maxsat = recs.maxsat;
  const int sats[3] = {satno(SYS_GPS, 3), satno(SYS_GLO, 7), satno(SYS_GPS, 12)};
  double worstPos = 0.0, worstVel = 0.0, worstClk = 0.0;
  for (int k = 0; k < nep; ++k) {
    EXPECT_EQ(recs.time(k), first + 900 * k);
    for (int i = 0; i < 3; ++i) {
      ASSERT_GT(sats[i], 0);
      ASSERT_LE(static_cast<std::size_t>(sats[i]), maxsat);
      const auto pv = recs.pos(k, sats[i]);
      const auto vv = recs.vel(k, sats[i]);
      double ref[3];
      position(i, k, ref);
      for (int j = 0; j < 3; ++j) {
        worstPos = std::max(worstPos, std::fabs(pv[j] - ref[j]));
        worstVel = std::max(worstVel, std::fabs(vv[j] - (1000.0 * (j + 1) + 10.0 * i)));
      }
      worstClk = std::max(worstClk, std::fabs(pv[3] - (1.0e-4 * (i + 1) + 1.0e-9 * k)));
    }
  }
  EXPECT_LE(worstPos, 0.0005 + 1e-9);  // millimetre fields
  EXPECT_LE(worstVel, 5e-7);           // 1e-6 dm/s fields
  EXPECT_LE(worstClk, 5e-13);          // 1e-6 microsecond fields
  std::free(p);
}

#else

TEST(PrecOrbRtklib, ReadsTheWritersSp3c) {
  GTEST_SKIP() << "RTKLIB (Debian package librtklib-dev) not installed; the test's own SP3-c reader "
                  "checks the output";
}

#endif

}  // namespace
