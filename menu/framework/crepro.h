// Process start of the program runner and of the auxiliary-program call.
#pragma once
#include <QString>
#include <QStringList>

// How a program run ended. KNOWN is set only for a waited run whose end was observed; then
// either SIGNAL is the number of the signal that stopped it, or SIGNAL is 0 and EXITSTATUS
// is the status it exited with.
struct t_runEnd {
  bool known = false;
  int exitStatus = -1;
  int signal = 0;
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
// END, when given, receives how a waited run ended (for a program run inside a terminal
// emulator, how the emulator ended).
int crepro(const QString& program, const QString& arguments, bool noWait, bool show, t_runEnd* end = nullptr);
// The same with an argument vector: each text of ARGUMENTS (expanded) is one argument of its
// own, whatever it contains; empty texts are left out.
int crepro(const QString& program, const QStringList& arguments, bool noWait, bool show, t_runEnd* end = nullptr);
