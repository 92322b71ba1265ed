// Named references in paths and values: "$X" and "${NAME}", NAME standing for the root
// directory (TL) or for a variable of the process environment.
#pragma once
#include <QString>

// Root directory of the installation, set once by the menu's start-up before the menu files
// are read; the named reference ${TL} stands for it.
extern QString rootDir;

// TEXT with every named reference replaced: "${TL}" by the root directory (when it is set),
// any other name by the process environment. An undefined name stays and is reported
// ("System Variable not Defined:\n$" + name); a '{' without '}' ends the expansion
// ("Mismatched Parentheses in\n" + text). Inserted text is never searched again.
QString expandEnvVars(const QString& text);
