#include <string>
#include <vector>

#include "files.h"
#include "gtfile.h"
#include "runfiles.h"
#include "framefixture.h"
#include "unitnr.h"
#include "units.h"
#include "where.h"

using namespace tl;
using Strings = std::vector<std::string>;

using Gtflna = FrameTest;

TEST_F(Gtflna, RequiredOptionalExpandedAndDefnam) {
  std::string path = input(
      "ENVIRONMENT 2\n"
      "  \"D\"  \"/data\"\n"
      "  \"L\"  \"/a/very/long/directory/name/and/a/further/one\"\n\n"
      "CONST 1 \"${D}/CONST.DAT\"\n\n"
      "LONGREF 1 \"${L}/file.txt\"\n\n"
      "UNRESOLVED 1 \"${Q}/file.txt\"\n\n"
      "LONG 1 \"/a/very/long/directory/name/and/a/file.txt\"\n\n"
      "BLANK 1 \"\"\n\n"
      "NOVAL -1\n");
  std::string name = "x";
  int irc = -1;
  ASSERT_EQ(0, run([&] {
    // Named references are expanded, so messages show the real path; the length holds
    // for the value as written, the expanded name may be longer.
    GTFLNA(1, "CONST", name, irc);
    EXPECT_EQ("/data/CONST.DAT", name);
    EXPECT_EQ(0, irc);
    GTFLNA(1, "LONGREF", name, irc);
    EXPECT_EQ("/a/very/long/directory/name/and/a/further/one/file.txt", name);
    // An unresolved reference stays, silently, for the open to report.
    GTFLNA(1, "UNRESOLVED", name, irc);
    EXPECT_EQ("${Q}/file.txt", name);
    EXPECT_EQ(0, irc);
    GTFLNA(0, "LONG", name, irc);
    EXPECT_EQ("/a/very/long/directory/name/and/a/file.txt", name);
    GTFLNA(0, "MISSING", name, irc);
    EXPECT_EQ("", name);
    EXPECT_EQ(1, irc);
    GTFLNA(0, "BLANK", name, irc);
    EXPECT_EQ(1, irc);
    GTFLNA(0, "NOVAL", name, irc);
    EXPECT_EQ(1, irc);
    name = "kept";
    irc = 7;
    GTFLNA(1, "DEFNAM", name, irc);
    EXPECT_EQ("kept", name);
    EXPECT_EQ(7, irc);
  }));
  EXPECT_EQ("", out());  // optional lookups are silent

  // A blank name is GTFLNA's own message; a keyword missing from the file is named as
  // missing (CKKEYS), not as a blank name.
  EXPECT_EQ(1, run([&] { GTFLNA(1, "BLANK", name, irc); }));
  EXPECT_EQ("\n *** SR GTFLNA: File name not found or blank\n                Keyword:  BLANK\n\n", out());
  clearOut();
  EXPECT_EQ(1, run([&] { GTFLNA(1, "MISSING", name, irc); }));
  EXPECT_EQ("\n *** SR READKEYS: Keyword \"MISSING\" not found.\n" + std::string(18, ' ') +
                "Input file name:  " + path +
                "\n\n\n *** SR CKKEYS: KEYWORD MISSING IN THE INPUT FILE\n"
                "                KEYWORD   : MISSING\n"
                "                INPUT FILE: " + path + "\n"
                "                THE RUN ENDS BEFORE ANY RESULT FILE IS OPENED OR EMPTIED\n\n",
            out());
}

