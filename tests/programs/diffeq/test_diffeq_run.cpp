// DIFFEQ from the input file to the program output and the RESULT file.
#include <algorithm>
#include <set>
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "childrun.h"
#include "programrun.h"
#include "diffeqfixture.h"
#include "keys.h"
#include "testdata.h"

namespace {

struct Run : DiffeqTest {};

// Every problem with every kind of epochs: equidistant epochs are refused where
// the coefficients are singular at the interval ends; all other runs reproduce
// the exact solution to the given bound.
TEST_F(Run, AllProblemsAndEpochKinds) {
  struct Case {
    const char* type;
    const char* tright;
    const char* order;
    double equidistant, chebyshev, legendre;  // bounds of |error|; 0: refused
  };
  const Case cases[] = {
      {"EXP", "10.0", "22", 1e-11, 1e-13, 1e-13},
      {"COS", "10.0", "24", 1e-9, 1e-13, 1e-13},
      {"BESSEL", "10.0", "24", 0, 1e-12, 1e-12},
      {"EXP(COS)", "3.0", "24", 1e-9, 1e-12, 1e-12},
      {"LEGENDRE", "", "7", 0, 1e-13, 1e-13},
      {"BESSEL(1ST_ORDER)", "10.0", "24", 0, 1e-12, 1e-12},
      {"COS(1ST_ORDER)", "10.0", "24", 1e-9, 1e-13, 1e-13},
      {"PLEMO_EXAMPLE", "", "20", 0, 1e-13, 1e-13},
      {"dY/dt=cos(t)", "10.0", "20", 1e-8, 1e-10, 1e-10},
  };
  for (const Case& c : cases) {
    const char* epochs[] = {"EQUIDISTANT", "CHEBYSHEV", "LEGENDRE"};
    const double bounds[] = {c.equidistant, c.chebyshev, c.legendre};
    for (int k = 0; k < 3; ++k) {
      auto opts = keys();
      opts["PROBLEM_TYP"] = c.type;
      opts["TRIGHT"] = c.tright;
      opts["INTEGRATION_ORDER"] = c.order;
      opts["COLLOC_EPOCH"] = epochs[k];
      opts["POINTS_TABULAR"] = "101";
      const int status = run(opts);
      if (bounds[k] == 0) {
        EXPECT_EQ(status, 1) << c.type << " " << epochs[k];
        EXPECT_EQ(out(), "\n\n *** SR RDDFQR: PROCESSING TERMINATED DUE\n"
                         "                INTEGRABLE SINGULARITIES\n"
                         "                USE CHEBYSHEV OR LEGENDRE\n"
                         "                (COLLOC_EPOCH EQUIDISTANT WITH PROBLEM_TYP " + std::string(c.type) + ":\n"
                         "                THE EQUIDISTANT EPOCHS INCLUDE THE INTERVAL ENDS)\n\n\n");
        continue;
      }
      EXPECT_EQ(status, 0) << c.type << " " << epochs[k] << "\n" << out();
      int records = 0;
      EXPECT_LT(maxError(&records), bounds[k]) << c.type << " " << epochs[k];
      EXPECT_EQ(records, 101) << c.type << " " << epochs[k];
    }
  }
  // ERROR_COLL with T0 0 and EQ 10 (eps of degree 12) at degree 10: equidistant epochs are
  // the zeros of g, so the collocation polynomial is 0 and its error the whole of -eps
  // (eps(8) = 4736/93555 exactly); the other epochs give a polynomial near eps.
  for (const char* epoch : {"EQUIDISTANT", "CHEBYSHEV", "LEGENDRE"}) {
    auto opts = keys();
    opts["PROBLEM_TYP"] = "ERROR_COLL";
    opts["INTEGRATION_ORDER"] = "10";
    opts["COLLOC_EPOCH"] = epoch;
    ASSERT_EQ(run(opts), 0) << epoch;
    int records = 0;
    const double e = maxError(&records);
    EXPECT_EQ(records, 11);
    const std::string last = lines(result()).back();
    EXPECT_EQ(last.substr(0, 20), "        8.0000000000");
    std::string field = last.substr(20, 24);
    field[field.find('D')] = 'E';
    const double y = std::stod(field);
    if (std::string(epoch) == "EQUIDISTANT") {
      EXPECT_LT(std::fabs(y), 1e-15) << last;
      EXPECT_EQ(last.substr(44), "       -0.5062262840D-01") << last;
    } else {
      EXPECT_NEAR(y, 4736.0 / 93555.0, 0.02) << last;
      EXPECT_GT(e, 1e-5);
      EXPECT_LT(e, 0.02);
    }
  }
}

TEST_F(Run, CosineWithTwentyChebyshevEpochs) {
  auto opts = keys();
  opts["INTEGRATION_ORDER"] = "21";  // 21 - 2 + 1 = 20 epochs
  opts["POINTS_TABULAR"] = "1001";
  ASSERT_EQ(run(opts), 0);
  EXPECT_LT(maxError(), 1e-10);
}

TEST_F(Run, ReportAndResultLayouts) {
  auto opts = keys();
  opts["PROBLEM_TYP"] = "COS(1ST_ORDER)";
  opts["INTEGRATION_ORDER"] = "12";
  opts["TRIGHT"] = "2.0";
  opts["POINTS_TABULAR"] = "3";
  ASSERT_EQ(run(opts), 0);
  const auto l = lines(out());
  // Two coefficient blocks of degrees 0..12.
  ASSERT_GE(l.size(), 56u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], " COLUMN-NR  1 OF  2 COLUMNS");
  EXPECT_EQ(l[3], " --------------------------");
  EXPECT_EQ(l[4], "   I      COEFFICIENT");
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6].size(), 29u);
  EXPECT_EQ(l[6].substr(0, 4), "   0");
  EXPECT_EQ(l[18].substr(0, 4), "  12");
  EXPECT_EQ(l[21], " COLUMN-NR  2 OF  2 COLUMNS");
  EXPECT_EQ(l[38], "");
  EXPECT_EQ(l[39], "");
  EXPECT_EQ(l[40], " TEST OF NUMERICAL INTEGRATION");
  EXPECT_EQ(l[41], " -----------------------------");
  EXPECT_EQ(l[42], " Problem Type        =     7");
  EXPECT_EQ(l[43], " Interval Boundaries =          0.00000000          2.00000000");
  EXPECT_EQ(l[44], " Order of Development=   12");
  EXPECT_EQ(l[45], " Dimension of System =    2");
  EXPECT_EQ(l[46], " Number of Argument Values for Comparison=    3");
  EXPECT_EQ(l[47], "");
  EXPECT_EQ(l[48], "    Argument i   Solution (Num. Int)      Error");
  EXPECT_EQ(l[49], "");
  // Two lines per argument: component 1 (cos t) with its error under "Error", and component 2
  // (-sin t), which is not compared; then the closing summary.
  ASSERT_EQ(l.size(), 63u);
  EXPECT_EQ(l[50].substr(0, 34), "    0.000000 1    0.1000000000D+01");
  EXPECT_EQ(l[51].substr(0, 14), "    0.000000 2");
  EXPECT_EQ(l[52].substr(0, 34), "    1.000000 1    0.5403023059D+00");
  EXPECT_EQ(l[53], "    1.000000 2   -0.8414709848D+00");
  EXPECT_EQ(l[55], "    2.000000 2   -0.9092974268D+00");
  EXPECT_EQ(l[56], "");
  EXPECT_EQ(l[57], "");
  EXPECT_EQ(l[58], " SUMMARY OF THE RUN");
  EXPECT_EQ(l[59], " ------------------");
  EXPECT_EQ(l[60], " RESULT FILE       : " + path("DIFFEQ.RES"));
  EXPECT_EQ(l[61], " RESULT RECORDS    :          3");
  // The largest |error| is the one at t = 1 (of the RESULT record there, without its sign).
  EXPECT_EQ(l[62].substr(0, 21), " LARGEST |ERROR|   : ");
  EXPECT_EQ(l[62].size(), 66u);
  EXPECT_EQ(l[62].substr(38), " AT T =         1.0000000000");
  const std::string errorAtOne = lines(result()).at(1).substr(44);
  EXPECT_EQ(l[62].substr(21, 17).substr(l[62].substr(21, 17).find_first_not_of(' ')),
            errorAtOne.substr(errorAtOne.find_first_not_of(" -")));
  // One RESULT record per argument: (F20.10,2D24.10); its error is the listing's.
  const auto r = lines(result());
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].substr(0, 44), "        1.0000000000        0.5403023059D+00");
  for (int k = 0; k < 3; ++k) {
    const std::string& rec = r[k];
    EXPECT_EQ(rec.size(), 68u);
    EXPECT_EQ(rec[rec.size() - 4], 'D');
    const std::string& listed = l[50 + 2 * k];
    ASSERT_EQ(listed.size(), 54u) << listed;
    EXPECT_EQ(std::stod(listed.substr(34).replace(listed.substr(34).find('D'), 1, "E")),
              std::stod(rec.substr(44).replace(rec.substr(44).find('D'), 1, "E")));
  }
}

