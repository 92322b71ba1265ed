// Keyword file grammar: reader, writer, descriptions, panels; byte-for-byte round trips and
// the reader's documented quirks.
#include "../menufixture.h"

#include "model/panel.h"

#include <QDateTime>
#include <QFileInfo>

using tltest::block;
using tltest::MenuTest;
using tltest::readBytes;
using tltest::writeBytes;

namespace {

// A file in exactly the form the menu writes it.
const char* const kCanonical =
    "\n"
    "! Title of the run\n"
    "! (free text)\n"
    "TITLE 1  \"Orbit of a test satellite\"\n"
    "  ## widget = lineedit; check_strlen = 40\n"
    "\n"
    "CHOICES 3\n"
    "  \"A\"\n"
    "  \"B C\"\n"
    "  \"\"\n"
    "\n"
    "LIST 2\n"
    "  \"A\"\n"
    "  \"B C\"\n"
    "  ## widget = selwin; pointer = CHOICES; maxfiles = 3\n"
    "  # SELECTED\n"
    "\n"
    "EMPTYKEY 0\n"
    "  ## widget = lineedit; emptyallowed = true\n"
    "\n"
    "TABLE 2\n"
    "  \"1\" \"x y\" \"#fix#\"\n"
    "  \"2\" \"\" \"z\"\n"
    "  ## widget = uniline; check_type.1 = integer\n"
    "\n"
    "NOROWS 1  \"\"\n"
    "  ## widget = uniline\n"
    "\n"
    "FIXED 1  \"#READONLY#\"\n"
    "  ## widget = lineedit\n"
    "\n"
    "COMBO 1  \"TWO\"\n"
    "  ## widget = combobox; cards = ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT\n"
    "  ## editable = false; check_type = integer; check_min = 0; check_max = 10\n"
    "\n"
    "DATE 1  \"2001 04 01\"\n"
    "  ## widget = lineedit\n"
    "  # $YMD_STR+0\n"
    "\n"
    "SPIN 1  \"5\"\n"
    "  ## widget = spinbox; range = 0 10 1\n"
    "\n"
    "INIT 1  \"${TL}/CAMP/OUT/\"\n"
    "  ## widget = initmenu; pointer = DIR_OUT\n"
    "\n"
    "ORBIT 1  \"${TL}/ORB/ORB01091.DAT\"\n"
    "  ## widget = selwin; path = PTH_ORB; ext = EXT_DAT\n"
    "  # ORB01091\n"
    "\n"
    "INPNAME 1  \"${TL}/INP/LOWDYN.INP\"\n"
    "  ## widget = lineedit; path = PTH_INP; ext = EXT_INP\n"
    "  # LOWDYN\n"
    "\n"
    "\n"
    "# BEGIN_PANEL NO_CONDITION ##############################\n"
    "# TITLE     > ____________________________________ <  #  TITLE\n"
    "# LIST      > __________ <   DATE > __________ <      #  LIST DATE\n"
    "# END_PANEL ##############################################\n"
    "\n"
    "\n"
    "# BEGIN_PANEL COMBO = TWO ################################\n"
    "# COMBO > __ <  SPIN > __ <                           #  COMBO SPIN\n"
    "# END_PANEL ##############################################\n";

QString written(t_keyword& k) {
  QString s;
  QTextStream out(&s);
  k.write(out);
  out.flush();
  return s;
}

// Reads TEXT as one keyword block (the leading empty line skipped).
std::unique_ptr<t_keyword> readBlock(const QString& text) {
  t_linestream in(text.toLatin1());
  QString first;
  do {
    first = in.readLine().trimmed();
  } while (first.isEmpty() && !in.atEnd());
  return std::make_unique<t_keyword>(first, in, nullptr);
}

}  // namespace

