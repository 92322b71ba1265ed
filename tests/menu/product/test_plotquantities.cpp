// Quantity tables of the plot dialogs and direct plots, checked against rows written in the
// layouts of the programs that produce the tables.
#include "plotdata.h"
#include "plotquantities.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>

using namespace plotquantities;

namespace {
// LINES as the bytes of a file, each ending in a line feed, ready to be read.
QBuffer& bytes(const QStringList& lines) {
  static QByteArray data;
  static QBuffer buffer;
  buffer.close();
  data = lines.join('\n').toLatin1() + '\n';
  buffer.setBuffer(&data);
  buffer.open(QIODevice::ReadOnly);
  return buffer;
}

// Filter LINES as the graph window does and take the columns of SPEC.
plotdata::t_columns columnsOf(const QStringList& lines, const t_plotSpec& spec) {
  return plotdata::extractColumns(plotdata::filterLines(lines, spec.dropMarked), spec.xColumn, spec.yColumns, 1.0,
                                  spec.xMin, spec.xMax, spec.markColumn);
}
}  // namespace

TEST(PlotSpecs, NbodixElementFile) {
  // Header and one osculating record (F20.8,2F15.11,4F17.6,4D18.10).
  const QStringList file = {
      "# OSCULATING ELEMENTS                                           14-DEC-26  10:00",
      "# ******************************************************************************",
      "#           TIME             A              E                I            NODE        PERIHELION       DSIGMA",
      "          0.00000000  5.20336301000  0.04839266000         1.305300       100.556150        14.753850"
      "         0.000000  0.1234567890D-01 -0.2345678901D-01  0.3456789012D-01  0.4567890123D-01",
  };
  ASSERT_EQ(nbodixItems().size(), 8);
  for (int item = 0; item < 6; ++item) {
    const t_plotSpec s = nbodixSpec(item);
    EXPECT_EQ(s.xColumn, 1);
    EXPECT_EQ(s.xTitle, "Years");
    EXPECT_EQ(s.yColumns, QVector<int>{item + 2});
    EXPECT_EQ(s.yTitle, nbodixItems().at(item));
    EXPECT_EQ(s.style, styleLines);
    EXPECT_TRUE(s.dropMarked);
  }
  const t_plotSpec pole = nbodixSpec(6);
  EXPECT_EQ(pole.xColumn, 8);
  EXPECT_EQ(pole.yColumns, QVector<int>{9});
  EXPECT_EQ(pole.xTitle, "X");
  EXPECT_EQ(pole.yTitle, "Y");
  const plotdata::t_columns c = columnsOf(file, pole);
  ASSERT_EQ(c.count(), 1);
  EXPECT_DOUBLE_EQ(c.x[0], 0.01234567890);
  EXPECT_DOUBLE_EQ(c.y[0][0], -0.02345678901);
  const plotdata::t_columns lap = columnsOf(file, nbodixSpec(7));
  EXPECT_DOUBLE_EQ(lap.x[0], 0.03456789012);
  EXPECT_DOUBLE_EQ(lap.y[0][0], 0.04567890123);
  EXPECT_DOUBLE_EQ(columnsOf(file, nbodixSpec(1)).y[0][0], 0.04839266);
}

TEST(PlotSpecs, SpektroPeriodRange) {
  const t_plotSpec s = spektroSpec(1, 3, rangeValue("10"), rangeValue("100"));
  EXPECT_EQ(s.xColumn, 2);
  EXPECT_EQ(s.yColumns, QVector<int>{5});
  EXPECT_TRUE(s.xTitle.isEmpty());
  EXPECT_TRUE(s.yTitle.isEmpty());
  const QStringList file = {"0.5 2 1 1 11 0", "0.1 10 1 1 12 0", "0.05 20 1 1 13 0", "0.001 1000 1 1 14 0"};
  plotdata::t_columns c = columnsOf(file, s);
  ASSERT_EQ(c.count(), 2);
  EXPECT_DOUBLE_EQ(c.y[0][0], 12);
  EXPECT_DOUBLE_EQ(c.y[0][1], 13);
  // Only the lower limit: no row lies between 10 and 0.
  EXPECT_EQ(columnsOf(file, spektroSpec(1, 3, rangeValue("10"), rangeValue(""))).count(), 0);
  EXPECT_EQ(spektroSpec(0, 1, 0, 0).xColumn, 1);
  EXPECT_EQ(spektroSpec(0, 10, 0, 0).yColumns, QVector<int>{12});
  EXPECT_DOUBLE_EQ(rangeValue("abc"), 0.0);
  EXPECT_EQ(rangeValue("nan"), 0.0);
  EXPECT_EQ(rangeValue("inf"), 0.0);
}

