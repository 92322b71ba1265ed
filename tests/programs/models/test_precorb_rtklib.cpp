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

#ifdef TL_HAVE_RTKLIB
extern "C" {
struct RtkTime {
  std::time_t time;
  double sec;
};
int readsp3(const char* file, void* nav, int opt);
int satno(int sys, int prn);
// Hooks that RTKLIB expects from the application.
int showmsg(const char*, ...) { return 0; }
void settspan(RtkTime, RtkTime) {}
void settime(RtkTime) {}
}
#endif

namespace {

#ifdef TL_HAVE_RTKLIB

const int SYS_GPS = 0x01;
const int SYS_GLO = 0x04;

// A zeroed navigation record, large enough for any RTKLIB build.
struct Nav {
  alignas(16) unsigned char bytes[1 << 20];
  Nav() { std::memset(bytes, 0, sizeof bytes); }
  int epochs() const {  // "ne", the fourth pair of counters
    int ne;
    std::memcpy(&ne, bytes + 24, sizeof ne);
    return ne;
  }
  // The precise-ephemeris array: the first pointer after the counters whose
  // target starts with the time FIRST.
  unsigned char* peph(std::time_t first) const {
    for (std::size_t off = 56; off < 1024; off += sizeof(void*)) {
      void* p;
      std::memcpy(&p, bytes + off, sizeof p);
      if (!p) continue;
      std::time_t t;
      std::memcpy(&t, p, sizeof t);
      if (t == first) return static_cast<unsigned char*>(p);
    }
    return nullptr;
  }
};

std::unique_ptr<Nav> readWithRtklib(const std::string& path) {
  auto nav = std::make_unique<Nav>();
  readsp3(path.c_str(), nav->bytes, 0);
  return nav;
}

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
  unsigned char* p = nav->peph(first);
  ASSERT_NE(p, nullptr);
  // Record size: the offset at which the second epoch's time appears.
  std::size_t stride = 0;
  for (std::size_t s = 24; s < 400000; s += 8) {
    std::time_t t;
    std::memcpy(&t, p + s, sizeof t);
    if (t == first + 900 && (s - 24) % 120 == 0) {
      stride = s;
      break;
    }
  }
  ASSERT_GT(stride, 0u);
  const std::size_t maxsat = (stride - 24) / 120;  // pos, std, vel, vstd, cov, vco per satellite
  const int sats[3] = {satno(SYS_GPS, 3), satno(SYS_GLO, 7), satno(SYS_GPS, 12)};
  double worstPos = 0.0, worstVel = 0.0, worstClk = 0.0;
  for (int k = 0; k < nep; ++k) {
    const unsigned char* rec = p + k * stride;
    std::time_t t;
    std::memcpy(&t, rec, sizeof t);
    EXPECT_EQ(t, first + 900 * k);
    for (int i = 0; i < 3; ++i) {
      ASSERT_GT(sats[i], 0);
      ASSERT_LE(static_cast<std::size_t>(sats[i]), maxsat);
      double pv[4], vv[4];
      std::memcpy(pv, rec + 24 + (sats[i] - 1) * 32, sizeof pv);
      std::memcpy(vv, rec + 24 + maxsat * 48 + (sats[i] - 1) * 32, sizeof vv);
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