// A name is never cut (a result written under a name the user never gave is lost to
// them), by any reader: a name longer than the system's paths once its references are
// expanded ends the run with the keyword, the name and the true maximum (a value that
// goes on beyond the 255 characters of its line is the keyword reader's refusal); a
// name of 255 characters on a value line of its own, and one that its references make
// longer than 255, are whole.
TEST_F(Gtflna, ANameIsWholeOrRefused) {
  const std::string v253 = "/b/" + std::string(250, 'y');  // the longest a value line holds whole
  const std::string v240 = "/b/" + std::string(237, 'y');  // S240 1 "...": 249 characters
  // Fifty references to a folder of 240 characters: far beyond the system's paths.
  std::string huge;
  for (int i = 0; i < 50; ++i) huge += "${H}";
  input("ENVIRONMENT 2\n  \"H\" \"/" + std::string(239, 'h') + "\"\n  \"S\" \"/s\"\n"
        "S240 1 \"" + v240 + "\"\n"
        "S255 2\n\"" + v253 + "\"\n\"x\"\n"
        "LONGREF 1 \"${S}" + v240.substr(0, 200) + "\"\n"
        "HUGE 1 \"" + huge + "\"\n"
        "WIDE 1 \"ok\"" + std::string(300, ' ') + "! a comment beyond column 255\n");
  for (const char* k : {"S240", "S255", "LONGREF", "WIDE"}) {
    clearOut();
    std::string name;
    int irc = -1;
    EXPECT_EQ(0, run([&] { GTFLNA(1, k, name, irc); })) << k << out();
    EXPECT_EQ(0, irc) << k;
    if (std::string(k) == "LONGREF") {
      EXPECT_EQ("/s" + v240.substr(0, 200), name);
    }
    if (std::string(k) == "S255") {
      EXPECT_EQ(v253, name);
    }
  }
  const struct {
    const char* keyword;
    std::string maximum;
  } refused[] = {{"HUGE", std::to_string(longestFileName()) + " characters, named references expanded"}};
  for (const auto& r : refused) {
    for (int flag : {0, 1}) {
      clearOut();
      std::string name;
      int irc = -1;
      EXPECT_EQ(1, run([&] { GTFLNA(flag, r.keyword, name, irc); })) << r.keyword;
      EXPECT_NE(std::string::npos, out().find(" *** SR GTFLNA: File name too long\n                Keyword:  " +
                                              std::string(r.keyword) + "\n"))
          << out();
      EXPECT_NE(std::string::npos, out().find("Maximum:  " + r.maximum)) << out();
    }
  }
}

using Rplenvar = FrameTest;

TEST_F(Rplenvar, ExpandsFromTheEnvironmentKeyword) {
  input(
      "ENVIRONMENT 4\n"
      "  \"D\"  \"/data\"\n"
      "  \"LONGNAME\"  \"/x\"\n"
      "  \"EMPTY\"  \"\"\n"
      "  \"X\"  \"${D}\"\n");
  const struct { const char* in; const char* out; } cases[] = {
      {"${LONGNAME}/a${D}/b", "/x/a/data/b"},  // the first value is shorter than its reference
      {"$D/file", "/data/file"},                // one-character name
      {"${X}/f", "${D}/f"},                     // a reference inside a value is not expanded again
      {"a${}b", "a${}b"},                       // blank name: unchanged
      {"end$", "end$"},
      {"${EMPTY}tail", "tail"},
      {"plain/name", "plain/name"},
  };
  ASSERT_EQ(0, run([&] {
    for (const auto& c : cases) {
      std::string t = c.in;
      RPLENVAR(2, t);
      EXPECT_EQ(c.out, t) << c.in;
      EXPECT_EQ(Strings{}, unresolvedReferences(c.in)) << c.in;
    }
  }));
  EXPECT_EQ("", out());
  // What stays unexpanded, as written: never a reference a value brought in.
  const struct { const char* in; Strings refs; } unresolved[] = {
      {"${D}/OUT/A$B.RES", {"$B"}}, {"${D}/${FOO}/X.RES", {"${FOO}"}}, {"$Q/${D}/${R}", {"$Q", "${R}"}},
      {"${D/x", {"${D/x"}}, {"${X}$Z", {"$Z"}}};
  for (const auto& c : unresolved) EXPECT_EQ(c.refs, unresolvedReferences(c.in)) << c.in;
  EXPECT_EQ("", out());
}