TEST_F(MenuTest, MenuWrittenFileReadsBackAndWritesAgainByteForByte) {
  ASSERT_EQ(readMenu(), 0);
  const QByteArray canonical(kCanonical);
  ASSERT_TRUE(tltest::writeBytes(path("INP/CANON.INP"), canonical));
  {
    t_inpfile f(path("INP/CANON.INP"), 1);
    ASSERT_TRUE(f.write(path("INP/W1.INP")));
  }
  EXPECT_EQ(QString::fromLatin1(tltest::readBytes(path("INP/W1.INP"))), QString::fromLatin1(canonical));
  {
    t_inpfile f(path("INP/W1.INP"), 1);
    ASSERT_TRUE(f.write(path("INP/W2.INP")));
  }
  EXPECT_EQ(tltest::readBytes(path("INP/W2.INP")), canonical);
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

TEST_F(MenuTest, ReaderRestoresEveryPartOfABlock) {
  ASSERT_EQ(readMenu(), 0);
  ASSERT_TRUE(tltest::writeBytes(path("INP/CANON.INP"), QByteArray(kCanonical)));
  t_inpfile f(path("INP/CANON.INP"), 1);
  ASSERT_EQ(f.openState(), 0);
  ASSERT_EQ(f.keywords().size(), 13);
  const t_keyword* title = f.findKeyword("TITLE");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->comments(), QStringList({"! Title of the run", "! (free text)"}));
  EXPECT_EQ(title->values(), QStringList({"Orbit of a test satellite"}));
  EXPECT_EQ(title->displayValues(), title->values());
  EXPECT_EQ(f.findKeyword("CHOICES")->values(), QStringList({"A", "B C", ""}));
  EXPECT_TRUE(f.findKeyword("CHOICES")->displayValues().isEmpty());
  EXPECT_EQ(f.findKeyword("LIST")->displayValues(), QStringList({"SELECTED"}));
  EXPECT_TRUE(f.findKeyword("EMPTYKEY")->values().isEmpty());
  EXPECT_EQ(f.findKeyword("TABLE")->values(), QStringList({"\"1\" \"x y\" \"#fix#\"", "\"2\" \"\" \"z\""}));
  EXPECT_EQ(f.findKeyword("NOROWS")->values(), QStringList({"\"\""}));
  EXPECT_EQ(f.findKeyword("FIXED")->values(), QStringList({"#READONLY#"}));
  EXPECT_EQ(f.findKeyword("COMBO")->description().items().size(), 6);
  EXPECT_EQ(f.findKeyword("COMBO")->description().attrValue("check_max"), QString("10"));
  EXPECT_EQ(f.findKeyword("DATE")->displayValue(), QString("$YMD_STR+0"));
  // Values of path keywords come back as file names; the full value is the last evaluated one.
  EXPECT_EQ(f.findKeyword("ORBIT")->values(), QStringList({"ORB01091.DAT"}));
  EXPECT_EQ(f.findKeyword("ORBIT")->lastValues(), QStringList({"${TL}/ORB/ORB01091.DAT"}));
  EXPECT_EQ(f.panels().size(), 2);
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MenuTest, WriterFormOfSingleBlocks) {
  ASSERT_EQ(readMenu(), 0);
  struct Case {
    const char* name;
    QStringList values;
    const char* expected;
  };
  const Case cases[] = {
      {"NONE", {}, "\nNONE 0\n"},
      {"ONE", {"v"}, "\nONE 1  \"v\"\n"},
      {"THREE", {"a", "b", "c"}, "\nTHREE 3\n  \"a\"\n  \"b\"\n  \"c\"\n"},
      {"EMPTY", {""}, "\nEMPTY 1  \"\"\n"},
      {"ROW", {"\"x\"   \"y\""}, "\nROW 1  \"x\"   \"y\"\n"},
      {"PADDED", {"  p  "}, "\nPADDED 1  \"p\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t_keyword k(c.name);
    k.setValues(c.values);
    EXPECT_EQ(written(k), QString(c.expected));
  }
}

TEST_F(MenuTest, DescriptionLinesWrapBelowSeventyFiveCharacters) {
  t_keydescr d;
  QStringList items;
  for (int i = 0; i < 12; ++i) items << QString("it%1 = abc").arg(i, 2, 10, QChar('0'));  // ten characters
  d.setItems(items);
  const QStringList lines = d.writeLines().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "  ## it00 = abc; it01 = abc; it02 = abc; it03 = abc; it04 = abc; it05 = abc");
  EXPECT_EQ(lines[0].length(), 75);
  // An item longer than the limit stands alone; no line goes beyond 76 characters.
  d.setItems({"a = 1", QString("long = ") + QString(80, 'x'), "b = 2"});
  const QStringList alone = d.writeLines().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(alone.size(), 3);
  EXPECT_EQ(alone[1], "  ## long = " + QString(80, 'x'));
  d.setItems({QString(68, 'a'), "b"});  // 5 + 68 + 1 < 75: joined, 76 characters
  EXPECT_EQ(d.writeLines(), "  ## " + QString(68, 'a') + "; b\n");
  d.setItems({});
  EXPECT_TRUE(d.writeLines().isEmpty());
}

