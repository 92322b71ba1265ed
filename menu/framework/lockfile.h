// Lock files between menu processes: the protected file's name with "_lk" appended, created
// only when absent and holding the owner's process id. A process-wide list remembers the
// locks this process holds.
#pragma once
#include <QString>
#include <QStringList>

// Up to ATTEMPTS tries, PAUSE seconds apart, to create NAME + "_lk" with this process's id.
// True when this process holds the lock afterwards; otherwise
// "lockFile: file\n" + NAME + "\ncannot be locked" and false.
bool lockFile(const QString& name, int attempts, double pause);

// Releases the lock on NAME: true when this process no longer holds one (also when there was
// none); false with "lockFile: cannot unlock file\n" + NAME when the lock file belongs to
// another process or cannot be removed.
bool unlockFile(const QString& name);

// Whether this process holds the lock on NAME (its lock file is on the held-lock list).
bool holdsLock(const QString& name);

// Absolute paths of the lock files this process holds.
const QStringList& heldLocks();

// Removes every lock file on the held-lock list (closing the main window) and empties it.
void removeHeldLocks();
