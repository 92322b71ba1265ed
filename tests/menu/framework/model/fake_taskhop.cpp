// Stand-in for the auxiliary program in the tests. Called with the path of its keyword file;
// acts on the file's TASKHOP_ACTION the way the real program answers:
//   LIST3     return code 0 and TASKHOP_RESULT with the values R1, R2, R3
//   ONE       return code 0 and TASKHOP_RESULT with the value ONLY
//   ERR       return code 2 and the text "bad input" in the SYSERR file
//   ERREMPTY  return code 2 and an empty SYSERR file
//   FATAL     return code 5
//   ODD       return code 7
//   NOTHING   leaves the file as it is
//   *_EDIT    return code 0 (the editing actions of the parent menu)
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

// Quoted strings of TEXT in order.
std::vector<std::string> quotedStrings(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t a = text.find('"'); a != std::string::npos;) {
    const std::size_t b = text.find('"', a + 1);
    if (b == std::string::npos) break;
    out.push_back(text.substr(a + 1, b - a - 1));
    a = text.find('"', b + 1);
  }
  return out;
}

// Named references "${NAME}" of PATH replaced from the ENVIRONMENT pairs, as the programs do.
std::string expand(std::string path, const std::vector<std::string>& env) {
  for (std::size_t i = 0; i + 1 < env.size(); i += 2) {
    const std::string ref = "${" + env[i] + "}";
    for (std::size_t at; (at = path.find(ref)) != std::string::npos;) path.replace(at, ref.size(), env[i + 1]);
  }
  return path;
}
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
    out << "ARGC " << argc << "\n" << "FILE " << file << "\n";
    for (const std::string& l : lines) out << l << "\n";
  }
  std::string action, errorFile;
  std::vector<std::string> env;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (begins(l, "TASKHOP_ACTION ")) action = quotedValue(l);
    if (begins(l, "SYSERR ")) errorFile = quotedValue(l);
    if (begins(l, "ENVIRONMENT ")) {
      for (const std::string& q : quotedStrings(l)) env.push_back(q);
      for (std::size_t k = i + 1; k < lines.size() && begins(lines[k], "  \""); ++k)
        for (const std::string& q : quotedStrings(lines[k])) env.push_back(q);
    }
  }
  errorFile = expand(errorFile, env);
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
  } else if (action.size() > 5 && action.compare(action.size() - 5, 5, "_EDIT") == 0) {
    code = "0";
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
