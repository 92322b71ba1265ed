// Test and benchmark helper: a gravity field from an ICGEM .gfc file of the shared
// reference data, up to degree NMAX, as a GravityField (no GETPOT file needed).
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gravity.h"

namespace gfctest {

// False when the file cannot be read or holds no coefficients.
inline bool loadGfc(const std::string& path, int nmax, tl::GravityField& field) {
  std::ifstream in(path);
  std::string line;
  double gm = 0, ae = 0;
  std::vector<double> c(tl::MAXCOE, 0.0), s(tl::MAXCOE, 0.0);
  int count = 0;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string key;
    f >> key;
    if (key == "earth_gravity_constant") f >> gm;
    if (key == "radius") f >> ae;
    if (key != "gfc") continue;
    int n, m;
    double cv, sv;
    f >> n >> m >> cv >> sv;
    if (!f || n > nmax || n > tl::MAXDEG) continue;
    c[tl::cindex(n, m)] = cv;
    s[tl::cindex(n, m)] = sv;
    ++count;
  }
  if (count == 0 || gm <= 0 || ae <= 0) return false;
  c[0] = 0.0;  // the central term is the force model's own
  field.set(nmax, gm, ae, c, s);
  return true;
}

}  // namespace gfctest
