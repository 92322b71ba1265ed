// SETNOR's result listings of the last iteration: the elements, dynamical parameters,
// gravity-field coefficients, offsets, pulses (also on the pulse file) and the
// correlations of the arc's solution.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "constants.h"
#include "files.h"
#include "fmt.h"
#include "setnor.h"
#include "setnorparts.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

using namespace setnorparts;

namespace {

// X in 11 columns: F11.7, or the most decimals that fit.
std::string fixed11(double x) {
  for (int d = 7; d >= 0; --d) {
    const std::string t = fmt::write("(F11." + std::to_string(d) + ")", {x});
    if (t.find('*') == std::string::npos) return t;
  }
  return fmt::write("(E11.4)", {x});
}

}  // namespace

std::string coefficientValues(double apriori, double dx, double sigma, const char* notEstimated) {
  std::string t = " " + fixed11(apriori * 1e6);
  if (notEstimated) return t + "   NOT ESTIMATED: " + notEstimated;
  for (double x : {dx, apriori + dx, sigma}) t += "   " + fixed11(x * 1e6);
  return t;
}

namespace {

// The text that replaces the standard deviation of parameter I the solution S did
// not determine: "   NOT ESTIMATED: " and the reason.
std::string notEstimatedText(const SetnorSolution& s, int i) {
  return std::string("   NOT ESTIMATED: ") + s.notDetermined(i);
}

}  // namespace

namespace {

// The angle X (radians) in degrees in [0, 360), as the listing's seven decimals show
// it: a value that would be listed as 360.0000000 is listed as 0.
double listedDegrees(double x) {
  double d = std::fmod(x * 180.0 / 3.14159265358979323846, 360.0);
  if (d < 0.0) d += 360.0;
  return d >= 360.0 - 0.5e-7 ? 0.0 : d;
}

}  // namespace

// The osculating elements of the arc's solution and their RMS errors (a in m, the
// period in minutes, angles in degrees: node, perigee and argument of latitude in
// [0, 360)) on LUOUT.  The osculation epoch (GPS time) with eleven decimals, below a
// microsecond, so that the elements can be taken up at the epoch they belong to.
// The orbit is listed with e >= 0 and an inclination in [0, 180] degrees: a negative
// eccentricity is listed positive with the perigee turned by 180 degrees, a negative
// inclination positive with the node, the perigee and the argument of latitude
// turned by 180 degrees (the same orbit).  An element the solution does not determine
// is listed with the reason instead of a standard deviation.
void Setnor::listElements(const SetnorArc& arc) const {
  const double deg = 180.0 / PI;
  const double a = sol_.elenew[0];
  double e = sol_.elenew[1], incl = sol_.elenew[2], node = sol_.elenew[3], per = sol_.elenew[4],
         u = sol_.u0 + sol_.improvement(6);
  if (e < 0) {
    e = -e;
    per += PI;
  }
  if (incl < 0) {
    incl = -incl;
    node += PI;
    per += PI;
    u += PI;
  }
  put(UNITNR.LUOUT,
      "(//' OSCULATING ELEMENTS AND THEIR RMS ERRORS'/' ',51('*')/' OSCULATION EPOCH =',F18.11,' MJD (GPS TIME)')",
      {arc.tosc});
  const double sig[6] = {sol_.sigma(1), sol_.sigma(2), sol_.sigma(3), sol_.sigma(4), sol_.sigma(5), sol_.sigma(6)};
  // Why element I (1-based) is not determined, or null when it is: the perigee of an
  // eccentricity below 3 standard deviations, the node (with the perigee and the
  // argument of latitude counted from it) of an inclination within 3 of 0 or 180
  // degrees, an angle whose standard deviation exceeds a radian, a regularised one.
  const bool circular = !(e >= 3 * sig[1]), equatorial = !(std::min(incl, PI - incl) >= 3 * sig[2]);
  auto reason = [&](int i) -> const char* {
    if (!sol_.determined(i)) return "NOT DETERMINED (MATRIX REGULARIZED)";
    if (i == 5 && circular) return "NOT DETERMINED: NO PERIGEE, ECCENTRICITY NOT DISTINGUISHABLE FROM 0";
    if (i >= 4 && equatorial) return "NOT DETERMINED: NO NODE, INCLINATION NOT DISTINGUISHABLE FROM 0 OR 180 DEG";
    if (i >= 4 && !(sig[i - 1] <= 1.0)) return "NOT DETERMINED: STANDARD DEVIATION ABOVE 1 RADIAN";
    return nullptr;
  };
  auto line = [&](int i, const char* label, const std::string& value, const char* unit, const std::string& sigma) {
    const char* why = reason(i);
    writeLine(UNITNR.LUOUT, std::string(" ") + label + " =" + value + unit +
                                (why ? std::string("   ") + why : std::string("+-") + sigma));
  };
  line(1, "SEMIMAJOR AXIS  ", fmt::write("(F14.3)", {a}), " M   ", fmt::write("(F12.3,' M')", {sig[0]}));
  writeLine(UNITNR.LUOUT, fmt::write("(' REV. PERIOD U    =',F14.3,' MIN')",
                                     {2 * PI / std::sqrt(CONSTS.GM / (a * a * a)) / 60.0}));
  line(2, "ECCENTRICITY    ", fmt::write("(F14.10)", {e}), " --- ", fmt::write("(F12.10)", {sig[1]}));
  line(3, "INCLINATION     ", fmt::write("(F14.7)", {incl * deg}), " DEG ", fmt::write("(F12.9)", {sig[2] * deg}));
  line(4, "R.A. OF NODE    ", fmt::write("(F14.7)", {listedDegrees(node)}), " DEG ", fmt::write("(F12.9)", {sig[3] * deg}));
  line(5, "ARG OF PERIGEE  ", fmt::write("(F14.7)", {listedDegrees(per)}), " DEG ", fmt::write("(F12.9)", {sig[4] * deg}));
  line(6, "ARG OF LAT AT T0", fmt::write("(F14.7)", {listedDegrees(u)}), " DEG ", fmt::write("(F12.9)", {sig[5] * deg}));
  put(UNITNR.LUOUT, "(' ',51('*'))");
}

