// The help page of each program says, under "Files a run protects", which files a run
// reads (in every mode, or in the mode named), which it writes (and which switch asks
// for a result), and which result may write the file of another mode's input.  The
// program's file table states the same for the checks of its files.  Here the help's
// statements are read from the page text and compared with the table, so that neither
// can drift: a file keyword added to one and not the other, a mode or switch changed,
// an exception pair widened or dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "diffeq.h"
#include "fitkep.h"
#include "lowdyn.h"
#include "nbodix.h"
#include "programrun.h"
#include "runfiles.h"

namespace {

using Pair = std::pair<std::string, std::string>;

// What a help page says of the files of a run.
struct HelpFiles {
  std::set<std::string> everyRun;    // inputs read in every mode
  std::set<std::string> modeInputs;  // inputs read only in a mode the page names
  std::set<std::string> results;
  std::set<Pair> switches;  // (result, the switch that asks for it)
  std::set<Pair> pairs;     // (result, the input whose file it may write)
};

// The text of the section "Files a run protects" of PAGE, without markup, on one line.
std::string protectsSection(const std::string& page) {
  const std::string head = "<h3>Files a run protects</h3>";
  const std::size_t at = page.find(head);
  if (at == std::string::npos) return "";
  const std::size_t end = page.find("<h3>", at + head.size());
  std::string text = page.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
  text = std::regex_replace(text, std::regex("<[^>]*>"), " ");
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// The keywords of TEXT: words of capitals, digits, '_' and '-' (ET-UT), the program's
// own name left out.
std::vector<std::string> keywordsOf(const std::string& text, const std::string& program) {
  std::vector<std::string> out;
  static const std::regex word("(^|[^A-Za-z0-9_])([A-Z][A-Z0-9_-]*[A-Z0-9])(?![A-Za-z0-9_])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    if ((*it)[2] != program) out.push_back((*it)[2]);
  return out;
}

std::size_t firstOf(const std::string& text, const std::vector<std::string>& marks, std::size_t from = 0) {
  std::size_t best = std::string::npos;
  for (const std::string& m : marks) best = std::min(best, text.find(m, from));
  return best;
}

// The help's statements, read from the section text.  The page says what the program
// reads ("reads ..."; the inputs after "of its mode" or "in the satellite mode" are
// read in that mode only), then what it writes ("It writes ..." or "Before any file
// is written, ... are compared"; "A, B and C when X, Y and Z ask for them": each
// result with its switch), then which result may write which input ("of RESULT (may be)
// a file of (the first column of) INPUT (or INPUT)").
HelpFiles readHelp(const std::string& page, const std::string& program) {
  HelpFiles h;
  const std::string text = protectsSection(page);
  const std::size_t writes = firstOf(text, {"It writes", "Before any file is written"});
  const std::size_t writesEnd = firstOf(text, {" are compared", " is compared", "Before any of these"}, writes);
  if (writes == std::string::npos || writesEnd == std::string::npos) return h;
  const std::string reads = text.substr(0, writes);
  const std::size_t mode = firstOf(reads, {"of its mode", "in the satellite mode"});
  for (const std::string& k : keywordsOf(reads.substr(0, mode), program)) h.everyRun.insert(k);
  if (mode != std::string::npos)
    for (const std::string& k : keywordsOf(reads.substr(mode), program)) h.modeInputs.insert(k);

  std::string written = text.substr(writes, writesEnd - writes);
  static const std::regex asked("((?:[A-Z][A-Z0-9_]*(?:, | and ))*[A-Z][A-Z0-9_]*) when ((?:[A-Z][A-Z0-9_]*(?:, | and ))*"
                                "[A-Z][A-Z0-9_]*) ask for (?:them|it)");
  std::smatch m;
  if (std::regex_search(written, m, asked)) {
    const std::vector<std::string> files = keywordsOf(m[1], program), keys = keywordsOf(m[2], program);
    for (std::size_t k = 0; k < files.size() && k < keys.size(); ++k) h.switches.insert({files[k], keys[k]});
    if (files.size() != keys.size()) h.switches.insert({"(UNEVEN)", m[0]});
    written = written.substr(0, static_cast<std::size_t>(m.position(2))) + written.substr(static_cast<std::size_t>(m.position(2) + m.length(2)));
  }
  for (const std::string& k : keywordsOf(written, program)) h.results.insert(k);

  const std::string rest = text.substr(writesEnd);
  static const std::regex pair(
      "of ([A-Z][A-Z0-9_]*) (?:may be )?a file of (?:the first column of )?([A-Z][A-Z0-9_]*)(?: or ([A-Z][A-Z0-9_]*))?");
  for (auto it = std::sregex_iterator(rest.begin(), rest.end(), pair); it != std::sregex_iterator(); ++it) {
    h.pairs.insert({(*it)[1], (*it)[2]});
    if ((*it)[3].matched) h.pairs.insert({(*it)[1], (*it)[3]});
  }
  return h;
}

// The tags of TABLE that are switches asking for a result (LOWDYN's orbit files).
std::set<std::string> switchTags(const tl::FileTable& table) {
  std::set<std::string> tags;
  if (table.program() == "LOWDYN")
    for (const tl::OrbitFileSwitch& s : tl::orbitFileSwitches()) tags.insert(s.keyword);
  return tags;
}

// Where the help page PAGE and the file table TABLE disagree, one line each.  The
// system files are rows of every table; SYSINP, read when given, need not be named.
std::vector<std::string> differences(const std::string& page, const tl::FileTable& table) {
  const std::set<std::string> switches = switchTags(table);
  const std::string program = table.program();
  const HelpFiles h = readHelp(page, program);
  std::vector<std::string> out;
  if (h.results.empty()) out.push_back("the help names no results");
  std::set<std::string> rows;
  std::set<Pair> pairs;
  for (const tl::FileRow& r : table.rows()) {
    rows.insert(r.keyword);
    for (const std::string& w : r.writtenBy) pairs.insert({w, r.keyword});
    if (r.keyword == "SYSINP") continue;
    if (r.use == tl::FileUse::Input) {
      const bool every = r.when.empty();
      if (!(every ? h.everyRun : h.modeInputs).count(r.keyword))
        out.push_back(r.keyword + ": an input " + (every ? "of every run" : "of a mode") +
                      " that the help does not name so");
    } else if (!h.results.count(r.keyword)) {
      out.push_back(r.keyword + ": a result the help does not name");
    }
  }
  auto rowOf = [&](const std::string& k) { return table.find(k); };
  for (const std::string& k : h.everyRun)
    if (!rowOf(k) || rowOf(k)->use != tl::FileUse::Input || !rowOf(k)->when.empty())
      out.push_back(k + ": the help names it an input of every run, the table does not");
  for (const std::string& k : h.modeInputs)
    if (!h.everyRun.count(k) && (!rowOf(k) || rowOf(k)->use != tl::FileUse::Input || rowOf(k)->when.empty()))
      out.push_back(k + ": the help names it an input of a mode, the table does not");
  for (const std::string& k : h.results)
    if (!rowOf(k) || rowOf(k)->use != tl::FileUse::Result)
      out.push_back(k + ": the help names it a result, the table has no result row of it");
  for (const auto& [file, key] : h.switches) {
    const tl::FileRow* r = rowOf(file);
    if (!r || std::find(r->when.begin(), r->when.end(), key) == r->when.end())
      out.push_back(file + ": the help says " + key + " asks for it, its row has no such tag");
  }
  for (const tl::FileRow& r : table.rows())
    for (const std::string& t : r.when)
      if (switches.count(t) && !h.switches.count({r.keyword, t}))
        out.push_back(r.keyword + ": its row is tagged " + t + ", the help does not say that switch asks for it");
  for (const Pair& p : pairs)
    if (!h.pairs.count(p)) out.push_back(p.first + " may write " + p.second + "'s file: the help does not say so");
  for (const Pair& p : h.pairs)
    if (!pairs.count(p)) out.push_back(p.first + " may write " + p.second + "'s file by the help, not by the table");
  return out;
}

std::string helpPage(const std::string& program) {
  return tltest::readHead(tltest::sourceDir() + "/examples/root/HLP/" + program + ".HLP");
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += "  " + l + "\n";
  return s;
}

const std::vector<const tl::FileTable*>& tables() {
  static const std::vector<const tl::FileTable*> t = {&tl::lowdynFileTable(), &tl::fitkepFileTable(),
                                                       &tl::nbodixFileTable(), &tl::diffeqFileTable()};
  return t;
}

TEST(FileTableAndHelp, EveryProgramsHelpSaysWhatItsTableHolds) {
  for (const tl::FileTable* table : tables()) {
    const std::string page = helpPage(table->program());
    ASSERT_FALSE(protectsSection(page).empty()) << table->program() << ": no section \"Files a run protects\"";
    const HelpFiles h = readHelp(page, table->program());
    EXPECT_TRUE(differences(page, *table).empty()) << table->program() << ":\n" << joined(differences(page, *table));
    std::printf("%s: help names %zu inputs of every run, %zu of a mode, %zu results, %zu switches, %zu pairs\n",
                table->program().c_str(), h.everyRun.size(), h.modeInputs.size(), h.results.size(),
                h.switches.size(), h.pairs.size());
  }
  // LOWDYN's exception pairs as its help states them: the orbit one mode writes in the
  // layout of the next mode's observations.
  const HelpFiles lowdyn = readHelp(helpPage("LOWDYN"), "LOWDYN");
  EXPECT_EQ((std::set<Pair>{{"EPHFILE", "PREFIL"}, {"TABOUT", "TABFIL"}, {"TABOUT", "TABFILL"}}), lowdyn.pairs);
}

// The comparison notices drift on either side: a keyword left out of the help, a row
// left out of the table, an exception pair the help widens, a switch the help names
// for another file.
TEST(FileTableAndHelp, DriftOnEitherSideIsNoticed) {
  const std::string fitkep = helpPage("FITKEP"), lowdyn = helpPage("LOWDYN");
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  auto names = [](const std::vector<std::string>& d, const std::string& what) {
    for (const std::string& l : d)
      if (l.find(what) != std::string::npos) return true;
    return false;
  };
  // The help without ECCENT.
  const std::vector<std::string> noEccentInHelp =
      differences(replaced(fitkep, ", their eccentricities ECCENT", ""), tl::fitkepFileTable());
  EXPECT_TRUE(names(noEccentInHelp, "ECCENT")) << joined(noEccentInHelp);
  // The table without ECCENT's row.
  std::vector<tl::FileRow> rows;
  for (const tl::FileRow& r : tl::fitkepFileTable().rows())
    if (r.keyword != "ECCENT" && r.keyword != "SYSINP" && r.keyword != "SYSOUT" && r.keyword != "SYSERR")
      rows.push_back(r);
  const tl::FileTable noEccent("FITKEP", tl::fitkepFileTable().tags(), rows);
  ASSERT_EQ(nullptr, noEccent.find("ECCENT"));
  EXPECT_TRUE(names(differences(fitkep, noEccent), "ECCENT"));
  // An input of every run left out of the help.
  EXPECT_TRUE(names(differences(replaced(fitkep, "CONST, POLE and OBSFIL", "CONST and OBSFIL"), tl::fitkepFileTable()),
                    "POLE"));
  // TABPOS said to be readable as a tabular orbit.
  const std::vector<std::string> wider = differences(
      replaced(lowdyn, "the tabular orbit of TABOUT a file of TABFIL or TABFILL",
               "the tabular orbit of TABOUT a file of TABFIL or TABFILL, the table of TABPOS a file of TABFILL"),
      tl::lowdynFileTable());
  EXPECT_TRUE(names(wider, "TABPOS may write TABFILL")) << joined(wider);
  // A switch named for the wrong file.
  const std::vector<std::string> swapped =
      differences(replaced(lowdyn, "when CREATE_STD, CREATE_TABOUT and CREATE_EPHFILE ask",
                           "when CREATE_TABOUT, CREATE_STD and CREATE_EPHFILE ask"),
                  tl::lowdynFileTable());
  EXPECT_TRUE(names(swapped, "STDORB")) << joined(swapped);
}

}  // namespace
