// The pieces SETNOR's normal equations and its result listings share: the element of
// a packed symmetric matrix, the kinds of a parameter and a record on a unit.
#pragma once
#include <string_view>
#include <vector>

#include "fmt.h"
#include "numutil.h"
#include "setnor.h"
#include "units.h"

namespace tl::setnorparts {

constexpr double PI = 3.141592653589793;

// Element (i, k), 1-based, of a packed symmetric matrix.
inline double& P(std::vector<double>& a, int i, int k) {
  return a[packedIndex(static_cast<std::size_t>(i), static_cast<std::size_t>(k))];
}
inline double P(const std::vector<double>& a, int i, int k) {
  return a[packedIndex(static_cast<std::size_t>(i), static_cast<std::size_t>(k))];
}
// Number of elements of a packed symmetric matrix of order N.
inline std::size_t packedSize(int n) { return static_cast<std::size_t>(n) * (n + 1) / 2; }

// The records of LAYOUT with VALUES on UNIT.
inline void put(int unit, std::string_view layout, const fmt::Values& values = {}) {
  for (const auto& record : fmt::writeRecords(layout, values)) writeLine(unit, record);
}

// A stochastic pulse (class 3, types 101 to 103: R, S, W).
inline bool isPulse(const ParDesc& d) { return d[0] == 3 && d[3] >= 101 && d[3] <= 103; }
// A gravity-field coefficient (class 3, type 16 cosine or 17 sine term).
inline bool isCoefficient(const ParDesc& d) { return d[0] == 3 && (d[3] == 16 || d[3] == 17); }

}  // namespace tl::setnorparts
