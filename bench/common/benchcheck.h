// What every benchmark shares: the command-line switch --smallest (its smallest case,
// which CTest runs), the checks of the runs it times and its exit status.
//
// A benchmark times runs and prints figures; it also checks that each run it times
// computed what it should (a failed program run, a result off its reference), since a
// figure of a run that failed means nothing.  Its exit status is 0 when every check
// holds, 1 when one fails, and SKIPPED (77) when the data it needs are absent; CTest
// takes 77 as a skipped test.  No check is a time: timings vary with the machine's load.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tlbench {

constexpr int SKIPPED = 77;

// Whether ARGV holds --smallest; the switch is taken out of ARGC/ARGV, so that the
// positional arguments keep their places.
inline bool takeSmallest(int& argc, char** argv) {
  bool found = false;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--smallest") == 0) found = true;
    else argv[out++] = argv[i];
  }
  argc = out;
  argv[argc] = nullptr;
  return found;
}

// The checks of one benchmark run: each failed one is printed ("CHECK FAILED: ...")
// and makes the exit status 1.
class Checks {
 public:
  // Checks COND; when it fails prints the printf-style message FORMAT.
  bool expect(bool cond, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    if (cond) return true;
    std::va_list args;
    va_start(args, format);
    std::printf("CHECK FAILED: ");
    std::vprintf(format, args);
    std::printf("\n");
    va_end(args);
    ++failed_;
    return false;
  }
  int failed() const { return failed_; }
  // The exit status: 0 when every check held, else 1 (with a last line saying how many failed).
  int status() const {
    if (failed_ == 0) return 0;
    std::printf("%d check(s) failed\n", failed_);
    return 1;
  }

 private:
  int failed_ = 0;
};

}  // namespace tlbench
