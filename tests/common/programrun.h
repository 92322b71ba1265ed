// Test helpers for runs of the computation programs as a user runs them: a copy of the
// example root (with the DE200 and pole files the model tests make), keyword values set
// in its input files, and the program run in that root under a watchdog, with its CPU
// time, exit status or signal, console and result files measured afterwards.
//
// A run is a child process in a process group of its own; the watchdog (wall-clock
// seconds) and the end of a run kill the whole group, so no helper process a program
// might start outlives the test. A CPU-time limit (RLIMIT_CPU) and a file-size limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails) keep a run that loops or
// floods the disk from harming the machine; no core files are written.
#pragma once
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "checkedin.h"
#include "testdata.h"

namespace tltest {

// Epochs of the example's precise orbit that a short LOWDYN example keeps.
constexpr int kShortExampleEpochs = 25;

// The whole file, byte for byte ("" when it cannot be read); at most LIMIT bytes.
inline std::string readHead(const std::filesystem::path& p, std::size_t limit = std::string::npos) {
  std::ifstream f(p, std::ios::binary);
  if (limit == std::string::npos) {
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string text(limit, '\0');
  f.read(&text[0], static_cast<std::streamsize>(limit));
  text.resize(static_cast<std::size_t>(f.gcount()));
  return text;
}

// Makes ROOT a fresh copy of the example root as the repository holds it (no results or
// data files of earlier runs), with links to the pole file and DE200 that the model tests
// make (DATADIR, normally TL_MODELS_DATA_DIR) where examples/run.sh would make them.
inline void copyExampleRoot(const std::filesystem::path& root, const std::string& dataDir) {
  namespace fs = std::filesystem;
  fs::remove_all(root);
  const std::string why = copyExampleRootAsCommitted(root);
  if (!why.empty()) throw std::runtime_error(why);
  fs::remove_all(root / "OUT");  // an empty output folder: what a run leaves there is all it holds
  fs::create_directories(root / "OUT");
  std::error_code ec;
  fs::create_symlink(dataDir + "/pole.dat", root / "GEN" / "POLE.DAT", ec);
  fs::create_symlink(dataDir + "/de200.eph", root / "GEN" / "DE200.EPH", ec);
}

// Runs a table of program runs may keep going at once: the processors this process may use
// (its affinity, as taskset or a container sets it; not every processor of the machine), at
// most 4, the processors CTest reserves for such a test. TL_SWEEP_JOBS, when a positive
// number, says otherwise.
inline int parallelRuns() {
  if (const char* env = std::getenv("TL_SWEEP_JOBS"); env && std::atoi(env) > 0) return std::atoi(env);
  cpu_set_t set;
  int usable = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) usable = CPU_COUNT(&set);
  if (usable <= 0) usable = static_cast<int>(std::thread::hardware_concurrency());
  return std::max(1, std::min(usable, 4));
}

// True when the pole file and DE200 of the model tests exist in DATADIR.
inline bool haveModelsData(const std::string& dataDir) {
  std::error_code ec;
  return std::filesystem::exists(dataDir + "/pole.dat", ec) && std::filesystem::exists(dataDir + "/de200.eph", ec);
}

// Sets KEYWORD of the input file INP/<PROGRAM>.INP below ROOT to the single value VALUE;
// a keyword line without a value (count 0, a file keyword naming no file) gets it.
// False when the file has no such keyword line with one value or none.
inline bool setKeyword(const std::filesystem::path& root, const std::string& program, const std::string& keyword,
                       const std::string& value) {
  const std::filesystem::path inp = root / "INP" / (program + ".INP");
  std::string text = readHead(inp);
  const std::regex line("(^|\n)" + keyword + " +(1 +\"[^\"\n]*\"|0 *(?=\n|$))");
  if (!std::regex_search(text, line)) return false;
  text = std::regex_replace(text, line, "$1" + keyword + " 1  \"" + value + "\"",
                            std::regex_constants::format_first_only);
  std::ofstream(inp, std::ios::binary) << text;
  return true;
}

// Sets KEYWORD of the input file INP to the single value VALUE: its keyword line
// (whatever its count and values) is replaced, or the line is added at the end.
inline void setKeywordLine(const std::filesystem::path& inp, const std::string& keyword, const std::string& value) {
  std::string text = readHead(inp);
  const std::string line = keyword + " 1  \"" + value + "\"";
  const std::regex old("(^|\n)" + keyword + " +-?[0-9]+[^\n]*");
  if (std::regex_search(text, old))
    text = std::regex_replace(text, old, "$1" + line, std::regex_constants::format_first_only);
  else
    text += "\n" + line + "\n";
  std::ofstream(inp, std::ios::binary) << text;
}

// Replaces the link PATH to the pole file by a copy of its header and of the records of
// the years FIRST to LAST.
inline void cutPole(const std::filesystem::path& path, int first, int last) {
  std::istringstream in(tltest::readHead(std::filesystem::canonical(path)));
  std::string out;
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    const int year = std::atoi(line.substr(0, 4).c_str());
    if (n < 6 || (year >= first && year <= last)) out += line + "\n";
  }
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary) << out;
}

