// FITKEP's dialogue on a pseudo-terminal, as a user meets it in the terminal the menu
// opens: the program (the built executable) runs on a copy of the example root with
// AUTO_MODE 0, and each answer is typed only after its question has appeared on the
// terminal.  So every question must reach the screen before the program waits for the
// answer.  The run goes through one first orbit and one improvement, then stops; two
// answers it cannot take are told on the terminal and asked again.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "programrun.h"
#include "testdata.h"

namespace {

class PtyDialogue : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Reads the terminal until TEXT has appeared after the position FROM (false after
  // SECONDS or at the end of the program's output).
  bool await(const std::string& text, std::size_t& from, int seconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      const std::size_t p = screen_.find(text, from);
      if (p != std::string::npos) {
        from = p + text.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd pfd{fd_, POLLIN, 0};
      if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) return false;
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return false;  // the program ended (EIO on Linux)
      screen_.append(buf, static_cast<std::size_t>(n));
    }
  }
  void type(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::filesystem::path root_;
  std::string screen_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

TEST_F(PtyDialogue, OneImprovementTypedAtItsQuestions) {
  const std::string data = TL_MODELS_DATA_DIR, exe = tltest::binDir() + "/FITKEP";
  if (!tltest::haveModelsData(data) || !std::filesystem::exists(exe)) GTEST_SKIP() << "FITKEP or its data absent";
  root_ = std::filesystem::temp_directory_path() / ("tl_fitkep_pty_" + std::to_string(getpid()));
  tltest::copyExampleRoot(root_, data);
  ASSERT_TRUE(tltest::setKeyword(root_, "FITKEP", "AUTO_MODE", "0"));
  const std::string inp = (root_ / "INP" / "FITKEP.INP").string();
  pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
  if (pid_ < 0) GTEST_SKIP() << "no pseudo-terminal available";
  if (pid_ == 0) {
    if (chdir(root_.c_str()) != 0) _exit(127);
    setenv("TL", root_.c_str(), 1);
    execl(exe.c_str(), exe.c_str(), inp.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::size_t at = 0;
  // Answers it cannot take are said on the terminal and asked again: a line of 1025
  // characters, and a mark list with a zero that is no range.
  const std::string tooLong(1025, '1');
  const std::pair<const char*, std::string> dialogue[] = {
      {"FIRST AND LAST OBSERVATION TO BE USED:", tooLong},
      {"ANSWER NOT READ: LONGER THAN 1024 CHARACTERS; TYPE IT AGAIN", "1 30"},
      {"SELECT TWO OBS-NUMBERS:", "1 30"},
      {"NEW DEFAULTS ? (YES=Y)", "n"},
      {"SELECT ROOT:", "1"},
      {"ORBIT IMPROVEMENT WITH PERTURBATIONS (YES=\"y\")", "n"},
      {"MARK OBSERVATION NUMBER (STOP=0; FROM TO= n 0 n )", "3 0 7 9"},
      {"ANSWER NOT READ: 0 STANDS ALONE (STOP) OR IN THE MIDDLE OF A RANGE", "0"},
      {"UN-MARK OBSERVATION NUMBER  (STOP=0; FROM TO= n 0 n )", "0"},
  };
  for (const auto& [question, answer] : dialogue) {
    ASSERT_TRUE(await(question, at)) << "no question \"" << question << "\" on the terminal; it shows:\n"
                                     << screen_.substr(screen_.size() > 2000 ? screen_.size() - 2000 : 0);
    type(answer);
  }
  EXPECT_TRUE(await("Program FITKEP terminated", at));
  int status = -1;
  ASSERT_EQ(waitpid(pid_, &status, 0), pid_);
  pid_ = -1;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The improvement's listing and files: the window 1-30 used, 17 marked.
  EXPECT_NE(screen_.find(" RESIDUALS IN RIGHT ASCENSION AND DECLINATION"), std::string::npos);
  const std::string ele = tltest::readHead(root_ / "OUT" / "FITKEP.ELE");
  EXPECT_NE(ele.find(" A    =        2.68"), std::string::npos) << ele;
  EXPECT_NE(tltest::readHead(root_ / "OUT" / "FITKEP.OUT").find(" # OBS         =  30"), std::string::npos);
}

}  // namespace
