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
  long line = 0;  // line number of the keyword line in the input file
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
  // Keywords given more than once whose warning has been written (once a keyword).
  std::vector<std::string> repeatedWarned;
  bool onlyLooking = false;  // firstKeyValue without a status: a look, no warning
  // Keywords every run may do without (optional by design): never refused by CKKEYS.
  std::vector<std::string> mayBeAbsent = {"SYSINP", "SYSOUT", "SYSERR", "ERRMRG", "SYSODEF", "ENVIRONMENT",
                                          "DUMMY_KEY"};
  // Set once the run's results are claimed: from then on a missing keyword ends the
  // run at once.
  bool strict = false;
  // While the program opens its system files (openSystemFiles, sysfiles.h): a fault of
  // the input file is told on the console at once and held back until the program
  // output and message file are open, so that they say why the run ended
  // (raiseReaderRefusal).  The keyword at fault then gives blank values.
  bool deferRefusals = false;
  std::vector<std::string> refusal;  // the report of the fault held back; empty: none
  long refusalSize = -1;             // >= 0: a value list of that size cannot be made (ALCERR)
};
KeyReaderState& keyReaderState();

// Remembers the process's command-line arguments (called by each program's main()).
void setCommandLine(int argc, const char* const* argv);
void setCommandLine(const std::vector<std::string>& arguments);  // arguments after the program path

// CMDLIN: the arguments joined with single blanks, left-adjusted (the input file name).
void CMDLIN(std::string& text);

// RDLINE: next significant line (at most 255 characters) of UNIT: lines of white space
// only (blanks, tabs) and lines whose first character is '#', '!' or '*' are skipped;
// OPTION 1 left-adjusts first, past blanks and tabs, so that a comment indented by
// either is skipped.  A UTF-8 byte-order mark before the first line is no part of it.
// "EOF" at the end of the file or on a read error.
std::string RDLINE(int unit, int option);

// READKEYS: values of KEYWORD from the input file (read and cached on the first
// call, or anew when FILENAME is given).  IRC 0 when found, 1 otherwise (one
// blank value and the not-found message, except for SYSINP and DUMMY_KEY).
// A blank keyword gives the input file name, "*" the names of all keywords.
// A keyword given in several blocks gives the values of its last block; the first
// request of such a keyword writes a warning on LUERR naming the keyword, the input
// file and the line of every block (" ### SR READKEYS: Keyword ... given 2 times");
// firstKeyValue without a status only looks and says nothing.
// A value is never taken cut or half: a line that cannot be decoded, a value whose
// quote its line does not close, a value that goes on beyond column 255 of its line
// and a block cut short by the end of the file end the run (EXITRC(2)) with
// " *** SR READKEYS: " and the fault, the keyword, the input file and the line with its
// number (the Part's own "*** SR READKEYS: Error decoding keyword line" for the first).
void READKEYS(const std::string& keyword, std::vector<std::string>& keyValue, int& irc,
              const std::string* fileName = nullptr);

// The fault of the input file held back while the system files were opened (deferRefusals):
// its report on LUERR (unless that is the console, which has it already), then the end
// of the run.  Nothing when there is none.  Stops the holding back.
void raiseReaderRefusal();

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
