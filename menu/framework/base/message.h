// The menu's one message function and the small interface through which the core asks the
// user something. The widget layer implements t_userInterface with message boxes; tests
// install a scripted one (t_scriptedUi, scriptui.h).
#pragma once
#include <QString>
#include <QStringList>

// What the core needs of the user-interface layer. Every call is modal: it returns when
// the user has answered.
class t_userInterface {
public:
  enum answer { Yes, No, Cancel };

  virtual ~t_userInterface();

  // Modal box captioned "Message" with the information icon and TEXT; with USEFONT the box
  // uses the menu's small font. The mouse cursor is the arrow cursor while it is shown.
  virtual void messageBox(const QString& text, bool useFont) = 0;

  // The same box with the warning icon, for a failure the user has to know about (a program
  // run that failed). Without an override it is messageBox.
  virtual void warningBox(const QString& text);

  // Warning box captioned CAPTION with TEXT and the buttons Yes (default) and No, or with
  // WITHCANCEL Yes (default), No and Cancel (escape). With DEFAULTNO, No is the default button.
  virtual answer question(const QString& caption, const QString& text, bool withCancel, bool defaultNo = false) = 0;

  // Warning box captioned CAPTION with TEXT and the buttons Yes and Cancel (default and
  // escape), for a step that replaces a file of the user: Yes or Cancel. Without an override
  // it is the question with Yes and No, No the default, and No counts as Cancel.
  virtual answer confirm(const QString& caption, const QString& text);

  // Warning box captioned CAPTION with TEXT and one button per text of BUTTONS, in that order,
  // the first the default and the last the escape button; returns the index of the button
  // chosen. Without an override it is the question with Yes, No and Cancel, answered 0, 1 and
  // 2 (at most the last index).
  virtual int choose(const QString& caption, const QString& text, const QStringList& buttons);

  // Warning box "Check Panel" with TEXT and the buttons "Back" (default and escape) and
  // "Ignore"; returns 4 for Back and 3 for Ignore.
  virtual int checkPanel(const QString& text) = 0;

  // Busy (wait) cursor on or off around slow operations; calls nest.
  virtual void setBusy(bool on);

  // A wait for something another process holds (a lock file), of at most TOTALMS
  // milliseconds, described by TEXT: beginWait starts it, waitFor waits MS milliseconds of it
  // and returns false once the user has cancelled the wait, endWait ends it. Without an
  // override waitFor sleeps and the wait cannot be cancelled.
  virtual void beginWait(const QString& text, int totalMs);
  virtual bool waitFor(int ms);
  virtual void endWait();
};

// The interface in use (not owned); null until the widget layer or a test installs one.
void setUserInterface(t_userInterface* ui);
t_userInterface* userInterface();

// Modes of the message function: console mode (on at process start) writes messages to
// standard output, silent mode (off at process start) suppresses them. The menu
// configuration's console and silent mode (t_menuconf::consoleMode, t_menuconf::silentMode)
// are these two flags.
bool messageConsoleMode();
void setMessageConsoleMode(bool on);
bool messageSilentMode();
void setMessageSilentMode(bool on);

// The message function. Silent mode: nothing. Console mode: TEXT and a line break on
// standard output. Otherwise the modal box of the installed interface (without one, the
// text goes to standard error so that nothing is lost).
void showMessage(const QString& text, bool useFont = false);

// The message function for a failure: the same modes and caption, the warning icon.
void showWarning(const QString& text);
