// The files and keywords of LOWDYN's fits of directions in its tests, and the orbit
// the program output lists: the a-priori element file ELEAPR, the station file COORD,
// the keywords of a fit in the central field and the listed osculating elements.
#pragma once
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "testdata.h"

namespace anglefit {

constexpr double kGm = 3.986004418e14;  // GEN/CONST.

// A station: name and Earth-fixed coordinates (m).
struct Station {
  const char* name;
  double x[3];
};

// The a-priori element file ELEAPR: the reference epoch T0 (MJD, GPS time), then a (m),
// e, inclination, node, perigee (degrees) and the perigee passage (s after T0).
inline std::string eleApr(double t0, const std::array<double, 6>& values) {
  std::string ele = "A PRIORI ELEMENTS\n\n\n";
  char l[200];
  std::snprintf(l, sizeof l, "%-23s%20.9f\n\n\n", "REFERENCE EPOCH (MJD):", t0);
  ele += l;
  for (double x : values) {
    std::snprintf(l, sizeof l, "%-7s%20.6f\n", "VALUE", x);
    ele += l;
  }
  return ele;
}

// The station file COORD of STATIONS (WGS 84).
inline std::string stationFile(const std::vector<Station>& stations) {
  std::string crd = "COORDINATES\n-----\nLOCAL GEODETIC DATUM: WGS - 84            \n\nNUM  STATION\n\n";
  char l[200];
  for (std::size_t k = 0; k < stations.size(); ++k) {
    std::snprintf(l, sizeof l, "%3d  %-16s%15.4f%15.4f%15.4f\n", static_cast<int>(k + 1), stations[k].name,
                  stations[k].x[0], stations[k].x[1], stations[k].x[2]);
    crd += l;
  }
  return crd;
}

// The keywords of a fit of directions in the central field (no force but the Earth's
// GM), OBSFIL OBS.DAT, pole file pole.dat, program output LOWDYN.OUT and messages
// LOWDYN.ERR; COORD and ELEAPR as the caller writes them.
inline std::map<std::string, std::vector<std::string>> centralFieldKeys(const std::string& coord,
                                                                        const std::string& eleapr, int iterations) {
  const std::string gen = tltest::sourceDir() + "/examples/root/GEN/";
  return {{"CONST", {gen + "CONST."}}, {"DATUM", {gen + "DATUM."}}, {"COORD", {coord}},
          {"ECCENT", {""}}, {"OBSFIL", {"OBS.DAT"}}, {"ELEAPR", {eleapr}},
          {"POLE", {"pole.dat"}}, {"JPLEPH", {""}}, {"POTCOE", {""}}, {"OTIDES", {""}}, {"STOCHP", {""}},
          {"SYSODEF", {"0"}}, {"SYSOUT", {"LOWDYN.OUT"}}, {"ERRMRG", {"0"}}, {"SYSERR", {"LOWDYN.ERR"}},
          {"RESIDU", {"RESIDU.RES"}}, {"RESPPD", {"RESPPD.RES"}}, {"SATTYP", {"LEO"}}, {"BOOK_VANTREL", {"0"}},
          {"EPHORB", {"ORBIT_DET(ANGLES)"}}, {"TABSP3", {"SP3"}}, {"SATNUM", {"1"}}, {"EOP_PA", {"CORRECT"}},
          {"UPPER_N", {"0"}}, {"UPPER_M", {"0"}}, {"POT_EST", {"0"}}, {"POT_IND", {"0"}}, {"SUNGRAV", {"0"}},
          {"MOONGRAV", {"0"}}, {"TIDES", {"0"}}, {"GENREL", {"0"}}, {"NGR_ACC", {"0"}}, {"RPR0", {"0"}},
          {"ROCKIV", {"0"}}, {"AIRDRAG", {"0"}}, {"ALBEDO", {"0"}}, {"DRAG_AM_RATIO", {"0"}},
          {"DRAG_COEFF_C", {"0"}}, {"DRAG_SOLAR", {"150"}}, {"DRAG_MAG", {"10"}}, {"RPR_AM_RATIO", {"0"}},
          {"RPR_COEFF_C", {"0"}}, {"INTEGRATION_ORDER", {"12"}}, {"INITIAL_STEP", {"120"}}, {"ITER_STEP", {"3"}},
          {"MAXVEL", {"1D-9"}}, {"INTEGRATION_ORDER_VAR", {"8"}}, {"STEP_VAR", {"1"}}, {"RMS_APRIORI", {"1"}},
          {"NUM_ITER_ODET", {std::to_string(iterations)}}, {"NEW_ARC_GAP", {"1440"}}, {"NEW_ARC_AFTER", {"1440"}},
          {"OFF_ACC", {"0"}}, {"SCL_ACC", {"0"}}, {"ESTDRAG", {"0"}}, {"SC_DIRRAD", {"0"}}, {"SCREEN_OBS", {"0"}},
          {"OFFSET_ESTIMATE", {"0"}}, {"NEW_OFFSET_GAP", {"0"}}, {"RSW_DYX", {"RSW"}}, {"R_D", {"0"}},
          {"S_Y", {"0"}}, {"W_X", {"0"}}, {"R_D_SINCOS", {"0"}}, {"S_Y_SINCOS", {"0"}}, {"W_X_SINCOS", {"0"}},
          {"STOPUL", {"0"}}, {"STOCH_MAN", {"0"}}, {"CREATE_STD", {"0"}}, {"CREATE_EPHFILE", {"0"}},
          {"CREATE_TABOUT", {"0"}}};
}

// The orbit block of the last solution in the program output ALL: the elements and
// the dynamical parameters with their sigmas, up to the correlations; empty when none.
inline std::string orbitBlock(const std::string& all) {
  const std::size_t at = all.rfind(" OSCULATING ELEMENTS AND THEIR RMS ERRORS");
  return at == std::string::npos ? std::string() : all.substr(at, all.find(" CORRELATION BETWEEN", at) - at);
}

// The value after LABEL in the listing block BLOCK (its last occurrence).
inline double listed(const std::string& block, const char* label) {
  const std::size_t at = block.rfind(label);
  return at == std::string::npos ? NAN : std::strtod(block.c_str() + at + std::string(label).size(), nullptr);
}

// The inertial position X (m) at the osculation epoch of the osculating elements the
// listing block BLOCK gives.
inline void listedPosition(const std::string& block, double x[3]) {
  const double deg = M_PI / 180.0;
  const double a = listed(block, " SEMIMAJOR AXIS   ="), e = listed(block, " ECCENTRICITY     =");
  const double i = listed(block, " INCLINATION      =") * deg, node = listed(block, " R.A. OF NODE     =") * deg,
               w = listed(block, " ARG OF PERIGEE   =") * deg, u = listed(block, " ARG OF LAT AT T0 =") * deg;
  const double v = u - w, r = a * (1 - e * e) / (1 + e * std::cos(v));
  x[0] = r * (std::cos(node) * std::cos(u) - std::sin(node) * std::sin(u) * std::cos(i));
  x[1] = r * (std::sin(node) * std::cos(u) + std::cos(node) * std::sin(u) * std::cos(i));
  x[2] = r * std::sin(u) * std::sin(i);
}

}  // namespace anglefit
