// Value checks of the panel check, without widgets.
#include "../menufixture.h"
#include "model/menuvars.h"
#include "validation/validate.h"

#include <QDir>

using namespace tltest;

namespace {

class ValidateTest : public MenuTest {
protected:
  // Reads an input file holding BLOCKS and returns it (owned by the caller).
  t_inpfile* file(const QString& blocks) {
    put(QStringLiteral("INP/T.INP"), blocks);
    return new t_inpfile(path(QStringLiteral("INP/T.INP")), 1);
  }
};

struct textCase {
  const char* descr;  // "##" line of the keyword
  const char* text;
  int column;
  const char* complaint;  // expected complaint, "" for none
};

}  // namespace

TEST_F(ValidateTest, SingleValuesGiveTheFirstFailingComplaint) {
  ASSERT_EQ(readMenu(), 0);
  const textCase cases[] = {
      {"widget = lineedit; check_type = integer", "", 0, ""},
      {"widget = lineedit; check_type = integer", " -42 ", 0, ""},
      {"widget = lineedit; check_type = integer", "4.2", 0, "\nField 4.2 is not integer"},
      {"widget = lineedit; check_type = real", "1.5D3", 0, ""},
      {"widget = lineedit; check_type = real", "1.5d-3", 0, ""},
      {"widget = lineedit; check_type = real", "", 0, ""},
      {"widget = lineedit; check_type = real", "1.5X3", 0, "\nField 1.5X3 is not real"},
      {"widget = lineedit; check_type = real", "inf", 0, "\nField inf is not real"},
      {"widget = lineedit; check_type = date", "", 0, "\nField  is not date"},
      {"widget = lineedit; check_type = date", "2004 2 30", 0, ""},
      {"widget = lineedit; check_type = date", "2004  13 1", 0, "\nField 2004  13 1 is not date"},
      {"widget = lineedit; check_type = date", "2004 2 32", 0, "\nField 2004 2 32 is not date"},
      {"widget = lineedit; check_type = date", "2004 2", 0, "\nField 2004 2 is not date"},
      {"widget = lineedit; check_type = time", "25 59 0", 0, ""},
      {"widget = lineedit; check_type = time", "12 60 0", 0, "\nField 12 60 0 is not time"},
      {"widget = lineedit; check_min = 0", "", 0, ""},
      {"widget = lineedit; check_min = 0", "-1D-3", 0, "\nInput value out of range: -1D-3"},
      {"widget = lineedit; check_min = 0", "abc", 0, "\nInput value out of range: abc"},
      {"widget = lineedit; check_max = 100", "1.00001E2", 0, "\nInput value out of range: 1.00001E2"},
      {"widget = lineedit; check_max = 100", "100", 0, ""},
      {"widget = lineedit; check_strlen = 3", "abcd", 0, "\nInput value too long: abcd"},
      {"widget = lineedit; check_strlen = 3; check_type = integer", "12x", 0, "\nField 12x is not integer"},
      // Per column of a uniline row: only the attributes of that column apply.
      {"widget = uniline; check_type.2 = real", "x", 1, ""},
      {"widget = uniline; check_type.2 = real", "x", 2, "\nField x is not real"},
      {"widget = uniline; check_min.1 = 5", "4", 1, "\nInput value out of range: 4"},
  };
  for (const textCase& c : cases) {
    t_keyword key(QStringLiteral("K"));
    key.description().parse({QStringLiteral("## ") + c.descr});
    EXPECT_EQ(validateText(key, QString::fromLatin1(c.text), c.column), QString::fromLatin1(c.complaint))
        << c.descr << " | " << c.text;
  }
}

