// Condition language of panel head lines and of the activeif/updateifsave attributes.
#include "../menufixture.h"

#include "model/panel.h"

using tltest::block;
using tltest::MenuTest;

TEST(Condition, ReadTermsAndConnectors) {
  struct Case {
    const char* line;
    QStringList names, ops, values, connectors;
  };
  const Case cases[] = {
      {"# BEGIN_PANEL A = 1 OR B /= 2 ######", {"A", "B"}, {"=", "/="}, {"1", "2"}, {"OR"}},
      {"BEGIN_PANEL X = _", {"X"}, {"="}, {""}, {}},
      {"#BEGIN_PANEL#NO_CONDITION#", {"NO_CONDITION"}, {""}, {""}, {}},
      {"A = 1 B = 2", {"A", "="}, {"=", "2"}, {"1", ""}, {"B"}},  // a missing connector shifts the words
      {"  ", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    QStringList n, o, v, k;
    readCondition(c.line, n, o, v, k);
    EXPECT_EQ(n, c.names);
    EXPECT_EQ(o, c.ops);
    EXPECT_EQ(v, c.values);
    EXPECT_EQ(k, c.connectors);
  }
}

TEST_F(MenuTest, EvaluateConditions) {
  struct Case {
    const char* condition;
    QStringList current;
    bool expected;
  };
  const Case cases[] = {
      {"A = 1", {"1"}, true},
      {"A == 1", {"2"}, false},
      {"A = abc", {"ABC"}, false},  // case-sensitive
      {"A / x", {"y"}, true},
      {"A /= x", {"x"}, false},
      {"N > 10", {"9"}, false},
      {"N > 10", {"10.5"}, true},
      {"N > 10", {"ten"}, false},  // no number reads as 0
      {"N < 10", {"ten"}, true},
      {"N >= 10", {"10"}, true},
      {"N <= 10", {"10.01"}, false},
      {"X = _", {""}, true},
      {"X = _", {"v"}, false},
      {"X = 5", {"*"}, true},  // "*" makes any term true
      {"A = 1 OR B = 2", {"0", "2"}, true},
      {"A = 1 OR B = 2", {"0", "0"}, false},
      {"A = 1 AND B = 2 OR C = 3", {"0", "2", "3"}, true},   // (A and B) or C
      {"A = 1 AND B = 2 OR C = 3", {"1", "0", "0"}, false},
      {"A = 1 OR B = 2 AND C = 3", {"1", "0", "0"}, false},  // (A or B) and C
      {"A = 1 OR B = 2 AND C = 3", {"0", "2", "3"}, true},
      {"A = 1 XOR B = 2", {"1", "0"}, false},  // any connector but OR is and
      {"", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    QStringList n, o, v, k;
    readCondition(c.condition, n, o, v, k);
    ASSERT_EQ(n.size(), c.current.size());
    EXPECT_EQ(evalCondition(c.current, o, v, k), c.expected);
  }
  EXPECT_TRUE(ui.messages.isEmpty());
  QStringList n, o, v, k;
  readCondition("A ~ 1 AND B = 2", n, o, v, k);
  EXPECT_FALSE(evalCondition({"x", "3"}, o, v, k));
  EXPECT_EQ(ui.messages, QStringList({"Unknown operator: ~"}));
}

TEST_F(MenuTest, PanelVisibilityFollowsDisplayValuesOfTheFile) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/V.INP", block("MODE", {"1"}, "  ## widget = combobox; cards = 1 2\n") +
                       block("NAME", {""}, "  ## widget = lineedit\n") +
                       "\n\n# BEGIN_PANEL NO_CONDITION #\n# END_PANEL #\n"
                       "# BEGIN_PANEL MODE = 2 #\n# END_PANEL #\n"
                       "# BEGIN_PANEL MODE = 1 AND NAME = _ #\n# END_PANEL #\n");
  t_inpfile f(path("INP/V.INP"), 1);
  ASSERT_EQ(f.panels().size(), 3);
  EXPECT_EQ(f.panels()[0]->conditionKeywords(), QList<t_keyword*>({nullptr}));
  EXPECT_TRUE(f.panels()[0]->isVisible());  // condition on a keyword the file does not hold
  EXPECT_FALSE(f.panels()[1]->isVisible());
  EXPECT_TRUE(f.panels()[2]->isVisible());
  f.findKeyword("MODE")->setDisplayValue("2");
  f.findKeyword("NAME")->setDisplayValue("x");
  EXPECT_TRUE(f.panels()[1]->isVisible());
  EXPECT_FALSE(f.panels()[2]->isVisible());
  f.findKeyword("MODE")->setDisplayValue("*");
  EXPECT_TRUE(f.panels()[1]->isVisible());
}

