// The four programs run as a user runs them, on copies of the example root: a run reads
// its whole input and holds its results.
//  - A keyword the example run reads, taken out of its input file, ends the run with
//    exit status 1, the keyword named as missing before any message about a value,
//    every earlier result unchanged (each keyword of each example input in turn, and the
//    ones users met by name).
//  - A run demands exactly the keywords of its mode and options: those it does not read
//    can be left out (it computes the same results), every result it writes must be
//    named (refused naming the keyword, earlier results unchanged), and RESULT is
//    demanded before DIFFEQ computes.
//  - An input file cut inside a quoted value is refused naming the keyword and the line,
//    and the program output and message file say so (nothing of the earlier run).
//  - Input files and names as users leave them: a long root, references that cannot be
//    resolved, the program output and message file reached through links, an editor's
//    tabs and byte-order mark.
//  - Two runs on one root that share one result: the second, started 0.5 s after the
//    first, is refused at once naming the file and that another run holds it; the
//    first run's results are those of a run alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "programrun.h"

namespace {

namespace fs = std::filesystem;

constexpr double kWatchdog = 60.0;             // a refused run
constexpr double kComputingWatchdog = 900.0;   // a whole run of an example
constexpr int kWorkers = 4;                    // copies of the root run at the same time

// One keyword block of an input file: the keyword line and its value lines (comment
// lines within included), as byte offsets, and the number of its keyword line.
struct Block {
  std::string name;
  std::size_t begin = 0, end = 0;
  int line = 0;
  bool valued = false;  // the block holds a value that is not blank
};

bool significant(const std::string& line) {
  const std::size_t p = line.find_first_not_of(" \t");
  return p != std::string::npos && line[p] != '#' && line[p] != '!' && line[p] != '*';
}

// The keyword blocks of TEXT, as the programs read them.
std::vector<Block> keywordBlocks(const std::string& text) {
  struct Line {
    std::size_t begin, end;
    std::string text;
  };
  std::vector<Line> lines;
  for (std::size_t p = 0; p < text.size();) {
    std::size_t e = text.find('\n', p);
    e = e == std::string::npos ? text.size() : e + 1;
    lines.push_back({p, e, text.substr(p, e - p)});
    p = e;
  }
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!significant(lines[i].text)) continue;
    std::istringstream in(lines[i].text);
    Block b;
    long count = 0;
    in >> b.name >> count;
    std::string rest;
    std::getline(in, rest);
    b.valued = count >= 2 || (count == 1 && rest.find_first_not_of(" \t\"\r") != std::string::npos);
    b.begin = lines[i].begin;
    b.line = static_cast<int>(i) + 1;
    std::size_t last = i;
    for (long n = 0; count >= 2 && n < count && last + 1 < lines.size();)
      if (significant(lines[++last].text)) ++n;
    b.end = lines[last].end;
    blocks.push_back(b);
    i = last;
  }
  return blocks;
}

std::string readFile(const fs::path& p) { return tltest::readHead(p); }
void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The input file of PROGRAM in ROOT without the block of KEYWORD.
std::string withoutKeyword(const fs::path& root, const std::string& program, const std::string& keyword) {
  std::string text = readFile(root / "INP" / (program + ".INP"));
  for (const Block& b : keywordBlocks(text))
    if (b.name == keyword) return text.erase(b.begin, b.end - b.begin);
  return text;
}

class WholeInput : public ::testing::Test {
 protected:
  fs::path base;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base = fs::temp_directory_path() / ("tl_whole_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(base, ec);
  }
  static bool haveData() { return tltest::haveModelsData(TL_MODELS_DATA_DIR); }
  fs::path copyRoot(const std::string& name) {
    const fs::path root = base / name;
    tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR);
    return root;
  }
  // A copy of the example root with PROGRAM's example made short (a table of runs that
  // checks how keywords are read and refused, not what the orbits are).
  fs::path copyShortRoot(const std::string& name, const std::string& program) {
    const fs::path root = copyRoot(name);
    EXPECT_TRUE(tltest::shortenExample(root, program)) << program;
    return root;
  }
};

// The result files of the example run of PROGRAM in ROOT (but the program output and
// message file), keyword -> name below the root.
std::map<std::string, std::string> exampleResults(const fs::path& root, const std::string& program) {
  tltest::RunLimits limits;
  limits.wallSeconds = kWatchdog;
  const tltest::RunPlan plan = tltest::runPlan(root, program, limits);
  std::map<std::string, std::string> results;
  for (const auto& [keyword, name] : plan.results)
    if (keyword != "SYSOUT" && keyword != "SYSERR") results[keyword] = name;
  return results;
}

// Earlier results: each result file holds a line of its own.
void writeEarlierResults(const fs::path& root, const std::map<std::string, std::string>& results) {
  for (const auto& [keyword, name] : results) writeFile(root / name, "EARLIER RESULT OF " + keyword + "\n");
}

// The keywords of each example input that a run must have: every one its example run
// reads, but those the programs may do without by design.
const std::set<std::string> kOptional = {"SYSINP", "SYSOUT", "SYSERR", "ERRMRG", "SYSODEF", "ENVIRONMENT", "ATTIT",
                                         "CCD_MODE"};

struct Refusal {
  std::string keyword;
  tltest::RunOutcome outcome;
  std::string messages;  // console, program output and message file of the run
};

