// FAKEPGM: stand-in computation program of the widget tests. Called as the menu calls a
// program (its path, one blank, the input file's path; several arguments are joined with
// blanks). It reads the keyword blocks of its input file and
//   - writes to the SYSOUT file: its argument count and arguments, the values of MESSAGE,
//     ACTION and COUNT;
//   - when ERRMRG is "0", writes MESSAGE (and a line break when it is not empty) into the
//     SYSERR file;
//   - ACTION "STDIN": reads one line from standard input and records it ("STDIN EOF" at once
//     when the input is empty);
//   - ACTION "KILL": ends itself by SIGKILL after the first output line;
//   - ACTION "FAIL": writes an error line into the SYSOUT file, leaves the SYSERR file
//     unwritten and ends with exit status 1 (a failure that only the output tells);
//   - ACTION "CONSOLE": writes one line to standard output and one to standard error, no
//     file at all, and ends with exit status 1 (a program that cannot open its output).
// Named references ${NAME} in file names are expanded from the ENVIRONMENT keyword.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return std::string();
  const auto b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// Quoted strings of a line in order.
std::vector<std::string> quoted(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t a = text.find('"'); a != std::string::npos;) {
    const std::size_t b = text.find('"', a + 1);
    if (b == std::string::npos) break;
    out.push_back(text.substr(a + 1, b - a - 1));
    a = text.find('"', b + 1);
  }
  return out;
}

std::string expand(const std::string& text, const std::map<std::string, std::string>& env) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "${") == 0) {
      const std::size_t close = text.find('}', i);
      if (close != std::string::npos) {
        const std::string name = text.substr(i + 2, close - i - 2);
        const auto it = env.find(name);
        if (it != env.end()) {
          out += it->second;
        } else if (const char* v = std::getenv(name.c_str())) {
          out += v;
        }
        i = close + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input;
  for (int i = 1; i < argc; ++i) input += (i > 1 ? " " : "") + std::string(argv[i]);
  std::ifstream in(input);
  if (!in) {
    std::cerr << "FAKEPGM: cannot open input file " << input << "\n";
    return 1;
  }
  std::map<std::string, std::vector<std::string>> keys;
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#' || t[0] == '!' || t[0] == '*') continue;
    std::istringstream words(t);
    std::string name;
    int count = -1;
    if (!(words >> name >> count)) continue;
    std::vector<std::string> values;
    if (count == 1) {
      std::string rest;
      std::getline(words, rest);
      values.push_back(trim(rest));
    } else {
      for (int k = 0; k < count && std::getline(in, line); ++k) values.push_back(trim(line));
    }
    keys[name] = values;
  }
  auto value = [&](const std::string& name) {
    const auto it = keys.find(name);
    if (it == keys.end() || it->second.empty()) return std::string();
    const std::vector<std::string> q = quoted(it->second.front());
    return q.empty() ? std::string() : q.front();
  };
  std::map<std::string, std::string> env;
  for (const std::string& v : keys["ENVIRONMENT"]) {
    const std::vector<std::string> q = quoted(v);
    if (q.size() >= 2) env[trim(q[0])] = trim(q[1]);
  }

  if (value("ACTION") == "CONSOLE") {
    std::cout << " *** SR OPNERR: OPEN FAILED" << std::endl;
    std::cerr << "     FILE NAME : " << expand(value("SYSOUT"), env) << std::endl;
    return 1;
  }
  const std::string outName = expand(value("SYSOUT"), env);
  std::ofstream out(outName);
  std::ostream& o = out ? static_cast<std::ostream&>(out) : std::cout;
  o << "FAKEPGM OUTPUT" << std::endl;
  if (value("ACTION") == "KILL") std::raise(SIGKILL);
  o << "ARGC " << argc - 1 << "\n";
  for (int i = 1; i < argc; ++i) o << "ARG" << i << " " << argv[i] << "\n";
  o << "MESSAGE " << value("MESSAGE") << "\n";
  o << "ACTION " << value("ACTION") << "\n";
  o << "COUNT " << value("COUNT") << "\n";
  if (value("ACTION") == "STDIN") {
    std::string answer;
    if (std::getline(std::cin, answer))
      o << "STDIN " << answer << "\n";
    else
      o << "STDIN EOF\n";
  }
  if (value("ACTION") == "FAIL") {
    o << " *** FAKEPGM: RUN FAILED ON REQUEST" << std::endl;
    return 1;
  }
  if (value("ERRMRG") == "0" && !value("SYSERR").empty()) {
    std::ofstream err(expand(value("SYSERR"), env));
    const std::string msg = value("MESSAGE");
    if (!msg.empty()) err << msg << "\n";
  }
  return 0;
}
