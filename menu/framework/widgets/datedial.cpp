#include "datedial.h"

#include "menufonts.h"
#include "textwin.h"
#include "base/message.h"
#include "model/menuconf.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace {

// Words of TEXT as numbers; a missing or unreadable one counts as 0.
double number(const QStringList& words, int i) { return i < words.size() ? words[i].toDouble() : 0.0; }
int integer(const QStringList& words, int i) { return i < words.size() ? words[i].toInt() : 0; }

}  // namespace

t_datedial::t_datedial() : QDialog(nullptr), date_(menuConf().modJulDate()) {
  setObjectName(QStringLiteral("MJD"));
  setModal(false);
  // A window without parent beside the main window: it must not keep the menu running once
  // the main window is closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  readMenuFonts();
  setFont(menuFont(t_menuconf::largeFont));
  setWindowTitle(QStringLiteral("Date Selection Dialog"));
  const QFontMetrics fm(font());
  const int c = fm.horizontalAdvance(QLatin1Char('W'));
  const int h = fm.height();
  resize(51 * c, 17 * h);

  static const char* const texts[4] = {" Year Month Day (YYYY MM DD)", " Modified Julian Date",
                                       " GPS Week, Day of Week (WWWW D)", " Year, Day of Year (YYYY DDD)"};
  void (t_datedial::*setSlots[4])() = {&t_datedial::setYMD, &t_datedial::setMJD, &t_datedial::setGPS,
                                       &t_datedial::setDOY};
  for (int k = 0; k < 4; ++k) {
    const int y = (2 * (k + 1) - 1) * h;
    labels_[k] = new QLabel(QString::fromLatin1(texts[k]), this);
    labels_[k]->setGeometry(0, y, 31 * c, h);
    edits_[k] = new QLineEdit(this);
    edits_[k]->setFrame(false);
    edits_[k]->setGeometry(32 * c, y, 11 * c, h);
    sets_[k] = new QPushButton(this);
    sets_[k]->setToolTip(QStringLiteral("Enter the date in this form"));
    sets_[k]->setGeometry(45 * c, y, 5 * c, static_cast<int>(1.2 * h));
    connect(sets_[k], &QPushButton::clicked, this, setSlots[k]);
  }
  const int bh = static_cast<int>(1.5 * h);
  plus_ = new QPushButton(QStringLiteral("+1"), this);
  plus_->setGeometry(30 * c, 9 * h, 3 * c, bh);
  minus_ = new QPushButton(QStringLiteral("-1"), this);
  minus_->setGeometry(36 * c, 9 * h, 3 * c, bh);
  compute_ = new QPushButton(QStringLiteral("Compute"), this);
  compute_->setGeometry(42 * c, 9 * h, 8 * c, bh);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setGeometry(30 * c, 15 * h, 8 * c, bh);
  // Leaving without taking a date: under "Compute", level with "OK".
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setGeometry(42 * c, 15 * h, 8 * c, bh);
  connect(plus_, &QPushButton::clicked, this, &t_datedial::slotPlus);
  connect(minus_, &QPushButton::clicked, this, &t_datedial::slotMinus);
  connect(compute_, &QPushButton::clicked, this, &t_datedial::compute);
  connect(ok_, &QPushButton::clicked, this, &t_datedial::slotOK);
  connect(cancel_, &QPushButton::clicked, this, &t_datedial::reject);
  compute();
  show();
}

void t_datedial::choose(int row) {
  // Only the chosen form is read: the texts of the others, a refused one among them, show
  // the working date again. A text typed into the chosen form itself stays.
  const bool keep = edits_[row]->isModified();
  const QString typed = edits_[row]->text();
  const bool keepRefused = keep && refused_ == row;
  showDate();
  if (keep) {
    edits_[row]->setText(typed);
    edits_[row]->setModified(true);
  }
  refused_ = keepRefused ? row : -1;
  for (QLineEdit* e : edits_) e->hide();
  compute_->setEnabled(true);
  edits_[row]->show();
  edits_[row]->setEnabled(true);
  edits_[row]->setFocus();
}

