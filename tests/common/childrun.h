// Test helper: a program run as a child process, with its standard output and error
// in files and, when asked, a file-size limit (the shell's ulimit -f).
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tltest {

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
