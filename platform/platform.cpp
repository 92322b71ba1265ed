// Linux implementation of the platform services (POSIX).
#include "platform.h"
#include "resolvedpath.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tl::platform {

int processId() { return static_cast<int>(::getpid()); }

bool processExists(int pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool environmentValue(const std::string& name, std::string& value) {
  if (name.empty()) return false;
  const char* v = std::getenv(name.c_str());
  if (!v) return false;
  value = v;
  return true;
}

void sleepMilliseconds(int ms) {
  if (ms <= 0) return;
  timespec req{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  timespec rem{};
  while (::nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
}

char dirSeparator() { return '/'; }

std::string executableFile(const std::string& programPath) {
  const std::size_t n = programPath.size();
  if (n >= 4) {
    std::string tail = programPath.substr(n - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (tail == ".EXE") return programPath.substr(0, n - 4);
  }
  return programPath;
}

namespace {

// Argument vector as the exec call wants it; the strings stay owned by ARGV.
std::vector<char*> execVector(const std::vector<std::string>& argv) {
  std::vector<char*> v;
  v.reserve(argv.size() + 1);
  for (const std::string& a : argv) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// Runs in the child after fork: only async-signal-safe calls. Reports a failed exec
// through the close-on-exec pipe FD and ends.
[[noreturn]] void execChild(char* const* argv, bool raisePriority, int fd, bool emptyStdin, int consoleFd = -1) {
  if (emptyStdin) {
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != 0) {
      (void)::dup2(null, 0);
      ::close(null);
    }
  }
  if (consoleFd >= 0) {
    // Standard output and error both go to the console file, in the order written.
    for (int target : {1, 2}) {
      if (consoleFd == target)
        (void)::fcntl(target, F_SETFD, 0);  // keep it open across the exec
      else
        (void)::dup2(consoleFd, target);
    }
  }
  if (raisePriority) {
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, 0);
    if (errno == 0) (void)::setpriority(PRIO_PROCESS, 0, nice - 5);  // refused: run as is
  }
  ::execv(argv[0], argv);
  int err = errno;
  ssize_t w = ::write(fd, &err, sizeof err);
  (void)w;
  ::_exit(127);
}

// Reads the exec error number that the child reports; 0 when the exec succeeded
// (the pipe was closed by the exec without data).
int readExecError(int fd) {
  int err = 0;
  ssize_t got;
  do {
    got = ::read(fd, &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof err) ? err : 0;
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (!ended_ && pid_ > 0) {
    int status;
    (void)::waitpid(pid_, &status, WNOHANG);
  }
}

// Common start of a process launch: checks the argument vector, builds the exec
// vector ARGS, opens the close-on-exec pipe FDS through which the child reports a
// failed exec, and forks.  Returns the fork's result (0 in the child), or -1 with
// ERRORCODE set (nothing left open) when the launch cannot begin.
static pid_t forkWithExecPipe(const std::vector<std::string>& argv, std::vector<char*>& args,
                              int fds[2], int& errorCode) {
  errorCode = 0;
  if (argv.empty() || argv[0].empty()) {
    errorCode = ENOENT;
    return -1;
  }
  args = execVector(argv);
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    errorCode = errno;
    return -1;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    errorCode = errno;
    ::close(fds[0]);
    ::close(fds[1]);
  }
  return pid;
}

bool ChildProcess::start(const std::vector<std::string>& argv, bool raisePriority, int& errorCode, bool emptyStdin,
                         int consoleFd) {
  std::vector<char*> args;
  int fds[2];
  const pid_t pid = forkWithExecPipe(argv, args, fds, errorCode);
  if (pid < 0) return false;
  if (pid == 0) {
    ::close(fds[0]);
    execChild(args.data(), raisePriority, fds[1], emptyStdin, consoleFd);
  }
  ::close(fds[1]);
  int err = readExecError(fds[0]);
  ::close(fds[0]);
  pid_ = pid;
  ended_ = false;
  exitStatus_ = -1;
  termSignal_ = 0;
  if (err != 0) {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    errorCode = err;
    return false;
  }
  return true;
}

bool ChildProcess::isRunning() {
  if (ended_ || pid_ <= 0) return false;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return true;
  ended_ = true;
  if (r == pid_ && WIFEXITED(status)) exitStatus_ = WEXITSTATUS(status);
  if (r == pid_ && WIFSIGNALED(status)) termSignal_ = WTERMSIG(status);
  return false;
}

void ChildProcess::waitPolling(int intervalMs) {
  while (isRunning()) sleepMilliseconds(intervalMs);
}

bool startDetached(const std::vector<std::string>& argv, bool raisePriority, int& errorCode, bool emptyStdin) {
  // Double fork: the intermediate child ends at once, so the program is adopted by init
  // and reaped there; the pipe still carries an exec failure of the grandchild.
  std::vector<char*> args;
  int fds[2];
  const pid_t mid = forkWithExecPipe(argv, args, fds, errorCode);
  if (mid < 0) return false;
  if (mid == 0) {
    ::close(fds[0]);
    pid_t pid = ::fork();
    if (pid < 0) {
      int err = errno;
      ssize_t w = ::write(fds[1], &err, sizeof err);
      (void)w;
      ::_exit(127);
    }
    if (pid == 0) execChild(args.data(), raisePriority, fds[1], emptyStdin);
    ::_exit(0);
  }
  ::close(fds[1]);
  int status;
  while (::waitpid(mid, &status, 0) < 0 && errno == EINTR) {
  }
  int err = readExecError(fds[0]);
  ::close(fds[0]);
  if (err != 0) {
    errorCode = err;
    return false;
  }
  return true;
}

bool openConsoleFile(const std::string& path, int& fd, int& errorCode) {
  errorCode = 0;
  fd = -1;
  if (path.empty()) {
    errorCode = ENOENT;
    return false;
  }
  int f;
  do {
    f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  } while (f < 0 && errno == EINTR);
  if (f < 0) {
    errorCode = errno;
    return false;
  }
  struct stat st;
  const bool regular = ::fstat(f, &st) == 0 && S_ISREG(st.st_mode);
  // Another run's console is never emptied: claimed first, emptied only once it is ours.
  if (regular && ::flock(f, LOCK_EX | LOCK_NB) != 0) {
    errorCode = errno;
    ::close(f);
    return false;
  }
  if (regular && ::ftruncate(f, 0) != 0) {
    errorCode = errno;
    ::close(f);
    return false;
  }
  fd = f;
  return true;
}

void closeFile(int fd) {
  if (fd >= 0) ::close(fd);
}

bool stdinIsTerminal() { return ::isatty(0) == 1; }

LockCreate createLockFile(const std::string& path, int ownerPid, int& errorCode) {
  errorCode = 0;
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    errorCode = errno;
    return errno == EEXIST ? LockCreate::Exists : LockCreate::Failed;
  }
  // One write: a reader finds the whole content or, while it is being written, none of it.
  const std::string text = lockFileContent(ownerPid);
  const ssize_t len = static_cast<ssize_t>(text.size());
  ssize_t done = 0;
  while (done < len) {
    ssize_t w = ::write(fd, text.data() + done, static_cast<std::size_t>(len - done));
    if (w < 0) {
      if (errno == EINTR) continue;
      errorCode = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return LockCreate::Failed;
    }
    done += w;
  }
  if (::close(fd) != 0) {
    errorCode = errno;
    ::unlink(path.c_str());
    return LockCreate::Failed;
  }
  return LockCreate::Created;
}

bool fileIdOf(const std::string& path, FileId& id) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  id.device = static_cast<unsigned long long>(st.st_dev);
  id.inode = static_cast<unsigned long long>(st.st_ino);
  return true;
}

bool isCharacterDevice(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

WriteClaim claimForWriting(const std::string& path, int& fd, FileId& id, int& errorCode) {
  errorCode = 0;
  fd = -1;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return WriteClaim::NotRegular;
  // Non-blocking, so that a pipe put in the file's place meanwhile cannot hold the open.
  int f;
  do {
    f = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (f < 0 && errno == EINTR);
  if (f < 0) {
    errorCode = errno;
    return WriteClaim::Failed;
  }
  if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(f);
    return WriteClaim::NotRegular;
  }
  int rc;
  do {
    rc = ::flock(f, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0 && errno == EWOULDBLOCK) {
    ::close(f);
    return WriteClaim::Held;
  }
  // (A file system without advisory locks: the file is written unlocked.)
  // The name must still lead to the locked file: another run may have removed it and
  // started a new one under that name while this open waited for nothing.
  struct stat now;
  if (::stat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
    ::close(f);
    return WriteClaim::Held;
  }
  fd = f;
  id.device = static_cast<unsigned long long>(st.st_dev);
  id.inode = static_cast<unsigned long long>(st.st_ino);
  return WriteClaim::Taken;
}

bool emptyFile(int fd, int& errorCode) {
  errorCode = 0;
  int rc;
  do {
    rc = ::ftruncate(fd, 0);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) errorCode = errno;
  return rc == 0;
}

void releaseWriteLock(int fd) {
  if (fd >= 0) ::close(fd);  // closing the only descriptor of the claim releases its lock
}

bool writeLockHeld(const std::string& path) {
  const int f = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (f < 0) return false;
  const bool held = ::flock(f, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(f);
  return held;
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

std::string errorText(int code) { return std::strerror(code); }
std::size_t longestPath() { return PATH_MAX - 1; }

std::size_t longestNameIn(const std::string& dir) {
  errno = 0;
  const long n = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<std::size_t>(n) : NAME_MAX;
}

namespace {

// Follows the links of PATH (absolute) part by part; BUDGET: the links still allowed.
// BROKEN is set when a part before the last does not exist: the system would refuse
// the path there (also before a "..").
std::string followLinks(const std::string& path, int& budget, bool& broken) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    const std::size_t j = path.find('/', i);
    const std::string part = path.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (!part.empty()) parts.push_back(part);
    if (j == std::string::npos) break;
    i = j + 1;
  }
  std::string result = "/";
  auto join = [](const std::string& dir, const std::string& name) { return dir == "/" ? "/" + name : dir + "/" + name; };
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    struct stat st;
    if (k > 0 && ::stat(result.c_str(), &st) != 0) broken = true;
    if (part == ".") continue;
    if (part == "..") {
      const std::size_t slash = result.find_last_of('/');
      result = slash == 0 ? "/" : result.substr(0, slash);
      continue;
    }
    const std::string next = join(result, part);
    if (budget > 0 && ::lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      std::vector<char> buf(static_cast<std::size_t>(PATH_MAX) + 1);
      const ssize_t n = ::readlink(next.c_str(), buf.data(), buf.size() - 1);
      if (n >= 0) {
        --budget;
        const std::string target(buf.data(), static_cast<std::size_t>(n));
        result = followLinks(!target.empty() && target[0] == '/' ? target : join(result, target), budget, broken);
        continue;
      }
    }
    result = next;
  }
  return result;
}

// True when FOLDER lies on a file system of the system's own state (/proc, /sys).
bool systemStateFolder(const std::string& folder) {
  struct statfs fs;
  if (::statfs(folder.c_str(), &fs) != 0) return false;
  constexpr long kProc = 0x9fa0, kSys = 0x62656572;
  return fs.f_type == kProc || fs.f_type == kSys;
}

}  // namespace

namespace {
std::string resolved(const std::string& path, bool& broken) {
  broken = false;
  if (path.empty()) return path;
  std::string absolute = path;
  if (path[0] != '/') {
    std::vector<char> cwd(static_cast<std::size_t>(PATH_MAX) + 1);
    if (::getcwd(cwd.data(), cwd.size()) != nullptr) absolute = std::string(cwd.data()) + "/" + path;
  }
  int budget = 40;
  return followLinks(absolute, budget, broken);
}
}  // namespace

std::string resolvedPath(const std::string& path) {
  bool broken = false;
  return resolved(path, broken);
}

namespace {

// The name of the write probe number N of the process PID of this computer:
// ".tl_write_probe_" PID "_" N, then "@" and hostTag() where the tag names this computer.
std::string probeName(int pid, int n) {
  const std::string tag = hostTag();
  return ".tl_write_probe_" + std::to_string(pid) + "_" + std::to_string(n) + (tag.empty() ? "" : "@" + tag);
}

// A run killed between making its probe and removing it leaves the probe behind: the
// probes in DIR that processes of this computer left when they ended (or the caller's own
// process number, left by an earlier process) are removed.  Probes of running processes,
// of other computers and without a host tag stay.
void removeDeadProbes(const std::string& dir) {
  const std::string tag = hostTag();
  if (tag.empty()) return;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string head = ".tl_write_probe_", end = "@" + tag;
  const int own = processId();
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= head.size() + end.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
      continue;
    const std::string middle = name.substr(head.size(), name.size() - head.size() - end.size());
    const std::size_t sep = middle.find('_');
    if (sep == 0 || sep == std::string::npos || middle.find_first_not_of("0123456789_") != std::string::npos ||
        sep + 1 >= middle.size() || middle.find('_', sep + 1) != std::string::npos || sep > 9)
      continue;
    const int pid = std::atoi(middle.substr(0, sep).c_str());
    if (pid <= 0) continue;
    if (pid == own || !processExists(pid)) (void)::unlinkat(::dirfd(d), name.c_str(), 0);
  }
  ::closedir(d);
}

}  // namespace

bool resultWritable(const std::string& path, int& errorCode) {
  errorCode = 0;
  bool broken = false;
  const std::string file = resolved(path, broken);
  const std::size_t slash = file.find_last_of('/');
  const std::string dir = slash == 0 ? "/" : file.substr(0, slash);
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      errorCode = EISDIR;
      return false;
    }
    if (S_ISCHR(st.st_mode)) return true;
    if (systemStateFolder(dir)) {
      errorCode = EOPNOTSUPP;
      return false;
    }
    // Opened for writing without being changed (no truncation, nothing written).
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      errorCode = errno;
      return false;
    }
    ::close(fd);
    return true;
  }
  if (errno != ENOENT) {
    errorCode = errno;
    return false;
  }
  // A new file (also through links to a file not yet there): a file is made in the
  // folder the links lead to, and removed at once.
  if (broken) {
    errorCode = ENOENT;
    return false;
  }
  struct stat ds;
  if (::stat(dir.c_str(), &ds) != 0) {
    errorCode = errno;
    return false;
  }
  if (!S_ISDIR(ds.st_mode)) {
    errorCode = ENOTDIR;
    return false;
  }
  if (systemStateFolder(dir)) {
    errorCode = EOPNOTSUPP;
    return false;
  }
  static int probes = 0;
  removeDeadProbes(dir);
  const std::string probe = (dir == "/" ? std::string() : dir) + "/" + probeName(processId(), ++probes);
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    errorCode = errno;
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace tl::platform
