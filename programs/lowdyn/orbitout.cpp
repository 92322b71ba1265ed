#include "orbitout.h"

#include <array>
#include <cmath>

#include "calendar.h"
#include "ephout.h"
#include "fmt.h"
#include "getobs.h"
#include "pole.h"
#include "poleva.h"
#include "precorb.h"
#include "units.h"
#include "wtstdo.h"

namespace tl {

namespace {

void put(int lu, const char* layout, const fmt::Values& values) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(lu, record);
}

// Month, day, year and hours, minutes, seconds of the epoch T (MJD); the day as
// the nearest (NEAREST) or the integer part of the day of the month.  The time of
// day is taken to the microsecond: an MJD holds an epoch such as 4 h only to a
// fraction of a microsecond, which must not turn into 3 h 59 min 59.9999998 s.
void calendarLine(int lu, double t, bool nearest) {
  double mjd = std::floor(t);
  double sod = std::round((t - mjd) * 86400.0e6) / 1.0e6;
  if (sod >= 86400.0) {
    mjd += 1.0;
    sod -= 86400.0;
  }
  int year, month;
  double day;
  MJDDAT(mjd, year, month, day);
  const double frac = sod / 86400.0;
  const int iday = static_cast<int>(nearest ? std::lround(day + frac) : std::floor(day + 1e-9));
  const int h = static_cast<int>(sod / 3600.0);
  const int m = static_cast<int>((sod - 3600.0 * h) / 60.0);
  const double s = sod - 3600.0 * h - 60.0 * m;
  put(lu, "(I4,2I5,3D20.12)", {month, iday, year, double(h), double(m), s});
}

}  // namespace

void inertialToEarthFixed(int eoppa, double t, const double r[3], double rf[3]) {
  double xp = 0, yp = 0, ut1utc = 0, gpsutc = 0, m[3][3];
  if (eoppa == 1) POLVAL(t, 1, xp, yp, ut1utc, gpsutc);
  earthFixedToInertial(t, xp, yp, ut1utc, gpsutc, m);
  for (int i = 0; i < 3; ++i) rf[i] = m[0][i] * r[0] + m[1][i] * r[1] + m[2][i] * r[2];
}

double arcSeconds(double t, double start) {
  // Each epoch to its whole microsecond first: the difference of two MJDs, each
  // a fraction of a microsecond off, may be more than half a microsecond off.
  const auto micro = [](double mjd, double& day) {
    day = std::floor(mjd);
    return std::llround((mjd - day) * 86400.0e6);
  };
  double dt = 0, ds = 0;
  const long long ut = micro(t, dt), us = micro(start, ds);
  return static_cast<double>(static_cast<long long>(dt - ds) * 86400000000LL + (ut - us)) / 1.0e6;
}

bool arcPosition(const ArcOrbit& orbit, double tsec, int& hint, const PulseCorrection& pulses, double r[3]) {
  const int n = static_cast<int>(orbit.t.size());
  int i = hint < 0 ? 0 : hint;
  if (i >= n || tsec < orbit.t[i]) i = 0;
  for (; i < n; ++i)
    if (tsec >= orbit.t[i] && tsec <= orbit.t[i] + orbit.len[i]) break;
  if (i >= n) return false;
  hint = i;
  std::vector<double> y(2 * orbit.neq);
  POLEVA(1, orbit.q, orbit.neq, tsec - orbit.t[i], orbit.h[i], orbit.coef[i].data(), y.data());
  for (int k = 0; k < 3; ++k) r[k] = y[k];
  if (pulses) {
    double dr[3] = {0, 0, 0};
    pulses(orbit.start + tsec / 86400.0, dr);
    for (int k = 0; k < 3; ++k) r[k] += dr[k];
  }
  return true;
}

void PreciseOrbitCollector::add(int svn, double t, const double rf[3]) {
  bool known = false;
  for (int s : satellites_) known = known || s == svn;
  if (!known) satellites_.push_back(svn);
  const long long key = std::llround(t * 864000000.0);
  epochMjd_.emplace(key, t);
  epochs_[key][svn] = {rf[0], rf[1], rf[2]};
}