TEST(KeyDescr, AttributesByNameAndColumn) {
  t_keydescr d;
  d.parse({"## widget = selwin ;path=PTH_ORB; taskhopkeys = A B;; check_min.2 = -1.5",
           "  ## taskhop = #X# ; maxfiles = -3; range = 1  20"});
  EXPECT_EQ(d.items(), QStringList({"widget = selwin", "path=PTH_ORB", "taskhopkeys = A B", "check_min.2 = -1.5",
                                    "taskhop =  X", "maxfiles = -3", "range = 1  20"}));
  EXPECT_EQ(d.widget(), QString("selwin"));
  EXPECT_EQ(d.path(), QString("PTH_ORB"));
  EXPECT_EQ(d.taskhop(), QString("X"));  // '#' reads as a blank; "taskhopkeys" does not match
  EXPECT_EQ(d.taskhopkeys(), QStringList({"A", "B"}));
  double v = 99;
  EXPECT_FALSE(d.check_min(0, v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(d.check_min(2, v));
  EXPECT_EQ(v, -1.5);
  EXPECT_EQ(d.maxfiles(), -3);
  EXPECT_EQ(d.range(0), 1);
  EXPECT_EQ(d.range(1), 20);
  EXPECT_EQ(d.range(2), 1);  // missing word
  EXPECT_TRUE(d.editable());
  EXPECT_TRUE(d.hasTaskhop());
  t_keydescr e;
  EXPECT_EQ(e.maxfiles(), 9999);
  e.parse({"## maxfiles = many; editable = false; cards = \"A B\" \"C\""});
  EXPECT_EQ(e.maxfiles(), 0);
  EXPECT_FALSE(e.editable());
  EXPECT_EQ(e.cards(), QStringList({"A B", "C"}));
  EXPECT_TRUE(e.noWidget());
}

TEST_F(MenuTest, OldPositionalDescriptions) {
  struct Case {
    const char* line;
    QStringList items;
  };
  const Case cases[] = {
      {"# lineedit PTH_INP EXT_INP 1", {"widget = lineedit", "path = PTH_INP", "ext = EXT_INP", "maxfiles = 1"}},
      {"# selwin PTH_ORB EXT_DAT -5 CHOICES",
       {"widget = selwin", "path = PTH_ORB", "ext = EXT_DAT", "maxfiles = 5", "emptyallowed = true", "pointer = CHOICES"}},
      {"# selwin PTH_ORB -2", {"widget = selwin", "path = PTH_ORB", "maxfiles = 2", "emptyallowed = true"}},
      {"# selwin PTH_ORB", {"widget = selwin", "path = PTH_ORB"}},
      {"# initmenu ENVIR_LIST", {"widget = initmenu", "pointer = ENVIR_LIST"}},
      {"# combobox false A B C", {"widget = combobox", "editable = false", "cards = A B C"}},
      {"# spinbox 0 100 5 9", {"widget = spinbox", "range = 0 100 5"}},
      {"# radiobutton G1 K1 K2", {"widget = radiobutton", "group = G1", "radiokeys = K1 K2"}},
      {"# checkbox extra", {"widget = checkbox"}},
      {"## is not old", {"widget = is"}},
      {"# lineedit TASKHOP CONVERT K1 K2 K3",
       {"widget = lineedit", "taskhop = TASKHOP", "action = CONVERT", "taskhopkeys = K1 K2 K3"}},
      {"#uniline#", {"widget = uniline"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    t_keydescr d;
    d.parseOldLine(c.line);
    EXPECT_EQ(d.items(), c.items);
  }
  ui.messages.clear();
  t_keydescr d;
  d.parseOldLine("# slider 1 2");
  EXPECT_EQ(d.items(), QStringList({"widget = slider"}));
  EXPECT_EQ(ui.messages, QStringList({"Wrong keyword description:\nwidget = slider"}));
}

TEST_F(MenuTest, OldDescriptionIsReadOnlyWithoutNewLinesAndIsWrittenInTheNewForm) {
  ASSERT_EQ(readMenu(), 0);
  auto k = readBlock("K 1 \"x\"\n# combobox true A B\n# B\n\n");
  EXPECT_EQ(k->description().widget(), QString("combobox"));
  EXPECT_EQ(k->displayValues(), QStringList({"B"}));
  EXPECT_EQ(written(*k), QString("\nK 1  \"x\"\n  ## widget = combobox; editable = true; cards = A B\n  # B\n"));
  // With a "##" line present, a following '#' line is a display line.
  auto n = readBlock("N 1 \"x\"\n## widget = lineedit\n# lineedit PTH_X\n\n");
  EXPECT_EQ(n->description().items(), QStringList({"widget = lineedit"}));
  EXPECT_EQ(n->displayValues(), QStringList({"lineedit PTH_X"}));
}

TEST_F(MenuTest, ReaderQuirks) {
  ASSERT_EQ(readMenu(), 0);
  // A block without its empty end line swallows the next line (here B's name line).
  put("INP/Q1.INP", "A 1 \"a\"\nB 1 \"b\"\n\nC 1 \"c\"\n");
  {
    t_inpfile f(path("INP/Q1.INP"), 1);
    QStringList names;
    for (const t_keyword* k : f.keywords()) names << k->name();
    EXPECT_EQ(names, QStringList({"A", "C"}));
  }
  // BEGIN_PANEL where a block could begin ends the keyword section, also as a comment line.
  put("INP/Q2.INP", "A 1 \"a\"\n\n! BEGIN_PANEL in a comment\nB 1 \"b\"\n\n");
  {
    t_inpfile f(path("INP/Q2.INP"), 1);
    EXPECT_EQ(f.keywords().size(), 1);
    ASSERT_EQ(f.panels().size(), 1);
    EXPECT_EQ(f.panels()[0]->lines().first(), QString("! BEGIN_PANEL in a comment"));
  }
  ui.messages.clear();
  // Inside a multi-value block the text is a value; a head line right after a block is the
  // block's end line, so its panel is read as keyword blocks.
  put("INP/Q3.INP",
      "V 2\n  \"x\"\n  BEGIN_PANEL\n\nW 1 \"w\"\nBEGIN_PANEL NO_CONDITION\n# T > _ < # W\n# END_PANEL #\n");
  {
    t_inpfile f(path("INP/Q3.INP"), 1);
    EXPECT_EQ(f.findKeyword("V")->values(), QStringList({"x", "BEGIN_PANEL"}));
    EXPECT_TRUE(f.panels().isEmpty());
    QStringList names;
    for (const t_keyword* k : f.keywords()) names << k->name();
    EXPECT_EQ(names, QStringList({"V", "W", "#"}));
  }
  // A count larger than the value lines takes the following lines, whatever they hold.
  put("INP/Q4.INP", "L 3\n  \"1\"\n\nM 1 \"m\"\n");
  {
    t_inpfile f(path("INP/Q4.INP"), 1);
    EXPECT_EQ(f.findKeyword("L")->values(), QStringList({"1", "", "M 1 \"m"}));
    EXPECT_FALSE(f.findKeyword("M"));
  }
  // A uniline without value line reads as one empty value; a count that is no number gives none.
  put("INP/Q5.INP", "U 0\n## widget = uniline\n\nX many\n\n\n!c1\n\n!c2\nY 1 \"y\"\n");
  {
    t_inpfile f(path("INP/Q5.INP"), 1);
    EXPECT_EQ(f.findKeyword("U")->values(), QStringList({"\"\""}));
    EXPECT_TRUE(f.findKeyword("X")->values().isEmpty());
    EXPECT_EQ(f.findKeyword("Y")->comments(), QStringList({"!c1", "!c2"}));
  }
}

TEST_F(MenuTest, CommentLinesAtTheEndOfTheFileAreKept) {
  ASSERT_EQ(readMenu(), 0);
  // Comment lines after the last block belong to no keyword; they are written back as they
  // stand, whether or not empty lines follow them.
  const QByteArray tail = "\nK 1  \"k\"\n\n! closing note\n! second line\n";
  for (const QByteArray& text : {tail, tail + "\n\n"}) {
    SCOPED_TRACE(text.constData());
    ASSERT_TRUE(tltest::writeBytes(path("INP/TAIL.INP"), text));
    {
      t_inpfile f(path("INP/TAIL.INP"), 1);
      EXPECT_EQ(f.findKeyword("K")->value(), QString("k"));
      EXPECT_FALSE(f.findKeyword(""));
      ASSERT_TRUE(f.write(path("INP/TAIL2.INP")));
    }
    EXPECT_EQ(tltest::readBytes(path("INP/TAIL2.INP")), tail);
  }
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(MenuTest, CrLfInputIsReadAndLfWritten) {
  ASSERT_EQ(readMenu(), 0);
  const QByteArray crlf("\r\nK 1  \"v\xe9\"\r\n  ## widget = lineedit\r\n\r\n\r\n# BEGIN_PANEL X #\r\n# END_PANEL #\r\n");
  ASSERT_TRUE(tltest::writeBytes(path("INP/CRLF.INP"), crlf));
  t_inpfile f(path("INP/CRLF.INP"), 1);
  EXPECT_EQ(f.findKeyword("K")->value(), QString::fromLatin1("v\xe9"));
  ASSERT_TRUE(f.write(path("INP/LF.INP")));
  QByteArray lf = crlf;
  lf.replace("\r\n", "\n");
  EXPECT_EQ(tltest::readBytes(path("INP/LF.INP")), lf);
}

// A file as editors leave it (a byte-order mark, tabs before description lines, lines of a
// tab) is read as the programs read it: the same keywords with the same values.
TEST_F(MenuTest, AnEditorsFileIsReadLikeThePlainOne) {
  ASSERT_EQ(readMenu(), 0);
  const QByteArray plain("! files\nK 1  \"v\"\n  ## widget = lineedit\n\nL 2\n  \"a\"\n  \"b\"\n  ## widget = uniline\n\n"
                         "# BEGIN_PANEL X #\n# END_PANEL #\n");
  const QByteArray edited("\xEF\xBB\xBF! files\r\nK 1  \"v\"\r\n\t## widget = lineedit\r\n\t\r\nL 2\n\t\"a\"\n\t\"b\"\n"
                          "\t## widget = uniline\n \t \n# BEGIN_PANEL X #\n# END_PANEL #\n");
  ASSERT_TRUE(tltest::writeBytes(path("INP/PLAIN.INP"), plain));
  ASSERT_TRUE(tltest::writeBytes(path("INP/EDITED.INP"), edited));
  t_inpfile a(path("INP/PLAIN.INP"), 1), b(path("INP/EDITED.INP"), 1);
  ASSERT_EQ(a.keywords().size(), b.keywords().size());
  for (int i = 0; i < a.keywords().size(); ++i) {
    EXPECT_EQ(a.keywords()[i]->name(), b.keywords()[i]->name()) << i;
    EXPECT_EQ(a.keywords()[i]->values(), b.keywords()[i]->values()) << i;
    EXPECT_EQ(a.keywords()[i]->description().widget(), b.keywords()[i]->description().widget()) << i;
  }
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(MenuTest, PanelFieldPlacement) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/P.INP",
      block("A", {"1"}, "  ## widget = lineedit\n") + block("B", {"2"}, "  ## widget = lineedit\n") +
          block("C", {"3"}, "  ## widget = lineedit\n") +
          "\n\n# BEGIN_PANEL NO_CONDITION #######\n"
          "# First  > abcd <  B>xy<      #  A B\n"
          "# Second > __ <  > __ <  > _ <   #  C MISSING\n"
          "# Third  > __ <    #\n"
          "# Fourth > __          # C\n"
          "#                         #################### END_PANEL\n");
  t_inpfile f(path("INP/P.INP"), 1);
  ASSERT_EQ(f.panels().size(), 1);
  const t_panel* p = f.panels()[0];
  EXPECT_EQ(p->lines().size(), 6);
  EXPECT_EQ(p->width(), 45);
  const t_keyword* a = f.findKeyword("A");
  EXPECT_EQ(a->panelNumber(), 1);
  EXPECT_EQ(a->fieldNumber(), 1);
  EXPECT_EQ(a->lineIndex(), 1);
  EXPECT_EQ(a->startColumn(), 9);
  EXPECT_EQ(a->endColumn(), 16);
  EXPECT_EQ(a->fieldText(), QString("abcd"));
  const t_keyword* b = f.findKeyword("B");
  EXPECT_EQ(b->fieldNumber(), 2);
  EXPECT_EQ(b->fieldText(), QString(""));
  EXPECT_EQ(f.findKeyword("C")->fieldNumber(), 3);
  EXPECT_EQ(f.findKeyword("C")->lineIndex(), 2);
  EXPECT_EQ(p->fieldCount(), 3);
  EXPECT_EQ(p->namesNotFound(), QString(" MISSING"));
  EXPECT_EQ(ui.messages, QStringList({"Panel Corrupted: keyword not found", "Panel Corrupted: keyword not found",
                                      "Panel Corrupted: '>' without '<'"}));
}

TEST_F(MenuTest, CorruptedPanelEndsBeforeTheBadLineAndReadingSkipsToTheNextPanel) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/P.INP", block("A", {"1"}, "  ## widget = lineedit\n") +
                       "\n# BEGIN_PANEL #\n# A > _ < # A\n\n# lost #\n# BEGIN_PANEL A = 1 #\n# END_PANEL #\n"
                       "text between panels\n");
  t_inpfile f(path("INP/P.INP"), 1);
  ASSERT_EQ(f.panels().size(), 2);
  EXPECT_EQ(f.panels()[0]->lines(), QStringList({"# BEGIN_PANEL #", "# A > _ < # A"}));
  EXPECT_EQ(f.panels()[1]->number(), 2);
  EXPECT_EQ(f.panels()[1]->lines().size(), 2);
  EXPECT_EQ(ui.messages, QStringList({"Panel corrupted: "}));
  // Panels are written back as read.
  QString s;
  QTextStream out(&s);
  f.panels()[0]->write(out);
  out.flush();
  EXPECT_EQ(s, QString("\n\n# BEGIN_PANEL #\n# A > _ < # A\n"));
}

TEST_F(MenuTest, PanelsWithoutKeywordSectionFindNoNames) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/P.INP", "\n# BEGIN_PANEL #\n# A > _ < B > _ < # A B\n# END_PANEL #\n");
  t_inpfile f(path("INP/P.INP"), 1);
  EXPECT_TRUE(f.keywords().isEmpty());
  ASSERT_EQ(f.panels().size(), 1);
  EXPECT_EQ(f.panels()[0]->namesNotFound(), QString(" A B"));
  EXPECT_TRUE(f.hasPanels());
  EXPECT_EQ(f.firstPanel(), f.panels()[0]);
  EXPECT_EQ(f.nextPanel(), nullptr);
  EXPECT_EQ(f.prevPanel(), f.panels()[0]);
}

TEST_F(MenuTest, AKeywordNamedTwiceKeepsTheLastPlacementAndTwinKeywordsAreBothPlaced) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/P.INP", block("A", {"1"}, "  ## widget = lineedit\n") + block("A", {"2"}, "  ## widget = lineedit\n") +
                       "\n# BEGIN_PANEL #\n# > _ < # A\n# END_PANEL #\n# BEGIN_PANEL #\n# x > __ < # A\n# END_PANEL #\n");
  t_inpfile f(path("INP/P.INP"), 1);
  ASSERT_EQ(f.keywords().size(), 2);
  for (const t_keyword* k : f.keywords()) {
    EXPECT_EQ(k->panelNumber(), 2);
    EXPECT_EQ(k->startColumn(), 4);
  }
  EXPECT_EQ(f.panels()[0]->fieldCount(), 2);
  EXPECT_EQ(f.keywords()[0]->fieldNumber(), 1);
  EXPECT_EQ(f.keywords()[1]->fieldNumber(), 2);
}