void t_datedial::setYMD() { choose(0); }
void t_datedial::setMJD() { choose(1); }
void t_datedial::setGPS() { choose(2); }
void t_datedial::setDOY() { choose(3); }

bool t_datedial::compute() {
  for (int k = 0; k < 4; ++k) {
    if (!edits_[k]->isModified()) continue;
    const QStringList w = edits_[k]->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    t_date entered;
    switch (k) {
      case 0: entered.setYMD(integer(w, 0), integer(w, 1), number(w, 2)); break;
      case 1: entered.setMJD(number(w, 0)); break;
      case 2: entered.setGPS(integer(w, 0), number(w, 1)); break;
      case 3: entered.setDOY(integer(w, 0), number(w, 1)); break;
    }
    // The conversions carry a month, day or day of year beyond its end into the next ones
    // (2018 13 45 would give 2019 2 14): such a text, and a date outside the years 1 to
    // 9999, is refused and stays for correction.
    bool ok = t_date::inRange(entered.mjd());
    if (ok && (k == 0 || k == 3)) {
      int year, month;
      double day, dayOfYear;
      entered.ymd(year, month, day);
      entered.doy(year, dayOfYear);
      const int givenYear = integer(w, 0);
      ok = year == givenYear &&
           (k == 3 ? number(w, 1) >= 1.0 : month == integer(w, 1) && number(w, 2) >= 1.0);
    }
    if (ok && k == 2) ok = number(w, 1) >= 0.0 && number(w, 1) < 7.0;
    if (!ok) {
      showMessage(QStringLiteral("Not a date: ") + edits_[k]->text() +
                  QStringLiteral("\n(month 1 to 12, day within the month, day of year within the year,\n"
                                 "day of week 0 to 6, years 1 to 9999)"));
      refused_ = k;
      edits_[k]->setFocus();
      return false;
    }
    date_ = entered;
    break;
  }
  showDate();
  return true;
}

void t_datedial::showDate() {
  int year, month, week;
  double day, dow, doy;
  date_.ymd(year, month, day);
  edits_[0]->setText(QString::asprintf("%d %d %d", year, month, static_cast<int>(std::floor(day))));
  edits_[1]->setText(QString::asprintf("%d", static_cast<int>(std::floor(date_.mjd()))));
  date_.gps(week, dow);
  edits_[2]->setText(QString::asprintf("%d %d", week, static_cast<int>(std::floor(dow))));
  date_.doy(year, doy);
  edits_[3]->setText(QString::asprintf("%d %d", year, static_cast<int>(std::floor(doy))));
  for (QLineEdit* e : edits_) {
    e->show();
    e->setEnabled(false);
    e->setModified(false);
  }
  compute_->setEnabled(false);
  refused_ = -1;
}

// Stepping drops a text that was refused (its form shows the working date again); a text
// typed but not yet computed is taken first, and a refusal of it stops the step.
void t_datedial::slotPlus() {
  if (refused_ >= 0) showDate();
  if (!compute()) return;
  date_.setMJD(date_.mjd() + 1);
  compute();
}

void t_datedial::slotMinus() {
  if (refused_ >= 0) showDate();
  if (!compute()) return;
  date_.setMJD(date_.mjd() - 1);
  compute();
}

void t_datedial::slotSet() {
  if (!compute()) return;
  menuConf().setModJulDate(date_.mjd());
  emit dateAccept();
}

void t_datedial::slotOK() {
  if (!compute()) return;  // a refused entry keeps the dialog open
  slotSet();
  close();
}

void t_datedial::slotHlp() { new t_textwin(nullptr, false, QStringLiteral("SETDATE"), t_textwin::helpMode, QString()); }

void t_datedial::reject() { close(); }

void t_datedial::closeEvent(QCloseEvent* event) {
  emit dateClosed();
  event->accept();
}
