// NBODIX main program: set-up, interval loop with the three integration methods,
// tabular output and the summary.
#include "nbodix.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>

#include "adjust.h"
#include "collocation.h"
#include "constants.h"
#include "error1.h"
#include "exitrc.h"
#include "files.h"
#include "fmt.h"
#include "jplephem.h"
#include "keys.h"
#include "poleva.h"
#include "runfiles.h"
#include "sysfiles.h"
#include "unitnr.h"
#include "units.h"
#include "vecmat.h"
#include "nbodixrun.h"

namespace tl {

void nbodixWrite(int unit, std::string_view layout, const fmt::Values& values) {
  for (const auto& r : fmt::writeRecords(layout, values)) writeLine(unit, r);
}

namespace {
void write(int unit, std::string_view layout) { nbodixWrite(unit, layout, {}); }
}  // namespace

double nbodixEpoch(int iback, double tstart, double t) { return iback == 1 ? tstart - (t - tstart) : t; }

double nbodixYears(int iback, double tstart, double t) { return (iback == 1 ? tstart - t : t - tstart) / 365.25; }

std::string nbodixTwoDigits(double x, bool roundDown, double& value) {
  value = x;
  if (!(x > 0.0) || !std::isfinite(x)) return OptionTable::numberText(x);
  const int e = static_cast<int>(std::floor(std::log10(x)));
  const double unit = std::pow(10.0, e - 1);
  double digits = roundDown ? std::floor(x / unit) : std::round(x / unit);
  if (roundDown && digits * unit > x) digits -= 1.0;
  const int decimals = std::max(0, 1 - e);
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", decimals, digits * unit);
  std::string t = b;
  if (t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
  }
  value = std::strtod(t.c_str(), nullptr);
  return t;
}

int nbodixStepDecimals(double h, int least) {
  for (int d = least; d < 9; ++d) {
    const double scale = std::pow(10.0, d);
    if (std::fabs(std::round(h * scale) / scale - h) <= 1e-9 * std::fabs(h)) return d;
  }
  return 9;
}

NbodixHooks& nbodixHooks() {
  static NbodixHooks hooks;
  return hooks;
}

// The tags of the results: the table name of a body for its element file, VAREQN for
// the variational equations, HISTOG for the conjunction histograms; INVARP and PLANET
// are written by every run.
const FileTable& nbodixFileTable() {
  static const FileTable table = [] {
    std::vector<std::string> tags;
    std::vector<FileRow> rows = {inputRow("CONST"), inputRow("JPLEPH")};
    // The element file of every body of the body table but the Sun (the one body
    // without INC_/NREV_/SAMP_ keywords), under the body's table name.
    for (const NbodixBody& b : NBODIX_BODIES)
      if (*b.suffix != '\0') {
        tags.push_back(b.name);
        rows.push_back(resultRow(b.name, {b.name}));
      }
    for (const char* kw : {"INVARP", "PLANET"}) rows.push_back(resultRow(kw));
    for (const char* kw : {"VAREQN", "HISTOG"}) {
      tags.push_back(kw);
      rows.push_back(resultRow(kw, {kw}));
    }
    return FileTable("NBODIX", tags, rows);
  }();
  return table;
}

std::set<std::string> nbodixFileTags(const NbodixOptions& o) {
  std::set<std::string> tags;
  // The element file of every listed body that has one in the table (not the
  // relativistic Sun): with NREV_ -1 it holds the one line that says it has no elements
  // (INISYS), so that no file of an earlier run passes for this run's.
  for (int i = 0; i < o.nbody; ++i)
    if (nbodixFileTable().find(o.names[i]) != nullptr) tags.insert(o.names[i]);
  // INC_VAR 1 writes VAREQN also without an element to vary (INISYS).
  if (o.nvar != 0 || o.incvar == 1) tags.insert("VAREQN");
  // The histograms: with the test body and SPC_EFFECT 1 (CONJUN).
  const bool test = std::find(o.list, o.list + o.nbody, 11) != o.list + o.nbody;
  if (test && o.spcEffect == 1) tags.insert("HISTOG");
  return tags;
}

void nbodixOptionsAndFiles(NbodixRun& run) {
  fillUnitNumbers();
  useFileTable(&nbodixFileTable());
  // The program output and message file against every file of the table, before
  // OPNSYS empties them.
  openSystemFiles(nbodixFileTable());
  DEFCON();
  nbodixState().reset();
  adjustState().reset();
  jplState().reset();
  NbodixOptions& o = run.o;
  RDNBDX(o);
  // The options are read and checked: the results this run writes (and only those)
  // against the files it reads (the constants and the JPL ephemeris, read at the start
  // and again while the planets are integrated) and against each other; their
  // keywords are demanded with the others.  Each result is opened only when the run
  // reaches it, after all of them are claimed.
  const RunFiles files(nbodixFileTable(), nbodixFileTags(o));
  checkRunFiles(files);
  checkFileKeywords(files);
  // A result without a name ends the run here (GTFLNA), before any result is emptied.
  for (const RunFile& r : files.results()) {
    if (r.keyword == "SYSOUT" || r.keyword == "SYSERR") continue;
    std::string name;
    int irc = 0;
    GTFLNA(1, r.keyword, name, irc);
  }
  // Every keyword the run reads is there and every value fits: the equations' demand
  // is told now, after any refusal that names a keyword.
  if (o.de200Switched) write(UNITNR.LUERR, "(//' *** SR RDNBDX: FOR RELATIVISTIC EQNS',' USE DE200 (SWITCH)'//)");
  INICHK(o);
  claimResults(files);
}

void NBODIX() {
  NbodixRun run;
  nbodixOptionsAndFiles(run);
  nbodixInitialState(run);
  nbodixIntegrate(run);
  nbodixSummary(run);
  EXITRC(0);
}

}  // namespace tl
