// The FITKEP main program run in process on the (11234) arc: automatic mode with
// an empty console, the console dialogue driven by answer files, the end of the
// input, and the number-line reader of the mark dialogue.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "bnbndv.h"
#include "bnbvp.h"
#include "bncord.h"
#include "bnimp0.h"
#include "bnimpp.h"
#include "fitkep.h"
#include "fitkepio.h"
#include "programrun.h"
#include "scratch.h"
#include "fitkepfixture.h"

namespace {

class FitkepRun : public fktest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    fresh();
  }
  // Options of the (11234) run: boundary-value method, all planets, automatic
  // mode with the window 1-30; OVERRIDE replaces or adds keywords.
  bool run(const std::vector<std::pair<std::string, std::string>>& override, const std::string& answers, int& status) {
    const auto keys = automaticRunKeys("30", "1", "1", override);
    if (!setUp11234(keys)) return false;
    feed(answers);
    status = tl::runProgram([] { tl::FITKEP(); });
    return true;
  }
  std::string file(const std::string& name) const {
    std::ifstream f(path(name));
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Marks of the residual file, one character per observation.
  std::string marks() const {
    std::string m;
    std::istringstream s(file("residu.dat"));
    for (std::string l; std::getline(s, l);)
      if (l.size() > 60 && l[3] >= '0' && l[3] <= '9') m += l[55];
    return m;
  }
  double lastRms() const {
    const std::string c = console();
    const std::size_t p = c.rfind("RMS = ");
    return p == std::string::npos ? -1.0 : std::stod(c.substr(p + 6, 11));
  }
};

// Automatic mode with an empty console: first orbit from observations 1 and 30,
// all marks reset, the improvement with all planets on the 47 observations.
TEST_F(FitkepRun, AutomaticModeOn11234) {
  int status = -1;
  if (!run({}, "", status)) GTEST_SKIP() << "reference data or tool absent";
  EXPECT_EQ(status, 0) << console().substr(console().size() - 1500);
  const std::string c = console();
  EXPECT_NE(c.find(" ORBIT DETERMINATION USING BOUNDARY EPOCHS   1  30"), std::string::npos);
  EXPECT_NE(c.find(" ORBIT DETERMINATION WITH PERTURBATIONS"), std::string::npos);
  EXPECT_NE(c.find(" # OBS         =  47"), std::string::npos);
  EXPECT_NE(c.find(" Program FITKEP terminated"), std::string::npos);
  EXPECT_EQ(c.find("SELECT"), std::string::npos);
  EXPECT_EQ(c.find("MARK OBSERVATION"), std::string::npos);
  EXPECT_EQ(marks(), std::string(47, ' '));
  // The line after the residual table: the literal "RMS = " right-justified in its A7
  // field, as gfortran writes it, then the RMS (F10.2).
  bool rmsLine = false;
  for (const std::string& l : tltest::splitLines(c))
    rmsLine = rmsLine || (l.size() == 17 && l.compare(0, 7, " RMS = ") == 0 && l[14] == '.');
  EXPECT_TRUE(rmsLine) << c;
  std::printf("automatic (11234): RMS %.2f\"\n", lastRms());
  EXPECT_LE(lastRms(), 0.7);
  EXPECT_NE(file("elefil.dat").find(" A    ="), std::string::npos);
}

// Node and argument of perihelion as one turn, 0 to 360 degrees, in ELEFIL and the
// listing, with and without perturbations: the fits of 2012 against the published
// AstDyS orbit of (11234) (osculating at MJD 61000: node 112.54 deg, perihelion
// 289.7 deg from its equinoctial elements; in the fourteen years between the node
// regresses by some 0.2 deg and the perihelion of this near-circular orbit moves by
// about a degree). The fit gave the perihelion as -69 deg before.
TEST_F(FitkepRun, NodeAndPerihelionAsOneTurn) {
  std::ifstream eq1(tltest::sharedDataFile("astrometry/11234.eq1"));
  double a = 0, h = 0, k = 0, p = 0, q = 0;
  for (std::string l; std::getline(eq1, l);)
    if (l.rfind(" EQU", 0) == 0) std::istringstream(l.substr(4)) >> a >> h >> k >> p >> q;
  if (a == 0) GTEST_SKIP() << "published orbit absent";
  const double node = std::fmod(std::atan2(p, q) * 180 / M_PI + 360, 360);
  const double per = std::fmod(std::atan2(h, k) * 180 / M_PI - node + 720, 360);
  for (const char* imprv : {"1", "0"}) {
    SCOPED_TRACE(std::string("AUTO_IMPRV ") + imprv);
    fresh();
    int status = -1;
    if (!run({{"AUTO_IMPRV", imprv}}, "", status)) GTEST_SKIP() << "reference data or tool absent";
    ASSERT_EQ(status, 0);
    // The element file, and the listing (the program output is the console here).
    for (const std::string& text : {file("elefil.dat"), console()}) {
      double n = NAN, w = NAN;
      for (const std::string& l : tltest::splitLines(text)) {
        if (l.rfind(" NODE =", 0) == 0) n = std::stod(l.substr(7, 20));
        if (l.rfind(" PER  =", 0) == 0) w = std::stod(l.substr(7, 20));
      }
      EXPECT_GE(n, 0.0);
      EXPECT_LT(n, 360.0);
      EXPECT_GE(w, 0.0);
      EXPECT_LT(w, 360.0);
      EXPECT_NEAR(n, node, 0.5);
      EXPECT_NEAR(w, per, 2.0);
      std::printf("AUTO_IMPRV %s: NODE %.4f (AstDyS %.4f), PER %.4f (AstDyS %.4f)\n", imprv, n, node, w, per);
    }
  }
}

