// The program runner: starts the computation program of a saved input file and waits for it.
#pragma once
#include <QString>

class t_canvas;

// Runs the program named after INPUTFILE (its file name up to the first '.') from its program
// directory with INPUTFILE as argument: "Program not found: " and the executable's path
// (named references expanded) when it is missing; otherwise shows "Running <path> ..." on
// CANVAS, starts the program (without waiting only when BACKGROUND is allowed and
// CMD_BACKGROUND is "1") and afterwards shows MESSAGEFILE (expanded) in a modal text viewer
// when this run wrote something into it. The message file is never deleted or emptied here:
// the program empties it when it claims it, and one that another run holds stays as it is.
// SHOW: the program gets a console (on Linux: the menu's terminal, or the terminal emulator
// named by TL_TERMINAL).
// After a waited run the canvas line says how the program ended ("<path> ended with exit
// status N", "<path> was stopped by signal S"). When it ended with a status other than 0 or
// by a signal, the runner also says so in a warning box ("<program> ended with exit status
// N", "<program> was stopped by signal S"; a run refused because another run holds a file it
// writes adds "The run was refused: a file it writes is in use by another run" and the files
// of the two named here that another run holds) and shows OUTPUTFILE (the program output
// file, named references allowed) at its end in a text viewer when the run wrote it.
// CONSOLEFILE (named references allowed): a waited run without a terminal writes its
// standard output and error into this file, replaced at each such run (crepro). A failed run
// that wrote neither its output nor its message file shows that file at its end: a program
// that cannot open its output says why on its console.
// A run in the terminal emulator of TL_TERMINAL reports its own exit status; when the
// emulator ended without it, the run counts as failed ("<program> ended without reporting
// its exit status").
// Returns whether this run wrote OUTPUTFILE: it is there and changed since the run started,
// no other run holds it and the run was not refused for a file held by another run (a run
// left in the background: whether it was started). WROTEMESSAGES, when given: whether this
// run wrote MESSAGEFILE on the same terms.
bool runPgm(const QString& inputFile, const QString& messageFile, t_canvas* canvas, bool background, bool show,
            const QString& outputFile = QString(), const QString& consoleFile = QString(),
            bool* wroteMessages = nullptr);
