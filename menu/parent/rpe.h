// The parent package's processing: process control files (PCF) of scripts run by its
// processing engine on the computers of a CPU file.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class t_inpfile;

// Programs run by a script of the PTH_SCRIPT directory: a line PGMNAM = "NAME" names the
// program of the following lines, a later line with RUN_PGMS runs it ('#' lines are skipped).
// OK is false (and the list empty) when the script cannot be read.
QStringList scriptPrograms(const QString& script, bool* ok = nullptr);

// One computer of a CPU file: name, command template (holding <COMMAND> and <ARGV>), a third
// text, two integers (the second one the number of jobs running there) and an optional sixth
// integer.
struct t_cpuentry {
  QString name;
  QString command;
  QString text;
  int first = 0;
  int jobs = 0;
  int sixth = 0;
  bool valid = false;

  // Parses a LIST_OF_CPUS line of quoted words; an invalid template is reported.
  static t_cpuentry parse(const QString& line);
  // The line: six fields in double quotes separated by one blank.
  QString format() const;
};

// A CPU file: the input file with the keyword LIST_OF_CPUS, read under its lock.
class t_cpufile {
public:
  // Opens NAME (named references expanded) under its lock; with RESET and a valid file every
  // entry's job count becomes 0 and the file is written back. The lock is released at the end.
  t_cpufile(const QString& name, bool reset);
  ~t_cpufile();
  t_cpufile(const t_cpufile&) = delete;
  t_cpufile& operator=(const t_cpufile&) = delete;

  bool lockAndRead();
  bool read();
  // Writes the entries (valid files only); true when written.
  bool write();
  bool writeAndUnlock();

  const QString& name() const { return name_; }
  const QList<t_cpuentry>& entries() const { return entries_; }
  bool isValid() const { return valid_; }
  bool isLocked() const { return locked_; }
  // Whether the last write succeeded.
  bool isWritten() const { return written_; }

private:
  QString name_;
  QList<t_cpuentry> entries_;
  t_inpfile* file_ = nullptr;
  bool valid_ = false;
  bool locked_ = false;
  bool written_ = false;
};

// Name of the processing engine started by the RPE menu: the menu keyword RPE_EXE (default
// "RPE") in the program directory of RPE.
QString rpeProgram();
// Menu keyword naming the input file of the PCF editing program.
inline const char* pcfEditorKeyword() { return "PCF_EDIT_INP"; }
