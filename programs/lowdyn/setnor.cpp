// LOWDYN's normal equations and their solution SETNOR: see setnor.h.
#include "setnor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "constants.h"
#include "elements.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "matutil.h"
#include "numutil.h"
#include "setnorparts.h"
#include "stchdl.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"

namespace tl {

using namespace setnorparts;

namespace {

// Satellite of an arc: field 3 of its class-3 descriptors (the elements come first).
int arcSatellite(const SetnorArc& arc) {
  return arc.pardsc && !arc.pardsc->empty() ? (*arc.pardsc)[0][2] : 0;
}

constexpr double PI2 = 2 * PI;
constexpr double ARCSEC = 206264.796875;  // radians to arcseconds as the residual files hold it

// A list-directed console line: the items separated by blanks, one leading blank.
template <class... A>
void console(const A&... items) {
  std::ostringstream s;
  s.precision(15);
  ((s << ' ' << items), ...);
  FileUnits::instance().writeLine(6, s.str());
}

// Scales the packed N (order n) and B to a unit diagonal: s_i = 1/sqrt(N(i,i)), or 1
// when that diagonal is not positive (NONPOSITIVE(i) is then called).
std::vector<double> scaleNormal(int n, std::vector<double>& a, std::vector<double>& b,
                                const std::function<void(int)>& nonPositive) {
  std::vector<double> s(static_cast<std::size_t>(n), 1.0);
  for (int i = 1; i <= n; ++i) {
    const double q = P(a, i, i);
    if (q > 0) {
      s[static_cast<std::size_t>(i - 1)] = 1.0 / std::sqrt(q);
    } else if (nonPositive) {
      nonPositive(i);
    }
  }
  for (int i = 1; i <= n; ++i) {
    b[static_cast<std::size_t>(i - 1)] *= s[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= i; ++j) P(a, j, i) *= s[static_cast<std::size_t>(i - 1)] * s[static_cast<std::size_t>(j - 1)];
  }
  return s;
}

}  // namespace

double aprioriCoefficient(const GravityField* field, const ParDesc& d) {
  if (!field || !field->loaded() || d[4] > field->nmax()) return 0.0;
  const auto& cs = d[3] == 16 ? field->c() : field->s();
  const std::size_t idx = static_cast<std::size_t>(cindex(d[4], d[6]));
  return idx < cs.size() ? cs[idx] : 0.0;
}

double SetnorSolution::sigma(int i) const {
  const double q = P(anor, i, i);
  return q > 0 ? std::sqrt(q) * rms * scale[i - 1] : 0.0;
}

bool SetnorSolution::determined(int i) const { return P(anor, i, i) > 0; }

bool SetnorSolution::unobserved(int i) const {
  return static_cast<std::size_t>(i) <= leftOut.size() && leftOut[static_cast<std::size_t>(i - 1)];
}

const char* SetnorSolution::notDetermined(int i) const {
  return unobserved(i) ? "NO OBSERVATION DEPENDS ON IT" : "NOT SEPARABLE FROM THE OTHER PARAMETERS (MATRIX REGULARIZED)";
}

bool Setnor::geoDetermined(std::size_t k) const {
  const int i = static_cast<int>(k) + 1;
  return stack_.exists && k < geosol_.size() && i <= stack_.ngeo && P(stack_.inverse, i, i) > 0;
}

Setnor& setnor() {
  static Setnor s;
  return s;
}

const SetnorSolution& Setnor::operator()(const SetnorArc& arc, SetnorObs obs) {
  if (t0r_ == 0) t0r_ = obs.tobs;
  // A first call of an arc initialises; so does any call before the first
  // initialisation of the run (no interval blocks to add to yet).
  if (obs.icall == 1 || intervals_.empty()) initialise(arc, obs);
  sol_.solved = false;
  observation(arc, obs);
  if (obs.icall == 2) solve(arc, obs);
  return sol_;
}

// --- initialisation ---------------------------------------------------------------

void Setnor::initialise(const SetnorArc& arc, const SetnorObs& obs) {
  (void)obs;
  const int npar = static_cast<int>(arc.pardsc->size());
  // 1. Sizing; the pulse file at the first arc with pulses (so that no arc's pulses
  //    lose their records because an earlier arc had none).
  if (arc.iarc != sizedArc_) sizedArc_ = arc.iarc;
  if (arc.npulse > 0 && !pulseFileTried_) {
    pulseFileTried_ = true;
    std::string name;
    int irc = 0;
    GTFLNA(0, "STOCHP", name, irc);
    if (irc != 0) {
      // No pulse file named: the pulses are estimated all the same, not written.
      writeLine(UNITNR.LUERR, " *** SR SETNOR: NO FILE NAME FOR STOCHP, PULSES NOT WRITTEN");
    } else {
      int ios = 0;
      OPNFIL(UNITNR.LUPGM, name, "UNKNOWN", "FORMATTED", " ", " ", ios);
      OPNERR(UNITNR.LUERR, UNITNR.LUPGM, ios, name, "SETNOR");
      pulseFileOpen_ = true;
    }
  }
  // 2.
  nobs_ = 0;
  nobsPulses_ = nobsConstraints_ = 0;
  rms_ = 0;
  weights_ = 0;
  screened_ = rejected_ = 0;
  // 3.
  const int npar0 = npar - arc.npulse, npar00 = arc.ndyn + 6;
  if (npar00 > MAXPR0) {
    put(UNITNR.LUERR, "(//' *** SR SETNOR: # PAR(ORBIT) GT MAXPR0',2I5//)", {npar00, MAXPR0});
    EXITRC(2);
  }
  // 5. Argument of latitude at the osculation epoch.
  double tper = arc.ele[5];
  KEPEQU(1, arc.ele[0], arc.ele[1], arc.ele[4], 0.0, tper, u0_);
  // 6. Boundaries: the distinct pulse epochs in ascending order.
  bounds_.clear();
  for (;;) {
    bool found = false;
    double best = 0;
    for (int k = 1; k <= arc.npulse; ++k) {
      const double e = arc.pulepo[k - 1];
      if (!bounds_.empty() && !(e - bounds_.back() > 1e-6)) continue;
      if (!found || e < best) {
        best = e;
        found = true;
      }
    }
    if (!found) break;
    if (static_cast<int>(bounds_.size()) >= MAXSTE) {
      put(UNITNR.LUERR, "(//' *** SR SETNOR: MAXSTE EXCEEDED'//)");
      EXITRC(2);
    }
    bounds_.push_back(best);
  }
  bounds_.push_back(1e33);
  nextBound_ = bounds_[0];
  curInterval_ = 1;
  // 7. Offsets start at 0 in every new arc.  Arcs are counted per satellite, so an
  //    arc is its index together with its satellite.
  const int svn = arcSatellite(*arc.pardsc);
  if (arc.iarc != initArc_ || svn != initSat_) {
    initArc_ = arc.iarc;
    initSat_ = svn;
    int noff = 0;
    for (const auto& d : *arc.pardsc)
      if (d[0] == 4) noff = std::max(noff, d[6]);
    offsets_.assign(static_cast<std::size_t>(noff), {0.0, 0.0, 0.0});
  }
  // 8. Interval blocks.
  intervals_.assign(bounds_.size(), Interval());
  for (auto& iv : intervals_) {
    iv.l.resize(static_cast<std::size_t>(npar00));
    for (int p = 1; p <= npar00; ++p) iv.l[static_cast<std::size_t>(p - 1)] = p;
    iv.n.assign(packedSize(npar00), 0.0);
    iv.b.assign(static_cast<std::size_t>(npar00), 0.0);
  }
  mode3Header_ = true;
  (void)npar0;
}

// --- one observation --------------------------------------------------------------

double Setnor::residualOf(const SetnorArc& arc, const SetnorObs& obs, double res[3], double pa[2][3]) const {
  if (arc.ephorb == 3) {
    // Angles: residuals in right ascension (times cos delta) and declination.
    const double d[3] = {obs.resvec[0] - obs.xsta[0], obs.resvec[1] - obs.xsta[1], obs.resvec[2] - obs.xsta[2]};
    const double rho = norm(d);
    const double alpha = std::atan2(d[1], d[0]), delta = std::asin(d[2] / rho);
    auto reduce = [](double r) {
      r = std::fmod(r, PI2);
      if (r > PI) r -= PI2;
      if (r < -PI) r += PI2;
      return r;
    };
    const double cd = std::cos(delta);
    res[0] = reduce(obs.radec[0] - alpha) * cd;
    res[1] = reduce(obs.radec[1] - delta);
    res[2] = 0;
    const double q = d[0] * d[0] + d[1] * d[1], sq = std::sqrt(q), r2 = rho * rho;
    pa[0][0] = -d[1] / q * cd;
    pa[0][1] = d[0] / q * cd;
    pa[0][2] = 0;
    pa[1][0] = -d[0] * d[2] / (r2 * sq);
    pa[1][1] = -d[1] * d[2] / (r2 * sq);
    pa[1][2] = sq / r2;
    return std::sqrt(res[0] * res[0] + res[1] * res[1]);
  }
  // Positions: the offsets known so far are removed from the residual.
  for (int c = 0; c < 3; ++c) res[c] = obs.resvec[c];
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar0 = static_cast<int>(pd.size()) - arc.npulse, npar00 = arc.ndyn + 6;
  // The offsets belong to the arc that set them (a new arc starts them at 0).
  const bool known = arc.iarc == initArc_ && arcSatellite(pd) == initSat_;
  for (int p = npar00 + 1; p <= npar0 && known; ++p) {
    const ParDesc& d = pd[static_cast<std::size_t>(p - 1)];
    if (d[0] == 4 && d[3] <= obs.iobs && obs.iobs <= d[4] && d[6] >= 1 &&
        d[6] <= static_cast<int>(offsets_.size()))
      res[d[2] - 1] -= offsets_[static_cast<std::size_t>(d[6] - 1)][d[2] - 1];
  }
  return norm(res);
}

double Setnor::residualNorm(const SetnorArc& arc, const SetnorObs& obs) const {
  double res[3], pa[2][3];
  return residualOf(arc, obs, res, pa);
}

void Setnor::screeningScale(const SetnorArc& arc, int first, const std::vector<double>& norms) {
  std::vector<double> scaled;
  scaled.reserve(norms.size());
  for (std::size_t k = 0; k < norms.size(); ++k) {
    const double sig = arc.sigobs[static_cast<std::size_t>(first) - 1 + k];
    if (sig > 0 && std::isfinite(norms[k])) scaled.push_back(norms[k] / sig);
  }
  if (scaled.empty()) return;
  const std::size_t mid = scaled.size() / 2;
  std::nth_element(scaled.begin(), scaled.begin() + static_cast<std::ptrdiff_t>(mid), scaled.end());
  double median = scaled[mid];
  if (scaled.size() % 2 == 0) {
    const double below = *std::max_element(scaled.begin(), scaled.begin() + static_cast<std::ptrdiff_t>(mid));
    median = 0.5 * (median + below);
  }
  // The RMS per coordinate of the residuals within 5 times their median: an outlier,
  // of any size, lies beyond that and does not enter it; normal errors do (their
  // median is 1.54 sigmas in three coordinates, 1.18 in two).
  const bool angles = arc.ephorb == 3;
  const double dim = angles ? 2.0 : 3.0;
  double sum = 0;
  std::size_t kept = 0;
  for (double x : scaled)
    if (x <= 5.0 * median) {
      sum += x * x;
      ++kept;
    }
  double sigma = kept > 0 ? std::sqrt(sum / (dim * static_cast<double>(kept))) : 0.0;
  if (!angles) sigma = std::max(sigma, arc.resolution);
  // Angles: the scale is held to the residuals' listed digit (0.01"), so that a fit
  // without noise (a scale near 0) neither rejects nor marks a direction whose residuals
  // read 0.00 0.00: 3.5 times the scale reaches sqrt(2) times half that digit.
  if (angles) sigma = std::max(sigma, 0.005 / 3.5 / ARCSEC);
  sigscr_ = std::sqrt(dim) * sigma;
}


// A direction's residual row of the last iteration (angles): on LUOUT under its
// header (once), and on RESIDU (LUWORK) when open; RES in radians, written in
// arcseconds, '*' when NORM exceeds 3.5 times the screening scale.  Both residual
// fields are F12.2: every residual a direction can have (at most 180 degrees,
// 648000") is written with blanks before it, never as asterisks or run into the
// row number.
void Setnor::listAngleResidual(const SetnorObs& obs, const double res[3], double norm) {
  const std::string mark = norm > 3.5 * sigscr_ ? "*" : " ";
  if (mode3Header_) {
    mode3Header_ = false;
    put(UNITNR.LUOUT,
        "(//' Residuals in Right Ascension and Declination'/' --------------------------------------------'/"
        "'   Time (MJD)     RA*cos(DE)          DE')");
  }
  ++mode3Row_;
  if (unitOpen(UNITNR.LUWORK)) {
    ++residuRows_;
    put(UNITNR.LUWORK, "(F14.6,I5,F12.2,F12.2,2X,A1)", {obs.tobs, mode3Row_, res[0] * ARCSEC, res[1] * ARCSEC, mark});
  }
  put(UNITNR.LUOUT, "(F14.6,F12.2,F12.2,2X,A1)", {obs.tobs, res[0] * ARCSEC, res[1] * ARCSEC, mark});
}

// A position's residual row of the last iteration (TYPE 1 on RESIDU, 2 on RESPPD;
// minutes since the first epoch, argument of latitude, RES in m and in the R, S, W
// frame); a REJECTED one is named on LUOUT with its NORM and sigma SIG instead.
void Setnor::listPositionResidual(const SetnorArc& arc, const SetnorObs& obs, int type, const double res[3],
                                  double norm, double sig, bool rejected) {
  const double minutes = (obs.tobs - t0r_) * 1440.0;
  if (rejected) {
    put(UNITNR.LUOUT, "('obstyp,t,res,rms=',I2,F20.7,F9.4,3F13.4,5X,3F13.4)", {type, minutes, obs.uarg, norm, sig});
    return;
  }
  const double* y = obs.ysat;
  double rsw[3] = {0, 0, 0};
  if (y) VECFRM(res, y, y + arc.neq, rsw);
  const int unit = type == 1 ? UNITNR.LUWORK : UNITNR.LUWORK + 1;
  if (unitOpen(unit)) {
    ++(type == 1 ? residuRows_ : resppdRows_);
    put(unit, "(F20.7,F9.4,3F16.4,5X,3F16.4,I5)",
        {minutes, obs.uarg, res[0], res[1], res[2], rsw[0], rsw[1], rsw[2], arcSatellite(arc)});
  }
}

// The offset interval that holds the epoch TOBS (MJD) becomes the current one.
void Setnor::advanceInterval(double tobs) {
  if (tobs < nextBound_) return;
  while (curInterval_ < static_cast<int>(bounds_.size()) && tobs >= bounds_[static_cast<std::size_t>(curInterval_ - 1)])
    ++curInterval_;
  nextBound_ = bounds_[static_cast<std::size_t>(curInterval_ - 1)];
}

// The partials of the observation's three coordinates with respect to the six
// elements and the NDYN dynamical parameters (for a PPD, TYPE 2 of a position run,
// the difference of those at the second and the first epoch).  Returned: the rows,
// element (c, p) at (p - 1)*3 + c - 1, sized for the current interval's parameters.
std::vector<double> Setnor::orbitPartials(const SetnorArc& arc, const SetnorObs& obs, int type) const {
  const int npar0 = static_cast<int>(arc.pardsc->size()) - arc.npulse;
  double a[3][6], b[3][6];
  const bool ppd = type == 2 && arc.ephorb != 3;
  if (arc.neq == 3) {
    double v[3][6];
    RVPDER(obs.icall, 1, CONSTS.GM, obs.tsec, 0.0, arc.ele[0], arc.ele[1], arc.ele[2], arc.ele[3], arc.ele[4],
           arc.ele[5], a, v);
    if (ppd)
      RVPDER(obs.icall, 1, CONSTS.GM, obs.tsec + arc.dtppd[obs.iobs - 1], 0.0, arc.ele[0], arc.ele[1], arc.ele[2],
             arc.ele[3], arc.ele[4], arc.ele[5], b, v);
  } else {
    for (int e = 1; e <= 6; ++e)
      for (int c = 1; c <= 3; ++c) {
        a[c - 1][e - 1] = obs.ysat[3 * e + c - 1];
        if (ppd) b[c - 1][e - 1] = obs.ysat2[3 * e + c - 1];
      }
  }
  // Dynamical partials, then the orbit partials of a PPD.
  const int nk0 = static_cast<int>(intervals_[static_cast<std::size_t>(curInterval_ - 1)].l.size());
  std::vector<double> row(3 * static_cast<std::size_t>(std::max(nk0, npar0)), 0.0);
  auto A = [&](int c, int p) -> double& { return row[static_cast<std::size_t>(p - 1) * 3 + c - 1]; };
  for (int c = 1; c <= 3; ++c) {
    for (int j = 1; j <= arc.ndyn; ++j) {
      double s = 0;
      if (ppd) {
        for (int e = 1; e <= 6; ++e)
          s += b[c - 1][e - 1] * obs.dedp2[(j - 1) * 6 + e - 1] - a[c - 1][e - 1] * obs.dedp1[(j - 1) * 6 + e - 1];
      } else {
        for (int e = 1; e <= 6; ++e) s += a[c - 1][e - 1] * obs.dedp1[(j - 1) * 6 + e - 1];
      }
      A(c, 6 + j) = s;
    }
    for (int e = 1; e <= 6; ++e) A(c, e) = ppd ? b[c - 1][e - 1] - a[c - 1][e - 1] : a[c - 1][e - 1];
  }
  return row;
}

// The offsets of observation IOBS join the current interval's parameters (a new one
// gets its place in the interval's normal equations; more than MAXPR0 end the run)
// and their unit partials enter ROW.  Returned: the current interval.
Setnor::Interval& Setnor::offsetColumns(const SetnorArc& arc, int iobs, std::vector<double>& row) {
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar0 = static_cast<int>(pd.size()) - arc.npulse, npar00 = arc.ndyn + 6;
  auto A = [&](int c, int p) -> double& { return row[static_cast<std::size_t>(p - 1) * 3 + c - 1]; };
  Interval& iv = intervals_[static_cast<std::size_t>(curInterval_ - 1)];
  for (int p = npar00 + 1; p <= npar0; ++p) {
    const ParDesc& d = pd[static_cast<std::size_t>(p - 1)];
    if (d[0] != 4 || d[3] > iobs || iobs > d[4]) continue;
    int local = 0;
    for (std::size_t q = static_cast<std::size_t>(npar00); q < iv.l.size(); ++q)
      if (iv.l[q] == p) local = static_cast<int>(q) + 1;
    if (local == 0) {
      const int n = static_cast<int>(iv.l.size()) + 1;
      if (n > MAXPR0) {
        put(UNITNR.LUERR, "(//' *** SR SETNOR: IN INTERVAL',I5,' # PARMS (',I4,') GT MAXPR0'//)", {curInterval_, n});
        EXITRC(2);
      }
      iv.l.push_back(p);
      iv.n.resize(packedSize(n), 0.0);
      iv.b.push_back(0.0);
      local = n;
    }
    for (int c = 1; c <= 3; ++c) A(c, local) = c == d[2] ? 1.0 : 0.0;
  }
  return iv;
}

// The observation's components into the interval IV's normal equations: ROW the
// partials of the coordinates (angles: times PA, the partials of the two angles with
// respect to the position), RES the residuals, weights 1/SIG**2 (positions; 0 for
// an observation without weight, TYPE 1 of sigma <= 0 or any of sigma 0) or 1
// (angles).  The observation count, weighted square sum and weight sum grow.
void Setnor::accumulate(const SetnorArc& arc, Interval& iv, const std::vector<double>& row, const double res[3],
                        const double pa[2][3], double sig, int type) {
  const int nk = static_cast<int>(iv.l.size());
  auto A = [&](int c, int p) { return row[static_cast<std::size_t>(p - 1) * 3 + c - 1]; };
  int ncomp = 3;
  double w[3] = {1, 1, 1};
  std::vector<double> rows(3 * static_cast<std::size_t>(nk), 0.0);
  auto R = [&](int c, int p) -> double& { return rows[static_cast<std::size_t>(c - 1) * nk + p - 1]; };
  if (arc.ephorb == 3) {
    ncomp = 2;
    for (int c = 1; c <= 2; ++c)
      for (int p = 1; p <= nk; ++p) R(c, p) = pa[c - 1][0] * A(1, p) + pa[c - 1][1] * A(2, p) + pa[c - 1][2] * A(3, p);
  } else {
    const bool zero = type == 1 ? sig <= 0 : sig == 0;
    for (double& x : w) x = zero ? 0.0 : 1.0 / (sig * sig);
    for (int c = 1; c <= 3; ++c)
      for (int p = 1; p <= nk; ++p) R(c, p) = A(c, p);
  }
  // The non-zero partials only.
  std::vector<int> nz;
  nz.reserve(static_cast<std::size_t>(nk));
  for (int c = 1; c <= ncomp; ++c) {
    ++nobs_;
    rms_ += w[c - 1] * res[c - 1] * res[c - 1];
    weights_ += w[c - 1];
    if (w[c - 1] == 0) continue;
    nz.clear();
    for (int p = 1; p <= nk; ++p)
      if (R(c, p) != 0) nz.push_back(p);
    for (std::size_t ip = 0; ip < nz.size(); ++ip) {
      const int p = nz[ip];
      const double wp = w[c - 1] * R(c, p);
      iv.b[static_cast<std::size_t>(p - 1)] += wp * res[c - 1];
      double* col = &iv.n[packedIndex(1, static_cast<std::size_t>(p))];
      for (std::size_t iq = 0; iq <= ip; ++iq) col[nz[iq] - 1] += wp * R(c, nz[iq]);
    }
  }
}

void Setnor::observation(const SetnorArc& arc, SetnorObs& obs) {
  const bool last = arc.lastIteration;
  const int iobs = obs.iobs;
  const double sig = arc.sigobs[iobs - 1];
  const int type = arc.obstyp ? arc.obstyp[iobs - 1] : 1;

  // 1.-3. Residuals, their norm and, for angles, the partials with respect to the
  // satellite position.
  double res[3] = {0, 0, 0};
  double pa[2][3] = {};
  const double norm = residualOf(arc, obs, res, pa);
  // Screening judges observations with weight only (a position of sigma 0, a
  // difference of sigma 0, has none and is neither counted nor rejected); one
  // threshold decides the rejection, its count and the listing.
  const bool weighted = arc.ephorb == 3 || !(type == 1 ? sig <= 0 : sig == 0);
  const bool screened = arc.screenObs != 0 && arc.iter > arc.screenObsAfter && weighted;
  const bool rejected = screened && norm >= 3.5 * sigscr_ * std::fabs(sig);
  if (arc.ephorb == 3 && last) listAngleResidual(obs, res, norm);
  // 4. Residual rows of the last iteration.
  if (arc.ephorb != 3 && last && (type == 1 || type == 2))
    listPositionResidual(arc, obs, type, res, norm, sig, rejected);
  // 5. Interval of the epoch.
  advanceInterval(obs.tobs);
  // 6.-7. Orbit and dynamical partials.
  std::vector<double> row = orbitPartials(arc, obs, type);
  // 8. Acceptance.
  if (screened) {
    ++screened_;
    if (rejected) {
      ++rejected_;
      return;
    }
  }
  // 9. Offsets of the observation join the interval's parameters.
  Interval& iv = offsetColumns(arc, iobs, row);
  // 10.-11. Components, weights and accumulation.
  accumulate(arc, iv, row, res, pa, sig, type);
}

// --- solution ---------------------------------------------------------------------

void Setnor::assemble(const SetnorArc& arc) {
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar = static_cast<int>(pd.size());
  const int npar0 = npar - arc.npulse;
  std::vector<double>& an = sol_.anor;
  std::vector<double>& bn = sol_.bnor;
  an.assign(packedSize(npar), 0.0);
  bn.assign(static_cast<std::size_t>(npar), 0.0);
  // Parameters of the intervals.
  for (const Interval& iv : intervals_) {
    const int nk = static_cast<int>(iv.l.size());
    for (int p = 1; p <= nk; ++p) {
      const int gp = iv.l[static_cast<std::size_t>(p - 1)];
      bn[static_cast<std::size_t>(gp - 1)] += iv.b[static_cast<std::size_t>(p - 1)];
      for (int q = 1; q <= p; ++q) P(an, gp, iv.l[static_cast<std::size_t>(q - 1)]) += P(iv.n, q, p);
    }
  }
  if (arc.npulse == 0) return;
  // Pulses: a pulse at boundary k_i acts on the intervals after k_i.  The intervals
  // are summed from the last one backwards, so that each pulse row is formed from
  // running sums: O(pulses^2) for the pulse-pulse block.
  const int m = static_cast<int>(intervals_.size());
  struct Pulse {
    int i = 0, k = 0;
    double d[6] = {}, e[6] = {};
  };
  std::vector<Pulse> pulses;
  for (int i = npar0 + 1; i <= npar; ++i) {
    Pulse pu;
    pu.i = i;
    double epoch = 0;
    arc.stchdl(i, pu.d, epoch);
    // The boundary of the pulse: the first within 1e-6 days of its epoch (epochs that
    // close to a kept boundary made no boundary of their own).
    pu.k = m;
    for (int k = 1; k < m; ++k)
      if (std::fabs(bounds_[static_cast<std::size_t>(k - 1)] - epoch) <= 1e-6) {
        pu.k = k;
        break;
      }
    pulses.push_back(pu);
  }
  std::vector<double> ccum(6 * static_cast<std::size_t>(npar0), 0.0);  // (e, global j)
  double scum[6][6] = {}, bcum[6] = {};
  std::vector<const Pulse*> done;
  for (int k = m; k >= 1; --k) {
    const Interval& iv = intervals_[static_cast<std::size_t>(k - 1)];
    const int nk = static_cast<int>(iv.l.size());
    for (int e = 1; e <= 6; ++e) {
      bcum[e - 1] += iv.b[static_cast<std::size_t>(e - 1)];
      for (int p = 1; p <= nk; ++p)
        ccum[static_cast<std::size_t>(iv.l[static_cast<std::size_t>(p - 1)] - 1) * 6 + e - 1] += P(iv.n, e, p);
      for (int f = 1; f <= 6; ++f) scum[e - 1][f - 1] += P(iv.n, e, f);
    }
    // Pulses at boundary k - 1 act on intervals k..m.
    std::vector<Pulse*> level;
    for (Pulse& pu : pulses)
      if (pu.k == k - 1) level.push_back(&pu);
    for (Pulse* pu : level)
      for (int e = 0; e < 6; ++e) {
        pu->e[e] = 0;
        for (int f = 0; f < 6; ++f) pu->e[e] += scum[e][f] * pu->d[f];
      }
    for (Pulse* pu : level) {
      done.push_back(pu);
      double s = 0;
      for (int e = 0; e < 6; ++e) s += pu->d[e] * bcum[e];
      bn[static_cast<std::size_t>(pu->i - 1)] = s;
      for (int j = 1; j <= npar0; ++j) {
        double t = 0;
        for (int e = 0; e < 6; ++e) t += pu->d[e] * ccum[static_cast<std::size_t>(j - 1) * 6 + e];
        P(an, pu->i, j) = t;
      }
      for (const Pulse* q : done) {
        double t = 0;
        for (int e = 0; e < 6; ++e) t += pu->d[e] * q->e[e];
        P(an, pu->i, q->i) = t;
      }
    }
    // Pulses of the same boundary handled before this one meet it once more above
    // (the pair is symmetric); nothing else to do.
  }
}

// The constraints of the arc's parameters added to the normal equations: each pulse
// as a pseudo-observation of its current value (weight 1e10 in the first three
// iterations or without a sigma, else (RMS_APRIORI / sigma)**2), gravity-field
// coefficients before the last iteration and held dynamical parameters fixed
// (weight (RMS_APRIORI / 1e-12)**2).  Returned: the weight added to each
// parameter's diagonal (0: none), which the solution's change at the data epochs
// leaves out.
std::vector<double> Setnor::addConstraints(const SetnorArc& arc) {
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar = static_cast<int>(pd.size()), npar00 = arc.ndyn + 6;
  std::vector<double>& an = sol_.anor;
  std::vector<double>& bn = sol_.bnor;
  std::vector<double> constraint(static_cast<std::size_t>(npar), 0.0);
  sol_.held = 0;
  for (int i = 1; i <= npar; ++i) {
    const ParDesc& d = pd[static_cast<std::size_t>(i - 1)];
    if (d[0] != 3) continue;
    if (isPulse(d)) {
      const double s = arc.rmsStoch[d[3] - 101];
      const double wgt = (arc.iter <= 3 || s <= 0) ? 1e10 : std::pow(arc.rmsApriori / (s / 1000.0), 2);
      const double v = arc.pulval[d[4] - 1];
      P(an, i, i) += wgt;
      constraint[static_cast<std::size_t>(i - 1)] = wgt;
      bn[static_cast<std::size_t>(i - 1)] -= wgt * v;
      rms_ += wgt * v * v;  // the pseudo-observation's own residual
      ++nobs_;
      ++nobsPulses_;
      sol_.held += wgt == 1e10;
    } else if ((isCoefficient(d) && !arc.lastIteration) || (arc.holdDynamics && i > 6 && i <= npar00)) {
      P(an, i, i) += std::pow(arc.rmsApriori / 1e-12, 2);
      constraint[static_cast<std::size_t>(i - 1)] = std::pow(arc.rmsApriori / 1e-12, 2);
      ++nobs_;
      ++nobsConstraints_;
      ++sol_.held;
    }
  }
  return constraint;
}

// Normal equations, square sum or solution that are not finite end the run: they
// give no solution for the arc.  FINITE: what the caller found.
void Setnor::requireFinite(const SetnorArc& arc, bool finite) const {
  if (finite) return;
  put(UNITNR.LUERR, "(/' *** SR SETNOR: NORMAL EQUATIONS NOT FINITE, NO SOLUTION FOR ARC',I4/)", {arc.iarc});
  EXITRC(2);
}

// The scaled system solved: the parameters left out, the scale, the inverse (in place
// of the normal matrix), the improvements, the RMS before and after, v'Pv, the change
// at the data epochs and the counts, all in sol_.  A parameter beside the six orbit
// parameters that no observation and no constraint depends on (a zero diagonal: a
// radiation-type parameter of an arc in the Earth's shadow, an accelerometer parameter
// without readings, an offset of observations without weight) is left out: it keeps
// its value, its row of the inverse is 0 and it counts neither as an unknown nor in
// the regularisation.  Of the others, the six orbit parameters are swept first, so
// that where the rest cannot be told apart from them the regularisation drops one of
// the rest, never an element the data determine.  Fewer observations than unknowns
// end the run.
void Setnor::solveScaled(const SetnorArc& arc, const std::vector<double>& constraint) {
  const int npar = sol_.npar;
  std::vector<double>& an = sol_.anor;
  std::vector<double>& bn = sol_.bnor;
  sol_.leftOut.assign(static_cast<std::size_t>(npar), false);
  int unknowns = npar;
  for (int i = 7; i <= npar; ++i)
    if (P(an, i, i) == 0.0) {
      sol_.leftOut[static_cast<std::size_t>(i - 1)] = true;
      --unknowns;
    }
  sol_.scale = scaleNormal(npar, an, bn, nullptr);
  // Inversion and solution.
  std::vector<int> group(static_cast<std::size_t>(npar), 1);
  for (int i = 1; i <= std::min(6, npar); ++i) group[static_cast<std::size_t>(i - 1)] = 0;
  symmetricSweep(npar, an.data(), group, [&](int step, int pivot) {
    if (!sol_.leftOut[static_cast<std::size_t>(pivot - 1)]) reportRegularised(step, pivot);
  });
  sol_.xsol.assign(static_cast<std::size_t>(npar), 0.0);
  for (int i = 1; i <= npar; ++i) {
    double s = 0;
    for (int j = 1; j <= npar; ++j) s += P(an, i, j) * bn[static_cast<std::size_t>(j - 1)];
    sol_.xsol[static_cast<std::size_t>(i - 1)] = s;
  }
  // RMS.
  if (nobs_ < unknowns) {
    writeLine(UNITNR.LUERR, " NOBS= " + std::to_string(nobs_) + " < NPAR= " + std::to_string(unknowns) + "  !");
    EXITRC(2);
  }
  sol_.rmsxxx = nobs_ > unknowns ? std::sqrt(rms_ / (nobs_ - unknowns)) : 0.0;
  double vtpv = rms_;
  for (int i = 0; i < npar; ++i) vtpv -= bn[static_cast<std::size_t>(i)] * sol_.xsol[static_cast<std::size_t>(i)];
  sol_.vtpv = vtpv;
  // What the solution changes at the data epochs: dx' N dx = b' x (scaled) for the
  // whole system, less the constraints' share.
  double change = rms_ - vtpv;
  for (int i = 1; i <= npar; ++i) {
    const double dx = sol_.improvement(i);
    change -= constraint[static_cast<std::size_t>(i - 1)] * dx * dx;
  }
  sol_.change = std::max(change, 0.0);
  sol_.weights = weights_;
  sol_.screened = screened_;
  sol_.rejected = rejected_;
  sol_.rms = (vtpv > 0 && nobs_ > unknowns) ? std::sqrt(vtpv / (nobs_ - unknowns)) : 1.0;
  sol_.nobs = nobs_;
  sol_.nobsPulses = nobsPulses_;
  sol_.nobsConstraints = nobsConstraints_;
  sol_.nobsObserved = nobs_ - nobsPulses_ - nobsConstraints_;
  bool ok = std::isfinite(sol_.rms);
  for (double x : sol_.xsol) ok = ok && std::isfinite(x);
  for (double x : an) ok = ok && std::isfinite(x);
  requireFinite(arc, ok);
  sigscr_ = (arc.ephorb == 3 ? std::sqrt(2.0) : std::sqrt(3.0)) * sol_.rms;
  console("RMS,RMSXXX,NOBS,NPAR=", sol_.rms, sol_.rmsxxx, nobs_, npar);
}

// The improvements applied: the elements ELENEW (the sixth, the argument of latitude
// at T0, turned into the time of perigee), the dynamical parameters of the force
// model, the offsets and the pulses (whose improvements pulseDx_ keeps).
void Setnor::applyImprovements(const SetnorArc& arc) {
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar = sol_.npar, npar0 = sol_.npar0, npar00 = sol_.npar00;
  // Elements.
  sol_.u0 = u0_;
  sol_.ellipse = true;
  if (arc.cartesian) {
    cartesianToElements(arc);
  } else {
    for (int e = 0; e < 5; ++e) sol_.elenew[e] = arc.ele[e] + sol_.improvement(e + 1);
    sol_.ellipse = sol_.elenew[0] > 0 && std::fabs(sol_.elenew[1]) < 1.0;
    double u = u0_ + sol_.improvement(6), tper = 0;
    KEPEQU(2, sol_.elenew[0], sol_.elenew[1], sol_.elenew[4], 0.0, tper, u);
    sol_.elenew[5] = tper;
  }
  // Dynamical parameters.
  if (ForceValues* f = arc.forces) {
    for (int i = 7; i <= npar00; ++i) {
      const int t = pd[static_cast<std::size_t>(i - 1)][3];
      const double dx = sol_.improvement(i);
      if (t >= 7 && t <= 15) {
        if (f->decomposition != 0) f->empacc[t - 3 * ((t - 1) / 3) - 1][(t - 7) / 3] += dx;
      } else if (t == 19) {
        f->scldrp += dx;
      } else if (t == 27) {
        f->sclalb += dx;
      } else if (t == 20) {
        f->scldrg += dx;
      } else if (t >= 21 && t <= 23) {
        f->accoff[t - 21] += dx;
      } else if (t >= 24 && t <= 26) {
        f->accscl[t - 24] += dx;
      }
    }
  }
  // Offsets and pulses.
  for (int i = npar00 + 1; i <= npar0; ++i) {
    const ParDesc& d = pd[static_cast<std::size_t>(i - 1)];
    if (d[0] == 4) offsets_[static_cast<std::size_t>(d[6] - 1)][d[2] - 1] += sol_.improvement(i);
  }
  pulseDx_.assign(static_cast<std::size_t>(npar), 0.0);
  for (int i = 1; i <= npar; ++i) {
    const ParDesc& d = pd[static_cast<std::size_t>(i - 1)];
    if (isPulse(d)) {
      pulseDx_[static_cast<std::size_t>(i - 1)] = sol_.improvement(i);
      arc.pulval[d[4] - 1] += sol_.improvement(i);
    }
  }
}

// The solution of the Cartesian state at TOSC (SetnorArc::cartesian) in elements:
// the improved state's elements ELENEW (e >= 0, inclination in [0, 180] degrees, the
// angles as atan2 gives them), and the first six improvements, the inverse and the
// scale turned into those of the elements a, e, i, node, perigee and the argument of
// latitude at TOSC, so that the listings read elements.  With J the partials of the
// elements with respect to the state (the inverse of the state's partials with
// respect to the elements), the covariance C of the six becomes J C J' and their
// covariance with parameter k, J C(., k).  An element that depends on a state
// component the normal equations did not determine is not determined either (its row
// of the inverse 0); one whose partials are not finite (e = 0 exactly) likewise.
void Setnor::cartesianToElements(const SetnorArc& arc) {
  const double gm = CONSTS.GM;
  const int npar = sol_.npar;
  double x[3], v[3];
  ELEXYZ(gm, arc.ele[0], arc.ele[1], arc.ele[2], arc.ele[3], arc.ele[4], arc.ele[5], 0.0, x, v);
  for (int c = 0; c < 3; ++c) {
    x[c] += sol_.improvement(c + 1);
    v[c] += sol_.improvement(c + 4);
  }
  double* e = sol_.elenew;
  // An improved state that is bound to the Earth on an ellipse (negative energy, an
  // angular momentum) has elements; any other is no orbit of this fit.
  double h[3];
  CROSS3(x, v, h);
  const double energy = dot(v, v) / 2.0 - gm / norm(x);
  if (!(energy < 0.0) || !(norm(h) > 0.0)) {
    sol_.ellipse = false;
    std::copy(arc.ele, arc.ele + 6, e);
    return;
  }
  XYZELE(gm, 0.0, x, v, e[0], e[1], e[2], e[3], e[4], e[5]);
  double tper = e[5], u = 0;
  KEPEQU(1, e[0], e[1], e[4], 0.0, tper, u);
  // J: the inverse of the 6 x 6 partials of (x, v) with respect to the elements, in
  // the layout of inverseTransition (column k of the partials at 6 (k - 1)).  They
  // are singular at e = 0 or i = 0 (or 180 degrees) exactly: there they are taken
  // 1e-12 away, which leaves the perigee or the node with a standard deviation that
  // names it as open.
  double drde[3][6], dvde[3][6], jac[36];
  RVPDER(0, 1, gm, 0.0, 0.0, e[0], std::max(e[1], 1e-12), std::min(std::max(e[2], 1e-12), PI - 1e-12), e[3], e[4], e[5],
         drde, dvde);
  for (int k = 0; k < 6; ++k)
    for (int c = 0; c < 3; ++c) {
      jac[k * 6 + c] = drde[c][k];
      jac[k * 6 + 3 + c] = dvde[c][k];
    }
  double det = 0;
  int l[6], m[6];
  MATINV(jac, 6, det, l, m);
  auto J = [&](int r, int k) { return det != 0 ? jac[k * 6 + r] : NAN; };  // d element r / d state k (0-based)
  // Unscaled covariance (per unit weight) of the whole system, C(i, j) = s_i s_j Q(i, j).
  std::vector<double>& q = sol_.anor;
  std::vector<double>& s = sol_.scale;
  auto C = [&](int i, int j) { return s[static_cast<std::size_t>(i - 1)] * s[static_cast<std::size_t>(j - 1)] * P(q, i, j); };
  std::vector<double> ce(21, 0.0);                            // elements with elements, packed
  std::vector<double> cx(6 * static_cast<std::size_t>(npar), 0.0);  // element r with parameter k > 6
  bool undetermined[6] = {false, false, false, false, false, false};
  for (int r = 0; r < 6; ++r) {
    for (int a = 0; a < 6; ++a) {
      const double jr = J(r, a);
      if (!std::isfinite(jr) || (jr != 0 && !(P(q, a + 1, a + 1) > 0))) undetermined[r] = true;
    }
  }
  for (int r = 0; r < 6; ++r) {
    for (int t = 0; t <= r; ++t) {
      double sum = 0;
      for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) sum += J(r, a) * J(t, b) * C(a + 1, b + 1);
      ce[packedIndex(static_cast<std::size_t>(t + 1), static_cast<std::size_t>(r + 1))] = sum;
    }
    for (int k = 7; k <= npar; ++k) {
      double sum = 0;
      for (int a = 0; a < 6; ++a) sum += J(r, a) * C(a + 1, k);
      cx[static_cast<std::size_t>(r) * static_cast<std::size_t>(npar) + static_cast<std::size_t>(k - 1)] = sum;
    }
  }
  // The elements' rows with scale 1; the improvements are the elements' changes.
  auto angle = [](double d) { return std::remainder(d, PI2); };
  const double dx[6] = {e[0] - arc.ele[0], e[1] - arc.ele[1], e[2] - arc.ele[2],
                        angle(e[3] - arc.ele[3]), angle(e[4] - arc.ele[4]), angle(u - u0_)};
  for (int r = 1; r <= 6; ++r) {
    const bool ok = !undetermined[r - 1];
    for (int t = 1; t <= r; ++t)
      P(q, t, r) = ok && !undetermined[t - 1] ? ce[packedIndex(static_cast<std::size_t>(t), static_cast<std::size_t>(r))] : 0.0;
    for (int k = 7; k <= npar; ++k)
      P(q, r, k) = ok ? cx[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(npar) + static_cast<std::size_t>(k - 1)] /
                            s[static_cast<std::size_t>(k - 1)]
                      : 0.0;
    sol_.xsol[static_cast<std::size_t>(r - 1)] = dx[r - 1];
  }
  for (int r = 0; r < 6; ++r) s[static_cast<std::size_t>(r)] = 1.0;
}