void PreciseOrbitCollector::write(const std::string& name, int unit, double spacing, const std::string title[4],
                                  const std::string& agency) const {
  if (epochs_.empty()) return;
  const int nsat = static_cast<int>(satellites_.size());
  std::vector<int> acc(nsat, 0);
  std::string agencyText = agency;
  WTPREH(name, unit, 4, nsat, satellites_.data(), acc.data(), epochMjd_.begin()->second,
         static_cast<int>(epochs_.size()), spacing, title, "d    ", "IGS97", "EST", agencyText, "GPS", 0.0, 0.0);
  const int iwrte[2] = {0, 0};
  for (const auto& [key, bySat] : epochs_) {
    std::vector<double> pos(3 * nsat, 0.0), vel(3 * nsat, 0.0), clk(nsat, 999999.999999), rate(nsat, 0.0);
    std::vector<int> accp(4 * nsat, 0), accv(4 * nsat, 0);
    for (int i = 0; i < nsat; ++i) {
      const auto it = bySat.find(satellites_[i]);
      if (it != bySat.end())
        for (int k = 0; k < 3; ++k) pos[3 * i + k] = it->second[k];
    }
    int irc = 0;
    WTPREI(unit, 4, iwrte, nsat, satellites_.data(), epochMjd_.at(key), pos.data(), vel.data(), clk.data(),
           rate.data(), accp.data(), accv.data(), nullptr, nullptr, nullptr, nullptr, nullptr, irc);
  }
  writeLine(unit, "EOF");
  closeUnit(unit);
}

void OrbitFiles::writeTaboutHeader(int unit, int svn, double firstStart, double lastEnd, double spacing,
                                   double tLastObs) {
  unit_ = unit;
  svn_ = svn;
  t0_ = std::floor(firstStart + 1e-9);
  lastEnd_ = lastEnd;
  spacing_ = spacing;
  double xp = 0, yp = 0, ut1 = 0, gps = 0;
  POLVAL(tLastObs, 0, xp, yp, ut1, gps);
  eop_[0] = ut1 * 86400.0;
  eop_[1] = xp * 206264.8;
  eop_[2] = yp * 206264.8;
  header_ = true;
  rewrite();
}

void OrbitFiles::rewrite() {
  if (!header_) return;
  // The file again from its start (the unit is emptied behind what is written): the
  // header counts the records written so far and names the last one's epoch, which
  // are known only as the arcs are tabulated.
  FileUnits::instance().rewind(unit_);
  put(unit_, "(A43,A10,A9,A7)", {"TABULAR EPHEMERIS DERIVED USING LOWDYN     ", "          ", "  SYSTEM ", "J2000.0"});
  put(unit_, "(10X)", {});
  calendarLine(unit_, t0_, true);
  calendarLine(unit_, records_.empty() ? lastEnd_ : lastRecord_, false);
  // The spacing and the count separated by a blank, so that a reader splitting the
  // line at blanks reads both for every count (up to the 99999 records of I5).
  put(unit_, "(D19.12,1X,I5)", {spacing_, static_cast<int>(epochs_.size())});
  put(unit_, "(D24.12,1X,D24.12,1X,D24.12)", {eop_[0], eop_[1], eop_[2]});
  put(unit_, "(10X/10X/10X)", {});
  put(unit_, "(I5/'SVN',I8/10X)", {1, svn_});
  for (const std::string& r : records_) writeLine(unit_, r);
}

void OrbitFiles::tabulateArc(const ArcOrbit& orbit, int svn, double start, double end, double spacing, int eoppa,
                             bool tabout,
                             PreciseOrbitCollector* eph, const PulseCorrection& pulses) {
  if (t0_ == 0) t0_ = std::floor(start + 1e-9);
  const double d = std::floor(start);
  const double delta = spacing / 86400.0;
  const long long m0 = static_cast<long long>(std::floor((start - d) / delta));
  int hint = 0;
  bool added = false;
  for (long long m = m0;; ++m) {
    const double t = d + m * delta;
    if (t > end + 1e-9) break;
    double r[3];
    if (!arcPosition(orbit, arcSeconds(t, orbit.start), hint, pulses, r)) continue;
    if (eph) {
      double rf[3];
      inertialToEarthFixed(eoppa, t, r, rf);
      eph->add(svn, t, rf);
    }
    if (tabout) {
      // The epochs lie on the grid: the nearest whole number of spacings (a guard of
      // 1e-9 s would be below the rounding of an MJD epoch).
      const int n = static_cast<int>(std::lround((t - t0_) * 86400.0 / spacing)) + 1;
      const std::vector<std::string> rec = fmt::writeRecords("(I5,3D25.15)", {n, r[0] / 1000.0, r[1] / 1000.0, r[2] / 1000.0});
      records_.insert(records_.end(), rec.begin(), rec.end());
      epochs_.insert(n);
      lastRecord_ = t0_ + (*epochs_.rbegin() - 1) * spacing / 86400.0;
      added = true;
    }
  }
  if (added) rewrite();
}