TEST_F(Rplenvar, MissingBraceAndUnresolvedName) {
  input("ENVIRONMENT 1 \"D /data\"\n");
  std::string t = "${D/x";
  ASSERT_EQ(0, run([&] { RPLENVAR(1, t); }));
  EXPECT_EQ("${D/x", t);
  EXPECT_EQ("\n ### SR RPLENVAR: \"}\" is missing in: ${D/x\n\n", out());
  clearOut();
  t = "$Q/x";
  ASSERT_EQ(0, run([&] { RPLENVAR(1, t); }));
  EXPECT_EQ("\n ### SR RPLENVAR: Variable Q not resolved in: $Q/x\n\n", out());
  clearOut();
  ASSERT_EQ(0, run([&] { RPLENVAR(0, t); }));
  EXPECT_EQ("", out());
  EXPECT_EQ(1, run([&] { RPLENVAR(2, t); }));
  EXPECT_EQ("\n *** SR RPLENVAR: Variable Q not resolved in: $Q/x\n\n", out());
  clearOut();
  t = "${D";
  EXPECT_EQ(1, run([&] { RPLENVAR(2, t); }));
  EXPECT_EQ("\n *** SR RPLENVAR: \"}\" is missing in: ${D\n\n", out());
  // An unquoted value line holding a slash: the value item is cut at the slash.
  clearOut();
  t = "$D";
  ASSERT_EQ(0, run([&] { RPLENVAR(2, t); }));
  EXPECT_EQ("", t);
}

TEST_F(Rplenvar, MissingEnvironmentKeywordIsReportedOnce) {
  std::string path = input("OTHER 1 \"x\"\n");
  std::string a = "${A}", b = "${B}";
  RPLENVAR(0, a);
  RPLENVAR(0, b);
  EXPECT_EQ("\n *** SR READKEYS: Keyword \"ENVIRONMENT\" not found.\n" + std::string(18, ' ') +
                "Input file name:  " + path + "\n\n",
            out());
}

using Opnfil = FrameTest;

TEST_F(Opnfil, WordsStatusFormAndAction) {
  std::string env = (dir / "sub").string();
  std::filesystem::create_directories(env);
  input("ENVIRONMENT 1 \"S\" \"" + env + "\"\n");
  auto& fu = FileUnits::instance();
  int ios = -1;
  ASSERT_EQ(0, run([&] {
    OPNFIL(20, "  ${S}/new.txt", "new", "formatted", "", "", ios);  // words are upper-cased
    EXPECT_EQ(0, ios);
    EXPECT_EQ(env + "/new.txt", fu.fileName(20));
    writeLine(20, "line one");
    // The same file on another unit: closed on 20 first, read from the beginning.
    OPNFIL(21, "${S}/new.txt", "OLD", "", "readonly", "", ios);
    EXPECT_EQ(0, ios);
    EXPECT_FALSE(fu.isOpen(20));
    std::string line;
    EXPECT_TRUE(readLine(21, line));
    EXPECT_EQ("line one", line);
    // Status NEW on an existing file opens it, emptied like every file opened for
    // writing (a file held by another unit is never opened for writing: closed on 21 first).
    closeUnit(21);
    OPNFIL(22, "${S}/new.txt", "NEW", "", "", "", ios);
    EXPECT_EQ(0, ios);
    EXPECT_FALSE(readLine(22, line));
    EXPECT_EQ(0u, std::filesystem::file_size(env + "/new.txt"));
    OPNFIL(23, "${S}/missing.txt", "OLD", "", "", "", ios);
    EXPECT_NE(0, ios);
    EXPECT_FALSE(fu.isOpen(23));
    // BINARY is UNFORMATTED.
    OPNFIL(24, "${S}/rec.bin", "UNKNOWN", "BINARY", "", "", ios);
    EXPECT_EQ(0, ios);
    double x = 1.25;
    fu.writeRecord(24, &x, sizeof x);
    OPNFIL(25, "${S}/rec.bin", "OLD", "UNFORMATTED", "READONLY", "", ios);
    std::vector<char> rec;
    EXPECT_TRUE(fu.readRecord(25, rec));
    EXPECT_EQ(sizeof x, rec.size());
    OPNFIL(26, "", "SCRATCH", "", "", "", ios);
    EXPECT_EQ(0, ios);
  }));
  EXPECT_EQ("", out());
}

