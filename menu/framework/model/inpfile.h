// One keyword file in memory: a program input file shown as panels, a menu file, or the
// auxiliary program's answer file. Owns its keywords and panels, writes the file back after
// resolving the keyword values, and names the program output file from a job counter.
#pragma once
#include "keyword.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class t_panel;

class t_inpfile : public t_keyfile {
public:
  // Reads the file NAME (named references expanded). MENUID identifies the menu entry that
  // opened it; -1 for menu files, the session table and the auxiliary program's answer.
  t_inpfile(const QString& name, int menuId);
  // Deletes keywords and panels and releases the lock this process holds on the file's name
  // (unless keepLock() was called).
  ~t_inpfile() override;
  t_inpfile(const t_inpfile&) = delete;
  t_inpfile& operator=(const t_inpfile&) = delete;

  // Reads keyword blocks and panels; "Cannot open INP file " and open state 1 on failure.
  void open();

  // File name, or empty when the file could not be read.
  QString name() const;
  // File name as stored (named references expanded), also when reading failed.
  const QString& fileName() const { return name_; }
  int openState() const { return openState_; }
  int menuId() const { return menuId_; }
  // The configuration's copy of a menu file: discarding it when the menu files are read again
  // leaves a lock on the file's name to the copy that is being edited.
  void keepLock() { keepLock_ = true; }
  // True when reading failed or the last resolution of the keywords failed.
  bool errorState() const { return openState_ != 0 || resolutionFailed_; }

  t_keyword* findKeyword(const QString& name) const override;
  // First value of the keyword without surrounding white space; empty when missing.
  virtual QString value(const QString& name) const;

  const QList<t_keyword*>& keywords() const { return keywords_; }
  const QList<t_panel*>& panels() const { return panels_; }

  // Panel iteration from a current position (null past either end).
  t_panel* firstPanel();
  t_panel* nextPanel();
  t_panel* prevPanel();
  t_panel* currentPanel() const;
  // Makes PANEL the current one; false when the file does not hold it.
  bool findPanel(t_panel* panel);
  // True when the file has a panel; otherwise "No panels found in " and false.
  bool hasPanels() const;

  // Resolves the keyword values and writes the whole file under NAME (named references
  // expanded) with writeWholeFile: a file that cannot be written is reported before the
  // resolution; a failed resolution or write (full disk, file-size limit) reports itself
  // ("Cannot write into file ", the name, the system's reason; warning icon), returns false
  // and leaves the file on disk as it was, byte for byte. With UNCHANGEDONLY a file of its own
  // name that another save changed since it was read (or since acceptDiskState) is not
  // replaced: "File changed on disk while it was being saved, not written:" and the name, and
  // false; that check and the write hold the file's lock (lockFile on its name, waited for as
  // the job counter's). A write under its own name is the state that later saves compare with.
  bool write(const QString& name, bool unchangedOnly = false);
  // write() under the file's own name with the directory of PTH_INP replaced by PTH_INP_OUT.
  // A file of its own name that another save changed since it was read or written here (a
  // second menu saved a setting of the same menu file) is read anew; the keywords whose values
  // were changed here since take these values in it, every other keyword keeps what the other
  // save wrote, and that is written: neither change is lost. This copy then holds what was
  // written, as if read, so that a later save merges only the changes made after it. The
  // check, the merge and the write hold the file's lock.
  bool save() override;
  // Prepares all keyword values for writing and records the SYSOUT and SYSERR names. ADVANCE
  // advances the job counter. False when an auxiliary program failed (reported once by the
  // outermost resolution); the keywords not yet handled keep their values.
  bool resolveKeys(bool advance);
  // Program output file name: output directory, program name and the next job extension.
  // The extension ".XXX" when the job counter cannot be locked, opened or rewritten (reported;
  // a counter that cannot be rewritten keeps its old content and does not advance).
  QString outputName(bool advance);

  // Whether NAME (named references expanded) is this file's own name on disk.
  bool isOwnFile(const QString& name) const;
  // Whether the file under its own name now holds other bytes than it held when it was read
  // or last written here (another menu, another computer or an editor saved it since). The
  // whole content is compared through a hash, not the time of the last change: the clocks
  // of two computers and the coarse times of some file systems can hide a change. A file
  // that is gone, or cannot be read, counts as unchanged: nothing of it would be replaced.
  bool changedOnDisk() const;
  // Takes the file as it is now on disk as the state that a save may replace (the user chose
  // to overwrite the other change).
  void acceptDiskState();
  // Carries the edits made in EDITED (a copy of the same file read earlier: every keyword whose
  // shown values differ from what EDITED read) into this file, which was read later. A keyword
  // that the later file changed as well keeps the later file's values; it is returned as
  // "NAME: value shown in EDITED", and so is an edited keyword that the later file lacks.
  QStringList carryEdits(const t_inpfile& edited);

  const QString& sysoutName() const { return sysoutName_; }
  const QString& syserrName() const { return syserrName_; }

  // Whether the file, read from its own name, is no longer there (deleted on disk since).
  bool deletedOnDisk() const;

private:
  // The lock on a file's name for one save (lockFile with the job counter's attempts and
  // pause, a stale one of this computer taken over); none is taken when this process holds
  // it already. HELD: whether the save may go on.
  class t_nameLock {
  public:
    explicit t_nameLock(const QString& name);
    ~t_nameLock();
    t_nameLock(const t_nameLock&) = delete;
    t_nameLock& operator=(const t_nameLock&) = delete;
    bool held() const { return held_; }

  private:
    QString name_;
    bool held_ = false;
    bool taken_ = false;
  };

  // Takes the keywords' present values as the state read (after a read or a write).
  void recordReadState();
  bool resolveSteps(bool advance);
  // What the field of KEY shows, as compared between two reads of the file.
  static QStringList shownState(const t_keyword& key);

  int openState_ = 0;
  QString name_;
  QList<t_keyword*> keywords_;
  QList<t_panel*> panels_;
  int current_ = -1;
  QString sysoutName_;
  QString syserrName_;
  int menuId_;
  bool resolutionFailed_ = false;
  bool keepLock_ = false;
  QByteArray diskHash_;                    // hash of the bytes read or last written
  QHash<QString, QStringList> readShown_;  // shownState of every keyword as read
  // Values and shown values of every keyword as read (save's merge with another save).
  QHash<QString, QPair<QStringList, QStringList>> readValues_;
};
