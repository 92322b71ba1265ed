// Keyword writer and the exit routine's write-back of the return code.
#pragma once
#include <string>
#include <vector>

#include "keys.h"

namespace tl {

// writeKey: rewrites the value lines of the given keywords in the keyword file
// FILENAME and leaves everything else as it was; keywords not yet in the file are
// added after the keyword section, before the first panel.  QUOTEFLAG 1 puts
// double quotes around every rewritten value, any other value only where they are
// missing.  STATUS 0 = written, 2 = the file could not be read or written (it is
// then unchanged).  The new content goes to a temporary file in the same folder
// that then replaces the file, so an interrupted run never leaves it truncated.
void writeKey(const std::string& fileName, const std::vector<t_key>& keys, int quoteFlag, int& status);

// Saved state of the write-back: when RUNPGM holds "TASKHOP " the exit routine
// writes its return code as TASKHOP_IRCODE into the write-back file.
struct WriteBackState {
  std::string RUNPGM;    // 8 characters, blank by default
  std::string fileName;  // the file the return code goes to
};
const WriteBackState& writeBackState();

// Sets RUNPGM and the write-back file (the auxiliary program's start-up does this).
void setWriteBack(const std::string& runpgm, const std::string& fileName);
// Back to the blank default (no write-back).
void resetWriteBack();

}  // namespace tl
