// Helper of the platform tests: writes its argument count, its arguments (one per line) and
// its scheduling priority to the file named by ARGDUMP_OUT; sleeps ARGDUMP_SLEEP_MS
// milliseconds first and exits with ARGDUMP_EXIT (default 0).
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (const char* ms = std::getenv("ARGDUMP_SLEEP_MS")) usleep(static_cast<useconds_t>(std::atoi(ms)) * 1000);
  if (const char* out = std::getenv("ARGDUMP_OUT")) {
    if (FILE* f = std::fopen(out, "w")) {
      std::fprintf(f, "%d\n", argc);
      for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fprintf(f, "nice %d\n", getpriority(PRIO_PROCESS, 0));
      std::fclose(f);
    }
  }
  const char* code = std::getenv("ARGDUMP_EXIT");
  return code ? std::atoi(code) : 0;
}
