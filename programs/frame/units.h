// File units of the computation programs.
//
// A unit number (5, 6, 10..999) is connected to a file by openUnit() and
// disconnected by closeUnit().  Units 5 and 6 are the console input and output
// until a file is connected to them.  Formatted units hold text records (lines,
// written with '\n', read with a trailing '\r' removed); unformatted units hold
// length-prefixed records; a direct-access unit reads fixed-length records by
// number.  The table is one visible object, FileUnits::instance().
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

// How a unit is opened: status "OLD" (must exist), "UNKNOWN" (create when
// absent) or "SCRATCH" (temporary, deleted on closing); read-only; direct access
// with a record length in bytes.
struct OpenSpec {
  std::string status = "UNKNOWN";
  UnitForm form = UnitForm::Formatted;
  bool readonly = false;
  bool direct = false;
  std::size_t recl = 0;
};

// I/O status codes returned by the unit routines (Fortran IOSTAT style).
enum : int { IOS_OK = 0, IOS_EOF = -1, IOS_NOFILE = 2, IOS_OPEN = 29, IOS_READ = 5010 };

class FileUnits {
 public:
  static FileUnits& instance();

  // Connects NAME to UNIT (a connected unit is closed first). Returns 0 or an iostat.
  int open(int unit, const std::string& name, const OpenSpec& spec);
  // Disconnects UNIT; deletes its file when asked (scratch files always).
  void close(int unit, bool deleteFile = false);
  bool isOpen(int unit) const;
  // False when a write or read on UNIT has failed (a full disk, for example).
  bool good(int unit) const;
  std::string fileName(int unit) const;      // "" when not connected
  int unitOfFile(const std::string& name) const;  // unit holding that file, or -1
  std::vector<int> openUnits() const;
  void rewind(int unit);
  // Closes every connected unit in [first, last].
  void closeRange(int first, int last);

  // Formatted records.  writeLine on an unconnected unit other than 5/6 writes
  // to the file "fort.<unit>" like a Fortran run-time would.
  void writeLine(int unit, const std::string& record);
  bool readLine(int unit, std::string& record);  // false at end of file or on error
  void backspace(int unit);                      // re-reads the last record read

  // Unformatted sequential records.
  void writeRecord(int unit, const void* data, std::size_t size);
  bool readRecord(int unit, std::vector<char>& data);
  // Direct access: record RECNO (1-based) of the unit's record length.
  bool readDirect(int unit, long recno, void* data);

  // Console streams of units 5 and 6 (tests redirect them).
  void setConsole(std::istream* in, std::ostream* out);
  std::ostream& consoleOut();
  std::istream& consoleIn();

  // Closes every unit and restores the console (start of a program run).
  void reset();

 private:
  struct Unit;
  FileUnits();
  Unit* find(int unit);
  std::map<int, std::unique_ptr<Unit>> units_;
  std::istream* in_;
  std::ostream* out_;
 public:
  ~FileUnits();
};

// Shorthands for the usual calls.
inline void writeLine(int unit, const std::string& record) { FileUnits::instance().writeLine(unit, record); }
inline bool readLine(int unit, std::string& record) { return FileUnits::instance().readLine(unit, record); }
inline void closeUnit(int unit, bool deleteFile = false) { FileUnits::instance().close(unit, deleteFile); }
inline bool unitOpen(int unit) { return FileUnits::instance().isOpen(unit); }

}  // namespace tl
