// tl_plot_gallery: shows one graph window of a given kind on a small result table written in
// the layout of the program that produces it, for people to look at (tools/screenshots_product.sh).
//   tl_plot_gallery --list           names of the kinds, one a line
//   tl_plot_gallery DIR KIND [PT]    writes the table into DIR and shows the window titled KIND
//                                    (with the application font at PT points when given)
#include "directplots.h"
#include "graphwin.h"
#include "plotquantities.h"
#include "model/menuconf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

QString dir;

QString write(const QString& name, const QStringList& lines) {
  const QString path = dir + QLatin1Char('/') + name;
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    QTextStream out(&f);
    for (const QString& l : lines) out << l << '\n';
  }
  return path;
}

template <class... T>
QString fmt(const char* format, T... values) { return QString::asprintf(format, values...); }
QString dexp(QString text) { return text.replace(QLatin1Char('E'), QLatin1Char('D')); }

t_graphwin* fromFile(const QString& file, const t_plotSpec& spec) {
  return new t_graphwin(nullptr, file, QFileInfo(file).fileName(), spec);
}

// LOWDYN position residuals (F20.7,F9.4,3F16.4,5X,3F16.4).
t_graphwin* lowdynResiduals() {
  QStringList rows;
  for (int i = 0; i < 120; ++i) {
    const double t = i * 2.0, u = std::fmod(i * 24.0, 360.0);
    const double r = 0.4 * std::sin(t / 15), s = 1.2 * std::cos(t / 31) + 0.2 * std::sin(t), w = 0.3 * std::sin(t / 9);
    rows << fmt("%20.7f%9.4f%16.4f%16.4f%16.4f     %16.4f%16.4f%16.4f", t, u, r + s, s - w, w, r, s, w);
  }
  return fromFile(write("LOWDYN.RES", rows), plotquantities::lowdynResidualSpec(plotquantities::lowdynPositions));
}

// LOWDYN element file (F14.7,F15.2,F13.9,5F14.6) with its header.
t_graphwin* lowdynElements() {
  QStringList rows = {"# MEAN/OSCULATING ELEMENTS                                      14-DEC-26  10:00",
                      "#     MJD              A            E            INCL         NODE           PER          SIGMA0",
                      "# " + QString(95, '*'), "#        AREF=           0.00 + "};
  for (int i = 0; i < 200; ++i) {
    const double t = 51544.5 + i / 15.0;
    rows << fmt("%14.7f%15.2f%13.9f%14.6f%14.6f%14.6f%14.6f", t, 6878137.0 - 12.0 * i + 300 * std::sin(i / 3.0),
                0.001 + 1e-4 * std::sin(i / 7.0), 97.4, 10.0 + 0.98 * i / 15.0, 90.0 - 3.0 * i / 15.0, 45.0);
  }
  return fromFile(write("LOWDYN.ELE", rows), plotquantities::lowdynElementSpec(0));
}

// FITKEP residuals (I4,2X,F20.7,2F12.2,5X,A1,2F14.7,D20.10) under the file header; marked rows,
// left out, or with PLOTMARKED drawn apart.
t_graphwin* fitkepResidualTable(bool plotMarked) {
  QStringList rows = {"", "", " RESIDUALS IN RIGHT ASCENSION AND DECLINATION", " " + QString(44, '-'),
                      "   #             TIME               RA        DE    MARK   RA*COS(DE)       DE   ",
                      "                                  (\")         (\")", ""};
  for (int i = 1; i <= 40; ++i) {
    const char mark = i % 11 == 0 ? '*' : ' ';
    rows << fmt("%4d  %20.7f%12.2f%12.2f     %c%14.7f%14.7f", i, 55000.3 + i * 0.7, 0.8 * std::sin(i * 0.9),
                0.6 * std::cos(i * 1.3), mark, 123.4567, -12.3456) +
                dexp(fmt("%20.10E", 2.5));
  }
  return fromFile(write("FITKEP.RES", rows), plotquantities::fitkepResidualSpec(plotMarked));
}
t_graphwin* fitkepResiduals() { return fitkepResidualTable(false); }
t_graphwin* fitkepResidualsMarked() { return fitkepResidualTable(true); }

