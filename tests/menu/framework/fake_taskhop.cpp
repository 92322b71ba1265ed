// Stand-in for the auxiliary program in the tests. Called with the path of its keyword file;
// acts on the file's TASKHOP_ACTION the way the real program answers:
//   LIST3     return code 0 and TASKHOP_RESULT with the values R1, R2, R3
//   ONE       return code 0 and TASKHOP_RESULT with the value ONLY
//   ERR       return code 2 and the text "bad input" in the SYSERR file
//   ERREMPTY  return code 2 and an empty SYSERR file
//   FATAL     return code 5
//   ODD       return code 7
//   NOTHING   leaves the file as it is
// With FAKE_TASKHOP_LOG set, its argument count and the file as received are copied there.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
std::string quotedValue(const std::string& line) {
  const auto a = line.find('"');
  const auto b = line.rfind('"');
  return a == std::string::npos || b <= a ? std::string() : line.substr(a + 1, b - a - 1);
}
bool begins(const std::string& line, const std::string& head) { return line.compare(0, head.size(), head) == 0; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 3;
  const std::string file = argv[1];
  std::vector<std::string> lines;
  {
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  if (const char* log = std::getenv("FAKE_TASKHOP_LOG")) {
    std::ofstream out(log);
    out << "ARGC " << argc << "\n";
    for (const std::string& l : lines) out << l << "\n";
  }
  std::string action, errorFile;
  for (const std::string& l : lines) {
    if (begins(l, "TASKHOP_ACTION ")) action = quotedValue(l);
    if (begins(l, "SYSERR ")) errorFile = quotedValue(l);
  }
  if (action == "NOTHING") return 0;

  std::string code = "0";
  std::vector<std::string> result;
  if (action == "LIST3") {
    result = {"R1", "R2", "R3"};
  } else if (action == "ONE") {
    result = {"ONLY"};
  } else if (action == "ERR" || action == "ERREMPTY") {
    code = "2";
    std::ofstream err(errorFile);
    if (action == "ERR") err << "bad input\n";
  } else if (action == "FATAL") {
    code = "5";
  } else {
    code = "7";
  }
  std::ofstream out(file);
  for (const std::string& l : lines) {
    if (begins(l, "TASKHOP_IRCODE "))
      out << "TASKHOP_IRCODE 1  \"" << code << "\"\n";
    else
      out << l << "\n";
  }
  if (!result.empty()) {
    out << "\nTASKHOP_RESULT " << result.size() << (result.size() == 1 ? "" : "\n");
    for (const std::string& r : result) out << "  \"" << r << "\"\n";
  }
  return 0;
}