// Every option keyword DIFFEQ reads has a row of its option table, and every row is
// read by some problem type.  The other keywords are its files and messages.
TEST_F(Run, EveryKeywordReadHasARow) {
  const std::set<std::string> files = {"RESULT", "SYSODEF", "SYSOUT", "ERRMRG", "SYSERR", "ENVIRONMENT",
                                       "SYSINP", "DUMMY_KEY"};
  const tl::OptionTable& table = tl::diffeqOptionTable();
  std::set<std::string> read;
  for (const char* type : {"COS", "BESSEL", "LEGENDRE", "ERROR_COLL"}) {
    auto opts = keys();
    opts["PROBLEM_TYP"] = type;
    opts["COLLOC_EPOCH"] = "CHEBYSHEV";
    fresh();
    input(opts);
    tl::keyReaderState().asked.clear();
    ASSERT_EQ(tl::runProgram(tl::DIFFEQ), 0) << type << "\n" << out();
    for (const std::string& key : tl::keyReaderState().asked) {
      if (files.count(key)) continue;
      EXPECT_NE(table.find(key), nullptr) << key << " is read but has no row";
      read.insert(key);
    }
  }
  for (const tl::OptionRow& r : table.rows()) EXPECT_EQ(read.count(r.keyword), 1u) << r.keyword << " is never read";
}

