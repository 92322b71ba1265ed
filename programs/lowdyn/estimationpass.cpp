#include "estimationpass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "arcsav.h"
#include "constants.h"
#include "attitude.h"
#include "elements.h"
#include "orbitout.h"
#include "exitrc.h"
#include "lowdynput.h"
#include "unitnr.h"
#include "units.h"
#include "varqua.h"

namespace tl {

namespace {
constexpr double DEG = 180.0 / 3.14159265358979323846;
}  // namespace

void sensorOffset(const SatObservations& so, double t, const double* y, double off[3]) {
  off[0] = off[1] = off[2] = 0.0;
  if (so.sensor.find_first_not_of(' ') == std::string::npos) return;
  const double state[6] = {y[0], y[1], y[2], y[21], y[22], y[23]};
  const double d[3] = {0.0, 0.0, 0.0};
  double epoch = t;
  SENOFF(so.sensor, epoch, d, 0, state, off);
}

void pulseEffect(const PulseContext& ctx, const std::vector<ParDesc>& pardsc, const double* pulepo,
                 const double* pulval, double* pularg, double t, const double* y, double dr[3]) {
  dr[0] = dr[1] = dr[2] = 0;
  double drde[3][6], dvde[3][6];
  for (int c = 0; c < 3; ++c)
    for (int e = 0; e < 6; ++e) {
      drde[c][e] = y[3 + 3 * e + c];
      dvde[c][e] = y[21 + 3 + 3 * e + c];
    }
  for (std::size_t i = 0; i < pardsc.size(); ++i) {
    const ParDesc& d = pardsc[i];
    if (d[0] != 3 || d[3] < 101 || d[3] > 103) continue;
    double drdp[3], dvdp[3], dd[6], epoch;
    stchdl()(ctx, static_cast<int>(i) + 1, t, drde, dvde, pulepo, drdp, dvdp, dd, epoch, pularg);
    for (int c = 0; c < 3; ++c) dr[c] += drdp[c] * pulval[d[4] - 1];
  }
}


namespace {

// The epochs, types, sigmas and spans of the observations of SO as columns: SETNOR
// reads them by observation index.
struct ObservationColumns {
  std::vector<double> tobsa, sigobs, dtppd;
  std::vector<int> obstyp;
  explicit ObservationColumns(const SatObservations& so) {
    for (const Observation& ob : so.obs) {
      tobsa.push_back(ob.epoch);
      obstyp.push_back(ob.type);
      sigobs.push_back(ob.sigma);
      dtppd.push_back(ob.length);
    }
  }
};

// What SETNOR keeps over the calls of a pass of kind KIND, iteration ITER, of the arc
// EA: the a-priori elements ELE, the observation columns COLS, the pulses PULVAL,
// PULARG (their partials through CTX), the stacking control IPOTCO.
SetnorArc setnorArc(const LowdynOptions& o, ForceModel& fm, const EstimationArc& ea, PassKind kind, int iter,
                    const double ele[6], const ObservationColumns& cols, const PulseContext& ctx,
                    std::vector<double>& pulval, std::vector<double>& pularg, int ipotco) {
  const LcqArc& arc = *ea.arc;
  SetnorArc sa;
  sa.ephorb = o.ephorb;
  sa.ipotco = ipotco;
  sa.tosc = arc.start;
  std::copy(ele, ele + 6, sa.ele);
  sa.cartesian = cartesianOrbitParameters(o.ephorb);
  sa.tobsa = cols.tobsa.data();
  sa.obstyp = cols.obstyp.data();
  sa.sigobs = cols.sigobs.data();
  sa.dtppd = cols.dtppd.data();
  sa.pardsc = &arc.pardsc;
  sa.iarc = ea.iarc;
  sa.ndyn = static_cast<int>(ea.dyn.size());
  sa.neq = 21;
  sa.screenObs = o.est.screenObs;
  sa.screenObsAfter = o.est.screenObsAfter;
  sa.holdDynamics = kind == PassKind::Approach;
  sa.npulse = static_cast<int>(pulval.size());
  sa.pulepo = arc.pulseEpochs.data();
  sa.pulval = pulval.data();
  sa.pularg = pularg.data();
  if (sa.npulse > 0)
    sa.stchdl = [&ctx, &arc, &pularg](int i, double d[6], double& e) {
      stchdl().mapping(ctx, i, arc.pulseEpochs.data(), pularg.data(), d, e);
    };
  sa.rmsApriori = o.rmsApriori;
  for (int k = 0; k < 3; ++k) sa.rmsStoch[k] = o.rmsStoch[k];
  sa.iter = iter;
  sa.lastIteration = kind == PassKind::LastIteration;
  sa.forces = &fm.values;
  sa.field = &fm.field;
  sa.resolution = ea.resolution;
  return sa;
}

// The observations of an arc against its orbit in one iteration: the state at each
// observation, the pulse effects (from the second iteration on) and the sensor offset.
class ObservationAgainstOrbit {
 public:
  ObservationAgainstOrbit(int mode, const EstimationArc& ea, const ArcOrbit& orbit, const PulseContext& ctx, int iter,
                          const std::vector<double>& pulval, std::vector<double>& pularg)
      : mode_(mode), ea_(ea), orbit_(orbit), ctx_(ctx), pulses_(iter >= 2 && !pulval.empty()), pulval_(pulval),
        pularg_(pularg) {}