// Cuts the precise orbit file PATH to its first EPOCHS epochs, with the epoch count of
// its header and its EOF line.
inline void cutSp3(const std::filesystem::path& path, int epochs) {
  std::istringstream in(tltest::readHead(path));
  std::string out;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("*", 0) == 0 && ++n > epochs) break;
    if (line.rfind("EOF", 0) == 0) break;
    if (out.empty() && line.size() >= 39) {
      std::ostringstream count;
      count << std::setw(7) << epochs;
      line.replace(32, 7, count.str());
    }
    out += line + "\n";
  }
  out += "EOF\n";
  std::ofstream(path, std::ios::binary) << out;
}

// The example run of PROGRAM in ROOT made short where its length proves nothing (a table
// of runs that checks how values and files are read, refused and written): LOWDYN on the
// first two hours of its precise orbit (25 epochs; the fit needs more than 21), the field
// to degree and order 10 and two iterations, the pole file cut to 2018 and 2019 (its
// search takes most of a short run); NBODIX over one year instead of twenty. Every
// keyword is read as in the whole example. False when a keyword could not be set.
inline bool shortenExample(const std::filesystem::path& root, const std::string& program) {
  bool ok = true;
  if (program == "LOWDYN") {
    for (const char* k : {"UPPER_N", "UPPER_M"}) ok = setKeyword(root, program, k, "10") && ok;
    ok = setKeyword(root, program, "NUM_ITER_ODET", "2") && ok;
    cutSp3(root / "GEN" / "S3A.SP3", kShortExampleEpochs);
    cutPole(root / "GEN" / "POLE.DAT", 2018, 2019);
  } else if (program == "NBODIX") {
    ok = setKeyword(root, program, "INT_LENGTH", "1.0");
  }
  return ok;
}

// Limits of one run, and its standard input.
struct RunLimits {
  double wallSeconds = 30.0;          // watchdog: the group is killed after this many seconds
  double cpuSeconds = 0.0;            // RLIMIT_CPU of the run (0: none)
  std::uintmax_t fileBytes = 0;       // RLIMIT_FSIZE of the run (0: none)
  bool consoleFull = false;           // standard output on /dev/full (console.txt takes stderr only)
  std::string input;                  // file below the run's root read as standard input ("": the null device)
  std::string inputFile;              // the program's input file below the root ("": INP/<PROGRAM>.INP)
  std::vector<std::pair<std::string, std::string>> environment;  // variables set for the run
};