TEST_F(Run, ComparisonPointCounts) {
  auto opts = keys();
  opts["POINTS_TABULAR"] = "0";
  ASSERT_EQ(run(opts), 0);
  // No comparison point: RESULT says so (no data line), so that no earlier table passes
  // for this run's.
  EXPECT_EQ(result(), " NO COMPARISON POINTS IN THIS RUN (POINTS_TABULAR 0)\n");
  EXPECT_EQ(lines(out()).back(), " RESULT RECORDS    :          0");
  EXPECT_NE(out().find(" Number of Argument Values for Comparison=    0"), std::string::npos);
  opts["POINTS_TABULAR"] = "-4";
  ASSERT_EQ(run(opts), 1);
  EXPECT_NE(out().find(" *** SR RDDFQR: The value for keyword \"POINTS_TABULAR\" exceeds the range."), std::string::npos);
  // A single point is the start of the interval.
  opts["POINTS_TABULAR"] = "1";
  ASSERT_EQ(run(opts), 0);
  ASSERT_EQ(lines(result()).size(), 1u);
  EXPECT_EQ(lines(result())[0].substr(0, 20), "        0.0000000000");
}

TEST_F(Run, OptionDecoding) {
  auto opts = keys();
  // The whole value is compared: EXP(COS) is problem 4.
  opts["PROBLEM_TYP"] = "EXP(COS)";
  opts["TRIGHT"] = "2.0D0";
  ASSERT_EQ(run(opts), 0);
  EXPECT_NE(out().find(" Problem Type        =     4"), std::string::npos);
  EXPECT_NE(out().find(" Interval Boundaries =          0.00000000          2.00000000"),
            std::string::npos);
  // LEGENDRE: the degree replaces INTEGRATION_ORDER, with a warning; TRIGHT is not read.
  opts = keys();
  opts["PROBLEM_TYP"] = "LEGENDRE";
  opts["INTEGRATION_ORDER"] = "10";
  opts["LEGENDRE_DEGREE"] = "6";
  opts["TRIGHT"] = "";
  ASSERT_EQ(run(opts), 0);
  EXPECT_EQ(out().substr(0, 61), "\n\n SR RDDFQR: Q= 10 SET TO DEGREE OF LEG POL=  6\n\n\n COLUMN-NR");
  EXPECT_NE(out().find(" Order of Development=    6"), std::string::npos);
  EXPECT_NE(out().find(" Interval Boundaries =         -1.00000000          1.00000000"),
            std::string::npos);
  EXPECT_EQ(out().find("READKEYS"), std::string::npos);
  EXPECT_LT(maxError(), 1e-13);
  // LEGENDRE uses LEGENDRE_DEGREE only: INTEGRATION_ORDER equal to it, missing or blank
  // gives the same results without the note, and is not among the keywords the run
  // needs; a value that is no degree is refused all the same.
  const std::string legendreResult = result();
  for (const std::string order : {"6", "", " "}) {
    SCOPED_TRACE("INTEGRATION_ORDER \"" + order + "\"");
    opts["INTEGRATION_ORDER"] = order;
    fresh();
    std::filesystem::remove(path("DIFFEQ.RES"));
    std::ofstream f(path("DIFFEQ.INP"));
    for (const auto& [name, value] : opts)
      if (name != "INTEGRATION_ORDER" || !order.empty()) f << name << " 1  \"" << value << "\"\n\n";
    f.close();
    tl::setCommandLine(std::vector<std::string>{path("DIFFEQ.INP")});
    tl::keyReaderState().asked.clear();
    ASSERT_EQ(tl::runProgram(tl::DIFFEQ), 0) << out();
    EXPECT_EQ(result(), legendreResult);
    EXPECT_EQ(out().find("SET TO DEGREE"), std::string::npos) << out();
    EXPECT_EQ(out().find("READKEYS"), std::string::npos) << out();
    const auto& asked = tl::keyReaderState().asked;
    EXPECT_EQ(std::find(asked.begin(), asked.end(), "INTEGRATION_ORDER"), asked.end());
  }
  opts["INTEGRATION_ORDER"] = "six";
  EXPECT_EQ(run(opts), 1);
  EXPECT_NE(out().find(" *** SR RDDFQR: An integer string is expected for keyword \"INTEGRATION_ORDER\"\n"),
            std::string::npos)
      << out();
  // BESSEL(1ST_ORDER) takes order 0 whatever BESSEL_POINTER says.
  opts = keys();
  opts["PROBLEM_TYP"] = "BESSEL(1ST_ORDER)";
  opts["BESSEL_POINTER"] = "3";
  opts["INTEGRATION_ORDER"] = "24";
  ASSERT_EQ(run(opts), 0);
  EXPECT_LT(maxError(), 1e-12);
  // PLEMO_EXAMPLE ignores TRIGHT: [-1, 0].
  opts = keys();
  opts["PROBLEM_TYP"] = "PLEMO_EXAMPLE";
  opts["TRIGHT"] = "bad";
  ASSERT_EQ(run(opts), 0);
  EXPECT_NE(out().find(" Interval Boundaries =         -1.00000000          0.00000000"),
            std::string::npos);
}