  // The observation IOBS (1-based) against the orbit: state YSAT (YSAT2 at the second
  // epoch of a position difference), the residual (mode 2) or computed position
  // (mode 3), the argument of latitude (degrees, 0 to 360); false when its epoch lies
  // in no integration interval.
  bool prepare(int iobs, SetnorObs& ob) {
    const SatObservations& so = *ea_.so;
    const LcqArc& arc = *ea_.arc;
    const Observation& obs = so.obs[static_cast<std::size_t>(iobs - 1)];
    const double tobs = obs.epoch;
    const double tsec = arcSeconds(tobs, arc.start);
    const int i = orbit_.find(tsec);
    if (i < 0) return false;
    double* y = y_.data();
    orbit_.evaluate(i, tsec, y);
    // A direction shows the satellite where it was when the light left it: the state
    // (with its partials) at the epoch of emission.
    double temit = tsec;
    if (mode_ == 3) temit = emissionEpoch(tsec, obs.station.data(), y);
    ob.icall = iobs == arc.first ? 1 : iobs == arc.last ? 2 : 0;
    ob.tsec = tsec;
    ob.tobs = tobs;
    ob.iobs = iobs;
    ob.ysat = y;
    ob.ysat2 = y;
    double dr[3] = {0, 0, 0}, dr2[3] = {0, 0, 0};
    pulseAt(tobs + (temit - tsec) / 86400.0, y, dr);
    if (mode_ == 2 && obs.type == 2) {
      double* y2 = y2_.data();
      const double t2 = tsec + obs.length;
      const int i2 = orbit_.find(t2);
      orbit_.evaluate(i2 < 0 ? i : i2, t2, y2);
      ob.ysat2 = y2;
      pulseAt(tobs + t2 / 86400.0 - tsec / 86400.0, y2, dr2);
      double off1[3], off2[3];
      sensorOffset(so, tobs, y, off1);
      sensorOffset(so, tobs + obs.length / 86400.0, y2, off2);
      for (int c = 0; c < 3; ++c)
        ob.resvec[c] = obs.value[c] - (y2[c] - y[c]) - (off2[c] - off1[c]) - (dr2[c] - dr[c]);
    } else if (mode_ == 2) {
      double off[3];
      sensorOffset(so, tobs, y, off);
      for (int c = 0; c < 3; ++c) ob.resvec[c] = obs.value[c] - y[c] - off[c] - dr[c];
    } else {
      for (int c = 0; c < 3; ++c) {
        ob.resvec[c] = y[c] + dr[c];
        ob.xsta[c] = obs.station[c];
      }
      ob.radec[0] = obs.value[0];
      ob.radec[1] = obs.value[1];
    }
    const double x6[6] = {y[0], y[1], y[2], y[21], y[22], y[23]};
    double u = 0;
    ARGLAT(x6, u);
    ob.uarg = u * DEG < 0 ? u * DEG + 360.0 : u * DEG;
    return true;
  }