// The station list of the (11234) arc's observatories (703, 704, F51, G96; the published
// list's values) in the layouts users keep: the published columns with six decimals;
// (A3,1X,F8.4,1X,F7.5,1X,F7.5) with the name from column 30; the same numbers with the
// name from column 31 (the example's GEN/FITKEP.STA, the tool's layout); and the fields
// separated by tabs.  The three lists of five decimals give one fit, byte for byte; the
// six decimals move the observatories by up to 30 m, and the fit by far less than its
// deviations.
TEST_F(FitkepRun, StationListLayoutsGiveOneFit) {
  std::ifstream codes(tltest::sharedDataFile("astrometry/oorb_OBSCODE.dat"));
  std::string published = "Code  Long.   cos      sin    Name\n", parts = "Code  Long.    cos     sin    Name\n",
              tool = parts, tabs = "Code\tLong.\tcos\tsin\tName\n";
  int found = 0;
  for (std::string l; std::getline(codes, l);) {
    const std::string code = l.substr(0, 3);
    if (code != "703" && code != "704" && code != "F51" && code != "G96") continue;
    ++found;
    published += l + "\n";
    const double lon = std::stod(l.substr(3, 10)), c = std::stod(l.substr(13, 8)), sn = std::stod(l.substr(21, 9));
    const std::string name = l.substr(30);
    char b[3][160];
    std::snprintf(b[0], sizeof b[0], "%s %8.4f %7.5f %7.5f %s\n", code.c_str(), lon, c, sn, name.c_str());
    std::snprintf(b[1], sizeof b[1], "%s %8.4f %7.5f %7.5f  %s\n", code.c_str(), lon, c, sn, name.c_str());
    std::snprintf(b[2], sizeof b[2], "%s\t%.4f\t%.5f\t%.5f\t%s\n", code.c_str(), lon, c, sn, name.c_str());
    parts += b[0], tool += b[1], tabs += b[2];
  }
  if (found != 4) GTEST_SKIP() << "published list absent";
  struct Variant {
    const char* what;
    std::string text;
  };
  const Variant variants[] = {{"tool layout, name from column 31", tool},
                              {"(A3,1X,F8.4,1X,F7.5,1X,F7.5), name from column 30", parts},
                              {"fields separated by tabs", tabs},
                              {"published columns, six decimals", published}};
  std::string reference[2];
  double elements[2][7] = {};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    fresh();
    writeFile("list.sta", v.text);
    int status = -1;
    if (!run({{"STACOO", "${D}/list.sta"}}, "", status)) GTEST_SKIP() << "reference data or tool absent";
    ASSERT_EQ(status, 0) << console().substr(console().size() > 2000 ? console().size() - 2000 : 0);
    EXPECT_EQ(console().find(" OBSERVATIONS LEFT OUT"), std::string::npos);
    const std::string result[2] = {file("elefil.dat"), file("residu.dat")};
    double e[7] = {};
    int n = 0;
    for (const std::string& l : tltest::splitLines(result[0]))
      if (l.size() > 27 && l[6] == '=' && n < 7) e[n++] = std::stod(l.substr(7, 20));
    ASSERT_EQ(n, 7) << result[0];
    if (&v == &variants[0]) {
      reference[0] = result[0], reference[1] = result[1];
      std::copy(e, e + 7, elements[0]);
    } else if (&v != &variants[3]) {
      EXPECT_EQ(result[0], reference[0]);
      EXPECT_EQ(result[1], reference[1]);
    } else {
      // P, A, E, I, NODE, PER, TPER: within 1e-6 of their values (AU, degrees, days).
      for (int k = 0; k < 7; ++k) EXPECT_NEAR(e[k], elements[0][k], 1e-6) << k;
      EXPECT_NEAR(lastRms(), 0.42, 0.005);
    }
    std::printf("%s: RMS %.3f\", A %.8f AU, NODE %.7f deg\n", v.what, lastRms(), e[1], e[4]);
  }
}

