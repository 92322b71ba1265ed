// Limits that the data of a LOWDYN run sets to its arrays and to the option values
// the orbit can follow: arcs, parameters and pulses of an arc, the intervals of the
// normal equations, the variational equations and the standard-orbit interval.
#include "arclimits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "arctables.h"
#include "constants.h"
#include "exitrc.h"
#include "files.h"
#include "keys.h"
#include "ldyrefusal.h"
#include "lowdyn.h"
#include "rdldyx.h"
#include "setnor.h"
#include "textutil.h"
#include "wtstdo.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

namespace {

using namespace ldyrefusal;


// 10 microseconds in days: the tolerance SETLCQ allows on epoch differences.
constexpr double TOL = 1.0e-5 / 86400.0;

// Gravity-field coefficients of POT_LIM with degree limit N and order limit M (the
// order is limited to the degree, as SETLCQ does).
long limitedCoefficients(int n, int m) {
  m = std::min(m, n);
  long count = 0;
  for (int deg = 2; deg <= n; ++deg) count += 2L * std::min(deg, m) + 1;
  return count;
}

// Gravity-field coefficients SETLCQ sets up: C and S of every (degree, order).
long coefficientCount(const ForceOptions& f) {
  if (f.potEst != 1) return 0;
  if (f.potLim == 1) return limitedCoefficients(f.potLimN, f.potLimM);
  long count = 0;
  for (int k = 0; k < f.potInd && k < ForceOptions::MAXPOTIND; ++k) {
    const auto& p = f.potIndNm[static_cast<std::size_t>(k)];
    if (p[0] >= 2 && p[1] >= 0 && p[1] <= p[0]) count += p[1] > 0 ? 2 : 1;
  }
  return count;
}

// Regular pulses of one direction with gap GAP (minutes) over an arc of DAYS.  A
// count beyond 10**15 (a gap of 1e-30 minutes) is given as 10**15: far above every
// limit, and sums of it still fit a long.
long pulseCount(double days, double gap) {
  if (gap == 0.0) return 0;
  const double n = std::max(0.0, std::trunc((days + TOL) * 1440.0 / gap - 1.0));
  return n < 1e15 ? static_cast<long>(n) : 1000000000000000L;
}
// Epochs (MJD) of the pulses SETLCQ places in arc A: three at every manoeuvre of
// the manoeuvre file within the arc (READMAN; NMAN receives their number), or on the
// grids of the three gaps.  Regular pulses are listed only when their count NPULSE
// fits MAXSTC (the caller has refused it otherwise).
std::vector<double> pulseEpochs(const LowdynOptions& o, const LcqArc& a, long npulse, long& nman) {
  std::vector<double> epochs;
  nman = 0;
  if (o.est.stopul != 1) return epochs;
  if (o.est.stochMan == 1) {
    std::vector<double> values;
    int n = 0, norec = 0;
    READMAN(a.start, a.end, epochs, values, n, norec);
    nman = n;
  } else if (o.est.stochMan == 0 && npulse <= MAXSTC) {
    for (int j = 0; j < 3; ++j) {
      const long n = pulseCount(a.end - a.start, o.gapStoch[j]);
      for (long p = 1; p <= n; ++p) epochs.push_back(a.start + p * o.gapStoch[j] / 1440.0);
    }
  }
  return epochs;
}

// The boundaries of SETNOR's intervals: the distinct pulse epochs in ascending
// order (epochs within 1e-6 days are one).
std::vector<double> intervalBounds(std::vector<double> epochs) {
  std::sort(epochs.begin(), epochs.end());
  std::vector<double> bounds;
  for (double e : epochs)
    if (bounds.empty() || e - bounds.back() > 1e-6) bounds.push_back(e);
  return bounds;
}

// The most parameters SETNOR holds in one interval between BOUNDS when the offsets
// of arc A are cut at gaps of more than GAP seconds: the 6 + NDYN orbit parameters
// and 3 for every offset segment with an observation in the interval (an
// observation at a boundary belongs to the interval that begins there).
long intervalParameters(const std::vector<double>& bounds, const LcqArc& a, const double* t, bool offsets,
                        double gap, long ndyn) {
  long most = 6 + ndyn;
  if (!offsets || a.first < 1) return most;
  long segment = 0, lastInterval = -1, lastSegment = -1, count = 0;
  for (int i = a.first; i <= a.last; ++i) {
    if (i > a.first && t[i - 1] - t[i - 2] > gap / 86400.0 + TOL) ++segment;
    const long interval = std::upper_bound(bounds.begin(), bounds.end(), t[i - 1]) - bounds.begin();
    if (interval != lastInterval) count = 0;
    if (interval != lastInterval || segment != lastSegment) ++count;
    lastInterval = interval;
    lastSegment = segment;
    most = std::max(most, 6 + ndyn + 3 * count);
  }
  return most;
}
}  // namespace