 private:
  // The emission epoch (s since the arc's start) of the light received at TSEC by
  // the station at XSTA (inertial, m): TSEC - |X(t) - XSTA|/C iterated on the orbit
  // until it changes by less than a nanosecond (three passes from a ground
  // station), Y the state there.  Light leaving before the first interval (the
  // observation that starts the arc) is taken from that interval's polynomial,
  // extrapolated by the light time, a small part of its step.
  double emissionEpoch(double tsec, const double xsta[3], double* y) const {
    const double c = CONSTS.C > 0 ? CONSTS.C : 299792458.0;
    double t = tsec;
    for (int pass = 0; pass < 10; ++pass) {
      const double d[3] = {y[0] - xsta[0], y[1] - xsta[1], y[2] - xsta[2]};
      const double next = tsec - std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / c;
      int i = orbit_.find(next);
      if (i < 0) i = 0;
      orbit_.evaluate(i, next, y);
      const bool settled = std::fabs(next - t) < 1.0e-9;
      t = next;
      if (settled) break;
    }
    return t;
  }

  // The effect DR (m) of the estimated pulses at the epoch T (MJD) of the state Y; zero
  // in the first iteration and without pulses.
  void pulseAt(double t, const double* y, double dr[3]) {
    if (!pulses_) return;
    const LcqArc& arc = *ea_.arc;
    pulseEffect(ctx_, arc.pardsc, arc.pulseEpochs.data(), pulval_.data(), pularg_.data(), t, y, dr);
  }

  int mode_;
  const EstimationArc& ea_;
  const ArcOrbit& orbit_;
  const PulseContext& ctx_;
  bool pulses_;
  const std::vector<double>& pulval_;
  std::vector<double>& pularg_;
  std::vector<double> y_ = std::vector<double>(42), y2_ = std::vector<double>(42);
};

// The partials of the six orbit parameters with respect to the dynamical parameters of
// an arc: the variational equations integrated by quadrature (VARQUA, DEQVAR) over
// sub-intervals of STEP_VAR hours as the observations advance, evaluated by ARCSAV.
class DynamicalPartials {
 public:
  DynamicalPartials(ForceModel& fm, const ArcOrbit& orbit, const EstimationArc& ea)
      : ea_(ea), ndyn_(static_cast<int>(ea.dyn.size())), nq_(fm.options().integrationOrderVar),
        stepVar_(fm.options().stepVar / 24.0), deqvar_(fm, orbit, ea.dyn) {
    const std::size_t n = 6 * static_cast<std::size_t>(std::max(ndyn_, 1));
    z0_.assign(n, 0.0);
    zint_.assign(n, 0.0);
    cq_.assign(n * static_cast<std::size_t>(nq_ + 1), 0.0);
    dedp1_.assign(n, 0.0);
    dedp2_.assign(n, 0.0);
    const double end = ea.arc->end;
    for (std::size_t k = 0; k < orbit.shadowEntry.size(); ++k) {
      shad_.push_back(orbit.shadowEntry[k]);
      shad_.push_back(k < orbit.shadowExit.size() ? orbit.shadowExit[k] : end);
    }
    nshad_ = static_cast<int>(orbit.shadowEntry.size());
    ta_ = ea.arc->start;
    tb_ = std::min(ta_ + stepVar_, end);
    if (ndyn_ > 0) integrate();
  }

