// Every file the shipped input files of a program name (each keyword whose value names
// an existing file, in every input file of the program in examples/root/INP), replaced
// in turn by a faulty one: an empty file, the file cut inside a record, one line of
// 100,000 characters, a link to /dev/zero, a directory.  Every run ends within its
// time limit, either with exit status 1 and a message naming the file, or with status
// 0; no sanitizer report; and no input file changes (compared before and after each run).
//
// Then each of these files is named in turn by each result keyword of the run, and each
// pair of result keywords names one file: every such run is refused by the check of
// the run's files (exit status 1, both keywords named) before anything is computed,
// and changes nothing.  These runs go only as far as that check (TL_RUN_FILES); the
// result keywords are those the program lists for the run there.
//
// Every file keyword of the program's panels (examples/root/PAN) is given a value where
// the shipped input leaves it empty (ECCENT, TABFIL, ...): a file made for the test
// under an input keyword, a new name under a result keyword.  And every result is
// named through links to files that are not there yet: each pair of results one file
// through a link (refused naming both), each result through a link into a folder that
// does not exist, and under /proc: all refused before anything is emptied, every
// earlier file byte for byte (these runs go as far as they get, not only to the
// check).
//
// One test per program; its runs go TL_SWEEP_JOBS at a time (default the number of
// processors, at most 4; CTest reserves 4 processors for each test).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "programrun.h"

namespace {

namespace fs = std::filesystem;

#ifdef TL_SANITIZED_BUILD
constexpr double kCpuLimit = 30.0;
#else
constexpr double kCpuLimit = 5.0;
#endif
constexpr double kWallLimit = 120.0;
constexpr std::uintmax_t kMaxBytes = 50u << 20;

// A file a shipped input file names: its path below the root, the keyword that names
// it and the value as written there.
struct DataFile {
  std::string path;
  std::string keyword;
  std::string value;
};

// A program with settings that make its base case compute quickly.
struct Program {
  std::string name;
  std::vector<std::pair<std::string, std::string>> base;
};

const std::vector<Program>& programs() {
  static const std::vector<Program> p = {
      {"LOWDYN", {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}}},
      {"FITKEP", {}},
      {"NBODIX", {{"INT_LENGTH", "1.0"}}},
      {"DIFFEQ", {}},
  };
  return p;
}

// The input files of PROGRAM shipped in examples/root/INP: <PROGRAM>.INP and its
// variants (<PROGRAM>.INP_SA, ...), as paths below the root.
std::vector<std::string> shippedInputs(const std::string& program) {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(tltest::sourceDir() + "/examples/root/INP")) {
    const std::string name = e.path().filename().string();
    if (name.rfind(program + ".INP", 0) == 0) files.push_back("INP/" + name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every value of the keyword blocks of the input file TEXT: keyword and value line.
std::vector<std::pair<std::string, std::string>> keywordValues(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> values;
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#' || line[first] == '!' || line[first] == '*') continue;
    lines.push_back(line.substr(first));
  }
  const std::regex head("^([A-Za-z][A-Za-z0-9_\\-]*) +(-?[0-9]+)(.*)$");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, head)) continue;
    const int n = std::atoi(m[2].str().c_str());
    if (n == 1) values.emplace_back(m[1].str(), m[3].str());
    for (int k = 0; k < n && n >= 2 && i + 1 < lines.size(); ++k) values.emplace_back(m[1].str(), lines[++i]);
  }
  return values;
}

// The files the input file INPUT below ROOT names: for each keyword value, each quoted
// item that (with ${TL} the root, as ENVIRONMENT sets it) names an existing regular file.
std::vector<DataFile> namedFiles(const fs::path& root, const std::string& input) {
  std::vector<DataFile> files;
  const std::regex quoted("\"([^\"]*)\"");
  for (const auto& [keyword, line] : keywordValues(tltest::readHead(root / input))) {
    if (keyword == "ENVIRONMENT") continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator(); ++it) {
      std::string value = (*it)[1].str(), path = value;
      if (path.rfind("${TL}/", 0) == 0) path = path.substr(6);
      std::error_code ec;
      if (path.empty() || !fs::is_regular_file(root / path, ec)) continue;
      bool seen = false;
      for (const DataFile& f : files) seen = seen || (f.keyword == keyword && f.path == path);
      if (!seen) files.push_back({path, keyword, value});
    }
  }
  return files;
}

