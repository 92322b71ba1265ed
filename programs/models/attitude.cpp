// Attitude of a low satellite and on-board sensor offsets.
#include "attitude.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "calendar.h"
#include "constants.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "keys.h"
#include "satinfo.h"
#include "sunmoon.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"
#include "vecmat.h"

namespace tl {

ReadattState& ReadattState::instance() {
  static ReadattState state;
  return state;
}

AttitudeState& AttitudeState::instance() {
  static AttitudeState state;
  return state;
}

namespace {

std::string f15(double x) { return fmt::write("(F15.7)", {x}); }

[[noreturn]] void readFailure(int unit, const std::string& line) {
  FilePlace p = placeOnUnit(unit);
  p.keyword = "ATTIT";
  p.text = line;
  p.withText = true;
  fileFault(" *** I/O ERROR: BAD RECORD", p);
  closeUnit(unit);
  EXITRC(2);
}

// Reads the attitude file named under ATTIT into the saved data.
void readAttitudeFile(ReadattState& st) {
  std::string name;
  int irc = 0;
  GTFLNA(0, "ATTIT", name, irc);
  if (irc != 0 || name.empty()) return;
  const int lu = UNITNR.LU999;
  int ios = 0;
  OPNFIL(lu, name, "OLD", "FORMATTED", "READONLY", "", ios);
  OPNERR(UNITNR.LUERR, lu, ios, name, "READATT");

  // Counting pass.
  std::string line = RDLINE(lu, 0);
  std::size_t count = 0;
  if (line != "EOF" && !line.empty() && line[0] == '%') {
    st.variant = 2;
    st.refEpoch = 0.0;
    for (line = RDLINE(lu, 0); line != "EOF"; line = RDLINE(lu, 0))
      if (line.compare(0, 3, "att") == 0) ++count;
  } else {
    st.variant = 1;
    if (line != "EOF" && fmt::read("(F7.0)", line, {&st.refEpoch}) != 0) readFailure(lu, line);
    if (line != "EOF")
      for (line = RDLINE(lu, 0); line != "EOF"; line = RDLINE(lu, 0)) ++count;
  }

  FileUnits::instance().rewind(lu);
  try {
    st.epoSeq.assign(count, 0.0);
  } catch (const std::bad_alloc&) {
    ALCERR(1, "epoSeq", {static_cast<long>(count)}, "readatt");
  }
  try {
    st.attmat.assign(9 * count, 0.0);
  } catch (const std::bad_alloc&) {
    ALCERR(1, "attmat", {3, 3, static_cast<long>(count)}, "readatt");
  }

  std::size_t r = 0;
  line = RDLINE(lu, 0);  // reference epoch or '%' line
  if (st.variant == 1) {
    for (line = RDLINE(lu, 0); line != "EOF" && r < count; line = RDLINE(lu, 0), ++r) {
      double v[10];
      if (fmt::read("(10F18.14)", line,
                    {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9]}) != 0)
        readFailure(lu, line);
      st.epoSeq[r] = v[0];
      for (int e = 0; e < 9; ++e) st.attmat[9 * r + e] = v[1 + e];  // row by row
    }
  } else {
    bool haveEpoch = false;
    double epoch = 0.0;
    for (line = RDLINE(lu, 0); line != "EOF" && r < count; line = RDLINE(lu, 0)) {
      if (line.compare(0, 3, "tim") == 0) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0;
        double s = 0.0;
        if (fmt::read("(4X,I4,4(1X,I2),1X,F10.7)", line, {&y, &mo, &d, &h, &mi, &s}) != 0)
          readFailure(lu, line);
        epoch = DATMJD(y, mo, d + h / 24.0 + mi / 1440.0 + s / 86400.0);
        haveEpoch = true;
      } else if (line.compare(0, 3, "att") == 0) {
        double q[4];
        if (fmt::read("(8X,4(1X,F13.10))", line, {&q[0], &q[1], &q[2], &q[3]}) != 0)
          readFailure(lu, line);
        if (!haveEpoch) readFailure(lu, line);  // a quaternion without an epoch line before it
        double a[3][3];
        QUAMAT(q, a);
        st.epoSeq[r] = epoch;
        for (int i = 0; i < 3; ++i)
          for (int k = 0; k < 3; ++k) st.attmat[9 * r + 3 * i + k] = a[i][k];
        ++r;
      }
    }
  }
  closeUnit(lu);