// Runs PROGRAM in ROOT on its input file without KEYWORD (its own program output and
// message file, so that the runs of one root never share a file).
Refusal runWithout(const fs::path& root, const std::string& program, const std::string& keyword) {
  const std::string inp = "INP/" + program + "_WITHOUT.INP";
  writeFile(root / inp, withoutKeyword(root, program, keyword));
  tltest::setKeywordLine(root / inp, "SYSOUT", "OUT/WITHOUT_" + keyword + ".OUT");
  tltest::setKeywordLine(root / inp, "SYSERR", "OUT/WITHOUT_" + keyword + ".ERR");
  tltest::RunLimits limits;
  limits.wallSeconds = kComputingWatchdog;
  limits.inputFile = inp;
  Refusal r;
  r.keyword = keyword;
  r.outcome = tltest::runProgram(root, program, limits);
  r.messages = r.outcome.console + readFile(root / "OUT" / ("WITHOUT_" + keyword + ".OUT")) +
               readFile(root / "OUT" / ("WITHOUT_" + keyword + ".ERR"));
  return r;
}

// "" when MESSAGES name KEYWORD as missing: READKEYS' " *** SR READKEYS: Keyword "X" not
// found." and CKKEYS' "KEYWORD   : X" before any result is emptied, and no other error
// message (none about a value: of the keyword's stand-in, or of one checked against it);
// else what is wrong.
std::string namedAsMissing(const std::string& messages, const std::string& keyword) {
  if (messages.find(" *** SR READKEYS: Keyword \"" + keyword + "\" not found.") == std::string::npos)
    return "not reported by READKEYS";
  if (messages.find(" *** SR CKKEYS: KEYWORD") == std::string::npos ||
      messages.find("KEYWORD   : " + keyword + "\n") == std::string::npos)
    return "not named by CKKEYS";
  if (messages.find("THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED") == std::string::npos)
    return "named only after the results were claimed";
  std::istringstream in(messages);
  for (std::string line; std::getline(in, line);)
    if ((line.find("*** SR ") != std::string::npos || line.find("*** PGM ") != std::string::npos) &&
        line.find(" *** SR READKEYS: Keyword \"") == std::string::npos &&
        line.find(" *** SR CKKEYS: KEYWORD") == std::string::npos)
      return "another message: " + line;
  return "";
}

// A result as two runs are compared: the run's date and time in headers left out.
std::string withoutRunTime(const std::string& text) {
  static const std::regex date("[0-9]{2}-[A-Z]{3}-[0-9]{2}"), time("[0-9]{2}:[0-9]{2}(:[0-9]{2})?");
  return std::regex_replace(std::regex_replace(text, date, "DD-MMM-YY"), time, "HH:MM");
}

// The result files of a run (keyword -> content without the run's date and time).
std::map<std::string, std::string> contents(const fs::path& root, const std::map<std::string, std::string>& results) {
  std::map<std::string, std::string> out;
  for (const auto& [keyword, name] : results) out[keyword] = withoutRunTime(readFile(root / name));
  return out;
}

// The keywords of the files a run of PROGRAM does not read (another mode's), from the
// list of its files (TL_RUN_FILES): "INPUT  KEYWORD  name  NOT READ".
std::set<std::string> inputsNotRead(const tltest::RunPlan& plan) {
  std::set<std::string> out;
  std::istringstream in(plan.text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("INPUT  ", 0) != 0 || line.find("  NOT READ") == std::string::npos) continue;
    const std::string rest = line.substr(7);
    out.insert(rest.substr(0, rest.find_first_of(" ")));
  }
  return out;
}