// The limit of 32 counts the whole value as the programs read it: directory and named
// references included.
TEST_F(ValidateTest, FileKeywordsLimitTheWholeValueTo32CharactersAndMustExist) {
  ASSERT_EQ(readMenu(), 0);
  QDir(root).mkpath(QStringLiteral("ORB"));
  // A file keyword takes what its line holds: 255 characters less "F 1  " and the two
  // quotes, 248 for F.
  const QString name238 = QString(238, QLatin1Char('A'));  // "${TL}/ORB/" + 238 = 248 characters
  const QString name239 = QString(239, QLatin1Char('A'));
  put(QStringLiteral("ORB/") + name238, QStringLiteral("x"));
  t_keyword key(QStringLiteral("F"));
  key.description().parse({QStringLiteral("## widget = selwin; path = PTH_ORB")});
  EXPECT_EQ(validateText(key, QStringLiteral("${TL}/ORB/") + name238, 0), QString());
  EXPECT_EQ(validateText(key, QStringLiteral("${TL}/ORB/") + name239, 0),
            QStringLiteral("\nInput value too long: ${TL}/ORB/") + name239);
  // An absolute name of 200 characters is accepted.
  const QString name200 = path(QStringLiteral("ORB/")) + QString(200 - path(QStringLiteral("ORB/")).length(), QLatin1Char('C'));
  put(QStringLiteral("ORB/") + QString(200 - path(QStringLiteral("ORB/")).length(), QLatin1Char('C')), QStringLiteral("x"));
  EXPECT_EQ(validateText(key, name200, 0), QString());
  EXPECT_EQ(validateText(key, QStringLiteral("${TL}/ORB/MISSING"), 0),
            QStringLiteral("\nFile does not exist: ${TL}/ORB/MISSING"));
  // check_strlen 0 keeps the line's limit; a line edit is not tested for existence.
  t_keyword edit(QStringLiteral("E"));
  edit.description().parse({QStringLiteral("## widget = lineedit; path = PTH_X; check_strlen = 0")});
  EXPECT_EQ(validateText(edit, QString(249, QLatin1Char('B')), 0),
            QStringLiteral("\nInput value too long: ") + QString(249, QLatin1Char('B')));
  EXPECT_EQ(validateText(edit, QStringLiteral("MISSING"), 0), QString());
  // An own check_strlen replaces the limit.
  edit.description().parse({QStringLiteral("## widget = lineedit; path = PTH_X; check_strlen = 40")});
  EXPECT_EQ(validateText(edit, QString(40, QLatin1Char('B')), 0), QString());
}

TEST_F(ValidateTest, KeywordChecksCollectComplaintsUnderTheirHeading) {
  ASSERT_EQ(readMenu(), 0);
  QDir(root).mkpath(QStringLiteral("ORB"));
  std::unique_ptr<t_inpfile> f(file(
      block("DESCR_L1", {"Length of the arc"}) + block("MSG_L2", {"Second length"}) +
      block("L1", {"x1"}, "  ## widget = lineedit; check_type = integer\n") +
      block("L2", {"x2"}, "  ## widget = lineedit; check_type = integer\n") +
      block("L3", {"x3"}, "  ## widget = lineedit; check_type = integer\n") +
      block("EMPTYFORBIDDEN", {}, "  ## widget = lineedit; emptyallowed = false\n") +
      block("EMPTYOK", {}, "  ## widget = lineedit\n") +
      block("SEL", {}, "  ## widget = selwin; path = PTH_ORB; maxfiles = 1\n") +
      block("COUNTED", {"1"}, "  ## widget = lineedit; check_countas = EMPTYOK\n") +
      block("COUNTOK", {"1"}, "  ## widget = lineedit; check_countas = L3\n") +
      block("LOST", {"1"}, "  ## widget = lineedit; check_countas = NOWHERE\n") +
      block("TABLE", {"\"\" \"\"", "\"A\" \"x\""}, "  ## widget = uniline; check_type.1 = date; check_type.2 = real\n")));
  auto check = [&](const char* name) { return checkKeyword(*f->findKeyword(QString::fromLatin1(name))); };
  // Under every complaint: the field's label (here, without a panel, the keyword's name) and
  // what fits, on a line of their own.
  EXPECT_EQ(check("L1"), QStringLiteral("\nLength of the arc\nField x1 is not integer\n  L1: an integer"));
  EXPECT_EQ(check("L2"), QStringLiteral("\nSecond length\nField x2 is not integer\n  L2: an integer"));
  EXPECT_EQ(check("L3"), QStringLiteral("\nKeyword: L3\nField x3 is not integer\n  L3: an integer"));
  EXPECT_EQ(check("EMPTYFORBIDDEN"),
            QStringLiteral("\nKeyword: EMPTYFORBIDDEN\nEmpty Selection: EMPTYFORBIDDEN\n  EMPTYFORBIDDEN: a value is needed"));
  EXPECT_EQ(check("EMPTYOK"), QString());
  EXPECT_EQ(check("SEL"), QStringLiteral("\nKeyword: SEL\nEmpty Selection: SEL\n  SEL: at least one file"));
  EXPECT_EQ(check("COUNTED"), QStringLiteral("\nKeyword: COUNTED\nWrong Number of Selected Items: COUNTED"
                                             "\n  COUNTED: as many as in EMPTYOK (0)"));
  EXPECT_EQ(check("COUNTOK"), QString());
  EXPECT_EQ(check("LOST"), QStringLiteral("\nKeyword: LOST\nKeyword not found: NOWHERE"));
  // The all-empty row is not checked even though column 1 must be a date.
  EXPECT_EQ(check("TABLE"), QStringLiteral("\nKeyword: TABLE\nField A is not date"
                                           "\n  TABLE (column 1): a date: year, month 1 to 12, day 1 to 31"
                                           "\nField x is not real\n  TABLE (column 2): a real number"));
}