void Setnor::solve(const SetnorArc& arc, const SetnorObs& obs) {
  (void)obs;
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar = static_cast<int>(pd.size());
  const int npar0 = npar - arc.npulse, npar00 = arc.ndyn + 6;
  const bool last = arc.lastIteration;
  sol_.npar = npar;
  sol_.npar0 = npar0;
  sol_.npar00 = npar00;
  console("NPAR,NPAR0,NPAR00=", npar, npar0, npar00);
  // 1. Assembly.
  assemble(arc);
  // The observations' own square sum, before the constraints add theirs.
  sol_.prefit = weights_ > 0 && rms_ > 0 ? std::sqrt(rms_ / weights_) : 0.0;
  // 2. Constraints.
  const std::vector<double> constraint = addConstraints(arc);
  // A normal matrix that is not finite gives no solution.
  bool finite = std::isfinite(rms_);
  for (double x : sol_.anor) finite = finite && std::isfinite(x);
  for (double x : sol_.bnor) finite = finite && std::isfinite(x);
  requireFinite(arc, finite);
  // 3. Reduced copy for the stack.
  std::vector<double> rn, rb;
  double rv = rms_;
  int ngeo = 0;
  if (arc.ipotco != 0 && last) {
    rn = sol_.anor;
    rb = sol_.bnor;
    redpot(pd, npar, arc.iarc, rn.data(), rb.data(), rv, ngeo);
  }
  // 4.-6. Scaling, inversion, solution and RMS.
  solveScaled(arc, constraint);
  // 7. Stacking.
  if (arc.ipotco != 0 && last && ngeo > 0) {
    rn.resize(packedSize(ngeo));
    rb.resize(static_cast<std::size_t>(ngeo));
    if (sol_.rms > 0.1) {
      console("ISAT not used for stacking Geop. Coeff: ", arcSatellite(pd));
    } else {
      stackArc(arc, std::move(rn), std::move(rb), rv);
    }
    // The last arc of the run solves the stack, also when it was left out of it.
    if (arc.ipotco == 2 && stack_.exists) solveStack(arc);
  }
  // 8.-10. Elements, dynamical parameters, offsets and pulses.
  applyImprovements(arc);
  sol_.solved = true;
  if (arc.judge) arc.judge(sol_);
  // An improved state that is no ellipse has no elements to list or to go on with
  // (a caller's judge names what led there).
  if (!sol_.ellipse && arc.cartesian) {
    put(UNITNR.LUERR, "(/' *** SR SETNOR: THE IMPROVED ORBIT OF ARC',I4,' IS NO ELLIPSE (NOT BOUND TO THE EARTH)'/)",
        {arc.iarc});
    EXITRC(2);
  }
  // 12. Listings; the empty record that closes the pulse block is written in every
  // iteration (in the last one between the pulses and the correlations).
  if (last) {
    listings(arc);
  } else if (arc.npulse > 0) {
    writeLine(UNITNR.LUOUT, "");
  }
}

