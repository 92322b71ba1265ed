// The menu's one configuration object: the menu files, lookup of menu keywords, directories,
// menu variables, session table, current date, session character, job identifier, process
// id and the modes of the message function.
#pragma once
#include "menulookup.h"
#include "base/namedrefs.h"  // rootDir

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class t_inpfile;
class t_keyword;

// Font settings as the menu files hold them (the widget layer turns them into fonts).
struct t_fontspec {
  QString family;
  int pointSize = 12;
  bool bold = false;
  bool italic = false;
  bool strikeOut = false;
  bool underline = false;
};

class t_menuconf : public t_menuLookup {
public:
  enum fontKind { baseFont = 0, largeFont = 1, smallFont = 2 };

  t_menuconf();
  ~t_menuconf() override;
  t_menuconf(const t_menuconf&) = delete;
  t_menuconf& operator=(const t_menuconf&) = delete;

  // Back to the state at process start (tests): no menu files, console mode on, silent mode
  // off, first read pending, real process id, counters cleared.
  void reset();

  // Stores the main menu file name and reads all menu files; 0 on success, 1 when a menu file
  // cannot be read.
  int readMenu(const QString& mainMenuFile);
  int read();

  // First keyword of that name in the menu files (reading order). Outside console mode a
  // missing name is reported ("Cannot find the keyword "), except the names looked up silently.
  t_keyword* findKeyword(const QString& name) const override;
  t_keyword* findKeywordSilently(const QString& name) const override;
  // Updated and evaluated first value without surrounding white space; empty when missing.
  QString value(const QString& name) override;
  // value() with named references expanded; "Cannot Find the Name of Input File\nKeyword: "
  // when the keyword is missing.
  QString inpFileName(const QString& name);
  // Directory of a PTH_ or DIR_ keyword with a trailing separator (DIR_ below the campaign
  // directory); empty when the keyword is missing or a PTH_ value is empty.
  QString directory(const QString& name) const override;
  // Directory of a program: its SPECIAL_PATH entry, else CMD_PATH.
  QString pgmDirectory(const QString& program) const;
  // The keyword's values become TEXT and its menu file is saved; false when the keyword is
  // missing ("Cannot find the keyword ") or the file could not be written. A value already
  // stored is not written again; a menu file whose save failed is told once, later failed
  // saves of it are silent.
  bool setValue(const QString& name, const QString& text);
  void setModJulDate(double mjd);
  void setSessionChar(const QString& text);
  void setJobId(const QString& text);
  // Rebuilds the session lists; 0 when the table was read, 1 when the standard session is used.
  int readSessions();
  // NAME of an input file as the current job edits and runs it: NAME followed by "_" and the
  // value of JOB_ID when that is not empty (a name ending in LOWDYN.INP then ends in
  // LOWDYN.INP_7 for JOB_ID 7), else NAME. A NAME that already ends in "_" and the job after
  // its extension is the job's file and is returned as it is.
  QString jobFileName(const QString& name);
  // Process id, '_' and a running number ("%d_%d").
  QString jobSuffix();
  // Temporary keyword file of the auxiliary program (without the job suffix).
  QString taskhopInpName();

  // Menu variables (date and session variables with offsets, server and user variables, the
  // job identifier), replaced in TEXT.
  void substitute(QString& text) override;
  // LIST becomes the expansions of TEXT over the range VAR_MINUS ... VAR_PLUS of its "+-"
  // variable, each substituted; repeated entries are dropped.
  void expandRange(const QString& text, QStringList& list) override;
  // Replaces the first date variable of TEXT (in the fixed order $YMD_STR, $YSS, $YD, $WD, $JD,
  // $M, $W, $Y, $S, $) written with a sign and a digit or '-' (Q 0) or '(' (Q > 0) by its value
  // for DATE and SESSIONCHAR moved by OFFSET sessions; Q is the length of a parenthesised offset.
  bool dateVariable(double date, const QString& sessionChar, QString& text, int offset, int q);

  // Font keywords (FONTTYPE_, FONTSIZE_, FONTBOLD_, ... with _BASE, _LARGE, _SMALL) with their
  // defaults; the proportional-font test of the large and small font is the widget layer's.
  t_fontspec fontSpec(fontKind kind);
  // Writes the six font keywords of KIND (each write saves its menu file).
  void saveFontSpec(fontKind kind, const t_fontspec& spec);
  bool fontsRead() const { return fontsRead_; }
  void setFontsRead(bool read) { fontsRead_ = read; }

  // The message function's modes (messageConsoleMode, messageSilentMode of message.h).
  bool consoleMode() const;
  void setConsoleMode(bool on);
  bool silentMode() const;
  void setSilentMode(bool on);
  const QString& menuFileName() const { return menuFileName_; }
  const QList<t_inpfile*>& menuFiles() const { return files_; }
  const QString& campaignDir() const { return campaign_; }
  // CAMPAIGN becomes the active campaign: stored, written as ACTIVE_CAMPAIGN into its menu file,
  // and the session table is read again.
  void setActiveCampaign(const QString& campaign);
  double modJulDate() const { return date_; }
  const QString& sessionChar() const { return sessionChar_; }
  const QString& jobId() const { return jobId_; }
  const QStringList& sessionNames() const { return sessionNames_; }
  const QStringList& sessionData() const { return sessionData_; }
  // The lock owner's id (lockOwnerId of lockfile.h).
  int processId() const;
  void setProcessId(int pid);  // tests: act as another process

  // Resolution of an input file in progress (auxiliary-program failures are then recorded
  // instead of shown, and end the resolution).
  bool resolving() const override { return resolving_; }
  void setResolving(bool on) override { resolving_ = on; }
  bool resolutionFailed() const override { return !failure_.isEmpty(); }
  void setResolutionFailure(const QString& text);  // the first failure is kept
  QString takeResolutionFailure() override;

  // Attempts and pause (seconds) of the job counter lock: 600 and 0.1.
  int counterLockAttempts() const override { return lockAttempts_; }
  double counterLockPause() const override { return lockPause_; }
  void setCounterLockRetry(int attempts, double pause);

private:
  void clearFiles();
  bool readNamedFile(const QString& keyword);
  bool dateVariableAt(double date, const QString& sessionChar, QString& text, int at, int offset, int q);
  QString keywordValueOnce(const QString& name, bool& busy);

  bool fontsRead_ = false;
  QString menuFileName_;
  QList<t_inpfile*> files_;
  QString campaign_;
  double date_ = 0;
  QString sessionChar_;
  QString jobId_;
  QStringList sessionNames_;
  QStringList sessionData_;
  bool resolving_ = false;
  QString failure_;
  int suffix_ = 0;
  bool firstReadDone_ = false;
  int lockAttempts_ = 600;
  double lockPause_ = 0.1;
  bool readingServerVars_ = false;
  bool readingJobId_ = false;
  QSet<QString> unwritable_;  // menu files whose save failed and was told
};

// The one configuration object of the process.
t_menuconf& menuConf();