TEST_F(ValidateTest, TooManySelectedFilesAreReported) {
  ASSERT_EQ(readMenu(), 0);
  put(QStringLiteral("ORB/A.DAT"), QStringLiteral("a"));
  put(QStringLiteral("ORB/B.DAT"), QStringLiteral("b"));
  std::unique_ptr<t_inpfile> f(file(block("SEL", {"A.DAT", "B.DAT"},
                                          "  ## widget = selwin; path = PTH_ORB; ext = EXT_DAT; maxfiles = 1\n"
                                          "  # SELECTED\n")));
  t_keyword* key = f->findKeyword(QStringLiteral("SEL"));
  EXPECT_EQ(checkKeyword(*key), QStringLiteral("\nKeyword: SEL\nToo many Selected Items: SEL\n  SEL: at most 1 file"));
  key->description().parse({QStringLiteral("## widget = selwin; path = PTH_ORB; ext = EXT_DAT; maxfiles = -2")});
  EXPECT_EQ(checkKeyword(*key), QString());
}

TEST(CheckText, LongListsAreCutBeforeTheirTenthLineBreak) {
  QString text;
  for (int i = 1; i <= 12; ++i) text += QStringLiteral("\nline %1").arg(i);
  const QString cut = truncateCheckText(text);
  EXPECT_EQ(cut, QStringLiteral("\nline 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9"
                                "\n... \n(List of messages truncated)"));
  QString ten;
  for (int i = 1; i <= 10; ++i) ten += QStringLiteral("\nx");
  EXPECT_EQ(truncateCheckText(ten), ten);
}

// The example input files limit every file name to what its program reads: the reader's
// length as far as the keyword's line of the input file, which the programs read up to its
// 255th character, holds it.
TEST_F(ValidateTest, ExampleFileKeywordsAreLimitedAsTheirProgramsReadThem) {
  ASSERT_EQ(readMenu(), 0);
  const QString inp = QStringLiteral(TL_SOURCE_DIR "/examples/root/INP/");
  const struct {
    const char* file;
    const char* keyword;
    int limit;
  } cases[] = {{"LOWDYN.INP", "RESIDU", 243},  {"LOWDYN.INP", "RESPPD", 243}, {"LOWDYN.INP", "EPHFILE", 242},
               {"LOWDYN.INP", "CONST", 244},   {"LOWDYN.INP", "POLE", 245},   {"LOWDYN.INP", "TABAUX", 243},
               {"LOWDYN.INP", "STOCHP", 243},   {"LOWDYN.INP", "POTCOE", 243},  {"LOWDYN.INP", "OTIDES", 243},
               {"LOWDYN.INP", "SYSOUT", 243},   {"LOWDYN.INP", "SYSERR", 243},  {"DIFFEQ.INP", "RESULT", 243},
               {"FITKEP.INP", "CONST", 244},   {"FITKEP.INP", "RESIDU", 243}, {"FITKEP.INP", "OBSFIL", 243},
               {"NBODIX.INP", "JPLEPH", 243},  {"NBODIX.INP", "INVARP", 243}, {"NBODIX.INP", "MERCUR", 243},
               {"FITKEP.INP", "STACOO", 132}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.keyword);
    const t_inpfile f(inp + QLatin1String(c.file), -1);
    const t_keyword* key = f.findKeyword(QLatin1String(c.keyword));
    ASSERT_TRUE(key);
    const QString fits = QStringLiteral("${TL}/OUT/") + QString(c.limit - 10, QLatin1Char('N'));
    EXPECT_EQ(validateText(*key, fits, 0), QString());
    EXPECT_EQ(validateText(*key, fits + QLatin1Char('N'), 0),
              QStringLiteral("\nInput value too long: ") + fits + QLatin1Char('N'));
  }
  // The result name of the issue that was refused.
  const t_inpfile lowdyn(inp + QStringLiteral("LOWDYN.INP"), -1);
  EXPECT_EQ(validateText(*lowdyn.findKeyword(QStringLiteral("RESIDU")), QStringLiteral("${TL}/OUT/S3A_20181225_EGM70.RES"), 0),
            QString());

  // Every limit keeps the keyword's line ("NAME 1  \"value\"") within 255 characters.
  for (const char* name : {"LOWDYN.INP", "FITKEP.INP", "NBODIX.INP", "DIFFEQ.INP"}) {
    const t_inpfile f(inp + QLatin1String(name), -1);
    for (const t_keyword* key : f.keywords()) {
      const int limit = key->description().check_strlen(0);
      if (limit > 0) {
        EXPECT_LE(key->name().length() + 6 + limit, 255) << name << " " << key->name().toStdString();
      }
    }
  }
}

