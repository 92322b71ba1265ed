// The result files of LOWDYN: where each is opened and written.  The ephemeris mode
// opens its tables before it integrates; an orbit determination claims the names of its
// results before it computes, opens RESIDU, RESPPD and TABOUT when the first arc's
// last iteration is about to write its residuals, writes the orbit files of every arc
// from its final orbit and the files without rows at the end of the run.
#pragma once
#include <string>
#include <vector>

#include "arcorbit.h"
#include "orbitout.h"
#include "rdldyx.h"

namespace tl {

// Agency of the precise orbit files written by this installation.
extern const char* const AGENCY_CODE;
extern const char* const AGENCY_NAME;

// Opens the optional result file of KEYWORD on UNIT (status UNKNOWN, FORM); false
// when no name is given.  A failed open ends the run (OPNERR).
bool openOptional(const std::string& keyword, int unit, const std::string& form = "FORMATTED");

// Comment lines (four) and agency of the precise orbit file EPHFILE of the run O.
const std::string* ephfileTitle(const LowdynOptions& o);
std::string ephfileAgency(const LowdynOptions& o);

// The result files of an orbit determination (modes 2, 3).
class OrbitResults {
 public:
  // The names claimed before anything is computed: a missing RESIDU or RESPPD name
  // ends the run; CREATE_TABOUT or CREATE_EPHFILE without a name is told on LUERR and
  // that file is not written.
  explicit OrbitResults(const LowdynOptions& o);
  // RESIDU (LUWORK), RESPPD (LUWORK + 1) and TABOUT (LU992) opened, and so emptied,
  // once: when the first arc's last iteration is about to write its residuals, or at
  // the end of a run without one.  A run that ends before leaves the results of an
  // earlier run as they were.
  void open();
  // Whether the final orbit of an arc is wanted: a standard orbit, TABOUT or EPHFILE.
  bool orbitFilesWanted() const;
  // The orbit files of arc IARC of the satellite SVN (index ISAT, from 0) from its final
  // ORBIT (start START, end END, MJD) with the improved pulses PULSES: the standard
  // orbit over the intervals STDBOUNDS (MJD), and the tabulation of TABOUT and
  // EPHFILE; TABOUT's header, written by the first arc, names LASTEND (the end of
  // the satellite's last arc) and LASTEPOCH (its arc's last observation epoch).
  void writeArc(int isat, int svn, int iarc, const ArcOrbit& orbit, double start, double end,
                const std::vector<double>& stdBounds, const PulseCorrection& pulses, double lastEnd, double lastEpoch);
  // The end of the run: the files still unopened opened; a residual file without a row
  // says so; the standard orbit of the satellites SATNUMS, EPHFILE and the pulse file of
  // a run without pulses written; TABOUT closed.
  void finish(const std::vector<int>& satnums);

 private:
  const LowdynOptions& o_;
  bool tabout_ = false, ephfile_ = false, open_ = false, headerDone_ = false;
  std::string ephName_;
  OrbitFiles files_;
  PreciseOrbitCollector prec_;
  StandardOrbitCollector stdOrbit_;
};

}  // namespace tl