TEST(PlotSpecs, FitkepResidualsMarkedRows) {
  // Records (I4,2X,F20.7,2F12.2,5X,A1,2F14.7,D20.10) under header B.
  const QStringList file = {
      "",
      "",
      " RESIDUALS IN RIGHT ASCENSION AND DECLINATION",
      " --------------------------------------------",
      "   #             TIME               RA        DE    MARK   RA*COS(DE)       DE   ",
      "                                  (\")         (\")",
      "",
      "   1        51544.5000000        0.25       -0.50          12.3456789    -5.4321000  0.1234567890D+01",
      "   2        51545.5000000       12.00        3.00     *    12.3456789    -5.4321000  0.1234567890D+01",
      "   3        51546.5000000       -1.00        2.00     C    12.3456789    -5.4321000  0.1234567890D+01",
      "   4        51547.5000000************        2.00          12.3456789    -5.4321000  0.1234567890D+01",
  };
  const t_plotSpec s = fitkepResidualSpec(false);
  EXPECT_EQ(s.xColumn, 2);
  EXPECT_EQ(s.xTitle, "Time (MJD; satellites: s since the first observation)");
  EXPECT_EQ(s.yColumns, (QVector<int>{3, 4}));
  EXPECT_EQ(s.curveNames, (QStringList{"RA", "DE"}));
  EXPECT_EQ(s.yTitle, "Arc Sec");
  EXPECT_EQ(s.style, styleSymbols);
  plotdata::t_columns c = columnsOf(file, s);
  ASSERT_EQ(c.count(), 2);  // rows 1 and 3 ('C' is plotted)
  EXPECT_DOUBLE_EQ(c.x[0], 51544.5);
  EXPECT_DOUBLE_EQ(c.y[0][0], 0.25);
  EXPECT_DOUBLE_EQ(c.y[1][0], -0.5);
  EXPECT_DOUBLE_EQ(c.x[1], 51546.5);
  EXPECT_TRUE(c.marked.isEmpty());
  const t_plotSpec all = fitkepResidualSpec(true);
  EXPECT_FALSE(all.dropMarked);
  const plotdata::t_columns every = columnsOf(file, all);
  EXPECT_EQ(every.count(), 4);
  // Only the '*' in the mark column marks a row: not 'C', not a blank mark (the observed
  // right ascension follows), not a residual too wide for its field.
  EXPECT_EQ(every.marked, (QVector<char>{0, 1, 0, 0}));
}

