// Plot dialogs with a menu configuration: remembered files and settings, enabling of the rows,
// file selection, the plotted columns, and the messages for wrong files.
#include "dlgimpl.h"
#include "layoutcheck.h"
#include "productfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <qwt_plot_curve.h>

#include <functional>
#include <memory>
#include <vector>

using namespace producttest;

namespace {

const QString kPositionRow1 =
    "        0.0000000 123.4567          1.2500         -2.5000          0.7500              "
    "0.1000          0.2000          0.3000";
const QString kPositionRow2 =
    "       10.0000000 124.4567          1.2500         -2.5000          0.7500              "
    "0.4000          0.5000          0.6000";

class PlotDialogs : public ProductTest {
protected:
  // Every remembered-file keyword of the dialogs, empty.
  static QString allRemembered() {
    QString s;
    for (const char* name : {"NBODIX_OLDPLOTFILE", "FITKEP_OLDPLOTFILE_RES", "FITKEP_OLDPLOTFILE_BVAL",
                             "LOWDYN_OLDPLOTFILE_RES", "LOWDYN_OLDPLOTFILE_ELE", "STEPRA_OLDPLOTFILE_HILL",
                             "STEPRA_OLDPLOTFILE_ELE", "SPINAX_OLDPLOTFILE_RES", "SPINAX_OLDPLOTFILE_ELE"})
      s += block(QString::fromLatin1(name), {""});
    return s;
  }
  // Sets the time of the last change of the file RELATIVE to SECONDS from now.
  void setModified(const QString& relative, int seconds) const {
    QFile f(path(relative));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
  }
  QString lowdynMenu(const QString& res = "LOWDYN.RES", const QString& ele = "") {
    return block("PTH_LOWDYN_OUT", {"${TL}/OUT"}) + block("PTH_LOWDYN_ORB", {"${TL}/ORB/"}) +
           block("LOWDYN_OLDPLOTFILE_RES", {res}) + block("LOWDYN_OLDPLOTFILE_ELE", {ele});
  }
};

}  // namespace

TEST_F(PlotDialogs, LowdynRestoresPlotsAndRemembersResiduals) {
  ASSERT_EQ(readMenu(lowdynMenu()), 0);
  putLines("OUT/LOWDYN.RES", {kPositionRow1, kPositionRow2});
  putLines("ORB/OTHER.RES", {kPositionRow2});
  t_dlgLowdynImpl dlg;
  EXPECT_EQ(dlg.resLineEdit->text(), path("OUT/LOWDYN.RES"));
  EXPECT_TRUE(dlg.eleLineEdit->text().isEmpty());  // remembered value empty
  EXPECT_EQ(dlg.eleComboBox->count(), 6);
  EXPECT_TRUE(dlg.resLineEdit->isEnabled());
  EXPECT_FALSE(dlg.eleLineEdit->isEnabled());
  EXPECT_FALSE(dlg.eleSelectButton->isEnabled());
  EXPECT_FALSE(dlg.eleComboBox->isEnabled());

  t_windowWatch watch;
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 1);
  const t_shown& s = watch.shown[0];
  EXPECT_EQ(s.title, "LOWDYN.RES");
  EXPECT_EQ(s.names, (QStringList{"Radial", "Along Track", "Out of Plane"}));
  EXPECT_EQ(s.yTitle, "meters");
  EXPECT_EQ(s.xTitle, "Time (min since the first observation)");
  EXPECT_EQ(s.style, QwtPlotCurve::NoCurve);
  ASSERT_EQ(s.curves[2].size(), 2);
  EXPECT_EQ(s.curves[2][1], QPointF(10.0, 0.6));
  EXPECT_TRUE(ui.messages.isEmpty());

  // Another file in another directory: it is remembered with its folder, and the menu file
  // is saved; the dialog offers that file next time, not a file of its name in the start
  // directory (OUT/OTHER.RES exists too, and is another).
  putLines("OUT/OTHER.RES", {kPositionRow1});
  dlg.resLineEdit->setText(path("ORB/OTHER.RES"));
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 2);
  EXPECT_EQ(watch.shown[1].title, "OTHER.RES");
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "LOWDYN_OLDPLOTFILE_RES"), "${TL}/ORB/OTHER.RES");
  EXPECT_TRUE(ui.messages.isEmpty());
  EXPECT_FALSE(menuConf().silentMode());
  EXPECT_EQ(t_dlgLowdynImpl().resLineEdit->text(), path("ORB/OTHER.RES"));

  // A file outside the root, with its whole path (as /tmp/x/one.RES).
  QTemporaryDir elsewhere;
  const QString outside = elsewhere.filePath("one.RES");
  QFile::copy(path("ORB/OTHER.RES"), outside);
  dlg.resLineEdit->setText(outside);
  dlg.plotButton->click();
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "LOWDYN_OLDPLOTFILE_RES"), outside);
  EXPECT_EQ(t_dlgLowdynImpl().resLineEdit->text(), outside);

  // A file of the start directory is remembered by its name, as the menu files always held it.
  dlg.resLineEdit->setText(path("OUT/OTHER.RES"));
  dlg.plotButton->click();
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "LOWDYN_OLDPLOTFILE_RES"), "OTHER.RES");
  EXPECT_EQ(t_dlgLowdynImpl().resLineEdit->text(), path("OUT/OTHER.RES"));
}