// The shipped panels name each field as the user reads it beside the field, and the line
// under a complaint says what fits: the type and range of the description, the choices of a
// combo box, the columns' headings of a table.
TEST_F(ValidateTest, ExamplePanelsNameTheFieldAndWhatFits) {
  ASSERT_EQ(readMenu(block("EXT_OUT", {"OUT"})), 0);
  const QString inp = QStringLiteral(TL_SOURCE_DIR "/examples/root/INP/");
  const struct {
    const char* file;
    const char* keyword;
    QStringList shown;  // display values given to the keyword
    const char* message;
  } cases[] = {
      // An ellipse: the programs refuse an eccentricity of 1, and so do the panels.
      {"LOWDYN.INP", "ECCENTRICITY", {"1.5"},
       "\nKeyword: ECCENTRICITY\nInput value out of range: 1.5\n  eccentricity: a real number at least 0 and below 1"},
      {"LOWDYN.INP", "ECCENTRICITY", {"1"},
       "\nKeyword: ECCENTRICITY\nInput value out of range: 1\n  eccentricity: a real number at least 0 and below 1"},
      {"NBODIX.INP", "ECCENTRICITY", {"1.0D0"},
       "\nKeyword: ECCENTRICITY\nInput value out of range: 1.0D0\n  Eccentricity: a real number at least 0 and below 1"},
      {"NBODIX.INP", "ECCENTRICITY", {"0.9999999"}, ""},
      // A file FITKEP needs for a satellite: the datums, like the coordinates.
      {"FITKEP.INP_SA", "DATUM", {""}, "\nKeyword: DATUM\nEmpty Selection: DATUM\n  Geodetic datums: a value is needed"},
      {"LOWDYN.INP", "SEMI_MAJOR", {"-7000"},
       "\nKeyword: SEMI_MAJOR\nInput value out of range: -7000\n  Semi-major axis (km): a real number above 0 and at most "
       "1500000"},
      {"NBODIX.INP", "TAB_INT_OUT", {"abc"},
       "\nKeyword: TAB_INT_OUT\nField abc is not real\n  Tabular interval (days): a real number above 0 and at most 99999999"},
      // A bound the program excludes: the step must be above 0, and 0 written as a real is refused.
      {"NBODIX.INP", "INITIAL_STEP", {"0.0D0"}, "\nKeyword: INITIAL_STEP\nInput value out of range: 0.0D0\n  step (days): a real number above 0"},
      // A row of a table is named by its head; the spin box's range is what fits.
      {"NBODIX.INP", "NREV_VENUS", {"x"},
       "\nKeyword: NREV_VENUS\nField x is not integer\n  VENUS: an integer from -1 to 2147483647"},
      // A column of a uniline row by the heading above it.
      {"FAKEPGM.INP", "STATIONS", {"\"ZIMM\" \"-1\""},
       "\nKeyword: STATIONS\nInput value out of range: -1\n  Weight: a real number at least 0"},
      // An indented line after its heading.
      {"DIFFEQ.INP", "SYSOUT", {""},
       "\nKeyword: SYSOUT\nEmpty Selection: SYSOUT\n  Program output, or the name: a value is needed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.keyword);
    const t_inpfile f(inp + QLatin1String(c.file), -1);
    t_keyword* key = f.findKeyword(QLatin1String(c.keyword));
    ASSERT_TRUE(key);
    key->setDisplayValues(c.shown);
    key->forgetValuesAsRead();  // the example's folders are not this test menu's
    EXPECT_EQ(checkKeyword(*key), QString::fromLatin1(c.message));
  }
  // The choices of a combo box.
  const t_inpfile nbodix(inp + QStringLiteral("NBODIX.INP"), -1);
  const t_keyword* equations = nbodix.findKeyword(QStringLiteral("NEWTON_RELATIV"));
  ASSERT_TRUE(equations);
  EXPECT_EQ(fieldLabel(*equations, 0), QStringLiteral("Equations of motion"));
  EXPECT_EQ(allowedText(*equations, 0), QStringLiteral("one of NEWTON-EULER, RELATIVISTIC, NEWTON-EULER+SUN"));
  // A field after another on its line takes the text between them.
  EXPECT_EQ(fieldLabel(*nbodix.findKeyword(QStringLiteral("VAR_SAMP")), 0), QStringLiteral("sampling"));
  EXPECT_EQ(fieldLabel(*nbodix.findKeyword(QStringLiteral("VAR_E")), 0), QStringLiteral("Variational equations, e"));
}

// A file field keeps only the name of a typed path: the file goes to the folder of the
// field's path attribute. A typed folder other than that one is reported with where the file
// is; the field's own folder, named or by a link, is not.
TEST_F(ValidateTest, TypedFoldersThatAFileFieldDropsAreReported) {
  ASSERT_EQ(readMenu(block("EXT_OUT", {"OUT"})), 0);
  const QString inp = QStringLiteral(TL_SOURCE_DIR "/examples/root/INP/");
  const t_inpfile diffeq(inp + QStringLiteral("DIFFEQ.INP"), -1);
  t_keyword* sysout = diffeq.findKeyword(QStringLiteral("SYSOUT"));
  ASSERT_TRUE(sysout);
  sysout->forgetValuesAsRead();  // the example's output folder is not this test menu's
  const QString out = expandEnvVars(menuConf().directory(QStringLiteral("DIR_OUT")));
  ASSERT_FALSE(out.isEmpty());
  QDir().mkpath(out);
  const QString link = path(QStringLiteral("LINK_TO_OUT"));
  ASSERT_TRUE(QFile::link(QDir(out).absolutePath(), link));
  const struct {
    QString typed;
    QString message;
  } cases[] = {
      {QStringLiteral("/data/runs/DIFFEQ"),
       QStringLiteral("\nKeyword: SYSOUT\nFolder not used: /data/runs/\n  Program output, or the name: the file is ") +
           out + QStringLiteral("DIFFEQ.OUT")},
      {QStringLiteral("../elsewhere/RUN7.OUT"),
       QStringLiteral("\nKeyword: SYSOUT\nFolder not used: ../elsewhere/\n  Program output, or the name: the file is ") +
           out + QStringLiteral("RUN7.OUT")},
      {QStringLiteral("DIFFEQ"), QString()},
      {menuConf().directory(QStringLiteral("DIR_OUT")) + QStringLiteral("DIFFEQ"), QString()},
      {link + QStringLiteral("/DIFFEQ"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    sysout->setDisplayValues({c.typed});
    EXPECT_EQ(checkKeyword(*sysout), c.message);
  }
  // A selection field says where its files are taken from.
  const t_inpfile fakepgm(inp + QStringLiteral("FAKEPGM.INP"), -1);
  t_keyword* data = fakepgm.findKeyword(QStringLiteral("DATA_FILE"));
  ASSERT_TRUE(data);
  data->setDisplayValues({QStringLiteral("/data/SAMPLE")});
  EXPECT_EQ(droppedFolders(*data), QStringLiteral("\nFolder not used: /data/\n  Data file: the files are taken from ") +
                                        expandEnvVars(menuConf().directory(QStringLiteral("PTH_GEN"))));
}