long arcParameterCount(const LcqOptions& o, const LcqArc& arc, const double* t, long& ndyn, long& npulse,
                       long& noffset) {
  const EstimationOptions& e = o.est;
  const ForceOptions& f = o.frc;
  ndyn = (e.rD != 0) + (e.sY != 0) + (e.wX != 0);
  ndyn += 2L * ((e.rDSinCos != 0) + (e.sYSinCos != 0) + (e.wXSinCos != 0));
  ndyn += coefficientCount(f);
  ndyn += (e.scDirrad == 1) + (e.scAlbedo == 1) + (e.estDrag == 1) + 3L * (e.offAcc == 1) + 3L * (e.sclAcc == 1);
  noffset = 0;
  if (e.offsetEstimate == 1 && arc.first >= 1) {
    noffset = 1;
    for (int i = arc.first + 1; i <= arc.last; ++i)
      if (t[i - 1] - t[i - 2] > e.newOffsetGap / 86400.0 + TOL) ++noffset;
  }
  npulse = 0;
  if (e.stopul == 1 && e.stochMan == 0)
    for (int j = 0; j < 3; ++j) npulse += pulseCount(arc.end - arc.start, o.gapStoch[j]);
  return 6 + ndyn + 3 * noffset + npulse;
}

namespace {

// More arcs of the satellite SVN than MAXARC: the smallest NEW_ARC_AFTER (or, when the
// gaps alone cut too many arcs, NEW_ARC_GAP) that leaves MAXARC arcs is named.
void checkArcCount(const LowdynOptions& o, const LcqOptions& lcq, int svn, const std::vector<LcqArc>& arcs, int nepo,
                   const double* t) {
  if (static_cast<long>(arcs.size()) > MAXARC) {
    // The smallest arc-length limit (or, when the gaps alone cut too many arcs, gap
    // limit) that leaves MAXARC arcs, found by bisection: the arcs grow fewer as
    // either limit grows.
    auto arcCount = [&](int after, int gap) {
      LcqOptions l = lcq;
      l.est.newArcAfter = after;
      l.est.newArcGap = gap;
      return static_cast<long>(cutArcs(l, nepo, t).size());
    };
    constexpr int never = std::numeric_limits<int>::max();
    const bool gapCuts = arcCount(never, lcq.est.newArcGap) > MAXARC;
    const char* keyword = gapCuts || o.ephorb != 2 ? "NEW_ARC_GAP" : "NEW_ARC_AFTER";
    int lo = gapCuts ? lcq.est.newArcGap : lcq.est.newArcAfter, hi = never;
    while (hi - lo > 1) {
      const int mid = lo + (hi - lo) / 2;
      if ((gapCuts ? arcCount(never, mid) : arcCount(mid, lcq.est.newArcGap)) > MAXARC)
        lo = mid;
      else
        hi = mid;
    }
    refuse(keyword,
           {"SATELLITE " + std::to_string(svn) + " HAS " + std::to_string(arcs.size()) +
                " ARCS (CUT AT NEW_ARC_GAP AND NEW_ARC_AFTER); A SATELLITE HOLDS AT MOST " + std::to_string(MAXARC)},
           "MINIMUM: ", std::to_string(hi) + " (MINUTES)" + (gapCuts ? ", WITH NEW_ARC_AFTER 10000000" : ""));
  }
}

// The orbit parameters of the arc WHERE (the elements and NDYN dynamical parameters)
// within the normal equations of the orbit (Setnor::MAXPR0): else the largest
// gravity-field degree and order (or number of coefficients) that fit are named.
void checkOrbitParameters(const ForceOptions& f, const std::string& where, long ndyn) {
  const long maxOrbit = Setnor::MAXPR0;
  if (6 + ndyn > maxOrbit) {
    const long ncoef = coefficientCount(f);
    const long room = maxOrbit - 6 - (ndyn - ncoef);
    const std::string count = "ORBIT PARAMETERS IN " + where + ": " + std::to_string(6 + ndyn) + " (" +
                              std::to_string(ncoef) + " GRAVITY-FIELD COEFFICIENTS), AT MOST " +
                              std::to_string(maxOrbit);
    if (f.potEst == 1 && f.potLim == 1 && room >= 0) {
      int n = f.potLimN;
      while (n > 1 && limitedCoefficients(n, f.potLimM) > room) --n;
      int m = std::min(f.potLimM, f.potLimN);
      while (m > 0 && limitedCoefficients(f.potLimN, m) > room) --m;
      refuse("POT_LIM_N", {count},
             "MAXIMUM: ", std::to_string(n) + " WITH POT_LIM_M " + std::to_string(f.potLimM) +
                              (limitedCoefficients(f.potLimN, m) <= room
                                   ? ", OR POT_LIM_M AT MOST " + std::to_string(m) + " WITH POT_LIM_N " +
                                         std::to_string(f.potLimN)
                                   : std::string()));
    }
    refuse(f.potEst == 1 ? "POT_IND_NM" : "POT_EST", {count},
           "MAXIMUM: ", std::to_string(std::max(0L, room)) + " COEFFICIENTS");
  }
}

// The pulses NPULSE (NMAN manoeuvres) and parameters NPAR (NOFFSET offset segments) of
// the arc A (WHERE, DAYS long, epochs T) within MAXSTC and MAXPAR: else the option to
// change (STOCH_MAN, the smallest GAP_STOCH, NEW_OFFSET_GAP, OFFSET_ESTIMATE) is named
// with the value that fits.
void checkPulseCount(const LowdynOptions& o, const LcqArc& a, const double* t, const std::string& where, double days,
                     long npulse, long npar, long nman, long noffset) {
  if (!(npulse > MAXSTC || npar > MAXPAR)) return;
  // The pulses are what grows with the arc; the smallest gaps show which to widen.
  const long fixed = npar - npulse;
  const long room = std::min<long>(MAXSTC, MAXPAR - fixed);
  if (nman > 0 && room >= 0)
    refuse("STOCH_MAN",
           {"PULSES AT THE " + std::to_string(nman) + " MANOEUVRES IN " + where + " (MISCFIL): " +
                std::to_string(npulse) + ", PARAMETERS: " + std::to_string(npar),
            "AT MOST " + std::to_string(MAXSTC) + " PULSES AND " + std::to_string(MAXPAR) + " PARAMETERS PER ARC"},
           "MAXIMUM: ", std::to_string(room / 3) + " MANOEUVRES PER ARC (THREE PULSES EACH), OR 0");
  if (npulse > 0 && room >= 0) {
    int j = -1;
    for (int d = 0; d < 3; ++d)
      if (o.gapStoch[d] > 0 && (j < 0 || o.gapStoch[d] < o.gapStoch[j])) j = d;
    static const char* const keys[3] = {"GAP_STOCH_R", "GAP_STOCH_S", "GAP_STOCH_W"};
    long others = 0;
    for (int d = 0; d < 3; ++d)
      if (d != j) others += pulseCount(days, o.gapStoch[d]);
    const long allowed = room - others;
    const std::vector<std::string> reason = {
        "STOCHASTIC PULSES IN " + where + " (" + number(days * 1440.0, 1) + " MINUTES): " +
            std::to_string(npulse) + ", PARAMETERS: " + std::to_string(npar),
        "AT MOST " + std::to_string(MAXSTC) + " PULSES AND " + std::to_string(MAXPAR) + " PARAMETERS PER ARC"};
    if (allowed >= 0) {
      // trunc(days*1440/gap - 1) <= allowed holds for gap > days*1440/(allowed + 2).
      double gap = days * 1440.0 / (allowed + 2.0);
      gap = std::ceil(gap * 1000.0 + 1e-6) / 1000.0;
      while (pulseCount(days, gap) > allowed) gap += 0.001;
      refuse(keys[j], reason, "MINIMUM: ", number(gap, 3) + " (MINUTES)");
    }
    refuse(keys[j], reason, "MINIMUM: ", "WIDER GAPS IN ALL THREE DIRECTIONS");
  }
  // A segment begins after every gap of more than NEW_OFFSET_GAP seconds: the
  // segments that fit allow that many gaps above the limit.
  const long segments = (MAXPAR - (npar - 3 * noffset)) / 3;
  std::vector<double> gaps;
  for (int i = a.first + 1; i <= a.last; ++i) gaps.push_back((t[i - 1] - t[i - 2]) * 86400.0);
  std::sort(gaps.begin(), gaps.end(), [](double x, double y) { return x > y; });
  const std::vector<std::string> reason = {"PARAMETERS IN " + where + ": " + std::to_string(npar) + " (" +
                                           std::to_string(noffset) + " OFFSET SEGMENTS OF 3), AT MOST " +
                                           std::to_string(MAXPAR)};
  if (segments >= 1 && static_cast<long>(gaps.size()) >= segments)
    refuse("NEW_OFFSET_GAP", reason, "MINIMUM: ",
           std::to_string(static_cast<long long>(std::ceil(gaps[static_cast<std::size_t>(segments - 1)] - 1e-5))) +
               " (SECONDS)");
  refuse("OFFSET_ESTIMATE", reason, "ALLOWED: ", "0");
}

// The distinct pulse epochs EPOCHS of the arc A (WHERE, DAYS long) within Setnor::MAXSTE
// boundaries: else the smallest GAP_STOCH that fits is named.
void checkPulseIntervals(const LowdynOptions& o, const LcqArc& a, const std::string& where, double days,
                         const std::vector<double>& bounds) {
  if (static_cast<long>(bounds.size()) > Setnor::MAXSTE) {
    const std::vector<std::string> reason = {
        "DISTINCT PULSE EPOCHS IN " + where + ": " + std::to_string(bounds.size()) + ", AT MOST " +
        std::to_string(Setnor::MAXSTE) + " (THE NORMAL EQUATIONS ARE KEPT PER INTERVAL BETWEEN THEM)"};
    // (Manoeuvres, three pulses at one epoch, reach MAXSTC first.)  The smallest
    // gap grows until the distinct epochs fit (fewer as it grows).
    int j = 0;
    for (int d = 1; d < 3; ++d)
      if (o.gapStoch[d] > 0 && (o.gapStoch[j] <= 0 || o.gapStoch[d] < o.gapStoch[j])) j = d;
    static const char* const keys[3] = {"GAP_STOCH_R", "GAP_STOCH_S", "GAP_STOCH_W"};
    auto distinct = [&](double gap) {
      LowdynOptions w = o;
      w.gapStoch[j] = gap;
      long n = 0;
      for (int d = 0; d < 3; ++d) n += pulseCount(days, w.gapStoch[d]);
      long m = 0;
      return static_cast<long>(intervalBounds(pulseEpochs(w, a, n, m)).size());
    };
    double lo = o.gapStoch[j], hi = days * 1440.0;
    while (hi - lo > 0.0005) {
      const double mid = 0.5 * (lo + hi);
      (distinct(mid) > Setnor::MAXSTE ? lo : hi) = mid;
    }
    double gap = std::ceil(hi * 1000.0) / 1000.0;
    while (distinct(gap) > Setnor::MAXSTE) gap += 0.001;
    refuse(keys[j], reason, "MINIMUM: ", number(gap, 3) + " (MINUTES)");
  }
}

// The parameters of an interval between the pulses of the arc A (WHERE, bounds BOUNDS,
// epochs T, NDYN dynamical parameters) within Setnor::MAXPR0: else the smallest
// NEW_OFFSET_GAP that fits (or OFFSET_ESTIMATE 0) is named.
void checkIntervalParameters(const LowdynOptions& o, const LcqArc& a, const double* t, const std::string& where,
                             const std::vector<double>& bounds, long ndyn) {
  const bool offsets = o.est.offsetEstimate == 1;
  const double offsetGap = o.est.newOffsetGap;
  const long inInterval = intervalParameters(bounds, a, t, offsets, offsetGap, ndyn);
  if (inInterval > Setnor::MAXPR0) {
    const std::vector<std::string> reason = {
        "PARAMETERS IN AN INTERVAL BETWEEN THE PULSES OF " + where + ": " + std::to_string(inInterval) +
            " (ORBIT AND OFFSETS), AT MOST " + std::to_string(Setnor::MAXPR0),
        "(EVERY OFFSET SEGMENT WITH AN OBSERVATION IN THE INTERVAL ADDS 3)"};
    // Segments grow fewer as NEW_OFFSET_GAP grows: the smallest gap that fits.
    long lo = std::max(0, o.est.newOffsetGap), hi = std::numeric_limits<int>::max();
    if (intervalParameters(bounds, a, t, offsets, static_cast<double>(hi), ndyn) > Setnor::MAXPR0)
      refuse("OFFSET_ESTIMATE", reason, "ALLOWED: ", "0");
    while (hi - lo > 1) {
      const long mid = lo + (hi - lo) / 2;
      (intervalParameters(bounds, a, t, offsets, static_cast<double>(mid), ndyn) > Setnor::MAXPR0 ? lo : hi) = mid;
    }
    refuse("NEW_OFFSET_GAP", reason, "MINIMUM: ", std::to_string(hi) + " (SECONDS)");
  }
}

// The Sun/Moon and Earth-orientation table of the arc A (WHERE, DAYS long) within
// ArcTableState::kMaxPoints: else the longest arc that fits is named.
void checkArcTable(const LowdynOptions& o, const LcqArc& a, const std::string& where, double days) {
  if (arcTablePoints(a.start, a.end + TABLE_EXTRA, TABLE_STEP) > ArcTableState::kMaxPoints) {
    const double most = (ArcTableState::kMaxPoints - 1) * TABLE_STEP / 24.0 - TABLE_EXTRA;
    // The angle mode makes one arc of all observations of OBSFIL.
    refuse(o.ephorb == 2 ? "NEW_ARC_AFTER" : "OBSFIL",
           {where + " SPANS " + number(days, 3) + " DAYS; ITS SUN/MOON TABLE HOLDS AT MOST " +
            std::to_string(ArcTableState::kMaxPoints) + " HALF-HOUR POINTS"},
           "MAXIMUM: ", std::to_string(static_cast<long>(std::floor(most * 1440.0))) + " (MINUTES)");
  }
}

}  // namespace