// The file keywords of PROGRAM's panels: keyword and whether it names a result (a
// folder of results, DIR_OUT) or an input (PTH_...).
std::vector<std::pair<std::string, bool>> panelFileKeywords(const std::string& program) {
  std::vector<std::pair<std::string, bool>> keywords;
  std::istringstream in(tltest::readHead(tltest::sourceDir() + "/examples/root/PAN/" + program + ".INP"));
  const std::regex head("^([A-Za-z][A-Za-z0-9_\\-]*) +-?[0-9]+.*$"), path("^ *## .*path *= *([A-Z_]+)");
  std::string keyword;
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, head)) keyword = m[1].str();
    if (!keyword.empty() && std::regex_search(line, m, path)) {
      keywords.emplace_back(keyword, m[1].str() == "DIR_OUT");
      keyword.clear();
    }
  }
  return keywords;
}

// Sets KEYWORD of the input file INPUT below ROOT to the single value VALUE (its line
// replaced, whatever its count, or added at the end).
void setValue(const fs::path& root, const std::string& input, const std::string& keyword, const std::string& value) {
  tltest::setKeywordLine(root / input, keyword, value);
}

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

// The faults of one run: a faulty file, a file named also by a result keyword, or two
// result keywords naming one file.
enum class Fault { Empty, Cut, LongLine, DevZero, Directory, NamedByResult, TwoResults, LinkNotThere, LinkNoFolder, Proc };
const char* faultName(Fault f) {
  switch (f) {
    case Fault::Empty: return "empty";
    case Fault::Cut: return "cut inside a record";
    case Fault::LongLine: return "one line of 100,000 characters";
    case Fault::DevZero: return "/dev/zero";
    case Fault::Directory: return "a directory";
    case Fault::NamedByResult: return "named also by the result";
    case Fault::TwoResults: return "named also by the result";
    case Fault::LinkNotThere: return "named through a link to a file not there yet by the result";
    case Fault::LinkNoFolder: return "through a link into a missing folder";
    case Fault::Proc: return "under /proc";
  }
  return "";
}

// Cuts the pole file (a link) to its header and the years 2018 and 2019, and the
// precise orbit to its first 25 epochs: a short arc keeps the LOWDYN runs fast.
void shortenLowdynBase(const fs::path& root) {
  const fs::path pole = root / "GEN" / "POLE.DAT";
  std::istringstream in(tltest::readHead(fs::canonical(pole)));
  std::string out;
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    const int year = std::atoi(line.substr(0, 4).c_str());
    if (n < 6 || (year >= 2018 && year <= 2019)) out += line + "\n";
  }
  fs::remove(pole);
  std::ofstream(pole, std::ios::binary) << out;
  const fs::path sp3 = root / "GEN" / "S3A.SP3";
  std::istringstream s(tltest::readHead(sp3));
  std::string cut;
  int epochs = 0;
  for (std::string line; std::getline(s, line);) {
    if (line.rfind("*", 0) == 0 && ++epochs > 25) break;
    if (line.rfind("EOF", 0) == 0) break;
    if (cut.empty() && line.size() >= 39) {
      std::ostringstream count;
      count << std::setw(7) << 25;
      line.replace(32, 7, count.str());
    }
    cut += line + "\n";
  }
  std::ofstream(sp3, std::ios::binary) << cut << "EOF\n";
}

// Identity of every input of ROOT: the content of each regular file of GEN and INP, and
// for a link its target's size and modification time (the DE200 of the model tests).
std::map<std::string, std::string> inputState(const fs::path& root, bool withResults = false) {
  std::map<std::string, std::string> state;
  for (const char* dir : {"GEN", "INP", "OUT"}) {
    if (std::string(dir) == "OUT" && !withResults) continue;
    // (The program output and message file of a run hold its messages.)
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / dir, ec)) {
      std::error_code e2;
      const std::string key = fs::relative(e.path(), root).string();
      const std::string ext = e.path().extension().string();
      if (std::string(dir) == "OUT" && (ext == ".OUT" || ext == ".ERR")) continue;
      if (e.is_symlink(e2)) {
        const fs::path t = fs::read_symlink(e.path(), e2);
        if (t == "/dev/zero") continue;
        if (!fs::exists(e.path(), e2)) {
          state[key] = "link to " + t.string();
          continue;
        }
        state[key] = std::to_string(fs::file_size(t, e2)) + "@" +
                     std::to_string(fs::last_write_time(t, e2).time_since_epoch().count());
      } else if (e.is_regular_file(e2)) {
        state[key] = std::to_string(std::hash<std::string>{}(tltest::readHead(e.path())));
      }
    }
  }
  return state;
}

