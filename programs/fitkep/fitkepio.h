// Console and listing helpers of FITKEP: free-format lines, lines for both the
// program output and the console, and the answers read from the keyboard.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "fmt.h"

namespace tl {

// A free-format line on UNIT: one blank, then TEXT ("" for an empty line).
void fitkepFree(int unit, const std::string& text);

// The free-format line of TEXT on the program output and then on the console (once
// when the program output is the console).
void fitkepBothFree(const std::string& text);

// Writes the records of LAYOUT on the program output and then on the console
// (once when the program output is the console).
void fitkepBoth(std::string_view layout, const fmt::Values& values = {});
void fitkepBothLine(const std::string& line);

// The message unit, the program output and the console, each once (a warning that
// the user must see wherever the run's text goes).
std::vector<int> fitkepMessageUnits();

// Writes the records of LAYOUT on UNIT.
void fitkepWrite(int unit, std::string_view layout, const fmt::Values& values = {});

// One line from the keyboard (unit LUINP); false at the end of the input.  A typed
// line longer than the longest record (1024 characters) is passed over whole with
// the console line of fitkepTooLongAnswer, and the next line is read in its place.
bool fitkepReadLine(std::string& line);
std::string fitkepTooLongAnswer();

// A one-character answer of one keyboard line: its first non-blank character, blank
// for an empty line (so that an empty answer is "no" to every yes/no question).
// False at the end of the input.
bool fitkepReadAnswer(char& answer);

// One whole number on one keyboard line, asked with PROMPT (a free-format console
// line) until the line holds that number alone (blanks around it) and it lies in
// LO..HI; any other answer (an empty line, "abc", "1 x", "2.5", a number outside)
// writes " ANSWER NOT READ: ..." on the console and the question is asked again.
// False at the end of the input.
bool fitkepAskNumber(const std::string& prompt, int lo, int hi, int& value);

// One character with the edit descriptor (A1): the first character of the next
// keyboard line, blank for an empty line.  False at the end of the input.
bool fitkepReadCharA1(char& answer);

// N numbers in free format (list-directed): items are taken from as many keyboard
// lines as needed (empty lines give none) until N are read or a slash ends the
// reading.  VALUES holds the current values on entry (0 for those it lacks): a null
// item (nothing between two commas) or a value after the slash leaves its value as it
// was.  INTEGERS:
// every item must be a whole number.  False at the end of the input or when an item
// is not a number of the kind asked for (STATUS: -1 end, 1 not a number).
bool fitkepReadNumbers(int n, std::vector<double>& values, int& status, bool integers = false);

// The report of a failed keyboard read: an empty line, the error line of ROUTINE
// ("PGM FITKEP" or "SR BNDCORD") with the subroutine word, and the status (I5),
// on the program output and then the console.
void fitkepReadFailure(const std::string& who, const std::string& word, int status);

}  // namespace tl