  // The lookup relies on increasing epochs.
  for (std::size_t i = 1; i < count; ++i) {
    if (!(st.epoSeq[i] > st.epoSeq[i - 1])) {
      FilePlace p;
      p.file = name;
      p.field = "EPOCH OF RECORD " + std::to_string(i + 1) + " NOT AFTER THE EPOCH OF RECORD " + std::to_string(i);
      fileFault("*** SR readatt: Epochs in the attitude file do not increase", p);
      EXITRC(2);
    }
  }
  st.haveFile = true;
}

void recordMatrix(const ReadattState& st, std::size_t r, double a[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) a[i][k] = st.attmat[9 * r + 3 * i + k];
}

// Finds the interval i with epoSeq[i] <= t < epoSeq[i+1], starting at the saved one.
// The caller has made sure that t lies in [epoSeq[0], epoSeq[n-1]).
int findInterval(ReadattState& st, double t) {
  const int n = static_cast<int>(st.epoSeq.size());
  int i = std::min(std::max(st.interval, 0), n - 2);
  if (t >= st.epoSeq[i]) {
    while (i < n - 2 && t >= st.epoSeq[i + 1]) ++i;
  } else {
    while (i > 0 && t < st.epoSeq[i]) --i;
  }
  st.interval = i;
  return i;
}

void noData(double epoch) {
  writeLine(UNITNR.LUERR, "*** SR readatt: No attitude data found for the requested epoch: " + f15(epoch));
}

void orient(int ORIENT, const double m[3][3], double A[3][3]) {
  if (ORIENT == 0) {
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) A[i][k] = m[i][k];
  } else if (ORIENT == 1) {
    for (int i = 0; i < 3; ++i) {
      A[i][0] = -m[i][2];
      A[i][1] = m[i][0];
      A[i][2] = -m[i][1];
    }
  }
}

}  // namespace

void READATT(int MODE, int ORIENT, double& EPOCH, double A[3][3], int& IRC) {
  ReadattState& st = ReadattState::instance();
  if (st.first) {
    st.first = false;
    st.interval = 0;
    readAttitudeFile(st);
  }
  IRC = 0;
  if (!st.haveFile) {
    IRC = 2;
    return;
  }
  const int n = static_cast<int>(st.epoSeq.size());
  double t = (st.variant == 2) ? EPOCH : EPOCH - st.refEpoch;
  int used = -1;
  double m[3][3];

  if (MODE == 0) {
    const int lu = UNITNR.LUERR;
    if (n == 0) {
      noData(EPOCH);
      IRC = 2;
      return;
    }
    if (t < st.epoSeq[0]) {
      writeLine(lu, "*** SR readatt: The requested epoch is out of the table. ");
      writeLine(lu, "                Requested epoch:      " + f15(EPOCH));
      writeLine(lu, "                First epoch in table: " + f15(st.refEpoch + st.epoSeq[0]));
      used = 0;
      IRC = 1;
      st.interval = 0;
    } else if (t >= st.epoSeq[n - 1]) {
      writeLine(lu, "*** SR readatt: The requested epoch is out of the table. ");
      writeLine(lu, "                Requested epoch:     " + f15(EPOCH));
      writeLine(lu, "                Last epoch in table: " + f15(st.refEpoch + st.epoSeq[n - 1]));
      used = n - 1;
      IRC = 1;
      st.interval = 0;
    } else {
      const int i = findInterval(st, t);
      used = (st.epoSeq[i + 1] - t <= t - st.epoSeq[i]) ? i + 1 : i;
    }
    recordMatrix(st, used, m);
  } else if (MODE == 1) {
    const double ref = st.refEpoch;
    t += std::nextafter(ref, std::numeric_limits<double>::infinity()) - ref;
    if (n < 2 || t < st.epoSeq[0] || t >= st.epoSeq[n - 1]) {
      noData(EPOCH);
      IRC = 2;
      st.interval = 0;
      return;
    }
    used = findInterval(st, t) + 1;
    recordMatrix(st, used, m);
  } else {
    if (n < 2 || t < st.epoSeq[0] || t >= st.epoSeq[n - 1]) {
      noData(EPOCH);
      IRC = 2;
      st.interval = 0;
      return;
    }
    const int i = findInterval(st, t);
    const double f = (t - st.epoSeq[i]) / (st.epoSeq[i + 1] - st.epoSeq[i]);
    double m0[3][3], m1[3][3];
    recordMatrix(st, i, m0);
    recordMatrix(st, i + 1, m1);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) m[r][k] = m0[r][k] + f * (m1[r][k] - m0[r][k]);
    orient(ORIENT, m, A);
    return;
  }
  EPOCH = st.refEpoch + st.epoSeq[used];
  orient(ORIENT, m, A);
}

