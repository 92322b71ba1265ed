// One iteration of LOWDYN on a one-day arc of a 420 km low Earth orbit, timed by
// phase, at gravity-field degrees 70 and 120 (GGM05S), with Sun, Moon, solid-Earth
// tides and the relativistic term on:
//   integration          COLLEC/ERROR1 with DEQLDY, 21 equations (orbit and the six
//                        partial vectors of the initial elements), degree 12,
//                        ITER_STEP 3, MAXVEL 1e-8 m/s, step ratio 2 (as the example input);
//   variational quadrature  VARQUA of DEQVAR for nine R/S/W empirical accelerations,
//                        8 points per one-hour sub-interval;
//   normal equations     SETNOR with 2880 position observations every 30 s (orbit and
//                        parameter partials evaluated at each epoch, then accumulated
//                        and solved).
// In the same run the peer: the same force function (DEQLDY) integrated with GSL's
// rk8pd (gsl_odeiv2_driver, standard control on the relative error), its tolerance
// lowered until its position error (the largest of the errors every 3 hours over the
// day) is no larger than the collocation's, the time at equal error interpolated
// between the last two tolerances.  Both errors are taken against a reference integration of
// the same equations (rk8pd, eps_rel 1e-14; its own uncertainty is printed as the
// difference to a collocation run at MAXVEL 1e-12 m/s).  The comparison is made for
// the orbit alone (3 equations) and for the orbit with its partials (21 equations;
// the error measure is then the satellite's position only).
//
// Checks: the a-posteriori RMS of unit weight of the normal equations is that of the
// noise put on the residuals (1 cm with sigma 1 cm: within 0.9 to 1.1), the collocation
// errors are below 1 m and the reference's own uncertainty below 1 mm.
//
//   tl_bench_lowdyn_arc [--smallest] [-q Q] [-i ITER_STEP] [-v MAXVEL] [-h INITIAL_STEP] [DEGREE ...]
//   (defaults 12, 3, 1e-8 m/s, 120 s; degrees 70 120; --smallest: degree 20, each run
//   timed once instead of the best of three)
// The step control accepts a step whose proposed successor is 0.5 to 2 times as long,
// so an accepted step may be up to twice as long as the tolerance asks for and its
// error up to 2^(Q+1) times larger.  The first interval is the one where this shows:
// when INITIAL_STEP is longer than the tolerance's step, its error stays as an
// along-track drift that a smaller MAXVEL does not remove (the first interval's
// step and proposal are printed).
// Needs the shared GGM05S.gfc and the pole file made for the tests (build/data).
#include <gsl/gsl_errno.h>
#include <gsl/gsl_odeiv2.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "arcorbit.h"
#include "arctables.h"
#include "benchcheck.h"
#include "collocation.h"
#include "constants.h"
#include "deqldy.h"
#include "deqvar.h"
#include "elements.h"
#include "error1.h"
#include "framestate.h"
#include "gfcfield.h"
#include "gravity.h"
#include "keys.h"
#include "poleva.h"
#include "refsys.h"
#include "setnor.h"
#include "startstate.h"
#include "unitnr.h"
#include "units.h"
#include "varqua.h"

namespace {

constexpr double START = 53504.0;
constexpr double SPAN = 86400.0;
constexpr int NQ_VAR = 8, NOBS = 2880, NDYN = 9;
constexpr double STEP_VAR = 3600.0;
// Collocation settings of the example input; options of the command line change them.
int Q = 12, ITER_STEP = 3;
double MAXVEL = 1e-8, H0 = 120.0;
// The checks of the run.
tlbench::Checks gCheck;

// Processor time of this thread (the machine is shared: wall-clock time would
// count the other processes' share).
double threadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + 1e-9 * ts.tv_nsec;
}

// Circular 420 km orbit of inclination 87 degrees at the arc start.
void initialState(double gm, double x[6]) {
  const double a = 6378137.0 + 420e3, vc = std::sqrt(gm / a);
  const double node = 30 * M_PI / 180, inc = 87 * M_PI / 180;
  const double p[3] = {std::cos(node), std::sin(node), 0.0};
  const double q[3] = {-std::sin(node) * std::cos(inc), std::cos(node) * std::cos(inc), std::sin(inc)};
  for (int i = 0; i < 3; ++i) {
    x[i] = a * p[i];
    x[3 + i] = vc * q[i];
  }
}

