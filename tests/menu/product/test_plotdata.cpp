// Line filter, column split, x range and thinning of the result plots.
#include "plotdata.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

using namespace plotdata;

TEST(PlotLineFilter, DataLinesAndOthers) {
  struct Case {
    const char* line;
    bool dropMarked;
    bool kept;
    const char* text;
  };
  const Case cases[] = {
      {"   12.5   3.0D-02", false, true, "12.5   3.0e-02"},
      {"-1.0  2", false, true, "-1.0  2"},
      {"+1.0 2", false, false, ""},
      {".5 2", false, false, ""},
      {"# MEAN/OSCULATING ELEMENTS", false, false, ""},
      {"****************", false, false, ""},
      {"- 1.0", false, false, ""},
      {"-", false, false, ""},
      {"", false, false, ""},
      {"    \t ", false, false, ""},
      {"12 0.5 0.3 *", true, false, ""},
      {"12 0.5 0.3 *", false, true, "12 0.5 0.3 *"},
      {"  1  51544.5000000  ************  1.25     *", true, false, ""},
      {"1 2 C", true, true, "1 2 C"},
      {" TABLE OF B-VALUES", false, false, ""},
      {"1.0d+03 4D0", false, true, "1.0e+03 4e0"},
  };
  for (const Case& c : cases) {
    QString kept;
    EXPECT_EQ(filterLine(QString::fromLatin1(c.line), c.dropMarked, kept), c.kept) << c.line;
    if (c.kept) {
      EXPECT_EQ(kept, QString::fromLatin1(c.text)) << c.line;
    }
  }
  // A digit of another number category counts as a digit.
  QString kept;
  EXPECT_TRUE(filterLine(QString::fromUtf8("\u0663 1"), false, kept));
}

TEST(PlotColumns, SplitAndValues) {
  const QStringList f = splitFields(QStringLiteral("  1.0e+03\t -2   abc  "));
  ASSERT_EQ(f.size(), 3);
  EXPECT_DOUBLE_EQ(fieldValue(f, 1), 1000.0);
  EXPECT_DOUBLE_EQ(fieldValue(f, 2), -2.0);
  EXPECT_DOUBLE_EQ(fieldValue(f, 3), 0.0);  // not a number
  EXPECT_DOUBLE_EQ(fieldValue(f, 4), 0.0);  // beyond the last field
  EXPECT_DOUBLE_EQ(fieldValue(f, 0), 0.0);
  EXPECT_DOUBLE_EQ(fieldValue(f, 99), 0.0);
}

// Texts that name no number (a diverged value written as NaN or Inf) read as 0, like any
// other text: a NaN would otherwise spoil the extremes, the thinning and the axis scales.
TEST(PlotColumns, NanAndInfinityTextsReadAsZero) {
  const QStringList f = splitFields(QStringLiteral("NaN nan Inf -inf Infinity 2"));
  for (int column = 1; column <= 5; ++column) EXPECT_EQ(fieldValue(f, column), 0.0) << column;
  EXPECT_DOUBLE_EQ(fieldValue(f, 6), 2.0);
  const t_columns c = extractColumns({"1 5", "2 NaN", "NaN 7", "4 Inf"}, 1, {2}, 1.0, 0, 0);
  ASSERT_EQ(c.count(), 4);
  EXPECT_EQ(c.xLow, 0.0);
  EXPECT_EQ(c.xHigh, 4.0);
  EXPECT_EQ(c.yLow, 0.0);
  EXPECT_EQ(c.yHigh, 7.0);
}

TEST(PlotColumns, DExponentThroughFilter) {
  const QStringList lines = filterLines({QStringLiteral("  5  1.0D+03")}, true);
  const t_columns c = extractColumns(lines, 1, {2}, 1.0, 0, 0);
  ASSERT_EQ(c.count(), 1);
  EXPECT_DOUBLE_EQ(c.y[0][0], 1000.0);
}