void standardOrbitSamples(const ArcOrbit& orbit, const std::vector<double>& bounds, int k, int order, double length,
                          const PulseCorrection& pulses, std::vector<double>& tepo, std::vector<double>& pos) {
  tepo.assign(static_cast<std::size_t>(order) + 1, 0.0);
  pos.assign(3 * (static_cast<std::size_t>(order) + 1), 0.0);
  int hint = 0;
  const std::vector<double> tau = STDNOD(order);
  // Sample times in seconds from the interval start: an MJD resolves only about a
  // microsecond (4 mm along the track of a low satellite).
  const double t0 = arcSeconds(bounds[k - 1], orbit.start);
  for (int j = 0; j <= order; ++j) {
    tepo[j] = bounds[k - 1] + tau[j] * length / 86400.0;
    if (!arcPosition(orbit, t0 + tau[j] * length, hint, pulses, &pos[3 * j]))
      pos[3 * j] = pos[3 * j + 1] = pos[3 * j + 2] = 0.0;
  }
}

void standardOrbit(const ArcOrbit& orbit, int nsat, const int* satnum, int narc, int iarc, int isat,
                   const std::vector<double>& bounds, int order, double length, const PulseCorrection& pulses) {
  const int nstd = static_cast<int>(bounds.size()) - 1;
  std::vector<double> tepo, pos;
  for (int k = 1; k <= nstd; ++k) {
    standardOrbitSamples(orbit, bounds, k, order, length, pulses, tepo, pos);
    WTSTDO(nsat, satnum, narc, iarc, nstd, bounds.data(), isat, k, tepo.data(), pos.data(), order, length);
  }
}

double StandardOrbitCollector::add(int isat, int iarc, const ArcOrbit& orbit, const std::vector<double>& bounds,
                                 int order, double length, const PulseCorrection& pulses) {
  Arc& arc = arcs_[iarc];
  if (arc.bounds.empty()) {
    arc.bounds = bounds;
    arc.epochs.resize(bounds.size() > 0 ? bounds.size() - 1 : 0);
  }
  std::vector<std::vector<double>>& samples = arc.positions[isat];
  samples.resize(arc.epochs.size());
  double worst = 0;
  const std::vector<double> tau = STDNOD(order);
  std::vector<double> c(3 * (static_cast<std::size_t>(order) + 1));
  for (std::size_t k = 1; k <= arc.epochs.size(); ++k) {
    standardOrbitSamples(orbit, arc.bounds, static_cast<int>(k), order, length, pulses, arc.epochs[k - 1],
                         samples[k - 1]);
    // The polynomials against the orbit halfway between the samples (and, at degree
    // 0, at the interval's end), where they are furthest from it.
    for (int j = 0; j < 3; ++j) STDPOL(order, &samples[k - 1][j], 3, 0.0, &c[j * (order + 1)]);
    int hint = 0;
    for (int m = 0; m < std::max(order, 1); ++m) {
      const double t = order == 0 ? 1.0 : 0.5 * (tau[m] + tau[m + 1]);
      double r[3];
      if (!arcPosition(orbit, arcSeconds(arc.bounds[k - 1], orbit.start) + t * length, hint, pulses, r))
        continue;
      double d2 = 0;
      for (int j = 0; j < 3; ++j) {
        double p = 0;
        for (int n = order; n >= 0; --n) p = p * t + c[j * (order + 1) + n];
        d2 += (p - r[j]) * (p - r[j]);
      }
      worst = std::max(worst, std::sqrt(d2));
    }
  }
  return worst;
}

void StandardOrbitCollector::write(int nsat, const int* satnum, int order, double length) const {
  const int narc = arcs_.empty() ? 0 : arcs_.rbegin()->first;
  const std::vector<double> none(3 * (static_cast<std::size_t>(order) + 1), 0.0);
  for (const auto& [iarc, arc] : arcs_) {
    const int nstd = static_cast<int>(arc.epochs.size());
    for (int k = 1; k <= nstd; ++k)
      for (int isat = 1; isat <= nsat; ++isat) {
        const auto it = arc.positions.find(isat);
        const std::vector<double>& pos = it != arc.positions.end() ? it->second[k - 1] : none;
        WTSTDO(nsat, satnum, narc, iarc, nstd, arc.bounds.data(), isat, k, arc.epochs[k - 1].data(), pos.data(),
               order, length);
      }
  }
}

}  // namespace tl