// The dialogue: an illegal window, the window 1-30, the pair, the table defaults
// and the root; the two-body improvement; marks 3-7, the un-mark stop; then the
// improvement with perturbations without reset, a number outside the file asked
// again, and the stop answers.
TEST_F(FitkepRun, ConsoleDialogue) {
  int status = -1;
  const std::string answers = "0 7\n1 30\n1 30\nn\n1\nn\n3 0 7\n0\ny\nn\n99\n\n\n";
  if (!run({{"AUTO_MODE", "0"}}, answers, status)) GTEST_SKIP() << "reference data or tool absent";
  EXPECT_EQ(status, 0) << console().substr(console().size() - 1500);
  const std::string c = console();
  auto at = [&](const std::string& text, std::size_t from = 0) { return c.find(text, from); };
  const std::size_t w = at(" FIRST AND LAST OBSERVATION TO BE USED:");
  ASSERT_NE(w, std::string::npos);
  EXPECT_NE(at(" ### PGM FITKEP Error:\n   illegal input. (0?, boundaries?)", w), std::string::npos);
  EXPECT_NE(at(" FIRST/LAST OBSERVATION USED"), std::string::npos);
  EXPECT_NE(at(" SELECT TWO OBS-NUMBERS:"), std::string::npos);
  EXPECT_NE(at(" SELECT ROOT:"), std::string::npos);
  const std::size_t imp = at(" ORBIT IMPROVEMENT WITH PERTURBATIONS (YES=\"y\")");
  EXPECT_NE(at(" ORBIT DETERMINATION WITHOUT PERTURBATIONS", imp), std::string::npos);
  EXPECT_NE(at("\nMARK OBSERVATION NUMBER (STOP=0; FROM TO= n 0 n )"), std::string::npos);
  EXPECT_NE(at("\nUN-MARK OBSERVATION NUMBER  (STOP=0; FROM TO= n 0 n )"), std::string::npos);
  EXPECT_NE(at(" RESET ALL MARKS (YES=\"Y\")"), std::string::npos);
  const std::size_t pert = at(" ORBIT DETERMINATION WITH PERTURBATIONS");
  ASSERT_NE(pert, std::string::npos);
  // After the perturbed improvement the mark question comes twice (99 is outside).
  std::size_t q1 = at("\nMARK OBSERVATION NUMBER", pert), q2 = at("\nMARK OBSERVATION NUMBER", q1 + 1);
  EXPECT_NE(q2, std::string::npos);
  EXPECT_NE(at(" Program FITKEP terminated"), std::string::npos);
  // Observations 3-7 marked, 31-47 outside the window (kept: no reset).
  EXPECT_EQ(marks(), "  *****" + std::string(23, ' ') + std::string(17, '*'));
}

// Answer files: the window 0 0 ends the run; the end of the input before an orbit
// is improved is an error; at the mark question it is the stop answer.
TEST_F(FitkepRun, WindowStopAndEndOfInput) {
  int status = -1;
  if (!run({{"AUTO_MODE", "0"}}, "0 0\n", status)) GTEST_SKIP() << "reference data or tool absent";
  EXPECT_EQ(status, 0);
  EXPECT_NE(console().find(" Program FITKEP terminated"), std::string::npos);
  // The end of the input at each question before the improvement: the window, the
  // pair, the table's defaults, the root, the improvement and the reset of the marks.
  for (const std::string answers : {"", "1 30\n", "1 30\n1 30\n", "1 30\n1 30\nn\n", "1 30\n1 30\nn\n1\n",
                                    "1 30\n1 30\nn\n1\ny\n"}) {
    fresh();
    ASSERT_TRUE(run({{"AUTO_MODE", "0"}}, answers, status));
    EXPECT_EQ(status, 1) << answers;
    EXPECT_NE(console().find("Error from subroutine READ"), std::string::npos) << answers;
    EXPECT_EQ(console().find("Program FITKEP terminated"), std::string::npos) << answers;
  }
  fresh();
  ASSERT_TRUE(run({{"AUTO_MODE", "0"}}, "1 30\n1 30\nn\n1\nn\n", status));
  EXPECT_EQ(status, 0);
  EXPECT_NE(console().find("MARK OBSERVATION NUMBER"), std::string::npos);
  EXPECT_EQ(console().find("Error from subroutine READ"), std::string::npos);
  EXPECT_NE(console().find(" Program FITKEP terminated"), std::string::npos);
}

// Free-format answers run over several lines: the window 0 / 7 typed on two lines
// is illegal (asked again), then 0 0 on one line ends the run.
TEST_F(FitkepRun, WindowAnswerOverTwoLines) {
  int status = -1;
  if (!run({{"AUTO_MODE", "0"}}, "0\n\n7\n0 0\n", status)) GTEST_SKIP() << "reference data or tool absent";
  EXPECT_EQ(status, 0);
  EXPECT_NE(console().find("   illegal input. (0?, boundaries?)"), std::string::npos);
  EXPECT_NE(console().find(" Program FITKEP terminated"), std::string::npos);
}

// An empty item of a free-format answer keeps the value as it was: the window 30 5 is
// illegal, ",40" then keeps 30; the pair 40 31 is illegal, "30,," then keeps 31.
TEST_F(FitkepRun, EmptyItemsKeepTheWindowAndThePair) {
  int status = -1;
  if (!run({{"AUTO_MODE", "0"}}, "30 5\n,40\n40 31\n30,,\n", status)) GTEST_SKIP() << "reference data or tool absent";
  const std::string c = console();
  EXPECT_NE(c.find(" FIRST/LAST OBSERVATION USED    30    40"), std::string::npos) << c;
  EXPECT_NE(c.find(" ORBIT DETERMINATION USING BOUNDARY EPOCHS  30  31"), std::string::npos) << c;
}