std::vector<double> startValues(int neq, const double x0[6]) {
  double a = 0;
  return arctest::startState(neq, x0, a);
}

// Epochs (s) at which the position errors are compared: every 3 hours to the arc end.
constexpr int NCHECK = 8;
double checkEpoch(int k) { return (k + 1) * SPAN / NCHECK; }

struct Integration {
  tl::ArcOrbit orbit;
  double pos[NCHECK][3] = {};  // satellite position at the check epochs
  long evaluations = 0;
  double seconds = 0;
  double firstH = 0, firstHnew = 0;  // step and proposal of the first interval (collocation)
};

// The arc as LOWDYN's integration loop makes it (every interval kept); the last
// interval is cut at the arc end.
Integration collocate(tl::ForceModel& fm, const double x0[6], double tol) {
  const int neq = fm.options().neq;
  Integration r;
  r.orbit.start = START;
  r.orbit.neq = neq;
  const double t0 = threadSeconds();
  std::vector<double> y0 = startValues(neq, x0), derr(2 * neq);
  std::vector<double> coef(static_cast<std::size_t>(neq) * (Q + 16), 0.0);
  tl::CollocationIntegrator integ(2.0);
  tl::Error1 err;
  err.NV = neq / 3 - 1;
  const tl::ErrPrc errprc = err.procedure();
  const tl::DeqRhs rhs = fm.rhs();
  int q = Q, incr = 1, ier = 0;
  double h = H0, t = 0;
  for (int i = 1; t < SPAN; ++i) {
    double hnew = 0;
    integ.COLLEC(rhs, errprc, 2, q, incr, i == 1 ? 1 : 0, ITER_STEP, neq, h, t, y0.data(), tol, coef.data(), hnew,
                 derr.data(), ier);
    if (i == 1) {
      r.firstH = h;
      r.firstHnew = hnew;
    }
    const double len = std::min(std::min(hnew, h), SPAN - t);
    r.orbit.q = q;
    r.orbit.coef.emplace_back(coef.begin(), coef.begin() + static_cast<std::ptrdiff_t>(neq) * (q + 1));
    r.orbit.h.push_back(h);
    r.orbit.t.push_back(t);
    r.orbit.len.push_back(len);
    r.orbit.intervals = i;
    tl::POLEVA(2, q, neq, len, h, coef.data(), y0.data());
    t += len;
    h = hnew;
  }
  r.seconds = threadSeconds() - t0;
  r.evaluations = integ.totalRhsCalls();
  std::vector<double> y(2 * neq);
  for (int k = 0; k < NCHECK; ++k) {
    r.orbit.evaluate(r.orbit.find(checkEpoch(k)), checkEpoch(k), y.data());
    std::copy(y.begin(), y.begin() + 3, r.pos[k]);
  }
  return r;
}

// GSL's view of DEQLDY: first-order system (positions, velocities) of 2*NEQ.
struct GslContext {
  tl::ForceModel* fm;
  int neq;
  long calls = 0;
};

int gslRhs(double t, const double y[], double f[], void* params) {
  auto* c = static_cast<GslContext*>(params);
  ++c->calls;
  std::copy(y + c->neq, y + 2 * c->neq, f);
  c->fm->DEQLDY(t, y, f + c->neq);
  return GSL_SUCCESS;
}