TEST_F(PlotDialogs, LowdynAnglesAndElements) {
  ASSERT_EQ(readMenu(lowdynMenu("ANG.RES", "LOWDYN.ELE")), 0);
  putLines("OUT/ANG.RES", {"  51544.500000    1    0.25       -0.50   ", "  51544.600000    2    9.25       -8.50  *",
                           "  51544.700000    3    1.25       -1.50   "});
  putLines("ORB/LOWDYN.ELE",
           {"# MEAN/OSCULATING ELEMENTS                                      14-DEC-26  10:00",
            "#     MJD              A            E            INCL         NODE           PER          SIGMA0",
            "#        AREF=           0.00 + ",
            "  51544.5000000     7000000.00  0.001000000     98.000000     10.000000     90.000000     45.000000",
            "  51545.5000000     7000100.00  0.001100000     98.100000     10.100000     90.100000     46.000000"});
  t_dlgLowdynImpl dlg;
  t_windowWatch watch;
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_EQ(watch.shown[0].names, (QStringList{"right ascension", "declination"}));
  EXPECT_EQ(watch.shown[0].yTitle, "arc sec");
  EXPECT_EQ(watch.shown[0].points, 2);  // the marked row is dropped

  dlg.eleRadioButton->click();
  EXPECT_FALSE(dlg.resLineEdit->isEnabled());
  EXPECT_FALSE(dlg.resSelectButton->isEnabled());
  EXPECT_TRUE(dlg.eleLineEdit->isEnabled());
  EXPECT_TRUE(dlg.eleComboBox->isEnabled());
  EXPECT_EQ(dlg.eleLineEdit->text(), path("ORB/LOWDYN.ELE"));
  dlg.eleComboBox->setCurrentIndex(5);
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 2);
  EXPECT_EQ(watch.shown[1].yTitle, "Sigma 0");
  EXPECT_EQ(watch.shown[1].style, QwtPlotCurve::Lines);
  EXPECT_EQ(watch.shown[1].curves[0], (QVector<QPointF>{{51544.5, 45.0}, {51545.5, 46.0}}));
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "LOWDYN_OLDPLOTFILE_ELE"), "LOWDYN.ELE");
}

TEST_F(PlotDialogs, LowdynWrongFiles) {
  ASSERT_EQ(readMenu(lowdynMenu("FIVE.RES")), 0);
  putLines("OUT/FIVE.RES", {"  51544.500000    1    9.25       -8.50  *", kPositionRow1});
  putLines("OUT/EMPTY.RES", {});
  t_dlgLowdynImpl dlg;
  t_windowWatch watch;
  dlg.plotButton->click();
  EXPECT_EQ(ui.messages, QStringList{"Wrong format of file " + path("OUT/FIVE.RES")});
  ui.clear();
  dlg.resLineEdit->setText(path("OUT/NONE.RES"));
  dlg.plotButton->click();
  EXPECT_EQ(ui.messages, QStringList{"Cannot open file " + path("OUT/NONE.RES")});
  EXPECT_TRUE(watch.shown.isEmpty());
  // A refused file is never remembered, and the remembered FIVE.RES was forgotten when it was
  // refused: the dialog does not start with a file it refused.
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "LOWDYN_OLDPLOTFILE_RES"), "");
  EXPECT_TRUE(t_dlgLowdynImpl().resLineEdit->text().isEmpty());

  // An element file that cannot be read: the graph window's message, no window.
  dlg.eleRadioButton->click();
  dlg.eleLineEdit->setText(path("ORB/NONE.ELE"));
  ui.clear();
  dlg.plotButton->click();
  EXPECT_EQ(ui.messages, QStringList{"Cannot open file " + path("ORB/NONE.ELE")});
  EXPECT_TRUE(watch.shown.isEmpty());

  // A text file that is no element table (the program output, a residual file) is named, not
  // drawn; an element file that holds only its header is drawn empty.
  putLines("OUT/LOWDYN.OUT", {" LOWDYN  14-DEC-26", " 1 ITERATION", "  2  RMS =    0.077 M",
                              "  51544.5000000     7000000.00  0.001000000     98.000000"});
  putLines("ORB/HEADER.ELE", {"# MEAN/OSCULATING ELEMENTS", "#        AREF=           0.00 + "});
  for (const char* file : {"OUT/LOWDYN.OUT", "OUT/FIVE.RES"}) {
    dlg.eleLineEdit->setText(path(file));
    ui.clear();
    dlg.plotButton->click();
    EXPECT_EQ(ui.messages, QStringList{"Wrong format of file " + path(file)});
  }
  EXPECT_TRUE(watch.shown.isEmpty());
  dlg.eleLineEdit->setText(path("ORB/HEADER.ELE"));
  ui.clear();
  dlg.plotButton->click();
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_EQ(watch.shown[0].points, 0);
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "LOWDYN_OLDPLOTFILE_ELE"), "HEADER.ELE");
}

