// Where a fault of a file lies, written the same way by every reader.
#pragma once
#include <string>
#include <vector>

#include "units.h"

namespace tl {

// The place of a fault: each part is written when it is known.
struct FilePlace {
  std::string keyword;  // the keyword that named the file ("": the one GTFLNA or gtfile gave for FILE)
  std::string file;     // the file name ("": not written)
  long line = 0;        // the line number, from 1 (0: not written)
  std::string field;    // the field and what is wrong with it ("": not written)
  std::string text;     // the line as read ("": not written)
  bool withText = false;  // write the line text even when it is empty (an empty line)
  std::string epoch;    // the epoch of the record as text, with its time system ("": not written)
};

// The place of the line last read on UNIT: its file, the keyword that named the file,
// the line number.
FilePlace placeOnUnit(int unit);

// (keywordOfFile: units.h.)

// whereLines: the lines of PLACE, each indented by 16 blanks, in this order and layout:
//   "KEYWORD   : " keyword      (the keyword that named the file, when known)
//   "FILE NAME : " file
//   "LINE      : " line number
//   "EPOCH     : " epoch of the record
//   "FIELD     : " field
//   "LINE TEXT : " the line, without trailing blanks
std::vector<std::string> whereLines(const FilePlace& place);

// faultLines: the lines of the message of a fault in a file: an empty line, HEADLINE
// (" *** SR ROUTINE: ..."), the lines BEFORE (each indented by 16 blanks), the
// where-block of PLACE, the lines AFTER (indented alike) and an empty line.
std::vector<std::string> faultLines(const std::string& headline, const FilePlace& place,
                                    const std::vector<std::string>& before = {},
                                    const std::vector<std::string>& after = {});

// fileFault: the lines of faultLines written on LUERR.
void fileFault(const std::string& headline, const FilePlace& place, const std::vector<std::string>& before = {},
               const std::vector<std::string>& after = {});

}  // namespace tl