void checkArcParameters(const LowdynOptions& o, int svn, const std::vector<LcqArc>& arcs, int nepo, const double* t) {
  const LcqOptions lcq = lcqOptions(o);
  checkArcCount(o, lcq, svn, arcs, nepo, t);
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    const LcqArc& a = arcs[k];
    const std::string where = "ARC " + std::to_string(k + 1) + " OF SATELLITE " + std::to_string(svn);
    const double days = a.end - a.start;
    long ndyn = 0, npulse = 0, noffset = 0;
    long npar = arcParameterCount(lcq, a, t, ndyn, npulse, noffset);
    // The pulses at the manoeuvres of the arc, three each.
    long nman = 0;
    const std::vector<double> epochs = pulseEpochs(o, a, npulse, nman);
    npulse += 3 * nman;
    npar += 3 * nman;
    checkOrbitParameters(o.frc, where, ndyn);
    checkPulseCount(o, a, t, where, days, npulse, npar, nman, noffset);
    // The normal equations are kept per interval between distinct pulse epochs: at
    // most Setnor::MAXSTE boundaries.
    const std::vector<double> bounds = intervalBounds(epochs);
    checkPulseIntervals(o, a, where, days, bounds);
    // Within an interval the orbit parameters and the offsets of its observations.
    checkIntervalParameters(o, a, t, where, bounds, ndyn);
    checkArcTable(o, a, where, days);
  }
}