// A residual file without records is plotted, and the window says why it is empty: an empty
// file (left by a run that failed) is named empty, the file of a run without residuals quotes
// its line; neither is a "Wrong format of file ".
TEST_F(PlotDialogs, LowdynFilesWithoutRecordsSaySo) {
  ASSERT_EQ(readMenu(lowdynMenu("")), 0);
  putLines("OUT/EMPTY.RES", {});
  QFile::resize(path("OUT/EMPTY.RES"), 0);
  putLines("OUT/NONE.RES", {" NO RESIDUALS IN THIS RUN"});
  t_dlgLowdynImpl dlg;
  QStringList notes;
  t_windowWatch watch;
  watch.inspect = [&notes](t_graphwin* g) { notes << g->notes().join('|'); };
  for (const char* file : {"OUT/EMPTY.RES", "OUT/NONE.RES"}) {
    dlg.resLineEdit->setText(path(file));
    dlg.plotButton->click();
  }
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join('|').toStdString();
  ASSERT_EQ(watch.shown.size(), 2);
  EXPECT_EQ(watch.shown[0].points, 0);
  EXPECT_EQ(notes, (QStringList{"Empty file: it holds not a single byte, so there is nothing to draw",
                                "No records: the file holds no line of numbers, only|\"NO RESIDUALS IN THIS RUN\""}));
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "LOWDYN_OLDPLOTFILE_RES"), "NONE.RES");
}

// The file rows of every dialog start with the last file that could be plotted, never with one
// that was refused: a file that cannot be read is not remembered, and a remembered file that
// has become unreadable is forgotten when it is refused.
TEST_F(PlotDialogs, ARefusedFileIsNotOfferedAgain) {
  ASSERT_EQ(readMenu(lowdynMenu("") + block("PTH_FITKEP_ORB", {"${TL}/ORB/"}) + block("FITKEP_OLDPLOTFILE_RES", {""}) +
                     block("FITKEP_OLDPLOTFILE_BVAL", {""})),
            0);
  putLines("OUT/GOOD.RES", {kPositionRow1, kPositionRow2});
  putLines("OUT/FIVE.RES", {"  51544.500000    1    9.25       -8.50  *", kPositionRow1});
  putLines("ORB/GOOD.RES", {"  1 51544.5  0.5  0.25", "  2 51545.5  0.25  0.5"});
  t_windowWatch watch;
  {
    t_dlgLowdynImpl dlg;
    dlg.resLineEdit->setText(path("OUT/GOOD.RES"));
    dlg.plotButton->click();
    dlg.resLineEdit->setText(path("OUT/FIVE.RES"));
    dlg.plotButton->click();
    dlg.resLineEdit->setText(path("OUT/NONE.RES"));
    dlg.plotButton->click();
  }
  EXPECT_EQ(watch.shown.size(), 1);
  EXPECT_EQ(t_dlgLowdynImpl().resLineEdit->text(), path("OUT/GOOD.RES"));
  {
    t_dlgFitkepImpl dlg;
    dlg.resLineEdit->setText(path("ORB/GOOD.RES"));
    dlg.plotButton->click();
    ASSERT_EQ(watch.shown.size(), 2);
    dlg.resLineEdit->setText(path("ORB/NONE.RES"));
    ui.clear();
    dlg.plotButton->click();
    EXPECT_EQ(ui.messages, QStringList{"Cannot open file " + path("ORB/NONE.RES")});
  }
  EXPECT_EQ(t_dlgFitkepImpl().resLineEdit->text(), path("ORB/GOOD.RES"));
  // The remembered file itself becomes unreadable: refused once, it is no longer offered.
  ASSERT_TRUE(QFile::remove(path("ORB/GOOD.RES")));
  {
    t_dlgFitkepImpl dlg;
    EXPECT_EQ(dlg.resLineEdit->text(), path("ORB/GOOD.RES"));
    dlg.plotButton->click();
  }
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "FITKEP_OLDPLOTFILE_RES"), "");
  EXPECT_TRUE(t_dlgFitkepImpl().resLineEdit->text().isEmpty());
}