// --- stacking of the geopotential coefficients -------------------------------------

void Setnor::stackArc(const SetnorArc& arc, std::vector<double> n, std::vector<double> b, double vtpv) {
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int npar = static_cast<int>(pd.size());
  const int ngeo = static_cast<int>(b.size());
  if (!stack_.exists) {
    stack_ = GeoStack();
    stack_.exists = true;
    stack_.ngeo = ngeo;
    stack_.n.assign(packedSize(ngeo), 0.0);
    stack_.b.assign(static_cast<std::size_t>(ngeo), 0.0);
    stack_.npar = npar;
  } else {
    if (ngeo != stack_.ngeo) {
      put(UNITNR.LUERR,
          "(/' *** SR SETNOR: DIFFERENT DIMENSION FOR THE'/16X,'STACKING OF GEOPOTENTIAL COEFFICIENTS'/16X,"
          "'DIMENSION:     ',I4/16X,'OLD DIMENSION: ',I4/)",
          {ngeo, stack_.ngeo});
      // An arc of another coefficient set cannot be added element by element: it is
      // left out of the stack.
      return;
    }
    stack_.npar += npar - ngeo;
  }
  for (std::size_t i = 0; i < n.size(); ++i) stack_.n[i] += n[i];
  for (std::size_t i = 0; i < b.size(); ++i) stack_.b[i] += b[i];
  stack_.vtpv += vtpv;
  stack_.nobs += nobs_;
}