  // The partials DEDP1 at the epoch of OBS (DEDP2 at its second epoch, type 2) into OB;
  // nothing without dynamical parameters.  At most 100000 sub-intervals are advanced.
  void at(const Observation& obs, SetnorObs& ob) {
    if (ndyn_ == 0) return;
    const LcqArc& arc = *ea_.arc;
    for (int k = 0; k < 100000 && ob.tobs > tb_; ++k) {
      arcsav()(ndyn_, ea_.iarc, tb_, ta_, tb_, nq_, hh_, tmid_, cq_.data(), nshad_, shad_.data(), arc.pardsc,
               z0_.data(), z0_.data());
      ta_ = tb_;
      tb_ = std::min(tb_ + stepVar_, arc.end);
      integrate();
    }
    arcsav()(ndyn_, ea_.iarc, ob.tobs, ta_, tb_, nq_, hh_, tmid_, cq_.data(), nshad_, shad_.data(), arc.pardsc,
             dedp1_.data(), z0_.data());
    if (obs.type == 2)
      arcsav()(ndyn_, ea_.iarc, ob.tobs + obs.length / 86400.0, ta_, tb_, nq_, hh_, tmid_, cq_.data(), nshad_,
               shad_.data(), arc.pardsc, dedp2_.data(), z0_.data());
    ob.dedp1 = dedp1_.data();
    ob.dedp2 = dedp2_.data();
  }

 private:
  void integrate() {
    int ier = 0;
    varqua_(6 * ndyn_, nq_, deqvar_.integrand(), ta_, tb_, z0_.data(), zint_.data(), tmid_, hh_, cq_.data(), ier);
  }

  const EstimationArc& ea_;
  int ndyn_, nq_;
  double stepVar_;
  Deqvar deqvar_;
  Varqua varqua_;
  std::vector<double> z0_, zint_, cq_, dedp1_, dedp2_, shad_;
  int nshad_ = 0;
  double ta_ = 0, tb_ = 0, tmid_ = 0, hh_ = 0;
};

}  // namespace

SetnorSolution estimationPass(const LowdynOptions& o, ForceModel& fm, const EstimationArc& ea, PassKind kind, int iter,
                              const ArcOrbit& orbit, const double ele[6], std::vector<double>& pulval,
                              std::vector<double>& pularg, int& ipotco,
                              const std::function<void(const SetnorSolution&)>& judge) {
  const LcqArc& arc = *ea.arc;
  // An approach leaves the run's stacking control as it is.
  int approachIpotco = ipotco;
  int& stacking = kind == PassKind::Approach ? approachIpotco : ipotco;
  const bool lastArc = kind != PassKind::Approach && ea.lastArc;
  const PulseContext ctx{&orbit, &arc.pardsc, iter, ea.iarc, ea.sun};
  const ObservationColumns cols(*ea.so);
  SetnorArc sa = setnorArc(o, fm, ea, kind, iter, ele, cols, ctx, pulval, pularg, stacking);
  sa.judge = judge;
  DynamicalPartials partials(fm, orbit, ea);
  ObservationAgainstOrbit against(o.ephorb, ea, orbit, ctx, iter, pulval, pularg);
  // Screening: its scale comes from the residuals of this iteration's orbit, all of
  // them, before any is judged (a scale from the previous adjustment is the one an
  // outlier inflated, and a scale of an orbit that is still moving is not the data's).
  if (o.est.screenObs != 0) {
    std::vector<double> norms;
    for (int iobs = arc.first; iobs <= arc.last; ++iobs) {
      SetnorObs ob;
      norms.push_back(against.prepare(iobs, ob) ? setnor().residualNorm(sa, ob) : std::nan(""));
    }
    setnor().screeningScale(sa, arc.first, norms);
  }
  SetnorSolution sol;
  for (int iobs = arc.first; iobs <= arc.last; ++iobs) {
    SetnorObs ob;
    if (!against.prepare(iobs, ob)) continue;
    partials.at(ea.so->obs[static_cast<std::size_t>(iobs - 1)], ob);
    if (iobs == arc.last && lastArc && stacking == 1) {
      stacking = sa.ipotco = 2;
      FileUnits::instance().writeLine(6, " IPOTCO SET TO 2");
    }
    const SetnorSolution& s = setnor()(sa, ob);
    if (ob.icall == 2) sol = s;
  }
  if (!sol.solved) {
    // The arc's last observation lies in no integration interval: SETNOR never
    // solved, and the arc has no estimate to list or to continue with.
    put(UNITNR.LUERR, "(/' *** PGM LOWDYN: NO SOLUTION FOR ARC',I4,' OF SATELLITE',I4/)", {ea.iarc, ea.so->svn});
    EXITRC(2);
  }
  return sol;
}

}  // namespace tl
