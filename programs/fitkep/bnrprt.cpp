#include "bnrprt.h"

#include <cmath>

#include "files.h"
#include "fitkepio.h"
#include "fitkepres.h"
#include "kepconv.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

void BNRPRT(const std::string& TITLE, const FitkepObservations& OBS, int ISYS, double TREF, double GM, double C,
            double A, double E, double& XI, double& XNODE, double& PER, double TPER, int NB,
            const std::vector<double>& BARG, const std::vector<std::array<double, 3>>& BVAL) {
  const double twoPi = 6.283185307179586476925, pi = twoPi / 2.0;
  double AQ = A;
  char label = 'A';
  if (E > 0.99 && E < 1.01) {
    if (E == 1.0) label = 'P';
    else AQ = std::fabs(1.0 - E) * A;
  }
  // A hyperbola's semi-major axis is listed negative (a = p / (1 - e^2)).
  if (label == 'A' && E >= 1.01) AQ = -A;
  if (XI < 0.0) XI += twoPi;
  if (XNODE < 0.0) XNODE += twoPi;
  if (PER < 0.0) PER += twoPi;
  const int lu = UNITNR.LUOUT;
  fitkepWrite(lu, "(//A80/' ',76('-'))", {TITLE});
  fitkepWrite(lu, "(//'    RESIDUALS IN ARCSECONDS              ELEMENTS'/"
                  "'    -----------------------              --------'/'     I      RA        DE'/)");
  const double deg = 180.0 / pi;
  for (int i = 0; i < OBS.NOBS; ++i) {
    const double tau = OBS.T[i] - TREF;
    double tp = tau, x[3] = {0, 0, 0}, d = 0.0;
    for (int pass = 0; pass < 3; ++pass) {
      double v[3];
      KEPRV(GM, ISYS, A, E, XI, XNODE, PER, TPER, tp, x, v);
      for (int k = 0; k < 3; ++k) x[k] -= OBS.OBSPOS[i][k];
      d = norm(x);
      tp = tau - d / C;
    }
    const double ra = std::atan2(x[1], x[0]), de = std::asin(x[2] / d);
    double dra = OBS.RADE[i][0] - ra;
    if (dra > pi) dra -= twoPi;
    if (dra < -pi) dra += twoPi;
    const double dde = OBS.RADE[i][1] - de;
    // The element beside rows 1 to 6: its field layout and values.
    std::string tail = ")";
    fmt::Values v{i + 1, dra * 206264.8 * std::cos(de), dde * 206264.8, std::string(1, OBS.MARK[i])};
    switch (i + 1) {
      case 1:
        tail = std::fabs(AQ) < 200.0 ? ",A1,'    = ',F12.6)" : ",A1,'    = ',F12.1)";
        v.add(std::string(1, label));
        v.add(AQ);
        break;
      case 2: tail = ",'E    = ',F12.6)", v.add(E); break;
      case 3: tail = ",'I    = ',F12.6)", v.add(XI * deg); break;
      case 4: tail = ",'NODE = ',F12.6)", v.add(XNODE * deg); break;
      case 5: tail = ",'PER  = ',F12.6)", v.add(PER * deg); break;
      case 6:
        tail = std::fabs(AQ) < 200.0 ? ",'TPER = ',F12.6)" : ",'TPER = ',F12.3)";
        v.add(TPER + TREF);
        break;
      default: break;
    }
    fitkepWrite(lu, "(1X,I5,2F10.2,2X,A1,2X" + tail, v);
  }
  const int lf = fitkepOpenResult("B_FUNC", "BNRPRT");
  fitkepWrite(lf, "(//' TABLE OF B-VALUES'/' -----------------'/)");
  const bool km = NB > 0 && BARG[NB - 1] > 10000.0;
  const bool logs = NB > 0 && BVAL[0][2] > 0.0;
  for (int k = 0; k < NB; ++k) {
    const double b = logs && BVAL[k][0] > 0.0 ? std::log10(BVAL[k][0]) : BVAL[k][0];
    fitkepWrite(lf, "(1X,I4,F20.6,3D17.6)", {k + 1, km ? BARG[k] / 1000.0 : BARG[k], b, BVAL[k][1], BVAL[k][2]});
  }
  closeUnit(lf);
}

}  // namespace tl