void Setnor::solveStack(const SetnorArc& arc) {
  const std::vector<ParDesc>& pd = *arc.pardsc;
  const int ng = stack_.ngeo;
  std::vector<double> a = stack_.n, bb = stack_.b;
  stack_.scale = scaleNormal(ng, a, bb, [](int i) { console("### SR SETNOR: SCLPARS ", i, " SET TO 1"); });
  SYMIN8(ng, a);
  stack_.x.assign(static_cast<std::size_t>(ng), 0.0);
  double v = stack_.vtpv;
  for (int i = 1; i <= ng; ++i) {
    double s = 0;
    for (int j = 1; j <= ng; ++j) s += P(a, i, j) * bb[static_cast<std::size_t>(j - 1)];
    stack_.x[static_cast<std::size_t>(i - 1)] = s;
    v -= bb[static_cast<std::size_t>(i - 1)] * s;
  }
  stack_.inverse = a;
  stack_.rms = (v < 0 || stack_.nobs <= stack_.npar) ? 1.0 : std::sqrt(v / static_cast<double>(stack_.nobs - stack_.npar));
  geosol_.assign(static_cast<std::size_t>(ng), {0.0, 0.0});
  int k = 0;
  for (const auto& d : pd) {
    if (!isCoefficient(d) || k >= ng) continue;
    ++k;
    const double s = stack_.scale[static_cast<std::size_t>(k - 1)];
    const double q = P(a, k, k);
    geosol_[static_cast<std::size_t>(k - 1)] = {stack_.x[static_cast<std::size_t>(k - 1)] * s,
                                                (q > 0 ? std::sqrt(q) : 0.0) * stack_.rms * s};
    console("ISTK,ATPAS(IPIP)", k, q);
    console("SOLPOT(2,ISTK)", geosol_[static_cast<std::size_t>(k - 1)][1]);
  }
}