TEST(PlotSpecs, FitkepBValues) {
  // (//' TABLE OF B-VALUES'/' -----------------'/) then (1X,I4,F20.6,3D17.6).
  const QStringList file = {"", "", " TABLE OF B-VALUES", " -----------------", "", "",
                            "    1            1.100000     0.123456D+01    -0.500000D+00     0.000000D+00",
                            "    2            1.200000    -0.223456D+01     0.500000D+00     0.100000D-02"};
  EXPECT_EQ(fitkepBValueItems(), (QStringList{"B-Value", "Parameter", "Eccentricity"}));
  for (int item = 0; item < 3; ++item) {
    const t_plotSpec s = fitkepBValueSpec(item);
    EXPECT_EQ(s.xColumn, 2);
    EXPECT_EQ(s.yColumns, QVector<int>{item + 3});
    // Axis titles name the quantity and its unit.
    EXPECT_EQ(s.xTitle, "First topocentric distance (AU; satellites: km)");
    EXPECT_TRUE(s.yTitle.startsWith(fitkepBValueItems().at(item))) << s.yTitle.toStdString();
  }
  // The column holds log10 of the RMS (boundary-value orbits) or B in degrees (circular orbit).
  EXPECT_EQ(fitkepBValueSpec(0).yTitle, "B-Value: log10 RMS (arc sec) / B (deg)");
  EXPECT_EQ(fitkepBValueSpec(1).yTitle, "Parameter (AU; satellites: m)");
  EXPECT_EQ(fitkepBValueSpec(2).yTitle, "Eccentricity");
  const plotdata::t_columns c = columnsOf(file, fitkepBValueSpec(0));
  ASSERT_EQ(c.count(), 2);
  EXPECT_DOUBLE_EQ(c.x[1], 1.2);
  EXPECT_DOUBLE_EQ(c.y[0][1], -2.23456);
  EXPECT_DOUBLE_EQ(columnsOf(file, fitkepBValueSpec(2)).y[0][1], 0.001);
}

TEST(PlotSpecs, LowdynResidualLayouts) {
  // Position row (F20.7,F9.4,3F16.4,5X,3F16.4[,I5]); angle row (F14.6,I5,F12.2,F12.2,2X,A1).
  const QString position =
      "        0.0000000 123.4567          1.2500         -2.5000          0.7500              "
      "0.1000          0.2000          0.3000";
  const QString angle = "  51544.500000    1    0.25       -0.50   ";
  const QString angleMarked = "  51544.500000    1    9.25       -8.50  *";
  EXPECT_EQ(lowdynResidualLayout(position), lowdynPositions);
  // The satellite's number at the end of a row (I5), as written since; rows of several
  // satellites plot in one file.
  const QString withSatellite = position + "  205";
  EXPECT_EQ(lowdynResidualLayout(withSatellite), lowdynPositions);
  EXPECT_EQ(lowdynResidualLayout(angle), lowdynAngles);
  // A residual of half a circle (-648000") keeps its blanks before it.
  EXPECT_EQ(lowdynResidualLayout("  51544.500000    1  -648000.00   123456.78   "), lowdynAngles);
  EXPECT_EQ(lowdynResidualLayout(angleMarked), lowdynWrong);  // five fields
  EXPECT_EQ(lowdynResidualLayout("1 2 3 4 5"), lowdynWrong);
  EXPECT_EQ(lowdynResidualLayout(""), lowdynWrong);
  // Files: the layout of a first data line; a file without any data line (empty, or what a
  // run without residuals writes) has nothing to draw and is plotted to say so.
  EXPECT_EQ(lowdynResidualLayout(bytes({angle, position})), lowdynAngles);
  EXPECT_EQ(lowdynResidualLayout(bytes({" NO RESIDUALS IN THIS RUN"})), lowdynPositions);
  QByteArray nothing;
  QBuffer empty(&nothing);
  empty.open(QIODevice::ReadOnly);
  EXPECT_EQ(lowdynResidualLayout(empty), lowdynPositions);
  EXPECT_EQ(lowdynResidualLayout(bytes({"RESIDUALS", position})), lowdynWrong);
  // An element table holds seven values in every data line.
  EXPECT_TRUE(isLowdynElementTable(bytes({"# MJD A E I NODE PER SIGMA0", "1 2 3 4 5 6 7", "-8 2 3 4 5 6 7.5"})));
  EXPECT_TRUE(isLowdynElementTable(bytes({" NO ELEMENTS"})));
  EXPECT_FALSE(isLowdynElementTable(bytes({"1 2 3 4 5 6 7", " 12 JOBS 3 4", "1 2 3 4 5 6 7"})));

  const t_plotSpec p = lowdynResidualSpec(lowdynPositions);
  EXPECT_EQ(p.yColumns, (QVector<int>{6, 7, 8}));
  EXPECT_EQ(p.curveNames, (QStringList{"Radial", "Along Track", "Out of Plane"}));
  EXPECT_EQ(p.yTitle, "meters");
  EXPECT_EQ(p.xTitle, "Time (min since the first observation)");
  plotdata::t_columns c = columnsOf({position, withSatellite}, p);
  ASSERT_EQ(c.count(), 2);
  EXPECT_DOUBLE_EQ(c.y[2][0], 0.3);
  EXPECT_DOUBLE_EQ(c.y[2][1], 0.3);

  const t_plotSpec a = lowdynResidualSpec(lowdynAngles);
  EXPECT_EQ(a.yColumns, (QVector<int>{3, 4}));
  EXPECT_EQ(a.curveNames, (QStringList{"right ascension", "declination"}));
  EXPECT_EQ(a.yTitle, "arc sec");
  EXPECT_EQ(a.style, styleSymbols);
  c = columnsOf({angle, angleMarked}, a);
  ASSERT_EQ(c.count(), 1);  // the marked row is dropped
  EXPECT_DOUBLE_EQ(c.y[1][0], -0.5);
}

