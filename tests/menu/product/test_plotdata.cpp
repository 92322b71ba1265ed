// Line filter, column split, x range and thinning of the result plots.
#include "plotdata.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <QBuffer>

#include <cfloat>
#include <cmath>
#include <functional>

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

// The texts a program writes for a value that is no number, or none a double holds: NaN, a run
// of asterisks (a value too wide for its field), Infinity and a number beyond the largest
// double are left out of the plot and counted, never drawn as 0; a text that is no value at
// all reads as 0. Fortran's exponent form beyond 99 (0.1234-100, the letter dropped) is the
// number it stands for.
TEST(PlotColumns, ValuesAsTheirWritersMeantThem) {
  const struct {
    const char* text;
    double value;  // NaN: not a number
  } cases[] = {
      {"1.5", 1.5},          {"+2.5", 2.5},           {"-3e2", -300.0},       {"1.0e+03", 1000.0},
      {"0.1234-100", 1.234e-101}, {"-0.5678+101", -5.678e100}, {"0.25E-05", 2.5e-6}, {"1.", 1.0},
      {".5", 0.5},           {"1e-400", 0.0},         {"abc", 0.0},           {"12-34", 0.0},
      {"2001-01", 0.0},      {"1e", 0.0},             {"+", 0.0},             {"-", 0.0},
      {"NaN", std::nan("")}, {"nan", std::nan("")},   {"***", std::nan("")},  {"*", std::nan("")},
      {"Inf", HUGE_VAL},     {"-Infinity", -HUGE_VAL}, {"+Infinity", HUGE_VAL}, {"1e999", HUGE_VAL},
      {"-1e400", -HUGE_VAL},
  };
  for (const auto& c : cases) {
    const std::string t = c.text;
    const double v = numberValue(t.data(), t.data() + t.size());
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(v)) << c.text << " " << v;
    } else {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  const t_columns c = extractColumns({"1 5", "2 NaN", "NaN 7", "4 Inf", "5 ******", "6 1.7e308", "7 -1.7e308"}, 1, {2},
                                     1.0, 0, 0);
  ASSERT_EQ(c.count(), 1);  // only the first row has a value to draw
  EXPECT_EQ(c.rows, 6);      // "NaN 7" begins with no digit: no data line
  EXPECT_EQ(c.notFinite, 3);
  EXPECT_EQ(c.beyondAxis, 2);
  EXPECT_EQ(c.xLow, 1.0);
  EXPECT_EQ(c.yHigh, 5.0);
}

// What a linear and a logarithmic axis can draw. The largest magnitude of a linear axis is a
// quarter of the largest double: the span of values from -L to L, rounded out to whole ticks,
// stays finite (with half the largest double it would not).
TEST(PlotColumns, ValuesTheAxesDraw) {
  const t_drawable lin = t_drawable::linear();
  EXPECT_EQ(lin.high, DBL_MAX / 4);
  EXPECT_EQ(classify(1e300, lin), valueDrawn);
  EXPECT_EQ(classify(-4.4e307, lin), valueDrawn);
  EXPECT_EQ(classify(1.7e308, lin), valueBeyondAxis);
  EXPECT_EQ(classify(-1.7e308, lin), valueBeyondAxis);
  EXPECT_EQ(classify(std::nan(""), lin), valueNotFinite);
  EXPECT_EQ(classify(-HUGE_VAL, lin), valueNotFinite);
  const t_drawable log = t_drawable::logScale(1e-100, 1e100);
  EXPECT_EQ(classify(0.0, log), valueNotPositive);
  EXPECT_EQ(classify(-1.0, log), valueNotPositive);
  EXPECT_EQ(classify(1e-101, log), valueBeyondAxis);
  EXPECT_EQ(classify(1e101, log), valueBeyondAxis);
  EXPECT_EQ(classify(1e-99, log), valueDrawn);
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
  const struct {
    const char* text;
    int value;
    bool bad;
  } cases[] = {
      {"", 10000, false},     {"  ", 10000, false},   {"0", 10000, false},      {" 500 ", 500, false},
      {"2", 2, false},        {"1", 10000, true},     {"-3", 10000, true},      {"many", 10000, true},
      {"1.5", 10000, true},   {"268435452", 268435452, false},                  {"268435453", 10000, true},
      {"99999999999999999999", 10000, true},
  };
  for (const auto& c : cases) {
    bool bad = false;
    EXPECT_EQ(maxPointsFromText(QString::fromLatin1(c.text), &bad), c.value) << c.text;
    EXPECT_EQ(bad, c.bad) << c.text;
  }
  EXPECT_EQ(largestMaxPoints(), 268435452);
}