void QUAMAT(const double Q[4], double A[3][3]) {
  const double q1 = Q[0], q2 = Q[1], q3 = Q[2], q4 = Q[3];
  const double n2 = q1 * q1 + q2 * q2 + q3 * q3 + q4 * q4;
  if (std::fabs(q1) > 1.0 || std::fabs(q2) > 1.0 || std::fabs(q3) > 1.0 || std::fabs(q4) > 1.0 ||
      n2 == 0.0) {
    const int lu = UNITNR.LUERR;
    writeLine(lu, n2 == 0.0 ? "SR QUAMAT: *** THE QUATERNION IS ZERO: "
                            : "SR QUAMAT: *** ONE OF THE QUATERNIONS HAS A VALUE > +-1: ");
    for (int i = 0; i < 4; ++i) writeLine(lu, fmt::write("(F13.10)", {Q[i]}));
    EXITRC(2);
  }
  A[0][0] = (q4 * q4 + q1 * q1 - q2 * q2 - q3 * q3) / n2;
  A[0][1] = 2.0 * (q1 * q2 - q3 * q4) / n2;
  A[0][2] = 2.0 * (q1 * q3 + q2 * q4) / n2;
  A[1][0] = 2.0 * (q1 * q2 + q3 * q4) / n2;
  A[1][1] = (q4 * q4 - q1 * q1 + q2 * q2 - q3 * q3) / n2;
  A[1][2] = 2.0 * (q2 * q3 - q1 * q4) / n2;
  A[2][0] = 2.0 * (q1 * q3 - q2 * q4) / n2;
  A[2][1] = 2.0 * (q2 * q3 + q1 * q4) / n2;
  A[2][2] = (q4 * q4 - q1 * q1 - q2 * q2 + q3 * q3) / n2;
}

namespace {

// A unit vector perpendicular to the unit vector U (for degenerate geometries).
void perpendicular(const double u[3], double p[3]) {
  // Cross U with the coordinate axis least aligned with it.
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(u[i]) < std::fabs(u[k])) k = i;
  double e[3] = {0.0, 0.0, 0.0};
  e[k] = 1.0;
  CROSS3(u, e, p);
  const double n = norm(p);
  for (int i = 0; i < 3; ++i) p[i] /= n;
}

// X / |X| into U; FALLBACK when X is zero.
void unit(const double x[3], const double fallback[3], double u[3]) {
  const double n = norm(x);
  for (int i = 0; i < 3; ++i) u[i] = (n > 0.0) ? x[i] / n : fallback[i];
}

// The component of X perpendicular to the unit vector R, normalised; a vector
// perpendicular to R when X has no such component (X along R, or zero).
void perpendicularPart(const double x[3], const double r[3], double u[3]) {
  const double d = dot(r, x);
  double a[3] = {x[0] - d * r[0], x[1] - d * r[1], x[2] - d * r[2]};
  const double n = norm(a);
  if (n > 1e-12 * norm(x) && n > 0.0) {
    for (int i = 0; i < 3; ++i) u[i] = a[i] / n;
  } else {
    perpendicular(r, u);
  }
}

double clampUnit(double x) { return std::max(-1.0, std::min(x, 1.0)); }