// NBODIX's osculating element records of test bodies from 0.5 to 230000 AU, as the
// program writes them (the one line an element file without elements holds, and a header
// line among them): the plot of the semi-major axis and the eccentricity against the years
// reads every column, far out too, where the semi-major axis gives up decimals for the
// blank before it.
TEST(PlotColumns, ElementRecordsOfEveryTestBody) {
  const QStringList file = {
      QStringLiteral("#           TIME             A              E                I"),
      QStringLiteral("          0.00000000  0.50022339965  0.10000000000         2.000000        50.000000        "
                     "-5.668060        48.701416  0.2673456552D-01 -0.2243296406D-01  0.7153032871D-01  0.6988141437D-01"),
      QStringLiteral("          0.02737851 112.0690328920  0.09999770108         1.999997        49.998207        "
                     "-5.580302       -75.448228  0.2673382845D-01 -0.2243377127D-01  0.7142375766D-01  0.6998704926D-01"),
      QStringLiteral("          0.02737851 1008.325261187  0.09998093473         2.000003        49.994647        "
                     "-5.407712       -72.339206  0.2673251194D-01 -0.2243549769D-01  0.7120503606D-01  0.7018568336D-01"),
      QStringLiteral("          0.13689254 222662.7647034  0.10343654891         2.000347        49.569326        "
                     "13.621428       -90.324553  0.2656979150D-01 -0.2263720389D-01  0.4665211537D-01  0.9231846934D-01"),
      QStringLiteral(" NO ELEMENTS WRITTEN IN THIS RUN (NREV_VENUS -1)"),
  };
  const QStringList lines = filterLines(file, true);
  ASSERT_EQ(lines.size(), 4);
  const t_columns c = extractColumns(lines, 1, {2, 3}, 1.0, 0, 0);
  ASSERT_EQ(c.count(), 4);
  const double years[] = {0.0, 0.02737851, 0.02737851, 0.13689254};
  const double axes[] = {0.50022339965, 112.0690328920, 1008.325261187, 222662.7647034};
  const double ecc[] = {0.1, 0.09999770108, 0.09998093473, 0.10343654891};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(c.x[i], years[i]) << i;
    EXPECT_DOUBLE_EQ(c.y[0][i], axes[i]) << i;
    EXPECT_DOUBLE_EQ(c.y[1][i], ecc[i]) << i;
    EXPECT_EQ(splitFields(lines[i]).size(), 11) << i;
  }
}

TEST(PlotColumns, RangeScaleAndExtremes) {
  const QStringList lines = {"1 10 -5", "2 20 7", "3 30 1", "4 40 2"};
  // No range (equal limits): every point; y scale 0 counts as 1.
  t_columns c = extractColumns(lines, 1, {2, 3}, 0.0, 0, 0);
  ASSERT_EQ(c.count(), 4);
  EXPECT_DOUBLE_EQ(c.xLow, 1);
  EXPECT_DOUBLE_EQ(c.xHigh, 4);
  EXPECT_DOUBLE_EQ(c.yLow, -5);
  EXPECT_DOUBLE_EQ(c.yHigh, 40);
  // Inclusive range and a scale.
  c = extractColumns(lines, 1, {2}, 2.0, 2, 3);
  ASSERT_EQ(c.count(), 2);
  EXPECT_DOUBLE_EQ(c.x[0], 2);
  EXPECT_DOUBLE_EQ(c.y[0][1], 60);
  // Minimum 5, maximum 0: nothing passes.
  c = extractColumns(lines, 1, {2}, 1.0, 5, 0);
  EXPECT_EQ(c.count(), 0);
  EXPECT_EQ(c.y.size(), 1);
  // The x column may come after the y columns; a missing column reads 0.
  c = extractColumns(lines, 2, {1, 9}, 1.0, 0, 0);
  EXPECT_DOUBLE_EQ(c.x[3], 40);
  EXPECT_DOUBLE_EQ(c.y[0][3], 4);
  EXPECT_DOUBLE_EQ(c.y[1][3], 0);
}

TEST(PlotThinning, MaxPointsSetting) {
  EXPECT_EQ(maxPointsFromText(QString()), 10000);
  EXPECT_EQ(maxPointsFromText(QStringLiteral("  ")), 10000);
  EXPECT_EQ(maxPointsFromText(QStringLiteral("many")), 10000);
  EXPECT_EQ(maxPointsFromText(QStringLiteral("0")), 10000);
  EXPECT_EQ(maxPointsFromText(QStringLiteral(" 500 ")), 500);
  EXPECT_EQ(maxPointsFromText(QStringLiteral("1")), 1);
  EXPECT_EQ(maxPointsFromText(QStringLiteral("-3")), -3);
}

namespace {
t_columns straightLine(int n) {
  QStringList lines;
  for (int i = 0; i < n; ++i) lines.append(QString::number(i) + " " + QString::number(i));
  return extractColumns(lines, 1, {2}, 1.0, 0, 0);
}
}  // namespace

