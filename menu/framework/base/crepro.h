// Process start of the program runner and of the auxiliary-program call.
#pragma once
#include <QString>
#include <QStringList>

// How a program run ended. KNOWN is set only for a waited run whose end was observed; then
// either SIGNAL is the number of the signal that stopped it, or SIGNAL is 0 and EXITSTATUS
// is the status it exited with. INTERMINAL: the program ran inside the terminal emulator of
// TL_TERMINAL; its end is then the program's own, reported back through a status file, and
// is not known when the emulator ended without the program having reported it (the window
// was closed during the run, the emulator did not start the program or did not wait for it).
// CONSOLEKEPT: the program's standard output and error went into the console file asked
// for; CONSOLEERROR: why they could not; the run's console then went into a private
// temporary file, whose last part (at most 16 KB) is CONSOLETEXT.
struct t_runEnd {
  bool known = false;
  int exitStatus = -1;
  int signal = 0;
  bool inTerminal = false;
  bool consoleKept = false;
  QString consoleError;
  QString consoleText;
};

// Starts PROGRAM (its path without the extension ".EXE"; named references expanded) with
// ARGUMENTS (expanded) as its one argument, at raised priority where permitted, and unless
// NOWAIT waits for it, asking every 10 ms whether it still runs. The program is executed from
// exactly that path: no shell, no search path, so that text in the arguments can never
// change what runs. SHOW asks for a console: on Linux the program shares the menu's terminal
// when the menu's standard input is one; otherwise, with SHOW set and the environment
// variable TL_TERMINAL holding a terminal emulator command ("xterm -e"), it runs inside that
// emulator; otherwise its standard input is empty. Returns 0 when the process was created, 1 when not;
// then the command line, a line break and "crepro: CreateProcess Error <errno>" are shown.
// END, when given, receives how a waited run ended. A waited run inside the emulator runs
// as /bin/sh -c with a fixed script that takes the status file, the program and its
// arguments as positional arguments (no text of them is ever read as a command), runs the
// program and writes its exit status into the status file, a private temporary file that is
// removed afterwards. The emulator must pass the words after its own ones unchanged and wait
// for them (xterm -e, konsole -e, gnome-terminal --wait --).
// CONSOLEFILE (named references expanded), when not empty: a waited run without any
// terminal writes its standard output and error into that file, claimed (flock, held by the
// program until it ends) and emptied first, instead of the menu's own (see
// t_runEnd::consoleKept). A console file another run holds is left as it is (consoleError
// "in use by another run").
int crepro(const QString& program, const QString& arguments, bool noWait, bool show, t_runEnd* end = nullptr,
           const QString& consoleFile = QString());
// The same with an argument vector: each text of ARGUMENTS (expanded) is one argument of its
// own, whatever it contains; empty texts are left out.
int crepro(const QString& program, const QStringList& arguments, bool noWait, bool show, t_runEnd* end = nullptr,
           const QString& consoleFile = QString());