TEST_F(MenuTest, MissingFileIsReportedAndNeverWritten) {
  ASSERT_EQ(readMenu(), 0);
  t_inpfile f(path("INP/NOPE.INP"), 1);
  EXPECT_EQ(f.openState(), 1);
  EXPECT_TRUE(f.name().isEmpty());
  EXPECT_TRUE(f.errorState());
  EXPECT_TRUE(f.keywords().isEmpty());
  EXPECT_FALSE(f.hasPanels());
  EXPECT_FALSE(f.write(path("INP/NOPE.INP")));
  EXPECT_FALSE(QFile::exists(path("INP/NOPE.INP")));
  EXPECT_EQ(ui.messages, QStringList({"Cannot open INP file " + path("INP/NOPE.INP"),
                                      "No panels found in " + path("INP/NOPE.INP"),
                                      "Cannot write into file " + path("INP/NOPE.INP")}));
}

TEST_F(MenuTest, InactiveFileKeywordKeepsOnlyItsNameOnADisplayLine) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/I.INP", block("MODE", {"1"}, "  ## widget = lineedit\n") +
                       block("ORBIT", {"${TL}/ORB/ORB01091.DAT"},
                             "  ## widget = selwin; path = PTH_ORB; ext = EXT_DAT; activeif = MODE = 2\n") +
                       block("SYSOUT", {"${TL}/OUT/X.L01"},
                             "  ## widget = lineedit; path = PTH_ANY; activeif = MODE = 2\n  # ${TL}/OUT/X.L01\n") +
                       block("SYSODEF", {"0"}));
  t_inpfile f(path("INP/I.INP"), 1);
  ASSERT_TRUE(f.write(path("INP/I2.INP")));
  const QString text = QString::fromLatin1(tltest::readBytes(path("INP/I2.INP")));
  EXPECT_TRUE(text.contains("\nORBIT 0\n  ## widget = selwin; path = PTH_ORB; ext = EXT_DAT; activeif = MODE = 2\n"
                            "  # ORB01091\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("\nSYSOUT 1  \"${TL}/OUT/X.L01\"\n")) << text.toStdString();
}