// Automatic mode: a window too short for the boundary-value method ends with
// return code 2; so does an illegal window (no orbit computed: exit status 1).
TEST_F(FitkepRun, AutomaticWindowChecks) {
  int status = -1;
  if (!run({{"AUTO_LOBS", "2"}}, "", status)) GTEST_SKIP() << "reference data or tool absent";
  EXPECT_EQ(status, 1);
  EXPECT_NE(console().find(" NOT ENOUGH OBSERVATIONS SELECTED! EXITING.."), std::string::npos);
  SetUp();
  ASSERT_TRUE(run({{"AUTO_FOBS", "0"}, {"AUTO_LOBS", "7"}}, "", status));
  EXPECT_EQ(status, 1);
  EXPECT_NE(console().find("   illegal input. (0?, boundaries?)"), std::string::npos);
  // The window options, and the file whose observations they count.
  EXPECT_NE(console().find("   AUTO_FOBS =     0, AUTO_LOBS =     7, OBSERVATIONS READ:    47\n"
                           "   OBSERVATION FILE (OBSFIL): " + tltest::sharedDataFile("astrometry/11234_2012-02-20_75d.mpc") + "\n"),
            std::string::npos)
      << console();
}

// Automatic mode with the window 1-3: the boundary-value table of the three
// observations finds a first orbit or refuses with a message that names the options
// of the window; it never ends on one table distance.
TEST_F(FitkepRun, AutomaticWindowOfThreeObservations) {
  int status = -1;
  if (!run({{"AUTO_LOBS", "3"}}, "", status)) GTEST_SKIP() << "reference data or tool absent";
  const std::string c = console();
  EXPECT_EQ(c.find("FAILED SOLVING KEPLER EQUATION"), std::string::npos) << c.substr(c.size() - 2000);
  if (status == 0) {
    EXPECT_NE(c.find(" ORBIT DETERMINATION WITH PERTURBATIONS"), std::string::npos);
    std::printf("window 1-3: orbit, RMS %.2f\"\n", lastRms());
  } else {
    EXPECT_EQ(status, 1);
    EXPECT_NE(c.find(" *** SR BNBNDV: NO ROOT FOUND\n                BOUNDARY OBSERVATIONS    1 AND    3, WINDOW    1 TO    3"),
              std::string::npos)
        << c.substr(c.size() - 2000);
    EXPECT_NE(c.find("AUTO_FOBS =     1, AUTO_LOBS =     3"), std::string::npos);
    std::printf("window 1-3: no root, exit status 1\n");
  }
}

// The circular first orbit from observations 1 and 30 with the default table, the
// first root, and the two-body improvement with e and per free (the answers that once
// ended the run on a hyperbola's Kepler equation): the ill-conditioned improvement never
// ends on that message.  Either it fails and the root list is offered again, the end of
// the input then ending the run, or it converges (with the observatories' published
// digits it does, RMS 0.51") and the run ends normally.
TEST_F(FitkepRun, CircularOrbitImprovementWithoutFixing) {
  int status = -1;
  if (!run({{"AUTO_MODE", "0"}, {"CIRC_THREE", "CIRCULAR_ORBIT"}}, "1 30\n1 30\n\n1\nn\n\n", status))
    GTEST_SKIP() << "reference data or tool absent";
  const std::string c = console();
  EXPECT_NE(c.find(" FIX e AND per?"), std::string::npos);
  EXPECT_EQ(c.find("FAILED SOLVING KEPLER EQUATION"), std::string::npos);
  const std::size_t first = c.find(" SELECT ROOT NUMBER");
  ASSERT_NE(first, std::string::npos);
  if (c.find(" SELECT ROOT NUMBER", first + 1) != std::string::npos) {
    EXPECT_EQ(status, 1);
    EXPECT_NE(c.find("Error from subroutine READ"), std::string::npos);
  } else {
    EXPECT_EQ(status, 0) << c.substr(c.size() > 2000 ? c.size() - 2000 : 0);
    EXPECT_GT(lastRms(), 0.0);
    EXPECT_LT(lastRms(), 1.0);
  }
}

// The improvement needs at least as many unmarked angles as it has parameters: all
// 47 marked, or only observations 1 and 2 left, is refused with the count, before any
// file is written; the dialogue asks for the marks again (stop answers end the run).
TEST_F(FitkepRun, ImprovementOnTooFewObservationsRefused) {
  struct Case {
    const char* mark;
    const char* improvement;  // answers to the improvement's questions
    const char* routine;
    const char* count;
  };
  for (const Case k : {Case{"1 0 47", "n", "BNIMP0", "   0 OBSERVATIONS USED (   0 ANGLES) FOR 6 PARAMETERS"},
                       Case{"3 0 47", "n", "BNIMP0", "   2 OBSERVATIONS USED (   4 ANGLES) FOR 6 PARAMETERS"},
                       Case{"3 0 47", "y\nn", "BNIMPP", "   2 OBSERVATIONS USED (   4 ANGLES) FOR 6 PARAMETERS"}}) {
    fresh();
    int status = -1;
    const std::string answers =
        std::string("1 30\n1 30\nn\n1\nn\n") + k.mark + "\n0\n" + k.improvement + "\n0\n0\n";
    if (!run({{"AUTO_MODE", "0"}}, answers, status)) GTEST_SKIP() << "reference data or tool absent";
    EXPECT_EQ(status, 0);
    const std::string c = console();
    const std::size_t refused =
        c.find(" ### SR " + std::string(k.routine) + ": ORBIT IMPROVEMENT REFUSED: " + std::string(k.count));
    ASSERT_NE(refused, std::string::npos) << k.mark << c.substr(c.size() - 2000);
    EXPECT_NE(c.find("MARK OBSERVATION NUMBER", refused), std::string::npos);
    // One improvement listed; the files hold its result (window 1-30 used).
    EXPECT_EQ(c.find(" ORBIT DETERMINATION WITHOUT PERTURBATIONS"),
              c.rfind(" ORBIT DETERMINATION WITHOUT PERTURBATIONS"));
    EXPECT_EQ(marks(), std::string(30, ' ') + std::string(17, '*')) << k.mark;
  }
}

