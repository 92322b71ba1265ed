#include "obschecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "arcintegration.h"
#include "arcstart.h"
#include "arctables.h"
#include "datetext.h"
#include "constants.h"
#include "exitrc.h"
#include "fmt.h"
#include "orbitout.h"
#include "setlcq.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"
#include "vecmat.h"

namespace tl {

FilePlace positionWhere(const ObservationFiles& files, const Observation& ob) {
  FilePlace p;
  p.keyword = files.keyword;
  p.file = files.name(ob);
  p.line = ob.line;
  const double e[1] = {ob.epoch};
  const std::string ts = files.timeSystem(ob);
  if (std::fabs(ob.fileEpoch - ob.epoch) > 1e-9) {
    const double ef[1] = {ob.fileEpoch};
    p.epoch = WINTXT(1, 1, ef) + (ts.empty() ? "" : " " + ts) + "  (AS THE FILE GIVES IT; GPS TIME " + WINTXT(1, 1, e) + ")";
  } else {
    p.epoch = WINTXT(1, 1, e) + (ts.empty() ? "" : " " + ts) + "  (MJD " + fmt::write("(F15.8)", {ob.epoch}) + ")";
  }
  return p;
}

namespace {

// The message of a position the checks find wrong: with SCREEN_OBS 1 the warning
// " ### PGM LOWDYN: WHAT, DONE (SCREEN_OBS 1)" (the caller drops the position); otherwise
// the error " *** PGM LOWDYN: WHAT" with the advice of the mode (SCREEN, what SCREEN_OBS 1
// would do, for low satellites in the mode of positions, else to correct the record).
// Below the where-block of OB: its satellite and DETAIL.
void positionFault(const LowdynOptions& o, const ObservationFiles& files, const Observation& ob, const std::string& what,
                   const std::string& done, const std::string& detail, const std::string& screenAdvice) {
  const bool screen = o.est.screenObs == 1;
  std::vector<std::string> after = {"SATELLITE : " + std::to_string(ob.satellite), detail};
  if (!screen)
    after.push_back(o.ephorb == 2 && o.frc.sattyp == 2
                        ? screenAdvice + "; OR CORRECT OR REMOVE THE RECORD"
                        : "CORRECT OR REMOVE THE RECORD (SCREEN_OBS IS READ FOR LOW SATELLITES ONLY)");
  fileFault(screen ? " ### PGM LOWDYN: " + what + ", " + done + " (SCREEN_OBS 1)" : " *** PGM LOWDYN: " + what,
            positionWhere(files, ob), {}, after);
}

}  // namespace

void checkReach(const LowdynOptions& o, const ObservationFiles& files, std::vector<SatObservations>& sats) {
  const double amax = CONSTS.GM / (CONSTS.AE * CONSTS.AE);
  const double noise = 1.0;  // m
  if (!(amax > 0.0)) return;
  for (SatObservations& so : sats) {
    std::vector<std::size_t> pos;
    for (std::size_t i = 0; i < so.obs.size(); ++i)
      if (so.obs[i].type == 1) pos.push_back(i);
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(pos.size());
    std::vector<char> gross(so.obs.size(), 0);
    bool any = false;
    for (std::ptrdiff_t j = 0; j < n && n >= 3; ++j) {
      // Miss of the position j against the line through a and b (m), and its bound.
      const auto test = [&](std::ptrdiff_t a, std::ptrdiff_t b, double& miss, double& bound) {
        const std::size_t ia = pos[static_cast<std::size_t>(a)], ib = pos[static_cast<std::size_t>(b)],
                          ij = pos[static_cast<std::size_t>(j)];
        const double ta = (so.obs[ia].epoch - so.obs[ij].epoch) * 86400.0, tb = (so.obs[ib].epoch - so.obs[ij].epoch) * 86400.0;
        if (tb == ta) return false;
        const double q = -ta / (tb - ta);
        double d2 = 0;
        for (int c = 0; c < 3; ++c) {
          const double line = so.obs[ia].value[c] + q * (so.obs[ib].value[c] - so.obs[ia].value[c]);
          d2 += (so.obs[ij].value[c] - line) * (so.obs[ij].value[c] - line);
        }
        miss = std::sqrt(d2);
        bound = 0.5 * amax * std::fabs(ta * tb) + noise;
        return true;
      };
      int tests = 0, missed = 0;
      double worst = 0, reach = 0;
      // The first and the last position have one of these pairs only, which a gross
      // neighbour spoils: they are tested against the pair beyond it too.
      const bool edge = j == 0 || j == n - 1;
      const std::ptrdiff_t pairs[5][2] = {
          {j - 2, j - 1}, {j - 1, j + 1}, {j + 1, j + 2}, {edge ? j + 2 : -1, j + 3}, {edge ? j - 3 : -1, j - 2}};
      for (const auto& p : pairs) {
        if (p[0] < 0 || p[1] >= n) continue;
        double miss = 0, bound = 0;
        if (!test(p[0], p[1], miss, bound)) continue;
        ++tests;
        if (miss > bound) {
          ++missed;
          if (missed == 1 || miss / bound > worst / reach) {
            worst = miss;
            reach = bound;
          }
        }
      }
      if (tests == 0 || missed < tests) continue;
      const std::size_t i = pos[static_cast<std::size_t>(j)];
      gross[i] = 1;
      any = true;
      positionFault(o, files, so.obs[i], "POSITION NO EARTH ORBIT CAN MEET", "REJECTED",
                    "OFF THE LINE OF THE NEIGHBOURING POSITIONS BY" + fmt::write("(F16.3)", {worst / 1000.0}) +
                        " KM; AN ORBIT REACHES AT MOST" + fmt::write("(F12.3)", {reach / 1000.0}) + " KM",
                    "SCREEN_OBS 1 REJECTS SUCH A POSITION");
    }
    if (!any) continue;
    if (o.est.screenObs != 1) EXITRC(2);
    dropObservations(so.obs, gross);
  }
}

void checkStartPositions(const LowdynOptions& o, const ObservationFiles& files, std::vector<SatObservations>& sats,
                         ForceModel& fm) {
  constexpr double TOLERANCE = 25.0;
  constexpr int WINDOW = 5;
  ForceOptions fo = fm.options();
  fo.neq = 3;
  const LcqOptions lcq = lcqOptions(o);
  const double h = firstStep(fo);
  const bool screen = o.est.screenObs == 1;
  for (SatObservations& so : sats) {
    for (int round = 0; round < 100; ++round) {
      const std::vector<double> epochs = so.epochs();
      const std::vector<LcqArc> arcs = cutArcs(lcq, static_cast<int>(epochs.size()), epochs.data());
      std::vector<std::size_t> bad;  // 0-based indices of SO
      std::vector<double> badMiss, badScale;
      for (std::size_t iarc = 0; iarc < arcs.size(); ++iarc) {
        const LcqArc& arc = arcs[iarc];
        std::vector<int> pos;  // 1-based indices of the positions of the arc
        for (int k = arc.first; k <= arc.last; ++k)
          if (so.obs[k - 1].type == 1) pos.push_back(k);
        const int n = static_cast<int>(pos.size());
        if (n < 4) continue;
        const int i2 = secondBoundary(so, pos[0], arc.last, h);
        const int k2 = static_cast<int>(std::find(pos.begin(), pos.end(), i2) - pos.begin());
        std::vector<int> tested = {0, 1};
        if (k2 > 1 && k2 < n) tested.push_back(k2);
        ForceModel probe(fo);
        probe.values = fm.values;
        probe.values.resetArc();
        probe.arc.start = arc.start;
        probe.arc.end = arc.end;
        probe.arc.svn = so.svn;
        if (fo.eopPa == 1) buildArcTables(arc.start, arc.end, 0.5);
        probe.loadFieldAt(arc.start);
        // The orbits start with the iterations' first step: INITIAL_STEP held between a
        // thousandth and a tenth of the period, as the iterations hold it.
        double hs = h;
        const auto& x1 = so.obs[pos[0] - 1].value;
        limitStep(1, CONSTS.GM, norm(x1.data()), hs, false);
        const StartIntegration si = startIntegration(fo, hs, so.svn, static_cast<int>(iarc) + 1,
                                                     [&](double t, double s[4]) { sunAt(fo.eopPa, t, s); });
        // Windows of five positions: from the first, and around the second position of
        // the start when it lies beyond that window.
        std::vector<int> firsts = {0};
        if (k2 >= WINDOW - 1 && k2 < n) firsts.push_back(std::max(0, std::min(k2 - 2, n - WINDOW)));
        for (std::size_t w = 0; w < firsts.size(); ++w) {
          const int f0 = firsts[w], f1 = std::min(n, f0 + WINDOW);
          std::vector<double> t;
          std::vector<std::array<double, 3>> x;
          for (int k = f0; k < f1; ++k) {
            t.push_back(arcSeconds(so.obs[pos[k] - 1].epoch, arc.start));
            x.push_back(so.obs[pos[k] - 1].value);
          }
          std::vector<double> miss, distance;
          if (checkPositionWindow(probe, si, arc.start, t, x, miss, distance) < 2) continue;
          std::vector<double> sorted;
          for (double m : miss)
            if (m < 1e300) sorted.push_back(m);
          if (sorted.size() < 4) continue;
          std::sort(sorted.begin(), sorted.end());
          const std::size_t ns = sorted.size();
          const double median = ns % 2 ? sorted[ns / 2] : 0.5 * (sorted[ns / 2 - 1] + sorted[ns / 2]);
          const double limit = std::max(TOLERANCE * median, median < 0.05 ? 1.0 : 0.0);
          for (int j : tested) {
            if (j < f0 || j >= f1 || !(miss[j - f0] > limit)) continue;
            const std::size_t i = static_cast<std::size_t>(pos[j] - 1);
            if (std::find(bad.begin(), bad.end(), i) != bad.end()) continue;
            bad.push_back(i);
            badMiss.push_back(distance[j - f0]);
            badScale.push_back(median);
          }
        }
      }
      if (bad.empty()) break;
      for (std::size_t b = 0; b < bad.size(); ++b) {
        const std::size_t i = bad[b];
        positionFault(o, files, so.obs[i], "POSITION AT THE START OF AN ARC OFF ITS NEIGHBOURS", "LEFT OUT",
                      "OFF THE ORBIT THROUGH NEIGHBOURING POSITIONS BY" + fmt::write("(F16.3)", {badMiss[b]}) +
                          " M; THE NEIGHBOURS AGREE WITHIN" + fmt::write("(F10.3)", {badScale[b]}) + " M",
                      "SCREEN_OBS 1 LEAVES SUCH A POSITION OUT");
      }
      if (!screen) EXITRC(2);
      std::vector<char> drop(so.obs.size(), 0);
      for (std::size_t i : bad) drop[i] = 1;
      dropObservations(so.obs, drop);
    }
  }
}

}  // namespace tl