void setColumns(const double c1[3], const double c2[3], const double c3[3], double A[3][3]) {
  for (int i = 0; i < 3; ++i) {
    A[i][0] = c1[i];
    A[i][1] = c2[i];
    A[i][2] = c3[i];
  }
}

// Radial unit vector, along-track unit vector in the orbital plane and orbit normal.
void orbitalFrame(const double r[3], const double v[3], double rh[3], double ah[3], double hh[3]) {
  static const double zAxis[3] = {0.0, 0.0, 1.0};
  unit(r, zAxis, rh);
  perpendicularPart(v, rh, ah);
  CROSS3(rh, ah, hh);
}

[[noreturn]] void noModel(int flag) {
  const int lu = UNITNR.LUERR;
  writeLine(lu, "");
  writeLine(lu, "*** SR ATTITUDE: No attitude model for the requested flag:" + fmt::write("(I6)", {flag}));
  EXITRC(2);
}

void modelAttitude(int flag, double beta0, double epoch, const double state[6], double A[3][3]) {
  const double pi = CONSTS.PI;
  const double* r = state;
  const double* v = state + 3;
  double sun[4] = {0.0, 0.0, 0.0, 0.0};
  if (flag == 3 || flag == 4) SUNPOS(2, 2.0, epoch + 51.184 / 86400.0, sun);

  if (flag == 1 || flag == 3) {
    double rh[3], ah[3], hh[3];
    orbitalFrame(r, v, rh, ah, hh);
    double psi = 0.0;
    if (flag == 3) {
      const double sd = sun[3];
      const double beta = std::asin(clampUnit(dot(hh, sun) / sd));
      if (beta > beta0) {
        const double rn = norm(r), vn = norm(v);
        double rxv[3];
        CROSS3(r, v, rxv);
        const double rv = rn * vn;
        const double cosg = rv > 0.0 ? dot(r, v) / rv : 0.0;
        const double cr = rn > 0.0 ? dot(sun, r) / (sd * rn) : 0.0;
        const double cv = vn > 0.0 ? dot(sun, v) / (sd * vn) : 0.0;
        const double hs = rv > 0.0 ? dot(sun, rxv) / (sd * rv) : 0.0;
        const double den = 1.0 - hs * hs;
        // Sun along the orbit normal: beta is 90 degrees and Q drops out.
        const double q = den > 1e-15 ? (cv - cr * cosg) / den : 0.0;
        psi = pi / 2.0 + (pi / 2.0 - beta) * q;
      }
    }
    const double c = std::cos(psi), s = std::sin(psi);
    double c1[3], c2[3], c3[3];
    for (int i = 0; i < 3; ++i) {
      c1[i] = c * ah[i] - s * hh[i];
      c2[i] = -s * ah[i] - c * hh[i];
      c3[i] = -rh[i];
    }
    setColumns(c1, c2, c3, A);
  } else if (flag == 2) {
    static const double zAxis[3] = {0.0, 0.0, 1.0};
    double rh[3], vh[3], hh[3], m[3], cr[3];
    unit(r, zAxis, rh);
    if (norm(v) > 0.0) {
      unit(v, zAxis, vh);
    } else {
      perpendicular(rh, vh);
    }
    CROSS3(rh, vh, cr);
    if (norm(cr) > 1e-12) {
      unit(cr, zAxis, hh);
    } else {
      perpendicular(vh, hh);
    }
    CROSS3(vh, hh, m);
    double c2[3] = {-hh[0], -hh[1], -hh[2]};
    double c3[3] = {-m[0], -m[1], -m[2]};
    setColumns(vh, c2, c3, A);
  } else if (flag == 4) {
    static const double zAxis[3] = {0.0, 0.0, 1.0};
    double rh[3], z[3], y[3], x[3], vxr[3];
    unit(r, zAxis, rh);
    for (int i = 0; i < 3; ++i) z[i] = -rh[i];
    CROSS3(v, r, vxr);
    if (norm(vxr) > 1e-12 * norm(v) * norm(r) && norm(vxr) > 0.0) {
      unit(vxr, zAxis, y);
    } else {
      perpendicular(rh, y);
    }
    CROSS3(y, z, x);
    double o[3][3];
    setColumns(x, y, z, o);
    // Tilt about the along-track direction depending on the latitude.
    const double rho = std::sqrt(r[0] * r[0] + r[1] * r[1]);
    const double phi = std::atan2(r[2], rho);
    const double alpha = -0.002772068604826927 * std::sin(2.0 * phi);
    double e[3];
    if (rho > 0.0) {
      e[0] = -r[1] / rho;
      e[1] = r[0] / rho;
      e[2] = 0.0;
    } else {
      // Above a pole the tilt vanishes; any horizontal direction will do.
      double xy[3] = {x[0], x[1], x[2]};
      unit(xy, zAxis, e);
    }
    double u = dot(x, e), w = dot(y, e);
    const double uw = std::sqrt(u * u + w * w);
    if (uw > 0.0) {
      u /= uw;
      w /= uw;
    } else {
      u = 1.0;
      w = 0.0;
    }
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    const double t1[3] = {ca * w * w + u * u, (1.0 - ca) * w * u, sa * w};
    const double t2[3] = {(1.0 - ca) * w * u, ca * u * u + w * w, -sa * u};
    const double t3[3] = {-sa * w, sa * u, ca};
    double tm[3][3];
    setColumns(t1, t2, t3, tm);
    // Yaw steering towards the Sun.
    double ys[3];
    CROSS3(y, sun, ys);
    const double ysn = norm(ys);
    const double p = ysn > 0.0 ? -dot(ys, z) / ysn : 0.0;
    const double beta = std::asin(clampUnit(-dot(sun, y) / sun[3]));
    const double psi = beta > beta0 ? pi / 2.0 + (pi / 2.0 - beta) * p : 0.0;
    const double cp = std::cos(psi), sp = std::sin(psi);
    const double y1[3] = {cp, sp, 0.0}, y2[3] = {-sp, cp, 0.0}, y3[3] = {0.0, 0.0, 1.0};
    double ym[3][3];
    setColumns(y1, y2, y3, ym);
    double ot[3][3];
    MATM3(o, tm, ot);
    MATM3(ot, ym, A);
  } else {
    noModel(flag);
  }
}

}  // namespace

