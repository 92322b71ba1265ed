// Linux implementation of the checked whole-file writes, of the names of their temporary
// files and of the take-over of stale lock files (POSIX).
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace tl::platform {

namespace {

// SIGXFSZ ignored while it lives: a write past the file-size limit then fails with EFBIG
// instead of ending the process, so that the failure can be reported.
class IgnoreFileSizeSignal {
public:
  IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    active_ = ::sigaction(SIGXFSZ, &ignore, &old_) == 0;
  }
  ~IgnoreFileSizeSignal() {
    if (active_) ::sigaction(SIGXFSZ, &old_, nullptr);
  }
  IgnoreFileSizeSignal(const IgnoreFileSizeSignal&) = delete;
  IgnoreFileSizeSignal& operator=(const IgnoreFileSizeSignal&) = delete;

private:
  struct sigaction old_ {};
  bool active_ = false;
};

// Writes SIZE bytes at DATA at OFFSET of FD; false with ERR set when a write fails.
bool writeAt(int fd, const char* data, std::size_t size, off_t offset, int& err) {
  while (size > 0) {
    const ssize_t w = ::pwrite(fd, data, size, offset);
    if (w < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (w == 0) {
      err = EIO;
      return false;
    }
    data += w;
    size -= static_cast<std::size_t>(w);
    offset += w;
  }
  return true;
}

// The whole content of FD from its start; false with ERR set when reading fails.
bool readAll(int fd, std::string& content, int& err) {
  content.clear();
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    const ssize_t r = ::pread(fd, buffer, sizeof buffer, offset);
    if (r < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (r == 0) return true;
    content.append(buffer, static_cast<std::size_t>(r));
    offset += r;
  }
}

int syncFile(int fd) {
  int r;
  do {
    r = ::fsync(fd);
  } while (r != 0 && errno == EINTR);
  // Files that cannot be synced (some special file systems) are written all the same.
  return r == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
}

void splitPath(const std::string& path, std::string& dir, std::string& base) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Process id written as the decimal number DIGITS; 0 when it is none that a process can have.
int processIdOf(const std::string& digits) {
  if (!allDigits(digits) || digits.size() > 10) return 0;
  const long long id = std::atoll(digits.c_str());
  return id > 0 && id <= INT_MAX ? static_cast<int>(id) : 0;
}

// Rewrites the file PATH in place (its folder takes no new file): the part beyond the old
// end first, cut back when that fails; then the rest over the old bytes, which are written
// back when that fails.
bool rewriteInPlace(const std::string& path, const char* data, std::size_t size, int& errorCode) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    errorCode = errno;
    return false;
  }
  std::string old;
  int err = 0;
  if (!readAll(fd, old, err)) {
    ::close(fd);
    errorCode = err;
    return false;
  }
  const std::size_t oldSize = old.size();
  auto restore = [&] {
    int ignored = 0;
    (void)writeAt(fd, old.data(), oldSize, 0, ignored);
    (void)::ftruncate(fd, static_cast<off_t>(oldSize));
    (void)syncFile(fd);
  };
  bool ok = true;
  if (size > oldSize && !writeAt(fd, data + oldSize, size - oldSize, static_cast<off_t>(oldSize), err)) {
    (void)::ftruncate(fd, static_cast<off_t>(oldSize));
    ok = false;
  }
  if (ok && !writeAt(fd, data, std::min(size, oldSize), 0, err)) {
    restore();
    ok = false;
  }
  if (ok && size < oldSize && ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    err = errno;
    restore();
    ok = false;
  }
  if (ok && (err = syncFile(fd)) != 0) {
    restore();
    ok = false;
  }
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (!ok) errorCode = err;
  return ok;
}

// The target of a whole-file write, links followed: PATH, whether it EXISTS (its status
// in ST), its folder DIR and name BASE. False with the system's error number in ERRORCODE
// when it cannot be written whole: an existing entry that is no writable regular file, or
// a name that ends in a folder.
struct WriteTarget {
  std::string path, dir, base;
  struct stat st {};
  bool exists = false;
};

bool checkWriteTarget(const std::string& name, WriteTarget& t, int& errorCode) {
  errorCode = 0;
  if (!followLinks(name, t.path, errorCode)) return false;
  t.exists = ::stat(t.path.c_str(), &t.st) == 0;
  if (!t.exists && errno != ENOENT) {
    errorCode = errno;
    return false;
  }
  if (t.exists && !S_ISREG(t.st.st_mode)) {
    errorCode = S_ISDIR(t.st.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (t.exists && ::access(t.path.c_str(), W_OK) != 0) {
    errorCode = errno;
    return false;
  }
  splitPath(t.path, t.dir, t.base);
  if (t.base.empty()) {
    errorCode = EISDIR;
    return false;
  }
  return true;
}

}  // namespace

std::string hostTag() {
  struct utsname u {};
  if (::uname(&u) != 0) return std::string();
  const std::string name = u.nodename;
  std::string lower = name.substr(0, 9);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (name.empty() || name == "(none)" || lower == "localhost") return std::string();
  static const char hex[] = "0123456789ABCDEF";
  std::string tag;
  for (const char ch : name) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
        c == '_') {
      tag += ch;
    } else {
      tag += '%';
      tag += hex[c >> 4];
      tag += hex[c & 15];
    }
  }
  return tag;
}