// --- reduction -------------------------------------------------------------------

void syminv(int n, double* a, int& irc, const std::string& name) {
  irc = 0;
  bool told = false;
  symmetricSweep(n, a, [&](int step, int pivot) {
    (void)pivot;
    irc = step;
    if (!told) {
      told = true;
      writeLine(UNITNR.LUERR, " *** syminv: matrix had to be regularized " + name);
    }
  });
}

void SQZMAT(char mode, int level, int rows, int cols, const int* flags, double* a, int& rowsOut, int& colsOut) {
  (void)level;
  rowsOut = rows;
  colsOut = cols;
  if (mode == 'R') {
    int k = 0;
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i)
        if (flags[i] != 1) a[k++] = a[static_cast<std::size_t>(j) * rows + i];
    for (int i = 0; i < rows; ++i) rowsOut -= flags[i] == 1 ? 1 : 0;
  } else if (mode == 'C') {
    int k = 0;
    for (int j = 0; j < cols; ++j) {
      if (flags[j] == 1) continue;
      for (int i = 0; i < rows; ++i) a[static_cast<std::size_t>(k) * rows + i] = a[static_cast<std::size_t>(j) * rows + i];
      ++k;
    }
    colsOut = k;
  } else if (mode == 'S') {
    std::size_t k = 0;
    for (int c = 1; c <= rows; ++c) {
      if (flags[c - 1] == 1) continue;
      for (int r = 1; r <= c; ++r)
        if (flags[r - 1] != 1) a[k++] = a[packedIndex(static_cast<std::size_t>(r), static_cast<std::size_t>(c))];
    }
    int m = 0;
    for (int i = 0; i < rows; ++i) m += flags[i] == 1 ? 0 : 1;
    rowsOut = colsOut = m;
  }
}