// The dynamical parameters on LUOUT: the empirical accelerations (m/s**2) by
// component and kind, then the scale factors and accelerometer parameters, each
// with its standard deviation or the reason it was not estimated.
void Setnor::listDynamical(const SetnorArc& arc) const {
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar00 = sol_.npar00;
  const int lu = UNITNR.LUOUT;
  const ForceValues* f = arc.forces;
  const int decomposition = f ? f->decomposition : 1;
  static const char* labels[2][9] = {{"R0", "S0", "W0", "RC", "SC", "WC", "RS", "SS", "WS"},
                                     {"D0", "Y0", "X0", "DC", "YC", "XC", "DS", "YS", "XS"}};
  const std::string star = "(' ',56('*'))";
  if (decomposition != 0 && arc.ndyn >= 1) {
    put(lu, "(//' NUMBER OF DYNAMICAL PARAMETERS   :',I3/' DECOMPOSITION TYPE (1=RSW, 2=DYX):',I3/' ',56('*'))",
        {arc.ndyn, decomposition});
    for (int comp = 1; comp <= 3; ++comp)
      for (int kind = 1; kind <= 3; ++kind)
        for (int i = 7; i <= npar00; ++i) {
          const int t = pd[static_cast<std::size_t>(i - 1)][3];
          if (t < 7 || t > 15 || t - 3 * ((t - 1) / 3) != comp || (t - 7) / 3 + 1 != kind) continue;
          const double value = f ? f->empacc[comp - 1][kind - 1] : sol_.improvement(i);
          const std::string label = labels[decomposition == 1 ? 0 : 1][(kind - 1) * 3 + comp - 1];
          if (sol_.determined(i))
            put(lu, "(' PARAMETER = ',A2,' VALUE =',D12.6,' +-',D12.6,' M/S**2')", {label, value, sol_.sigma(i)});
          else
            put(lu, "(' PARAMETER = ',A2,' VALUE =',D12.6,' M/S**2',A)", {label, value, notEstimatedText(sol_, i)});
        }
    put(lu, star);
  }
  for (int i = 7; i <= npar00; ++i) {
    const int t = pd[static_cast<std::size_t>(i - 1)][3];
    // The name in the layout's 16 columns after " PARAMETER = ", and the value.
    std::string name;
    double value = 0;
    if (t == 19) {
      name = "DRP ";
      value = f ? f->scldrp : sol_.improvement(i);
    } else if (t == 27) {
      name = "EA ";
      value = f ? f->sclalb : sol_.improvement(i);
    } else if (t == 20) {
      name = "AD ";
      value = f ? f->scldrg : sol_.improvement(i);
    } else if (t >= 21 && t <= 23) {
      name = fmt::write("('AO',I2,' ')", {t - 20});
      value = f ? f->accoff[t - 21] : 0.0;
    } else if (t >= 24 && t <= 26) {
      name = fmt::write("('AC',I2,' ')", {t - 23});
      value = f ? f->accscl[t - 24] : 0.0;
    } else {
      continue;
    }
    // A parameter the normal equations did not determine keeps its value and is named
    // as not estimated, with the reason, instead of a standard deviation of 0.
    if (sol_.determined(i))
      put(lu, "(' PARAMETER = ',A,' VALUE =',D12.6,' +-',D12.6)", {name, value, sol_.sigma(i)});
    else
      put(lu, "(' PARAMETER = ',A,' VALUE =',D12.6,A)", {name, value, notEstimatedText(sol_, i)});
    if (t < 24 || t == 26) put(lu, star);
  }
}