// Puts FAULT in place of the file F of ROOT.
void applyFault(const fs::path& root, const DataFile& f, Fault fault) {
  const fs::path file = root / f.path;
  std::string content;
  if (fault == Fault::Cut) content = tltest::readHead(file);
  fs::remove(file);
  switch (fault) {
    case Fault::Empty:
      std::ofstream(file, std::ios::binary).flush();
      break;
    case Fault::Cut: {
      // Half the file, the cut inside a record (never just after a line's end).
      std::size_t n = content.size() / 2;
      while (n > 1 && n < content.size() && content[n - 1] == '\n') ++n;
      std::ofstream(file, std::ios::binary) << content.substr(0, n);
      break;
    }
    case Fault::LongLine:
      std::ofstream(file, std::ios::binary) << std::string(100000, 'x') << "\n";
      break;
    case Fault::DevZero:
      fs::create_symlink("/dev/zero", file);
      break;
    case Fault::Directory:
      fs::create_directory(file);
      break;
    default:
      break;
  }
}

// What a run of the input file INPUT below ROOT will read and write (tltest::runPlan).
using tltest::RunPlan;
RunPlan runPlan(const fs::path& root, const std::string& program, const std::string& input) {
  tltest::RunLimits limits;
  limits.wallSeconds = kWallLimit;
  limits.inputFile = input;
  return tltest::runPlan(root, program, limits);
}

// Whether the run named NAME or KEYWORD on its console or in any file of OUT (read
// whole: a summary at the end of the program output may name the file).
bool namedInRun(const fs::path& root, const tltest::RunOutcome& o, const std::string& name, const std::string& keyword) {
  if (o.text.find(name) != std::string::npos || o.text.find(keyword) != std::string::npos) return true;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(root / "OUT", ec)) {
    const std::string text = tltest::readHead(e.path(), 1u << 20);
    if (text.find(name) != std::string::npos || text.find(keyword) != std::string::npos) return true;
  }
  return false;
}

bool sanitizerReport(const std::string& text) {
  return text.find("Sanitizer") != std::string::npos || text.find("runtime error:") != std::string::npos;
}

