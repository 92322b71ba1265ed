// File names by keyword, named-reference expansion and file opening.
#pragma once
#include <string>
#include <vector>

#include "units.h"

namespace tl {

// GTFLNA: NAME := first value of KEYWORD, its named references expanded (an unresolved
// reference stays for OPNFIL to report); IRC 0 when a non-blank name was found, else 1.
// FLAG 1 (required): a missing or blank name writes " *** SR GTFLNA: File name not
// found or blank" and ends the run with return code 2.  A name is never cut: one that
// does not fit (checkFileNameFits) ends the run, whatever FLAG is.
void GTFLNA(int flag, const std::string& keyword, std::string& name, int& irc);

// The one rule for the length of a file name, of every file keyword: VALUE (a value
// of KEYWORD as READKEYS gives it, whole: the reader refuses a value beyond column 255
// of its line), its named references expanded, is no longer than longestFileName()
// (runfiles.h).  Otherwise " *** SR ROUTINE: File name too long" with the keyword, the
// name and the maximum on LUERR, and EXITRC(2).
void checkFileNameFits(const std::string& keyword, const std::string& value, const std::string& routine);

// The file keywords whose names GTFLNA and gtfile have given in this process, each
// with the name (named references expanded), in the order of the first request.  With
// the environment variable TL_FILE_KEYWORDS set to a file name, the list is written
// there when the process ends, one "keyword  name" a line.
// (FileKeywordUse and fileKeywordsUsed: units.h.)
void recordFileKeyword(const std::string& keyword, const std::string& name);

// RPLENVAR: expands ${NAME} references in TEXT from the input file's ENVIRONMENT keyword
// (and from nothing else: not from the process environment).
void RPLENVAR(int mode, std::string& text);
// The references of TEXT that RPLENVAR leaves as they stand: "$B" or "${FOO}" whose name
// is not under ENVIRONMENT (or without ENVIRONMENT), "${FOO" without its brace; each as
// written, in the order of the text.
std::vector<std::string> unresolvedReferences(const std::string& text);

// OPNFIL: opens NAME (references expanded) on UNIT with the status word
// ("UNKNOWN", "OLD", "SCRATCH", "NEW" = "UNKNOWN"), form word ("FORMATTED",
// "UNFORMATTED", "BINARY" = "UNFORMATTED") and action word ("READONLY" or
// blank).  IOSTAT 0 on success; does not report failures itself.  A file opened
// for writing (status "UNKNOWN", "NEW" or blank without "READONLY") is a result file:
// it is locked against other runs (IOS_LOCKED when another run holds it) and emptied
// at once; one that cannot be opened for writing fails (no read-only fallback).
void OPNFIL(int unit, const std::string& name, const std::string& status, const std::string& form,
            const std::string& action, const std::string& spare, int& iostat);

// A file opened for writing (status "UNKNOWN", "NEW" or blank without "READONLY") that
// is the run's input file or is held by another unit is refused, compared by
// identity (links and other spellings count): " *** SR OPNFIL: OUTPUT FILE IS
// THE INPUT FILE OR A FILE IN USE" with the name and units on LUERR, then
// EXITRC(2).  Every program gets this for every file it writes.

// sameFile: A and B name the same file (by identity when both exist, else by
// their normalised paths); false when either is blank.
bool sameFile(const std::string& a, const std::string& b);

// OPNFIL without the expansion of named references: opens the input file itself,
// whose name comes from the command line and is taken as it stands.
void openFileUnexpanded(int unit, const std::string& name, const std::string& status,
                        const std::string& form, const std::string& action, int& iostat);

// inqFile by unit: the file connected to UNIT ("" when none) and whether it is connected.
struct UnitInquiry {
  bool exists = true;   // every unit number exists
  bool open = false;    // a file is connected
  std::string name;     // the connected file's name
};
UnitInquiry inqFile(int unit);

// inqFile by name: NAME (references expanded, mode 2) exists / is connected / on which unit.
struct FileInquiry {
  bool exists = false;
  bool open = false;
  int unit = -1;        // the unit holding the file, -1 when none
};
FileInquiry inqFile(const std::string& name);

// Saved state of RPLENVAR: the ENVIRONMENT table, read at the first dollar sign of a run.
struct EnvironmentTable {
  bool read = false;
  std::vector<std::string> values;  // ENVIRONMENT value lines as READKEYS returns them
};
EnvironmentTable& environmentTable();
void resetEnvironmentTable();

// OPNERR: nothing for IOSTAT 0; otherwise " *** SR OPNERR: OPEN FAILED" with the
// detail lines on LFNERR (0 = console) and EXITRC(2).  After the unit, the keyword
// that named the file ("KEYWORD   : ", when GTFLNA or gtfile gave the name) and the
// reason in words ("REASON    : No such file or directory", "Is a directory", ...; for
// a result file that another run is writing "FILE IN USE BY ANOTHER RUN").
void OPNERR(int lfnerr, int unit, int iostat, const std::string& name, const std::string& routine);

}  // namespace tl