// A file opened for writing is never the input file nor a file another unit
// holds, however it is spelled; reading such a file and writing elsewhere go on.
TEST_F(Opnfil, OutputNeverTheInputFileOrAFileInUse) {
  std::filesystem::create_directories(dir / "sub");
  const std::string in = input("ENVIRONMENT 1 \"S\" \"" + (dir / "sub").string() + "\"\n");
  const std::string held = file("sub/held.txt", "kept\n");
  std::filesystem::create_symlink(in, dir / "link.inp");
  const std::string inputText = contents(in);
  struct Case {
    std::string name;   // name given to OPNFIL for writing on unit 20
    std::string usage;  // the detail line of the refusal
  };
  const Case cases[] = {
      {in, "IN USE AS : INPUT FILE"},
      {(dir / "sub" / ".." / "TEST.INP").string(), "IN USE AS : INPUT FILE"},
      {(dir / "link.inp").string(), "IN USE AS : INPUT FILE"},
      {"${S}/held.txt", "IN USE ON :     30"},
      {(dir / "sub" / "." / "held.txt").string(), "IN USE ON :     30"},
  };
  for (const Case& c : cases) {
    clearOut();
    int ios = -1;
    const int status = run([&] {
      OPNFIL(30, held, "OLD", "", "READONLY", "", ios);
      OPNFIL(20, c.name, "UNKNOWN", "", "", "", ios);
      writeLine(20, "lost");
    });
    EXPECT_EQ(1, status) << c.name;
    EXPECT_NE(std::string::npos, out().find(" *** SR OPNFIL: OUTPUT FILE IS THE INPUT FILE OR A FILE IN USE\n"))
        << c.name;
    EXPECT_NE(std::string::npos, out().find("                FILE UNIT :     20\n                " + c.usage))
        << out();
    EXPECT_EQ(inputText, contents(in));
    EXPECT_EQ("kept\n", contents(held));
  }
  // Reading the input file, re-opening on the same unit and writing another file are fine.
  clearOut();
  int ios = -1;
  EXPECT_EQ(0, run([&] {
    OPNFIL(30, in, "OLD", "", "READONLY", "", ios);
    OPNFIL(20, "${S}/out.txt", "UNKNOWN", "", "", "", ios);
    OPNFIL(20, "${S}/out.txt", "UNKNOWN", "", "", "", ios);
    writeLine(20, "new");
  }));
  EXPECT_EQ("", out());
  EXPECT_EQ("new\n", contents((dir / "sub" / "out.txt").string()));
}

// A result file that cannot be opened for writing ends the run through OPNERR; it is
// never opened for reading only (every later write would be lost) and stays as it was.
TEST_F(Opnfil, OutputThatCannotBeWrittenEndsTheRun) {
  input("X 1 \"x\"\n");
  std::filesystem::create_directories(dir / "adir");
  const std::string kept = file("kept.txt", "earlier result\n");
  std::filesystem::permissions(kept, std::filesystem::perms::owner_read);
  // This test's own executable: while it runs, nobody may write it.
  const std::string running = std::filesystem::read_symlink("/proc/self/exe").string();
  const auto runningSize = std::filesystem::file_size(running);
  const struct {
    std::string name;
    bool needsNonRoot;  // the superuser may write a write-protected file
  } cases[] = {{(dir / "adir").string(), false}, {kept, true}, {running, false}};
  for (const auto& c : cases) {
    if (c.needsNonRoot && ::geteuid() == 0) continue;
    clearOut();
    int ios = 0;
    EXPECT_EQ(1, run([&] {
      OPNFIL(20, c.name, "UNKNOWN", "FORMATTED", "", "", ios);
      OPNERR(UNITNR.LUERR, 20, ios, c.name, "PGM");
      writeLine(20, "lost");
    })) << c.name;
    EXPECT_NE(std::string::npos, out().find(" *** SR OPNERR: OPEN FAILED\n"
                                            "                FILE NAME : " + c.name + "\n"))
        << out();
  }
  EXPECT_EQ("earlier result\n", contents(kept));
  EXPECT_EQ(runningSize, std::filesystem::file_size(running));
}