namespace {

// The file-list keyword of the observations of the run.
std::string observationKeyword(const LowdynOptions& o) {
  return lowdynObservationKeyword(o.ephorb, o.est.tabsp3, o.frc.sattyp);
}

[[noreturn]] void observationError(const std::string& headline, const std::vector<std::string>& lines) {
  fileFault(" *** PGM LOWDYN: " + headline, FilePlace(), lines);
  EXITRC(2);
}

}  // namespace

void checkArcObservations(const LowdynOptions& o, int svn, const std::vector<LcqArc>& arcs, const int* types,
                          const std::string& sensor, const double* sigmas) {
  if (o.ephorb != 2) return;
  const std::string keyword = observationKeyword(o);
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    const LcqArc& a = arcs[k];
    int positions = 0, differences = 0, weighted = 0;
    for (int i = a.first; i <= a.last && i >= 1; ++i) {
      (types[i - 1] == 1 ? positions : differences) += 1;
      // SETNOR's weights: a position with a sigma not above 0, or a difference with a
      // sigma of 0, has none.
      if (sigmas) weighted += types[i - 1] == 1 ? sigmas[i - 1] > 0.0 : sigmas[i - 1] != 0.0;
    }
    if (sigmas && weighted == 0 && positions >= 2) {
      const std::string where = "ARC " + std::to_string(k + 1) + " OF SATELLITE " + std::to_string(svn);
      // The screening ratios set every sigma: RMS_RATIO_1 0 takes the positions out.
      if (o.rmsRatio[0] == 0.0 && o.rmsRatio[1] != 0.0)
        refuse("RMS_RATIO_1",
               {where + " HAS NO OBSERVATION WITH WEIGHT: RMS_RATIO_1 0 GIVES ITS " + std::to_string(positions) +
                    " POSITIONS (TYPE 1)",
                "SIGMA 0 (LEFT OUT OF THE FIT), AND IT HOLDS " + std::to_string(differences) +
                    " POSITION DIFFERENCES"},
               "ALLOWED: ", "GREATER THAN 0 FOR THE POSITIONS OF " + keyword);
      observationError(where + " HAS NO OBSERVATION WITH WEIGHT",
                       {"EVERY SIGMA OF THE ARC IS 0 (A SIGMA OF 0 LEAVES AN OBSERVATION OUT OF THE FIT)",
                        "POSITIONS IN THE ARC:            " + std::to_string(positions),
                        "POSITION DIFFERENCES IN THE ARC: " + std::to_string(differences),
                        "FILES OF KEYWORD:                " + keyword});
    }
    if (positions < 2)
      observationError("ARC " + std::to_string(k + 1) + " OF SATELLITE " + std::to_string(svn) +
                           " HAS NO SECOND OBSERVATION",
                       {"THE ORBIT OF AN ARC STARTS FROM TWO OF ITS POSITION RECORDS (TYPE 1)",
                        "POSITIONS IN THE ARC:            " + std::to_string(positions),
                        "POSITION DIFFERENCES IN THE ARC: " + std::to_string(differences),
                        "FILES OF KEYWORD:                " + keyword});
  }
  if (sensor.find_first_not_of(' ') == std::string::npos) return;
  std::string name;
  int irc = 0;
  if (KEYEXI("SATELL")) GTFLNA(0, "SATELL", name, irc);
  if (!KEYEXI("SATELL") || irc != 0 || name.find_first_not_of(' ') == std::string::npos)
    observationError("NO FILE NAME FOR KEYWORD SATELL",
                     {"THE HEADER OF THE PPD FILE (" + keyword + ") NAMES THE SENSOR \"" + trimRight(sensor) + "\"",
                      "(LINE 5, COLUMNS 39-54); ITS OFFSET FROM THE CENTRE OF MASS COMES FROM THE",
                      "SATELLITE-INFORMATION FILE OF KEYWORD SATELL.  A BLANK FIELD MEANS THE CENTRE OF MASS."});
}

