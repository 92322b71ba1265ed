// Internal helpers of the Earth-orientation, ephemeris and Sun/Moon routines:
// the message block convention and epoch texts for messages.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

namespace tl::m2 {

// Writes one message block on LUERR: an empty line, the lines, an empty line.
void message(std::initializer_list<std::string> lines);
void message(const std::vector<std::string>& lines);

// Detail-line indentation of the messages (16 blanks).
inline const std::string& indent16() {
  static const std::string s(16, ' ');
  return s;
}

// One epoch (MJD) as the 19-character date-and-time text of the messages,
// "YYYY-MM-DD hh:mm:ss" (a year of four digits: the epochs of the tables span
// centuries); two epochs as one 40-character text.
std::string epochText(double t);
std::string epochText(double t1, double t2);

// A fixed-column number through the record formatter, e.g. field("(F10.0)", x).
std::string field(const char* layout, double value);
std::string field(const char* layout, int value);

}  // namespace tl::m2
