#include <string>

#include "dimtst.h"
#include "framefixture.h"

using namespace tl;

using Dimtst = FrameTest;

TEST_F(Dimtst, WithinTheMaximumIsSilent) {
  int status = 9;
  DIMTST(1, 1, 2, "SETPAR", "MXCPAR", "PARAMETERS TO BE CHARACTERIZED", "", 48, 48, status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("", out());
}

TEST_F(Dimtst, ErrorStopsTheRun) {
  int status = 0;
  EXPECT_EQ(1, run([&] {
    DIMTST(1, 2, 2, "SETPAR", "MXCPAR", "PARAMETERS TO BE CHARACTERIZED", "", 49, 48, status);
  }));
  EXPECT_EQ("\n *** SR DIMTST: MAXIMUM DIMENSION \"MXCPAR\" EXCEEDED IN SR SETPAR\n"
            "                TOO MANY PARAMETERS TO BE CHARACTERIZED\n"
            "                MAXIMUM NUMBER ALLOWED:     48\n"
            "                INCREASE MAXIMUM DIMENSION \"MXCPAR\" OR\n"
            "                REDUCE NUMBER OF PARAMETERS TO BE CHARACTERIZED\n\n",
            out());
}

TEST_F(Dimtst, WarningWithActualNumberAndExtraLine) {
  int status = 0;
  ASSERT_EQ(0, run([&] { DIMTST(0, 1, 1, "LOWDYN", "MAXSAT", "SATELLITE", "SPLIT THE RUN", 1234567, 48, status); }));
  EXPECT_EQ(1, status);
  // The counted text has 9 characters: both colons in column 28 behind the indent.
  EXPECT_EQ("\n ### SR DIMTST: MAXIMUM DIMENSION \"MAXSAT\" EXCEEDED IN PG LOWDYN\n"
            "                TOO MANY SATELLITE\n"
            "                ACTUAL NUMBER OF SATELLITE :1234567\n"
            "                MAXIMUM NUMBER ALLOWED     :     48\n"
            "                INCREASE MAXIMUM DIMENSION \"MAXSAT\" OR\n"
            "                REDUCE NUMBER OF SATELLITE\n"
            "                SPLIT THE RUN\n\n",
            out());
  clearOut();
  // Ten characters: colon in column 29; a number too wide is written as asterisks;
  // stop mode 2 writes the error text without stopping.
  ASSERT_EQ(0, run([&] { DIMTST(2, 1, 2, "R", "MAXEPO", "OBSERVATNS", " ", 12345678, 10, status); }));
  EXPECT_EQ(1, status);
  EXPECT_EQ("\n *** SR DIMTST: MAXIMUM DIMENSION \"MAXEPO\" EXCEEDED IN SR R\n"
            "                TOO MANY OBSERVATNS\n"
            "                ACTUAL NUMBER OF OBSERVATNS :*******\n"
            "                MAXIMUM NUMBER ALLOWED      :     10\n"
            "                INCREASE MAXIMUM DIMENSION \"MAXEPO\" OR\n"
            "                REDUCE NUMBER OF OBSERVATNS\n\n",
            out());
  // A counted text shorter than 4 characters keeps the label whole.
  clearOut();
  DIMTST(0, 1, 2, "R", "MX", "ABC", "", 3, 2, status);
  EXPECT_NE(std::string::npos, out().find("                ACTUAL NUMBER OF ABC :      3\n"
                                          "                MAXIMUM NUMBER ALLOWED:      2\n"));
}

TEST_F(Dimtst, FirstLineIsCutAt80Characters) {
  int status = 0;
  DIMTST(0, 2, 2, std::string(60, 'R'), "MXCPAR", "X", "", 2, 1, status);
  const std::string first = out().substr(1, out().find('\n', 1) - 1);
  EXPECT_EQ(80u, first.size());
}

using Dimchk = FrameTest;

TEST_F(Dimchk, Modes) {
  int status = 9;
  DIMCHK(1, "RVPDER", "MAXSAT", 48, 48, status);
  EXPECT_EQ(0, status);
  DIMCHK(1, "RVPDER", "MAXSAT", 48, 12, status);
  EXPECT_EQ(0, status);
  DIMCHK(5, "RVPDER", "MAXSAT", 1, 100, status);
  EXPECT_EQ(0, status);
  EXPECT_EQ("", out());
  DIMCHK(1, "RVPDER", "MAXSAT", 48, 49, status);
  EXPECT_EQ(1, status);
  EXPECT_EQ("\n *** SR RVPDER: LOCAL MAXIMUM DIMENSION TOO SMALL\n"
            "                MAXIMUM DIMENSION VARIABLE    : MAXSAT\n"
            "                MAX. DIMENSION IN SUBROUTINE  :     48\n"
            "                MAX. DIMENSION IN MAIN PROGRAM:     49\n\n",
            out());
  clearOut();
  DIMCHK(0, "GETOBS", "MAXFL", 100, 50, status);
  EXPECT_EQ(1, status);
  EXPECT_EQ("\n *** SR GETOBS: LOCAL MAXIMUM DIMENSION NOT EQUAL\n"
            "                TO MAXIMUM GLOBAL DIMENSION\n"
            "                MAXIMUM DIMENSION VARIABLE    : MAXFL \n"
            "                MAX. DIMENSION IN SUBROUTINE  :    100\n"
            "                MAX. DIMENSION IN MAIN PROGRAM:     50\n\n",
            out());
}