double stepVarLimit(int nq, double period) {
  // (NQ!)^(1/NQ) in logarithms: NQ runs up to the quadrature's table end.
  double lf = 0;
  for (int k = 2; k <= nq; ++k) lf += std::log(static_cast<double>(k));
  return period / CONSTS.PI * std::exp(lf / nq);
}

void checkStepVar(const LowdynOptions& o, double rmin, double longest) {
  // The quadrature of a sub-interval of length L represents the partials by the
  // polynomial through its NQ Gauss-Legendre points.  A term of angular frequency w
  // is followed with an error of at most 2 (w L/4)^NQ / NQ!; the partials of the
  // dynamical parameters hold terms twice per revolution (w = 4 pi/P).  Where that
  // bound passes twice the term's own size, L = P/pi (NQ!)^(1/NQ), the polynomial
  // no longer follows the term: the iterations steered by such partials stop
  // converging (on the example's day of Sentinel-3A positions, P = 101 min, with 8
  // points: 2 hours converge, 3 and 24 hours do not, and 12 iterations at 24 hours
  // diverge to an RMS of 400 m).
  if (!dynamicalParameters(o) || !(rmin > 0.0) || !(CONSTS.GM > 0.0)) return;
  const int nq = o.frc.integrationOrderVar;
  const double period = periodSeconds(rmin) / 3600.0;  // hours
  const double limit = stepVarLimit(nq, period);
  const double used = std::min(o.frc.stepVar, longest * 24.0);
  if (used <= limit) return;
  refuse("STEP_VAR",
         {"THE VARIATIONAL EQUATIONS OVER SUB-INTERVALS OF " + number(used, 3) + " HOURS WITH " +
              std::to_string(nq) + " POINTS (INTEGRATION_ORDER_VAR)",
          "CANNOT FOLLOW THE TWICE-PER-REVOLUTION TERMS OF AN ORBIT OF " + number(period * 60.0, 2) + " MINUTES"},
         "MAXIMUM: ", downTo(limit, 3) + " (HOURS), OR MORE POINTS");
}

