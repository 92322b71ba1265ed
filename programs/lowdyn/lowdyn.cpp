#include "lowdyn.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "adjust.h"
#include "arcchecks.h"
#include "arcintegration.h"
#include "arclisting.h"
#include "arcsav.h"
#include "arcstart.h"
#include "arctables.h"
#include "attitude.h"
#include "calendar.h"
#include "combos.h"
#include "convergence.h"
#include "constants.h"
#include "ephemerismode.h"
#include "ephout.h"
#include "estimationpass.h"
#include "exitrc.h"
#include "fmt.h"
#include "getobs.h"
#include "ldyrefusal.h"
#include "ldywrn.h"
#include "lowdynfiles.h"
#include "lowdynput.h"
#include "obschecks.h"
#include "observation.h"
#include "obsrea.h"
#include "orbitout.h"
#include "pole.h"
#include "refsys.h"
#include "resultfiles.h"
#include "runfiles.h"
#include "satinfo.h"
#include "setlcq.h"
#include "setnor.h"
#include "shadow.h"
#include "stchdl.h"
#include "sysfiles.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"
#include "where.h"

namespace tl {

namespace {

constexpr double DEG = 180.0 / 3.14159265358979323846;

// The observations of an orbit determination: per satellite its observations, the
// files they come from (mode 2), the angle mode's data (a-priori orbit) and the kind of
// file named in the title (1 SP3, 2 tabular, 3 angles, 4 PPD).
struct RunObservations {
  std::vector<SatObservations> sats;
  ObservationFiles files;
  AngleData angles;
  int kind = 3;
};

// The observations of the run O: the positions of GETOBS (mode 2; sigma 1 and no span
// but for a PPD file, whose sensor they keep) or the directions of OBSREA (mode 3,
// station epochs taken from UTC to GPS time with the pole file's GPS-UTC).
RunObservations readObservations(const LowdynOptions& o) {
  RunObservations run;
  if (o.ephorb == 2) {
    GetobsOptions g;
    g.satnum = o.est.satnum;
    g.tabsp3 = o.est.tabsp3;
    g.sattyp = o.frc.sattyp;
    g.eopPa = o.frc.eopPa;
    for (int k = 0; k < 2; ++k) {
      g.rmsRatio[k] = o.rmsRatio[k];
      g.rmsMin[k] = o.rmsMin[k];
    }
    PseudoObservations p;
    GETOBS(g, p);
    run.files.keyword = p.keyword;
    run.files.names = p.files;
    run.files.resolution = p.resolution;
    run.files.timeSystems = p.timeSystems;
    run.kind = o.est.tabsp3 == 1 ? 1 : o.est.tabsp3 == 2 ? 2 : 4;
    for (SatObservations& so : p.sats) {
      if (run.kind == 4) so.sensor = p.text;
      for (Observation& ob : so.obs)
        if (run.kind != 4) {
          ob.sigma = 1.0;
          ob.length = 0.0;
        }
      run.sats.push_back(std::move(so));
    }
    return run;
  }
  OBSREA(OBSREA_MAXEPO, run.angles);
  SatObservations so;
  const AngleObservations& a = run.angles.obs;
  for (std::size_t k = 0; k < a.epoch.size(); ++k) {
    // Station epochs are UTC; the orbit runs in GPS time.
    double xp, yp, ut1, gps;
    POLVAL(a.epoch[k], 0, xp, yp, ut1, gps);
    Observation ob;
    ob.epoch = MJDSEC(a.epoch[k], gps * 86400.0);  // to the epoch's microsecond
    ob.fileEpoch = a.epoch[k];
    ob.value = run.angles.values[k];
    ob.station = a.station[k];
    ob.satellite = so.svn;
    so.obs.push_back(ob);
  }
  run.sats.push_back(std::move(so));
  return run;
}

// The force model reads its files (gravity field, ocean tides, datum, JPL ephemeris)
// on its first evaluation.  One evaluation by a model of its own, at the first
// observation epoch of SATS on a circular orbit 10% above the Earth's radius, reads
// them before any result is opened, so that a faulty file ends the run with the
// earlier results intact.  The tables of the first arc (FIRSTEND its end) are built as
// the arc builds them, so that the pole file is asked for over the arc only.  The
// run's own model FM is left untouched (it loads the field at its arc's start, which
// matters for a field with rates), and so are GM and the Earth's radius, which the
// field sets.
void readForceModelFiles(ForceModel& fm, const std::vector<SatObservations>& sats, double firstEnd) {
  if (sats.empty() || sats[0].obs.empty()) return;
  ForceOptions f = fm.options();
  const double t0 = sats[0].obs[0].epoch;
  f.neq = 3;
  ForceModel probe(f);
  probe.values = fm.values;
  probe.arc.start = t0;
  probe.arc.end = std::max(firstEnd, t0);
  probe.arc.svn = sats[0].svn;
  const double gm = CONSTS.GM, ae = CONSTS.AE;
  if (f.eopPa == 1) buildArcTables(t0, std::max(firstEnd, t0), 0.5);
  // The field read without the run's message on a field of lower degree than UPPER_N,
  // which the run's model writes when it loads the field.
  if (f.upperN > 0) probe.field.load(f.upperN, t0);
  const double r = 1.1 * ae;
  const double y[6] = {r, 0.0, 0.0, 0.0, std::sqrt(gm / r), 0.0};
  double acc[3];
  probe.DEQLDY(0.0, y, acc);
  CONSTS.GM = gm;
  CONSTS.AE = ae;
}

// Accelerometer data over every arc (UNCOVERED 0 spans without them) leave no air drag
// to scale: ESTDRAG 1 is set aside with a warning.
void dropDragScale(LowdynOptions& o, int uncovered) {
  if (!(o.frc.ngrAcc == 1 && o.est.estDrag == 1 && uncovered == 0)) return;
  fileFault(" ### PGM LOWDYN: ESTDRAG 1 NOT USED: THE ACCELEROMETER DATA (NGR_ACC 1) COVER EVERY ARC,", FilePlace(),
            {"SO THAT NO AIR DRAG IS COMPUTED; THE DRAG SCALE IS NOT ESTIMATED"});
  o.est.estDrag = 0;
}

// The title of an orbit determination: the kind of file, the number of satellites
// NSAT and the satellites and arcs left out.
void runTitle(int kind, int nsat, const ArcCheck& check) {
  const int luout = UNITNR.LUOUT;
  static const char* const kindText[] = {"", "*.SP3-", "*.TAB-", "*.OBS-", "*.PPD-"};
  put(luout, "(' ORBIT DETERMINATION USING ',A6,'FILES FOR ',I3,' SATELLITE(S)'/' ',58('*'))", {kindText[kind], nsat});
  for (std::size_t k = 0; k < check.satellitesLeftOut.size(); ++k)
    writeLine(luout, std::string(k == 0 ? " SATELLITES LEFT OUT: " : "                      ") +
                         check.satellitesLeftOut[k]);
  for (std::size_t k = 0; k < check.arcsLeftOut.size(); ++k)
    writeLine(luout, std::string(k == 0 ? " ARCS LEFT OUT: " : "                ") + check.arcsLeftOut[k]);
}

// What an orbit determination carries from arc to arc: the stacking control IPOTCO
// (0 none, 1 stacking, 2 solved), the standard-orbit intervals of the first satellite's
// arcs and the rows of the run summary.
struct OrbitRun {
  LowdynOptions& o;
  ForceModel& fm;
  const RunObservations& obs;
  OrbitResults& results;
  int ipotco = 0;
  std::vector<std::vector<double>> stdBoundsByArc;
  std::vector<SummaryRow> summary;
};

// One arc as its iterations see it: what the estimation pass works on, its boundaries
// START, END (MJD), its length DAYS and the length REACH (days) its orbit is integrated
// over, the standard-orbit intervals STDBOUNDS (MJD), NPAR parameters.
struct ArcRun {
  EstimationArc ea;
  double start = 0, end = 0, days = 0, reach = 0;
  std::vector<double> stdBounds;
  int npar = 0;
};

// The fit of an arc: the state that starts the next iteration, the pulses, the orbit
// of the last iteration, SETNOR's last solution and the beta angle (degrees).
struct ArcFit {
  ArcStart state;
  std::vector<double> pulval, pularg;
  ArcOrbit orbit;
  SetnorSolution last;
  double beta = 0;
};

// The standard-orbit intervals of arc IARC of satellite ISAT (from 0), START to END
// (MJD): those of the first satellite's arcs (STD_LENGTH each, their nearest whole
// number), kept in RUN; later satellites use those of the arc with the same index (or
// of the last arc), so that every arc of the file has one set of intervals for all
// satellites.
std::vector<double> standardBounds(OrbitRun& run, std::size_t isat, int iarc, double start, double end) {
  const LowdynOptions& o = run.o;
  if (o.createStd != 1) return {};
  if (isat == 0 && o.stdLength > 0) {
    // At most LOWDYN_MAXSTDINT intervals (checked with the arcs), so the count fits.
    const double count = (end - start) / (o.stdLength / 86400.0);
    const int n = static_cast<int>(std::llround(std::min(count, static_cast<double>(LOWDYN_MAXSTDINT))));
    std::vector<double> bounds;
    for (int k = 0; k <= n; ++k) bounds.push_back(start + k * o.stdLength / 86400.0);
    run.stdBoundsByArc.push_back(bounds);
    return bounds;
  }
  if (iarc <= static_cast<int>(run.stdBoundsByArc.size())) return run.stdBoundsByArc[iarc - 1];
  if (!run.stdBoundsByArc.empty()) return run.stdBoundsByArc.back();
  return {};
}

// Where the a-priori orbit of the arcs of run RUN comes from.
AprioriOrigin aprioriOrigin(const OrbitRun& run) {
  AprioriOrigin origin;
  origin.mode = run.o.ephorb;
  origin.keyword = run.obs.files.keyword;
  origin.refEpoch = run.obs.angles.fileEpoch;
  return origin;
}

// The iterations of the arc A: per iteration the arc's start (first iteration), the
// beta angle, the step and tolerance limits, the orbit integrated, the estimation pass;
// the fit judged as it goes (an orbit that can no longer be computed, a fit that
// diverges end the run before anything of it is listed); in the last iteration the
// results opened, the warning of a fit still approaching its data and the arc's
// listings.
ArcFit iterateArc(OrbitRun& run, const ArcRun& a) {
  LowdynOptions& o = run.o;
  ForceOptions& f = o.frc;
  ForceModel& fm = run.fm;
  const int niter = o.est.numIterOdet, q = f.integrationOrder, svn = a.ea.so->svn, iarc = a.ea.iarc;
  const LcqArc& arc = *a.ea.arc;
  const AprioriOrigin origin = aprioriOrigin(run);
  ArcFit fit;
  fit.pulval.assign(arc.pulseEpochs.size(), 0.0);
  fit.pularg.assign(arc.pulseEpochs.size(), 0.0);
  ArcStart& st = fit.state;
  FitHistory history(o.ephorb, o.ephorb == 3 ? OBSFIL_LASTDIGIT : a.ea.resolution, 0.0, o.rmsApriori);
  for (int iter = 1; iter <= niter; ++iter) {
    double h = f.initialStep;
    double sun[4];
    sunAt(f.eopPa, a.start, sun);
    if (iter == 1) {
      // Load the gravity field (and its GM) before GM is used; no force is
      // evaluated, since there is no state yet (angle observations are no
      // positions at all).
      f.neq = 3;
      fm.loadFieldAt(a.start);
    }
    const double gm = CONSTS.GM;
    if (iter == 1 && o.ephorb == 2) st = positionArcStart(f, fm, a.ea, a.start, sun, h);
    else if (iter == 1)
      st = angleArcStart(o, fm, a.ea, run.obs.angles, a.start, a.reach, a.days, sun, run.ipotco, fit.pulval,
                         fit.pularg);
    // Beta angle, step and tolerance limits.
    double nrm[3];
    CROSS3(st.y0.data(), st.y0.data() + 21, nrm);
    double dot = 0, an = 0, bn = 0;
    DOTNRM(nrm, sun, dot, an, bn);
    fit.beta = 90.0 - std::acos(std::max(-1.0, std::min(1.0, dot / (an * bn)))) * DEG;
    limitStep(iter, gm, st.ele[0], h);
    limitTolerance(iter, st.y0.data() + 21, f.maxvel);
    // The integrator's tolerance over the arc: a change of the orbit it cannot tell.
    if (o.ephorb == 2) history.setIntegration(f.maxvel * a.days * 86400.0);
    // The orbit of the first iteration of positions starts from observed positions:
    // an integration that ends there ends as any does.
    const IntegrationStop stop =
        iter == 1 && o.ephorb == 2
            ? IntegrationStop()
            : iterationStop(origin, svn, iarc, iter == 1, history,
                            fmt::write("('THE ORBIT OF ITERATION',I3,' CANNOT BE INTEGRATED')", {iter}));
    fit.orbit = integrateArc(fm, q, f.iterStep, f.maxvel, h, st.y0.data(), a.start, a.reach, st.ele[0], st.ishad, svn,
                             iarc, iter, true, {}, {}, stop);
    const bool last = iter == niter;
    if (last) run.results.open();
    const auto judge = [&](const SetnorSolution& s) {
      history.add(s);
      if (!s.ellipse)
        orbitLostFault(origin, svn, iarc, false, history,
                       fmt::write("('THE CORRECTION OF ITERATION',I3,' LEAVES NO ELLIPSE')", {iter}),
                       {"THE IMPROVED STATE AT THE ARC'S START IS NOT BOUND TO THE EARTH"});
      if (last && history.verdict() == Convergence::Diverged) divergenceFault(origin, svn, iarc, history);
    };
    fit.last = estimationPass(o, fm, a.ea, last ? PassKind::LastIteration : PassKind::Iteration, iter, fit.orbit,
                              st.ele, fit.pulval, fit.pularg, run.ipotco, judge);
    if (last && history.verdict() == Convergence::Approaching) convergenceWarning(svn, iarc, history);
    std::copy(fit.last.elenew, fit.last.elenew + 6, st.ele);
    startState(CONSTS.GM, st.ele, st.y0.data(), cartesianOrbitParameters(o.ephorb));
    if (last) {
      arcListing(o.ephorb, svn, fit.last, fit.beta, fit.orbit);
      screeningReport(svn, iarc, fit.last);
      if (run.ipotco == 2) stackedListing(arc, fm.field);
    }
  }
  return fit;
}

// The orbit files of the arc A from its final solution FIT: the improved elements
// integrated once more (to the end of the last standard interval where it reaches
// beyond the arc), the improved pulses added.  FIT's orbit becomes that orbit.
void finalOrbitFiles(OrbitRun& run, const ArcRun& a, std::size_t isat, double lastEnd, ArcFit& fit) {
  LowdynOptions& o = run.o;
  ForceOptions& f = o.frc;
  const int niter = o.est.numIterOdet;
  const LcqArc& arc = *a.ea.arc;
  const SatObservations& so = *a.ea.so;
  // The step limit of an iteration, without its message: the iterations have
  // reported it.
  double h = f.initialStep;
  limitStep(niter, CONSTS.GM, fit.state.ele[0], h, false);
  // The last standard interval may reach beyond the arc's end (the arc holds the
  // nearest whole number of them): the orbit is carried on to its end.
  const double fileDays =
      o.createStd == 1 && a.stdBounds.size() > 1 ? std::max(a.reach, a.stdBounds.back() - a.start) : a.reach;
  fit.orbit = integrateArc(run.fm, f.integrationOrder, f.iterStep, f.maxvel, h, fit.state.y0.data(), a.start,
                           fileDays, fit.state.ele[0], fit.state.ishad, so.svn, a.ea.iarc, niter, true, {});
  const ArcOrbit& orbit = fit.orbit;
  const PulseContext ctx{&orbit, &arc.pardsc, niter + 1, a.ea.iarc, a.ea.sun};
  PulseCorrection pulses;
  if (!arc.pulseEpochs.empty())
    pulses = [&](double t, double dr[3]) {
      const double ts = arcSeconds(t, a.start);
      const int i = orbit.find(ts);
      dr[0] = dr[1] = dr[2] = 0;
      if (i < 0) return;
      std::vector<double> y(42);
      orbit.evaluate(i, ts, y.data());
      pulseEffect(ctx, arc.pardsc, arc.pulseEpochs.data(), fit.pulval.data(), fit.pularg.data(), t, y.data(), dr);
    };
  run.results.writeArc(static_cast<int>(isat), so.svn, a.ea.iarc, orbit, a.start, a.end, a.stdBounds, pulses, lastEnd,
                       so.obs[static_cast<std::size_t>(arc.last - 1)].epoch);
}

// Arc IARC (of NARC) of the satellite SO (index ISAT, from 0): the force-model values
// reset, the arc's header and tables, its iterations, its orbit files and its row of
// the run summary.
void determineArc(OrbitRun& run, const SatObservations& so, std::size_t isat, const std::vector<LcqArc>& arcs,
                  int iarc, int decomposition) {
  LowdynOptions& o = run.o;
  ForceOptions& f = o.frc;
  ForceModel& fm = run.fm;
  const LcqArc& arc = arcs[static_cast<std::size_t>(iarc - 1)];
  fm.values.resetArc();
  fm.values.decomposition = decomposition;
  ArcRun a;
  a.start = arc.start;
  a.end = arc.end;
  a.days = a.end - a.start;
  // The orbit is integrated to the arc's last epoch, and to the second epoch of a
  // position difference where that lies later (a PPD file's last record).
  a.reach = a.days;
  for (int k = arc.first; k <= arc.last; ++k) {
    const Observation& ob = so.obs[static_cast<std::size_t>(k - 1)];
    if (ob.type == 2) a.reach = std::max(a.reach, ob.epoch + ob.length / 86400.0 - a.start);
  }
  fm.arc.start = a.start;
  fm.arc.end = a.end;
  fm.arc.svn = so.svn;
  a.stdBounds = standardBounds(run, isat, iarc, a.start, a.end);
  arcHeader(so.svn, iarc, a.start, a.end, arc.nobs, o.est.numIterOdet);
  // The table reaches past the arc's end, over the standard orbit's last interval too.
  if (f.eopPa == 1)
    buildArcTables(a.start,
                   a.stdBounds.size() > 1 ? std::max(a.start + a.reach, a.stdBounds.back() - ldyrefusal::TABLE_EXTRA)
                                          : a.start + a.reach,
                   ldyrefusal::TABLE_STEP);
  a.npar = arc.npar();
  const int ndyn = a.npar - 3 * arc.noffsets - static_cast<int>(arc.pulseEpochs.size()) - 6;
  for (int k = 0; k < ndyn; ++k) a.ea.dyn.push_back({arc.pardsc[6 + k][3], arc.pardsc[6 + k][4], arc.pardsc[6 + k][6]});
  a.ea.so = &so;
  a.ea.arc = &arc;
  a.ea.iarc = iarc;
  a.ea.sun = [&f](double t, double sun[4]) { sunAt(f.eopPa, t, sun); };
  a.ea.resolution = run.obs.files.resolution;
  a.ea.lastArc = isat + 1 == run.obs.sats.size() && iarc == static_cast<int>(arcs.size());
  ArcFit fit = iterateArc(run, a);
  if (o.est.numIterOdet < 1) return;
  if (run.results.orbitFilesWanted()) finalOrbitFiles(run, a, isat, arcs.back().end, fit);
  SummaryRow row;
  row.svn = so.svn;
  row.arc = iarc;
  row.nobs = fit.last.nobs;
  row.npar = a.npar;
  row.rms = fit.last.rms;
  row.beta = fit.beta;
  // The node of the orbit as the elements list it (a negative inclination turns it).
  row.node = std::fmod(fit.state.ele[3] * DEG + (fit.state.ele[2] < 0 ? 180.0 : 0.0), 360.0);
  if (row.node < 0) row.node += 360.0;
  row.shadow = !fit.orbit.shadowEntry.empty();
  run.summary.push_back(row);
}

// Modes 2 and 3: the observations read and checked, the title, the force model's files
// read and the positions that start the arcs checked, the results claimed; then
// per satellite its arcs (SETLCQ) and per arc its iterations and orbit files; at the
// end the result files completed and, in mode 2, the run summary.  Ends through EXITRC.
[[noreturn]] void orbitDetermination(LowdynOptions& o) {
  const int mode = o.ephorb;
  RunObservations obs = readObservations(o);
  std::vector<SatObservations>& sats = obs.sats;
  if (mode == 2) checkReach(o, obs.files, sats);
  const ArcCheck check = checkArcs(o, sats, mode == 3 ? obs.angles.ele[0] * (1.0 - obs.angles.ele[1]) : 0.0,
                                   mode == 2 ? &obs.files : nullptr);
  dropDragScale(o, check.uncovered);
  runTitle(obs.kind, static_cast<int>(sats.size()), check);
  ForceModel fm(o.frc);
  fm.values = ForceValues();
  fm.values.sclalb = 0.3;
  if (!sats.empty() && !sats[0].obs.empty()) {
    const std::vector<double> t0 = sats[0].epochs();
    const std::vector<LcqArc> arcs0 = cutArcs(lcqOptions(o), static_cast<int>(t0.size()), t0.data());
    readForceModelFiles(fm, sats, arcs0.empty() ? t0.front() : arcs0.front().end);
  }
  if (mode == 2) checkStartPositions(o, obs.files, sats, fm);
  OrbitResults results(o);
  // The observations are read and checked: every result of the run is locked and
  // emptied now, and held until the run ends.
  claimResults(RunFiles(lowdynFileTable(), lowdynFileTags(o)));
  OrbitRun run{o, fm, obs, results, 0, {}, {}};
  const LcqOptions lcq = lcqOptions(o);
  std::vector<int> satnums;
  for (const auto& s : sats) satnums.push_back(s.svn);
  for (std::size_t isat = 0; isat < sats.size(); ++isat) {
    const SatObservations& so = sats[isat];
    const std::vector<double> epochs = so.epochs();
    std::vector<LcqArc> arcs;
    int potflag = 0;
    ForceParameters fpar;
    SETLCQ(so.svn, lcq, static_cast<int>(epochs.size()), epochs.data(), arcs, potflag, fpar);
    // The stacking control: 1 when coefficients are estimated (2 once the last arc
    // of the run solves the stack).
    if (run.ipotco != 2) run.ipotco = potflag;
    if (mode == 3 && o.createStd == 1 && !arcs.empty())
      arcs.back().end = std::max(arcs.back().end, arcs.back().start + o.stdTotal);
    for (int iarc = 1; iarc <= static_cast<int>(arcs.size()); ++iarc)
      determineArc(run, so, isat, arcs, iarc, fpar.decomposition);
  }
  results.finish(satnums);
  if (mode == 2) summaryListing(run.summary);
  EXITRC(0);
}

}  // namespace

void resetLowdynRun() {
  adjustState().reset();
  elePosState().reset();
  ephOutState().reset();
  measelState().reset();
  setnor().reset();
  stchdl().reset();
  arcsav().reset();
  AttitudeState::instance().reset();
  ReadattState::instance().reset();
  satInfoCache().reset();
  manoeuvreList().reset();
}

void LOWDYN() {
  resetLowdynRun();
  fillUnitNumbers();
  useFileTable(&lowdynFileTable());
  // The program output and message file against every file of every mode, before
  // OPNSYS empties them.
  openSystemFiles(lowdynFileTable());
  DEFCON();
  // The Earth's GM and radius shape the orbit before the gravity field is read; the
  // force model takes the Sun's and Moon's GM, C and the rotation rate.
  CHKCON({"C", "GM", "GMS", "GMM", "AE", "OMEGA"}, "LOWDYN");
  REFSYS = 2;
  LowdynOptions o;
  RDLDYX(o);
  LDYWRN(o);
  checkCombinations(o);
  checkEpochTables(o);
  // Every result of this mode against every file it reads and every other result,
  // before any is opened.
  const RunFiles files(lowdynFileTable(), lowdynFileTags(o));
  checkRunFiles(files);
  // The keywords of the files of this mode, also the optional ones (JPLEPH, OTIDES,
  // ...), and of every result the mode writes, and every file the mode reads, before
  // any of them is read: the tabular modes write their work file TABAUX while they
  // read the observations.
  checkInputFiles(files);
  // Angles are in radians: the a-priori sigma of unit weight is one arcsecond.
  if (o.ephorb == 3) o.rmsApriori = 1.0 / ARCSEC_PER_RADIAN;
  if (o.ephorb == 1) ephemerisMode(o);
  orbitDetermination(o);
}

}  // namespace tl
