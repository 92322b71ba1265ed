// The program runner: starts the computation program of a saved input file and waits for it.
#pragma once
#include <QString>

class t_canvas;

// Runs the program named after INPUTFILE (its file name up to the first '.') from its program
// directory with INPUTFILE as argument: "Program not found: " when the executable is missing;
// otherwise deletes MESSAGEFILE, shows "Running <path> ..." on CANVAS, starts the program
// (without waiting only when BACKGROUND is allowed and CMD_BACKGROUND is "1") and afterwards
// shows a non-empty MESSAGEFILE in a modal text viewer. SHOW: the program gets a console
// (on Linux: the menu's terminal, or the terminal emulator named by TL_TERMINAL).
// After a waited run the canvas line says how the program ended ("<path> ended with exit
// status N", "<path> was stopped by signal S"). When it ended with a status other than 0 or
// by a signal, the runner also says so in a warning box ("<program> ended with exit status
// N", "<program> was stopped by signal S") and shows OUTPUTFILE (the program output file,
// named references allowed) at its end in a text viewer when the run wrote it.
// CONSOLEFILE (named references allowed): a waited run without a terminal writes its
// standard output and error into this file, replaced at each such run (crepro). A failed run
// that wrote neither its output nor its message file shows that file at its end: a program
// that cannot open its output says why on its console.
// A run in the terminal emulator of TL_TERMINAL reports its own exit status; when the
// emulator ended without it, the run counts as failed ("<program> ended without reporting
// its exit status").
void runPgm(const QString& inputFile, const QString& messageFile, t_canvas* canvas, bool background, bool show,
            const QString& outputFile = QString(), const QString& consoleFile = QString());
