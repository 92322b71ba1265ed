// Test helpers for child processes: a piece of a test run in a forked child under limits
// that the test process itself must not take on (a file-size limit, the rights of an
// ordinary user), and a program run as a child process with its standard output and error
// in files and, when asked, a file-size limit (the shell's ulimit -f).
#pragma once
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tltest {

// User id under which runInChild runs with UNPRIVILEGED: "nobody" when the tests run as the
// super-user (who may write anything), else the test's own user.
inline uid_t unprivilegedUid() { return ::geteuid() == 0 ? 65534 : ::geteuid(); }
inline gid_t unprivilegedGid() { return ::geteuid() == 0 ? 65534 : ::getegid(); }

// Runs BODY in a forked child and returns the text it returns. FILESIZELIMIT (bytes, when
// not negative) becomes the child's soft file-size limit, with the signal SIGXFSZ left at its
// default (the code under test must not be ended by it); UNPRIVILEGED runs the child under
// unprivilegedUid(). A child that ends otherwise gives "child ended: signal N" or
// "child ended: status N".
inline std::string runInChild(const std::function<std::string()>& body, long fileSizeLimit = -1,
                              bool unprivileged = false) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(fds[0]);
    ::signal(SIGXFSZ, SIG_DFL);
    if (unprivileged && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(unprivilegedGid()) != 0 || ::setuid(unprivilegedUid()) != 0)
        ::_exit(90);
    }
    if (fileSizeLimit >= 0) {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(91);
    }
    const std::string text = body();
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t w = ::write(fds[1], text.data() + done, text.size() - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ::_exit(92);
      done += static_cast<std::size_t>(w);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t r = ::read(fds[0], buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    text.append(buffer, static_cast<std::size_t>(r));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return "child ended: signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child ended: status " + std::to_string(WEXITSTATUS(status));
  return text;
}

// Process id of a process that has ended (and been reaped): its id is free.
inline int endedProcessId() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return static_cast<int>(pid);
}

// Starts ARGV (ARGV[0] an exact path) in the folder CWD; its standard output goes to
// OUTFILE and its standard error to ERRFILE, its standard input is the null device.
// FILESIZELIMIT > 0: no file of the child may grow beyond that many bytes
// (RLIMIT_FSIZE), and the signal of the limit is ignored, so that the write fails.
// Returns the child's process id (-1 when it could not be started).
inline pid_t startChild(const std::vector<std::string>& argv, const std::string& cwd,
                        const std::string& outFile, const std::string& errFile,
                        long fileSizeLimit = 0) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int in = ::open("/dev/null", O_RDONLY);
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
      ::chdir(cwd.c_str()) != 0)
    ::_exit(126);
  if (fileSizeLimit > 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  ::execv(args[0], args.data());
  ::_exit(127);
}

// Waits for the child PID; its exit status, or -1 when a signal ended it.
inline int waitChild(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// startChild and waitChild in one.
inline int runChild(const std::vector<std::string>& argv, const std::string& cwd, const std::string& outFile,
                    const std::string& errFile, long fileSizeLimit = 0) {
  const pid_t pid = startChild(argv, cwd, outFile, errFile, fileSizeLimit);
  return pid < 0 ? -1 : waitChild(pid);
}

}  // namespace tltest