// EPS: the relative tolerance (ABSOLUTE false) or the absolute one (m, m/s).
Integration rk8pd(tl::ForceModel& fm, const double x0[6], double eps, bool absolute = false) {
  const int neq = fm.options().neq;
  GslContext ctx{&fm, neq};
  Integration r;
  const double t0 = threadSeconds();
  gsl_odeiv2_system sys = {gslRhs, nullptr, static_cast<size_t>(2 * neq), &ctx};
  gsl_odeiv2_driver* d = gsl_odeiv2_driver_alloc_y_new(&sys, gsl_odeiv2_step_rk8pd, 60.0, absolute ? eps : 0.0,
                                                       absolute ? 0.0 : eps);
  gsl_odeiv2_driver_set_nmax(d, 10000000);
  std::vector<double> y = startValues(neq, x0);
  double t = 0;
  for (int k = 0; k < NCHECK; ++k) {
    const int status = gsl_odeiv2_driver_apply(d, &t, checkEpoch(k), y.data());
    if (status != GSL_SUCCESS) std::printf("  rk8pd eps %.2e: GSL status %d\n", eps, status);
    std::copy(y.begin(), y.begin() + 3, r.pos[k]);
  }
  gsl_odeiv2_driver_free(d);
  r.seconds = threadSeconds() - t0;
  r.evaluations = ctx.calls;
  return r;
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Position error of a run: the largest distance to the reference at the check epochs.
double error(const Integration& run, const Integration& ref) {
  double e = 0;
  for (int k = 0; k < NCHECK; ++k) e = std::max(e, distance(run.pos[k], ref.pos[k]));
  return e;
}

// Shortest of REPS runs (the least disturbed by other load).
template <class F>
Integration best(F f, int reps) {
  Integration b = f();
  for (int i = 1; i < reps; ++i) {
    Integration r = f();
    if (r.seconds < b.seconds) b = std::move(r);
  }
  return b;
}

// Equal-error comparison for the orbit with NEQ equations; prints one block.  GSL's
// standard control on the relative error and on the absolute error, each tolerance
// lowered from a loose one in steps of 10^0.5 until the error reaches the
// collocation's; the time at equal error is interpolated (log time against log error)
// between that run and the one before.  The faster control is the peer.
void compare(tl::ForceModel& fm, const double x0[6], const Integration& ref, int reps) {
  const int neq = fm.options().neq;
  const Integration col = best([&] { return collocate(fm, x0, MAXVEL); }, reps);
  const double colErr = error(col, ref);
  gCheck.expect(std::isfinite(colErr) && colErr < 1.0, "%d equations: the collocation %.3e m off the reference", neq,
                colErr);
  std::printf("  %2d equations: %-28s error %9.3e m  %8ld evaluations  %8.3f s (first interval %.1f s, "
              "proposed %.1f s)\n", neq, "collocation at MAXVEL", colErr, col.evaluations, col.seconds, col.firstH,
              col.firstHnew);
  double peer = 0, peerEvaluations = 0;
  for (bool absolute : {false, true}) {
    const double first = absolute ? -1.0 : -6.0, last = absolute ? -10.0 : -14.5;
    double prevErr = 0, prevTime = 0, prevEval = 0;
    bool reached = false;
    for (double lg = first; lg >= last - 1e-9; lg -= 0.5) {
      const double eps = std::pow(10.0, lg);
      const Integration gsl = best([&] { return rk8pd(fm, x0, eps, absolute); }, reps);
      const double e = error(gsl, ref);
      char name[64];
      std::snprintf(name, sizeof name, "GSL rk8pd eps_%s %.1e", absolute ? "abs" : "rel", eps);
      std::printf("  %2d equations: %-28s error %9.3e m  %8ld evaluations  %8.3f s\n", neq, name, e, gsl.evaluations,
                  gsl.seconds);
      if (e <= colErr) {
        double time = gsl.seconds, evals = static_cast<double>(gsl.evaluations);
        if (prevErr > colErr && e < prevErr) {
          const double w = std::log(prevErr / colErr) / std::log(prevErr / e);
          time = std::exp(std::log(prevTime) + w * std::log(gsl.seconds / prevTime));
          evals = std::exp(std::log(prevEval) + w * std::log(gsl.evaluations / prevEval));
        }
        // When the loosest tolerance already reaches the error, GSL's time at equal
        // error is at most this (the ratio is then a lower bound).
        std::printf("  %2d equations: GSL rk8pd eps_%s at the collocation's error: %s%.3f s, %.0f evaluations\n", neq,
                    absolute ? "abs" : "rel", prevErr > 0 ? "" : "at most ", time, evals);
        if (peer == 0 || time < peer) {
          peer = time;
          peerEvaluations = evals;
        }
        reached = true;
        break;
      }
      prevErr = e;
      prevTime = gsl.seconds;
      prevEval = static_cast<double>(gsl.evaluations);
    }
    if (!reached) std::printf("  %2d equations: GSL rk8pd did not reach the collocation's error\n", neq);
  }
  if (peer > 0)
    std::printf("  %2d equations: ratio time collocation / GSL rk8pd (faster control) at equal error: %.3f "
                "(goal <= 0.5); evaluations %.3f\n",
                neq, col.seconds / peer, col.evaluations / peerEvaluations);
}

struct Phases {
  double integration = 0, quadrature = 0, normals = 0;
  long evaluations = 0, deqvarCalls = 0;
  int intervals = 0;
  double rms = 0;
};

// One LOWDYN iteration: integration of the arc with its partials, the quadrature of
// the dynamical parameters' partials and the normal equations of 2880 positions.
Phases iteration(tl::ForceModel& fm, const double x0[6]) {
  Phases p;
  const Integration arc = collocate(fm, x0, MAXVEL);
  p.integration = arc.seconds;
  p.evaluations = arc.evaluations;
  p.intervals = arc.orbit.intervals;
  const tl::ArcOrbit& orbit = arc.orbit;

  // Variational quadrature: DEQVAR over one-hour sub-intervals; the polynomials kept
  // and evaluated at the observation epochs.
  double t0 = threadSeconds();
  std::vector<tl::DynParameter> params;
  for (int t = 7; t <= 15; ++t) params.push_back({t, 0, 1});
  tl::Deqvar deqvar(fm, orbit, params);
  long calls = 0;
  const tl::QuadIntegrand integrand = [&](double t, double* g) {
    ++calls;
    deqvar(t, g);
  };
  tl::Varqua varqua;
  const int ndim = 6 * NDYN;
  const int nsub = static_cast<int>(std::ceil(SPAN / STEP_VAR - 1e-9));
  std::vector<double> z(ndim, 0.0), zint(ndim), tmid(nsub), hh(nsub);
  std::vector<double> cq(static_cast<std::size_t>(nsub) * ndim * (NQ_VAR + 1));
  for (int k = 0; k < nsub; ++k) {
    const double ta = k * STEP_VAR, tb = std::min(SPAN, ta + STEP_VAR);
    int ier = 0;
    varqua(ndim, NQ_VAR, integrand, START + ta / 86400.0, START + tb / 86400.0, z.data(), zint.data(), tmid[k], hh[k],
           &cq[static_cast<std::size_t>(k) * ndim * (NQ_VAR + 1)], ier);
    for (int i = 0; i < ndim; ++i) z[i] += zint[i];
  }
  std::vector<double> tobs(NOBS), dedp(static_cast<std::size_t>(NOBS) * ndim);
  for (int i = 0; i < NOBS; ++i) {
    const double tsec = i * SPAN / NOBS;
    tobs[i] = START + tsec / 86400.0;
    const int k = std::min(nsub - 1, static_cast<int>(tsec / STEP_VAR));
    const double x = (tobs[i] - tmid[k]) / hh[k];
    const double* c = &cq[static_cast<std::size_t>(k) * ndim * (NQ_VAR + 1)];
    for (int j = 0; j < ndim; ++j) {
      double v = c[NQ_VAR * ndim + j];
      for (int m = NQ_VAR - 1; m >= 0; --m) v = v * x + c[m * ndim + j];
      dedp[static_cast<std::size_t>(i) * ndim + j] = v;
    }
  }
  p.quadrature = threadSeconds() - t0;
  p.deqvarCalls = calls;

  // Normal equations: orbit and partials at each epoch, 1 cm noise as residuals.
  t0 = threadSeconds();
  std::vector<tl::ParDesc> pd;
  const int npar = 6 + NDYN;
  for (int t = 1; t <= 6; ++t) pd.push_back({3, 1, 7, t, 0, npar, 0});
  for (int t = 7; t <= 15; ++t) pd.push_back({3, 1, 7, t, 0, npar, 1});
  std::vector<double> sig(NOBS, 0.01), dt(NOBS, 0.0);
  std::vector<int> typ(NOBS, 1);
  tl::Setnor setnor;
  tl::SetnorArc a;
  a.ephorb = 2;
  a.tosc = START;
  tl::XYZELE(tl::CONSTS.GM, 0.0, x0, x0 + 3, a.ele[0], a.ele[1], a.ele[2], a.ele[3], a.ele[4], a.ele[5]);
  a.tobsa = tobs.data();
  a.obstyp = typ.data();
  a.sigobs = sig.data();
  a.dtppd = dt.data();
  a.pardsc = &pd;
  a.ndyn = NDYN;
  a.neq = 21;
  a.iter = 1;
  a.lastIteration = false;  // not the arc's last iteration
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0.0, 0.01);
  std::vector<double> ysat(42);
  for (int i = 0; i < NOBS; ++i) {
    tl::SetnorObs o;
    o.icall = i == 0 ? 1 : (i == NOBS - 1 ? 2 : 0);
    o.tsec = i * SPAN / NOBS;
    o.tobs = tobs[i];
    o.iobs = i + 1;
    orbit.evaluate(orbit.find(o.tsec), o.tsec, ysat.data());
    o.ysat = ysat.data();
    o.dedp1 = &dedp[static_cast<std::size_t>(i) * ndim];
    for (double& r : o.resvec) r = noise(rng);
    const tl::SetnorSolution& s = setnor(a, o);
    if (s.solved) p.rms = s.rms;
  }
  p.normals = threadSeconds() - t0;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const bool smallest = tlbench::takeSmallest(argc, argv);
  const int reps = smallest ? 1 : 3;
  std::vector<int> degrees;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-q" || a == "-i" || a == "-v" || a == "-h") && i + 1 < argc) {
      const char* v = argv[++i];
      if (a == "-q") Q = std::atoi(v);
      else if (a == "-i") ITER_STEP = std::atoi(v);
      else if (a == "-h") H0 = std::atof(v);
      else MAXVEL = std::atof(v);
    } else {
      degrees.push_back(std::atoi(a.c_str()));
    }
  }
  if (degrees.empty()) degrees = smallest ? std::vector<int>{20} : std::vector<int>{70, 120};
  const std::string pole = std::string(TL_BENCH_DATA_DIR) + "/pole.dat";
  const char* shared = std::getenv("TL_SHARED_DATA");
  const std::string gfc = std::string(shared && *shared ? shared : TL_SHARED_DATA_DEFAULT) + "/gravity/GGM05S.gfc";
  if (!fs::exists(pole) || !fs::exists(gfc)) {
    std::printf("bench_lowdyn_arc: needs %s and %s\n", pole.c_str(), gfc.c_str());
    return tlbench::SKIPPED;
  }
  // Input file naming the pole file and the pulse file; constants of the run.
  const fs::path dir = fs::temp_directory_path() / ("tl_bench_lowdyn_arc_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // File names are at most 32 characters: the folders go through ENVIRONMENT.
  std::ofstream(dir / "B.INP") << "ENVIRONMENT  2\n  \"B\"  \"" << TL_BENCH_DATA_DIR << "\"\n  \"D\"  \"" << dir.string()
                               << "\"\n\nPOLE  1  \"${B}/pole.dat\"\n\nSTOCHP 1 \"${D}/STOCH.OUT\"\n";
  tl::resetFrameState();
  tl::fillUnitNumbers();
  tl::setCommandLine(std::vector<std::string>{(dir / "B.INP").string()});
  std::ostringstream listing;
  tl::FileUnits::instance().setConsole(nullptr, &listing);
  tl::REFSYS = 2;
  tl::CONSTS.PI = 4 * std::atan(1.0);
  tl::CONSTS.GMS = 1.32712440018e20;
  tl::CONSTS.GMM = 4.902800066e12;
  tl::CONSTS.C = 299792458.0;
  tl::CONSTS.OMEGA = 7.292115e-5;
  {
    double xp, yp, ut, gps, p[3][3], n[3][3], s[4], m[4];
    tl::MOSUPN(0.0, -1, START, START + 1.3, 0.5, xp, yp, ut, gps, p, n, s, m);
  }
  std::printf("One-day arc, 420 km, inclination 87 deg, MJD %.1f; GGM05S; Sun, Moon, tides, relativity on\n", START);
  std::printf("collocation Q=%d ITER_STEP=%d MAXVEL=%.1e m/s INITIAL_STEP=%.0f s, step ratio 2; VARQUA %d points per %.0f h, %d "
              "empirical accelerations; %d positions every 30 s\n",
              Q, ITER_STEP, MAXVEL, H0, NQ_VAR, STEP_VAR / 3600, NDYN, NOBS);
  for (int degree : degrees) {
    tl::ForceOptions o3;
    o3.neq = 3;
    o3.eopPa = 1;
    o3.upperN = o3.upperM = degree;
    o3.genrel = o3.moongrav = o3.sungrav = o3.tides = 1;
    tl::ForceOptions o21 = o3;
    o21.neq = 21;
    auto makeModel = [&](tl::ForceOptions& o) {
      auto fm = std::make_unique<tl::ForceModel>(o);
      fm->arc.start = START;
      fm->arc.end = START + SPAN / 86400.0;
      if (!gfctest::loadGfc(gfc, degree, fm->field)) {
        std::printf("bench_lowdyn_arc: cannot read %s\n", gfc.c_str());
        std::exit(1);
      }
      tl::CONSTS.GM = fm->field.gm();  // as the force model's first evaluation sets them
      tl::CONSTS.AE = fm->field.ae();
      return fm;
    };
    auto fm3 = makeModel(o3);
    auto fm21 = makeModel(o21);
    double x0[6];
    initialState(tl::CONSTS.GM, x0);

    std::printf("\nDegree %d\n", degree);
    // Best of three iterations, phase by phase.
    Phases ph = iteration(*fm21, x0);
    for (int r = 1; r < reps; ++r) {
      const Phases p = iteration(*fm21, x0);
      ph.integration = std::min(ph.integration, p.integration);
      ph.quadrature = std::min(ph.quadrature, p.quadrature);
      ph.normals = std::min(ph.normals, p.normals);
    }
    std::printf("  one iteration: integration %.3f s (%ld evaluations, %d intervals), variational quadrature %.3f s "
                "(%ld DEQVAR calls), normal equations %.3f s; total %.3f s (a-posteriori RMS %.3f)\n",
                ph.integration, ph.evaluations, ph.intervals, ph.quadrature, ph.deqvarCalls, ph.normals,
                ph.integration + ph.quadrature + ph.normals, ph.rms);
    gCheck.expect(ph.rms > 0.9 && ph.rms < 1.1, "degree %d: a-posteriori RMS %.3f, not that of the noise (0.9 to 1.1)",
                  degree, ph.rms);

    // Reference: rk8pd at eps_rel 1e-14; its uncertainty from a tight collocation run.
    const Integration ref = rk8pd(*fm3, x0, 1e-14);
    const Integration tight = collocate(*fm3, x0, 1e-12);
    std::printf("  reference rk8pd eps_rel 1e-14 (%ld evaluations), end position %.4f %.4f %.4f m: differs by "
                "%.3e m from collocation at MAXVEL 1e-12\n",
                ref.evaluations, ref.pos[NCHECK - 1][0], ref.pos[NCHECK - 1][1], ref.pos[NCHECK - 1][2],
                error(tight, ref));
    gCheck.expect(error(tight, ref) < 1e-3, "degree %d: the reference %.3e m off the tight collocation", degree,
                  error(tight, ref));
    compare(*fm3, x0, ref, reps);
    compare(*fm21, x0, ref, reps);
  }
  tl::FileUnits::instance().reset();
  std::error_code ec;
  fs::remove_all(dir, ec);
  return gCheck.status();
}