// The arc's gravity-field coefficients on LUOUT (when coefficients are stacked):
// listed, not changed; times 1e6 the a-priori value, improvement, value and RMS.
void Setnor::listCoefficients(const SetnorArc& arc) const {
  if (arc.ipotco == 0) return;
  const std::vector<ParDesc>& pd = *arc.pardsc;
  bool first = true;
  for (int i = 1; i <= sol_.npar; ++i) {
    const ParDesc& d = pd[static_cast<std::size_t>(i - 1)];
    if (!isCoefficient(d)) continue;
    if (first) {
      first = false;
      put(UNITNR.LUOUT,
          "(//' GEOPOTENTIAL COEFFICIENTS'/' *************************'/' SAT  COS/SIN  DEG  ORD   APRIORI*10^6  ',"
          "'IMPROVE*10^6  VALUE*10^6    RMS*10^6'/)");
    }
    const double apriori = aprioriCoefficient(arc.field, d);
    put(UNITNR.LUOUT, "(1X,I3,2X,A,I3,2X,I3,A)",
        {d[2], d[3] == 16 ? "COS-TERM " : "SIN-TERM ", d[4], d[6],
         coefficientValues(apriori, sol_.improvement(i), sol_.sigma(i),
                           sol_.determined(i) ? nullptr : "NOT DETERMINED BY THE ARC")});
  }
}

// The position offsets on LUOUT: per offset its last epoch (MJD), the three
// coordinates (m) with their RMS and the number of epochs it covers.
void Setnor::listOffsets(const SetnorArc& arc) const {
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar = sol_.npar;
  const int lu = UNITNR.LUOUT;
  int noff = 0;
  for (const auto& d : pd)
    if (d[0] == 4) noff = std::max(noff, d[6]);
  for (int k = 1; k <= noff; ++k) {
    if (k == 1)
      put(lu,
          "(//' OFFSET PARAMETERS'/' *****************'/'   NR   EPOCH       COORX (m) RMS','    COORY (m) RMS    "
          "COORZ (m) RMS   #EPOCHS'/)");
    double val[3] = {0, 0, 0}, sg[3] = {0, 0, 0};
    int lastObs = 0, count = 0, index[3] = {0, 0, 0};
    for (int i = 1; i <= npar; ++i) {
      const ParDesc& d = pd[static_cast<std::size_t>(i - 1)];
      if (d[0] != 4 || d[6] != k) continue;
      val[d[2] - 1] = offsets_[static_cast<std::size_t>(k - 1)][d[2] - 1];
      sg[d[2] - 1] = sol_.sigma(i);
      index[d[2] - 1] = i;
      lastObs = d[4];
      count = d[4] - d[3] + 1;
    }
    // An offset the normal equations did not determine (a segment of position
    // differences only, which no offset changes) keeps its value; its RMS column reads
    // "---" and a line below names it as not estimated, with the reason.
    std::string row = fmt::write("(I5,F14.6)", {k, lastObs > 0 ? arc.tobsa[lastObs - 1] : 0.0});
    for (int c = 0; c < 3; ++c)
      row += fmt::write("(F9.3)", {val[c]}) +
             (index[c] == 0 || sol_.determined(index[c]) ? fmt::write("(F8.3)", {sg[c]}) : std::string("     ---"));
    put(lu, "(A,I6)", {row, count});
    for (int c = 0; c < 3; ++c)
      if (index[c] > 0 && !sol_.determined(index[c]))
        put(lu, "(19X,A,A)",
            {std::string(c == 0 ? "COORX" : c == 1 ? "COORY" : "COORZ"), notEstimatedText(sol_, index[c])});
  }
}