double stdCircleError(int q, double w) {
  // The polynomial through cos and sin of w tau at the nodes, in the Chebyshev form of
  // WTSTDO, against the circle between the nodes (8 points per gap).
  const std::vector<double> tau = STDNOD(q);
  std::vector<double> fc(static_cast<std::size_t>(q) + 1), fs(fc.size()), ac(fc.size()), as(fc.size());
  for (int m = 0; m <= q; ++m) {
    fc[m] = std::cos(w * tau[m]);
    fs[m] = std::sin(w * tau[m]);
  }
  STDCHE(q, fc.data(), 1, ac.data());
  STDCHE(q, fs.data(), 1, as.data());
  auto clenshaw = [q](const std::vector<double>& a, double x) {
    double b1 = 0, b2 = 0;
    for (int k = q; k >= 1; --k) {
      const double b0 = 2.0 * x * b1 - b2 + a[k];
      b2 = b1;
      b1 = b0;
    }
    return x * b1 - b2 + a[0];
  };
  double worst = 0;
  const int gaps = std::max(q, 1);
  for (int m = 0; m < gaps; ++m)
    for (int s8 = 1; s8 < 8; ++s8) {
      const double t = q == 0 ? s8 / 8.0 : tau[m] + (tau[m + 1] - tau[m]) * s8 / 8.0;
      worst = std::max(worst, std::hypot(clenshaw(ac, 2 * t - 1) - std::cos(w * t), clenshaw(as, 2 * t - 1) - std::sin(w * t)));
    }
  if (q == 0) worst = std::max(worst, std::hypot(1.0 - std::cos(w), std::sin(w)));
  return worst;
}