TEST_F(Run, BadOptionValues) {
  auto opts = keys();
  opts["INTEGRATION_ORDER"] = "twenty";
  EXPECT_EQ(run(opts), 1);
  const std::string b16(16, ' ');
  EXPECT_NE(out().find(" *** SR RDDFQR: An integer string is expected for keyword \"INTEGRATION_ORDER\"\n"),
            std::string::npos);
  EXPECT_NE(out().find(b16 + "Bad value:   \" twenty \"\n" + b16 + std::string(13, ' ') +
                       "The string could not be converted to an integer!\n\n"),
            std::string::npos)
      << out();
  EXPECT_EQ(result(), "");
  opts = keys();
  opts["TRIGHT"] = "1.0.0";
  EXPECT_EQ(run(opts), 1);
  EXPECT_NE(out().find(" *** SR RDDFQR: A number string is expected for keyword \"TRIGHT\"\n"),
            std::string::npos);
  EXPECT_NE(out().find(b16 + "Bad value:   \" 1.0.0 \"\n" + b16 + std::string(13, ' ') +
                       "The string could not be converted to a number!\n\n"),
            std::string::npos)
      << out();
  // An empty value, and a number out of range: the number read behind the label.
  opts = keys();
  opts["POINTS_TABULAR"] = " ";
  EXPECT_EQ(run(opts), 1);
  EXPECT_NE(out().find(b16 + "Bad value:   \" \"\n" + b16 + std::string(13, ' ') +
                       "An empty string is not allowed here!\n\n"),
            std::string::npos)
      << out();
  opts = keys();
  opts["PROBLEM_TYP"] = "ERROR_COLL";
  opts["ERROR_T0"] = "-3";
  EXPECT_EQ(run(opts), 1);
  EXPECT_NE(out().find(" *** SR RDDFQR: The value for keyword \"ERROR_T0\" exceeds the range.\n"), std::string::npos)
      << out();
  EXPECT_NE(out().find(b16 + "Option:      Start point of the error function\n" + b16 + "Bad value:    -3\n" + b16 +
                       "Valid range: (  0 <= value <= 40 )\n\n"),
            std::string::npos)
      << out();
  // No RESULT keyword: refused before anything is computed.
  opts = keys();
  opts["RESULT"] = "";
  EXPECT_EQ(run(opts), 1);
  EXPECT_NE(out().find(" *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE\n" + b16 + "KEYWORD   : RESULT\n"),
            std::string::npos)
      << out();
}

// A choice keyword with a value that is none of its choices (also empty, of bytes
// that are no ASCII, cut off by the end of the file, or missing) is refused before
// anything is computed or written; RESULT is not made.
TEST_F(Run, ChoicesOutsideTheirValuesAreRefused) {
  const struct {
    const char* keyword;
    std::string line;  // the keyword's line as the file ends ("" leaves it out)
    std::string shown;  // the value as the report shows it
  } cases[] = {
      {"PROBLEM_TYP", "PROBLEM_TYP 1  \"exp\"\n", "exp"},
      {"PROBLEM_TYP", "PROBLEM_TYP 1  \"\"\n", ""},
      {"PROBLEM_TYP", "PROBLEM_TYP 1  \"\xC3\x89XP\"\n", "??XP"},
      {"PROBLEM_TYP", "PROBLEM_TYP 1  \"CO", ""},
      {"PROBLEM_TYP", "", ""},
      {"COLLOC_EPOCH", "COLLOC_EPOCH 1  \"GAUSS\"\n", "GAUSS"},
      {"COLLOC_EPOCH", "COLLOC_EPOCH 1  \"\"\n", ""},
  };
  for (const auto& c : cases) {
    auto opts = keys();
    opts.erase(c.keyword);
    fresh();
    std::filesystem::remove(path("DIFFEQ.RES"));
    input(opts);
    std::ofstream(path("DIFFEQ.INP"), std::ios::app) << c.line;
    EXPECT_EQ(tl::runProgram(tl::DIFFEQ), 1) << c.line;
    const std::string o = out();
    EXPECT_FALSE(std::filesystem::exists(path("DIFFEQ.RES"))) << c.line;
    // A value whose quote the file does not close is no value at all.
    if (c.line.find('"') != std::string::npos && std::count(c.line.begin(), c.line.end(), '"') % 2 != 0) {
      EXPECT_NE(o.find(std::string(" *** SR READKEYS: Value not closed by its quote\n"
                                   "                  keyword: ") + c.keyword + "\n"),
                std::string::npos)
          << o;
      continue;
    }
    // A keyword left out is named as missing, before any value is judged.
    if (c.line.empty()) {
      EXPECT_NE(o.find(std::string(" *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE\n"
                                   "                KEYWORD   : ") + c.keyword + "\n"),
                std::string::npos)
          << o;
      continue;
    }
    EXPECT_NE(o.find(std::string(" *** SR RDDFQR: The value for keyword \"") + c.keyword +
                     "\" is not one of its choices.\n"),
              std::string::npos)
        << o;
    if (c.line.size() > 3 && c.line.back() == '\n') {
      EXPECT_NE(o.find("                Bad value:   \" " + c.shown + " \"\n"), std::string::npos) << o;
    }
    EXPECT_NE(o.find("                Choices:     "), std::string::npos) << o;
    EXPECT_FALSE(std::filesystem::exists(path("DIFFEQ.RES"))) << c.line;
  }
}

