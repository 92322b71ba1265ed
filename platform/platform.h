// Operating-system services of the menu and the computation programs: processes, process
// id, environment, sleep, exclusive lock files, checked whole-file writes, locks of files
// being written, executable names and the root-directory setting.
//
// The menu was designed for Windows (CreateProcess, the registry, Sleep); this layer gives
// the same services on Linux. Everything here is plain C++ with std::string paths in the
// local 8-bit encoding of the file system, except settingsRootDir(), which reads Qt's
// system-wide settings.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tl::platform {

// Process id of the calling process.
int processId();

// Whether a process with id PID exists (also one owned by another user).
bool processExists(int pid);

// Value of the environment variable NAME in VALUE; false (VALUE untouched) when undefined.
bool environmentValue(const std::string& name, std::string& value);

// Suspends the calling thread for MS milliseconds (0 or less: returns at once).
void sleepMilliseconds(int ms);

// Directory separator of the platform: '/' on Linux, '\' on Windows.
char dirSeparator();

// File that is executed for a program path given without extension. On Windows the
// system appends ".EXE"; on Linux programs carry no extension, so the path is returned as
// it stands, and a trailing ".EXE" (any case) written into a menu setting is removed.
std::string executableFile(const std::string& programPath);

// A started child process. The executable is ARGV[0] taken as an exact path: there is no
// shell and no search along PATH. With RAISEPRIORITY the child tries to run at a raised
// priority (nice -5); when the system does not permit that, the attempt is silently skipped.
class ChildProcess {
public:
  ChildProcess() = default;
  ~ChildProcess();  // does not kill a running child; reaps it when it has ended
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts the process; false with the system's error number in ERRORCODE when the
  // executable cannot be started (missing, not executable, ...). EMPTYSTDIN: the process
  // reads its standard input from the null device instead of sharing the caller's.
  // CONSOLEFD, when not negative: an open file (openConsoleFile) that receives the process's
  // standard output and standard error instead of the caller's; the caller keeps and closes it.
  bool start(const std::vector<std::string>& argv, bool raisePriority, int& errorCode, bool emptyStdin = false,
             int consoleFd = -1);
  // True while the process runs; false once it has ended or when the query fails.
  bool isRunning();
  // Asks every INTERVALMS milliseconds whether the process still runs, until it has ended.
  void waitPolling(int intervalMs = 10);
  int pid() const { return pid_; }
  // Exit status once ended (-1 when unknown or ended by a signal).
  int exitStatus() const { return exitStatus_; }
  // Number of the signal that ended the process (0 when it exited or is not known to have ended).
  int termSignal() const { return termSignal_; }

private:
  int pid_ = -1;
  bool ended_ = true;
  int exitStatus_ = -1;
  int termSignal_ = 0;
};

// Starts a process that runs on its own: the caller never waits for it and no zombie is
// left behind. Same argument and error conventions as ChildProcess::start.
bool startDetached(const std::vector<std::string>& argv, bool raisePriority, int& errorCode,
                   bool emptyStdin = false);

// Opens PATH for writing as the console of a child process (ChildProcess::start): created
// when absent, in FD (closed on exec in the caller's other children). The file is claimed as
// the programs claim theirs (an exclusive flock, which the child's copies of FD hold until it
// ends) and only then emptied: a console file that another run holds is left as it is, and
// the call fails with EWOULDBLOCK. False with the system's error number in ERRORCODE (a
// folder that does not exist, no permission, a name that is a folder, held by another run).
bool openConsoleFile(const std::string& path, int& fd, int& errorCode);

// Closes a descriptor opened by openConsoleFile (a negative FD is left alone).
void closeFile(int fd);

// Whether the calling process's standard input is a terminal.
bool stdinIsTerminal();

// Name of this computer as lock files and temporary file names record it: the host name, with
// every byte other than a letter, a digit, '.', '-' and '_' written as '%' and two hex digits.
// Empty when the host name does not tell computers apart (none, or one beginning with
// "localhost"): nothing is then ever taken for a leftover of this computer. Several computers
// may share one root directory; a process id says something only on the computer it runs on.
std::string hostTag();

// Content of the lock file of the process OWNERPID of this computer: the process id in
// "%d\n" form (so that a reader of the first line finds the owner), then the host tag and "\n".
std::string lockFileContent(int ownerPid);

// Whether the owner that the lock file content CONTENT records is known to have ended: its
// second line names this computer (hostTag() not empty) and no process of the id on its first
// line runs. A lock of another computer, one without a host line (written by an older menu
// or another program) and one that cannot be read are never taken as ended.
bool lockOwnerEnded(const std::string& content);

// Exclusive creation of a lock file (O_CREAT|O_EXCL): the file must not exist; it is created
// and gets lockFileContent(OWNERPID) as its content.
enum class LockCreate { Created, Exists, Failed };
LockCreate createLockFile(const std::string& path, int ownerPid, int& errorCode);

// Whether a lock file at PATH may be taken over: lockOwnerEnded of its content. Removed: the
// stale lock file was deleted (create it again at once); Gone: there is no lock file at PATH
// any more (create it again at once); Held: its owner runs, runs on another computer, or it
// names none that can be checked (an empty file is being written by its creator); Failed: the
// stale lock cannot be removed, with the system's error number in ERRORCODE.
// Processes taking over one lock at once remove it only once: the check and the removal are
// made under an exclusive advisory lock on the file, which is released when its holder ends.
enum class StaleLock { Removed, Gone, Held, Failed };
StaleLock removeStaleLockFile(const std::string& path, int& errorCode);