TEST_F(Opnfil, UnknownWordOnTheConsole) {
  input("X 1 \"x\"\n");
  std::string name = (dir / "f.txt").string();
  UNITNR.LUERR = 997;  // the message goes to the console whatever the message unit
  int ios = 0;
  EXPECT_EQ(1, run([&] { OPNFIL(999, name, "OLD", "", "READ", "", ios); }));
  EXPECT_EQ("\n SR OPNFIL: UNKNOWN KEYWORD    : READ                \n"
            "            LOGICAL FILENUMBER : **\n"
            "            FILENAME           : " + name + std::string(255 - name.size(), ' ') + "\n\n",
            out());
  clearOut();
  EXPECT_EQ(1, run([&] { OPNFIL(12, name, "OLDE", "", "", "", ios); }));
  EXPECT_NE(std::string::npos, out().find("UNKNOWN KEYWORD    : OLDE                \n"
                                          "            LOGICAL FILENUMBER : 12\n"));
  clearOut();
  EXPECT_EQ(1, run([&] { OPNFIL(12, name, "OLD", "TEXT", "", "", ios); }));
  EXPECT_NE(std::string::npos, out().find("UNKNOWN KEYWORD    : TEXT"));
}

TEST_F(Opnfil, UnresolvedReferenceEndsTheRun) {
  input("ENVIRONMENT 1 \"A\" \"/a\"\n");
  int ios = 0;
  EXPECT_EQ(1, run([&] { OPNFIL(20, "${NOPE}/x", "OLD", "", "", "", ios); }));
  EXPECT_EQ("\n *** SR RPLENVAR: Variable NOPE not resolved in: ${NOPE}/x\n\n", out());
  clearOut();
  // A dollar sign not followed by '{' names a one-character variable.
  EXPECT_EQ(1, run([&] { OPNFIL(20, "/home/$work/x", "OLD", "", "", "", ios); }));
  EXPECT_EQ("\n *** SR RPLENVAR: Variable w not resolved in: /home/$work/x\n\n", out());
}

using Opnerr = FrameTest;

TEST_F(Opnerr, ReportLayout) {
  UNITNR.LUERR = 6;
  EXPECT_EQ(0, run([] { OPNERR(6, 11, 0, "x", "R"); }));
  EXPECT_EQ(0, run([] { OPNERR(6, 11, 512, "x", "R"); }));  // remainder 0 counts as success
  EXPECT_EQ("", out());
  EXPECT_EQ(1, run([] { OPNERR(0, 998, 2, "${OUT}/LOWDYN.OUT  ", "OPNSYS"); }));
  EXPECT_EQ("\n *** SR OPNERR: OPEN FAILED\n"
            "                FILE NAME : ${OUT}/LOWDYN.OUT\n"
            "                PGM./SUBR.:     OPNSYS\n"
            "                IOSTAT    :      2\n"
            "                FILE UNIT :    998\n\n",
            out());
  clearOut();
  EXPECT_EQ(1, run([] { OPNERR(6, 1234567, -258, "f", "A_VERY_LONG_ROUTINE"); }));
  EXPECT_EQ("\n *** SR OPNERR: OPEN FAILED\n"
            "                FILE NAME : f\n"
            "                PGM./SUBR.: A_VERY_LON\n"
            "                IOSTAT    :     -2\n"
            "                FILE UNIT : ******\n\n",
            out());
}

