// The menu configuration as the keyword model sees it: the lookups of menu keywords that the
// evaluation of a keyword and the save of a keyword file need, and the state of a resolution
// in progress. The configuration (t_menuconf, made of keyword files) implements it; keywords
// and keyword files reach the configuration only through it and so stand below it.
#pragma once
#include <QString>
#include <QStringList>

class t_keyword;

class t_menuLookup {
public:
  virtual ~t_menuLookup() = default;

  // First keyword of that name in the menu files (reading order); a missing name is reported
  // outside console mode, except the names looked up silently. Null when missing.
  virtual t_keyword* findKeyword(const QString& name) const = 0;
  virtual t_keyword* findKeywordSilently(const QString& name) const = 0;
  // Updated and evaluated first value without surrounding white space; empty when missing.
  virtual QString value(const QString& name) = 0;
  // Directory of a PTH_ or DIR_ keyword with a trailing separator; empty when missing.
  virtual QString directory(const QString& name) const = 0;
  // Menu variables replaced in TEXT.
  virtual void substitute(QString& text) = 0;
  // LIST becomes the expansions of TEXT over the range of its "+-" variable.
  virtual void expandRange(const QString& text, QStringList& list) = 0;

  // Resolution of an input file in progress, and the first auxiliary-program failure of it.
  virtual bool resolving() const = 0;
  virtual void setResolving(bool on) = 0;
  virtual bool resolutionFailed() const = 0;
  virtual QString takeResolutionFailure() = 0;

  // Attempts and pause (seconds) of the job counter lock.
  virtual int counterLockAttempts() const = 0;
  virtual double counterLockPause() const = 0;
};

// The configuration in use: the one configuration object of the process (menuConf()).
t_menuLookup& menuLookup();