double stdOrbitError(int q, double length, double rmin, double rmax) {
  // An orbit about the Earth, seen over time, is a sum of terms at multiples k of its
  // mean motion: Kepler's terms fall off as (1.36 e)^k, the Earth's flattening adds
  // terms of about 0.001 of the radius, the higher field ever smaller ones.  The
  // error is bounded by the sum of the errors of the terms, each taken at the angular
  // rate of a circular orbit at the smallest radius (above every mean motion the radii
  // allow) and with the amplitude of the largest radius.
  const double e = rmax > rmin ? (rmax - rmin) / (rmax + rmin) : 0.0;
  const double rho = std::max(STD_HARMONIC_FLOOR, 1.5 * e);
  const double w = 2.0 * CONSTS.PI / periodSeconds(rmin) * length;
  double sum = 0, amp = rmax;
  for (int k = 1; k <= 200 && amp > 1e-6 * STD_ACCURACY; ++k, amp *= rho)
    sum += amp * std::min(stdCircleError(q, k * w), 4.0);
  return sum;
}

double stdLengthLimit(int q, double rmin, double rmax) {
  // Lengths from 1 ms up in steps of 20 % to the first that misses, then halved to a
  // millisecond.
  double lo = 0.0, hi = 1e-3;
  if (stdOrbitError(q, hi, rmin, rmax) > STD_ACCURACY) return 0.0;
  while (hi < 1e7 && stdOrbitError(q, hi, rmin, rmax) <= STD_ACCURACY) {
    lo = hi;
    hi *= 1.2;
  }
  while (hi - lo > 1e-3) {
    const double mid = 0.5 * (lo + hi);
    (stdOrbitError(q, mid, rmin, rmax) <= STD_ACCURACY ? lo : hi) = mid;
  }
  return lo;
}