// An answer to the window or the pair that cannot be read as the integers asked for
// (or is longer than 1024 characters) is said on the console and asked again; "0 0"
// then ends the run normally.
TEST_F(FitkepRun, UnreadableWindowAndPairAskedAgain) {
  struct Case {
    std::string answers, message, question;
  };
  const std::string twoNumbers = " ANSWER NOT READ: TWO WHOLE NUMBERS ARE EXPECTED";
  const std::string window = " FIRST AND LAST OBSERVATION TO BE USED:";
  const Case cases[] = {
      {"abc\n0 0\n", twoNumbers, window},
      {"1 x\n0 0\n", twoNumbers, window},
      {"1 30.5\n0 0\n", twoNumbers, window},
      {std::string(1025, '1') + "\n0 0\n", " ANSWER NOT READ: LONGER THAN 1024 CHARACTERS; TYPE IT AGAIN", window},
      {"1 30\nabc\n1 30\nn\n1\nn\n0\n0\n", twoNumbers, " SELECT TWO OBS-NUMBERS:"},
  };
  for (const Case& k : cases) {
    fresh();
    int status = -1;
    if (!run({{"AUTO_MODE", "0"}}, k.answers, status))
      GTEST_SKIP() << "reference data or tool absent";
    const std::string c = console();
    const std::size_t q1 = c.find(k.question), m = c.find(k.message, q1), q2 = c.find(k.question, m);
    EXPECT_NE(q1, std::string::npos) << k.answers.substr(0, 20);
    EXPECT_NE(m, std::string::npos) << k.answers.substr(0, 20) << c.substr(c.size() > 1500 ? c.size() - 1500 : 0);
    // A line too long to be read asks for the line again without the question.
    if (k.message.find("LONGER THAN") == std::string::npos) EXPECT_NE(q2, std::string::npos) << k.answers.substr(0, 20);
    EXPECT_EQ(status, 0) << k.answers.substr(0, 20);
    EXPECT_NE(c.find(" Program FITKEP terminated"), std::string::npos);
    EXPECT_EQ(c.find("Error from subroutine READ"), std::string::npos) << k.answers.substr(0, 20);
  }
}

// The mark and un-mark answers of one run, each read whole up to 1024 characters:
// refused ones are said on the console and asked again, marking nothing; then the
// mark answer "5", 254 blanks, "12" marks 5 and 12, and an un-mark list that runs past
// column 256 un-marks every observation it names (31 to 47, outside the window).
TEST_F(FitkepRun, MarkDialogueTable) {
  struct Refused {
    std::string answer, message;
  };
  const std::string zero = " ANSWER NOT READ: 0 STANDS ALONE (STOP) OR IN THE MIDDLE OF A RANGE";
  const std::string notRead = " ANSWER NOT READ: NUMBERS (3 7), A RANGE (3 0 7), OR 0 OR AN EMPTY LINE TO STOP";
  std::string list257;  // 257 numbers: more than the list holds
  for (int k = 1; k <= 257; ++k) list257 += "1 ";
  const Refused refused[] = {
      {"3 0 7 9", zero},
      {"0 5", zero},
      {"3 7 0", zero},
      {"3,,7,9", zero},
      {"=5", notRead},
      {"5 x", notRead},
      {"2.5", notRead},
      {"5" + std::string(1023, ' ') + "7", notRead},  // 1025 characters
      {list257, " ANSWER NOT READ: MORE THAN 256 NUMBERS"},
      {"-1", " ANSWER REFUSED, NOTHING CHANGED: THE OBSERVATIONS ARE NUMBERED 1 TO 47"},
      {"5" + std::string(1021, ' ') + "48", " ANSWER REFUSED, NOTHING CHANGED: THE OBSERVATIONS ARE NUMBERED 1 TO 47"},
  };
  std::string answers = "1 30\n1 30\nn\n1\nn\n";
  for (const Refused& r : refused) answers += r.answer + "\n";
  answers += "5" + std::string(254, ' ') + "12\n";
  std::string unmark;
  for (int k = 31; k <= 47; ++k) unmark += std::to_string(k) + std::string(16, ' ');
  ASSERT_GT(unmark.size(), 256u);
  answers += unmark + "\nn\n0\n0\n";
  int status = -1;
  if (!run({{"AUTO_MODE", "0"}}, answers, status)) GTEST_SKIP() << "reference data or tool absent";
  EXPECT_EQ(status, 0);
  const std::string c = console();
  std::size_t at = c.find("\nMARK OBSERVATION NUMBER");
  ASSERT_NE(at, std::string::npos);
  for (const Refused& r : refused) {
    const std::size_t m = c.find(r.message, at);
    ASSERT_NE(m, std::string::npos) << r.answer.substr(0, 40) << c.substr(at, 3000);
    at = c.find("\nMARK OBSERVATION NUMBER", m);
    ASSERT_NE(at, std::string::npos) << "not asked again after " << r.answer.substr(0, 40);
  }
  EXPECT_NE(c.find(" Program FITKEP terminated"), std::string::npos);
  EXPECT_EQ(marks(), "    *      *" + std::string(35, ' '));
}

