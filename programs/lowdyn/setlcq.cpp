// SETLCQ and READMAN: arcs, parameter descriptors, offsets and stochastic pulses.
#include "setlcq.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dimtst.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "gtfile.h"
#include "keys.h"
#include "textutil.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

namespace tl {

LcqOptions lcqOptions(const LowdynOptions& o) {
  LcqOptions l;
  l.ephorb = o.ephorb;
  l.est = o.est;
  l.frc = o.frc;
  for (int k = 0; k < 3; ++k) l.gapStoch[k] = o.gapStoch[k];
  l.createStd = o.createStd;
  l.stdLength = o.stdLength;
  return l;
}

namespace {


// 10 microseconds in days.  Epochs are binary MJDs, so a difference of exactly a
// limit (a gap, an arc length, a grid or pulse interval, an arc end) may come out
// a hair longer or shorter; the comparisons against limits allow for this much.
constexpr double TOL = 1.0e-5 / 86400.0;

// Appends descriptor D to ARC after checking the parameter limit.
void append(LcqArc& arc, const ParDesc& d) {
  int st = 0;
  DIMTST(1, 1, 2, "SETLCQ", "MXCPAR", "PARAMETERS TO BE CHARACTERIZED", "", arc.npar() + 1LL, MAXPAR, st);
  arc.pardsc.push_back(d);
}

void addPulse(LcqArc& arc, int arcNumber, int svn, int type, int atManoeuvre, double epoch) {
  append(arc, {3, arcNumber, svn, type, static_cast<int>(arc.pulseEpochs.size()) + 1, 0, atManoeuvre});
  if (static_cast<int>(arc.pulseEpochs.size()) + 1 > MAXSTC) {
    const int lu = UNITNR.LUERR;
    writeLine(lu, "");
    writeLine(lu, "");
    writeLine(lu, " *** SR SETLCQ: MAX # STOCH. PULSES EXCEEDED");
    writeLine(lu, "");
    writeLine(lu, "");
    EXITRC(2);
  }
  arc.pulseEpochs.push_back(epoch);
}

void coefficientWarning(int n, int m, const char* reason) {
  fileFault(" ### SR SETLCQ: GEOPOTENTIAL COEFFICIENTS", FilePlace(),
            {"DEGREE: " + formatI(n, 4), "ORDER:  " + formatI(m, 4), reason, "REQUESTED PARAMETER NOT SET UP!"});
}

void geopotential(LcqArc& arc, int k, int svn, const ForceOptions& f, int& potflag) {
  auto add = [&](int n, int m) {
    append(arc, {3, k, svn, 16, n, 0, m});
    if (m > 0) append(arc, {3, k, svn, 17, n, 0, m});
  };
  if (f.potLim == 1) {
    const int nmax = f.potLimN;
    int mmax = f.potLimM;
    if (mmax > nmax) {
      fileFault(" ### SR SETLCQ: GEOPOTENTIAL COEFFICIENTS ", FilePlace(),
                {"UPPER LIMITS FOR DEGREE: " + formatI(nmax, 4), "UPPER LIMITS FOR ORDER:  " + formatI(mmax, 4),
                 "REQUESTED ORDER GREATER THAN SPECIFIED DEGREE", "ORDER SET EQUAL TO SPECIFIED DEGREE"});
      mmax = nmax;
    }
    for (int n = 2; n <= nmax; ++n)
      for (int m = 0; m <= std::min(n, mmax); ++m) add(n, m);
  } else if (f.potInd > 0) {
    // The listed pairs by degree, then order (list order among equal pairs), as a
    // sweep over all degrees and orders up to the largest listed ones would meet
    // them; pairs (0, 0) and negative degrees or orders are not met.  Sorting
    // instead of sweeping keeps a huge listed degree from stalling the run.
    std::vector<std::array<int, 2>> listed;
    for (const auto& p : f.potIndNm)
      if (p[0] >= 0 && p[1] >= 0 && !(p[0] == 0 && p[1] == 0)) listed.push_back(p);
    std::stable_sort(listed.begin(), listed.end());
    for (const auto& [n, m] : listed) {
      if (n < 2) {
        coefficientWarning(n, m, "DEGREE LOWER THAN 2!");
      } else if (m > n) {
        coefficientWarning(n, m, "REQUESTED ORDER > SPECIFIED DEGREE!");
      } else {
        add(n, m);
      }
    }
  }
  // The coefficients set up, on the console.
  writeLine(6, "");
  writeLine(6, "Geopotential Coefficients set up");
  writeLine(6, std::string(32, '-'));
  for (const ParDesc& d : arc.pardsc) {
    if (d[3] != 16 && d[3] != 17) continue;
    writeLine(6, std::string(d[3] == 16 ? " COS-TERM " : " SIN-TERM ") + std::to_string(d[4]) + " " +
                     std::to_string(d[6]));
    potflag = 1;
  }
  writeLine(6, "  ");
}

}  // namespace

std::vector<LcqArc> cutArcs(const LcqOptions& o, int nepo, const double* t, std::vector<LcqArc>* dropped) {
  const EstimationOptions& e = o.est;
  // Arcs at data gaps and at the arc-length limit (options in minutes); a step of
  // exactly the limit is not more than the limit.
  std::vector<LcqArc> cut;
  double arcStart = 0.0, previous = 0.0;
  for (int i = 1; i <= nepo; ++i) {
    const double ti = t[i - 1];
    if (i == 1 || ti - arcStart > e.newArcAfter / 1440.0 + TOL || ti - previous > e.newArcGap / 1440.0 + TOL) {
      LcqArc a;
      a.start = ti;
      a.first = i;
      cut.push_back(a);
      arcStart = ti;
    }
    LcqArc& a = cut.back();
    a.end = ti;
    a.last = i;
    ++a.nobs;
    previous = ti;
  }

  // Arcs on the grid of the standard orbit.
  if (o.createStd == 1 && !cut.empty()) {
    const double len = o.stdLength;
    if (!(len > 0.0)) {
      fileFault(" *** SR SETLCQ: STANDARD ORBIT INTERVAL STD_LENGTH MUST BE POSITIVE", FilePlace(),
                {"STD_LENGTH: " + fmt::write("(F12.3)", {len})});
      EXITRC(2);
    }
    // Grid interval j is [D0 + j L, D0 + (j + 1) L).  An epoch on a grid point,
    // which its binary MJD may place a hair below the point (01:00 is), lies in
    // the interval that begins there.  Arcs and observations are matched by these
    // interval numbers, so an epoch on the grid is neither lost nor moved.
    const double d0 = std::trunc(cut.front().start);
    auto interval = [&](double x) { return std::trunc((x - d0 + TOL) * 86400.0 / len); };
    std::vector<double> from(cut.size()), to(cut.size());
    for (std::size_t k = 0; k < cut.size(); ++k) from[k] = interval(cut[k].start);
    for (std::size_t k = 0; k + 1 < cut.size(); ++k) to[k] = from[k + 1];
    to.back() = interval(cut.back().end) + 1.0;
    for (std::size_t k = 0; k < cut.size(); ++k) {
      LcqArc& a = cut[k];
      a.start = d0 + from[k] * len / 86400.0;
      a.end = d0 + to[k] * len / 86400.0;
      a.nobs = 0;
      a.first = a.last = 0;
      for (int i = 1; i <= nepo; ++i) {
        const double j = interval(t[i - 1]);
        if (from[k] <= j && j < to[k]) {
          if (a.nobs == 0) a.first = i;
          a.last = i;
          ++a.nobs;
        }
      }
    }
  }

  // Short arcs are dropped.
  const int minSpan = minArcObservations(o.ephorb) - 2;
  std::vector<LcqArc> arcs;
  for (const LcqArc& a : cut)
    if (a.last - a.first > minSpan) arcs.push_back(a);
    else if (dropped && a.nobs > 0) dropped->push_back(a);
  return arcs;
}

void SETLCQ(int svn, const LcqOptions& o, int nepo, const double* t, std::vector<LcqArc>& arcs, int& potflag,
            ForceParameters& forces) {
  const EstimationOptions& e = o.est;
  const ForceOptions& f = o.frc;
  potflag = 0;
  arcs = cutArcs(o, nepo, t);
  int st = 0;
  DIMTST(1, 1, 2, "SETLCQ", "MAXARC", "ARCS", "", static_cast<long long>(arcs.size()), MAXARC, st);

  for (std::size_t ka = 0; ka < arcs.size(); ++ka) {
    LcqArc& arc = arcs[ka];
    const int k = static_cast<int>(ka) + 1;
    for (int type = 1; type <= 6; ++type) append(arc, {3, k, svn, type, 0, 0, 0});
    forces.decomposition = f.rswDyx;
    const int cst[3] = {e.rD, e.sY, e.wX}, per[3] = {e.rDSinCos, e.sYSinCos, e.wXSinCos};
    for (int j = 0; j < 3; ++j)
      if (cst[j] != 0) append(arc, {3, k, svn, 7 + j, 0, 0, f.rswDyx});
    for (int j = 0; j < 3; ++j)
      if (per[j] != 0) {
        append(arc, {3, k, svn, 10 + j, 0, 0, f.rswDyx});
        append(arc, {3, k, svn, 13 + j, 0, 0, f.rswDyx});
      }
    if (f.potEst == 1) geopotential(arc, k, svn, f, potflag);
    if (e.scDirrad == 1) append(arc, {3, k, svn, 19, 0, 0, 0});
    if (e.scAlbedo == 1) append(arc, {3, k, svn, 27, 0, 0, 1});
    if (e.estDrag == 1) append(arc, {3, k, svn, 20, 0, 0, 0});
    if (e.offAcc == 1)
      for (int type = 21; type <= 23; ++type) append(arc, {3, k, svn, type, 0, 0, 0});
    if (e.sclAcc == 1)
      for (int type = 24; type <= 26; ++type) append(arc, {3, k, svn, type, 0, 0, 0});

    // Offset segments at gaps of more than NEW_OFFSET_GAP seconds.
    if (e.offsetEstimate == 1) {
      int segFirst = arc.first;
      auto segment = [&](int last) {
        ++arc.noffsets;
        for (int c = 1; c <= 3; ++c) append(arc, {4, k, c, segFirst, last, 0, arc.noffsets});
      };
      for (int i = arc.first + 1; i <= arc.last; ++i) {
        if (t[i - 1] - t[i - 2] > e.newOffsetGap / 86400.0 + TOL) {
          segment(i - 1);
          segFirst = i;
        }
      }
      segment(arc.last);
    }

    // Stochastic pulses.
    if (e.stopul == 1) {
      if (e.stochMan == 1) {
        std::vector<double> epochs, values;
        int nman = 0, norec = 0;
        READMAN(arc.start, arc.end, epochs, values, nman, norec);
        for (int q = 0; q < nman; ++q)
          for (int j = 0; j < 3; ++j)
            addPulse(arc, k, svn, 101 + j, 1, epochs[static_cast<std::size_t>(3 * q + j)]);
      } else if (e.stochMan == 0) {
        for (int j = 0; j < 3; ++j) {
          const double gap = o.gapStoch[j];
          const double count =
              gap == 0.0 ? 0.0 : std::max(0.0, std::trunc((arc.end - arc.start + TOL) * 1440.0 / gap - 1.0));
          for (int p = 1; p <= count; ++p) addPulse(arc, k, svn, 101 + j, 0, arc.start + p * gap / 1440.0);
        }
      }
    }
  }

  for (LcqArc& arc : arcs)
    for (ParDesc& d : arc.pardsc) d[5] = arc.npar();
  for (auto& row : forces.empacc)
    for (double& x : row) x = 0.0;
  forces.sclDrg = 1.0;
  forces.sclDrp = 1.0;
}

ManoeuvreList& manoeuvreList() {
  static ManoeuvreList list;
  return list;
}

void READMAN(double start, double end, std::vector<double>& epochs, std::vector<double>& values, int& nman,
             int& norec) {
  ManoeuvreList& list = manoeuvreList();
  const int lu = UNITNR.LUERR;
  if (!list.read) {
    int count = 0;
    std::vector<std::string> names;
    gtfile("MISCFIL", 3, 100, count, names);
    const std::string file = names.size() >= 3 ? names[2] : std::string();
    const int lfn = UNITNR.LU999;
    int iostat = 0;
    OPNFIL(lfn, file, "OLD", "FORMATTED", "READONLY", "", iostat);
    OPNERR(lu, lfn, iostat, file, "READMAN");
    auto fail = [&](const char* what, const std::string& line) {
      FilePlace p = placeOnUnit(lfn);
      p.keyword = "MISCFIL (THIRD FILE OF ITS FIRST ENTRY)";
      p.file = file;
      p.text = line;
      p.withText = true;
      fileFault(std::string(" *** SR READMAN: ") + what, p);
      EXITRC(2);
    };
    auto bad = [&](const std::string& line) { fail("ERROR READING THE MANOEUVRE FILE", line); };
    // A line that ends with the file instead of a line end was cut: its last value
    // may have lost digits and the flags after it are blank.
    auto refuseCut = [&](const std::string& line) {
      if (FileUnits::instance().lastRecordUnended(lfn))
        fail("THE MANOEUVRE FILE ENDS INSIDE A RECORD (NO LINE END AFTER ITS LAST LINE)", line);
    };
    std::string line = RDLINE(lfn, 0);
    if (line != "EOF") refuseCut(line);
    if (line == "EOF")
      fail("THE MANOEUVRE FILE HOLDS NO REFERENCE EPOCH (ITS FIRST LINE, MJD F7.0)",
           "(THE FILE ENDS BEFORE IT: NO LINE BUT BLANK, COMMENT OR EOF LINES)");
    if (fmt::read("(F7.0)", line, {&list.mjd0}) != 0) bad(line);
    for (line = RDLINE(lfn, 0); line != "EOF"; line = RDLINE(lfn, 0)) {
      ManoeuvreList::Entry m;
      std::vector<fmt::Target> tg = {&m.t, &m.value};
      for (int& flag : m.flags) tg.push_back(&flag);
      if (fmt::read("(F18.14,F12.3,1X,14I1)", line, tg) != 0) bad(line);
      refuseCut(line);
      list.entries.push_back(m);
    }
    closeUnit(lfn);
    list.read = true;
  }
  epochs.clear();
  values.clear();
  nman = 0;
  norec = list.entries.empty() ? 1 : 0;
  for (const auto& m : list.entries) {
    // Both ends belong to the arc (within the tolerance of a binary epoch).
    if (start - list.mjd0 - TOL <= m.t && m.t <= end - list.mjd0 + TOL) {
      for (int j = 0; j < 3; ++j) {
        epochs.push_back(list.mjd0 + m.t);
        values.push_back(m.value);
      }
      ++nman;
    }
  }
}

}  // namespace tl
