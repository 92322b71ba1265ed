#include "adjust.h"

#include <cmath>

#include "exitrc.h"
#include "fmt.h"
#include "unitnr.h"
#include "units.h"

namespace tl {

AdjustState& adjustState() {
  static AdjustState state;
  return state;
}

namespace {

[[noreturn]] void tooSmall() {
  for (const auto& r : fmt::writeRecords("(//' SR ADJUST: MAXPLA TOO SMALL (',I5,')'//)", {AdjustState::MAXPLA}))
    writeLine(UNITNR.LUERR, r);
  EXITRC(2);
}

}  // namespace

void ADJUST(int IOBJ, int NOBJ, double ELE[6]) {
  AdjustState& st = adjustState();
  if (st.first) {
    st.first = false;
    st.twoPi = 2.0 * 4.0 * std::atan(1.0);
    if (NOBJ > AdjustState::MAXPLA) tooSmall();
    for (auto& set : st.previous)
      for (double& x : set) x = -777.0;
  }
  if (IOBJ < 1 || IOBJ > AdjustState::MAXPLA) tooSmall();
  double* prev = st.previous[IOBJ - 1];
  if (prev[0] == -777.0) {
    for (int k = 3; k < 6; ++k) ELE[k] = std::fmod(ELE[k], st.twoPi);
  } else {
    for (int k = 3; k < 6; ++k) ELE[k] += st.twoPi * std::round((prev[k] - ELE[k]) / st.twoPi);
  }
  for (int k = 0; k < 6; ++k) prev[k] = ELE[k];
}

}  // namespace tl
