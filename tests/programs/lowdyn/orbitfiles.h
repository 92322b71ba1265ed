// Helpers of the LOWDYN output tests: text lines and numbers of a result file, the
// precise orbit file read back with the project's reader and compared with RTKLIB's
// reading, and the model state reset between runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exitrc.h"
#include "units.h"
#include "pole.h"
#include "precnut.h"
#include "rdpre.h"
#include "refsys.h"
#include "rtklib_sp3.h"
#include "sunmoon.h"
#include "wtstdo.h"

namespace ldytest {

inline std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream f(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(f, l);) out.push_back(l);
  return out;
}

// Blank-separated numbers of a line (D exponents accepted).
inline std::vector<double> numbers(const std::string& line) {
  std::istringstream s(line);
  std::vector<double> v;
  for (std::string w; s >> w;) {
    for (char& c : w)
      if (c == 'D') c = 'E';
    v.push_back(std::stod(w));
  }
  return v;
}

// The records of the unformatted file NAME (the standard orbit), read on UNIT.
inline std::vector<std::vector<char>> unformattedRecords(const std::string& name, int unit = 993) {
  std::vector<std::vector<char>> out;
  tl::OpenSpec spec;
  spec.status = "OLD";
  spec.form = tl::UnitForm::Unformatted;
  EXPECT_EQ(0, tl::FileUnits::instance().open(unit, name, spec)) << name;
  for (std::vector<char> r; tl::FileUnits::instance().readRecord(unit, r);) out.push_back(r);
  tl::closeUnit(unit);
  return out;
}
// Real K (64-bit) and integer K (32-bit) of an unformatted record.
inline double realAt(const std::vector<char>& r, std::size_t k) {
  double v = 0;
  if (8 * (k + 1) <= r.size()) std::memcpy(&v, r.data() + 8 * k, 8);
  return v;
}
inline int intAt(const std::vector<char>& r, std::size_t k) {
  int v = 0;
  if (4 * (k + 1) <= r.size()) std::memcpy(&v, r.data() + 4 * k, 4);
  return v;
}

// Saved state of the models a LOWDYN run uses, back to the start of a run.
inline void resetModels() {
  tl::poleState().reset();
  tl::precnutState().reset();
  tl::sunMoonState().reset();
  tl::wtstdoState().reset();
  tl::REFSYS = 2;
}

// The whole precise orbit file NAME through RDPREH/RDPREI; false when the run ended.
inline bool readPrecise(const std::string& name, tl::PreciseOrbitHeader& hdr,
                        std::vector<tl::PreciseOrbitEpoch>& epochs) {
  return tl::runProgram([&] {
           tl::RDPREH(name, 994, hdr);
           for (;;) {
             tl::PreciseOrbitEpoch e;
             int eof = 0;
             tl::RDPREI(994, hdr.ifrmat, 0, hdr.nsat, hdr.satnum.data(), e, eof);
             if (eof) break;
             epochs.push_back(e);
           }
         }) == 0;
}

// RTKLIB reads the file NAME with the same epochs (FIRST, SPACING s) and positions
// of every (GPS-numbered) satellite as EPOCHS (nothing without RTKLIB).
inline void expectRtklibReadsTheSame(const std::string& name, const tl::PreciseOrbitHeader& hdr,
                                     const std::vector<tl::PreciseOrbitEpoch>& epochs, std::time_t first,
                                     std::time_t spacing) {
#ifdef TL_HAVE_RTKLIB
  auto nav = rtksp3::read(name);
  ASSERT_EQ(static_cast<int>(epochs.size()), nav->epochs());
  const rtksp3::Records recs = rtksp3::records(*nav, first, spacing);
  ASSERT_NE(nullptr, recs.p);
  ASSERT_GT(recs.stride, 0u);
  for (int i = 0; i < hdr.nsat; ++i) {
    const int sat = satno(rtksp3::SYS_GPS, hdr.satnum[static_cast<std::size_t>(i)] % 100);
    for (std::size_t k = 0; k < epochs.size(); ++k) {
      EXPECT_EQ(first + spacing * static_cast<std::time_t>(k), recs.time(static_cast<int>(k)));
      const auto p = recs.pos(static_cast<int>(k), sat);
      for (int j = 0; j < 3; ++j) EXPECT_EQ(epochs[k].pos[static_cast<std::size_t>(i)][j], p[j]) << k << " " << i;
    }
  }
  std::free(recs.p);
#else
  (void)name, (void)hdr, (void)epochs, (void)first, (void)spacing;
#endif
}

}  // namespace ldytest