// A file changed on disk after it was read is told by its content, also when the other save
// kept its size and its time of change (two computers' clocks, coarse file times); a guarded
// write does not replace it, an unguarded one (menu files) does. A write of the file's own
// takes the written bytes as the new state.
TEST_F(MenuTest, AChangeOnDiskIsToldByContentAndAGuardedWriteKeepsIt) {
  ASSERT_EQ(readMenu(), 0);
  const QString name = path(QStringLiteral("INP/T.INP"));
  const QByteArray mine = "\nVALUE 1  \"7192.5\"\n  ## widget = lineedit\n";
  const QByteArray theirs = "\nVALUE 1  \"7000.0\"\n  ## widget = lineedit\n";
  ASSERT_EQ(mine.size(), theirs.size());
  ASSERT_TRUE(writeBytes(name, mine));
  t_inpfile file(name, 1);
  EXPECT_TRUE(file.isOwnFile(QStringLiteral("${TL}/INP/T.INP")));
  EXPECT_TRUE(file.isOwnFile(path(QStringLiteral("INP/../INP/T.INP"))));
  EXPECT_FALSE(file.isOwnFile(path(QStringLiteral("INP/U.INP"))));
  EXPECT_FALSE(file.changedOnDisk());

  const QDateTime time = QFileInfo(name).lastModified();
  ASSERT_TRUE(writeBytes(name, theirs));
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
  }
  EXPECT_TRUE(file.changedOnDisk());
  file.findKeyword(QStringLiteral("VALUE"))->setDisplayValue(QStringLiteral("7100"));
  EXPECT_FALSE(file.write(name, true));
  EXPECT_EQ(ui.messages, QStringList({"File changed on disk while it was being saved, not written:\n" + name}));
  EXPECT_EQ(readBytes(name), theirs);

  // Taking the disk's state (the user chose to overwrite) lets the guarded write replace it.
  file.acceptDiskState();
  EXPECT_FALSE(file.changedOnDisk());
  ASSERT_TRUE(file.write(name, true));
  EXPECT_TRUE(readBytes(name).contains("VALUE 1  \"7100\""));
  EXPECT_FALSE(file.changedOnDisk());  // its own write
  // A file that is gone loses nothing when written again.
  QFile::remove(name);
  EXPECT_FALSE(file.changedOnDisk());
  // Another name is never compared.
  ASSERT_TRUE(writeBytes(name, theirs));
  EXPECT_TRUE(file.write(path(QStringLiteral("INP/U.INP")), true));
}
