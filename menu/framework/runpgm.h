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
void runPgm(const QString& inputFile, const QString& messageFile, t_canvas* canvas, bool background, bool show);
