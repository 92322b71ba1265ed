// Lock files between menu processes: the protected file's name with "_lk" appended, created
// only when absent and holding the owner's process id on its first line and the name of the
// owner's computer on the second (tl::platform::lockFileContent), since several computers may
// share one root directory. A process-wide list remembers the locks this process holds.
#pragma once
#include <QString>
#include <QStringList>

// Process id written into lock files as their owner and used in temporary names: this
// process's id unless set otherwise (tests act as another process). The menu
// configuration's process id (t_menuconf::processId) is this one.
int lockOwnerId();
void setLockOwnerId(int pid);

// Up to ATTEMPTS tries, PAUSE seconds apart, to create NAME + "_lk" with this process's id.
// True when this process holds the lock afterwards; otherwise
// "lockFile: file\n" + NAME + "\ncannot be locked" and false, followed by a line naming the
// holder ("it is locked by process PID on computer HOST", "it is held by this menu (...)")
// when the lock file names one. A lock file that cannot be
// created (missing or read-only folder, full disk) fails at once, the message followed by a
// line with the system's reason. With TAKEOVERSTALE, a lock file of this computer whose owner
// process no longer runs is removed and the lock taken at once (a stale one that cannot be
// removed fails at once with the reason); the tries and pauses are then only for a lock whose
// owner runs, for one of another computer and for one without a computer's name, which are
// never taken over.
bool lockFile(const QString& name, int attempts, double pause, bool takeOverStale = false);

// Releases the lock on NAME: true when this process no longer holds one (also when there was
// none); false with "lockFile: cannot unlock file\n" + NAME when the lock file belongs to
// another process (also one of the same id on another computer) or cannot be removed.
bool unlockFile(const QString& name);

// Who holds the lock on NAME, as its lock file records it: "process PID on computer HOST",
// "process PID" when the file names no computer, empty when there is no lock file or it
// names no process.
QString lockHolder(const QString& name);

// Whether this process holds the lock on NAME (its lock file is on the held-lock list).
bool holdsLock(const QString& name);

// Absolute paths of the lock files this process holds.
const QStringList& heldLocks();

// Removes every lock file on the held-lock list (closing the main window) and empties it.
void removeHeldLocks();