// The degree, the interval and the problem's own options: refused outside their ranges
// (messages naming the keyword), accepted and solved at their ends.
TEST_F(Run, RangesOfDegreeAndInterval) {
  const struct {
    const char* type;
    const char* epochs;
    const char* key;
    const char* value;
    const char* headline;  // "" accepted
  } cases[] = {
      {"COS", "CHEBYSHEV", "INTEGRATION_ORDER", "40", " *** SR RDDFQR: The value for keyword \"INTEGRATION_ORDER\" exceeds the range."},
      {"COS", "CHEBYSHEV", "INTEGRATION_ORDER", "0", " *** SR RDDFQR: The value for keyword \"INTEGRATION_ORDER\" does not fit the other options."},
      {"EXP", "LEGENDRE", "INTEGRATION_ORDER", "31", " *** SR RDDFQR: The value for keyword \"INTEGRATION_ORDER\" does not fit the other options."},
      {"COS", "CHEBYSHEV", "TRIGHT", "0", " *** SR RDDFQR: The value for keyword \"TRIGHT\" does not fit the other options."},
      {"COS", "CHEBYSHEV", "TRIGHT", "1.0D5", " *** SR RDDFQR: The value for keyword \"TRIGHT\" exceeds the range."},
      {"BESSEL", "CHEBYSHEV", "BESSEL_POINTER", "-1", " *** SR RDDFQR: The value for keyword \"BESSEL_POINTER\" exceeds the range."},
      {"BESSEL", "CHEBYSHEV", "BESSEL_POINTER", "21", " *** SR RDDFQR: The value for keyword \"BESSEL_POINTER\" does not fit the other options."},
      {"LEGENDRE", "CHEBYSHEV", "LEGENDRE_DEGREE", "0", " *** SR RDDFQR: The value for keyword \"LEGENDRE_DEGREE\" exceeds the range."},
      {"ERROR_COLL", "CHEBYSHEV", "ERROR_Q", "2", " *** SR RDDFQR: The value for keyword \"ERROR_Q\" exceeds the range."},
      {"COS", "CHEBYSHEV", "INTEGRATION_ORDER", "39", ""},
      {"COS", "CHEBYSHEV", "INTEGRATION_ORDER", "1", ""},
      {"EXP", "LEGENDRE", "INTEGRATION_ORDER", "30", ""},
      {"COS", "LEGENDRE", "INTEGRATION_ORDER", "31", ""},
      {"EXP", "CHEBYSHEV", "TRIGHT", "9999", ""},
      {"COS", "CHEBYSHEV", "TRIGHT", "-9999", ""},
      {"COS", "CHEBYSHEV", "TRIGHT", "20000", ""},  // F12.6 writes up to 99999.999999
      {"LEGENDRE", "CHEBYSHEV", "LEGENDRE_DEGREE", "1", ""},
      {"ERROR_COLL", "CHEBYSHEV", "ERROR_Q", "3", ""},
  };
  for (const auto& c : cases) {
    auto opts = keys();
    opts["PROBLEM_TYP"] = c.type;
    opts["COLLOC_EPOCH"] = c.epochs;
    opts[c.key] = c.value;
    const int status = run(opts);
    if (*c.headline) {
      EXPECT_EQ(status, 1) << c.key << " " << c.value;
      EXPECT_NE(out().find(std::string(c.headline) + "\n"), std::string::npos) << c.key << " " << c.value << "\n" << out();
      EXPECT_NE(out().find(std::string("Bad value:   ")), std::string::npos) << out();
      EXPECT_FALSE(std::filesystem::exists(path("DIFFEQ.RES"))) << c.key << " " << c.value;
    } else {
      EXPECT_EQ(status, 0) << c.key << " " << c.value << "\n" << out();
      EXPECT_EQ(lines(result()).size(), 11u) << c.key << " " << c.value;
      EXPECT_EQ(out().find("***"), std::string::npos) << out();
    }
  }
}

// The listing holds every argument TRIGHT's range allows: an interval [TRIGHT, 0] down to
// -99999.999999 lists each argument in its twelve columns (fewer decimals below -9999.999999),
// and each reads back as the RESULT record's argument.
TEST_F(Run, ListingHoldsEveryArgument) {
  for (const char* tright : {"-99999.999999", "-10000", "-9999.999999", "99999.999999"}) {
    auto opts = keys();
    opts["TRIGHT"] = tright;
    opts["INTEGRATION_ORDER"] = "10";
    ASSERT_EQ(run(opts), 0) << tright << "\n" << out();
    const auto text = lines(out());
    std::size_t k = 0;
    while (k < text.size() && text[k].find("Argument i") == std::string::npos) ++k;
    std::vector<double> listed;
    for (k += 2; k < text.size() && text[k].size() > 14; ++k) listed.push_back(std::atof(text[k].substr(0, 12).c_str()));
    const auto records = lines(result());
    ASSERT_EQ(listed.size(), records.size()) << tright << "\n" << out();
    for (std::size_t r = 0; r < records.size(); ++r) {
      const double t = std::atof(records[r].substr(0, 20).c_str());
      EXPECT_NEAR(listed[r], t, std::fabs(t) < 9999.5 ? 6e-7 : 6e-5) << tright << " record " << r;
    }
    EXPECT_EQ(out().find("***"), std::string::npos) << tright << "\n" << out();
  }
}