TEST(PlotSpecs, LowdynElementFile) {
  const QStringList file = {
      "# MEAN/OSCULATING ELEMENTS                                      14-DEC-26  10:00",
      "#     MJD              A            E            INCL         NODE           PER          SIGMA0",
      "# ***********************************************************************************************",
      "#        AREF=           0.00 + ",
      "  51544.5000000     7000000.00  0.001000000     98.000000     10.000000     90.000000     45.000000",
  };
  EXPECT_EQ(lowdynElementItems().size(), 6);
  const plotdata::t_columns c = columnsOf(file, lowdynElementSpec(5));
  ASSERT_EQ(c.count(), 1);
  EXPECT_DOUBLE_EQ(c.y[0][0], 45.0);
  EXPECT_EQ(lowdynElementSpec(5).yTitle, "Sigma 0");
  EXPECT_DOUBLE_EQ(columnsOf(file, lowdynElementSpec(0)).y[0][0], 7000000.0);
}

TEST(PlotSpecs, StepraAndSpinax) {
  EXPECT_EQ(stepraHillSpec().style, styleDots);
  EXPECT_EQ(stepraHillSpec().yColumns, QVector<int>{2});
  ASSERT_EQ(stepraElementItems().size(), 9);
  EXPECT_EQ(stepraElementSpec(6).yColumns, QVector<int>{8});
  const t_plotSpec rsw = stepraElementSpec(7);
  EXPECT_EQ(rsw.yColumns, (QVector<int>{9, 10, 11}));
  EXPECT_EQ(rsw.curveNames, (QStringList{"R", "S", "W"}));
  EXPECT_TRUE(rsw.yTitle.isEmpty());
  EXPECT_EQ(stepraElementSpec(8).yColumns, QVector<int>{12});
  EXPECT_EQ(stepraElementSpec(8).yTitle, "Step size");

  ASSERT_EQ(spinaxResidualItems().size(), 6);
  const t_plotSpec om = spinaxResidualSpec(0);
  EXPECT_EQ(om.xColumn, 2);
  EXPECT_EQ(om.yColumns, QVector<int>{3});
  EXPECT_EQ(om.xTitle, "Omega 1");
  EXPECT_EQ(om.yTitle, "Omega 2");
  for (int item = 1; item <= 5; ++item) {
    EXPECT_EQ(spinaxResidualSpec(item).xColumn, 1);
    EXPECT_EQ(spinaxResidualSpec(item).yColumns, QVector<int>{item + 3});
  }
  EXPECT_EQ(spinaxElementSpec(5).yTitle, "DLGT");
  EXPECT_EQ(spinaxElementSpec(5).yColumns, QVector<int>{7});
}

