// Files of a run: every file keyword of a program in one table, what a run with the
// options chosen reads and writes, checked against each other before any result file
// is opened or emptied.
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace tl {

// The longest file name a program opens, its named references expanded: the path
// length the system takes (PATH_MAX less its closing NUL).  Each part of the path is
// held to the longest name its folder takes.  The one limit of every file keyword.
std::size_t longestFileName();

// Whether a program reads a file or writes it.
enum class FileUse { Input, Result };

// One file keyword of a program.
struct FileRow {
  std::string keyword;
  FileUse use = FileUse::Input;
  // The tags of the runs that read or write it (a mode, a switch set to 1, ...), one
  // of them sufficing; none: every run.  Each program states what its tags mean.
  std::vector<std::string> when;
  // 0: one file, the keyword's first value.  1..5: a file list read through gtfile
  // with that many columns (the files of the list, one a value, and their companions
  // KEYWORD_EXT_COL_n / KEYWORD_PTH_COL_n).
  int columns = 0;
  // An input: the results of another mode that may write its file (the orbit one mode
  // computes is the observation of the next).  A run that does not read it may write
  // its file under these keywords; under any other result the file is refused.
  std::vector<std::string> writtenBy;
  // The keyword is not demanded before the run reads the file: the reader asks for it
  // where the options need the file (a required file then ends the run naming the
  // keyword), or takes no file (a file the panels do not offer).
  bool keywordMayBeAbsent = false;
  // The run cannot do without the file where it reads it: a blank name is refused
  // before any result is claimed (checkInputFiles), as the reader would refuse it.
  bool required = false;
};

// Row builders.
FileRow inputRow(const std::string& keyword, std::vector<std::string> when = {}, int columns = 0,
                 std::vector<std::string> writtenBy = {});
FileRow resultRow(const std::string& keyword, std::vector<std::string> when = {});
// ROW, whose keyword is asked for by its reader only (keywordMayBeAbsent).
FileRow mayBeAbsent(FileRow row);
// ROW, whose file a run that reads it cannot do without (required).
FileRow required(FileRow row);

// The file keywords of one program.  The system files SYSINP (input), SYSOUT and
// SYSERR (results) are rows of every table.
class FileTable {
 public:
  // TAGS: every tag of the program, each stated once.  A row whose tags are not all
  // among them ends the program at once (an internal error naming the row and the
  // tag): a misspelt tag would silently turn its row off.
  FileTable(std::string program, std::vector<std::string> tags, std::vector<FileRow> rows);
  const std::string& program() const { return program_; }
  const std::vector<std::string>& tags() const { return tags_; }
  const std::vector<FileRow>& rows() const { return rows_; }
  // The row of KEYWORD; nullptr when there is none.
  const FileRow* find(const std::string& keyword) const;
  // True when ROW is read or written by a run with TAGS.
  static bool active(const FileRow& row, const std::set<std::string>& tags);
  // Ends the program (an internal error) when a tag of TAGS is not one of the table's.
  void checkTags(const std::set<std::string>& tags) const;

 private:
  std::string program_;
  std::vector<std::string> tags_;
  std::vector<FileRow> rows_;
};

// The table through which every file of the run is opened by its keyword (set by each
// program's main routine), and the run's tags (set by checkRunFiles once the options
// are read; until then every row of the table counts as active).  No table: nothing
// is checked (the routines' own tests).
void useFileTable(const FileTable* table);
const FileTable* currentFileTable();
void useRunTags(const std::set<std::string>& tags);

// checkFileRow: GTFLNA, gtfile and OPNFIL open a file by its keyword only through the
// keyword's row of the table in use.  A keyword without a row, or with a row that is
// not active under the run's tags, ends the run (exit status 1):
//   " *** SR ROUTINE: INTERNAL ERROR: A FILE OPENED THROUGH A KEYWORD WITHOUT AN ACTIVE ROW",
//   then 16 blanks and "KEYWORD   : " keyword, "PROGRAM   : " program, "REASON    : "
//   "NO ROW IN THE PROGRAM'S FILE TABLE" or "ROW NOT ACTIVE IN THIS RUN (TAGS ...)".
void checkFileRow(const std::string& keyword, const std::string& routine);
// True when the table in use has a row for KEYWORD (always without a table).
bool hasFileRow(const std::string& keyword);

// One file of the run: the keyword that names it ("INPUT FILE" for the keyword file
// itself) and its name with its named references expanded.
struct RunFile {
  std::string keyword;
  std::string name;
  std::vector<std::string> writtenBy;  // an input this run does not read: results that may write it
  bool read = true;                    // an input: the run reads it (else it is only guarded)
};

// The files one run reads and writes, taken from a program's table.
class RunFiles {
 public:
  // The files of a run whose options give TAGS: the keyword file and the files of
  // every input row (also of other modes: a result never takes a file the input file
  // names for reading, save as FileRow::writtenBy allows), and the files of every
  // result row active under TAGS (the system files as OPNSYS opens them).
  RunFiles(const FileTable& table, const std::set<std::string>& tags);
  // The tags of the run (empty before the options are read).
  const std::set<std::string>& tags() const { return tags_; }
  // The check before OPNSYS empties the program output and message file, when the
  // options are not read yet: every input of every mode against the system results,
  // and the results of every mode against them.
  static RunFiles beforeSystemFiles(const FileTable& table);

  const std::vector<RunFile>& inputs() const { return inputs_; }
  const std::vector<RunFile>& results() const { return results_; }
  // Results compared with those of results() only (other modes, before OPNSYS).
  const std::vector<RunFile>& otherResults() const { return others_; }
  // The inputs are those of every mode (beforeSystemFiles): which ones the run reads is
  // not known yet.
  bool everyMode() const { return everyMode_; }

 private:
  RunFiles() = default;
  void keywordFile();
  // READ: the run reads the files of ROW; FITS: their names are held to the one rule
  // of checkFileNameFits; DEMANDED: the run reads the keyword (else it is kept off
  // the list of the keywords asked for, TL_KEYS_ASKED).
  void input(const FileRow& row, bool read, bool fits, bool demanded);
  void result(const std::string& keyword, std::vector<RunFile>& to);
  void systemResults(std::vector<RunFile>& to);
  std::vector<RunFile> inputs_;
  std::vector<RunFile> results_;
  std::vector<RunFile> others_;
  std::set<std::string> tags_;
  bool everyMode_ = false;
};

// sameRunFile: A and B (expanded names) are one file: the same device and inode
// when both exist, else the same path once links and "." and ".." are resolved.
// Character devices (/dev/null, ...) are never "the same file" as anything.
bool sameRunFile(const std::string& a, const std::string& b);

// The names of the run's files are held to the one rule of checkFileNameFits (files.h)
// as the lists are made: those of the inputs the run reads and of its results.

// checkReferences: a result of FILES, or an input the run reads, whose name holds a named
// reference that cannot be resolved (unresolvedReferences, files.h) ends the run
// (EXITRC(2)): " *** SR CKRUNF: A FILE NAME HOLDS A REFERENCE THAT CANNOT BE RESOLVED",
// then 16 blanks and "RESULT    : " (or "INPUT     : ") keyword and name, "REFERENCE : "
// the reference as written, "REASON    : " why (no such name under ENVIRONMENT, no
// ENVIRONMENT keyword, a brace not closed).  CKRUNF and claimResults call it first.
void checkReferences(const RunFiles& files);

// CKRUNF: ends the run before anything is written (EXITRC(2), exit status 1) when a
// result of FILES
//  - holds a reference that cannot be resolved (checkReferences);
//  - cannot be written: its name is longer than fits, it names a folder, its folder
//    does not exist or cannot be written to, or the file cannot be written to;
//  - is a file the run reads;
//  - is the file of another result (or of a result of another mode, before OPNSYS).
// One message on LUERR: " *** SR CKRUNF: " and the fault, then 16 blanks and the
// lines "RESULT    : " keyword and name, and "INPUT     : " or "RESULT    : " with
// the other keyword and name, or "REASON    : " and "FITS      : ".
// Character devices (/dev/null) may be named by any number of results.
void CKRUNF(const RunFiles& files);

// The last check of a run's files before it computes: CKRUNF(FILES); then, with the
// environment variable TL_RUN_FILES set to a file name, the run's files are written
// there (lines "INPUT  keyword  name", with "  NOT READ" for an input of another mode
// and "  MAY BE WRITTEN BY result" where that result may take its file, and
// "RESULT keyword  name") and the run ends with return code 0 before anything is
// computed, saying so in the program output and the message file.
// First of all the keywords the options asked for must all be present (CKKEYS,
// keys.h).
void checkRunFiles(const RunFiles& files);

// checkFileKeywords: the keyword of every input the run reads and of every result it
// writes (FILES: the rows active under its tags; results whose keywords are in
// NOTWRITTEN passed over) must be in the input file, and so must every keyword READKEYS
// reported missing: else CKKEYS ends the run.  A keyword that names no file (a blank
// value) is present; whether a blank result name is allowed is the writer's to say
// (a required one through GTFLNA with flag 1).
// The keywords of the columns of a file list the run reads (LIST_EXT_COL_n and
// LIST_PTH_COL_n) are demanded with the list's.
void checkFileKeywords(const RunFiles& files, const std::set<std::string>& notWritten = {});

// checkInputFiles: the input files of FILES that the run reads, checked before any
// result is claimed or emptied (a run that writes a work file while it reads its
// observations checks them before that): the name of a required row (FileRow::required)
// must not be blank (GTFLNA's " *** SR GTFLNA: File name not found or blank"), and every
// file named must open for reading: else " *** SR CKINPF: AN INPUT FILE OF THE RUN CANNOT
// BE OPENED", then 16 blanks and "INPUT     : " keyword and name, "REASON    : " the
// system's reason and "THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED".  Each
// ends the run with EXITRC(2).  First checkFileKeywords.  Rows whose reader asks for
// their keyword where the options need the file (keywordMayBeAbsent) are left to it.
void checkInputFiles(const RunFiles& files);

// claimResults: the results of FILES are claimed for this run, once its options and
// observations are read and checked and before it computes: every one is locked
// against other runs and emptied, all of them or none, and held until the run ends
// (the program output and message file are claimed by OPNSYS already).  Results of
// FILES whose keywords are in NOTWRITTEN (what this run does not write although its
// row is active: a body left out, a switch that is off) are passed over.  Before the
// claim the run's keywords must be present (checkFileKeywords).  A result another run
// holds ends the run with EXITRC(2) and nothing emptied:
//   " *** SR CLMRES: A RESULT FILE IS IN USE BY ANOTHER RUN", then 16 blanks and
//   "RESULT    : " keyword and name, "REASON    : FILE IN USE BY ANOTHER RUN" and
//   "THE RUN ENDS BEFORE IT COMPUTES; ITS OTHER RESULT FILES ARE UNCHANGED";
// a result that cannot be claimed for another reason: " *** SR CLMRES: A RESULT FILE
// CANNOT BE CLAIMED" and the reason in words.
// From then on a keyword READKEYS reports missing ends the run at once.
void claimResults(const RunFiles& files, const std::set<std::string>& notWritten = {});

}  // namespace tl