// The stochastic pulses on LUOUT (epoch, direction, size and RMS in m/s, the
// improvement), written also to the pulse file; then the empty record that closes
// the block.
void Setnor::listPulses(const SetnorArc& arc) {
  if (arc.npulse <= 0) return;
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int lu = UNITNR.LUOUT;
  put(lu,
      "(//' NUMBER OF STOCHASTIC PULSES:',I4/' ********************************'//'    EPOCH     TYPE     "
      "SIZE(M/S)    RMS(M/S)'/' -------------------------------------------')",
      {arc.npulse});
  for (int i = 1; i <= sol_.npar; ++i) {
    const ParDesc& d = pd[static_cast<std::size_t>(i - 1)];
    if (!isPulse(d)) continue;
    if (sol_.determined(i))
      put(lu, "(F13.6,2X,A1,4X,3D12.5)",
          {arc.pulepo[d[4] - 1], std::string(1, "RSW"[d[3] - 101]), arc.pulval[d[4] - 1], sol_.sigma(i),
           pulseDx_[static_cast<std::size_t>(i - 1)]});
    else
      put(lu, "(F13.6,2X,A1,4X,D12.5,A)",
          {arc.pulepo[d[4] - 1], std::string(1, "RSW"[d[3] - 101]), arc.pulval[d[4] - 1], notEstimatedText(sol_, i)});
  }
  writePulses(arc, pulseDx_);
  writeLine(lu, "");
}

// The correlations of all parameters from the inverse normal matrix on LUOUT (9.99
// where a variance is not positive).
void Setnor::listCorrelations() const {
  const int npar = sol_.npar;
  const int lu = UNITNR.LUOUT;
  put(lu, "(//' CORRELATION BETWEEN PARAMETERS'/' ******************************'/)");
  std::vector<int> numbers(static_cast<std::size_t>(npar));
  for (int i = 1; i <= npar; ++i) numbers[static_cast<std::size_t>(i - 1)] = i;
  put(lu, "(100(3X,20I5/))", {numbers});
  for (int i = 1; i <= npar; ++i) {
    fmt::Values v(i);
    const double qi = P(sol_.anor, i, i);
    for (int j = 1; j <= i; ++j) {
      const double qj = P(sol_.anor, j, j);
      v.add(qi > 0 && qj > 0 ? P(sol_.anor, i, j) / std::sqrt(qi * qj) : 9.99);
    }
    put(lu, "(' I=',I4,20F5.2/100(7X,20F5.2/))", v);
  }
}

void Setnor::listings(const SetnorArc& arc) {
  listElements(arc);
  listDynamical(arc);
  listCoefficients(arc);
  listOffsets(arc);
  listPulses(arc);
  listCorrelations();
}

void Setnor::writePulses(const SetnorArc& arc, const std::vector<double>& dx) {
  (void)dx;
  if (!pulseFileOpen_ || !unitOpen(UNITNR.LUPGM)) return;
  const std::string fill = "     .         ";
  for (const auto& d : *arc.pardsc) {
    if (!isPulse(d)) continue;
    const int k = d[4];
    const double e = arc.pulepo[k - 1], g = arc.pularg ? arc.pularg[k - 1] : 0.0, v = arc.pulval[k - 1];
    const int svn = d[2];
    if (d[3] == 101) put(UNITNR.LUPGM, "(F20.7,F12.4,D15.6,2A15,I5)", {e, g, v, fill, fill, svn});
    if (d[3] == 102) put(UNITNR.LUPGM, "(F20.7,F12.4,A15,D15.6,A15,I5)", {e, g, fill, v, fill, svn});
    if (d[3] == 103) put(UNITNR.LUPGM, "(F20.7,F12.4,2A15,D15.6,I5)", {e, g, fill, fill, v, svn});
  }
}

}  // namespace tl