// The file that PATH names with symbolic links followed, in TARGET: PATH itself when it is no
// link or does not exist, else the file the last link of the chain names, also when that does
// not exist yet (a write then creates it, as opening the link would). Relative link targets
// count from the link's folder. False with ELOOP in ERRORCODE for a chain of more than 40
// links, or with the system's error number when a link cannot be read.
bool followLinks(const std::string& path, std::string& target, int& errorCode);

// Name of the temporary file that the process PID of this computer writes for the file BASE
// (a name without folder) beside it: "." + BASE + ".tl" + PID + "@" + hostTag() + "~" (without
// "@" and the tag when the tag is empty), BASE cut so that the name has at most 255 bytes.
std::string temporaryFileName(const std::string& base, int pid);

// Removes from the folder DIR the temporary files of earlier writes of BASE
// (temporaryFileName) that a process of this computer left when it ended: the tag is this
// computer's and no process of the id runs (or it is the caller's own id). Temporary files of
// other computers, of running processes and names without a host tag stay.
void removeLeftoverTemporaries(const std::string& dir, const std::string& base);

// Replaces the whole content of the file PATH by the SIZE bytes at DATA so that the file
// ends with either its whole old content or the whole new one: the bytes go unbuffered into
// a temporary file beside it (temporaryFileName, the file's permissions, synced to the disk)
// that is then renamed over it; every write, the sync and the close are checked, so a full
// disk or a file-size limit (EFBIG, the signal SIGXFSZ ignored meanwhile) fails without
// touching the file. A symbolic link is followed to the file it names (followLinks; a link
// to a file that does not exist yet creates that file and stays a link). Where the folder does
// not let a temporary file be created but the file itself is writable, the file is rewritten
// in place: the part that grows the file first (cut back on failure), then the rest, and the
// old content written back when that fails. Temporary files of earlier saves of this file
// that ended processes of this computer left are removed first (removeLeftoverTemporaries).
// An existing file that is not writable is refused (EACCES). False with the system's error number in ERRORCODE on failure.
bool replaceFileContent(const std::string& path, const char* data, std::size_t size, int& errorCode);

// Whether replaceFileContent could write PATH: an existing file must be a writable file, a new
// one needs a writable folder. False with the system's error number in ERRORCODE.
bool fileReplaceable(const std::string& path, int& errorCode);

// Identity of a file on the system (device and inode), for telling whether two names
// or two open descriptors refer to one file.
struct FileId {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};

// Identity of the file PATH names (links followed); false when it does not exist.
bool fileIdOf(const std::string& path, FileId& id);

// Whether PATH names a character device (/dev/null, /dev/zero, a terminal), links followed.
// Such a file holds nothing that a write could destroy: any number of results may name it.
bool isCharacterDevice(const std::string& path);

// Claim of a file that a computation program writes: PATH is opened for writing
// (created when absent) and an exclusive advisory lock (flock) is taken on it without
// waiting, so that two runs never write one file at the same time.
//   Taken:      FD holds the lock until releaseWriteLock(FD); ID is the file's identity.
//   Held:       another process holds the lock, or replaced the file while it was being
//               claimed; nothing was changed.
//   NotRegular: PATH names a device, pipe or the like: neither locked nor changed.
//   Failed:     PATH cannot be opened for writing; ERRORCODE is the system's error number.
enum class WriteClaim { Taken, Held, NotRegular, Failed };
WriteClaim claimForWriting(const std::string& path, int& fd, FileId& id, int& errorCode);

// Empties the file open on FD; false with the system's error number in ERRORCODE.
bool emptyFile(int fd, int& errorCode);

// Releases the lock taken by claimForWriting and closes FD.
void releaseWriteLock(int fd);

// Whether an exclusive advisory lock on PATH is held by someone else (false when PATH
// does not exist or cannot be opened).
bool writeLockHeld(const std::string& path);

// A write beyond the process's file-size limit fails with an error (EFBIG) that the
// program reports, instead of ending the process by the signal SIGXFSZ.
void ignoreFileSizeSignal();

// The longest path the system opens (PATH_MAX less its closing NUL).
std::size_t longestPath();

// The longest name of one entry of the folder DIR (pathconf _PC_NAME_MAX; NAME_MAX when
// the folder cannot be asked).
std::size_t longestNameIn(const std::string& dir);

// Whether a run could write the file PATH: it is no folder, an existing file can be
// written to, and the folder of a new one exists and takes new files.  False with the
// system's error number in ERRORCODE (EISDIR, ENOENT, ENOTDIR, EACCES, ...).
bool resultWritable(const std::string& path, int& errorCode);

// Text of the system's error number CODE ("No space left on device").
std::string errorText(int code);

// Root directory of the installation as set up system-wide: the value "Taurel_Root" of the
// system-scope settings of the organisation "Taurelon" (on Linux the file Taurelon.conf in
// the system configuration folder, normally /etc/xdg). Empty when it is not set, empty, or
// longer than 255 bytes. This stands in for the Windows registry value of the same name.
std::string settingsRootDir();

}  // namespace tl::platform
