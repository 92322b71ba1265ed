// The files of LOWDYN: the keywords of its file table, the tags of the rows a run
// reads or writes, and the orbit files an orbit determination writes on request.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "rdldyx.h"
#include "runfiles.h"

namespace tl {

// The file keywords of LOWDYN, and the tags of the rows a run with the options O reads
// or writes.
const FileTable& lowdynFileTable();
std::set<std::string> lowdynFileTags(const LowdynOptions& o);

// The tag of the observations of a run (EPHORB, TABSP3 and SATTYP codes): ANGLES
// (EPHORB 3), PRECISE (TABSP3 1), TABULAR_LEO (TABSP3 2, SATTYP 2), TABULAR (TABSP3 2,
// any other SATTYP) or PPD; "" in the ephemeris mode (EPHORB 1).
std::string lowdynObservationTag(int ephorb, int tabsp3, int sattyp);
// The keyword of the observation files of a run: PREFIL, TABFIL, TABFILL, PPDFIL or
// OBSFIL by its observation tag (lowdynObservationTag); "" in the ephemeris mode.
std::string lowdynObservationKeyword(int ephorb, int tabsp3, int sattyp);

// The orbit files an orbit determination writes on request: the switch that asks for
// one (its keyword, also the tag of the file's row in the file table), its value in
// the options and what the file holds.
struct OrbitFileSwitch {
  const char* keyword;
  int LowdynOptions::*on;
  const char* what;
};
const std::vector<OrbitFileSwitch>& orbitFileSwitches();
// The result keyword of the file the switch SWITCHKEY asks for: the row of the file
// table tagged with it.
std::string orbitFileOfSwitch(const std::string& switchKey);

}  // namespace tl