TEST_F(Opnerr, MessageUnitIsAFile) {
  input("X 1 \"x\"\n");
  std::string log = (dir / "err.log").string();
  int ios = 0;
  EXPECT_EQ(1, run([&] {
    OPNFIL(997, log, "UNKNOWN", "", "", "", ios);
    OPNERR(997, 11, 29, "data.txt", "RDDATA");
  }));
  EXPECT_EQ("", out());
  EXPECT_EQ("\n *** SR OPNERR: OPEN FAILED\n"
            "                FILE NAME : data.txt\n"
            "                PGM./SUBR.:     RDDATA\n"
            "                IOSTAT    :     29\n"
            "                FILE UNIT :     11\n\n",
            contents(log));
}

using InqFile = FrameTest;

TEST_F(InqFile, ByUnitAndByName) {
  input("ENVIRONMENT 1 \"H\" \"" + dir.string() + "\"\n");
  std::string f = file("here.txt", "x\n");
  int ios = 0;
  ASSERT_EQ(0, run([&] {
    FileInquiry q = inqFile("${H}/here.txt");
    EXPECT_TRUE(q.exists);
    EXPECT_FALSE(q.open);
    OPNFIL(40, f, "OLD", "", "", "", ios);
    q = inqFile("${H}/here.txt");
    EXPECT_TRUE(q.open);
    EXPECT_EQ(40, q.unit);
    EXPECT_FALSE(inqFile("${H}/gone.txt").exists);
    UnitInquiry u = inqFile(40);
    EXPECT_TRUE(u.open);
    EXPECT_EQ(f, u.name);
    EXPECT_FALSE(inqFile(41).open);
  }));
}

// The place of a fault in a file, in the one layout of every reader: the keyword that
// named the file (found by the name GTFLNA gave), the file, the line, the field and
// the line's text; parts not known are left out.
using WhereBlock = FrameTest;

TEST_F(WhereBlock, OneLayoutKeywordFoundByTheFileName) {
  input("ORBIT 1 \"" + (dir / "ORBIT.TAB").string() + "\"\n");
  std::string name;
  int irc = 1;
  ASSERT_EQ(0, run([&] { GTFLNA(1, "ORBIT", name, irc); }));
  FilePlace p;
  p.file = name;
  p.line = 12;
  p.field = "MINUTE = 61, RANGE 0 TO BELOW 60";
  p.text = "*  2016  3  1  0 61  0.00000000   ";
  const std::string b(16, ' ');
  EXPECT_EQ((Strings{b + "KEYWORD   : ORBIT", b + "FILE NAME : " + name, b + "LINE      : 12",
                     b + "FIELD     : MINUTE = 61, RANGE 0 TO BELOW 60",
                     b + "LINE TEXT : *  2016  3  1  0 61  0.00000000"}),
            whereLines(p));
  // A file no keyword gave, without line and text: the file alone.
  FilePlace q;
  q.file = (dir / "OTHER").string();
  EXPECT_EQ((Strings{b + "FILE NAME : " + q.file}), whereLines(q));
  // An empty line shown as such when asked for.
  q.withText = true;
  EXPECT_EQ((Strings{b + "FILE NAME : " + q.file, b + "LINE TEXT : "}), whereLines(q));
  // The record's epoch stands behind its line number, before the field.
  FilePlace e = p;
  e.epoch = "2016-03-01 00:00:00 GPS";
  EXPECT_EQ((Strings{b + "KEYWORD   : ORBIT", b + "FILE NAME : " + name, b + "LINE      : 12",
                     b + "EPOCH     : 2016-03-01 00:00:00 GPS", b + "FIELD     : MINUTE = 61, RANGE 0 TO BELOW 60",
                     b + "LINE TEXT : *  2016  3  1  0 61  0.00000000"}),
            whereLines(e));
  clearOut();
  ASSERT_EQ(0, run([&] { fileFault(" *** SR TEST: BAD FIELD", p, {"BEFORE    : 1"}, {"AFTER     : 2"}); }));
  EXPECT_EQ("\n *** SR TEST: BAD FIELD\n" + b + "BEFORE    : 1\n" + b + "KEYWORD   : ORBIT\n" + b + "FILE NAME : " +
                name + "\n" + b + "LINE      : 12\n" + b + "FIELD     : MINUTE = 61, RANGE 0 TO BELOW 60\n" + b +
                "LINE TEXT : *  2016  3  1  0 61  0.00000000\n" + b + "AFTER     : 2\n\n",
            out());
}