// FITKEP B-values (1X,I4,F20.6,3D17.6).
t_graphwin* fitkepBValues() {
  QStringList rows = {"", "", " TABLE OF B-VALUES", " -----------------", ""};
  for (int k = 1; k <= 60; ++k) {
    const double r = 1.0 + k * 0.05;
    rows << " " + fmt("%4d%20.6f", k, r) + dexp(fmt("%17.6E%17.6E%17.6E", std::sin(3 * r) / r, r * 0.1, 0.0));
  }
  return fromFile(write("FITKEP.TAB", rows), plotquantities::fitkepBValueSpec(0));
}

// NBODIX osculating elements (F20.8,2F15.11,4F17.6,4D18.10): the orbital pole.
t_graphwin* nbodixPole() {
  QStringList rows = {"# OSCULATING ELEMENTS                                           14-DEC-26  10:00",
                      "# " + QString(78, '*'), "#           TIME             A              E"};
  for (int i = 0; i < 300; ++i) {
    const double y = i * 10.0, a = 0.0228 * std::cos(y / 500.0), b = 0.0228 * std::sin(y / 500.0);
    rows << fmt("%20.8f%15.11f%15.11f%17.6f%17.6f%17.6f%17.6f", y, 5.2026, 0.0484, 1.3, 100.5, 14.7, 0.1) +
                dexp(fmt("%18.10E%18.10E%18.10E%18.10E", a, b, 0.048 * std::cos(y / 300), 0.048 * std::sin(y / 300)));
  }
  return fromFile(write("JUPITER.ELE", rows), plotquantities::nbodixSpec(6));
}

// SPEKTRO: frequency, period and two series; period range 10 to 100.
t_graphwin* spektroPeriod() {
  QStringList rows;
  for (int i = 1; i <= 200; ++i) {
    const double f = i * 0.0005, p = 1.0 / f;
    rows << fmt("%12.6f %12.4f %12.6f %12.6f", f, p, std::exp(-std::pow((p - 40.0) / 6.0, 2)), 0.2);
  }
  return fromFile(write("SPEKTRO.OUT", rows), plotquantities::spektroSpec(1, 1, 10, 100));
}

t_graphwin* stepraHill() {
  QStringList rows;
  for (int i = 0; i < 2000; ++i) {
    const double x = -1.5 + 3.0 * i / 2000.0;
    rows << fmt("%14.6f %14.6f", x, std::sqrt(std::fabs(1.0 - x * x / 2.25)) * ((i % 2) ? 1 : -1));
  }
  return fromFile(write("HILL.OUT", rows), plotquantities::stepraHillSpec());
}

t_graphwin* stepraRsw() {
  QStringList rows;
  for (int i = 0; i < 150; ++i) {
    const double t = i * 0.1;
    rows << fmt("%10.4f 1 2 3 4 5 6 7 %12.6f %12.6f %12.6f 60", t, std::sin(t), 0.5 * std::cos(t), 0.2 * t);
  }
  return fromFile(write("STEPRA.ELE", rows), plotquantities::stepraElementSpec(7));
}

t_graphwin* spinaxOmega() {
  QStringList rows;
  for (int i = 0; i < 365; ++i) {
    const double t = i / 365.0 * 2 * M_PI;
    rows << fmt("%10.3f %12.6f %12.6f 0 0 0 0 0", 51544.0 + i, 0.1 * std::cos(t) + 0.02 * std::cos(2.3 * t),
                0.1 * std::sin(t) + 0.02 * std::sin(2.3 * t));
  }
  return fromFile(write("SPINAX.RES", rows), plotquantities::spinaxResidualSpec(0));
}

