// File units of the computation programs.
//
// A unit number (5, 6, 10..999) is connected to a file by openUnit() and
// disconnected by closeUnit().  Units 5 and 6 are the console input and output
// until a file is connected to them.  Formatted units hold text records (lines,
// written with '\n', read with a trailing '\r' removed); unformatted units hold
// length-prefixed records; a direct-access unit reads fixed-length records by
// number.  The table is one visible object, FileUnits::instance().
//
// Every write and close goes through this table and is checked: the first one that
// fails (a full disk, the file-size limit, a file open only for reading) is reported
// on the message unit (" *** SR WRTERR: WRITE FAILED" with the file, the unit and the
// reason; on the standard error stream when the message unit is the failing one) and
// ends the run with return code 2 (the console excepted: see setConsoleEssential).
// A result file (OpenSpec::output) is claimed when
// it is opened: an advisory lock keeps a second run from writing it until this run
// ends, and it is emptied at once, so that no earlier result survives beside the new
// program output.
#pragma once
#include <cstddef>
#include <cstdio>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tl {

enum class UnitForm { Formatted, Unformatted };

// Longest text record a formatted unit reads: the longest record of the package's
// formats is a keyword line (a 32-character name, its count and a quoted value of
// 255 characters, about 300 characters); the published tables it reads (EOP, series)
// stay under 250.  A longer line is no record of any of them (a binary file, /dev/zero):
// readLine ends the run with " *** SR RDREC: RECORD TOO LONG, NOT A FILE OF THIS
// LAYOUT", the file name, the line number and this maximum (return code 2).
constexpr std::size_t MAX_RECORD_LENGTH = 1024;

// How a unit is opened: status "OLD" (must exist), "UNKNOWN" (create when
// absent) or "SCRATCH" (temporary, deleted on closing); read-only; direct access
// with a record length in bytes.
struct OpenSpec {
  std::string status = "UNKNOWN";
  UnitForm form = UnitForm::Formatted;
  bool readonly = false;
  bool direct = false;
  std::size_t recl = 0;
  // A file the run writes (status "UNKNOWN" without "READONLY"): locked against other
  // runs and emptied at opening.  Devices (/dev/null, /dev/full) are neither.
  bool output = false;
};

// I/O status codes returned by the unit routines (Fortran IOSTAT style).
// IOS_LOCKED: a result file that another run is writing.
enum : int { IOS_OK = 0, IOS_EOF = -1, IOS_NOFILE = 2, IOS_LOCKED = 11, IOS_OPEN = 29, IOS_READ = 5010 };

class FileUnits {
 public:
  static FileUnits& instance();

  // Connects NAME to UNIT (a connected unit is closed first). Returns 0 or an iostat.
  int open(int unit, const std::string& name, const OpenSpec& spec);
  // Disconnects UNIT; deletes its file when asked (scratch files always; only regular
  // files are ever deleted).  A failed close (data that cannot be written out) ends the run.
  void close(int unit, bool deleteFile = false);
  // The same without ending the run: false when the close failed (lastError() tells why).
  bool tryClose(int unit, bool deleteFile = false);
  bool isOpen(int unit) const;
  // False when a write or read on UNIT has failed (a full disk, for example).
  bool good(int unit) const;
  std::string fileName(int unit) const;      // "" when not connected
  int unitOfFile(const std::string& name) const;  // unit holding that file, or -1
  std::vector<int> openUnits() const;
  void rewind(int unit);
  // Closes every connected unit in [first, last], the message unit last; a failed close
  // is reported and the others are closed all the same.  False when one failed.
  bool closeRange(int first, int last);
  // Gives up the claims (locks) of the files written in this run: the run has ended.
  void releaseClaims();
  // Claims the result files PATHS for this run, all of them or none: each is locked
  // against other runs, and only when every lock is taken are they emptied (a file this
  // run has claimed before keeps its lock and its content; devices are passed over).
  // Returns -1 when all are claimed; else the index of the first file that cannot be
  // claimed, with IOS set (IOS_LOCKED: another run holds it; lastError() tells other
  // reasons): then nothing has been emptied, the locks just taken are given up and the
  // files this call made are removed again.
  int claimAll(const std::vector<std::string>& paths, int& ios);
  // True when PATH is a file this run has claimed.
  bool claimed(const std::string& path) const;
  // System error number of the last failed open, write or close (0 when unknown).
  int lastError() const { return lastError_; }