void ATTITUDE(int SVN, double& EPOCH, const double STATE[6], int ITRANS, double A[3][3]) {
  AttitudeState& st = AttitudeState::instance();
  if (st.first) {
    st.first = false;
    GTATTFLG(SVN, EPOCH, st.flag);
    if (st.flag == 3 || st.flag == 4) st.beta0 = CONSTS.PI * 15.0 / 180.0;
  }
  READATT(0, 0, EPOCH, A, st.lastIrc);
  if (st.lastIrc != 0) modelAttitude(st.flag, st.beta0, EPOCH, STATE, A);
  if (ITRANS == 1) {
    for (int i = 0; i < 3; ++i)
      for (int k = i + 1; k < 3; ++k) std::swap(A[i][k], A[k][i]);
  }
}

void SENOFF(const std::string& NAME, double& EPOCH, const double D[3], int MODE,
            const double STATE[6], double OUT[3]) {
  int svn = 0;
  GTSENSAT(NAME, EPOCH, svn);
  double offs[1][3], u1s[1][3], u2s[1][3];
  const int svns[1] = {svn};
  const std::string names[1] = {NAME};
  GTOFFUNI(1, svns, names, EPOCH, offs, u1s, u2s);
  double* off = offs[0];
  const double* u1 = u1s[0];
  const double* u2 = u2s[0];
  double a[3][3];
  ATTITUDE(svn, EPOCH, STATE, 0, a);
  if (MODE == 0 || MODE == 2) {
    double u21[3];
    CROSS3(u2, u1, u21);
    double vs[3];
    for (int i = 0; i < 3; ++i) vs[i] = D[0] * u2[i] + D[1] * u21[i] + D[2] * u1[i];
    for (int i = 0; i < 3; ++i) off[i] = (MODE == 0) ? off[i] + vs[i] : vs[i];
  }
  MATV3(off, a, OUT);
}

}  // namespace tl