void REDTRB(int npar, const double* nke, const double* q11, const int* flags, int ngeo, double* n, double* b,
            double& vtpv) {
  std::vector<int> indpa0, indpa1;
  const int ne = npar - ngeo;
  for (int p = 1; p <= npar; ++p) {
    std::vector<int>& list = flags[p - 1] == 0 ? indpa0 : indpa1;
    const int size = flags[p - 1] == 0 ? ngeo : ne;
    if (static_cast<int>(list.size()) >= size) {
      put(UNITNR.LUERR, "(//' ** SR REDTRB : LOCAL DIMENSION MAXPA',I1,' TOO SMALL (=',I5,')'//)",
          {flags[p - 1] == 0 ? 0 : 1, size});
      EXITRC(2);
    }
    list.push_back(p);
  }
  auto NKE = [&](int r, int c) { return nke[static_cast<std::size_t>(c - 1) * ngeo + r - 1]; };
  auto Q = [&](int i, int j) { return q11[packedIndex(static_cast<std::size_t>(i), static_cast<std::size_t>(j))]; };
  auto N = [&](int i, int j) -> double& { return n[packedIndex(static_cast<std::size_t>(i), static_cast<std::size_t>(j))]; };
  // Lines: the non-zero entries of each kept row.
  struct Line {
    int linnum;
    std::vector<int> indcol;
  };
  std::vector<Line> lines;
  for (int r = 1; r <= ngeo; ++r) {
    Line l{r, {}};
    for (int c = 1; c <= ne; ++c)
      if (NKE(r, c) != 0) l.indcol.push_back(c);
    if (!l.indcol.empty()) lines.push_back(std::move(l));
  }
  std::vector<double> help(static_cast<std::size_t>(ne), 0.0);
  for (int i = 1; i <= ne; ++i) {
    double s = 0;
    for (int j = 1; j <= ne; ++j) s += Q(i, j) * b[indpa1[static_cast<std::size_t>(j - 1)] - 1];
    help[static_cast<std::size_t>(i - 1)] = s;
  }
  for (int i = 1; i <= ne; ++i) vtpv -= help[static_cast<std::size_t>(i - 1)] * b[indpa1[static_cast<std::size_t>(i - 1)] - 1];
  for (const Line& l : lines) {
    double s = 0;
    for (int c : l.indcol) s += NKE(l.linnum, c) * help[static_cast<std::size_t>(c - 1)];
    b[indpa0[static_cast<std::size_t>(l.linnum - 1)] - 1] -= s;
  }
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    for (int j = 1; j <= ne; ++j) {
      double s = 0;
      for (int c : l.indcol) s += NKE(l.linnum, c) * Q(c, j);
      help[static_cast<std::size_t>(j - 1)] = s;
    }
    for (std::size_t l2 = 0; l2 <= li; ++l2) {
      const Line& m = lines[l2];
      double s = 0;
      for (int c : m.indcol) s += help[static_cast<std::size_t>(c - 1)] * NKE(m.linnum, c);
      N(indpa0[static_cast<std::size_t>(l.linnum - 1)], indpa0[static_cast<std::size_t>(m.linnum - 1)]) -= s;
    }
  }
}

