// NBODIX main program: set-up, interval loop with the three integration methods,
// tabular output and the summary.
#include "nbodix.h"

#include <algorithm>
#include <cmath>
#include <ctime>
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

NbodixHooks& nbodixHooks() {
  static NbodixHooks hooks;
  return hooks;
}

const FileTable& nbodixFileTable() {
  std::vector<FileRow> rows = {inputRow("CONST"), inputRow("JPLEPH")};
  // The element file of every body of the body table but the Sun (the one body
  // without INC_/NREV_/SAMP_ keywords), under the body's table name.
  for (const NbodixBody& b : NBODIX_BODIES)
    if (*b.suffix != '\0') rows.push_back(resultRow(b.name));
  for (const char* kw : {"INVARP", "PLANET", "VAREQN", "HISTOG"}) rows.push_back(resultRow(kw));
  static const FileTable table("NBODIX", {}, rows);
  return table;
}

std::set<std::string> nbodixResultsNotWritten(const NbodixOptions& o) {
  std::set<std::string> out;
  for (const NbodixBody& b : NBODIX_BODIES)
    if (*b.suffix != '\0') out.insert(b.name);
  // The element file of a listed body with NREV_ not below 0 (INISYS).
  for (int i = 0; i < o.nbody; ++i)
    if (o.nrev[i] >= 0) out.erase(o.names[i]);
  if (o.nvar == 0 && o.incvar != 1) out.insert("VAREQN");
  // The histograms: with the test body and SPC_EFFECT 1 (CONJUN).
  const bool test = std::find(o.list, o.list + o.nbody, 11) != o.list + o.nbody;
  if (!test || !KEYEXI("SPC_EFFECT") || std::atoi(firstKeyValue("SPC_EFFECT").c_str()) != 1) out.insert("HISTOG");
  return out;
}

void nbodixOptionsAndFiles(NbodixRun& run) {
  fillUnitNumbers();
  useFileTable(&nbodixFileTable());
  // The program output and message file before OPNSYS empties them, the other results
  // then (their message lands in the message file): against the constants and the
  // JPL ephemeris (read at the start and again while the planets are integrated) and
  // against each other.
  openSystemFiles(nbodixFileTable());
  checkRunFiles(RunFiles(nbodixFileTable(), {}));
  DEFCON();
  nbodixState().reset();
  adjustState().reset();
  jplState().reset();
  NbodixOptions& o = run.o;
  RDNBDX(o);
  // The options are read and checked: the results this run writes are locked and
  // emptied now, and held until the run ends.
  const RunFiles files(nbodixFileTable(), {});
  const std::set<std::string> notWritten = nbodixResultsNotWritten(o);
  // The keywords of the results this run writes are demanded with the others: each
  // result is opened only when the run reaches it, after the others are emptied.
  auto written = [&](const FileRow& row) {
    return row.use == FileUse::Result && row.keyword != "SYSOUT" && row.keyword != "SYSERR" &&
           notWritten.count(row.keyword) == 0;
  };
  checkFileKeywords(files, notWritten);
  // A result without a name ends the run here (GTFLNA), before any result is emptied.
  for (const FileRow& row : nbodixFileTable().rows()) {
    if (!written(row)) continue;
    std::string name;
    int irc = 0;
    GTFLNA(1, row.keyword, name, irc);
  }
  INICHK(o);
  claimResults(files, notWritten);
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
