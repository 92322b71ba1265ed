// Entry of the fuzz target of the menu's input-file reader and writer: the input
// is read as an input file, written back, and the written file read and written
// again; the input file itself must stay untouched.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tlfuzz {

struct MenuOutcome {
  bool inputUntouched = true;
  std::string messages;  // messages of the menu, one per line
};

MenuOutcome menuEntry(const std::uint8_t* data, std::size_t size);

}  // namespace tlfuzz