namespace {

// The rows of a table fed one by one through a reducer of MAXPOINTS.
t_columns reduced(int n, int maxPoints, const std::function<double(int)>& f, int* peak = nullptr) {
  t_reducer r(1, maxPoints, t_drawable::linear());
  for (int i = 0; i < n; ++i) {
    const double y = f(i);
    r.add(i, &y);
  }
  if (peak) *peak = r.peakRows();
  return r.take();
}

}  // namespace

// Up to MAXPOINTS rows every row is kept; beyond, a straight line keeps the two ends of every
// stretch, which draw the same line, and the two ends of the whole table.
TEST(PlotThinning, StraightLineKeepsTheEndsOfEveryStretch) {
  t_columns few = reduced(5000, 10000, [](int i) { return i; });
  EXPECT_EQ(few.count(), 5000);
  EXPECT_EQ(few.stretch, 0);
  t_columns c = reduced(25000, 10000, [](int i) { return i; });
  EXPECT_LE(c.count(), 10000);
  EXPECT_GT(c.stretch, 0);
  EXPECT_EQ(c.rows, 25000);
  EXPECT_EQ(c.x.first(), 0);
  EXPECT_EQ(c.x.last(), 24999);
  // Every point kept is on the line, in order, and the gaps are never longer than a stretch.
  for (int i = 0; i < c.count(); ++i) {
    ASSERT_EQ(c.y[0][i], c.x[i]);
    if (i > 0) ASSERT_GT(c.x[i], c.x[i - 1]);
    if (i > 0) ASSERT_LE(c.x[i] - c.x[i - 1], c.stretch);
  }
  // MAXPOINTS 0: every row.
  EXPECT_EQ(reduced(25000, 0, [](int i) { return i; }).count(), 25000);
}

// Noise: the envelope survives. Every stretch keeps its lowest and highest value, so the
// largest and smallest value of the whole table are drawn, and so is every spike.
TEST(PlotThinning, NoiseKeepsItsEnvelopeAndEverySpike) {
  unsigned state = 12345;
  auto noise = [&state](int i) {
    state = state * 1103515245u + 12345u;
    const double v = ((state >> 8) % 2000) / 1000.0 - 1.0;
    return i == 77777 ? 50.0 : i == 123456 ? -60.0 : v;
  };
  int peak = 0;
  const t_columns c = reduced(200000, 2000, noise, &peak);
  EXPECT_LE(c.count(), 2000);
  EXPECT_GE(c.count(), 500);
  EXPECT_LE(peak, 2 * 2000);
  EXPECT_EQ(c.yHigh, 50.0);
  EXPECT_EQ(c.yLow, -60.0);
  EXPECT_TRUE(c.x.contains(77777));
  EXPECT_TRUE(c.x.contains(123456));
  EXPECT_EQ(*std::max_element(c.y[0].begin(), c.y[0].end()), 50.0);
  EXPECT_EQ(*std::min_element(c.y[0].begin(), c.y[0].end()), -60.0);
}

// Several curves and an x that goes back and forth (an orbital pole, y against x): each curve's
// extremes and the extremes of x are kept, whichever row holds them.
TEST(PlotThinning, EveryCurveAndXKeepTheirExtremes) {
  t_reducer r(2, 100, t_drawable::linear());
  for (int i = 0; i < 10000; ++i) {
    const double a = i * 0.01;
    double y[2] = {std::sin(a), i == 4321 ? 9.0 : std::cos(a)};
    r.add(std::cos(3 * a) + (i == 999 ? 5 : 0), y);
  }
  EXPECT_LE(r.peakRows(), 2 * 100);
  const t_columns c = r.take();
  EXPECT_LE(c.count(), 100);
  EXPECT_EQ(*std::max_element(c.x.begin(), c.x.end()), c.xHigh);
  EXPECT_NEAR(c.xHigh, std::cos(3 * 9.99) + 5, 1e-12);
  EXPECT_EQ(*std::max_element(c.y[1].begin(), c.y[1].end()), 9.0);
}

