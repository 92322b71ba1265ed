// Tools of the parent menu that work on many input (panel) files at once: the panel update
// (GORLAN: existing panels brought up to date with new master panels, keeping the user's
// option values) and the option change (VESTIK: chosen option values changed in many panels).
#pragma once
#include <QString>
#include <QStringList>

// Appends to LIST the directories of PATTERN (named references expanded): the pattern itself
// when its last component holds neither '*' nor '?', else every subdirectory of its parent
// whose name matches that component.
void expandDirPattern(QStringList& list, const QString& pattern);

// Resolves the keywords of the tool's INPUTFILE and writes TEXT into its output file (written
// to a temporary file and renamed). False with "Cannot write into file " + name on failure.
bool writeToolReport(const QString& inputFile, const QString& text);