TEST(PlotSpecs, InvariantsAndDiffeq) {
  // INVARP record (F18.8,4D14.6,2D20.12).
  const QStringList file = {"# header", "        0.10000000  0.100000D+01 -0.200000D+01  0.300000D+01  0.400000D+01"
                                        "  0.500000000000D+01  0.600000000000D+01"};
  const QVector<t_plotSpec> specs = invariantsSpecs();
  ASSERT_EQ(specs.size(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(specs[i].xTitle, "Years");
    EXPECT_TRUE(specs[i].curveNames.isEmpty());
    const plotdata::t_columns c = columnsOf(file, specs[i]);
    ASSERT_EQ(c.count(), 1);
    EXPECT_DOUBLE_EQ(std::fabs(c.y[0][0]), i + 1.0);
  }
  // The Parts' names with their units: relative changes in 1e-9, the moment in solar masses AU^2.
  EXPECT_EQ(specs[0].yTitle, "Angular Momentum Vector (1): relative change (1e-9)");
  EXPECT_EQ(specs[3].yTitle, "Total Energy of System: relative change (1e-9)");
  EXPECT_EQ(specs[4].yTitle, QString::fromUtf8("Polar Momentum of Inertia (solar masses \xc2\xb7 AU\xc2\xb2)"));

  // RESULT record (F20.10,2D24.10).
  const t_plotSpec d = diffeqResultSpec();
  EXPECT_EQ(d.rightAxis, (QVector<char>{0, 1}));
  EXPECT_EQ(d.rightTitle, "Error");
  EXPECT_EQ(d.xTitle, "Time (the problem's argument, no unit)");
  EXPECT_EQ(d.curveNames, (QStringList{"value", "error"}));
  const plotdata::t_columns c =
      columnsOf({"        0.5000000000        0.4794255386D+00        0.1110223025D-15"}, d);
  EXPECT_DOUBLE_EQ(c.y[1][0], 0.1110223025e-15);
}

TEST(PlotSpecs, VarEqnGroupsAndExponents) {
  // VAREQN records (F20.8,6(I2,4D12.4)): the first line is skipped by the reader.
  QString second = QStringLiteral("          1.00000000");
  QString third = QStringLiteral("          2.00000000");
  for (int e = 1; e <= 6; ++e) {
    second += QString(" %1  0.3000D+01  0.4000D+01  0.0000D+00  0.1000D+01").arg(e);
    third += QString(" %1  0.3000D+01  0.4000D+01  0.0000D+00  0.2000D+01").arg(e);
  }
  const t_varEqn v = readVarEqn(bytes({"          0.00000000 1  0.1000D+01  0.0000D+00  0.0000D+00  0.0000D+00",
                                       second, third, ""}),
                                0, plotdata::t_drawable::linear());
  ASSERT_EQ(v.elements, (QVector<int>{1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(v.groups.size(), 6);
  EXPECT_EQ(v.facts.dataLines, 3);  // the empty line is a record too
  EXPECT_FALSE(v.backward);
  EXPECT_EQ(varEqnElementName(1), ": Semimajor Axis");
  EXPECT_EQ(varEqnElementName(6), ": Argument of Latitude");
  EXPECT_TRUE(varEqnElementName(7).isEmpty());
  EXPECT_TRUE(varEqnElementName(0).isEmpty());

  const plotdata::t_columns& c = v.groups[2];
  ASSERT_EQ(c.count(), 3);
  EXPECT_DOUBLE_EQ(c.x[0], 1.0);
  EXPECT_DOUBLE_EQ(c.y[0][0], 0.5 * std::log(25.0) + 1.0);
  EXPECT_DOUBLE_EQ(c.y[0][1], (0.5 * std::log(25.0) + 2.0) / 2.0);
  // The empty line: t = 0 gives exponent 0.
  EXPECT_DOUBLE_EQ(c.x[2], 0.0);
  EXPECT_DOUBLE_EQ(c.y[0][2], 0.0);

  // A file of one line, or a second line with fewer than two fields: no group to plot.
  EXPECT_TRUE(readVarEqn(bytes({"1 2 3"}), 0, plotdata::t_drawable::linear()).groups.isEmpty());
  EXPECT_TRUE(readVarEqn(bytes({"x", "5.0"}), 0, plotdata::t_drawable::linear()).groups.isEmpty());
  // A partial group: the element field exists, the rest read as 0.
  const t_varEqn partial = readVarEqn(bytes({"x", "2.0 3 1.0"}), 0, plotdata::t_drawable::linear());
  ASSERT_EQ(partial.elements, QVector<int>{3});
  EXPECT_DOUBLE_EQ(partial.groups[0].y[0][0], 0.0);  // (ln(1) + 0)/2
}

// A backward run writes negative times: its exponents are those of the span |t| it
// integrated, (ln|w| + s)/|t|, drawn against |t|, so that they have a place on logarithmic
// axes as a forward run's have. Components near 1e200 do not overflow.
TEST(PlotSpecs, VarEqnOfABackwardRun) {
  const t_varEqn v = readVarEqn(bytes({"         0.00000000 3  0.1000D+01  0.0000D+00  0.0000D+00  0.0000D+00",
                                       "        -1.00000000 3  0.3000D+01  0.4000D+01  0.0000D+00  0.5000D+00",
                                       "       -10.00000000 3  0.3000+200  0.4000+200  0.0000D+00  0.5000D+00"}),
                                0, plotdata::t_drawable::logScale(1e-100, 1e100));
  EXPECT_TRUE(v.backward);
  ASSERT_EQ(v.groups.size(), 1);
  const plotdata::t_columns& c = v.groups[0];
  ASSERT_EQ(c.count(), 2);
  EXPECT_EQ(c.leftOut(), 0);
  EXPECT_DOUBLE_EQ(c.x[0], 1.0);
  EXPECT_DOUBLE_EQ(c.y[0][0], std::log(5.0) + 0.5);
  EXPECT_DOUBLE_EQ(c.x[1], 10.0);
  EXPECT_NEAR(c.y[0][1], (std::log(5.0) + 199 * std::log(10.0) + 0.5) / 10.0, 1e-12);
  EXPECT_EQ(ljapunovExponent(-2.0, 3, 4, 0, 1), ljapunovExponent(2.0, 3, 4, 0, 1));
  EXPECT_EQ(varEqnXTitle(true), "Years before the start (backward run)");
  EXPECT_EQ(varEqnYTitle(true), "Ljapunov Exponent ln(z(t))/|t|\n(per year)");
  EXPECT_EQ(varEqnXTitle(false), "Years");
}

TEST(PlotSpecs, DiftrkRows) {
  const QStringList file = {
      "Orbit comparison",
      "|  #  |   MJD        | dt | X  Y  Z   |",
      "|    1 | 51544.5 | 0.0 | 1.0D+00 -2.0 3.5 | rest",
      "   |  2 |51545.5|x| 4 5 6|",
      "x |  3 | 51546.5 | 0.0 | 7 8 9 |",
      "|  4 | 51547.5 |",
      "|5 | 51548.5 | 0 | 1 2 3 |",
  };
  const plotdata::t_columns c = readComparison(bytes(file), 0, plotdata::t_drawable::linear());
  ASSERT_EQ(c.count(), 3);
  EXPECT_DOUBLE_EQ(c.x[0], 51544.5);
  EXPECT_DOUBLE_EQ(c.y[0][0], 1.0);
  EXPECT_DOUBLE_EQ(c.y[1][0], -2.0);
  EXPECT_DOUBLE_EQ(c.y[2][0], 3.5);
  EXPECT_DOUBLE_EQ(c.x[1], 51545.5);  // leading blank before the bar is stripped
  EXPECT_DOUBLE_EQ(c.y[2][1], 6.0);
  // A row with too few cells reads 0 for what it lacks.
  EXPECT_DOUBLE_EQ(c.x[2], 51547.5);
  EXPECT_DOUBLE_EQ(c.y[0][2], 0.0);
  const plotdata::t_columns none = readComparison(bytes({"no table"}), 0, plotdata::t_drawable::linear());
  EXPECT_EQ(none.count(), 0);
  EXPECT_EQ(none.textLines, QStringList{"no table"});
}