// A range given backwards at the mark question ("5 0 3") marks nothing and the
// question is asked again; "3 0 5" then marks 3 to 5.
TEST_F(FitkepRun, BackwardMarkRangeAskedAgain) {
  int status = -1;
  if (!run({{"AUTO_MODE", "0"}}, "1 30\n1 30\nn\n1\nn\n5 0 3\n3 0 5\n0\nn\n0\n0\n", status))
    GTEST_SKIP() << "reference data or tool absent";
  EXPECT_EQ(status, 0);
  const std::string c = console();
  const std::size_t q1 = c.find("\nMARK OBSERVATION NUMBER"), q2 = c.find("\nMARK OBSERVATION NUMBER", q1 + 1);
  ASSERT_NE(q2, std::string::npos);
  EXPECT_LT(q2, c.find("\nUN-MARK OBSERVATION NUMBER"));
  EXPECT_EQ(marks(), "  ***" + std::string(25, ' ') + std::string(17, '*'));
}

// The example file in reverse order: the reader names the first observation out of
// time order and keeps the order of the file; the improvement integrates through the
// epochs in time order, so the fit equals that of the file in order.
TEST_F(FitkepRun, ReversedFileWarnedAndFitInTimeOrder) {
  int status = -1;
  if (!run({{"AUTO_MODE", "0"}}, "0 0\n", status)) GTEST_SKIP() << "reference data or tool absent";
  std::vector<std::string> lines =
      tltest::splitLines(tltest::readHead(tltest::sharedDataFile("astrometry/11234_2012-02-20_75d.mpc")));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string reversed;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) reversed += *it + "\n";
  writeFile("reversed.mpc", reversed);
  fresh();
  ASSERT_TRUE(run({{"OBSFIL", "${D}/reversed.mpc"}}, "", status));
  const std::string c = console();
  EXPECT_EQ(status, 0);
  EXPECT_NE(c.find(" ### SR BNGOBS: OBSERVATIONS NOT IN TIME ORDER: OBSERVATION    2 IS EARLIER THAN OBSERVATION    1"),
            std::string::npos)
      << c.substr(0, 3000);
  EXPECT_NE(c.find(" TIME INTERVAL =      61.949 DAYS"), std::string::npos);
  EXPECT_EQ(c.find("NO CONVERGENCE"), std::string::npos);
  std::printf("reversed file: RMS %.2f\"\n", lastRms());
  EXPECT_LE(lastRms(), 0.7);
}

// Each question reads its answer as the help says: the root (both methods) and the
// marks ask again for a line they cannot read, never taking a number before the fault
// or an empty line for an answer; an empty line is "no" to the improvement with
// perturbations; the end of the input at the root and at "FIX e AND per?" is a read
// error; a mark answer refused for one number outside the file marks none of its
// numbers.
TEST_F(FitkepRun, EachQuestionReadsItsAnswer) {
  struct Case {
    const char* what;
    const char* method;
    const char* answers;
    int status;
    std::vector<const char*> texts;  // in this order on the console
    const char* absent;              // nowhere on the console ("" none)
    std::string marks = std::string(30, ' ');  // of observations 1 to 30 in the residual file
  };
  // An answer of 100,000 characters, beyond the longest record: the mark question's
  // own message, not the end of the run.
  const std::string longAnswer = "1 30\n1 30\nn\n1\nn\n" + std::string(100000, '1') + "\n0\n0\n";
  const char* notRoot = " ANSWER NOT READ: ONE WHOLE NUMBER FROM 1 TO ";
  const char* notList = " ANSWER NOT READ: NUMBERS (3 7), A RANGE (3 0 7), OR 0 OR AN EMPTY LINE TO STOP";
  const char* without = " ORBIT DETERMINATION WITHOUT PERTURBATIONS";
  const Case cases[] = {
      {"root: abc, 1 x, empty, 0", "BOUNDARY_VALUE", "1 30\n1 30\nn\nabc\n1 x\n\n0\n1\nn\n0\n0\n", 0,
       {" SELECT ROOT:", notRoot, notRoot, notRoot, notRoot, " ROOT #  1 SELECTED", without}, ""},
      {"root: end of input", "BOUNDARY_VALUE", "1 30\n1 30\nn\nabc\n", 1,
       {notRoot, " *** SR BNBNDV Error from subroutine READ"}, "SELECTED"},
      {"circular root: abc", "CIRCULAR_ORBIT", "1 30\n1 30\n\nabc\n1\nn\ny\n0\n0\n", 0,
       {" SELECT ROOT NUMBER", notRoot, " ROOT SELECTED: 1", " FIX e AND per?", without}, "Error from subroutine"},
      {"fix e and per: end of input", "CIRCULAR_ORBIT", "1 30\n1 30\n\n1\nn\n", 1,
       {" FIX e AND per?", " *** SR BNIMP0 Error from subroutine READ"}, without},
      {"improvement: empty line is no", "BOUNDARY_VALUE", "1 30\n1 30\nn\n1\n\n0\n0\n", 0,
       {" ORBIT IMPROVEMENT WITH PERTURBATIONS", without, " Program FITKEP terminated"}, "RESET ALL MARKS"},
      {"marks: 1 x, abc, 2.5", "BOUNDARY_VALUE", "1 30\n1 30\nn\n1\nn\n1 x\nabc\n2.5\n0\n0\n", 0,
       {without, notList, notList, notList, "UN-MARK OBSERVATION NUMBER", " Program FITKEP terminated"},
       "Error from subroutine"},
      {"marks: 3 999 refused whole, then 5", "BOUNDARY_VALUE", "1 30\n1 30\nn\n1\nn\n3 999\n5\n0\n0\n", 0,
       {without, " ANSWER REFUSED, NOTHING CHANGED: THE OBSERVATIONS ARE NUMBERED 1 TO 47",
        "UN-MARK OBSERVATION NUMBER", without, " Program FITKEP terminated"},
       "Error from subroutine", "    *" + std::string(25, ' ')},
      {"marks: 100,000 characters", "BOUNDARY_VALUE", longAnswer.c_str(), 0,
       {without, notList, " Program FITKEP terminated"}, "RDREC"},
  };
  for (const Case& k : cases) {
    fresh();
    int status = -1;
    if (!run({{"AUTO_MODE", "0"}, {"CIRC_THREE", k.method}}, k.answers, status))
      GTEST_SKIP() << "reference data or tool absent";
    const std::string c = console();
    EXPECT_EQ(status, k.status) << k.what << c.substr(c.size() > 2000 ? c.size() - 2000 : 0);
    std::size_t at = 0;
    for (const char* t : k.texts) {
      at = c.find(t, at);
      ASSERT_NE(at, std::string::npos) << k.what << ": " << t << c.substr(c.size() > 2000 ? c.size() - 2000 : 0);
      ++at;
    }
    if (*k.absent) {
      EXPECT_EQ(c.find(k.absent), std::string::npos) << k.what;
    }
    // The marks the answers left: none from a line that could not be read or was refused.
    if (k.status == 0) {
      EXPECT_EQ(marks().substr(0, 30), k.marks) << k.what;
    }
  }
}