// NBODIX invariants (F18.8,4D14.6,2D20.12): total energy.
t_graphwin* invariants() {
  QStringList rows;
  for (int i = 1; i <= 400; ++i) {
    const double y = i * 2.5;
    rows << fmt("%18.8f", y) +
                dexp(fmt("%14.6E%14.6E%14.6E%14.6E%20.12E%20.12E", 1e-3 * std::sin(y / 40), 2e-3 * std::cos(y / 50),
                         1e-4 * y, 0.02 * std::sin(y / 70) + 1e-4 * y, 4.7, 10.0));
  }
  return fromFile(write("INVARP", rows), plotquantities::invariantsSpecs()[3]);
}

// NBODIX variational equations (F20.8,6(I2,4D12.4)) over YEARS (negative: a backward run):
// Ljapunov exponent of the semimajor axis, negative over the first epochs (the vector shrinks
// first), which the plot leaves out and names.
t_graphwin* varEqnOver(double years) {
  QStringList fileLines;
  for (int i = 0; i <= 300; ++i) {
    const double y = i * years / 300;
    QString line = fmt("%20.8f", y);
    for (int e = 1; e <= 6; ++e)
      line += dexp(fmt("%2d%12.4E%12.4E%12.4E%12.4E", e, 0.3, 0.4, 0.1,
                       i == 0 ? 0.0 : std::log(std::fabs(y) / 40.0) * (1.0 + 0.1 * e)));
    fileLines << line;
  }
  QFile in(write(years < 0 ? "VAREQN_BACK" : "VAREQN", fileLines));
  in.open(QIODevice::ReadOnly);
  plotquantities::t_varEqn v = plotquantities::readVarEqn(in, 10000, t_graphwin::drawable(true));
  return varEqnWindow(nullptr, in.fileName(), v, 0);
}
t_graphwin* varEqn() { return varEqnOver(1500); }
t_graphwin* varEqnBackward() { return varEqnOver(-1500); }

// DIFFEQ result (F20.10,2D24.10): value on the left, error on the right axis.
t_graphwin* diffeqResult() {
  QStringList rows;
  for (int k = 0; k < 101; ++k) {
    const double t = k * 0.1;
    rows << fmt("%20.10f", t) + dexp(fmt("%24.10E%24.10E", std::sin(t), 1e-11 * std::sin(7 * t) * t));
  }
  return fromFile(write("DIFFEQ.RES", rows), plotquantities::diffeqResultSpec());
}

// DIFTRK comparison rows.
t_graphwin* diftrk() {
  QStringList lines = {" ORBIT COMPARISON", "|   #  |   MJD       |  dt  |   dX       dY       dZ   |"};
  for (int i = 1; i <= 48; ++i)
    lines << fmt("| %4d | %11.5f | %4.1f | %8.3f %8.3f %8.3f |", i, 55000.0 + i / 24.0, 0.0, 0.05 * std::sin(i / 4.0),
                 0.08 * std::cos(i / 5.0), 0.02 * std::sin(i / 2.0));
  QFile in(write("DIFTRK.OUT", lines));
  in.open(QIODevice::ReadOnly);
  return comparisonWindow(nullptr, in.fileName(), plotquantities::readComparison(in, 10000, t_graphwin::drawable(false)));
}

// DIFFEQ with POINTS_TABULAR 1: one record, drawn as a point on each axis.
t_graphwin* oneRecord() {
  return fromFile(write("ONE.RES", {fmt("%20.10f", 0.5) + dexp(fmt("%24.10E%24.10E", 0.4794255386, 1.1e-16))}),
                  plotquantities::diffeqResultSpec());
}

// NBODIX element file of a body with NREV_ -1: no records, its one line quoted.
t_graphwin* noRecords() {
  return fromFile(write("VENUS.ELE", {" NO ELEMENTS WRITTEN IN THIS RUN (NREV_VENUS -1)"}), plotquantities::nbodixSpec(0));
}

// A residual file left empty by a failed run.
t_graphwin* emptyFile() {
  return fromFile(write("EMPTY.RES", {}),
                  plotquantities::lowdynResidualSpec(plotquantities::lowdynPositions));
}