  // Formatted records.  writeLine on an unconnected unit other than 5/6 writes
  // to the file "fort.<unit>" like a Fortran run-time would.  A failed write ends the
  // run; tryWriteLine returns false instead (lastError() tells why).
  void writeLine(int unit, const std::string& record);
  bool tryWriteLine(int unit, const std::string& record);
  // Next text record (a trailing '\r' removed); false at end of file or on error.  A
  // record longer than MAX_RECORD_LENGTH ends the run (see there).
  bool readLine(int unit, std::string& record);
  // One answer line from the keyboard (unit 5 not connected to a file): a line
  // longer than MAX_RECORD_LENGTH is passed over whole and comes back empty with
  // TOOLONG set, so that the question can say so and ask again instead of ending the
  // run.  Unit 5 connected to a file: readLine.
  bool readAnswerLine(std::string& record, bool& tooLong);
  // Records read from UNIT since its file was opened or rewound (the console: from the
  // start of the run); the line number of the last record read.
  long lineNumber(int unit) const;
  // True when the last record read from UNIT ended with its file instead of a line end
  // (a file cut inside its last record).  Read from the stream already open, so that a
  // pipe or device is never opened a second time.
  bool lastRecordUnended(int unit) const;
  void backspace(int unit);                      // re-reads the last record read

  // Unformatted sequential records.
  void writeRecord(int unit, const void* data, std::size_t size);
  bool readRecord(int unit, std::vector<char>& data);
  // Direct access: record RECNO (1-based) of the unit's record length.
  bool readDirect(int unit, long recno, void* data);

  // A console (unit 6 not connected to a file) that cannot be written: by default the
  // loss is reported once on the message unit (" ### SR WRTERR: WRITE FAILED" ... "THE
  // CONSOLE OUTPUT IS LOST; THE RUN GOES ON"; on the standard error stream when the
  // message unit is the console) and later console writes are dropped: the result
  // files are complete without it.  Essential (a dialogue held on the console): the
  // failed write is reported and ends the run like any other.
  void setConsoleEssential(bool essential) { consoleEssential_ = essential; }
  bool consoleLost() const { return consoleLost_; }

  // Console streams of units 5 and 6 (tests redirect them).
  // Every console line goes through writeLine(6, ...), so that a lost console is noted.
  void setConsole(std::istream* in, std::ostream* out);

  // Closes every unit and restores the console (start of a program run).
  void reset();

 private:
  struct Unit;
  struct Claim;
  FileUnits();
  Unit* find(int unit);
  int claim(const std::string& path);
  bool startWriting(Unit& u);
  bool disconnect(int unit, bool deleteFile, std::string& name);
  [[noreturn]] void failed(int unit, std::string name, const char* action);
  [[noreturn]] void recordTooLong(int unit, std::string name, long line);
  long consoleLines_ = 0;
  std::map<int, std::unique_ptr<Unit>> units_;
  std::vector<Claim> claims_;
  int lastError_ = 0;
  bool consoleEssential_ = false;
  bool consoleLost_ = false;
  std::istream* in_;
  std::ostream* out_;
 public:
  ~FileUnits();
};

// The file keywords whose names GTFLNA and gtfile have given in this process, each
// with the name (named references expanded), in the order of the first request
// (recordFileKeyword, files.h, fills the list).
struct FileKeywordUse {
  std::string keyword;
  std::string name;
};
std::vector<FileKeywordUse>& fileKeywordsUsed();

// The keyword whose file GTFLNA or gtfile gave last as NAME (named references
// expanded); "" when none did.
std::string keywordOfFile(const std::string& name);

// WRTERR: the report of a failed write or close of UNIT (file NAME, system error
// number ERR) on the message unit, in the layout of the open-error report:
//   " *** SR WRTERR: " ACTION " FAILED", then "FILE NAME : ", "KEYWORD   : " (the
//   keyword that named the file, when one did), "FILE UNIT : " and
//   "REASON    : " ("DISK FULL", "FILE TOO LARGE", "PERMISSION DENIED", ...).
// Does not end the run.
void WRTERR(int unit, const std::string& name, const std::string& action, int err);

// Writes the lines of a message on the message unit (the console when it is 0), or on
// the standard error stream when that unit is SKIPUNIT, is not connected or fails.
// Never ends the run: used where the run is ending already.
void writeMessage(const std::vector<std::string>& lines, int skipUnit = -1);

// Shorthands for the usual calls.
inline void writeLine(int unit, const std::string& record) { FileUnits::instance().writeLine(unit, record); }
inline bool readLine(int unit, std::string& record) { return FileUnits::instance().readLine(unit, record); }
inline void closeUnit(int unit, bool deleteFile = false) { FileUnits::instance().close(unit, deleteFile); }
inline bool unitOpen(int unit) { return FileUnits::instance().isOpen(unit); }

}  // namespace tl
