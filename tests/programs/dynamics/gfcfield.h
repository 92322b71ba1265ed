// Test and benchmark helper: a gravity field from an ICGEM .gfc file of the shared
// reference data, up to degree NMAX, as a GravityField (no GETPOT file needed).
#pragma once
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "constants.h"
#include "gravity.h"

namespace gfctest {

// The constants of the force-model tests and benchmarks (reset first; GM and AE those of
// the fields used).
inline void setForceConstants() {
  tl::CONSTS.reset();
  tl::CONSTS.PI = 4 * std::atan(1.0);
  tl::CONSTS.GM = 3.986004418e14;
  tl::CONSTS.GMS = 1.32712440018e20;
  tl::CONSTS.GMM = 4.902800066e12;
  tl::CONSTS.AE = 6378137.0;
  tl::CONSTS.C = 299792458.0;
  tl::CONSTS.OMEGA = 7.292115e-5;
}

// Fortran exponents (1.0D-09, as GGM05S writes them) are read as E. False when the file
// cannot be read or lacks a coefficient of degree 2..NMAX.
inline bool loadGfc(const std::string& path, int nmax, tl::GravityField& field) {
  std::ifstream in(path);
  std::string line;
  double gm = 0, ae = 0;
  std::vector<double> c(tl::MAXCOE, 0.0), s(tl::MAXCOE, 0.0);
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string key;
    head >> key;
    if (key == "earth_gravity_constant") head >> gm;
    if (key == "radius") head >> ae;
    if (key != "gfc") continue;
    std::replace(line.begin(), line.end(), 'D', 'E');
    std::istringstream f(line.substr(line.find("gfc") + 3));
    int n, m;
    double cv, sv;
    f >> n >> m >> cv >> sv;
    if (!f || n > nmax || n > tl::MAXDEG) continue;
    c[tl::cindex(n, m)] = cv;
    s[tl::cindex(n, m)] = sv;
    if (n >= 2) ++count;
  }
  if (count < (nmax + 1) * (nmax + 2) / 2 - 3 || gm <= 0 || ae <= 0) return false;
  c[0] = 0.0;  // the central term is the force model's own
  field.set(nmax, gm, ae, c, s);
  return true;
}

}  // namespace gfctest
