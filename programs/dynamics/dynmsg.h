// Message output of the dynamics routines: the records of a layout, each on UNIT.
#pragma once
#include <string_view>

#include "fmt.h"
#include "units.h"

namespace tl {

inline void writeMessage(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(unit, record);
}

}  // namespace tl
