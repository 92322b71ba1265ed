// MSISE-90 against the published model's check values (all eight densities and both
// temperatures for eleven input sets from the ground to 1000 km).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "msise90.h"
#include "testdata.h"

namespace {

TEST(Msise90, ReproducesTheCheckValues) {
  TL_SHARED_FILE_OR_SKIP(path, "msise90/msise90_check_values.txt");
  std::ifstream in(path);
  tl::Msise90 model;
  std::string line;
  int cases = 0;
  double worst = 0.0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int iyd;
    double sec, alt, glat, glong, stl, f107a, f107, apd, dref[8], tref[2];
    fields >> iyd >> sec >> alt >> glat >> glong >> stl >> f107a >> f107 >> apd;
    for (double& v : dref) fields >> v;
    for (double& v : tref) fields >> v;
    ASSERT_TRUE(fields) << line;
    const double ap[7] = {apd, apd, apd, apd, apd, apd, apd};
    double d[8], t[2];
    model.GTD6(iyd, sec, alt, glat, glong, stl, f107a, f107, ap, 48, d, t);
    for (int j = 0; j < 8; ++j) {
      if (dref[j] == 0.0) {
        EXPECT_EQ(d[j], 0.0) << "D(" << j + 1 << ") " << line;
      } else {
        const double rel = std::abs(d[j] / dref[j] - 1.0);
        worst = std::max(worst, rel);
        EXPECT_LT(rel, 1e-6) << "D(" << j + 1 << ") = " << d[j] << ": " << line;
      }
    }
    // The temperatures carry two decimals: agreement to their last digit.
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(t[j], tref[j], 0.006) << "T(" << j + 1 << "): " << line;
    ++cases;
  }
  EXPECT_EQ(cases, 11);
  std::cout << "largest relative density difference: " << worst << "\n";
}

// The same inputs again, in another order, give the same values: no state left over
// from an earlier call changes a result.
TEST(Msise90, ResultsDoNotDependOnEarlierCalls) {
  const double ap[7] = {4, 4, 4, 4, 4, 4, 4};
  tl::Msise90 fresh, used;
  double d1[8], t1[2], d2[8], t2[2];
  used.GTD6(172, 29000, 30.0, 60, -70, 16, 150, 150, ap, 48, d2, t2);
  used.GTD6(1, 0, 1000.0, -45, 90, 6, 150, 150, ap, 48, d2, t2);
  used.GTD6(172, 29000, 100.0, 60, -70, 16, 150, 150, ap, 48, d2, t2);
  fresh.GTD6(172, 29000, 100.0, 60, -70, 16, 150, 150, ap, 48, d1, t1);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(d1[j], d2[j]);
  EXPECT_EQ(t1[1], t2[1]);
}

// Single species and the temperature alone agree with the full evaluation.
TEST(Msise90, MassSelectorsAgreeWithTheFullEvaluation) {
  const double ap[7] = {10, 10, 10, 10, 10, 10, 10};
  tl::Msise90 model;
  for (double alt : {50.0, 68.0, 120.0, 300.0, 600.0}) {
    double all[8], tall[2];
    model.GTD6(80, 43200, alt, 20, 10, 13, 160, 140, ap, 48, all, tall);
    const int masses[] = {4, 16, 28, 32, 40, 1, 14};
    const int index[] = {0, 1, 2, 3, 4, 6, 7};
    for (int k = 0; k < 7; ++k) {
      double d[8], t[2];
      model.GTD6(80, 43200, alt, 20, 10, 13, 160, 140, ap, masses[k], d, t);
      EXPECT_DOUBLE_EQ(d[index[k]], all[index[k]]) << "mass " << masses[k] << " at " << alt << " km";
    }
    double d[8], t[2];
    model.GTD6(80, 43200, alt, 20, 10, 13, 160, 140, ap, 0, d, t);
    EXPECT_DOUBLE_EQ(t[1], tall[1]) << alt;
  }
}

}  // namespace
