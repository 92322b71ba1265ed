// Files of a run: what it reads and what it writes, checked against each other
// before any result file is opened or emptied.
#pragma once
#include <string>
#include <vector>

namespace tl {

// One file of the run: the keyword that names it ("INPUT FILE" for the keyword file
// itself) and its name as given (named references expanded when it is checked).
struct RunFile {
  std::string keyword;
  std::string name;
};

// The files one run reads and writes.  Each program builds its list from the
// keyword file and its options: every file the run will read in the run (also
// those read late, such as a pulse or manoeuvre file) and every result file.
class RunFiles {
 public:
  // The keyword file and SYSINP (when given): read by every run.
  RunFiles();

  // A file the run reads under KEYWORD: every name the keyword holds (each quoted
  // column of a table value, the whole value otherwise); nothing when it is
  // absent or blank.
  void input(const std::string& keyword);
  // A file list read through gtfile under KEYWORD with COLUMNS columns: the files of
  // input(KEYWORD) and the companion names gtfile builds for columns 2 to COLUMNS
  // (from KEYWORD_EXT_COL_n and KEYWORD_PTH_COL_n), each under "KEYWORD COLUMN n".
  void inputList(const std::string& keyword, int columns);
  // A file the run writes under KEYWORD, taken as the opening routine takes it
  // (the first value, whole); nothing when it is absent or blank.
  void result(const std::string& keyword);
  // The program output and message file as OPNSYS opens them: SYSOUT, and SYSERR
  // unless ERRMRG "1" merges the messages or SYSERR is the word SYSOUT.
  void systemResults();

  const std::vector<RunFile>& inputs() const { return inputs_; }
  const std::vector<RunFile>& results() const { return results_; }

 private:
  std::vector<RunFile> inputs_;
  std::vector<RunFile> results_;
};

// sameRunFile: A and B (expanded names) are one file: the same device and inode
// when both exist, else the same path once links and "." and ".." are resolved.
// Character devices (/dev/null, ...) are never "the same file" as anything.
bool sameRunFile(const std::string& a, const std::string& b);

// CKRUNF: a result of FILES that is the same file as an input of FILES ends the run
// before anything is written: on LUERR
//   " *** SR CKRUNF: A RESULT FILE IS A FILE THAT THE RUN READS"
//   16 blanks "RESULT    : " keyword and name, 16 blanks "INPUT     : " keyword and name
// then EXITRC(2) (exit status 1).  Results are not compared among themselves: OPNFIL
// refuses a regular file that another unit holds, and a device may take any number.
void CKRUNF(const RunFiles& files);

}  // namespace tl