// Options that size loops, tables and the RESULT file are checked against the
// panel's ranges before anything is computed or written.
TEST_F(Run, OptionLimits) {
  const struct {
    const char* type;
    const char* key;
    const char* value;
  } refused[] = {
      {"COS", "POINTS_TABULAR", "10000001"},      {"COS", "POINTS_TABULAR", "2000000000"},
      {"BESSEL", "BESSEL_POINTER", "40"},      {"BESSEL", "BESSEL_POINTER", "50000"},
      {"LEGENDRE", "LEGENDRE_DEGREE", "31"},   {"LEGENDRE", "LEGENDRE_DEGREE", "-1"},
      {"ERROR_COLL", "ERROR_T0", "-1"},        {"ERROR_COLL", "ERROR_T0", "-2147483648"},
      {"ERROR_COLL", "ERROR_T0", "41"},        {"ERROR_COLL", "ERROR_Q", "1"},
      {"ERROR_COLL", "ERROR_Q", "41"},         {"ERROR_COLL", "ERROR_Q", "-2147483648"},
  };
  for (const auto& c : refused) {
    auto opts = keys();
    opts["PROBLEM_TYP"] = c.type;
    opts[c.key] = c.value;
    EXPECT_EQ(run(opts), 1) << c.key << " " << c.value;
    EXPECT_NE(out().find(std::string(" *** SR RDDFQR: The value for keyword \"") + c.key + "\" exceeds the range."),
              std::string::npos)
        << out();
    EXPECT_FALSE(std::filesystem::exists(path("DIFFEQ.RES"))) << c.key << " " << c.value;
  }
  // The limits themselves are accepted.
  auto opts = keys();
  opts["POINTS_TABULAR"] = "10000";
  ASSERT_EQ(run(opts), 0) << out();
  int records = 0;
  EXPECT_LT(maxError(&records), 1e-6);
  EXPECT_EQ(records, 10000);
  opts = keys();
  opts["PROBLEM_TYP"] = "ERROR_COLL";
  opts["ERROR_T0"] = "40";
  opts["ERROR_Q"] = "40";
  EXPECT_EQ(run(opts), 0) << out();
}

// RESULT never overwrites the input file or the program output, however named
// (system-file names hold 32 characters: the run works in the test's folder).
TEST_F(Run, ResultNeverTheInputFileOrTheProgramOutput) {
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  for (const std::string& name : {path("DIFFEQ.INP"), std::string("./DIFFEQ.INP"), std::string("DIFFEQ.OUT")}) {
    auto opts = keys();
    opts["RESULT"] = name;
    opts["SYSOUT"] = "DIFFEQ.OUT";
    opts["ERRMRG"] = "1";
    const std::string before = contents(path("DIFFEQ.OUT"));
    EXPECT_EQ(run(opts), 1) << name;
    EXPECT_NE(contents(path("DIFFEQ.INP")).find("RESULT 1  \"" + name + "\""), std::string::npos) << name;
    // The input file is refused before RESULT is opened (the message in the program
    // output); a RESULT naming the program output before that is emptied, so the
    // program output of the run before stays as it was.
    const std::string output = contents(path("DIFFEQ.OUT"));
    if (name == "DIFFEQ.OUT") {
      EXPECT_EQ(before, output);
    } else {
      EXPECT_NE(output.find(" *** SR CKRUNF: A RESULT FILE IS A FILE THAT THE RUN READS\n"), std::string::npos)
          << output;
    }
  }
  std::filesystem::current_path(old);
}

TEST_F(Run, ErrorFunctionReport) {
  auto opts = keys();
  opts["PROBLEM_TYP"] = "ERROR_COLL";
  opts["INTEGRATION_ORDER"] = "10";
  opts["ERROR_T0"] = "0";
  opts["ERROR_Q"] = "4";
  opts["POINTS_TABULAR"] = "3";
  ASSERT_EQ(run(opts), 0);
  const std::string o = out();
  EXPECT_NE(o.find("\n\n TIME   =          2.0\n EPS    = "), std::string::npos);
  EXPECT_NE(o.find("\n AMPLIFICATION OF DERIVATIVES, E=    0.0480\n"
                   " ------------------------------------------\n"
                   "         I                     PERIGEE                      APOGEE\n"
                   "         0  &                    0.952  &                    1.048 \\\\\n"
                   "         1  &                    1.049  &                    0.953 \\\\\n"),
            std::string::npos);
  EXPECT_NE(o.find("\n AMPLIFICATION IN A OVER REVOLUTION, E=\n"
                   " -------------------------------------------------\n"
                   "I        e=     0.000      e=     0.025      e=     0.050      e=     0.075"
                   "      e=     0.100      e=     0.125\n\n"),
            std::string::npos);
  // The circular column repeats 1, -1, -1, 1.
  const auto l = lines(o);
  int row = 0;
  for (const auto& line : l) {
    if (line.size() == 3 + 6 * 18 + 3 && line.substr(3, 3) == " & ") {
      ++row;
      const char* expect[] = {"1.000", "-1.000", "-1.000", "1.000"};
      EXPECT_EQ(line.substr(6, 15).substr(15 - std::string(expect[(row - 1) % 4]).size()),
                expect[(row - 1) % 4])
          << line;
      EXPECT_EQ(line.substr(line.size() - 3), " \\\\");
    }
  }
  EXPECT_EQ(row, 20);
  // Over a revolution the mean of r.r^(2k) is minus that of r'.r^(2k-1) (integration by
  // parts of a periodic function; the mean over 200 equally spaced points keeps it to
  // every printed digit): rows 2k and 2k-1 differ only in their signs, in every column,
  // when Kepler's equation is solved to convergence.  Row 20 at e = 0.125 is 1705696.310
  // (four fixed iterations gave 2114838.497).
  std::vector<std::string> rows;
  for (const auto& line : l)
    if (line.size() == 3 + 6 * 18 + 3 && line.substr(3, 3) == " & ") rows.push_back(line);
  ASSERT_EQ(rows.size(), 20u);
  for (int k = 1; k <= 10; ++k) {
    for (int c = 0; c < 6; ++c) {
      std::string odd = rows[2 * k - 2].substr(6 + 18 * c, 15), even = rows[2 * k - 1].substr(6 + 18 * c, 15);
      const std::size_t so = odd.find('-'), se = even.find('-');
      EXPECT_NE(so == std::string::npos, se == std::string::npos) << odd << " " << even;
      if (so != std::string::npos) odd[so] = ' ';
      if (se != std::string::npos) even[se] = ' ';
      EXPECT_EQ(odd, even) << "rows " << 2 * k - 1 << " and " << 2 * k << ", column " << c;
    }
  }
  EXPECT_EQ(rows[19].substr(6 + 18 * 5), "    1705696.310 \\\\");
  // The comparison of problem 10 runs one unit beyond the interval when T0 = q - 2.
  opts["ERROR_T0"] = "2";
  ASSERT_EQ(run(opts), 0);
  EXPECT_NE(out().find(" Interval Boundaries =         -2.00000000          1.00000000"),
            std::string::npos);
  EXPECT_NE(out().find("\n\n TIME   =          1.0\n"), std::string::npos);
}