// What a run did.
struct RunOutcome {
  bool ended = false;        // ended by itself before the watchdog
  int status = -1;           // exit status, -1 when a signal ended it or the watchdog stopped it
  int signal = 0;            // the signal that ended it (SIGKILL after the watchdog)
  double cpu = 0.0;          // user and system seconds
  double wall = 0.0;         // seconds from start to end
  std::string console;       // standard output and error (the head of it)
  std::string text;          // the console and the head of every file of OUT/
  std::uintmax_t bytes = 0;  // bytes of the console and of every file of the root the run wrote
};

// A running program (startProgram), finished by pollProgram.
struct RunningProgram {
  pid_t pid = -1;
  std::filesystem::path root;
  RunLimits limits;
  std::chrono::steady_clock::time_point start;
  std::uintmax_t bytesBefore = 0;
};

// Bytes of every regular file below DIR (links are not followed).
inline std::uintmax_t treeBytes(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2) && !it->is_symlink(e2)) bytes += it->file_size(e2);
  }
  return bytes;
}

// Starts the program PROGRAM of the folder BINDIR in ROOT on its input file
// INP/<PROGRAM>.INP; standard input is the null device (or the file LIMITS.input below
// ROOT: the answers to a program's questions, and then its end), standard output and
// error go to ROOT/console.txt.
inline RunningProgram startProgram(const std::filesystem::path& root, const std::string& program,
                                   const RunLimits& limits, const std::string& binDir = tltest::binDir()) {
  RunningProgram r;
  r.root = root;
  r.limits = limits;
  r.bytesBefore = treeBytes(root);
  const std::string exe = binDir + "/" + program;
  const std::string inp = limits.inputFile.empty() ? "INP/" + program + ".INP" : limits.inputFile;
  const std::string console = (root / "console.txt").string();
  const std::string input = limits.input.empty() ? std::string("/dev/null") : (root / limits.input).string();
  // The child's environment, made before the fork: a child of a process with threads may
  // call only async-signal-safe functions until it executes the program (setenv there
  // may wait forever on an allocator lock another thread held at the fork).
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& set : limits.environment) replaced = replaced || set.first == name;
    if (!replaced) environment.push_back(entry);
  }
  for (const auto& [name, value] : limits.environment) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* const argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(inp.c_str()), nullptr};
  r.start = std::chrono::steady_clock::now();
  r.pid = ::fork();
  if (r.pid == 0) {
    ::setpgid(0, 0);
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0 ||
        ::chdir(root.c_str()) != 0)
      ::_exit(126);
    if (limits.consoleFull) {
      const int full = ::open("/dev/full", O_WRONLY);
      if (full < 0 || ::dup2(full, 1) < 0) ::_exit(126);
    }
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (limits.cpuSeconds > 0) {
      const rlim_t s = static_cast<rlim_t>(limits.cpuSeconds + 0.999);
      const rlimit cpu{s, s + 2};
      ::setrlimit(RLIMIT_CPU, &cpu);
    }
    if (limits.fileBytes > 0) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit size{static_cast<rlim_t>(limits.fileBytes), static_cast<rlim_t>(limits.fileBytes)};
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
    ::execve(exe.c_str(), argv, envp.data());
    ::_exit(127);
  }
  if (r.pid > 0) ::setpgid(r.pid, r.pid);  // also from here: no race with the kill below
  return r;
}

