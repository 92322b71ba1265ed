// The refusal of a LOWDYN run on option values that do not fit together or do not
// fit the data, and the number texts of its messages.
#pragma once
#include <string>
#include <vector>

#include "arctables.h"

namespace tl::ldyrefusal {

// Grid of the Sun/Moon table of an arc (hours), and the days the table reaches past
// the arc's end (buildArcTables), which the table's size counts: the standard
// orbit's last interval, which may reach past the arc's end by half an interval
// (less than 0.14 days), lies inside them.
constexpr double TABLE_STEP = 0.5;
constexpr double TABLE_EXTRA = ARC_TABLE_REACH;

// Period (s) of an orbit of semi-major axis A (m) about the Earth's GM.
double periodSeconds(double a);

// X with DECIMALS decimals.
std::string number(double x, int decimals);

// A value of the tabulation interval or arc length the way the messages print it:
// rounded towards the side that fits.
std::string downTo(double x, int decimals);

// The refusal in the layout of the option checks: the keyword to change, its value,
// the reason (one line each) and the limit; the run ends before anything is
// computed or written (EXITRC(2)).
[[noreturn]] void refuse(const std::string& keyword, const std::vector<std::string>& reason,
                         const std::string& limitLabel, const std::string& limit);

}  // namespace tl::ldyrefusal