// The executable on the bundled example input file, run from a copy of the example root.
TEST_F(Run, ExampleInputFile) {
  const std::string exe = tltest::binDir() + "/DIFFEQ";
  const std::string example = tltest::sourceDir() + "/examples/root/INP/DIFFEQ.INP";
  ASSERT_TRUE(std::filesystem::exists(exe));
  ASSERT_TRUE(std::filesystem::exists(example));
  std::filesystem::create_directories(dir / "INP");
  std::filesystem::create_directories(dir / "OUT");
  std::filesystem::copy_file(example, dir / "INP" / "DIFFEQ.INP");
  const std::string cmd = "cd '" + dir.string() + "' && '" + exe + "' '" + path("INP/DIFFEQ.INP") + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto r = lines(contents(path("OUT/DIFFEQ.RES")));
  EXPECT_EQ(r.size(), 101u);
  const std::string listing = contents(path("OUT/DIFFEQ.OUT"));
  EXPECT_NE(listing.find(" TEST OF NUMERICAL INTEGRATION"), std::string::npos);
  EXPECT_EQ(listing.find("***"), std::string::npos);
}

// The closing summary is the last thing a run writes: a run killed at its last writes
// (SIGKILL at a chosen record, TL_KILL_AT_WRITE) leaves its program output without it,
// however complete the results it had written: before the last RESULT record, before the
// last listing line, and before the summary itself.  The example input file (COS, 101
// arguments) run as a child process in a copy of its root.
TEST_F(Run, KilledRunLacksItsSummary) {
  namespace fs = std::filesystem;
  const fs::path root = dir / "root";
  fs::create_directories(root / "INP");
  fs::create_directories(root / "OUT");
  fs::copy_file(tltest::sourceDir() + "/examples/root/INP/DIFFEQ.INP", root / "INP" / "DIFFEQ.INP");
  const tltest::RunOutcome complete = tltest::runProgram(root, "DIFFEQ");
  ASSERT_EQ(complete.status, 0) << complete.text;
  const std::vector<std::string> out = lines(contents((root / "OUT" / "DIFFEQ.OUT").string()));
  const std::vector<std::string> res = lines(contents((root / "OUT" / "DIFFEQ.RES").string()));
  ASSERT_EQ(res.size(), 101u);
  const auto summary = std::find(out.begin(), out.end(), " SUMMARY OF THE RUN");
  ASSERT_NE(summary, out.end());
  // The summary's records: two empty lines, its heading and lines, the end of the file.
  const long firstSummaryRecord = summary - out.begin() - 1;  // 1-based
  EXPECT_EQ(out.end() - summary, 5);
  EXPECT_EQ(out[firstSummaryRecord - 2].substr(0, 14), "   10.000000 1") << "the last listing line";
  EXPECT_EQ(out.back().substr(0, 21), " LARGEST |ERROR|   : ");
  const struct {
    std::string stop;          // TL_KILL_AT_WRITE
    std::size_t outLines, resLines;  // what the killed run leaves
  } stops[] = {
      {"DIFFEQ.RES:101", static_cast<std::size_t>(firstSummaryRecord - 2), 100},
      {"DIFFEQ.OUT:" + std::to_string(firstSummaryRecord - 1), static_cast<std::size_t>(firstSummaryRecord - 2), 101},
      {"DIFFEQ.OUT:" + std::to_string(firstSummaryRecord), static_cast<std::size_t>(firstSummaryRecord - 1), 101},
  };
  for (const auto& s : stops) {
    SCOPED_TRACE(s.stop);
    tltest::RunLimits limits;
    limits.environment = {{"TL_KILL_AT_WRITE", s.stop}};
    const tltest::RunOutcome killed = tltest::runProgram(root, "DIFFEQ", limits);
    EXPECT_EQ(killed.signal, SIGKILL) << killed.text;
    const std::vector<std::string> o = lines(contents((root / "OUT" / "DIFFEQ.OUT").string()));
    const std::vector<std::string> r = lines(contents((root / "OUT" / "DIFFEQ.RES").string()));
    EXPECT_EQ(o, std::vector<std::string>(out.begin(), out.begin() + s.outLines));
    EXPECT_EQ(r, std::vector<std::string>(res.begin(), res.begin() + s.resLines));
    EXPECT_EQ(std::find(o.begin(), o.end(), " SUMMARY OF THE RUN"), o.end());
  }
}

