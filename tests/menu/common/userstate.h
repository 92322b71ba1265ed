// Per-user state of a test process: Qt and the libraries below it keep settings, caches and
// histories per user (for example the file dialog's history, view mode and last directory in
// QtProject.conf under the configuration home). A test process gets folders of its own for
// these, so that no test depends on another's leftovers or on the machine's history, and no
// test writes into the user's own files.
#pragma once
#include <QString>

namespace tltest {

// Creates an empty folder for this process (below the system's temporary folder, named after
// PROGRAM) and points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and
// XDG_RUNTIME_DIR into it. Call before the QApplication exists. Returns the folder, or an empty
// text when it could not be created. The folder is removed by removeOwnUserState().
QString useOwnUserState(const char* program);
void removeOwnUserState();

}  // namespace tltest
