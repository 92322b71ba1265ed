// Test fixture of the product layer: a fresh root directory with menu files, the configuration
// read, messages recorded, and graph windows inspected and closed as they open.
#pragma once
#include "dlgimpl.h"
#include "graphwin.h"
#include "modalwatch.h"
#include "plotenv.h"
#include "base/lockfile.h"
#include "base/scriptui.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/menuconf.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <functional>
#include <ostream>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '{';
  for (int i = 0; i < l.size(); ++i) *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
  *os << '}';
}

namespace producttest {

// One keyword block of a menu file.
inline QString block(const QString& name, const QStringList& values) {
  QString s = QStringLiteral("\n") + name + QLatin1Char(' ') + QString::number(values.size());
  if (values.size() == 1) return s + QStringLiteral("  \"") + values.first() + QStringLiteral("\"\n");
  s += QLatin1Char('\n');
  for (const QString& v : values) s += QStringLiteral("  \"") + v + QStringLiteral("\"\n");
  return s;
}

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a graph window showed when it opened.
struct t_shown {
  QString title;
  int points = 0;
  QStringList names;
  QString xTitle, yTitle, rightTitle;
  bool rightAxis = false;
  bool logScale = false;
  int style = -1;
  QVector<QVector<QPointF>> curves;  // the samples of every curve as drawn
};

// Watches for modal graph windows while a test action runs; records each and closes it with
// "Next/Quit". Also records whether a window was ever shown.
class t_windowWatch : public QObject {
public:
  t_windowWatch() {
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start(5);
  }
  QList<t_shown> shown;
  std::function<void(t_graphwin*)> inspect;  // optional extra checks on an open window

private:
  void poll();
  QTimer timer_;
};

inline void t_windowWatch::poll() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* g = qobject_cast<t_graphwin*>(w);
    if (!g || !g->isVisible() || !g->plot()) continue;
    t_shown s;
    s.title = g->plot()->title().text();
    s.points = g->pointCount();
    s.xTitle = g->plot()->axisTitle(QwtPlot::xBottom).text();
    s.yTitle = g->plot()->axisTitle(QwtPlot::yLeft).text();
    s.rightAxis = g->plot()->axisEnabled(QwtPlot::yRight);
    s.rightTitle = g->plot()->axisTitle(QwtPlot::yRight).text();
    s.logScale = g->logScale;
    for (QwtPlotCurve* c : g->curves()) {
      s.names.append(c->title().text());
      QVector<QPointF> pts;
      for (size_t i = 0; i < c->dataSize(); ++i) pts.append(c->sample(int(i)));
      s.curves.append(pts);
      s.style = c->style();
    }
    shown.append(s);
    if (inspect) inspect(g);
    g->quitButton()->click();
  }
}

// Acts once on the next modal dialog that appears (polling, so that it does not matter when
// the dialog's own event loop starts). A failure inside ACT closes every open modal dialog, and
// a dialog that does not show within seconds fails the test (modalwatch.h).
inline void onNextModal(std::function<void(QWidget*)> act) { tltest::whenModal<QWidget>(std::move(act)); }

inline void rejectNextModal() {
  onNextModal([](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); });
}

class ProductTest : public ::testing::Test {
protected:
  QTemporaryDir tmp;
  QString root;
  t_scriptedUi ui;

  void SetUp() override {
    menuConf().reset();
    menuConf().setConsoleMode(false);
    menuConf().setCounterLockRetry(5, 0.01);
    t_plotMaxPoints::reset();
    root = tmp.path();
    rootDir = root;
    QDir(root).mkpath(QStringLiteral("INP"));
  }
  void TearDown() override {
    plotFileChooser() = nullptr;
    menuConf().reset();
    removeHeldLocks();
    rootDir.clear();
  }

  QString path(const QString& relative) const { return root + QLatin1Char('/') + relative; }
  void put(const QString& relative, const QString& text) const {
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toLatin1());
  }
  void putLines(const QString& relative, const QStringList& lines) const { put(relative, lines.join('\n') + '\n'); }

  // Keywords every menu needs to be read.
  static QString baseMenu() {
    return block("PTH_INP", {"${TL}/INP/"}) + block("PTH_INP_OUT", {"${TL}/INP/"}) +
           block("ACTIVE_CAMPAIGN", {"${TL}"}) + block("DIR_OUT", {"OUT"}) + block("MAXJOBNUM", {"99"}) +
           block("MODJULDATE", {"52000.000000"}) + block("SESSION_CHAR", {"0"}) + block("JOB_ID", {""}) +
           block("SESSION_TABLE", {""}) + block("VAR_MINUS", {"-1"}) + block("VAR_PLUS", {"1"}) +
           block("SPECIAL_PATH", {}) + block("CMD_PATH", {"${TL}/PGM/"}) + block("MENU_EXT_INP", {""}) +
           block("MENU_CMP_INP", {""}) + block("MENU_PGM_INP", {""}) + block("EXT_RES", {"RES"}) +
           block("EXT_ELE", {"ELE"}) + block("EXT_TAB", {"TAB"}) + block("EXT_OUT", {"OUT"});
  }

  // Writes INP/TL_MENU.INP with EXTRA first and, when VARMENU is given, INP/TL_VAR.INP named by
  // MENU_VAR_INP; reads the menu files.
  int readMenu(const QString& extra, const QString& varMenu = QString()) {
    QString main = extra + baseMenu();
    if (!varMenu.isNull()) {
      put("INP/TL_VAR.INP", varMenu);
      main += block("MENU_VAR_INP", {"${TL}/INP/TL_VAR.INP"});
    } else {
      main += block("MENU_VAR_INP", {""});
    }
    put("INP/TL_MENU.INP", main);
    return menuConf().readMenu(path("INP/TL_MENU.INP"));
  }

  // First value of keyword NAME as the menu file FILE holds it on disk.
  QString valueOnDisk(const QString& file, const QString& name) const {
    t_inpfile f(path(file), -1);
    const t_keyword* k = f.findKeyword(name);
    return k ? k->value() : QStringLiteral("<missing>");
  }
};

}  // namespace producttest
