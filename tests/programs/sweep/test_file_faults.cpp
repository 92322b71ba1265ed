// Every file a program reads, replaced in turn by a faulty one: an empty file, the file
// cut inside a record, one line of 100,000 characters, a link to /dev/zero, a directory,
// and the file itself named also as a result.  Every run ends within its time limit,
// either with exit status 1 and a message naming the file, or with status 0; no
// sanitizer report; and no input file changes (compared before and after each run).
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

// A file a program reads: its path below the root and the keyword that names it.
struct DataFile {
  std::string path;
  std::string keyword;
};

// A program with a base case that computes quickly, the files it reads, and a result
// keyword to name an input with.
struct Program {
  std::string name;
  std::vector<std::pair<std::string, std::string>> base;
  std::vector<DataFile> files;
  std::string resultKeyword;
};

const std::vector<Program>& programs() {
  static const std::vector<Program> p = {
      {"LOWDYN",
       {{"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}},
       {{"INP/LOWDYN.INP", "INPUT FILE"},
        {"GEN/CONST.", "CONST"},
        {"GEN/POLE.DAT", "POLE"},
        {"GEN/DE200.EPH", "JPLEPH"},
        {"GEN/EGM2008_70.POT", "POTCOE"},
        {"GEN/DATUM.", "DATUM"},
        {"GEN/FES2004.OTD", "OTIDES"},
        {"GEN/S3A.SP3", "PREFIL"}},
       "RESIDU"},
      {"FITKEP",
       {},
       {{"INP/FITKEP.INP", "INPUT FILE"},
        {"GEN/CONST.", "CONST"},
        {"GEN/DE200.EPH", "JPLEPH"},
        {"GEN/POLE.DAT", "POLE"},
        {"GEN/11234.MPC", "OBSFIL"},
        {"GEN/FITKEP.STA", "STACOO"},
        {"GEN/ET-UT.DAT", "ET-UT"}},
       "RESIDU"},
      {"NBODIX",
       {{"INT_LENGTH", "1.0"}},
       {{"INP/NBODIX.INP", "INPUT FILE"}, {"GEN/CONST.", "CONST"}, {"GEN/DE200.EPH", "JPLEPH"}},
       "INVARP"},
      {"DIFFEQ", {}, {{"INP/DIFFEQ.INP", "INPUT FILE"}}, "RESULT"},
  };
  return p;
}

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

enum class Fault { Empty, Cut, LongLine, DevZero, Directory, AlsoResult };
const char* faultName(Fault f) {
  switch (f) {
    case Fault::Empty: return "empty";
    case Fault::Cut: return "cut inside a record";
    case Fault::LongLine: return "one line of 100,000 characters";
    case Fault::DevZero: return "/dev/zero";
    case Fault::Directory: return "a directory";
    case Fault::AlsoResult: return "named also as a result";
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
std::map<std::string, std::string> inputState(const fs::path& root) {
  std::map<std::string, std::string> state;
  for (const char* dir : {"GEN", "INP"}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(root / dir, ec)) {
      std::error_code e2;
      const std::string key = fs::relative(e.path(), root).string();
      if (e.is_symlink(e2)) {
        const fs::path t = fs::read_symlink(e.path(), e2);
        if (t == "/dev/zero") continue;
        state[key] = std::to_string(fs::file_size(t, e2)) + "@" +
                     std::to_string(fs::last_write_time(t, e2).time_since_epoch().count());
      } else if (e.is_regular_file(e2)) {
        state[key] = std::to_string(std::hash<std::string>{}(tltest::readHead(e.path())));
      }
    }
  }
  return state;
}

// Puts FAULT in place of the file F of ROOT (and the result keyword of P for AlsoResult).
void applyFault(const fs::path& root, const Program& p, const DataFile& f, Fault fault) {
  const fs::path file = root / f.path;
  std::string content;
  if (fault == Fault::Cut || fault == Fault::AlsoResult) content = tltest::readHead(file);
  if (fault != Fault::AlsoResult) fs::remove(file);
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
    case Fault::AlsoResult:
      ASSERT_TRUE(tltest::setKeyword(root, p.name, p.resultKeyword, f.path));
      break;
  }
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
  for (const auto& [k, v] : p.base) ASSERT_TRUE(tltest::setKeyword(base, p.name, k, v)) << k;
  if (p.name == "LOWDYN") shortenLowdynBase(base);

  struct Run {
    const DataFile* file;
    Fault fault;
    fs::path root;
    tltest::RunningProgram running;
    std::map<std::string, std::string> before;
  };
  std::deque<Run> pending;
  for (const DataFile& f : p.files)
    for (Fault fault : {Fault::Empty, Fault::Cut, Fault::LongLine, Fault::DevZero, Fault::Directory,
                        Fault::AlsoResult})
      pending.push_back({&f, fault, {}, {}, {}});
  const std::size_t total = pending.size();

  tltest::RunLimits limits;
  limits.cpuSeconds = kCpuLimit;
  limits.wallSeconds = kWallLimit;
  limits.fileBytes = kMaxBytes;
  int jobs = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
  if (const char* j = std::getenv("TL_SWEEP_JOBS")) jobs = std::max(1, std::atoi(j));

  std::vector<std::string> failures;
  std::vector<Run> active;
  int counter = 0, refused = 0, computed = 0;
  while (!pending.empty() || !active.empty()) {
    while (!pending.empty() && static_cast<int>(active.size()) < jobs) {
      Run r = pending.front();
      pending.pop_front();
      r.root = dir / ("run" + std::to_string(counter++));
      fs::copy(base, r.root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      applyFault(r.root, p, *r.file, r.fault);
      r.before = inputState(r.root);
      r.running = tltest::startProgram(r.root, p.name, limits);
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
      const std::string label = r.file->path + " (" + r.file->keyword + ") " + faultName(r.fault);
      const std::string name = fs::path(r.file->path).filename().string();
      std::string why;
      if (!o.ended) why = "did not end within " + std::to_string(static_cast<int>(kWallLimit)) + " s";
      else if (o.signal != 0) why = "ended by signal " + std::to_string(o.signal);
      else if (sanitizerReport(o.console)) why = "sanitizer report";
      else if (o.status == 1 && o.text.find(name) == std::string::npos &&
               o.text.find(r.file->keyword) == std::string::npos)
        why = "exit 1 without naming " + name;
      else if (o.status != 0 && o.status != 1) why = "exit status " + std::to_string(o.status);
      else if (r.fault == Fault::AlsoResult && (o.status != 1 || o.text.find("CKRUNF") == std::string::npos))
        why = "not refused as a result naming an input";
      else if (inputState(r.root) != r.before) why = "an input file changed";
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
  std::cout << p.name << ": " << total << " runs, " << refused << " refused with a message, " << computed
            << " computed\n";
  std::string report;
  for (const std::string& f : failures) report += "\n---- " + f;
  EXPECT_TRUE(failures.empty()) << failures.size() << " of " << total << " runs failed:" << report;
}

INSTANTIATE_TEST_SUITE_P(Programs, FileFaults, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<Program>& i) { return i.param.name; });

}  // namespace
