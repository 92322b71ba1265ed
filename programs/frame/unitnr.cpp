#include "unitnr.h"

namespace tl {

UnitNumbers UNITNR;

void fillUnitNumbers() { UNITNR = UnitNumbers(); }

}  // namespace tl