namespace {

t_columns readBytes(const QByteArray& bytes, const t_tableSpec& spec, int maxPoints = 10000) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return readTable(buffer, spec, maxPoints, t_drawable::linear());
}

t_tableSpec column2() {
  t_tableSpec spec;
  spec.yColumns = {2};
  return spec;
}

}  // namespace

// The facts of a file that the note of its plot states, read in blocks: an empty file, a file
// of text lines only (NBODIX's element file of a body with NREV_ -1), lines ending in CR LF, a
// line longer than a block, marked rows, rows outside the x range.
TEST(PlotRead, FileFactsAndNotes) {
  t_columns c = readBytes(QByteArray(), column2());
  EXPECT_TRUE(c.emptyFile);
  EXPECT_EQ(noteLines(c, "Years", 0, 0, 10000, t_drawable::linear()),
            QStringList{"Empty file: it holds not a single byte, so there is nothing to draw"});

  c = readBytes(" NO ELEMENTS WRITTEN IN THIS RUN (NREV_VENUS -1)\n", column2());
  EXPECT_FALSE(c.emptyFile);
  EXPECT_EQ(c.dataLines, 0);
  EXPECT_EQ(noteLines(c, "Years", 0, 0, 10000, t_drawable::linear()),
            (QStringList{"No records: the file holds no line of numbers, only",
                         "\"NO ELEMENTS WRITTEN IN THIS RUN (NREV_VENUS -1)\""}));
  c = readBytes("\n\n", column2());
  EXPECT_EQ(noteLines(c, "Years", 0, 0, 10000, t_drawable::linear()),
            QStringList{"No records: the file holds no line of numbers"});

  c = readBytes("# t y\r\n 1.0 2.0D+00\r\n 3.0 4.0\r\n-5 6", column2());
  ASSERT_EQ(c.count(), 3);
  EXPECT_EQ(c.y[0], (QVector<double>{2.0, 4.0, 6.0}));
  EXPECT_EQ(c.x.last(), -5.0);
  EXPECT_TRUE(noteLines(c, "Years", 0, 0, 10000, t_drawable::linear()).isEmpty());

  // A text line of three mebibytes, then a record: the record is read whole.
  c = readBytes(QByteArray(3 << 20, 'x') + "\n7 8\n", column2());
  ASSERT_EQ(c.count(), 1);
  EXPECT_EQ(c.y[0][0], 8.0);

  c = readBytes("1 2 *\n3 4 *\n", column2());
  EXPECT_EQ(c.droppedMarked, 2);
  EXPECT_EQ(noteLines(c, "Time", 0, 0, 10000, t_drawable::linear()),
            QStringList{"No records drawn: all 2 rows hold '*' (marked, or a value too wide for its field)"});

  t_tableSpec ranged = column2();
  ranged.xMin = 10;
  ranged.xMax = 0;
  c = readBytes("1 2\n3 4\n", ranged);
  EXPECT_EQ(noteLines(c, "", 10, 0, 10000, t_drawable::linear()),
            QStringList{"No records with x from 10 to 0 (the file has 2 outside)"});

  c = readBytes("1 NaN\n2 1.7e308\n3 -1.7e308\n4 5\n", column2());
  EXPECT_EQ(noteLines(c, "Time", 0, 0, 10000, t_drawable::linear()),
            (QStringList{"Not drawn: 1 value that is not a number (NaN, infinite, or asterisks for a value too wide "
                         "for its field)",
                         "Not drawn: 2 values beyond \u00b14.49423e+307, more than an axis can draw"}));

  QByteArray rows;
  for (int i = 0; i < 1000; ++i) rows += QByteArray::number(i) + ' ' + QByteArray::number(i % 7) + '\n';
  c = readBytes(rows, column2(), 100);
  ASSERT_EQ(noteLines(c, "Time", 0, 0, 100, t_drawable::linear()).size(), 1);
  EXPECT_EQ(noteLines(c, "Time", 0, 0, 100, t_drawable::linear()).first(),
            QString("Thinned (PLOT_MAXPOINTS 100): %1 of 1000 rows drawn, those with the extremes of every %2")
                .arg(c.count())
                .arg(c.stretch));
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
