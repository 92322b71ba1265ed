// Formatted records of LOWDYN's listings and messages.
#pragma once
#include "fmt.h"
#include "units.h"

namespace tl {

// The VALUES written with the Fortran LAYOUT on the unit LU, one line per record.
inline void put(int lu, const char* layout, const fmt::Values& values) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(lu, record);
}

}  // namespace tl
