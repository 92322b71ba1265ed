// Stand-in for the parent package's processing engine in the tests: writes its argument count
// and each argument on a line of its own into the file named by FAKE_ENGINE_LOG (written to a
// temporary name and renamed, so that a reader never sees half a log).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* log = std::getenv("FAKE_ENGINE_LOG");
  if (!log) return 1;
  const std::string temp = std::string(log) + ".part";
  {
    std::ofstream out(temp);
    out << "ARGC " << argc - 1 << "\n";
    for (int i = 1; i < argc; ++i) out << "ARG " << argv[i] << "\n";
  }
  return std::rename(temp.c_str(), log) == 0 ? 0 : 1;
}