// Every keyword with a value that an example run reads (TL_KEYS_ASKED), taken out in
// turn, but the keywords of the files of another mode and those the programs may do
// without by design:
// the run is refused (exit status 1, a message naming the keyword, every earlier result
// unchanged), or, where the keyword was read only in passing (a warning about a panel
// value of another mode), it computes exactly the example's results.  The keywords users
// met by name must be refused.  Four copies of each root run at a time.
TEST_F(WholeInput, AKeywordTheRunReadsTakenOutEndsTheRunNamingIt) {
  if (!haveData()) GTEST_SKIP() << "no pole file or DE200 of the model tests";
  const std::map<std::string, std::set<std::string>> named = {
      {"LOWDYN", {"UPPER_N", "UPPER_M", "RSW_DYX", "OTIDES", "JPLEPH", "STOCHP"}},
      {"FITKEP", {"INC_JUPITER", "JPLEPH", "B_FUNC"}},
      {"NBODIX", {"NEWTON_RELATIV", "YEAR", "REV_PER"}},
      {"DIFFEQ", {"TRIGHT", "PROBLEM_TYP", "RESULT"}}};
  const auto start = std::chrono::steady_clock::now();
  int refused = 0, same = 0;
  for (const auto& [program, mustRefuse] : named) {
    const auto programStart = std::chrono::steady_clock::now();
    std::string unneeded;  // the keywords read only in passing
    // What the example run reads, and its results.
    const fs::path probe = copyShortRoot(program + "_probe", program);
    tltest::RunOutcome probed;
    tltest::RunLimits probeLimits;
    probeLimits.wallSeconds = kComputingWatchdog;
    const std::vector<std::string> asked = tltest::runCollectingAsked(probe, program, probeLimits, probed);
    ASSERT_EQ(0, probed.status) << program << "\n" << probed.text;
    const std::map<std::string, std::string> results = exampleResults(probe, program);
    const std::map<std::string, std::string> example = contents(probe, results);
    tltest::RunLimits planLimits;
    planLimits.wallSeconds = kWatchdog;
    const std::set<std::string> otherMode = inputsNotRead(tltest::runPlan(probe, program, planLimits));
    auto ofOtherMode = [&](const std::string& k) {
      for (const std::string& o : otherMode)
        if (k == o || k.rfind(o + "_EXT_COL_", 0) == 0 || k.rfind(o + "_PTH_COL_", 0) == 0) return true;
      return false;
    };
    // Keywords that hold a value (a blank file keyword of another mode or switch would
    // need a whole run to show that nothing changes).
    std::set<std::string> present;
    for (const Block& b : keywordBlocks(readFile(probe / "INP" / (program + ".INP"))))
      if (b.valued) present.insert(b.name);
    std::set<std::string> keywords;
    for (const std::string& k : asked)
      if (present.count(k) != 0 && kOptional.count(k) == 0 && !ofOtherMode(k)) keywords.insert(k);
    for (const std::string& k : mustRefuse) EXPECT_EQ(1u, keywords.count(k)) << program << " does not read " << k;
#ifdef TL_SANITIZED_BUILD
    // Under the sanitizers a whole run takes minutes: only the keywords users met by name
    // are taken out; the normal build takes out every one.
    std::set<std::string> byName;
    for (const std::string& k : keywords)
      if (mustRefuse.count(k) != 0) byName.insert(k);
    keywords.swap(byName);
#endif

    std::vector<fs::path> roots;
    for (int w = 0; w < kWorkers; ++w) roots.push_back(copyShortRoot(program + "_" + std::to_string(w), program));
    const std::vector<std::string> list(keywords.begin(), keywords.end());
    struct Outcome {
      Refusal run;
      std::map<std::string, std::string> after;  // the results after the run
    };
    std::vector<std::future<std::vector<Outcome>>> workers;
    for (int w = 0; w < kWorkers; ++w)
      workers.push_back(std::async(std::launch::async, [&, w] {
        std::vector<Outcome> done;
        const fs::path& root = roots[static_cast<std::size_t>(w)];
        for (std::size_t i = static_cast<std::size_t>(w); i < list.size(); i += kWorkers) {
          writeEarlierResults(root, results);
          Outcome o{runWithout(root, program, list[i]), {}};
          for (const auto& [keyword, name] : results) o.after[keyword] = readFile(root / name);
          done.push_back(std::move(o));
        }
        return done;
      }));
    for (auto& w : workers) {
      for (Outcome& o : w.get()) {
        const Refusal& r = o.run;
        const std::string label = program + " without " + r.keyword;
        if (mustRefuse.count(r.keyword) != 0) {
          EXPECT_EQ(1, r.outcome.status) << label << "\n" << r.messages;
        }
        if (r.outcome.status == 1) {
          ++refused;
          EXPECT_EQ("", namedAsMissing(r.messages, r.keyword)) << label << "\n" << r.messages;
          for (const auto& [keyword, name] : results)
            EXPECT_EQ("EARLIER RESULT OF " + keyword + "\n", o.after[keyword]) << label << ": " << keyword;
        } else {
          ++same;
          unneeded += " " + r.keyword;
          EXPECT_EQ(0, r.outcome.status) << label << "\n" << r.messages;
          for (auto& [keyword, text] : o.after) text = withoutRunTime(text);
          EXPECT_EQ(example, o.after) << label << ": a run without a keyword it needs";
        }
      }
    }
    std::printf("%s: %zu keywords, %.1f s; the example's results without:%s\n", program.c_str(), list.size(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - programStart).count(),
                unneeded.c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d runs without a keyword their example reads: %d refused, %d with the example's results; %.1f s\n",
              refused + same, refused, same, seconds);
}

// TEXT without the blocks of the keywords NAMES.
std::string withoutKeywords(std::string text, const std::set<std::string>& names) {
  const std::vector<Block> blocks = keywordBlocks(text);
  for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
    if (names.count(b->name) != 0) text.erase(b->begin, b->end - b->begin);
  return text;
}

// Stands for every keyword of the input file that the run of the row does not read.
const char* const kEveryUnread = "*";

// A run of a mode or option without keywords (or with values) that users met: it
// computes the results of the run with them, or it is refused naming a keyword, every
// earlier result unchanged.
struct ModeCase {
  std::string program, label;
  std::vector<std::pair<std::string, std::string>> mode;  // the keyword values of the mode
  // Keywords taken out; kEveryUnread first: every keyword the run does not read, which
  // must include the ones that follow.
  std::vector<std::string> without;
  std::vector<std::pair<std::string, std::string>> values;  // values changed as well
  std::string refusedNaming;                                  // "": the run computes
  std::vector<std::pair<std::string, std::string>> files = {};  // made below the root first: path, content
};

// The station file of the camera software (CCD_MODE 1) for the stations of the satellite
// example, with the coordinates of its COORD file (GEN/FITKEP.CRD).
std::string ccdStationFile() {
  const struct {
    int number;
    const char* name;
    const char* xyz;
  } stations[] = {{1, "ZIMMERWALD", "    4331283.5570  567549.8750  4633140.3510"},
                  {2, "WETTZELL", "    4075578.3850  931852.8900  4801570.1540"},
                  {3, "GRAZ-LUSTBUEHEL", "    4194426.5300 1162694.0110  4647246.6140"}};
  std::string text = "% stations of the camera software\n";
  for (const auto& st : stations) {
    char number[16], name[32];
    std::snprintf(number, sizeof number, "%5d", st.number);
    std::snprintf(name, sizeof name, "%-15s", st.name);
    text += std::string("\\begin{Station_coordinate}\n  % station\n  number {") + number + "}\n  ident {" + name +
            "}\n  xyz {" + st.xyz + "}\n  ell {        0.00000      0.00000      0.0}\n\\end{Station_coordinate}\n";
  }
  return text;
}

// The keywords each mode or option reads are those it uses: left out (or given any value,
// TRIGHT of ERROR_COLL) the others change nothing, and every result the mode writes must be
// named.  Each row's run is compared with the run of the same mode with the full input.
TEST_F(WholeInput, AModeDemandsTheKeywordsItUsesAndNoOthers) {
  if (!haveData()) GTEST_SKIP() << "no pole file or DE200 of the model tests";
  const std::vector<std::pair<std::string, std::string>> ephemeris = {
      {"EPHORB", "EPHEMERIS"}, {"UPPER_N", "10"}, {"UPPER_M", "10"}, {"INT_LENGTH", "0.05"}};
  // Orbit determination from the example's positions with a small field and two
  // iterations, and the options whose keywords go with them.
  const std::vector<std::pair<std::string, std::string>> od = {
      {"UPPER_N", "10"}, {"UPPER_M", "10"}, {"NUM_ITER_ODET", "2"}};
  auto with = [](std::vector<std::pair<std::string, std::string>> base,
                 const std::vector<std::pair<std::string, std::string>>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  const auto noForces = with(od, {{"AIRDRAG", "0"}, {"ESTDRAG", "0"}, {"RPR0", "0"}, {"ALBEDO", "0"}, {"TIDES", "0"}});
  const auto satellite = std::vector<std::pair<std::string, std::string>>{
      {"PLA_SAT", "SATELLITE"}, {"OBSFIL", "${TL}/GEN/SATOBS.DAT"}, {"AUTO_LOBS", "20"}};
  const std::vector<ModeCase> cases = {
      {"DIFFEQ", "ERROR_COLL without TRIGHT", {{"PROBLEM_TYP", "ERROR_COLL"}}, {"TRIGHT"}, {}, ""},
      {"DIFFEQ", "ERROR_COLL with TRIGHT 0", {{"PROBLEM_TYP", "ERROR_COLL"}}, {}, {{"TRIGHT", "0"}}, ""},
      {"DIFFEQ", "ERROR_COLL without what it does not read", {{"PROBLEM_TYP", "ERROR_COLL"}},
       {kEveryUnread, "TRIGHT", "BESSEL_POINTER", "LEGENDRE_DEGREE"}, {}, ""},
      {"DIFFEQ", "LEGENDRE without TRIGHT", {{"PROBLEM_TYP", "LEGENDRE"}, {"COLLOC_EPOCH", "CHEBYSHEV"}},
       {"TRIGHT"}, {}, ""},
      {"DIFFEQ", "without RESULT", {}, {"RESULT"}, {}, "RESULT"},
      {"LOWDYN", "ephemeris without TABPOS", ephemeris, {"TABPOS"}, {}, "TABPOS"},
      {"LOWDYN", "ephemeris without ELEFIL", ephemeris, {"ELEFIL"}, {}, "ELEFIL"},
      {"LOWDYN", "ephemeris without EPHFILE", ephemeris, {"EPHFILE"}, {}, "EPHFILE"},
      {"LOWDYN", "ephemeris without the keywords of orbit determination", ephemeris,
       {kEveryUnread, "TABSP3", "NUM_ITER_ODET", "SCREEN_OBS", "RMS_APRIORI", "STEP_VAR", "SATNUM", "STOPUL",
        "RESIDU", "PREFIL"},
       {}, ""},
      {"NBODIX", "without the test body, without its elements", {{"INC_MINOR", "0"}, {"INT_LENGTH", "1.0"}},
       {kEveryUnread, "REV_PER", "ECCENTRICITY", "REF_PLANET", "INC_VAR"}, {}, ""},
      {"FITKEP", "minor planet without the satellite options", {}, {kEveryUnread, "INC_OBLATE", "INC_MOON", "COORD"},
       {}, ""},
      // The forces' values go with their forces, the ocean tides with the tides, the
      // datum with the drag; the results of another mode may name a missing folder.
      {"LOWDYN", "orbit determination without drag, radiation pressure, albedo and tides", noForces,
       {kEveryUnread, "DRAG_AM_RATIO", "DRAG_COEFF_C", "DRAG_SOLAR", "DRAG_MAG", "RPR_AM_RATIO", "RPR_COEFF_C",
        "NEW_OFFSET_GAP", "OTIDES", "DATUM"},
       {{"TABPOS", "${TL}/NOFOLDER/LOWDYN.TBP"}, {"ELEFIL", "${TL}/NOFOLDER/LOWDYN.ELE"},
        {"TABAUX", "${TL}/NOFOLDER/LOWDYN.AUX"}, {"STDORB", "${TL}/NOFOLDER/LOWDYN.STD"}},
       ""},
      {"LOWDYN", "orbit determination with air drag, without DATUM", od, {"DATUM"}, {}, "DATUM"},
      {"LOWDYN", "orbit determination with air drag, without DRAG_SOLAR", od, {"DRAG_SOLAR"}, {}, "DRAG_SOLAR"},
      {"LOWDYN", "orbit determination with tides, without OTIDES", od, {"OTIDES"}, {}, "OTIDES"},
      // A file asked for by its switch, or by the accelerometer data and the pulses: its
      // keyword named as missing, not the switch.
      {"LOWDYN", "CREATE_TABOUT 1 without TABOUT",
       with(od, {{"CREATE_TABOUT", "1"}, {"TABOUT", "${TL}/OUT/LOWDYN.TOU"}}), {"TABOUT"}, {}, "TABOUT"},
      {"LOWDYN", "CREATE_EPHFILE 1 without EPHFILE", with(od, {{"CREATE_EPHFILE", "1"}}), {"EPHFILE"}, {}, "EPHFILE"},
      {"LOWDYN", "CREATE_STD 1 without STDORB", with(od, {{"CREATE_STD", "1"}, {"STDORB", "${TL}/OUT/LOWDYN.STD"}}),
       {"STDORB"}, {}, "STDORB"},
      {"LOWDYN", "NGR_ACC 1 without MISCFIL", with(od, {{"NGR_ACC", "1"}}), {"MISCFIL"}, {}, "MISCFIL"},
      {"LOWDYN", "STOPUL 1 without STOCHP", with(od, {{"STOPUL", "1"}}), {"STOCHP"}, {}, "STOCHP"},
      // An automatic run without the improvement with perturbations reads no planet.
      {"FITKEP", "minor planet without the improvement with perturbations", {{"AUTO_IMPRV", "0"}},
       {kEveryUnread, "INC_MERCURY", "INC_JUPITER", "INC_PLUTO", "AUTO_MARKS"}, {}, ""},
      // The satellite mode with the stations of the camera software (STACOO): COORD and
      // DATUM are not read, the same orbit as from COORD.
      {"FITKEP", "satellite with the camera software's stations",
       with(satellite, {{"CCD_MODE", "1"}, {"STACOO", "${TL}/GEN/CCD.STA"}}), {kEveryUnread, "COORD", "DATUM"}, {}, "",
       {{"GEN/CCD.STA", ccdStationFile()}}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.program + ": " + c.label);
    std::string dirName = c.program + "_" + c.label;
    std::replace(dirName.begin(), dirName.end(), ' ', '_');
    const fs::path root = copyShortRoot(dirName, c.program);
    for (const auto& [keyword, value] : c.mode) ASSERT_TRUE(tltest::setKeyword(root, c.program, keyword, value));
    for (const auto& [path, content] : c.files) writeFile(root / path, content);
    // The run with the whole input: what it reads and its results.
    tltest::RunLimits limits;
    limits.wallSeconds = kComputingWatchdog;
    tltest::RunOutcome full;
    const std::vector<std::string> asked = tltest::runCollectingAsked(root, c.program, limits, full);
    ASSERT_EQ(0, full.status) << full.text;
    // The results the run writes (its file table lists those of bodies or switches it
    // leaves out as well).
    std::map<std::string, std::string> results;
    for (const auto& [keyword, name] : exampleResults(root, c.program))
      if (fs::exists(root / name)) results[keyword] = name;
    const std::map<std::string, std::string> expected = contents(root, results);

    const std::string text = readFile(root / "INP" / (c.program + ".INP"));
    std::set<std::string> out(c.without.begin(), c.without.end());
    if (!c.without.empty() && c.without.front() == kEveryUnread) {
      out.clear();
      for (const Block& b : keywordBlocks(text))
        if (kOptional.count(b.name) == 0 && std::find(asked.begin(), asked.end(), b.name) == asked.end())
          out.insert(b.name);
      for (std::size_t k = 1; k < c.without.size(); ++k)
        EXPECT_EQ(1u, out.count(c.without[k])) << c.without[k] << ": read by the run";
    }
    const std::string inp = "INP/" + c.program + "_WITHOUT.INP";
    writeFile(root / inp, withoutKeywords(text, out));
    for (const auto& [keyword, value] : c.values) tltest::setKeywordLine(root / inp, keyword, value);
    tltest::setKeywordLine(root / inp, "SYSOUT", "OUT/WITHOUT.OUT");
    tltest::setKeywordLine(root / inp, "SYSERR", "OUT/WITHOUT.ERR");
    writeEarlierResults(root, results);
    limits.inputFile = inp;
    const tltest::RunOutcome o = tltest::runProgram(root, c.program, limits);
    const std::string messages = o.console + readFile(root / "OUT/WITHOUT.OUT") + readFile(root / "OUT/WITHOUT.ERR");
    if (c.refusedNaming.empty()) {
      EXPECT_EQ(0, o.status) << messages;
      const std::map<std::string, std::string> after = contents(root, results);
      for (const auto& [keyword, text] : expected)
        EXPECT_TRUE(after.at(keyword) == text) << keyword << ": not the result of the run with the whole input";
    } else {
      EXPECT_EQ(1, o.status) << messages;
      EXPECT_EQ("", namedAsMissing(messages, c.refusedNaming)) << messages;
      for (const auto& [keyword, name] : results)
        EXPECT_EQ("EARLIER RESULT OF " + keyword + "\n", readFile(root / name)) << keyword;
      // Refused before anything is computed: DIFFEQ's coefficient listing is not written.
      EXPECT_EQ(std::string::npos, messages.find("COLUMN-NR"));
    }
  }
}

// An input file cut inside a quoted value (an editor rewriting it as the run starts): the
// run is refused naming the keyword and the line; no earlier result is touched.
TEST_F(WholeInput, AnInputFileCutInsideAQuotedValueIsRefused) {
  if (!haveData()) GTEST_SKIP() << "no pole file or DE200 of the model tests";
  const struct {
    const char* program;
    const char* keyword;
  } cases[] = {{"LOWDYN", "UPPER_M"}, {"FITKEP", "INC_JUPITER"}, {"NBODIX", "NEWTON_RELATIV"},
               {"DIFFEQ", "POINTS_TABULAR"}};
  for (const auto& c : cases) {
    const fs::path root = copyShortRoot(c.program, c.program);
    const std::map<std::string, std::string> results = exampleResults(root, c.program);
    writeEarlierResults(root, results);
    const fs::path inp = root / "INP" / (std::string(c.program) + ".INP");
    const std::string text = readFile(inp);
    int line = 0;
    std::string cut;
    for (const Block& b : keywordBlocks(text)) {
      if (b.name != c.keyword) continue;
      // The file ends one character after the value's opening quote.
      const std::size_t quote = text.find('"', b.begin);
      ASSERT_LT(quote, b.end) << c.keyword;
      cut = text.substr(0, quote + 2);
      line = b.line;
    }
    ASSERT_FALSE(cut.empty()) << c.program << " " << c.keyword;
    writeFile(inp, cut);
    // The program output and message file of an earlier run.
    const std::string out = "OUT/" + std::string(c.program) + ".OUT", err = "OUT/" + std::string(c.program) + ".ERR";
    writeFile(root / out, "EARLIER PROGRAM OUTPUT\n");
    writeFile(root / err, "EARLIER MESSAGES\n");
    tltest::RunLimits limits;
    limits.wallSeconds = kWatchdog;
    const tltest::RunOutcome o = tltest::runProgram(root, c.program, limits);
    EXPECT_EQ(1, o.status) << c.program << "\n" << o.text;
    const std::string lastLine = cut.substr(cut.rfind('\n') + 1);
    EXPECT_NE(std::string::npos, o.text.find(" *** SR READKEYS: Value not closed by its quote\n"
                                             "                  keyword: " + std::string(c.keyword) + "\n"))
        << c.program << "\n" << o.text;
    EXPECT_NE(std::string::npos, o.text.find("                  line " + std::to_string(line) + ": " + lastLine + "\n"))
        << c.program << "\n" << o.text;
    for (const auto& [keyword, name] : results)
      EXPECT_EQ("EARLIER RESULT OF " + keyword + "\n", readFile(root / name)) << c.program << " " << keyword;
    // Written anew: the refusal in the message file, nothing of the earlier run.
    EXPECT_EQ(std::string::npos, readFile(root / out).find("EARLIER")) << c.program;
    EXPECT_NE(std::string::npos, readFile(root / err).find(" *** SR READKEYS: Value not closed by its quote\n"
                                                            "                  keyword: " + std::string(c.keyword)))
        << c.program << "\n" << readFile(root / err);
  }
}

// The example runs' result keyword that the cases below rename.
const std::map<std::string, std::string> kResultKeyword = {
    {"LOWDYN", "RESIDU"}, {"FITKEP", "RESIDU"}, {"NBODIX", "PLANET"}, {"DIFFEQ", "RESULT"}};

// An input file as an editor leaves it: a byte-order mark, description and display lines
// indented by a tab, lines of a tab where blank lines were, a comment indented by a tab
// after each of them.
std::string asAnEditorLeavesIt(const std::string& text) {
  std::string out = "\xEF\xBB\xBF";
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      out += "\t\n\t# a comment indented by a tab\n";
    } else if (line.rfind("  #", 0) == 0) {
      out += "\t" + line.substr(2) + "\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

// Input files and names as users leave them, for each of the four programs:
//  - a root whose ENVIRONMENT line goes on beyond column 255 (its name cut there is the
//    name of a sibling root): refused naming ENVIRONMENT and the line, the sibling root
//    unchanged;
//  - a result named with a reference that cannot be resolved ("$B", a folder "${FOO}"):
//    refused naming the keyword and the reference, every earlier result unchanged (also
//    a file whose name is the reference's literal text);
//  - the program output and message file as a symbolic link and as a hard link to a file
//    elsewhere: written through the link (the file it leads to holds this run's text),
//    the link kept;
//  - the input file as an editor leaves it (asAnEditorLeavesIt): read as the original,
//    the same results.
TEST_F(WholeInput, InputFilesAndNamesAsUsersLeaveThem) {
  if (!haveData()) GTEST_SKIP() << "no pole file or DE200 of the model tests";
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::future<void>> programs;
  for (const auto& [programName, resultKeyword] : kResultKeyword) {
    const std::string program = programName, keyword = resultKeyword;
    programs.push_back(std::async(std::launch::async, [this, program, keyword] {
      tltest::RunLimits check;
      check.wallSeconds = kWatchdog;
      tltest::RunLimits whole;
      whole.wallSeconds = kComputingWatchdog;

      // A long root beside its sibling: the ENVIRONMENT line of 257 characters, whose
      // first 255 name the sibling.
      const std::string prefix = "ENVIRONMENT 1  \"TL\" \"";
      const fs::path dir = base / ("long_" + program);
      const std::size_t pad = 257 - prefix.size() - 1 - (dir.string().size() + 1) - 2;
      const fs::path sibling = dir / (std::string(pad, 'x') + "1"), root = dir / (std::string(pad, 'x') + "10");
      fs::create_directories(dir);
      tltest::copyExampleRoot(sibling, TL_MODELS_DATA_DIR);
      tltest::copyExampleRoot(root, TL_MODELS_DATA_DIR);
      const std::map<std::string, std::string> results = exampleResults(sibling, program);
      writeEarlierResults(sibling, results);
      const fs::path inp = root / "INP" / (program + ".INP");
      tltest::setKeywordLine(inp, "ENVIRONMENT", "TL\" \"" + root.string());
      ASSERT_NE(std::string::npos, readFile(inp).find(prefix + root.string() + "\"\n")) << program;
      ASSERT_EQ(257u, (prefix + root.string() + "\"").size());
      auto folder = [](const fs::path& d) {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(d)) files[e.path().filename().string()] = readFile(e.path());
        return files;
      };
      const std::map<std::string, std::string> siblingBefore = folder(sibling / "OUT");
      tltest::RunOutcome o = tltest::runProgram(root, program, check);
      EXPECT_EQ(1, o.status) << program << " long root\n" << o.text;
      EXPECT_NE(std::string::npos, o.text.find(" *** SR READKEYS: Value beyond column 255 of its line\n"
                                               "                  keyword: ENVIRONMENT\n"))
          << program << " long root\n" << o.text;
      EXPECT_EQ(siblingBefore, folder(sibling / "OUT")) << program << ": the long root's run wrote into its sibling";

      // References that cannot be resolved, in a result's name (the sibling root serves).
      const fs::path& r = sibling;
      writeFile(r / "OUT" / "A$B.RES", "EARLIER RESULT OF A$B\n");
      const fs::path original = r / "INP" / (program + ".INP.ORIG");
      fs::copy_file(r / "INP" / (program + ".INP"), original);
      const struct {
        std::string name, reference;
      } references[] = {{"${TL}/OUT/A$B.RES", "$B"}, {"${TL}/${FOO}/X.RES", "${FOO}"}};
      for (const auto& ref : references) {
        fs::copy_file(original, r / "INP" / (program + ".INP"), fs::copy_options::overwrite_existing);
        tltest::setKeywordLine(r / "INP" / (program + ".INP"), keyword, ref.name);
        o = tltest::runProgram(r, program, whole);
        EXPECT_EQ(1, o.status) << program << " " << ref.name << "\n" << o.text;
        EXPECT_NE(std::string::npos,
                  o.text.find(" *** SR CKRUNF: A FILE NAME HOLDS A REFERENCE THAT CANNOT BE RESOLVED\n"
                              "                RESULT    : " + keyword + "  ./" + ref.name.substr(6) + "\n"
                              "                REFERENCE : " + ref.reference + "\n"))
            << program << " " << ref.name << "\n" << o.text;
        for (const auto& [k, name] : results)
          EXPECT_EQ("EARLIER RESULT OF " + k + "\n", readFile(r / name)) << program << " " << ref.name << ": " << k;
        EXPECT_EQ("EARLIER RESULT OF A$B\n", readFile(r / "OUT" / "A$B.RES")) << program << " " << ref.name;
      }
      fs::copy_file(original, r / "INP" / (program + ".INP"), fs::copy_options::overwrite_existing);

      // The program output and message file through links to files elsewhere: a symbolic
      // link and a hard link, each way round.
      const fs::path elsewhere = base / ("elsewhere_" + program);
      fs::create_directories(elsewhere);
      for (const bool outIsSymlink : {true, false}) {
        const std::string way = outIsSymlink ? "SYSOUT symbolic, SYSERR hard" : "SYSOUT hard, SYSERR symbolic";
        const fs::path out = r / "OUT" / (program + ".OUT"), err = r / "OUT" / (program + ".ERR");
        const fs::path outTarget = elsewhere / "output", errTarget = elsewhere / "messages";
        for (const fs::path& p : {out, err, outTarget, errTarget}) fs::remove(p);
        writeFile(outTarget, "EARLIER PROGRAM OUTPUT\n");
        writeFile(errTarget, "EARLIER MESSAGES\n");
        if (outIsSymlink) {
          fs::create_symlink(outTarget, out);
          fs::create_hard_link(errTarget, err);
        } else {
          fs::create_hard_link(outTarget, out);
          fs::create_symlink(errTarget, err);
        }
        const tltest::RunPlan plan = tltest::runPlan(r, program, check);
        EXPECT_EQ(0, plan.outcome.status) << program << " " << way << "\n" << plan.text;
        EXPECT_EQ(outIsSymlink, fs::is_symlink(out)) << program << " " << way;
        EXPECT_EQ(!outIsSymlink, fs::is_symlink(err)) << program << " " << way;
        EXPECT_TRUE(fs::equivalent(out, outTarget)) << program << " " << way;
        EXPECT_TRUE(fs::equivalent(err, errTarget)) << program << " " << way;
        for (const fs::path& p : {outTarget, errTarget}) {
          const std::string text = readFile(p);
          EXPECT_EQ(std::string::npos, text.find("EARLIER")) << program << " " << way << ": " << p;
          EXPECT_NE(std::string::npos, text.find("THE RUN ENDS AFTER THE CHECK OF ITS FILES")) << program << " " << way
                                                                                            << ": " << p;
        }
      }
      for (const fs::path& p : {r / "OUT" / (program + ".OUT"), r / "OUT" / (program + ".ERR")}) fs::remove(p);

      // The input file as an editor leaves it: the same results as the original's.
      const std::map<std::string, std::string> exampleRun = [&] {
        o = tltest::runProgram(r, program, whole);
        EXPECT_EQ(0, o.status) << program << "\n" << o.text;
        return contents(r, results);
      }();
      writeFile(r / "INP" / (program + ".INP"), asAnEditorLeavesIt(readFile(original)));
      writeEarlierResults(r, results);
      o = tltest::runProgram(r, program, whole);
      EXPECT_EQ(0, o.status) << program << " as an editor leaves it\n" << o.text;
      EXPECT_EQ(exampleRun, contents(r, results)) << program << " as an editor leaves it";
    }));
  }
  for (auto& p : programs) p.get();
  std::printf("input files and names as users leave them, four programs: %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Whether a process holds a flock lock on FILE, read from /proc/locks without taking one
// (a probe lock could make the run it waits for refuse its own result).
bool lockedByARun(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(static_cast<unsigned long long>(st.st_ino)) + " ";
  std::ifstream in("/proc/locks");
  for (std::string line; std::getline(in, line);)
    if (line.find("FLOCK") != std::string::npos && line.find(inode) != std::string::npos) return true;
  return false;
}

// Two runs of one program on one root that name one result: the second starts 0.5 s
// after the first, with its own program output and message file and its other results
// elsewhere.  It is refused at once, naming the file and that another run holds it, and
// leaves its other results as they were; the first run's results are those of a run
// alone.  The first runs long enough: LOWDYN's example (seconds), NBODIX over 40 years,
// FITKEP in its console dialogue, whose answers come through a pipe only once the second
// run has been tried.
TEST_F(WholeInput, ASecondRunNamingAResultTheFirstHoldsIsRefused) {
  if (!haveData()) GTEST_SKIP() << "no pole file or DE200 of the model tests";
  struct Case {
    std::string program, shared;
    std::vector<std::pair<std::string, std::string>> changes;
    std::string answers;  // FITKEP's dialogue: the answers on standard input
  };
  const std::vector<Case> cases = {
      {"LOWDYN", "RESIDU", {}, ""},
      {"FITKEP", "RESIDU", {{"AUTO_MODE", "0"}}, "1 30\n1 30\nn\n1\ny\ny\n0\n"},
      {"NBODIX", "PLANET", {{"INT_LENGTH", "40"}}, ""}};
  const auto start = std::chrono::steady_clock::now();
  auto prepare = [&](const Case& c, const std::string& name) {
    const fs::path root = copyRoot(c.program + name);
    for (const auto& [keyword, value] : c.changes)
      EXPECT_TRUE(tltest::setKeyword(root, c.program, keyword, value)) << keyword;
    if (!c.answers.empty()) writeFile(root / "answers.txt", c.answers);
    return root;
  };
  // The runs alone, at the same time.
  std::map<std::string, std::future<std::map<std::string, std::string>>> alone;
  for (const Case& c : cases) {
    const fs::path root = prepare(c, "_alone");
    alone[c.program] = std::async(std::launch::async, [root, c] {
      const std::map<std::string, std::string> results = exampleResults(root, c.program);
      tltest::RunLimits limits;
      limits.wallSeconds = kComputingWatchdog;
      if (!c.answers.empty()) limits.input = "answers.txt";
      const tltest::RunOutcome o = tltest::runProgram(root, c.program, limits);
      EXPECT_EQ(0, o.status) << c.program << " alone\n" << o.text;
      return contents(root, results);
    });
  }
  for (const Case& c : cases) {
    const std::string& program = c.program;
    const fs::path root = prepare(c, "_two");
    const std::map<std::string, std::string> results = exampleResults(root, program);
    ASSERT_EQ(1u, results.count(c.shared)) << program;
    // The second input: its own program output, message file and results, but one.
    const fs::path second = root / "INP" / (program + "_SECOND.INP");
    fs::copy_file(root / "INP" / (program + ".INP"), second);
    tltest::setKeywordLine(second, "SYSOUT", "OUT/SECOND.OUT");
    tltest::setKeywordLine(second, "SYSERR", "OUT/SECOND.ERR");
    std::map<std::string, std::string> secondResults;
    for (const auto& [keyword, name] : results) {
      if (keyword == c.shared) continue;
      secondResults[keyword] = "OUT/SECOND_" + keyword;
      tltest::setKeywordLine(second, keyword, secondResults[keyword]);
    }
    writeEarlierResults(root, secondResults);

    tltest::RunLimits firstLimits;
    firstLimits.wallSeconds = kComputingWatchdog;
    if (!c.answers.empty()) {
      ASSERT_EQ(0, ::mkfifo((root / "answers.fifo").c_str(), 0600));
      firstLimits.input = "answers.fifo";
    }
    tltest::RunningProgram first = tltest::startProgram(root, program, firstLimits);
    int answers = -1;  // the pipe's end; opening it waits for the run to open its own
    if (!c.answers.empty()) answers = ::open((root / "answers.fifo").c_str(), O_WRONLY | O_CLOEXEC);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    tltest::RunOutcome firstOutcome;
    ASSERT_FALSE(tltest::pollProgram(first, firstOutcome)) << program << ": the first run ended within 0.5 s";
    // The first run claims its results once its options and observations are read and
    // checked: within 0.5 s in a normal build, later under the sanitizers.  The second
    // run is meant to meet a result the first holds, so it waits for that claim.
    const auto claimWait = std::chrono::steady_clock::now();
    while (!lockedByARun(root / results.at(c.shared))) {
      ASSERT_FALSE(tltest::pollProgram(first, firstOutcome)) << program << ": the first run ended before it claimed "
                                                             << c.shared << "\n" << firstOutcome.text;
      ASSERT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - claimWait).count(),
                kComputingWatchdog)
          << program << ": the first run never claimed " << c.shared;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    tltest::RunLimits secondLimits;
    secondLimits.wallSeconds = kComputingWatchdog;  // it reads and checks its observations first
    secondLimits.inputFile = "INP/" + program + "_SECOND.INP";
    const tltest::RunOutcome s = tltest::runProgram(root, program, secondLimits);
    const std::string messages = readFile(root / "OUT" / "SECOND.OUT") + readFile(root / "OUT" / "SECOND.ERR");
    EXPECT_EQ(1, s.status) << program << "\n" << messages;
    EXPECT_NE(std::string::npos,
              messages.find(" *** SR CLMRES: A RESULT FILE IS IN USE BY ANOTHER RUN\n"
                            "                RESULT    : " + c.shared + "  " + results.at(c.shared) + "\n"
                            "                REASON    : FILE IN USE BY ANOTHER RUN\n"))
        << program << "\n" << messages;
    for (const auto& [keyword, name] : secondResults)
      EXPECT_EQ("EARLIER RESULT OF " + keyword + "\n", readFile(root / name)) << program << " " << keyword;
    std::printf("%s: the second run refused after %.2f s\n", program.c_str(), s.wall);

    if (answers >= 0) {
      EXPECT_EQ(static_cast<ssize_t>(c.answers.size()), ::write(answers, c.answers.data(), c.answers.size()));
      ::close(answers);
    }
    ASSERT_TRUE(tltest::pollProgram(first, firstOutcome, true));
    EXPECT_EQ(0, firstOutcome.status) << program << "\n" << firstOutcome.text;
    EXPECT_EQ(alone[program].get(), contents(root, results)) << program << ": the first run's results";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("two runs sharing a result, three programs: %.1f s\n", seconds);
}

}  // namespace