TEST_F(PlotDialogs, MissingRememberedKeywordIsReported) {
  ASSERT_EQ(readMenu(block("PTH_NBODIX_ORB", {"${TL}/ORB/"})), 0);
  putLines("ORB/JUPITER.ELE", {"# header", "          0.00000000  5.20336301000  0.04839266000 1 2 3 4 0.1 0.2 0.3 0.4",
                               "          1.00000000  5.20336301000  0.04839266000 1 2 3 4 0.5 0.6 0.7 0.8"});
  t_dlgNbodixImpl dlg;
  EXPECT_EQ(ui.messages, QStringList{"Cannot find the keyword NBODIX_OLDPLOTFILE"});
  EXPECT_TRUE(dlg.lineEdit->text().isEmpty());
  ASSERT_EQ(dlg.elementSel->count(), 8);
  ui.clear();
  dlg.lineEdit->setText(path("ORB/JUPITER.ELE"));
  dlg.elementSel->setCurrentIndex(6);  // Orbital Pole
  t_windowWatch watch;
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 1);
  EXPECT_EQ(watch.shown[0].title, "JUPITER.ELE");
  EXPECT_EQ(watch.shown[0].xTitle, "X");
  EXPECT_EQ(watch.shown[0].yTitle, "Y");
  EXPECT_EQ(watch.shown[0].curves[0], (QVector<QPointF>{{0.1, 0.2}, {0.5, 0.6}}));
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PlotDialogs, SpektroRestoresAndSavesEveryMenuFile) {
  // The settings live in two menu files; an out-of-range argument falls back to "Frequency".
  ASSERT_EQ(readMenu(block("PTH_SPEKTRO", {"${TL}/SPEK/"}) + block("SPEKTRO_OLDPLOTFILE", {"SER.TXT"}) +
                         block("SPEKTRO_OLDARG", {"7"}) + block("SPEKTRO_OLDSERIE", {"3"}),
                     block("SPEKTRO_OLDFREQMIN", {"0.1"}) + block("SPEKTRO_OLDFREQMAX", {"0.2"}) +
                         block("SPEKTRO_OLDPERMIN", {"10"}) + block("SPEKTRO_OLDPERMAX", {"100"})),
            0);
  putLines("SPEK/SER.TXT", {"# f p s1 s2 s3", "0.5 2 1 1 11", "0.1 10 1 1 12", "0.05 20 1 1 13", "0.001 1000 1 1 14"});
  t_dlgSpekImpl dlg;
  EXPECT_TRUE(ui.messages.isEmpty());
  EXPECT_EQ(dlg.lineEdit->text(), path("SPEK/SER.TXT"));
  EXPECT_EQ(dlg.argumentSel->currentIndex(), 0);
  EXPECT_EQ(dlg.seriesSpinBox->value(), 3);
  EXPECT_EQ(dlg.freqRangeLow->text(), "0.1");
  EXPECT_EQ(dlg.perRangeHigh->text(), "100");
  EXPECT_TRUE(dlg.freqRangeLow->isEnabled());
  EXPECT_FALSE(dlg.perRangeLow->isEnabled());

  dlg.argumentSel->setCurrentIndex(1);
  dlg.argumentSel->activated(1);
  EXPECT_FALSE(dlg.freqRangeHigh->isEnabled());
  EXPECT_TRUE(dlg.perRangeHigh->isEnabled());
  dlg.perRangeLow->setText("5");
  t_windowWatch watch;
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 1);
  // Period 10 and 20 lie within 5..100: column 5 against column 2.
  EXPECT_EQ(watch.shown[0].curves[0], (QVector<QPointF>{{10, 12}, {20, 13}}));
  EXPECT_TRUE(watch.shown[0].xTitle.isEmpty());
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "SPEKTRO_OLDARG"), "1");
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "SPEKTRO_OLDSERIE"), "3");
  EXPECT_EQ(valueOnDisk("INP/TL_VAR.INP", "SPEKTRO_OLDPERMIN"), "5");
  EXPECT_EQ(valueOnDisk("INP/TL_VAR.INP", "SPEKTRO_OLDFREQMAX"), "0.2");

  // Only the lower limit: no row lies between 10 and 0, an empty plot is shown.
  dlg.perRangeLow->setText("10");
  dlg.perRangeHigh->clear();
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 2);
  EXPECT_EQ(watch.shown[1].points, 0);
  EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(PlotDialogs, SpektroWithoutKeywordsIsSilent) {
  ASSERT_EQ(readMenu(QString()), 0);
  t_dlgSpekImpl dlg;
  EXPECT_TRUE(ui.messages.isEmpty());
  EXPECT_FALSE(menuConf().silentMode());
  EXPECT_EQ(dlg.seriesSpinBox->value(), 1);
  EXPECT_EQ(dlg.argumentSel->currentIndex(), 0);
  EXPECT_TRUE(dlg.freqRangeLow->text().isEmpty());
}

TEST_F(PlotDialogs, FitkepMarkedRows) {
  ASSERT_EQ(readMenu(block("PTH_FITKEP_ORB", {"${TL}/ORB/"}) + block("FITKEP_OLDPLOTFILE_RES", {"FIT.RES"}) +
                     block("FITKEP_OLDPLOTFILE_BVAL", {"FIT.TAB"})),
            0);
  putLines("ORB/FIT.RES",
           {"", "", " RESIDUALS IN RIGHT ASCENSION AND DECLINATION",
            "   1        51544.5000000        0.25       -0.50          12.3456789    -5.4321000  0.1234567890D+01",
            "   2        51545.5000000       12.00        3.00     *    12.3456789    -5.4321000  0.1234567890D+01",
            "   3        51546.5000000       -1.00        2.00     C    12.3456789    -5.4321000  0.1234567890D+01"});
  putLines("ORB/FIT.TAB", {"", "", " TABLE OF B-VALUES", " -----------------", "",
                           "    1            1.100000     0.123456D+01    -0.500000D+00     0.000000D+00"});
  t_dlgFitkepImpl dlg;
  EXPECT_EQ(dlg.bValLineEdit->text(), path("ORB/FIT.TAB"));
  EXPECT_TRUE(dlg.resCheckBox->isEnabled());
  EXPECT_FALSE(dlg.bValComboBox->isEnabled());
  t_windowWatch watch;
  dlg.plotButton->click();
  dlg.resCheckBox->setChecked(true);
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 2);
  EXPECT_EQ(watch.shown[0].points, 2);
  EXPECT_EQ(watch.shown[1].points, 3);
  EXPECT_EQ(watch.shown[0].names, (QStringList{"RA", "DE"}));
  EXPECT_EQ(watch.shown[0].yTitle, "Arc Sec");

  dlg.bValRadioButton->click();
  EXPECT_FALSE(dlg.resCheckBox->isEnabled());
  dlg.bValComboBox->setCurrentIndex(1);
  dlg.plotButton->click();
  ASSERT_EQ(watch.shown.size(), 3);
  EXPECT_EQ(watch.shown[2].curves[0], (QVector<QPointF>{{1.1, -0.5}}));
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "FITKEP_OLDPLOTFILE_BVAL"), "FIT.TAB");
}

