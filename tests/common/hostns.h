// Test helpers that stand in for several computers sharing one folder: a child process gets a
// UTS namespace of its own (its own host name) and a PID namespace of its own (it cannot see
// the processes of the other "computers", and their process ids may be the same as its own).
// Needs the right to make namespaces: the super-user's, or unprivileged user namespaces.
#pragma once
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tltest {

namespace hostns_detail {
inline bool writeText(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}
}  // namespace hostns_detail

// In a forked child only: new UTS and PID namespaces, with HOST as the host name. Children
// that the caller forks afterwards live in the new PID namespace (the first one is its
// process 1). Without the super-user's rights a user namespace is made as well, in which the
// caller keeps its user and group ids. Empty on success, else the reason.
inline std::string enterHost(const std::string& host) {
  if (::unshare(CLONE_NEWUTS | CLONE_NEWPID) != 0) {
    if (errno != EPERM) return std::string("unshare: ") + std::strerror(errno);
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWUTS | CLONE_NEWPID) != 0)
      return std::string("unshare: ") + std::strerror(errno);
    const std::string u = std::to_string(uid), g = std::to_string(gid);
    if (!hostns_detail::writeText("/proc/self/setgroups", "deny") ||
        !hostns_detail::writeText("/proc/self/uid_map", u + " " + u + " 1\n") ||
        !hostns_detail::writeText("/proc/self/gid_map", g + " " + g + " 1\n"))
      return std::string("user namespace ids: ") + std::strerror(errno);
  }
  if (::sethostname(host.data(), host.size()) != 0) return std::string("sethostname: ") + std::strerror(errno);
  return std::string();
}

// Runs the programs ARGVS (each ARGV[0] an exact path) one after the other on a "computer" of
// its own named HOST: a process 1 of a new PID namespace starts each and waits for it. Their
// standard output and error, and after each a line "exit N" or "signal N", are appended to
// OUTFILE. Returns the process id of the starter (wait for it with waitpid; its status is 0
// when the namespaces were made, else 3 with the reason in OUTFILE), or -1.
inline pid_t startOnHost(const std::string& host, const std::vector<std::vector<std::string>>& argvs,
                         const std::string& outFile) {
  const pid_t starter = ::fork();
  if (starter != 0) return starter;
  const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const int in = ::open("/dev/null", O_RDONLY);
  if (out < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(3);
  const std::string why = enterHost(host);
  if (!why.empty()) {
    std::fprintf(stderr, "%s\n", why.c_str());
    ::_exit(3);
  }
  const pid_t init = ::fork();
  if (init < 0) ::_exit(3);
  if (init == 0) {
    for (const std::vector<std::string>& argv : argvs) {
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::execv(args[0], args.data());
        ::_exit(127);
      }
      int status = 0;
      while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      const std::string line = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) + "\n"
                                                   : "exit " + std::to_string(WEXITSTATUS(status)) + "\n";
      (void)!::write(1, line.data(), line.size());
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(init, &status, 0) < 0 && errno == EINTR) {
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
}

// Whether a test can make "computers" here: empty when it can, else the reason.
inline std::string hostNamespacesUnavailable() {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const std::string why = enterHost("probe");
    (void)!::write(fds[1], why.data(), why.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string why;
  char buffer[256];
  ssize_t r;
  while ((r = ::read(fds[0], buffer, sizeof buffer)) > 0 || (r < 0 && errno == EINTR))
    if (r > 0) why.append(buffer, static_cast<std::size_t>(r));
  ::close(fds[0]);
  int status = 0;
  while (pid > 0 && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return pid < 0 ? "fork failed" : why;
}

}  // namespace tltest
