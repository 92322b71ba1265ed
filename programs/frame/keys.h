// Command line and keyword reader of the computation programs.
//
// Texts: the library's fixed-length blank-padded texts are std::string values
// without their trailing blanks, cut to the length the routine gives (names 32,
// lines and values 255); "a blank value" is the empty string.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tl {

// The longest line of the input file the keyword reader takes, and so the longest
// value (a file name included) and the longest text a named reference expands to.
constexpr std::size_t KEY_LINE_LENGTH = 255;

// One keyword as the programs hold it: name (at most 32 characters) and values
// (at most 255 characters each), in file order.
struct t_key {
  std::string name;
  std::vector<std::string> value;
  std::vector<char> longValue;  // 1: the value went on beyond column 255 and was cut
};

// Saved state of the keyword reader: the current input file and its keywords.
struct KeyReaderState {
  std::string inputFile;     // name of the file last read
  std::vector<t_key> keys;   // one element per keyword line, in file order
  bool firstCall = true;     // the input file has not been read yet
  // Every keyword READKEYS has been asked for (not the input file name, "*" or the
  // reader's own keywords), in the order of the first request: what a reader read.
  // With the environment variable TL_KEYS_ASKED set to a file name, the list is
  // written to that file when the process ends, one keyword a line.
  std::vector<std::string> asked;
  // Keywords READKEYS reported missing (and file keywords a run needs that the input
  // file does not hold, noteMissingKeyword), in the order of the first report.
  std::vector<std::string> missing;
  // Keywords every run may do without (optional by design): never refused by CKKEYS.
  std::vector<std::string> mayBeAbsent = {"SYSINP", "SYSOUT", "SYSERR", "ERRMRG", "SYSODEF", "ENVIRONMENT",
                                          "DUMMY_KEY"};
  // Set once the run's results are claimed: from then on a missing keyword ends the
  // run at once.
  bool strict = false;
};
KeyReaderState& keyReaderState();

// Remembers the process's command-line arguments (called by each program's main()).
void setCommandLine(int argc, const char* const* argv);
void setCommandLine(const std::vector<std::string>& arguments);  // arguments after the program path

// CMDLIN: the arguments joined with single blanks, left-adjusted (the input file name).
void CMDLIN(std::string& text);

// RDLINE: next significant line (at most 255 characters) of UNIT: blank lines and
// lines whose first character is '#', '!' or '*' are skipped; OPTION 1
// left-adjusts first.  "EOF" at the end of the file or on a read error.
std::string RDLINE(int unit, int option);

// READKEYS: values of KEYWORD from the input file (read and cached on the first
// call, or anew when FILENAME is given).  IRC 0 when found, 1 otherwise (one
// blank value and the not-found message, except for SYSINP and DUMMY_KEY).
// A blank keyword gives the input file name, "*" the names of all keywords.
void READKEYS(const std::string& keyword, std::vector<std::string>& keyValue, int& irc,
              const std::string* fileName = nullptr);

// True when value INDEX (0-based) of KEYWORD (its last occurrence) went on beyond the
// 255 characters of a line and was cut by READKEYS.  Reads nothing: false before the
// input file has been read.
bool keyValueCut(const std::string& keyword, std::size_t index = 0);

// KEYEXI: true when KEYWORD is in the input file.
bool KEYEXI(const std::string& keyword);

// The first value of KEYWORD (its last occurrence) as READKEYS gives it: quotes and
// framing '#' removed, no trailing blanks; blank when the keyword is missing or has
// no value (a negative count).  Without IRC a missing keyword is passed over
// silently, and the keyword is only looked at (not listed as asked for); with IRC it
// is READKEYS' not-found message and IRC 1 (0 when found).
std::string firstKeyValue(const std::string& keyword);
std::string firstKeyValue(const std::string& keyword, int& irc);

// Every keyword a run reads must be in its input file: a run cannot take a value the
// user did not give.  READKEYS notes each keyword it reports missing; CKKEYS ends the
// run (EXITRC(2), exit status 1) when any of them is one the run needs, with one
// report on LUERR after READKEYS' own:
//   " *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE" (or "KEYWORDS MISSING ..."),
//   then 16 blanks and "KEYWORD   : " with each keyword, "INPUT FILE: " with the input
//   file, and "THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED" (after the
//   results are claimed: "THE RUN ENDS; ITS RESULT FILES HOLD NOTHING OF AN EARLIER RUN").
// The option checks of each program call it once the options are read, and the claim
// of the results (claimResults, runfiles.h) once more.  Keywords optional by design
// (the system files and ENVIRONMENT) are never refused.
void CKKEYS();
// Notes KEYWORD as missing (a file keyword the run needs that the file does not hold),
// without a message of its own: CKKEYS names it.
void noteMissingKeyword(const std::string& keyword);
// From now on (the results are claimed) a missing keyword that the run needs ends the
// run at once, after READKEYS' message.
void refuseMissingKeywordsAtOnce();

// Forgets the cached input file (start of a new in-process run).
void resetKeyReader();

}  // namespace tl
