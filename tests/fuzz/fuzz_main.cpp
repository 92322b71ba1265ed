// libFuzzer target: TL_FUZZ_ENTRY names the entry function (fuzzentries.h,
// menuentry.h) that this executable feeds.
#include <cstdlib>

#include "fuzzentries.h"
#ifdef TL_FUZZ_MENU
#include "menuentry.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef TL_FUZZ_MENU
  // The input file must survive reading and writing back.
  if (!tlfuzz::menuEntry(data, size).inputUntouched) std::abort();
#else
  tlfuzz::TL_FUZZ_ENTRY(data, size);
#endif
  return 0;
}