class FileFaults : public ::testing::TestWithParam<Program> {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("tl_faults_" + GetParam().name + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TEST_P(FileFaults, EveryRunEndsWithAMessageNamingTheFileAndNoInputChanges) {
  const Program& p = GetParam();
  if (!tltest::haveModelsData(TL_MODELS_DATA_DIR)) GTEST_SKIP() << "DE200 and pole file of the model tests absent";
  const fs::path base = dir / "base";
  tltest::copyExampleRoot(base, TL_MODELS_DATA_DIR);
  if (p.name == "LOWDYN") shortenLowdynBase(base);

  struct Run {
    std::string input;  // the input file of the run, below the root
    DataFile file;
    Fault fault;
    std::string result, other;  // NamedByResult: RESULT names FILE; TwoResults: RESULT names OTHER's file
    bool refused = false;       // the check of the run's files must refuse it
    fs::path root;
    tltest::RunningProgram running;
    std::map<std::string, std::string> before;
  };
  std::deque<Run> pending;
  int checks = 0;
  const std::vector<std::pair<std::string, bool>> panelKeywords = panelFileKeywords(p.name);
  int linkRuns = 0;
  for (const std::string& input : shippedInputs(p.name)) {
    for (const auto& [k, v] : p.base) setValue(base, input, k, v);
    // The file keywords the input leaves empty get a value: a file made for the test
    // (an input) or a new name (a result).
    std::set<std::string> madeForTest;
    {
      std::set<std::string> present;
      for (const auto& [k, v] : keywordValues(tltest::readHead(base / input)))
        if (v.find_first_not_of(" \"") != std::string::npos) present.insert(k);
      for (const auto& [k, result] : panelKeywords) {
        if (present.count(k) != 0) continue;
        const std::string rel = (result ? "OUT/" : "GEN/") + k + ".SET";
        if (!result) {
          // An eccentricity file that FITKEP's satellite mode reads: one station of none
          // of the observations.  The files of other modes are never read.
          std::ofstream(base / rel, std::ios::binary)
              << (k == "ECCENT" ? "STATION ECCENTRICITIES FOR THE FILE TESTS\n\n"
                                  "LOCAL GEODETIC DATUM: WGS - 84             CENTER:L\n\n\n\n"
                                  "  1  NOWHERE 1         NOWHERE              1.0000     2.0000     3.0000\n"
                                : "made for the file tests: " + k + "\n");
          madeForTest.insert(rel);
        }
        setValue(base, input, k, "${TL}/" + rel);
      }
    }
    std::vector<DataFile> files = {{input, "INPUT FILE", "${TL}/" + input}};
    for (const DataFile& f : namedFiles(base, input)) files.push_back(f);
    const RunPlan plan = runPlan(base, p.name, input);
    ASSERT_FALSE(plan.results.empty()) << input << ": no result listed\n" << plan.text;
    // The whole run: every file it takes from a keyword has a row of the program's
    // table (is listed for the run).
    {
      const fs::path used = dir / "used.txt";
      const fs::path copy = dir / "whole";
      fs::remove_all(copy);
      fs::copy(base, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      tltest::RunLimits whole;
      whole.wallSeconds = kWallLimit;
      whole.inputFile = input;
      whole.environment = {{"TL_FILE_KEYWORDS", used.string()}};
      const tltest::RunOutcome o = tltest::runProgram(copy, p.name, whole);
      EXPECT_EQ(o.status, 0) << input << "\n" << o.text.substr(0, 2000);
      std::set<std::string> opened;
      std::istringstream in(tltest::readHead(used));
      for (std::string line; std::getline(in, line);) opened.insert(line.substr(0, line.find("  ")));
      for (const std::string& k : opened)
        EXPECT_NE(plan.text.find(" " + k + "  "), std::string::npos)
            << input << ": the run opens a file through " << k << ", which has no row\n" << plan.text;
      fs::remove_all(copy);
      fs::remove(used);
    }
    for (const DataFile& f : files) {
      if (madeForTest.count(f.path) != 0) continue;  // protected only: the runs below
      for (Fault fault : {Fault::Empty, Fault::Cut, Fault::LongLine, Fault::DevZero, Fault::Directory})
        pending.push_back({input, f, fault, "", "", false, {}, {}, {}});
    }
    // Results through links: a pair of results on one file not there yet, a folder that
    // does not exist, /proc.
    for (std::size_t i = 0; i < plan.results.size(); ++i) {
      const auto& a = plan.results[i];
      pending.push_back({input, {"", a.first, a.second}, Fault::LinkNoFolder, a.first, "", true, {}, {}, {}});
      pending.push_back({input, {"", a.first, a.second}, Fault::Proc, a.first, "", true, {}, {}, {}});
      linkRuns += 2;
      for (std::size_t j = i + 1; j < plan.results.size(); ++j) {
        const auto& b = plan.results[j];
        if (std::set<std::string>{a.first, b.first} == std::set<std::string>{"SYSOUT", "SYSERR"}) continue;
        pending.push_back({input, {"", a.first, a.second}, Fault::LinkNotThere, b.first, a.first, true, {}, {}, {}});
        ++linkRuns;
      }
    }
    for (const DataFile& f : files)
      for (const auto& r : plan.results) {
        if (r.first == f.keyword) continue;
        pending.push_back({input, f, Fault::NamedByResult, r.first, "", plan.mayWrite.count({f.keyword, r.first}) == 0,
                           {}, {}, {}});
        ++checks;
      }
    for (std::size_t i = 0; i < plan.results.size(); ++i)
      for (std::size_t j = i + 1; j < plan.results.size(); ++j) {
        const auto &a = plan.results[i], &b = plan.results[j];
        // A message file named as the program output merges the messages into it.
        if (std::set<std::string>{a.first, b.first} == std::set<std::string>{"SYSOUT", "SYSERR"}) continue;
        pending.push_back({input, {"", a.first, a.second}, Fault::TwoResults, b.first, a.first, true, {}, {}, {}});
        ++checks;
      }
  }
  const std::size_t total = pending.size();

  tltest::RunLimits limits;
  limits.cpuSeconds = kCpuLimit;
  limits.wallSeconds = kWallLimit;
  limits.fileBytes = kMaxBytes;
  const int jobs = tltest::parallelRuns();

  std::vector<std::string> failures;
  std::vector<Run> active;
  int counter = 0, refused = 0, computed = 0;
  double slowestRefusal = 0.0;
  while (!pending.empty() || !active.empty()) {
    while (!pending.empty() && static_cast<int>(active.size()) < jobs) {
      Run r = pending.front();
      pending.pop_front();
      r.root = dir / ("run" + std::to_string(counter++));
      fs::copy(base, r.root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      tltest::RunLimits runLimits = limits;
      runLimits.inputFile = r.input;
      if (r.fault == Fault::NamedByResult || r.fault == Fault::TwoResults) {
        // Only as far as the check of the run's files.
        setValue(r.root, r.input, r.result, r.file.value);
        runLimits.environment = {{"TL_RUN_FILES", (r.root / "plan.txt").string()}};
      } else if (r.fault == Fault::LinkNotThere) {
        // OTHER on a new file, RESULT through a link to it; the results of an earlier
        // run in place.
        setValue(r.root, r.input, r.other, "${TL}/OUT/NEW.LNK");
        fs::create_symlink("NEW.LNK", r.root / "OUT" / "DANG1");
        fs::create_symlink(r.root / "OUT" / "DANG1", r.root / "OUT" / "DANG2");
        setValue(r.root, r.input, r.result, "${TL}/OUT/DANG2");
      } else if (r.fault == Fault::LinkNoFolder) {
        fs::create_symlink("../NOPE/X.RES", r.root / "OUT" / "DANGM");
        setValue(r.root, r.input, r.result, "${TL}/OUT/DANGM");
      } else if (r.fault == Fault::Proc) {
        setValue(r.root, r.input, r.result, "/proc/TL_" + r.result + ".RES");
      } else {
        applyFault(r.root, r.file, r.fault);
      }
      const bool linked = r.fault == Fault::LinkNotThere || r.fault == Fault::LinkNoFolder || r.fault == Fault::Proc;
      if (linked) {
        // Every result file the input names holds an earlier run's text.
        const std::string text = tltest::readHead(r.root / r.input);
        const std::regex named("\\$\\{TL\\}/OUT/([A-Za-z0-9_.]+)\"");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
          if ((*it)[1].str() != "NEW.LNK" && !fs::is_symlink(r.root / "OUT" / (*it)[1].str()))  // not there yet
            std::ofstream(r.root / "OUT" / (*it)[1].str(), std::ios::binary) << "earlier run: " << (*it)[1].str() << "\n";
      }
      r.before = inputState(r.root, linked);
      r.running = tltest::startProgram(r.root, p.name, runLimits);
      active.push_back(std::move(r));
    }
    bool progressed = false;
    for (std::size_t i = 0; i < active.size();) {
      tltest::RunOutcome o;
      if (!tltest::pollProgram(active[i].running, o)) {
        ++i;
        continue;
      }
      progressed = true;
      const Run& r = active[i];
      const bool linked = r.fault == Fault::LinkNotThere || r.fault == Fault::LinkNoFolder || r.fault == Fault::Proc;
      const bool named = r.fault == Fault::NamedByResult || r.fault == Fault::TwoResults || linked;
      const std::string label = r.input + ": " + r.file.path + " (" + r.file.keyword + ") " + faultName(r.fault) +
                                (named ? " " + r.result : std::string());
      const std::string name = fs::path(r.file.path).filename().string();
      std::string why;
      if (!o.ended) why = "did not end within " + std::to_string(static_cast<int>(kWallLimit)) + " s";
      else if (o.signal != 0) why = "ended by signal " + std::to_string(o.signal);
      else if (sanitizerReport(o.console)) why = "sanitizer report";
      else if (!named && o.status == 1 && !namedInRun(r.root, o, name, r.file.keyword))
        why = "exit 1 without naming " + name;
      else if (o.status != 0 && o.status != 1) why = "exit status " + std::to_string(o.status);
      else if (named && r.refused &&
               (o.status != 1 || o.text.find("CKRUNF") == std::string::npos ||
                o.text.find(": " + r.result + "  ") == std::string::npos ||
                (r.fault != Fault::LinkNoFolder && r.fault != Fault::Proc &&
                 o.text.find(": " + r.file.keyword + "  ") == std::string::npos)))
        why = "not refused naming " + r.result + " and " + r.file.keyword;
      else if (linked && fs::exists(r.root / "OUT" / "NEW.LNK"))
        why = "the file through the links was made";
      else if (named && !r.refused && o.status != 0) why = "refused, though the run does not read the file";
      else if (inputState(r.root, linked) != r.before) why = "an input file or an earlier result changed";
      if (linked) slowestRefusal = std::max(slowestRefusal, o.wall);
      if (o.status == 1) ++refused;
      if (o.status == 0) ++computed;
      if (!why.empty()) {
        std::string head = o.text.substr(0, 1500);
        failures.push_back(label + ": " + why + "\n" + head);
      }
      std::error_code ec;
      fs::remove_all(r.root, ec);
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (!progressed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  RecordProperty("runs", static_cast<int>(total));
  std::cout << p.name << ": " << total << " runs (" << checks << " of them only as far as the check of the run's files), "
            << refused << " refused with a message, " << computed << " ended normally; " << linkRuns
            << " of them results through links or under /proc, the slowest refused in " << slowestRefusal << " s\n";
  std::string report;
  for (const std::string& f : failures) report += "\n---- " + f;
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << total << " runs failed:" << report;
}

INSTANTIATE_TEST_SUITE_P(Programs, FileFaults, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<Program>& i) { return i.param.name; });

}  // namespace