void redpot(const std::vector<ParDesc>& pardsc, int npar, int iarc, double* n, double* b, double& vtpv, int& ngeo) {
  (void)iarc;
  std::vector<int> flags(static_cast<std::size_t>(npar)), num(static_cast<std::size_t>(npar));
  ngeo = 0;
  int ne = 0;
  for (int p = 1; p <= npar; ++p) {
    const bool keep = isCoefficient(pardsc[static_cast<std::size_t>(p - 1)]);
    flags[static_cast<std::size_t>(p - 1)] = keep ? 0 : 1;
    num[static_cast<std::size_t>(p - 1)] = keep ? ++ngeo : ++ne;
  }
  if (ngeo == 0) return;
  auto N = [&](int i, int j) { return n[packedIndex(static_cast<std::size_t>(i), static_cast<std::size_t>(j))]; };
  std::vector<double> n11(packedSize(ne), 0.0), nke(static_cast<std::size_t>(ngeo) * ne, 0.0);
  for (int p = 1; p <= npar; ++p)
    for (int q = 1; q <= p; ++q) {
      const int fp = flags[static_cast<std::size_t>(p - 1)], fq = flags[static_cast<std::size_t>(q - 1)];
      const int np = num[static_cast<std::size_t>(p - 1)], nq = num[static_cast<std::size_t>(q - 1)];
      if (fp == 1 && fq == 1) {
        n11[packedIndex(static_cast<std::size_t>(std::min(np, nq)), static_cast<std::size_t>(std::max(np, nq)))] = N(q, p);
      } else if (fp == 0 && fq == 1) {
        nke[static_cast<std::size_t>(nq - 1) * ngeo + np - 1] = N(q, p);
      } else if (fp == 1 && fq == 0) {
        nke[static_cast<std::size_t>(np - 1) * ngeo + nq - 1] = N(q, p);
      }
    }
  int irc = 0;
  syminv(ne, n11.data(), irc, "redpot");
  REDTRB(npar, nke.data(), n11.data(), flags.data(), ngeo, n, b, vtpv);
  int r = 0, c = 0;
  SQZMAT('S', 1, npar, npar, flags.data(), n, r, c);
  SQZMAT('R', 1, npar, 1, flags.data(), b, r, c);
}

}  // namespace tl
