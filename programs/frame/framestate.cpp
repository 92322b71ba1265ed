#include "framestate.h"

#include "files.h"
#include "keys.h"
#include "runfiles.h"
#include "unitnr.h"
#include "units.h"
#include "writekey.h"

namespace tl {

void resetFrameState() {
  FileUnits::instance().reset();
  resetKeyReader();
  resetEnvironmentTable();
  fillUnitNumbers();
  resetWriteBack();
  useFileTable(nullptr);
  fileKeywordsUsed().clear();
}

}  // namespace tl