void checkStdLength(const LowdynOptions& o, double rmin, double rmax, double longest) {
  // Every interval's polynomial must give the orbit to STD_ACCURACY.  The shortest
  // interval the arcs allow is the longest arc in LOWDYN_MAXSTDINT intervals (checked
  // with the arcs); an order whose longest interval is shorter fits no length.
  if (o.createStd != 1 || !(rmin > 0.0) || !(CONSTS.GM > 0.0)) return;
  const int q = o.stdOrder;
  const double error = stdOrbitError(q, o.stdLength, rmin, rmax);
  if (error <= STD_ACCURACY) return;
  const double limit = stdLengthLimit(q, rmin, rmax);
  const double shortest = longest * 86400.0 / (LOWDYN_MAXSTDINT + 0.5);
  int higher = -1;  // the lowest order whose polynomial follows this length
  for (int k = q + 1; k <= LOWDYN_MAXSTDORD && higher < 0; ++k)
    if (stdLengthLimit(k, rmin, rmax) >= o.stdLength) higher = k;
  const std::vector<std::string> reason = {
      "THE STANDARD ORBIT OF STD_ORDER " + std::to_string(q) + " OVER INTERVALS OF STD_LENGTH " +
          number(o.stdLength, 3) + " SECONDS",
      "GIVES AN ORBIT OF " + number(periodSeconds(rmin) / 60.0, 2) + " MINUTES (RADII " + number(rmin / 1000.0, 1) +
          " TO " + number(rmax / 1000.0, 1) + " KM) ONLY TO " +
          (error < 1e6 ? number(error, 3) + " M" : std::string("MORE THAN 1000 KM")) + ", NOT TO " +
          number(STD_ACCURACY * 1000.0, 0) + " MM"};
  if (limit >= shortest)
    refuse("STD_LENGTH", reason, "MAXIMUM: ",
           downTo(limit, 3) + " (SECONDS) WITH STD_ORDER " + std::to_string(q) +
               (higher >= 0 ? ", OR STD_ORDER " + std::to_string(higher) + " WITH THIS STD_LENGTH" : std::string()));
  // No length the arcs allow fits this order.
  const std::string why = "; STD_ORDER " + std::to_string(q) + " FITS AT MOST " + number(limit, 3) +
                          " SECONDS, " + std::to_string(LOWDYN_MAXSTDINT) + " INTERVALS OF AN ARC OF " +
                          number(longest * 24.0, 2) + " HOURS NEED " + number(shortest, 3);
  if (higher >= 0) refuse("STD_ORDER", reason, "MINIMUM: ", std::to_string(higher) + " (WITH THIS STD_LENGTH" + why + ")");
  int lowest = -1;
  for (int k = q + 1; k <= LOWDYN_MAXSTDORD && lowest < 0; ++k)
    if (stdLengthLimit(k, rmin, rmax) >= shortest) lowest = k;
  if (lowest >= 0)
    refuse("STD_ORDER", reason, "MINIMUM: ",
           std::to_string(lowest) + " (WITH STD_LENGTH AT MOST " + downTo(stdLengthLimit(lowest, rmin, rmax), 3) +
               why + ")");
  refuse("STD_ORDER", reason, "MAXIMUM: ", std::to_string(LOWDYN_MAXSTDORD) + " FITS NO LENGTH" + why);
}

void checkObservationsFound(const LowdynOptions& o, std::size_t nobs) {
  if (nobs > 0) return;
  const std::string keyword = observationKeyword(o);
  std::vector<std::string> v;
  int irc = 0, named = 0;
  if (KEYEXI(keyword)) READKEYS(keyword, v, irc);
  for (const std::string& x : v) named += x.find_first_not_of(' ') != std::string::npos;
  std::vector<std::string> lines = {
      "FILES NAMED: " + std::to_string(named) +
      (o.ephorb == 2 ? "  (TABSP3 " + firstKeyValue("TABSP3") + ", SATTYP " + firstKeyValue("SATTYP") + ")"
                     : std::string())};
  // Tabular orbits: SATTYP chooses the list (TABFILL for a low satellite, TABFIL for
  // any other).  Files named under the list the run does not read are named: they
  // are where the user put the orbits.
  if (o.ephorb == 2 && o.est.tabsp3 == 2) {
    // The list of the other SATTYP (1 GPS/GLONASS, 2 LEO).
    const std::string other = lowdynObservationKeyword(o.ephorb, o.est.tabsp3, o.frc.sattyp == 2 ? 1 : 2);
    std::vector<std::string> w;
    int otherNamed = 0;
    std::string firstName;
    if (KEYEXI(other)) READKEYS(other, w, irc);
    for (const std::string& x : w)
      if (x.find_first_not_of(' ') != std::string::npos && otherNamed++ == 0) firstName = trimRight(x);
    if (otherNamed > 0) {
      observationError("NO OBSERVATIONS FOR THIS RUN: THE FILES OF KEYWORD " + other + " ARE NOT READ WITH SATTYP " +
                           firstKeyValue("SATTYP"),
                       {"FILES NAMED UNDER " + other + ": " + std::to_string(otherNamed) + "  (FIRST: " + firstName + ")",
                        "FILES NAMED UNDER " + keyword + ": " + std::to_string(named),
                        "SATTYP LEO READS THE TABULAR ORBITS OF TABFILL, ANY OTHER SATTYP THOSE OF TABFIL:",
                        "NAME THE FILES UNDER " + keyword + " OR CHOOSE THE SATTYP OF " + other});
    }
  }
  observationError("NO OBSERVATIONS IN THE FILES OF KEYWORD " + keyword, lines);
}

}  // namespace tl