// Faults while writing, the executable run as a child process: every failed write ends
// the run with status 1 and a report naming the file and the reason, in the program
// output or, when the program output itself fails, on the standard error stream.  An
// earlier result longer than the file-size limit does not survive beside the new output;
// a program output that cannot take its first line leaves the earlier result as it was.
TEST_F(Run, FailedWritesAreFailures) {
  const std::string exe = tltest::binDir() + "/DIFFEQ";
  ASSERT_TRUE(std::filesystem::exists(exe));
  const struct {
    const char* keyword;
    std::string value;
    long limit;  // file-size limit in bytes, 0 none
    const char* unit;
    std::string reason;
    bool onStderr;
    bool resultKept;  // DIFFEQ.RES, named by RESULT, keeps the earlier result
  } rows[] = {
      {"RESULT", "/dev/full", 0, "   995", "DISK FULL", false, true},
      // The program output fails at its first line, after RESULT was claimed: RESULT is
      // left empty, never with the earlier run's table as this run's.
      {"SYSOUT", "/dev/full", 0, "   998", "DISK FULL", true, false},
      {"RESULT", path("DIFFEQ.RES"), 64 * 1024, "   995", "FILE TOO LARGE", false, false},
  };
  const std::string earlier(100000, 'o');
  for (const auto& r : rows) {
    auto opts = keys();
    opts["POINTS_TABULAR"] = "2000";
    opts["SYSOUT"] = "DIFFEQ.OUT";  // in the run's folder (system-file names are cut at 32 characters)
    opts[r.keyword] = r.value;
    tltest::writeFile(dir, "DIFFEQ.RES", earlier);
    tltest::writeFile(dir, "DIFFEQ.OUT", "");
    input(opts);
    const int status = tltest::runChild({exe, path("DIFFEQ.INP")}, dir.string(), path("stdout.txt"),
                                        path("stderr.txt"), r.limit);
    EXPECT_EQ(1, status) << r.keyword << " " << r.value;
    const std::string where = r.onStderr ? contents(path("stderr.txt")) : contents(path("DIFFEQ.OUT"));
    EXPECT_NE(std::string::npos, where.find("\n *** SR WRTERR: WRITE FAILED\n"
                                            "                FILE NAME : " + r.value + "\n"
                                            "                KEYWORD   : " + r.keyword + "\n"
                                            "                FILE UNIT : " + r.unit + "\n"
                                            "                REASON    : " + r.reason + "\n\n"))
        << r.keyword << " " << r.value << "\n" << where;
    // A device named as a result is written, never deleted and made anew.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << r.keyword;
    if (r.resultKept) {
      EXPECT_EQ(result(), earlier) << r.keyword << " " << r.value;
    } else {
      EXPECT_EQ(std::string::npos, result().find('o')) << r.keyword << " " << r.value;
    }
    if (r.limit > 0) {
      EXPECT_EQ(std::string::npos, result().find('o'));
      EXPECT_LE(result().size(), static_cast<std::size_t>(r.limit));
    }
  }
}

// A numeric keyword missing from the input file: READKEYS reports it, and the run is
// refused before RESULT is touched, naming the keyword (the panel's default is never
// taken for a value the user did not give).
TEST_F(Run, MissingNumericKeywordsAreRefused) {
  const struct {
    const char* keyword;
    const char* type;
  } cases[] = {{"INTEGRATION_ORDER", "COS"}, {"TRIGHT", "COS"},           {"POINTS_TABULAR", "COS"},
               {"BESSEL_POINTER", "BESSEL"}, {"LEGENDRE_DEGREE", "LEGENDRE"}, {"ERROR_T0", "ERROR_COLL"},
               {"ERROR_Q", "ERROR_COLL"}};
  const std::string b16(16, ' ');
  for (const auto& c : cases) {
    auto opts = keys();
    opts["PROBLEM_TYP"] = c.type;
    opts[c.keyword] = "";
    fresh();
    tltest::writeFile(dir, "DIFFEQ.RES", "EARLIER\n");
    input(opts);
    EXPECT_EQ(tl::runProgram(tl::DIFFEQ), 1) << c.keyword << "\n" << out();
    EXPECT_NE(out().find(" *** SR READKEYS: Keyword \"" + std::string(c.keyword) + "\" not found."),
              std::string::npos)
        << out();
    EXPECT_NE(out().find(" *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE\n" + b16 + "KEYWORD   : " + c.keyword +
                         "\n"),
              std::string::npos)
        << out();
    EXPECT_EQ("EARLIER\n", result()) << c.keyword;
  }
}

}  // namespace