// Improvements on real arcs whose elements the observations do not all determine:
// (33803) from 2015 on, circular first orbit from observations 5 and 15, improved
// without perturbations with e free, fits a negative eccentricity (two of the nearly
// dependent p, perihelion and its time not determined: which two the regularisation
// leaves out turns on the last digits of the normal matrix); (8467) over 3 days (2024 November 20-22), boundary-value
// orbit, improved without and with perturbations.  No element is written with a
// negative eccentricity or with a deviation of 0 for what was not determined.
TEST_F(FitkepRun, UndeterminedElementsOnRealArcs) {
  struct Case {
    const char* what;
    const char* source;  // observation file of the shared data
    const char* from;    // first record taken (its date columns 16-25)
    int records;         // records taken from there
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<const char*> texts;  // on the console, in this order
  };
  const Case cases[] = {
      {"(33803) circular", "astrometry/33803_outfit_full.obs", "2015", 40,
       {{"CIRC_THREE", "CIRCULAR_ORBIT"}, {"AUTO_FOBS", "5"}, {"AUTO_LOBS", "15"}, {"AUTO_IMPRV", "0"}},
       {" ### SR BNIMP0: NOT DETERMINED BY THE OBSERVATIONS: P",
        " ### SR BNIMP0: THE FIT GAVE A NEGATIVE ECCENTRICITY, E = -0.000", "  (HALF A PERIOD)"}},
      {"(8467) 3 days, two-body", "astrometry/08467_outfit_full.obs", "2024 11 20", 16,
       {{"AUTO_LOBS", "0"}, {"AUTO_IMPRV", "0"}}, {" ### SR BNIMP0: NOT DETERMINED BY THE OBSERVATIONS:"}},
      {"(8467) 3 days, perturbed", "astrometry/08467_outfit_full.obs", "2024 11 20", 16,
       {{"AUTO_LOBS", "0"}, {"AUTO_IMPRV", "1"}}, {" ### SR BNIMPP: NOT DETERMINED BY THE OBSERVATIONS:"}},
  };
  for (const Case& k : cases) {
    const std::string source = tltest::sharedDataFile(k.source);
    if (source.empty()) GTEST_SKIP() << "reference data absent: " << k.source;
    std::ifstream in(source);
    std::string excerpt;
    int taken = 0;
    for (std::string l; taken < k.records && std::getline(in, l);)
      if (l.size() > 25 && (taken > 0 || l.compare(15, std::strlen(k.from), k.from) == 0)) excerpt += l + "\n", ++taken;
    ASSERT_EQ(taken, k.records) << k.what;
    writeFile("arc.obs", excerpt);
    fresh();
    std::vector<std::pair<std::string, std::string>> keys = {{"OBSFIL", "${D}/arc.obs"}};
    keys.insert(keys.end(), k.keys.begin(), k.keys.end());
    int status = -1;
    if (!run(keys, "", status)) GTEST_SKIP() << "reference data or tool absent";
    const std::string c = console();
    EXPECT_EQ(status, 0) << k.what << c.substr(c.size() > 3000 ? c.size() - 3000 : 0);
    std::size_t at = 0;
    for (const char* t : k.texts) {
      at = c.find(t, at);
      ASSERT_NE(at, std::string::npos) << k.what << ": " << t << c.substr(c.size() > 3000 ? c.size() - 3000 : 0);
    }
    const std::string ele = file("elefil.dat");
    EXPECT_NE(ele.find("      NOT DETERMINED"), std::string::npos) << k.what << ele;
    for (const std::string& l : tltest::splitLines(ele)) {
      const std::size_t pm = l.find(" +/-");
      if (pm == std::string::npos || l.find("NOT DETERMINED") != std::string::npos) continue;
      EXPECT_NE(std::strtod(l.c_str() + pm + 4, nullptr), 0.0) << k.what << ": " << l;
      if (l.compare(0, 7, " E    =") == 0) {
        EXPECT_GE(std::stod(l.substr(7, 20)), 0.0) << k.what << ": " << l;
      }
    }
  }
}