// Values that are no number, or beyond the axis, among ordinary ones.
t_graphwin* notANumber() {
  QStringList rows;
  for (int i = 0; i < 60; ++i) {
    const double t = i * 0.5;
    QString value = fmt("%24.10E", std::sin(t / 3));
    if (i == 10 || i == 11) value = "                     NaN";
    if (i == 20) value = "                Infinity";
    if (i == 30) value = "  1.7000000000E+308";
    if (i == 40) value = " -1.7000000000E+308";
    rows << fmt("%20.10f", t) + dexp(value) + dexp(fmt("%24.10E", 1e-11 * t));
  }
  return fromFile(write("DIFFEQ.RES", rows), plotquantities::diffeqResultSpec());
}

// Two million noisy residual rows under the default PLOT_MAXPOINTS, with one spike.
t_graphwin* thinned() {
  const QString path = dir + QStringLiteral("/BIG.RES");
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    unsigned state = 1;
    QByteArray block;
    for (int i = 0; i < 2000000; ++i) {
      state = state * 1103515245u + 12345u;
      const double noise = ((state >> 8) % 20001) / 10000.0 - 1.0;
      const double t = i * 0.01;
      block += fmt("%20.7f%9.4f%16.4f%16.4f%16.4f     %16.4f%16.4f%16.4f\n", t, 0.0, 0.0, 0.0, 0.0,
                   0.3 * std::sin(t / 500) + 0.05 * noise + (i == 1234567 ? 2.0 : 0.0), 0.1 * noise, -0.2 + 0.02 * noise)
                   .toLatin1();
      if (block.size() > (1 << 20)) {
        f.write(block);
        block.clear();
      }
    }
    f.write(block);
  }
  f.close();
  return fromFile(path, plotquantities::lowdynResidualSpec(plotquantities::lowdynPositions));
}

const std::map<QString, std::function<t_graphwin*()>>& kinds() {
  static const std::map<QString, std::function<t_graphwin*()>> k = {
      {"lowdyn-residuals", lowdynResiduals}, {"lowdyn-elements", lowdynElements},
      {"fitkep-residuals", fitkepResiduals}, {"fitkep-residuals-marked", fitkepResidualsMarked},
      {"fitkep-bvalues", fitkepBValues},
      {"nbodix-pole", nbodixPole},           {"spektro-period", spektroPeriod},
      {"stepra-hill", stepraHill},           {"stepra-rsw", stepraRsw},
      {"spinax-omega", spinaxOmega},         {"nbodix-invariants", invariants},
      {"nbodix-vareqn", varEqn},             {"diffeq-result", diffeqResult},
      {"diftrk-comparison", diftrk},         {"nbodix-vareqn-backward", varEqnBackward},
      {"one-record", oneRecord},             {"no-records", noRecords},
      {"empty-file", emptyFile},             {"not-a-number", notANumber},
      {"thinned-2m", thinned}};
  return k;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() == 2 && args[1] == "--list") {
    for (const auto& k : kinds()) std::printf("%s\n", qPrintable(k.first));
    return 0;
  }
  if ((args.size() != 3 && args.size() != 4) || kinds().count(args[2]) == 0) {
    std::fprintf(stderr, "usage: tl_plot_gallery --list | tl_plot_gallery DIR KIND [POINTS]\n");
    return 2;
  }
  if (args.size() == 4) {
    QFont font = QApplication::font();
    font.setPointSize(args[3].toInt());
    QApplication::setFont(font);
  }
  dir = args[1];
  QDir().mkpath(dir);
  menuConf().setConsoleMode(true);  // a message goes to the terminal, not into a box
  t_graphwin* w = kinds().at(args[2])();
  if (!w->buildPlot()) return 1;
  // The kind first, by which the screenshot script finds the window, then the window's own
  // caption (the file with its folder).
  w->setWindowTitle(args[2] + " | " + w->windowTitle());
  w->setModal(false);
  w->show();
  return app.exec();
}
