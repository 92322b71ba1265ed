// Entry functions of the fuzz targets: each feeds one input (a file's bytes) to
// one reader of the programs, in process, the way a program would meet the file.
// libFuzzer calls them through fuzz_main.cpp; the replay test calls them on the
// committed corpora and reproducers with g++.
//
// Every entry works inside one scratch folder of the process (scratchDir()): the
// input is written there under a fixed name, the reader's keyword file names it
// there, and a program that writes files runs with that folder as its working
// directory and only on inputs whose file names stay inside it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tlfuzz {

// Outcome of one input: the program's exit status (0 when the reader returned)
// and everything written on the console and the message unit.
struct Outcome {
  int status = 0;
  std::string messages;
  bool skipped = false;         // the input names files outside the scratch folder
  bool inputUntouched = true;   // the input file holds the input's bytes after the run
};

// The scratch folder (created on first use, below the system's temporary folder).
const std::string& scratchDir();

Outcome keysEntry(const std::uint8_t* data, std::size_t size);      // keyword reader
Outcome diffeqEntry(const std::uint8_t* data, std::size_t size);    // DIFFEQ on its input file
Outcome gravityEntry(const std::uint8_t* data, std::size_t size);   // gravity-field file
Outcome jplEntry(const std::uint8_t* data, std::size_t size);       // JPL ephemeris
Outcome poleEntry(const std::uint8_t* data, std::size_t size);      // pole file
Outcome precorbEntry(const std::uint8_t* data, std::size_t size);   // precise orbit file (SP3, compact)
Outcome taborbitEntry(const std::uint8_t* data, std::size_t size);  // tabular orbit file
Outcome stationsEntry(const std::uint8_t* data, std::size_t size);  // station coordinates (GETSTA)
Outcome observationsEntry(const std::uint8_t* data, std::size_t size);  // FITKEP's observation records
Outcome etutEntry(const std::uint8_t* data, std::size_t size);          // FITKEP's ET-UT table (ETUTF)
Outcome satinfoEntry(const std::uint8_t* data, std::size_t size);   // satellite information
Outcome attitudeEntry(const std::uint8_t* data, std::size_t size);  // attitude file
Outcome tidesEntry(const std::uint8_t* data, std::size_t size);     // ocean-tide file
Outcome fmtEntry(const std::uint8_t* data, std::size_t size);       // record layouts and number fields
Outcome accelerometerEntry(const std::uint8_t* data, std::size_t size);  // accelerometer file (READACC)
Outcome lowdynoptsEntry(const std::uint8_t* data, std::size_t size);     // LOWDYN's input file (RDLDYX)
Outcome fitkepoptsEntry(const std::uint8_t* data, std::size_t size);     // FITKEP's input file (RDFTKX)
Outcome nbodixoptsEntry(const std::uint8_t* data, std::size_t size);     // NBODIX's input file (RDNBDX)
// LOWDYN's angle observations and a-priori elements (OBSREA): the observation
// file, then, after a line "#ELEAPR", the a-priori elements file.
Outcome angleobsEntry(const std::uint8_t* data, std::size_t size);

}  // namespace tlfuzz