TEST_F(PlotDialogs, StepraAndSpinaxColumns) {
  ASSERT_EQ(readMenu(block("PTH_STEPRA_OUT", {"${TL}/OUT/"}) + block("PTH_STEPRA_ORB", {"${TL}/ORB/"}) +
                     block("STEPRA_OLDPLOTFILE_HILL", {"HILL.OUT"}) + block("STEPRA_OLDPLOTFILE_ELE", {"ST.ELE"}) +
                     block("PTH_SPINAX", {"${TL}/SPX/"}) + block("SPINAX_OLDPLOTFILE_RES", {"SP.RES"}) +
                     block("SPINAX_OLDPLOTFILE_ELE", {"SP.ELE"})),
            0);
  putLines("ORB/ST.ELE", {"1 2 3 4 5 6 7 8 9 10 11 12"});
  putLines("SPX/SP.RES", {"1 2 3 4 5 6 7 8"});
  putLines("OUT/HILL.OUT", {"1 2", "2 3"});
  t_windowWatch watch;
  {
    t_dlgStepraImpl dlg;
    EXPECT_EQ(dlg.hillLineEdit->text(), path("OUT/HILL.OUT"));
    dlg.plotButton->click();
    dlg.eleRadioButton->click();
    dlg.eleComboBox->setCurrentIndex(7);
    dlg.plotButton->click();
  }
  ASSERT_EQ(watch.shown.size(), 2);
  EXPECT_EQ(watch.shown[0].style, QwtPlotCurve::Dots);
  EXPECT_EQ(watch.shown[1].names, (QStringList{"R", "S", "W"}));
  EXPECT_EQ(watch.shown[1].curves[2], (QVector<QPointF>{{1, 11}}));
  {
    t_dlgSpinaxImpl dlg;
    ASSERT_EQ(dlg.resComboBox->count(), 6);
    dlg.plotButton->click();  // Omega1 x Omega2
    dlg.resComboBox->setCurrentIndex(5);
    dlg.plotButton->click();
  }
  ASSERT_EQ(watch.shown.size(), 4);
  EXPECT_EQ(watch.shown[2].curves[0], (QVector<QPointF>{{2, 3}}));
  EXPECT_EQ(watch.shown[2].xTitle, "Omega 1");
  EXPECT_EQ(watch.shown[3].curves[0], (QVector<QPointF>{{1, 8}}));
  EXPECT_EQ(watch.shown[3].yTitle, "Theta - Theta0");
  EXPECT_TRUE(ui.messages.isEmpty());
}

// Every select slot asks the file chooser for its row's start directory and filter, with the
// plot dialog as parent, and puts the chosen file into its row; nothing chosen leaves the row.
TEST_F(PlotDialogs, EverySelectSlotAsksForItsDirectoryAndFilter) {
  ASSERT_EQ(readMenu(lowdynMenu() + block("PTH_NBODIX_ORB", {"${TL}/NB/"}) + block("PTH_SPEKTRO", {"${TL}/SPEK/"}) +
                     block("PTH_FITKEP_ORB", {"${TL}/FK/"}) + block("PTH_STEPRA_OUT", {"${TL}/HILL/"}) +
                     block("PTH_STEPRA_ORB", {"${TL}/STEP/"}) + block("PTH_SPINAX", {"${TL}/SPX/"})),
            0);
  struct t_row {
    std::function<QDialog*()> make;
    const char* slot;
    const char* edit;
    QString dir;
    QString filter;
  };
  const QString anyFile = "*";
  const std::vector<t_row> rows = {
      {[] { return new t_dlgNbodixImpl; }, "slotSelectFile", "lineEdit", "NB/", "*.ELE ;; *"},
      {[] { return new t_dlgSpekImpl; }, "slotSelectFile", "lineEdit", "SPEK/", anyFile},
      {[] { return new t_dlgFitkepImpl; }, "slotSelectResFile", "resLineEdit", "FK/", "*.RES ;; *"},
      {[] { return new t_dlgFitkepImpl; }, "slotSelectBValFile", "bValLineEdit", "FK/", "*.TAB ;; *"},
      {[] { return new t_dlgLowdynImpl; }, "slotSelectResFile", "resLineEdit", "OUT/", "*.RES ;; *"},
      {[] { return new t_dlgLowdynImpl; }, "slotSelectEleFile", "eleLineEdit", "ORB/", "*.ELE ;; *"},
      {[] { return new t_dlgStepraImpl; }, "slotSelectHillFile", "hillLineEdit", "HILL/", anyFile},
      {[] { return new t_dlgStepraImpl; }, "slotSelectEleFile", "eleLineEdit", "STEP/", "*.ELE ;; *"},
      {[] { return new t_dlgSpinaxImpl; }, "slotSelectResFile", "resLineEdit", "SPX/", "*.RES ;; *"},
      {[] { return new t_dlgSpinaxImpl; }, "slotSelectEleFile", "eleLineEdit", "SPX/", "*.ELE ;; *"},
  };
  for (const t_row& row : rows) {
    std::unique_ptr<QDialog> dlg(row.make());
    SCOPED_TRACE(std::string(dlg->metaObject()->className()) + "::" + row.slot);
    auto* edit = dlg->findChild<QLineEdit*>(row.edit);
    ASSERT_NE(edit, nullptr);
    QWidget* parent = nullptr;
    QString dir, filter;
    QString answer = path("PICKED.DAT");
    plotFileChooser() = [&](QWidget* p, const QString& d, const QString& f) {
      parent = p;
      dir = d;
      filter = f;
      return answer;
    };
    ASSERT_TRUE(QMetaObject::invokeMethod(dlg.get(), row.slot));
    EXPECT_EQ(parent, dlg.get());
    EXPECT_EQ(dir, path(row.dir));
    EXPECT_EQ(filter, row.filter);
    EXPECT_EQ(edit->text(), path("PICKED.DAT"));
    answer.clear();  // cancelled
    ASSERT_TRUE(QMetaObject::invokeMethod(dlg.get(), row.slot));
    EXPECT_EQ(edit->text(), path("PICKED.DAT"));
  }
}