TEST_F(MenuTest, ActiveIfAndUpdateIfSave) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/A.INP", block("MODE", {"1"}, "  ## widget = lineedit\n") +
                       block("K1", {""}, "  ## widget = lineedit; activeif = MODE = 2\n") +
                       block("K2", {""}, "  ## widget = lineedit; activeif = GHOST = 2; updateifsave = MODE > 0\n") +
                       block("K3", {""}, "  ## widget = lineedit; activeif = false; updateifsave = true\n") +
                       block("K4", {""}, "  ## widget = lineedit\n"));
  t_inpfile f(path("INP/A.INP"), 1);
  EXPECT_FALSE(f.findKeyword("K1")->isActive());
  EXPECT_TRUE(f.findKeyword("K2")->isActive());  // missing keyword: "*"
  EXPECT_FALSE(f.findKeyword("K3")->isActive());
  EXPECT_TRUE(f.findKeyword("K4")->isActive());
  EXPECT_TRUE(f.findKeyword("K2")->updateIfSave());
  EXPECT_TRUE(f.findKeyword("K3")->updateIfSave());
  EXPECT_FALSE(f.findKeyword("K4")->updateIfSave());
  f.findKeyword("MODE")->setDisplayValue("2");
  EXPECT_TRUE(f.findKeyword("K1")->isActive());
}

TEST_F(MenuTest, ComparisonsInAHeadLineAreNoFieldMarkers) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/H.INP", block("N", {"12"}, "  ## widget = lineedit\n") + block("M", {"3"}, "  ## widget = lineedit\n") +
                       "\n\n# BEGIN_PANEL N > 10 ##################\n# Value > __ <           #  N\n# END_PANEL #\n"
                       "# BEGIN_PANEL N >= 20 OR M <= 5 #########\n# Other > __ <        #  M\n# END_PANEL #\n");
  t_inpfile f(path("INP/H.INP"), 1);
  ASSERT_EQ(f.panels().size(), 2);
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  EXPECT_TRUE(f.panels()[0]->isVisible());
  EXPECT_TRUE(f.panels()[1]->isVisible());
  f.findKeyword("N")->setDisplayValue("9");
  f.findKeyword("M")->setDisplayValue("6");
  EXPECT_FALSE(f.panels()[0]->isVisible());
  EXPECT_FALSE(f.panels()[1]->isVisible());
  // The fields of the body lines are placed as usual.
  EXPECT_EQ(f.findKeyword("N")->panelNumber(), 1);
  EXPECT_EQ(f.findKeyword("N")->fieldNumber(), 1);
  EXPECT_EQ(f.findKeyword("N")->lineIndex(), 1);
  EXPECT_EQ(f.findKeyword("M")->panelNumber(), 2);
  EXPECT_EQ(f.findKeyword("M")->fieldNumber(), 1);
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
}

// A field on the head line, after the condition's '#', keeps its place: only comparison
// operators of the condition are no field markers.
TEST_F(MenuTest, AFieldOnAHeadLineIsPlacedBesideItsCondition) {
  ASSERT_EQ(readMenu(), 0);
  put("INP/H.INP", block("KEY", {"ab"}, "  ## widget = lineedit\n") + block("N", {"12"}, "  ## widget = lineedit\n") +
                       "\n\n# BEGIN_PANEL NO_CONDITION # > %% < # KEY\n# END_PANEL #\n"
                       "# BEGIN_PANEL N > 10 # > %% < # N\n# END_PANEL #\n");
  t_inpfile f(path("INP/H.INP"), 1);
  ASSERT_EQ(f.panels().size(), 2);
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  const struct {
    const char* name;
    int panel;
  } cases[] = {{"KEY", 1}, {"N", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const t_keyword* k = f.findKeyword(c.name);
    const QString head = f.panels()[c.panel - 1]->lines().first();
    EXPECT_EQ(k->panelNumber(), c.panel);
    EXPECT_EQ(k->fieldNumber(), 1);
    EXPECT_EQ(k->lineIndex(), 0);
    EXPECT_EQ(k->startColumn(), head.indexOf("> %% <"));
    EXPECT_EQ(k->endColumn(), head.indexOf("> %% <") + 5);
  }
}