// Checks the run R without waiting (WAIT: waits until it ends or the watchdog stops it).
// Returns true and fills OUT when the run has ended; the process group is killed
// and the run reaped.
inline bool pollProgram(RunningProgram& r, RunOutcome& out, bool wait = false) {
  namespace fs = std::filesystem;
  if (r.pid <= 0) {  // fork failed: nothing ran
    out = RunOutcome{};
    out.console = out.text = "the program could not be started";
    return true;
  }
  for (;;) {
    siginfo_t info{};
    // Looks without reaping, so that the group id cannot be reused before the group is killed.
    const int w = ::waitid(P_PID, static_cast<id_t>(r.pid), &info, WEXITED | WNOHANG | WNOWAIT);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.start).count();
    const bool exited = w == 0 && info.si_pid == r.pid;
    if (w < 0 && errno == EINTR) continue;
    if (!exited && w == 0 && elapsed <= r.limits.wallSeconds) {
      if (!wait) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    out.ended = exited;
    ::kill(-r.pid, SIGKILL);  // the watchdog, or helpers the program left behind
    int status = 0;
    struct rusage usage {};
    while (::wait4(r.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    out.wall = elapsed;
    out.status = out.ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    out.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
              usage.ru_stime.tv_usec * 1e-6;
    const std::uintmax_t after = treeBytes(r.root);
    out.bytes = after > r.bytesBefore ? after - r.bytesBefore : 0;
    out.console = readHead(r.root / "console.txt", 200000);
    out.text = out.console;
    std::error_code ec;
    for (const auto& f : fs::directory_iterator(r.root / "OUT", ec)) {
      std::error_code e2;
      if (!f.is_regular_file(e2)) continue;
      // Only the head of a large file is searched (messages come first).
      out.text += "\n" + readHead(f.path(), 200000);
    }
    return true;
  }
}

// Runs PROGRAM in ROOT (startProgram) and waits until it ends or the watchdog stops it.
inline RunOutcome runProgram(const std::filesystem::path& root, const std::string& program,
                             const RunLimits& limits = RunLimits{}) {
  RunOutcome out;
  RunningProgram r = startProgram(root, program, limits);
  if (r.pid < 0) return out;
  pollProgram(r, out, true);
  return out;
}

// What a run of PROGRAM in ROOT with LIMITS will read and write, as the program lists it
// after the check of its files (TL_RUN_FILES: the run ends there, computing nothing, with
// its program output and message file saying so): its result keywords with their names
// (the results the run asks for, from the program's file table and the run's options),
// and the pairs "input keyword, result keyword" where the run does not read the input and
// the result may write its file (the orbit of one mode is the observation of the next).
struct RunPlan {
  std::vector<std::pair<std::string, std::string>> results;
  std::set<std::pair<std::string, std::string>> mayWrite;
  std::string text;  // the list and the run's console and files
  RunOutcome outcome;
  bool hasResult(const std::string& keyword) const {
    for (const auto& r : results)
      if (r.first == keyword) return true;
    return false;
  }
};
inline RunPlan runPlan(const std::filesystem::path& root, const std::string& program, RunLimits limits) {
  const std::filesystem::path list = root / "plan.txt";
  limits.environment.push_back({"TL_RUN_FILES", list.string()});
  RunPlan plan;
  plan.outcome = runProgram(root, program, limits);
  const std::string listed = readHead(list);
  plan.text = listed + plan.outcome.text;
  std::istringstream in(listed);
  const std::regex result("^RESULT ([^ ]+)  (.*)$"), written("^INPUT  (.+?)  .*  MAY BE WRITTEN BY (.+)$");
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, result)) plan.results.emplace_back(m[1].str(), m[2].str());
    if (std::regex_match(line, m, written)) plan.mayWrite.insert({m[1].str(), m[2].str()});
  }
  std::error_code ec;
  std::filesystem::remove(list, ec);
  return plan;
}

// Runs PROGRAM in ROOT (runProgram) with TL_KEYS_ASKED set and returns the keywords the
// run read, in the order of their first request; OUTCOME is the run's.
inline std::vector<std::string> runCollectingAsked(const std::filesystem::path& root, const std::string& program,
                                                   const RunLimits& limits, RunOutcome& outcome) {
  const std::filesystem::path list = root.parent_path() / (root.filename().string() + ".asked");
  std::filesystem::remove(list);
  ::setenv("TL_KEYS_ASKED", list.c_str(), 1);
  outcome = runProgram(root, program, limits);
  ::unsetenv("TL_KEYS_ASKED");
  std::vector<std::string> asked;
  std::ifstream in(list);
  for (std::string k; std::getline(in, k);)
    if (!k.empty()) asked.push_back(k);
  in.close();
  std::filesystem::remove(list);
  return asked;
}

}  // namespace tltest