std::string lockFileContent(int ownerPid) {
  return std::to_string(ownerPid) + "\n" + hostTag() + "\n";
}

bool lockOwnerEnded(const std::string& content) {
  const std::size_t end = content.find('\n');
  const int owner = end == std::string::npos ? 0 : processIdOf(content.substr(0, end));
  // Exactly what a process of this computer writes, with a host tag that names the computer.
  if (owner == 0 || hostTag().empty() || content != lockFileContent(owner)) return false;
  return !processExists(owner);
}

bool followLinks(const std::string& path, std::string& target, int& errorCode) {
  errorCode = 0;
  std::string p = path;
  for (int links = 0;; ++links) {
    struct stat ls {};
    if (::lstat(p.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) {
      target = p;
      return true;
    }
    if (links == 40) {
      errorCode = ELOOP;
      return false;
    }
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), buffer, sizeof buffer);
    if (n < 0 || n >= static_cast<ssize_t>(sizeof buffer)) {
      errorCode = n < 0 ? errno : ENAMETOOLONG;
      return false;
    }
    const std::string next(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = p.find_last_of('/');
    p = next.empty() || next[0] == '/' || slash == std::string::npos ? next : p.substr(0, slash + 1) + next;
  }
}

std::string temporaryFileName(const std::string& base, int pid) {
  const std::string tag = hostTag();
  const std::string tail = ".tl" + std::to_string(pid) + (tag.empty() ? std::string() : "@" + tag) + "~";
  const std::size_t room = tail.size() + 1 < 255 ? 255 - 1 - tail.size() : 0;
  return "." + base.substr(0, room) + tail;
}

void removeLeftoverTemporaries(const std::string& dir, const std::string& base) {
  const std::string tag = hostTag();
  if (tag.empty()) return;  // no name of this computer can be told from another's
  const std::string end = "@" + tag + "~";
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const int own = processId();
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= end.size() || name.compare(name.size() - end.size(), end.size(), end) != 0) continue;
    const std::string head = name.substr(0, name.size() - end.size());
    const std::size_t mark = head.rfind(".tl");
    if (mark == std::string::npos) continue;
    const int pid = processIdOf(head.substr(mark + 3));
    // The whole name must be the one that process gave its temporary file of BASE.
    if (pid == 0 || name != temporaryFileName(base, pid)) continue;
    if (pid == own || !processExists(pid)) (void)::unlinkat(::dirfd(d), name.c_str(), 0);
  }
  ::closedir(d);
}

bool fileReplaceable(const std::string& name, int& errorCode) {
  WriteTarget t;
  if (!checkWriteTarget(name, t, errorCode)) return false;
  if (!t.exists && ::access(t.dir.c_str(), W_OK | X_OK) != 0) {
    errorCode = errno;
    return false;
  }
  return true;
}

bool replaceFileContent(const std::string& name, const char* data, std::size_t size, int& errorCode) {
  WriteTarget t;
  if (!checkWriteTarget(name, t, errorCode)) return false;
  const std::string& path = t.path;
  const std::string& dir = t.dir;
  const std::string& base = t.base;
  const bool exists = t.exists;
  const struct stat& st = t.st;
  removeLeftoverTemporaries(dir, base);

  const IgnoreFileSizeSignal noSignal;
  const std::string temp = dir + "/" + temporaryFileName(base, processId());
  const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
  int fd;
  do {
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int err = errno;
    // A folder that takes no new file: a writable file in it is rewritten in place.
    if (exists && (err == EACCES || err == EPERM))
      return rewriteInPlace(path, data, size, errorCode);
    errorCode = err;
    return false;
  }
  int err = 0;
  bool ok = writeAt(fd, data, size, 0, err);
  if (ok && exists) {
    // The group and the permissions of the file stay; the owner becomes the writer (only the
    // super-user may give a file away), and hard links to the old file keep the old content.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    (void)::fchmod(fd, mode);
  }
  if (ok && (err = syncFile(fd)) != 0) ok = false;
  if (::close(fd) != 0 && ok) {
    err = errno;
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    err = errno;
    ok = false;
  }
  if (!ok) {
    (void)::unlink(temp.c_str());
    errorCode = err;
  }
  return ok;
}

StaleLock removeStaleLockFile(const std::string& path, int& errorCode) {
  errorCode = 0;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return StaleLock::Gone;
    errorCode = errno;
    return StaleLock::Failed;
  }
  // Another process is deciding on this lock file: leave it to that one.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return StaleLock::Held;
  }
  // The name may meanwhile belong to a new lock file: only the file opened here is judged.
  struct stat opened {}, named {};
  if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
      opened.st_ino != named.st_ino) {
    ::close(fd);
    return StaleLock::Gone;
  }
  std::string content;
  int err = 0;
  if (!readAll(fd, content, err)) {
    ::close(fd);
    return StaleLock::Held;
  }
  if (!lockOwnerEnded(content)) {
    ::close(fd);
    return StaleLock::Held;
  }
  StaleLock result = StaleLock::Removed;
  if (::unlink(path.c_str()) != 0) {
    errorCode = errno;
    result = errno == ENOENT ? StaleLock::Gone : StaleLock::Failed;
  }
  ::close(fd);
  return result;
}

}  // namespace tl::platform