// The real open-file dialog, end to end: it starts in the row's directory with the row's filter,
// takes the typed name, and a cancelled dialog leaves the row as it was.
TEST_F(PlotDialogs, SelectFileThroughTheFileDialog) {
  ASSERT_EQ(readMenu(lowdynMenu()), 0);
  putLines("OUT/PICKED.RES", {kPositionRow1});
  t_dlgLowdynImpl dlg;
  QString directory;
  QStringList filters;
  onNextModal([&](QWidget* w) {
    auto* fd = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(fd, nullptr) << tltest::describeWidget(w).toStdString();
    directory = fd->directory().absolutePath();
    filters = fd->nameFilters();
    // Typed as a user would: QFileDialog::selectFile() leaves a name field that has the focus
    // alone, and accept() then silently keeps the dialog open with nothing selected.
    auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("PICKED.RES");
    QMetaObject::invokeMethod(fd, "accept");
  });
  dlg.resSelectButton->click();
  EXPECT_EQ(directory, QDir(path("OUT")).absolutePath());
  EXPECT_EQ(filters.value(0).trimmed(), "*.RES");
  EXPECT_EQ(dlg.resLineEdit->text(), path("OUT/PICKED.RES"));

  // A cancelled dialog leaves the row as it was.
  rejectNextModal();
  dlg.resSelectButton->click();
  EXPECT_EQ(dlg.resLineEdit->text(), path("OUT/PICKED.RES"));
}

// A file row starts with the file of the last run (named by the program's input file and
// written after that file was saved), else with the remembered file when it exists, else with
// a file of an earlier run, else with the remembered name as it stands.
TEST_F(PlotDialogs, FileRowsStartWithTheFilesOfTheLastRun) {
  struct Row {
    const char* input;    // program input file
    const char* keyword;  // its keyword naming the result file
    const char* ext;
    const char* remembered;  // menu keyword of the remembered file
    std::function<QDialog*()> make;
    std::function<QLineEdit*(QDialog*)> edit;
  };
  const std::vector<Row> rows = {
      {"LOWDYN.INP", "RESIDU", "RES", "LOWDYN_OLDPLOTFILE_RES", [] { return new t_dlgLowdynImpl; },
       [](QDialog* d) { return static_cast<t_dlgLowdynImpl*>(d)->resLineEdit; }},
      {"LOWDYN.INP", "ELEFIL", "ELE", "LOWDYN_OLDPLOTFILE_ELE", [] { return new t_dlgLowdynImpl; },
       [](QDialog* d) { return static_cast<t_dlgLowdynImpl*>(d)->eleLineEdit; }},
      {"FITKEP.INP", "RESIDU", "RES", "FITKEP_OLDPLOTFILE_RES", [] { return new t_dlgFitkepImpl; },
       [](QDialog* d) { return static_cast<t_dlgFitkepImpl*>(d)->resLineEdit; }},
      {"FITKEP.INP", "B_FUNC", "TAB", "FITKEP_OLDPLOTFILE_BVAL", [] { return new t_dlgFitkepImpl; },
       [](QDialog* d) { return static_cast<t_dlgFitkepImpl*>(d)->bValLineEdit; }},
      {"NBODIX.INP", "VENUS", "ELE", "NBODIX_OLDPLOTFILE", [] { return new t_dlgNbodixImpl; },
       [](QDialog* d) { return static_cast<t_dlgNbodixImpl*>(d)->lineEdit; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.input) + " " + r.keyword);
    const QString ext = QString::fromLatin1(r.ext);
    ASSERT_EQ(readMenu(block("PTH_LOWDYN_OUT", {"${TL}/ORB/"}) + block("PTH_LOWDYN_ORB", {"${TL}/ORB/"}) +
                       block("PTH_FITKEP_ORB", {"${TL}/ORB/"}) + block("PTH_NBODIX_ORB", {"${TL}/ORB/"}) +
                       block(QString::fromLatin1(r.remembered), {"OLD." + ext}) + allRemembered()),
              0);
    // The program's input file as the menu writes it: the path keyword's full name, and the
    // name without directory and extension for the panel. NBODIX names one file per body; the
    // first that exists is taken (MERCUR does not).
    QString program = block("MERCUR", {"${TL}/OUT/MERCUR.ELE"}) + "  ## widget = lineedit; path = DIR_OUT; ext = EXT_ELE\n";
    program += block(QString::fromLatin1(r.keyword), {"${TL}/OUT/RUN." + ext}) +
               "  ## widget = lineedit; path = DIR_OUT; ext = EXT_" + ext + "\n  # RUN\n";
    put("INP/" + QString::fromLatin1(r.input), program);
    setModified("INP/" + QString::fromLatin1(r.input), -3600);
    QFile::remove(path("OUT/RUN." + ext));
    QFile::remove(path("ORB/OLD." + ext));
    auto shown = [&r]() {
      std::unique_ptr<QDialog> d(r.make());
      return r.edit(d.get())->text();
    };
    EXPECT_EQ(shown(), path("ORB/OLD." + ext));  // nothing exists: the remembered name
    putLines("ORB/OLD." + ext, {"1 2 3 4 5 6 7 8"});
    EXPECT_EQ(shown(), path("ORB/OLD." + ext));  // the remembered file
    putLines("OUT/RUN." + ext, {"1 2 3 4 5 6 7 8"});
    EXPECT_EQ(shown(), path("OUT/RUN." + ext));  // the file of the last run comes first
    setModified("OUT/RUN." + ext, -7200);        // written before the input file was saved
    EXPECT_EQ(shown(), path("ORB/OLD." + ext));
    QFile::remove(path("ORB/OLD." + ext));
    EXPECT_EQ(shown(), path("OUT/RUN." + ext));  // an earlier run's file before a missing name
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
  }
}