// Console answers: free format (list-directed) takes items from as many lines as
// needed and stops at a slash; (A1) takes the first character of one line.
TEST(FitkepConsole, FreeFormatAnswers) {
  std::istringstream in;
  std::ostringstream out;
  tl::fillUnitNumbers();
  tl::FileUnits::instance().setConsole(&in, &out);
  struct Case {
    const char* text;
    int n;
    bool integers, ok;
    std::vector<double> values;
  };
  const Case cases[] = {{"5\n7\n", 2, true, true, {5, 7}},        {"\n  \n3 4\n", 2, true, true, {3, 4}},
                        {"5/\n9\n", 2, true, true, {5, 0}},      {"1.5 2\n", 2, true, false, {}},
                        {"0.5,3\n1D-2\n", 3, false, true, {0.5, 3, 0.01}}, {"4\n", 2, true, false, {}}};
  for (const Case& c : cases) {
    in.clear();
    in.str(c.text);
    std::vector<double> v;
    int rc = 0;
    EXPECT_EQ(tl::fitkepReadNumbers(c.n, v, rc, c.integers), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.values) << c.text;
    }
  }
  // Empty items and the values after a slash keep the values given on entry.
  for (const auto& [text, values] : std::vector<std::pair<std::string, std::vector<double>>>{
           {"7,,9\n", {7, 2, 9}}, {",8/\n", {1, 8, 3}}, {"/\n", {1, 2, 3}}, {",\n,,\n", {1, 2, 3}}}) {
    in.clear();
    in.str(text);
    std::vector<double> v = {1, 2, 3};
    int rc = 0;
    EXPECT_TRUE(tl::fitkepReadNumbers(3, v, rc));
    EXPECT_EQ(v, values) << text;
  }
  // One-character answers: the first non-blank character of one line, blank for an
  // empty line; (A1) takes the first character of the line.
  char ch = 'q';
  in.clear();
  in.str("\n   y\n 'N'\n y\n");
  EXPECT_TRUE(tl::fitkepReadAnswer(ch));
  EXPECT_EQ(ch, ' ');
  EXPECT_TRUE(tl::fitkepReadAnswer(ch));
  EXPECT_EQ(ch, 'y');
  EXPECT_TRUE(tl::fitkepReadAnswer(ch));
  EXPECT_EQ(ch, '\'');
  EXPECT_TRUE(tl::fitkepReadCharA1(ch));
  EXPECT_EQ(ch, ' ');  // (A1): the blank in column 1
  EXPECT_FALSE(tl::fitkepReadCharA1(ch));
  tl::FileUnits::instance().setConsole(nullptr, nullptr);
}

TEST(Rdnums, NumberLines) {
  struct Case {
    const char* line;
    int count, irc;
    std::vector<int> nums;
  };
  const Case cases[] = {{"3 0 7", 3, 8, {3, 0, 7}},  {"3,,7", 3, 8, {3, 0, 7}}, {"3 7", 2, 8, {3, 7}},
                        {"", 0, 7, {0}},             {"abc", 0, 2, {0}},         {" -4 +5", 2, 8, {-4, 5}},
                        {"1 2 3 4", 4, 0, {1, 2, 3, 4}}, {"-+5", 1, 8, {5}},
                        {"- + 5 -  7", 2, 8, {5, -7}},   {"+-5", 0, 2, {0}},        {"--5", 0, 2, {0}},
                        // The answer is read whole, past column 256.
                        {"5                                                                                    "
                         "                                                                                     "
                         "                                                                                     12",
                         2, 8, {5, 12}},
                        // More numbers than NUMS holds: not taken in part.
                        {"1 2 3 4 5", 0, 9, {}},        {"1 2 3 4   ", 4, 0, {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    int nums[4] = {0, 0, 0, 0}, eq[2] = {0, 0}, irc = -1;
    char ch = '?';
    EXPECT_EQ(tl::RDNUMS(-1, 4, 1, c.line, nums, ch, eq, irc), c.count) << c.line;
    EXPECT_EQ(irc, c.irc) << c.line;
    for (std::size_t k = 0; k < c.nums.size(); ++k) EXPECT_EQ(nums[k], c.nums[k]) << c.line;
  }
  int nums[4], eq[2] = {9, 9}, irc = 0;
  char ch = ' ';
  EXPECT_EQ(tl::RDNUMS(-1, 4, 2, "=12.3", nums, ch, eq, irc), 2);
  EXPECT_EQ(irc, 3);
  EXPECT_EQ(eq[0], 12);
  EXPECT_EQ(eq[1], 3);
  EXPECT_EQ(tl::RDNUMS(-1, 4, 2, "=5q", nums, ch, eq, irc), 1);
  EXPECT_EQ(ch, 'Q');
  EXPECT_EQ(irc, 5);
}

}  // namespace
