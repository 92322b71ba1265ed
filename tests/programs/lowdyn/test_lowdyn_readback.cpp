// A result of one mode may take the file of another mode's input only where it writes
// that input's own layout: the orbit one run computes is the observation of the next.
// Every such pair of LOWDYN's file table (a result, the input whose file it may write)
// is run as a user runs it: one input file names the same file under both keywords; a
// run that writes the result (the input not read) and then a run that reads the file
// as that input.  The second run reads every epoch of it and fits it back to the
// file's last digit.
// A result of another layout (TABPOS, the ephemeris mode's table) is refused under an
// input's name before anything is written.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "lowdyn.h"
#include "lowdynrun.h"

using namespace tl;

namespace {

using ldytest::linesOf;
using ldytest::numbers;

using Keys = std::map<std::string, std::vector<std::string>>;

// How a run writes a result that may take an input's file: the mode and switches
// (the orbit-determination runs fit the simulated observations, OBS.SP3 or a tabular
// orbit T.TAB made from them).
struct Writer {
  std::string result;
  std::string how;
  Keys keys;
  bool fromTabular;  // reads T.TAB (made first) instead of OBS.SP3
};
const std::vector<Writer>& writers() {
  static const std::vector<Writer> w = {
      {"EPHFILE", "an orbit determination", {{"CREATE_EPHFILE", {"1"}}, {"SPAC_SP3_TAB", {"60"}}}, true},
      // The ephemeris mode's orbit every two minutes, in the frame an orbit determination
      // reads SP3 files in (EOP_PA CORRECT: with NONE the file lacks the pole, about a
      // metre at this height).
      {"EPHFILE", "the ephemeris mode",
       {{"EPHORB", {"EPHEMERIS"}}, {"TAB_INT", {"2"}}, {"SAMP_TAB", {"1"}}, {"EOP_PA", {"CORRECT"}}}, false},
      {"TABOUT", "an orbit determination", {{"CREATE_TABOUT", {"1"}}, {"SPAC_SP3_TAB", {"60"}}}, false},
  };
  return w;
}

// How a run reads each input a result may write: the options that choose its list.
const std::map<std::string, Keys>& readers() {
  static const std::map<std::string, Keys> r = {
      {"PREFIL", {{"TABSP3", {"SP3"}}}},
      {"TABFIL", {{"TABSP3", {"TAB"}}, {"SATTYP", {"GPS/GLONASS"}}}},
      {"TABFILL", {{"TABSP3", {"TAB"}}, {"SATTYP", {"LEO"}}}},
  };
  return r;
}

class LowdynReadBack : public LowdynRunTest {
 protected:
  // The keywords of a three-hour orbit determination of the simulated Kepler orbit
  // (OBS.SP3, one minute apart), no orbit file asked for, every file list named with
  // its second column in the test folder.
  void fitKeys() {
    keplerObservationFit(181, 60.0);
    keys["CREATE_TABOUT"] = keys["CREATE_EPHFILE"] = keys["CREATE_STD"] = {"0"};
    keys["TABAUX"] = {"TABAUX.TMP"};
    for (const char* list : {"PREFIL", "TABFIL", "TABFILL"}) {
      keys[std::string(list) + "_EXT_COL_2"] = {"."};
      keys[std::string(list) + "_PTH_COL_2"] = {"."};
    }
    keys["INT_LENGTH"] = {"0.125"};
  }
  // Number of epochs of FILE: the epoch lines of an SP3 file, the records after the
  // 12 header lines of a tabular orbit.
  std::size_t epochs(const std::string& file, bool sp3) const {
    const auto lines = linesOf(path(file.c_str()));
    if (!sp3) return lines.size() > 12 ? lines.size() - 12 : 0;
    std::size_t n = 0;
    for (const std::string& l : lines) n += l.rfind("*  ", 0) == 0;
    return n;
  }
};

// Each pair of the table: written by one run, read back by the next from the same
// input file's names.
TEST_F(LowdynReadBack, EveryExceptionPairWritesItsInputsOwnLayout) {
  std::set<std::pair<std::string, std::string>> pairs;
  for (const FileRow& row : lowdynFileTable().rows())
    for (const std::string& result : row.writtenBy) pairs.insert({result, row.keyword});
  ASSERT_FALSE(pairs.empty());
  for (const auto& [result, input] : pairs) {
    ASSERT_TRUE(readers().count(input)) << "no run here reads " << input;
    int written = 0;
    for (const Writer& w : writers()) {
      if (w.result != result) continue;
      ++written;
      SCOPED_TRACE(result + " of " + w.how + " read back as " + input);
      const std::string file = "PAIR.ORB";
      std::filesystem::remove(path(file.c_str()));
      if (w.fromTabular) {
        // The tabular orbit of the simulated observations, for a run that does not
        // read PREFIL.
        fitKeys();
        if (HasFatalFailure()) return;
        keys["CREATE_TABOUT"] = {"1"};
        keys["SPAC_SP3_TAB"] = {"60"};
        keys["TABOUT"] = {"T.TAB"};
        resetModels();
        writeInput();
        ASSERT_EQ(0, run(LOWDYN)) << out();
      }
      // The run that writes it: the input's list names the file, the run does not read it.
      fitKeys();
      if (HasFatalFailure()) return;
      for (const auto& [k, v] : w.keys) keys[k] = v;
      if (w.fromTabular) {
        keys["TABSP3"] = {"TAB"};
        keys["SATTYP"] = {"LEO"};
        keys["TABFILL"] = {"T.TAB"};
        keys.erase("PREFIL");
      }
      keys[result] = {file};
      keys[input] = {file};
      resetModels();
      writeInput();
      ASSERT_EQ(0, run(LOWDYN)) << out();
      const std::size_t n = epochs(file, input == "PREFIL");
      ASSERT_GT(n, 60u) << tltest::readFile(path(file.c_str())).substr(0, 2000);

      // The run that reads it as the input, fitting it from the same a-priori elements.
      fitKeys();
      for (const auto& [k, v] : readers().at(input)) keys[k] = v;
      keys[input] = {file};
      if (input != "PREFIL") keys.erase("PREFIL");
      keys["NUM_ITER_ODET"] = {"3"};
      resetModels();
      writeInput();
      clearOut();
      ASSERT_EQ(0, run(LOWDYN)) << out() << tltest::readFile(path("LOWDYN.OUT")).substr(0, 4000);
      long nobs = 0;
      double rms = 0;
      ASSERT_TRUE(summary(nobs, rms)) << tltest::readFile(path("LOWDYN.OUT"));
      std::printf("%s of %s read back as %s: %zu epochs, NOBS %ld, RMS %.3f cm\n", result.c_str(), w.how.c_str(),
                  input.c_str(), n, nobs, rms);
      // Every epoch read (NOBS counts coordinates); the fitted orbit to the files' last
      // digits (millimetres in SP3, tenths of a millimetre in a tabular orbit).
      EXPECT_EQ(static_cast<long>(3 * n), nobs);
      EXPECT_LT(rms, 0.1);
    }
    EXPECT_GT(written, 0) << "no run here writes " << result;
  }
}

// TABPOS, the ephemeris mode's table of positions and differences, is no tabular orbit:
// named by TABFILL, it is refused as a file the run reads, before anything is written.
TEST_F(LowdynReadBack, ATableOfAnotherLayoutIsRefusedUnderAnInputsName) {
  fitKeys();
  if (HasFatalFailure()) return;
  keys["EPHORB"] = {"EPHEMERIS"};
  const std::string before = "A TABULAR ORBIT OF AN EARLIER RUN\n";
  file("USER.TAB", before);
  keys["TABPOS"] = {"USER.TAB"};
  keys["TABFILL"] = {"USER.TAB"};
  resetModels();
  writeInput();
  ASSERT_EQ(1, run(LOWDYN)) << out();
  // The message file is the program output (ERRMRG 1).
  const std::string text = out() + tltest::readFile(path("LOWDYN.OUT"));
  EXPECT_NE(std::string::npos, text.find(" *** SR CKRUNF: A RESULT FILE IS A FILE THAT THE RUN READS")) << text;
  EXPECT_NE(std::string::npos, text.find("RESULT    : TABPOS")) << text;
  EXPECT_NE(std::string::npos, text.find("INPUT     : TABFILL")) << text;
  EXPECT_EQ(before, tltest::readFile(path("USER.TAB")));
}

}  // namespace
