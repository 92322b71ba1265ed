// LOWDYN's standard orbit (CREATE_STD 1) against the orbit the run fitted: for every
// STD_ORDER from 0 to 20 the refusal of a length too long names STD_ORDER or
// STD_LENGTH and what fits; at the shortest length the arc allows, a middle one and
// the longest accepted, the polynomials of STDORB give the positions of TABOUT (the
// fitted orbit, at epochs that fall between the polynomials' samples) to a millimetre.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lowdyn.h"
#include "lowdynrun.h"
#include "testdata.h"

using namespace tl;

namespace {

using ldytest::linesOf;
using ldytest::numbers;

class LowdynStandardOrbit : public LowdynRunTest {
 protected:
  // Largest distance (m) between the polynomials of STD.ORB and the positions of
  // TABOUT.TAB (whole-day origin, SPACING s) that lie inside the standard intervals;
  // COUNT receives the number of positions compared.
  double stdAgainstTabout(double spacing, int& count) {
    const auto r = ldytest::unformattedRecords(path("STD.ORB"));
    count = 0;
    EXPECT_GE(r.size(), 5u);
    if (r.size() < 5) return 1e30;
    EXPECT_EQ(1, ldytest::intAt(r[0], 0));  // one arc
    const int nsat = ldytest::intAt(r[1], 0), nint = ldytest::intAt(r[1], 1), q = ldytest::intAt(r[1], 2);
    EXPECT_EQ(1, nsat);
    std::size_t k = 3 + static_cast<std::size_t>(nint) + 1 + 1;  // past the boundaries and the elements
    struct Interval {
      double start, len;
      std::vector<double> c;  // [k][3]
    };
    std::vector<Interval> iv;
    for (int i = 0; i < nint && k + q + 1 < r.size() + 1; ++i) {
      Interval x{ldytest::realAt(r[k], 0), ldytest::realAt(r[k], 1), {}};
      for (int m = 0; m <= q; ++m)
        for (int c = 0; c < 3; ++c) x.c.push_back(ldytest::realAt(r[k + 1 + m], c));
      iv.push_back(x);
      k += q + 2;
    }
    EXPECT_EQ(r.size(), k);
    EXPECT_EQ(static_cast<std::size_t>(nint), iv.size());
    const auto lines = linesOf(path("TABOUT.TAB"));
    EXPECT_GT(lines.size(), 12u);
    const double t0 = std::floor(iv.front().start + 1e-9);
    double worst = 0;
    for (std::size_t l = 12; l < lines.size(); ++l) {
      const std::vector<double> v = numbers(lines[l]);
      if (v.size() != 4) continue;
      // Times in seconds from the day's start: an MJD resolves only about a
      // microsecond, 4 mm along the track.
      auto seconds = [&](double mjd) { return std::round((mjd - t0) * 86400.0e6) / 1.0e6; };
      const double t = (v[0] - 1) * spacing;
      const long j = static_cast<long>(std::floor((t - seconds(iv.front().start)) / iv.front().len));
      if (j < 0 || j >= nint) continue;
      const Interval& x = iv[static_cast<std::size_t>(j)];
      const double tau = (t - seconds(x.start)) / x.len;
      double d2 = 0;
      for (int c = 0; c < 3; ++c) {
        double p = 0;
        for (int m = q; m >= 0; --m) p = p * tau + x.c[3 * m + c];
        d2 += (p - v[1 + c] * 1e3) * (p - v[1 + c] * 1e3);
      }
      worst = std::max(worst, std::sqrt(d2));
      ++count;
    }
    return worst;
  }
};

// A two-hour fit of 121 positions of a Kepler orbit (a = 7180 km, e = 0.01), TABOUT
// every 7 s.  Each order first with a day's interval: refused, exit 1, naming the
// order and the length with the longest length that fits (or, when none of the
// lengths the arc allows fits, the lowest order); then the accepted lengths.
TEST_F(LowdynStandardOrbit, EveryOrderAtTheShortestMiddleAndLongestLength) {
  keplerObservationFit(121, 60.0);
  if (IsSkipped() || HasFatalFailure()) return;
  const double spacing = 7.0, arc = 7200.0;
  // The arc, aligned to the intervals, may reach one interval beyond the 7200 s.
  const double shortest = std::ceil(arc / 3999.0 * 1000.0) / 1000.0;  // 4000 intervals
#ifdef TL_SANITIZED_BUILD
  const std::vector<int> orders = {0, 1, 3, 10, 20};
#else
  std::vector<int> orders;
  for (int q = 0; q <= 20; ++q) orders.push_back(q);
#endif
  keys["CREATE_STD"] = {"1"};
  keys["CREATE_TABOUT"] = {"1"};
  keys["SPAC_SP3_TAB"] = {"7"};
  int accepted = 0;
  for (int q : orders) {
    SCOPED_TRACE("STD_ORDER " + std::to_string(q));
    keys["STD_ORDER"] = {std::to_string(q)};
    keys["STD_LENGTH"] = {"86400"};
    writeInput();
    resetModels();  // each run starts as a process does (WTSTDO opens its file anew)
    ASSERT_EQ(1, run(LOWDYN));
    const std::string msg = tltest::readFile(path("LOWDYN.OUT"));
    EXPECT_NE(std::string::npos, msg.find("LOWDYN.INP")) << msg;  // the input file
    EXPECT_NE(std::string::npos, msg.find("THE STANDARD ORBIT OF STD_ORDER " + std::to_string(q) +
                                          " OVER INTERVALS OF STD_LENGTH 86400.000 SECONDS"))
        << msg;
    const std::size_t at = msg.find("MAXIMUM: ");
    if (msg.find("keyword \"STD_ORDER\"") != std::string::npos) {
      // No length the arc allows fits: the lowest order that does is named.
      EXPECT_LT(q, 5) << msg;
      EXPECT_NE(std::string::npos, msg.find("MINIMUM: ")) << msg;
      continue;
    }
    ASSERT_NE(std::string::npos, msg.find("keyword \"STD_LENGTH\"")) << msg;
    ASSERT_NE(std::string::npos, at) << msg;
    const double longest = std::stod(msg.substr(at + 9));
    EXPECT_GE(longest, shortest) << msg;
    EXPECT_NE(std::string::npos, msg.find(" (SECONDS) WITH STD_ORDER " + std::to_string(q))) << msg;
    for (const double len : {shortest, std::sqrt(shortest * longest), longest}) {
      SCOPED_TRACE("STD_LENGTH " + std::to_string(len));
      char text[32];
      std::snprintf(text, sizeof text, "%.3f", len);
      keys["STD_LENGTH"] = {text};
      writeInput();
      resetModels();
      std::filesystem::remove(path("STD.ORB"));
      ASSERT_EQ(0, run(LOWDYN)) << tltest::readFile(path("LOWDYN.OUT"));
      int count = 0;
      const double worst = stdAgainstTabout(spacing, count);
      std::printf("STD_ORDER %2d, STD_LENGTH %10.3f s: largest difference to TABOUT %.2e m (%d positions)\n", q, len,
                  worst, count);
      EXPECT_GT(count, 500);
      EXPECT_LT(worst, 1e-3) << "largest difference to TABOUT " << worst << " m";
      // The listing says how closely the polynomials follow the orbit.
      const std::string listing = tltest::readFile(path("LOWDYN.OUT"));
      const std::size_t l = listing.find(" STANDARD ORBIT: LARGEST DIFFERENCE TO THE ORBIT =");
      ASSERT_NE(std::string::npos, l) << listing;
      EXPECT_LT(std::stod(listing.substr(l + 50, 12)), 1e-3);
      ++accepted;
    }
    // Just beyond the longest: refused.
    keys["STD_LENGTH"] = {std::to_string(longest * 1.01)};
    writeInput();
    resetModels();
    EXPECT_EQ(1, run(LOWDYN));
    EXPECT_NE(std::string::npos, tltest::readFile(path("LOWDYN.OUT")).find("keyword \"STD_LENGTH\""));
  }
  EXPECT_GT(accepted, 0);
}

}  // namespace
