// Keyword update and evaluation per widget kind, dependencies and change notification.
#include "../menufixture.h"

#include <QtGlobal>

using tltest::block;
using tltest::MenuTest;

namespace {
class FakeField : public t_fieldlink {
public:
  explicit FakeField(t_keyword* key) : key_(key) { key_->setField(this); }
  ~FakeField() override { key_->setField(nullptr); }
  void updateKeyword() override {
    ++calls;
    key_->setDisplayValue(text);
  }
  QString text;
  int calls = 0;

private:
  t_keyword* key_;
};
}  // namespace

class KeywordTest : public MenuTest {
protected:
  std::unique_ptr<t_inpfile> file;
  void load(const QString& text) {
    put("INP/K.INP", text);
    file = std::make_unique<t_inpfile>(path("INP/K.INP"), 1);
    ASSERT_EQ(file->openState(), 0);
  }
  t_keyword* key(const char* name) { return file->findKeyword(name); }
  void touch(const QString& relative) { ASSERT_TRUE(tltest::writeBytes(path(relative), "x")); }
};

TEST_F(KeywordTest, LineEditWithDirectoryAndExtension) {
  ASSERT_EQ(readMenu(), 0);
  load(block("INPUT", {"x"}, "  ## widget = lineedit; path = PTH_INP; ext = EXT_INP\n"));
  t_keyword* k = key("INPUT");
  EXPECT_EQ(k->extension(), QString(".INP"));
  EXPECT_EQ(k->directory(), QString("${TL}/INP/"));
  struct Case {
    const char* display;
    const char* displayAfterUpdate;
    const char* value;
  };
  const Case cases[] = {
      {"LOWDYN.inp", "LOWDYN", "${TL}/INP/LOWDYN.INP"},
      {"LOWDYN", "LOWDYN", "${TL}/INP/LOWDYN.INP"},
      {"C:\\X\\FITKEP", "C:\\X\\FITKEP", "${TL}/INP/FITKEP.INP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    k->setDisplayValues({c.display});
    EXPECT_EQ(k->updateValues(false, true), 0);
    EXPECT_EQ(k->displayValue(), QString(c.displayAfterUpdate));
    k->evalValues();
    EXPECT_EQ(k->values(), QStringList({c.value}));
  }
  // Evaluation alone: the extension in upper or lower case is not added twice; mixed case is.
  const char* alone[][2] = {{"A.INP", "${TL}/INP/A.INP"}, {"a.inp", "${TL}/INP/a.inp"}, {"A.Inp", "${TL}/INP/A.Inp.INP"}};
  for (auto& c : alone) {
    k->setDisplayValues({c[0]});
    k->evalValues();
    EXPECT_EQ(k->values(), QStringList({c[1]}));
  }
  k->setDisplayValue("NAME.INP");  // the display value loses the extension
  EXPECT_EQ(k->displayValue(), QString("NAME"));
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(KeywordTest, SelectionFieldKinds) {
  ASSERT_EQ(readMenu(), 0);
  touch("ORB/orb1.DAT");
  touch("ORB/ORB2.DAT");
  touch("ORB/ORB3.TXT");
  QDir().mkpath(path("ORB/ORB4.DAT"));
  load(block("CHOICES", {"Alpha", "beta", "ABC"}) +
       block("LIST", {"x"}, "  ## widget = selwin; path = PTH_ORB; ext = EXT_DAT\n") +
       block("PICK", {"x"}, "  ## widget = selwin; pointer = CHOICES\n") +
       block("RANGE", {"x"}, "  ## widget = selwin; maxfiles = 0\n"));
  t_keyword* list = key("LIST");

  // An explicit selection keeps its names, with directory and extension made uniform.
  list->setValues({"A.DAT", "/else/where/B"});
  list->setDisplayValues({"SELECTED"});
  list->updateValues(false, true);
  EXPECT_EQ(list->values(), QStringList({"A.DAT", "B.DAT"}));
  list->evalValues();
  EXPECT_EQ(list->values(), QStringList({"${TL}/ORB/A.DAT", "${TL}/ORB/B.DAT"}));

  // A pattern lists the plain files of the directory, case ignored, sorted by name.
  list->setDisplayValues({"ORB*"});
  list->updateValues(false, true);
  EXPECT_EQ(list->values(), QStringList({"orb1.DAT", "ORB2.DAT"}));
  list->evalValues();
  EXPECT_EQ(list->values(), QStringList({"${TL}/ORB/orb1.DAT", "${TL}/ORB/ORB2.DAT"}));
  list->setDisplayValues({"NONE*"});
  list->updateValues(false, true);
  EXPECT_TRUE(list->values().isEmpty());

  // Choices among the values of a pointed keyword.
  t_keyword* pick = key("PICK");
  const struct {
    const char* display;
    QStringList values;
  } picks[] = {{"$first", {"Alpha"}}, {"*", {"Alpha", "beta", "ABC"}}, {"b*", {"beta", "ABC"}},
               {"?lp", {"Alpha"}},    {"beta", {}}};
  for (const auto& c : picks) {
    SCOPED_TRACE(c.display);
    pick->setDisplayValues({c.display});
    pick->updateValues(true, true);
    EXPECT_EQ(pick->values(), c.values);
  }
  // The evaluation keeps the choice of "$first" and of patterns; a plain name is its own value.
  pick->setDisplayValues({"$first"});
  pick->updateValues(true, true);
  pick->evalValues();
  EXPECT_EQ(pick->values(), QStringList({"Alpha"}));
  pick->setDisplayValues({"beta"});
  pick->evalValues();
  EXPECT_EQ(pick->values(), QStringList({"beta"}));

  // maxfiles 0 without pointer: the range expansion of the display value.
  t_keyword* range = key("RANGE");
  range->setDisplayValues({"ORB$YD+-"});
  range->updateValues(false, true);
  EXPECT_EQ(range->values(), QStringList({"ORB01090", "ORB01091", "ORB01092"}));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

TEST_F(KeywordTest, SelectedListInConsoleModeKeepsOnlyCurrentChoices) {
  ASSERT_EQ(readMenu(), 0);
  load(block("CHOICES", {"A1", "B2", "C3"}) +
       block("PICK", {"B2", "X9"}, "  ## widget = selwin; pointer = CHOICES\n  # SELECTED\n"));
  menuConf().setConsoleMode(true);
  t_keyword* pick = key("PICK");
  pick->updateValues(false, true);
  EXPECT_EQ(pick->values(), QStringList({"B2"}));
  EXPECT_EQ(pick->displayValue(), QString("SELECTED"));
}

TEST_F(KeywordTest, InitMenuKinds) {
  qputenv("TL_TEST_ENV_A", "alpha");
  ASSERT_EQ(readMenu(block("ENVIR_LIST", {"TL", "\"TL_TEST_ENV_A\""}) + block("POINTED", {"${TL}/GEN/", "second"}) +
                     block("MODEL", {"M1"}, "  ## widget = initmenu; pointer = POINTED\n")),
            0);
  load(block("ENV", {}, "  ## widget = initmenu; pointer = ENVIR_LIST\n") +
       block("OUTDIR", {}, "  ## widget = initmenu; pointer = DIR_OUT\n") +
       block("COPY", {}, "  ## widget = initmenu; pointer = POINTED\n") +
       block("CHAIN", {}, "  ## widget = initmenu; pointer = MODEL\n") +
       block("LOST", {"old"}, "  ## widget = initmenu; pointer = NO_SUCH_MENU_KEY\n"));
  for (t_keyword* k : file->keywords()) k->evalValues();
  EXPECT_EQ(key("ENV")->values(), QStringList({"\"TL\" \"" + root + "\"", "\"TL_TEST_ENV_A\" \"alpha\""}));
  EXPECT_EQ(key("OUTDIR")->values(), QStringList({"${TL}/CAMP/OUT/"}));
  EXPECT_EQ(key("OUTDIR")->displayValue(), QString("${TL}/CAMP/OUT/"));
  EXPECT_EQ(key("COPY")->values(), QStringList({"${TL}/GEN/", "second"}));
  EXPECT_EQ(key("CHAIN")->values(), QStringList({"${TL}/GEN/", "second"}));
  EXPECT_TRUE(key("LOST")->values().isEmpty());
  EXPECT_EQ(ui.messages, QStringList({"Cannot find the keyword NO_SUCH_MENU_KEY"}));
}

TEST_F(KeywordTest, OtherWidgetsTakeTheRangeExpansionOfTheDisplayValue) {
  ASSERT_EQ(readMenu(), 0);
  load(block("TABLE", {"$YD+0\" \"a", "$JD-1\" \"b"}, "  ## widget = uniline\n") +
       block("COMBO", {"x"}, "  ## widget = combobox; cards = A B\n  # $YD+1\n") +
       block("CHECK", {"0"}, "  ## widget = checkbox\n  # 1\n") + block("PLAIN", {"$YD+0"}));
  for (t_keyword* k : file->keywords()) {
    k->updateValues(false, true);
    k->evalValues();
  }
  EXPECT_EQ(key("TABLE")->values(), QStringList({"\"01091\" \"a\"", "\"51999\" \"b\""}));
  EXPECT_EQ(key("COMBO")->values(), QStringList({"01092"}));
  EXPECT_EQ(key("CHECK")->values(), QStringList({"1"}));
  EXPECT_EQ(key("PLAIN")->values(), QStringList({"$YD+0"}));  // no widget: stored values stay
}

TEST_F(KeywordTest, DisplayFromValues) {
  ASSERT_EQ(readMenu(), 0);
  load(block("ANY", {}, "  ## widget = lineedit; path = PTH_ANY\n") +
       block("ORB", {}, "  ## widget = selwin; path = PTH_ORB; ext = EXT_DAT\n"));
  t_keyword* any = key("ANY");
  const struct {
    QStringList values;
    QString display;
  } cases[] = {
      {{}, " "},
      {{root + "/ORB/A.DAT"}, "${TL}/ORB/A.DAT"},
      {{"\"" + root + "\""}, "${TL}"},
      {{root + "X/A.DAT"}, root + "X/A.DAT"},  // not at a separator boundary
      {{"/other/" + root.mid(1) + "/A"}, "/other/" + root.mid(1) + "/A"},
      {{"a", "b"}, "SELECTED"},
  };
  for (const auto& c : cases) {
    any->setValues(c.values);
    any->displayFromValues();
    EXPECT_EQ(any->displayValue(), c.display);
  }
  t_keyword* orb = key("ORB");
  orb->setValues({"${TL}/ORB/ORB01.DAT"});
  orb->displayFromValues();  // no root replacement and no extension cut outside PTH_ANY
  EXPECT_EQ(orb->displayValue(), QString("${TL}/ORB/ORB01.DAT"));
}

// A file keyword whose display line names another file than its value line (the value line
// was edited outside the menu) shows the value line's name; a display line that is the
// template of its value (menu variables, a wildcard, a selection), an inactive keyword's
// name (no value) and the generated SYSOUT name stay as they are.
TEST_F(KeywordTest, TheValueLineOfAFileNameWinsOverItsDisplayLine) {
  ASSERT_EQ(readMenu(), 0);
  const QString lineedit = "  ## widget = lineedit; path = PTH_ORB\n";
  const QString withExt = "  ## widget = lineedit; path = PTH_ORB; ext = EXT_DAT\n";
  const QString selwin = "  ## widget = selwin; path = PTH_ORB; ext = EXT_DAT\n";
  const struct {
    const char* what;
    QString block;
    const char* shown;
  } cases[] = {
      {"another name", block("K", {"${TL}/ORB/NEW.X"}, lineedit + "  # OLD.X\n"), "NEW.X"},
      {"the same name", block("K", {"${TL}/ORB/OLD.X"}, lineedit + "  # OLD.X\n"), "OLD.X"},
      {"another name, extension", block("K", {"${TL}/ORB/NEW.DAT"}, withExt + "  # OLD\n"), "NEW"},
      {"the same name, extension", block("K", {"${TL}/ORB/OLD.DAT"}, withExt + "  # OLD\n"), "OLD"},
      {"extension in lower case", block("K", {"${TL}/ORB/OLD.dat"}, withExt + "  # OLD\n"), "OLD"},
      {"another name, selection field", block("K", {"${TL}/ORB/new.DAT"}, selwin + "  # old\n"), "new"},
      {"menu variables", block("K", {"${TL}/ORB/A52000.DAT"}, withExt + "  # A$MJD\n"), "A$MJD"},
      {"wildcard", block("K", {"${TL}/ORB/A1.DAT"}, selwin + "  # A*\n"), "A*"},
      {"inactive keyword", block("K", {}, withExt + "  # OLD\n"), "OLD"},
      {"empty value line", block("K", {""}, withExt + "  # OLD\n"), ""},
      {"generated output name", block("SYSOUT", {"${TL}/OUT/P.L03"}, withExt + "  # P\n"), "P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.block);
    ASSERT_EQ(file->keywords().size(), 1);
    EXPECT_EQ(file->keywords().first()->displayValue(), QString(c.shown));
  }
}

TEST_F(KeywordTest, DependentKeywordIsUpdatedOnceAfterAChange) {
  ASSERT_EQ(readMenu(), 0);
  load(block("MASTER", {"1"}, "  ## widget = lineedit\n") +
       block("SLAVE", {"s0"}, "  ## widget = uniline; updateifchanged = MASTER LATER\n") +
       block("LATER", {"l"}, "  ## widget = lineedit\n") +
       block("EARLY", {"e0"}, "  ## widget = uniline; updateifchanged = LATER\n"));
  t_keyword* slave = key("SLAVE");
  EXPECT_EQ(slave->updateState(), 2);
  EXPECT_EQ(key("MASTER")->updateState(), 0);

  // Nothing changed: the values stay although the display changed.
  slave->setDisplayValues({"\"s1\""});
  slave->updateValues(false, true);
  EXPECT_EQ(slave->values(), QStringList({"\"s0\""}));

  // MASTER's evaluated values change: exactly one update follows.
  key("MASTER")->setDisplayValues({"2"});
  slave->updateValues(false, true);
  EXPECT_EQ(slave->values(), QStringList({"\"s1\""}));
  EXPECT_EQ(slave->updateState(), 2);
  slave->setDisplayValues({"\"s2\""});
  slave->updateValues(false, true);
  EXPECT_EQ(slave->values(), QStringList({"\"s1\""}));

  // A dependency that stands later in the file is not connected: its change is not noticed...
  key("LATER")->setDisplayValues({"changed"});
  key("LATER")->slotThisKeyMayChanged(true);
  EXPECT_EQ(key("SLAVE")->updateState(), 2);
  // ...except through the update of SLAVE itself, which asks LATER first; but EARLY, after
  // LATER, is connected and sees its change.
  t_keyword* early = key("EARLY");
  key("LATER")->setDisplayValues({"again"});
  early->setDisplayValues({"\"e1\""});
  early->updateValues(false, true);
  EXPECT_EQ(early->values(), QStringList({"\"e1\""}));
}

TEST_F(KeywordTest, FieldChangeEmitsKeyChangedOnlyWhenTheEvaluatedValuesChange) {
  ASSERT_EQ(readMenu(), 0);
  load(block("NAME", {"A"}, "  ## widget = lineedit\n"));
  t_keyword* k = key("NAME");
  FakeField field(k);
  int emitted = 0;
  QObject::connect(k, &t_keyword::keyChanged, [&](t_keyword* who) {
    EXPECT_EQ(who, k);
    ++emitted;
  });
  field.text = "A";
  k->slotThisKeyMayChanged();
  EXPECT_EQ(field.calls, 1);
  EXPECT_EQ(emitted, 0);
  field.text = "B";
  k->slotThisKeyMayChanged(false);
  EXPECT_EQ(emitted, 1);
  EXPECT_EQ(k->values(), QStringList({"A"}));  // the values return to those kept
  EXPECT_EQ(k->displayValue(), QString("B"));
  EXPECT_EQ(k->lastValues(), QStringList({"B"}));
  k->slotThisKeyMayChanged();
  EXPECT_EQ(emitted, 1);
}

TEST_F(KeywordTest, CyclesThroughPointersAndVariablesEnd) {
  // SERVER_VARIABLES and JOB_ID evaluated through their own widgets reach substitute again.
  ASSERT_EQ(readMenu(block("SERVER_VARIABLES", {"\"H\" \"host$J\""}, "  ## widget = lineedit\n  # \"H\" \"host$J\"\n") +
                     block("JOB_ID", {"7"}, "  ## widget = lineedit\n  # $H$J\n") +
                     block("CYC1", {}, "  ## widget = initmenu; pointer = CYC2\n") +
                     block("CYC2", {}, "  ## widget = initmenu; pointer = CYC1\n")),
            0);
  QString text = "$H-$J";
  menuConf().substitute(text);
  // The evaluation ends; inserted values are never searched again, so what they hold stays.
  EXPECT_TRUE(text.startsWith("host")) << text.toStdString();
  EXPECT_TRUE(menuConf().value("CYC1").isEmpty());
  load(block("A", {}, "  ## widget = selwin; pointer = B\n  # *\n") +
       block("B", {"b"}, "  ## widget = selwin; pointer = A\n  # *\n"));
  key("A")->updateValues(true, true);
  SUCCEED();
}