TEST(PlotThinning, StraightLineKeepsEveryThirdPoint) {
  t_columns c = straightLine(25000);
  EXPECT_TRUE(thinColumns(c, 10000));
  ASSERT_EQ(c.count(), 8334);
  for (int i = 0; i < c.count(); ++i) {
    ASSERT_DOUBLE_EQ(c.x[i], 3.0 * i);
    ASSERT_DOUBLE_EQ(c.y[0][i], 3.0 * i);
  }
  EXPECT_DOUBLE_EQ(c.x.last(), 24999);
}

TEST(PlotThinning, FewPointsOrSmallMaximumUntouched) {
  t_columns c = straightLine(5000);
  EXPECT_FALSE(thinColumns(c, 10000));
  EXPECT_EQ(c.count(), 5000);
  for (int m : {1, 0, -7}) {
    t_columns d = straightLine(50);
    EXPECT_FALSE(thinColumns(d, m)) << m;
    EXPECT_EQ(d.count(), 50) << m;
  }
  // M = 2: dx spans the whole range, so only points that jump keep.
  t_columns e = straightLine(10);
  thinColumns(e, 2);
  EXPECT_EQ(e.count(), 1);
}

TEST(PlotThinning, AnyCurveJumpKeepsThePoint) {
  // x advances slowly; the second curve jumps at i = 37, so that point and the next survive.
  QStringList lines;
  for (int i = 0; i < 100; ++i)
    lines.append(QString("%1 %2 %3").arg(i * 0.001).arg(0.0).arg(i == 37 ? 100.0 : 0.0));
  t_columns c = extractColumns(lines, 1, {2, 3}, 1.0, 0, 0);
  thinColumns(c, 10);
  // dx = 0.099/9 = 0.011: every 12th point by x; the spike at 37 and its return at 38 by y.
  QVector<double> xs;
  for (double x : c.x) xs.append(std::round(x * 1000));
  EXPECT_TRUE(xs.contains(37));
  EXPECT_TRUE(xs.contains(38));
  EXPECT_EQ(xs.first(), 0);
  EXPECT_TRUE(xs.contains(12));
}

TEST(PlotAxes, IntervalOrderedAndWidened) {
  double lo, hi;
  orderedInterval(5, 2, lo, hi);
  EXPECT_DOUBLE_EQ(lo, 2);
  EXPECT_DOUBLE_EQ(hi, 5);
  orderedInterval(4, 4, lo, hi);
  EXPECT_DOUBLE_EQ(lo, 2);
  EXPECT_DOUBLE_EQ(hi, 6);
  orderedInterval(-4, -4, lo, hi);
  EXPECT_DOUBLE_EQ(lo, -6);
  EXPECT_DOUBLE_EQ(hi, -2);
  orderedInterval(0, 0, lo, hi);
  EXPECT_DOUBLE_EQ(lo, -0.5);
  EXPECT_DOUBLE_EQ(hi, 0.5);
}

TEST(PlotAxes, LabelsIgnoreTheLocale) {
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(axisLabel(1234.5678), QStringLiteral("1234.57"));
  EXPECT_EQ(axisLabel(0.5), QStringLiteral("0.5"));
  EXPECT_EQ(axisLabel(1.0e7), QStringLiteral("1e+07"));
  EXPECT_EQ(axisLabel(-2.5e-5), QStringLiteral("-2.5e-05"));
  QLocale::setDefault(QLocale::c());
}

// Six digits unless two ticks would read alike; then as many as make every label differ.
TEST(PlotAxes, LabelDigitsMakeTheTickLabelsDiffer) {
  const struct {
    QList<double> ticks;
    int digits;
  } cases[] = {
      {{}, 6},
      {{0.0, 0.2, 0.4, 0.6000000000000001, 0.8}, 6},
      {{7201550, 7201555, 7201560, 7201565, 7201570, 7201575, 7201580}, 7},
      {{7201555.5, 7201556.0, 7201556.5}, 8},
      {{1.0e7, 2.0e7, 3.0e7}, 6},
      {{0.9999990, 0.9999995, 1.0}, 7},
      {{-1.0e-9, 0.0, 1.0e-9}, 6},
      {{1.0, 1.0 + 1e-15, 1.0 + 2e-15}, 16},
      {{1.0, 1.0}, 6},  // one tick given twice
  };
  for (const auto& c : cases) {
    QStringList text;
    for (double t : c.ticks) text << QString::number(t, 'g', 17);
    SCOPED_TRACE(text.join(' ').toStdString());
    EXPECT_EQ(axisLabelDigits(c.ticks), c.digits);
  }
  EXPECT_EQ(axisLabel(7201555, 7), QStringLiteral("7201555"));
}