// A file is opened by its keyword only through the keyword's row of the program's
// table: a keyword without a row, or with a row that the run's tags leave inactive,
// ends the run (status 1) with an internal error naming the keyword, in GTFLNA,
// gtfile and OPNFIL alike; a tag the program does not state ends it when the table
// is made.
using FileRows = FrameTest;

TEST_F(FileRows, AFileIsOpenedOnlyThroughAnActiveRow) {
  const std::string data = file("DATA.TXT", "1\n");
  input("DATA 1 \"" + data + "\"\nOTHER 1 \"" + data + "\"\nLIST 1 \"" + data + "\"\n");
  static const FileTable table("TEST", {"MODE_A", "MODE_B"},
                               {inputRow("DATA", {"MODE_A"}), inputRow("LIST", {"MODE_A"}, 1)});
  std::string name;
  int irc = 1;
  // Before the run's tags are known every row counts; a keyword without one never.
  ASSERT_EQ(0, run([&] {
    useFileTable(&table);
    GTFLNA(1, "DATA", name, irc);
  }));
  clearOut();
  EXPECT_EQ(1, run([&] { GTFLNA(0, "OTHER", name, irc); }));
  EXPECT_NE(std::string::npos,
            out().find(" *** SR GTFLNA: INTERNAL ERROR: A FILE OPENED THROUGH A KEYWORD WITHOUT AN ACTIVE ROW\n"
                       "                KEYWORD   : OTHER\n                PROGRAM   : TEST\n"
                       "                REASON    : NO ROW IN THE PROGRAM'S FILE TABLE\n"))
      << out();
  // Under tags that leave the row inactive: GTFLNA, gtfile and OPNFIL refuse.
  useRunTags({"MODE_B"});
  clearOut();
  EXPECT_EQ(1, run([&] { GTFLNA(1, "DATA", name, irc); }));
  EXPECT_NE(std::string::npos, out().find("REASON    : ROW NOT ACTIVE IN THIS RUN (TAGS MODE_B)")) << out();
  clearOut();
  EXPECT_EQ(1, run([&] {
    int count = 0;
    std::vector<std::string> names;
    gtfile("LIST", 1, 10, count, names);
  }));
  EXPECT_NE(std::string::npos, out().find(" *** SR GTFILE: INTERNAL ERROR")) << out();
  clearOut();
  EXPECT_EQ(1, run([&] {
    int ios = 0;
    OPNFIL(20, name, "OLD", "FORMATTED", "READONLY", "", ios);
  }));
  EXPECT_NE(std::string::npos, out().find(" *** SR OPNFIL: INTERNAL ERROR")) << out();
  // A misspelt tag, in a row or in the run's tags, ends the program at once.
  clearOut();
  EXPECT_EQ(1, run([&] { FileTable bad("TEST", {"MODE_A"}, {inputRow("DATA", {"MODE_AA"})}); }));
  EXPECT_NE(std::string::npos, out().find("TAG       : MODE_AA")) << out();
  clearOut();
  EXPECT_EQ(1, run([&] { useRunTags({"MODE_C"}); }));
  EXPECT_NE(std::string::npos, out().find("TAG       : MODE_C")) << out();
  useFileTable(nullptr);
}
