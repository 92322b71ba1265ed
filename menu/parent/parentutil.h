// Helpers shared by the parent processing package's menu actions (menu handler, campaign
// and station files, processing engine): locks that a crashed process left behind, and
// editor panels taken from the master directory.
#pragma once
#include <QString>
#include <QStringList>

// lockFile(NAME, ATTEMPTS, PAUSE). A lock file that names a process of this computer that no
// longer exists is offered for removal first ("... is stale ... Remove it?"; No: false at
// once, without waiting), and again when the attempts fail (then one more try). A lock of
// another computer, or one without a computer's name, is not offered.
bool lockWithStaleCheck(const QString& name, int attempts, double pause);

// An editor panel SKELETON that does not exist is offered from the master directory
// PTH_GORLAN ("File ... does not exist, Do you wish to use ... ?"; no question when ASK is
// false) and copied. True when the skeleton may be used.
bool offerMasterCopy(const QString& skeleton, bool ask);

// The menu keywords a station-file command (menu ids 12 to 22) needs: the folder and the
// extension of its kind, and those of the companion coordinate file for every kind but the
// coordinates themselves. Empty for any other id.
QStringList stationFileKeywords(int id);