// The start file follows the program's input file as the program reads it: a result keyword
// whose value line names another folder (a run from a shell, an input file written by hand)
// starts the dialog in that folder, not with a file of the same name in the output folder.
TEST_F(PlotDialogs, StartFilesFollowTheFolderTheInputFileNames) {
  ASSERT_EQ(readMenu(block("PTH_NBODIX_ORB", {"${TL}/OUT/"}) + allRemembered()), 0);
  put("INP/NBODIX.INP", block("VENUS", {path("ELSEWHERE/VENUS.ELE")}) +
                            "  ## widget = lineedit; path = DIR_OUT; ext = EXT_ELE\n  # VENUS\n");
  setModified("INP/NBODIX.INP", -3600);
  putLines("OUT/VENUS.ELE", {"1 2 3 4 5 6 7"});
  putLines("ELSEWHERE/VENUS.ELE", {"1 2 3 4 5 6 7"});
  t_dlgNbodixImpl dlg;
  EXPECT_EQ(dlg.lineEdit->text(), path("ELSEWHERE/VENUS.ELE"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

// Reading that takes longer than a second shows a progress window; its Cancel stops reading,
// shows no plot, and neither remembers nor forgets the file (a link to a device that never
// ends, such as /dev/zero, is read until the user stops it).
TEST_F(PlotDialogs, ALongReadShowsItsProgressAndCanBeStopped) {
  if (!QFileInfo::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  ASSERT_EQ(readMenu(block("PTH_NBODIX_ORB", {"${TL}/OUT/"}) + allRemembered()), 0);
  ASSERT_TRUE(menuConf().setValue(QStringLiteral("NBODIX_OLDPLOTFILE"), QStringLiteral("JUPITR.ELE")));
  QDir().mkpath(path("OUT"));
  ASSERT_TRUE(QFile::link("/dev/zero", path("OUT/ZERO.ELE")));
  t_dlgNbodixImpl dlg;
  dlg.lineEdit->setText(path("OUT/ZERO.ELE"));
  t_windowWatch watch;
  QString label;
  QElapsedTimer clock;
  qint64 shownAfter = -1;
  tltest::whenShown<QProgressDialog>([&](QProgressDialog* p) {
    shownAfter = clock.elapsed();
    label = p->labelText();
    p->cancel();
  });
  clock.start();
  dlg.plotButton->click();
  EXPECT_GE(shownAfter, 900);
  EXPECT_EQ(label, "Reading " + path("OUT/ZERO.ELE"));
  EXPECT_TRUE(watch.shown.isEmpty());
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
  EXPECT_EQ(valueOnDisk("INP/TL_MENU.INP", "NBODIX_OLDPLOTFILE"), "JUPITR.ELE");
}

// With a job identifier the dialogs start with the files of that job's last run, as its input
// file (the shipped FITKEP.INP_SA of the satellite job) names them, not with the files of the
// input file without the job's suffix.
TEST_F(PlotDialogs, TheJobsLastRunComesFirst) {
  ASSERT_EQ(readMenu(block("JOB_ID", {"SA"}) + block("PTH_FITKEP_ORB", {"${TL}/OUT/"}) + allRemembered()), 0);
  for (const char* name : {"FITKEP.INP", "FITKEP.INP_SA"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(TL_SOURCE_DIR "/examples/root/INP/") + name, path(QStringLiteral("INP/") + name)));
  setModified("INP/FITKEP.INP", -7200);
  setModified("INP/FITKEP.INP_SA", -3600);
  for (const char* file : {"OUT/FITKEP.RES", "OUT/FITKEP.TAB", "OUT/FITKEPSA.RES", "OUT/FITKEPSA.TAB"})
    putLines(file, {"1 2 3 4 5"});
  {
    t_dlgFitkepImpl dlg;
    EXPECT_EQ(dlg.resLineEdit->text(), path("OUT/FITKEPSA.RES"));
    EXPECT_EQ(dlg.bValLineEdit->text(), path("OUT/FITKEPSA.TAB"));
    EXPECT_TRUE(dlg.resRadioButton->isChecked());
  }
  // The minor-planet job's files after its run.
  ASSERT_TRUE(menuConf().setValue(QStringLiteral("JOB_ID"), QString()));
  setModified("INP/FITKEP.INP", -60);
  putLines("OUT/FITKEP.RES", {"1 2 3 4 5"});
  t_dlgFitkepImpl dlg;
  EXPECT_EQ(dlg.resLineEdit->text(), path("OUT/FITKEP.RES"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

// After an ephemeris run of the shipped LOWDYN input file, which writes elements and no
// residuals, the dialog starts on the elements of that run; the residuals of the earlier
// orbit determination stay in their row, not chosen.
TEST_F(PlotDialogs, AfterAnEphemerisRunTheElementsComeFirst) {
  ASSERT_EQ(readMenu(block("PTH_LOWDYN_OUT", {"${TL}/OUT/"}) + block("PTH_LOWDYN_ORB", {"${TL}/OUT/"}) +
                     allRemembered()),
            0);
  ASSERT_TRUE(QFile::copy(QStringLiteral(TL_SOURCE_DIR "/examples/root/INP/LOWDYN.INP"), path("INP/LOWDYN.INP")));
  putLines("OUT/LOWDYN.RES", {kPositionRow1, kPositionRow2});
  setModified("OUT/LOWDYN.RES", -86400);  // the orbit determination of yesterday
  setModified("INP/LOWDYN.INP", -60);     // saved for the ephemeris run
  putLines("OUT/LOWDYN.ELE", {"1 2 3 4 5 6 7"});
  t_dlgLowdynImpl dlg;
  EXPECT_TRUE(dlg.eleRadioButton->isChecked());
  EXPECT_EQ(dlg.eleLineEdit->text(), path("OUT/LOWDYN.ELE"));
  EXPECT_TRUE(dlg.eleLineEdit->isEnabled());
  EXPECT_FALSE(dlg.resLineEdit->isEnabled());
  EXPECT_EQ(dlg.resLineEdit->text(), path("OUT/LOWDYN.RES"));
  EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
}

// Plot without a file name says that a file is needed; nothing is plotted or remembered.
TEST_F(PlotDialogs, PlotWithoutAFileNameAsksForOne) {
  ASSERT_EQ(readMenu(lowdynMenu("LOWDYN.RES", "LOWDYN.ELE") + block("FITKEP_OLDPLOTFILE_RES", {"F.RES"}) +
                     block("FITKEP_OLDPLOTFILE_BVAL", {"F.TAB"}) + block("NBODIX_OLDPLOTFILE", {"N.ELE"}) +
                     block("SPEKTRO_OLDPLOTFILE", {"S.OUT"}) + block("STEPRA_OLDPLOTFILE_HILL", {"H.OUT"}) +
                     block("STEPRA_OLDPLOTFILE_ELE", {"S.ELE"}) + block("SPINAX_OLDPLOTFILE_RES", {"X.RES"}) +
                     block("SPINAX_OLDPLOTFILE_ELE", {"X.ELE"})),
            0);
  const QString onDisk = QString::fromLatin1(readBytes(path("INP/TL_MENU.INP")));
  const std::vector<std::function<QDialog*()>> dialogs = {
      [] { return new t_dlgNbodixImpl; }, [] { return new t_dlgSpekImpl; },   [] { return new t_dlgFitkepImpl; },
      [] { return new t_dlgLowdynImpl; }, [] { return new t_dlgStepraImpl; }, [] { return new t_dlgSpinaxImpl; }};
  t_windowWatch watch;
  for (const auto& make : dialogs) {
    std::unique_ptr<QDialog> d(make());
    SCOPED_TRACE(d->objectName().toStdString());
    // Both rows of the two-choice dialogs.
    const QList<QRadioButton*> radios = d->findChildren<QRadioButton*>();
    for (int row = 0; row < qMax(1, radios.size()); ++row) {
      if (!radios.isEmpty()) radios[row]->click();
      for (QLineEdit* e : d->findChildren<QLineEdit*>())
        if (e->objectName().endsWith("ineEdit")) e->clear();
      ui.clear();
      d->findChild<QPushButton*>("plotButton")->click();
      EXPECT_EQ(ui.messages,
                QStringList("No file to plot: type the name of a result file or choose one with Select"));
    }
  }
  EXPECT_TRUE(watch.shown.isEmpty());
  EXPECT_EQ(QString::fromLatin1(readBytes(path("INP/TL_MENU.INP"))), onDisk);
}

// Every plot dialog, with its choices filled and long file names, in the menu's fonts and a
// large one: no widget covers another and no text is cut.
TEST_F(PlotDialogs, EveryDialogShowsItsTextsWhole) {
  ASSERT_EQ(readMenu(allRemembered()), 0);
  const std::vector<std::function<QDialog*()>> dialogs = {
      [] { return new t_dlgNbodixImpl; }, [] { return new t_dlgSpekImpl; },   [] { return new t_dlgFitkepImpl; },
      [] { return new t_dlgLowdynImpl; }, [] { return new t_dlgStepraImpl; }, [] { return new t_dlgSpinaxImpl; }};
  const QFont appFont = QApplication::font();
  for (const QFont& font : {QFont("DejaVu Sans", 10), QFont("DejaVu Sans", 9), QFont("DejaVu Sans", 16)}) {
    QApplication::setFont(font);
    for (const auto& make : dialogs) {
      std::unique_ptr<QDialog> d(make());
      SCOPED_TRACE(d->objectName().toStdString() + " in " + font.toString().toStdString());
      for (QLineEdit* e : d->findChildren<QLineEdit*>()) e->setText("/a/rather/long/directory/of/results/FILE.RES");
      d->show();
      QApplication::processEvents();
      const QStringList overlaps = tltest::overlaps(d.get());
      EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join("\n").toStdString();
      const QStringList cut = tltest::cutTexts(d.get());
      EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
      const QString pictures = qEnvironmentVariable("TL_PANEL_PICTURES");  // optional: PNG of each dialog
      if (!pictures.isEmpty())
        d->grab().save(pictures + "/" + d->objectName() + "-" + QString::number(font.pointSize()) + ".png");
      d->hide();
    }
  }
  QApplication::setFont(appFont);
}
