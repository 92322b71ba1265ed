/*
 * Provides the file-selection field: a line edit with a button beside it, both on the canvas
 * contents. Typing is reported as changed() once the text has rested for a second. The button
 * opens either a file dialog filtered by the current text, or a list dialog of the keyword's
 * evaluated values. In both cases the keyword's values are evaluated tentatively and then
 * restored, so only an accepted choice changes the keyword.
 */
#include "selwin.h"

#include "filedialog.h"
#include "menufonts.h"
#include "panelgrid.h"
#include "base/fileutil.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "model/menuvars.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace {
// A path of this value marks files of any directory: the dialog starts in the current text's
// directory, and chosen names keep their path and extension.
const QString kPathAny = QStringLiteral("PTH_ANY");
}

t_selwin::t_selwin(t_panelgrid* canvas, t_keyword* key, int x, int y, int width, int height, QWidget* parent)
    : QLineEdit(canvas ? canvas->contents() : parent), key_(key), timer_(new QTimer(this)) {
  setObjectName(key->name());
  QString caption = key->extension();
  // The button shows the extension without its dot, e.g. ".dat" becomes "dat".
  if (caption.startsWith(QLatin1Char('.'))) caption.remove(0, 1);
  // A keyword without extension (files of any name) still shows what its button does.
  if (caption.isEmpty()) caption = QStringLiteral("...");
  button_ = new QPushButton(caption, parentWidget());
  button_->setObjectName(key->name());
  button_->resize(2 * height, height);
  resize(width, height);
  if (canvas) {
    canvas->addChild(this, x, y);
    canvas->addChild(button_, x + width + height / 2, y);
  } else {
    setGeometry(x, y, width, height);
    button_->move(x + width + height / 2, y);
  }
  connect(button_, &QPushButton::clicked, this, &t_selwin::slotEvalList);
  connect(this, &QLineEdit::textChanged, this, &t_selwin::slotTextChanged);
  connect(timer_, &QTimer::timeout, this, &t_selwin::slotTimerTimeout);
}

// The button is a sibling on the same parent, not a child, so it is deleted here.
t_selwin::~t_selwin() { delete button_; }

void t_selwin::setEnabled(bool on) {
  QLineEdit::setEnabled(on);
  button_->setEnabled(on);
}

void t_selwin::slotTextChanged() {
  if (timer_->isActive()) timer_->stop();
  // Restarting the one-second timer on each change means a burst of typing emits changed() once, a
  // second after the last key.
  timer_->start(1000);
}

void t_selwin::slotTimerTimeout() {
  timer_->stop();
  emit changed();
}

void t_selwin::slotEvalList() {
  const t_keydescr& d = key_->description();
  if (!d.pointer().isEmpty() || d.path().isEmpty()) {
    slotEvalListSeldial();
    return;
  }
  // A maxfiles of 0, -3 or 5 allows several files. Only 1 or -1 allows exactly one.
  const bool multiple = std::abs(d.maxfiles()) != 1;
  const bool any = d.path() == kPathAny;

  t_myfildlg dialog(this, key_, true, multiple);
  QString text = key_->displayValue();
  menuConf().substitute(text);
  QString dir = key_->directory();
  if (any) {
    dir = pathDir(text);
    text = stripPath(text);
  }
  dialog.setDirectory(expandEnvVars(dir));
  if (any && !text.isEmpty()) dialog.selectFile(text);

  // The names the current text stands for.
  const QStringList kept = key_->values();
  const QStringList keptDisplay = key_->displayValues();
  // Evaluates the shown text to learn the files it stands for, then puts back the kept values, so
  // the keyword is unchanged when the dialog is cancelled.
  key_->setDisplayValue(QLineEdit::text());
  key_->updateValues(true, true);
  const QStringList candidates = key_->values();
  key_->setValues(kept);
  key_->setDisplayValues(keptDisplay);

  const QString e = key_->extension();
  QString filter;
  const QString shown = QLineEdit::text().trimmed();
  if (any) {
    filter = e.isEmpty() ? QStringLiteral("*") : QStringLiteral("*;;*") + e;
  } else if (shown.isEmpty()) {
    filter = QStringLiteral("*") + e;
  } else if (shown == QLatin1String("SELECTED")) {
    for (const QString& c : candidates) filter += stripPath(c) + QLatin1Char(' ');
    filter += QStringLiteral(";;*") + e;
  } else {
    QStringList names;
    menuConf().expandRange(shown, names);
    for (const QString& n : names)
      filter += n + (n.endsWith(e, Qt::CaseInsensitive) ? QString() : e) + QLatin1Char(' ');
    filter += QStringLiteral(";;*") + e;
  }
  dialog.setNameFilters(filter.split(QStringLiteral(";;")));

  if (dialog.exec() != QDialog::Accepted) return;
  QStringList chosen = dialog.selectedFiles();
  // In single mode only the first chosen file is kept.
  if (!multiple && chosen.size() > 1) chosen = chosen.mid(0, 1);
  QStringList values;
  for (QString f : chosen) {
    // The file system's own case is kept, the extension's included: on a case-sensitive
    // system an upper-cased name would name another (missing) file. The keyword's extension
    // in its own case is dropped as usual (it is appended again on evaluation).
    f = replaceRootByTL(QDir::fromNativeSeparators(f), QDir::fromNativeSeparators(rootDir));
    if (!any) f = key_->withoutExtension(stripPath(f));
    values << f;
  }
  key_->setValues(values);
  key_->displayFromValues();
  setText(key_->displayValue());
  // setText above restarted the timer. Stopping it keeps changed() from being emitted a second
  // time.
  timer_->stop();
  emit changed();
}

void t_selwin::slotEvalListSeldial() {
  const t_keydescr& d = key_->description();
  const QStringList kept = key_->values();
  const QStringList keptDisplay = key_->displayValues();
  // A non-zero maxfiles evaluates the pattern "*", so the list offers all candidates.
  if (d.maxfiles() != 0) key_->setDisplayValue(QStringLiteral("*"));
  const int rc = key_->updateValues(true, true);
  if (rc != 0) {
    key_->setValues(kept);
    key_->setDisplayValues(keptDisplay);
    return;
  }
  QStringList choices;
  for (const QString& v : key_->values()) {
    QStringList words;
    splitWords(v, words);
    // Each choice is the first word of an evaluated value.
    choices << (words.isEmpty() ? QString() : words.first());
  }
  key_->setValues(kept);
  key_->setDisplayValues(keptDisplay);

  QStringList selected = kept;
  auto* dialog = new t_seldial(this, key_->name(), choices, selected, std::abs(d.maxfiles()) != 1);
  if (dialog->exec() == QDialog::Accepted) {
    key_->setValues(selected);
    key_->displayFromValues();
    setText(key_->displayValue());
    timer_->stop();
    emit changed();
  }
  delete dialog;
}

// ---------------------------------------------------------------------------------------------
t_seldial::t_seldial(QWidget* parent, const QString& caption, const QStringList& choices, QStringList& selected,
                     bool multiple)
    : QDialog(parent), selected_(selected) {
  setModal(true);
  setObjectName(caption);
  setWindowTitle(caption);
  list_ = new QListWidget(this);
  list_->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  list_->addItems(choices);
  for (int i = 0; i < list_->count(); ++i) {
    const QString c = list_->item(i)->text();
    for (const QString& s : selected) {
      // A kept value matches either the bare choice or the choice in double quotes: abc matches
      // abc and "abc".
      if (c == s || QLatin1Char('"') + c + QLatin1Char('"') == s) {
        list_->item(i)->setSelected(true);
        // Makes the item current without changing the selection, so the preselection stays as set.
        list_->setCurrentItem(list_->item(i), QItemSelectionModel::NoUpdate);
        break;
      }
    }
  }
  all_ = new QPushButton(QStringLiteral("ALL"), this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  all_->setEnabled(multiple);
  ok_->setDefault(true);
  connect(all_, &QPushButton::clicked, this, &t_seldial::selAll);
  connect(ok_, &QPushButton::clicked, this, &t_seldial::accept);
  connect(cancel_, &QPushButton::clicked, this, &t_seldial::reject);
  setFont(menuFont(t_menuconf::smallFont));
  const int c = QFontMetrics(font()).horizontalAdvance(QLatin1Char('W'));
  // The dialog is 60 'W' widths wide and 40 'W' widths tall, plus the 30-pixel button row.
  resize(60 * c, 40 * c + 30);
}

void t_seldial::selAll() { list_->selectAll(); }

void t_seldial::accept() {
  // Writes the selected texts, in list order, into the caller's list that selected_ refers to;
  // that list is changed only on OK.
  selected_.clear();
  for (int i = 0; i < list_->count(); ++i)
    if (list_->item(i)->isSelected()) selected_ << list_->item(i)->text();
  QDialog::accept();
}

void t_seldial::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = width();
  const int h = height();
  list_->setGeometry(0, 0, w, h - 30);
  all_->setGeometry(0, h - 30, w / 3, 30);
  ok_->setGeometry(w / 3, h - 30, w / 3, 30);
  // The three buttons share the bottom 30 pixels in thirds. With a width of 601 each button is 200
  // wide, leaving 1 pixel at the right.
  cancel_->setGeometry(2 * (w / 3), h - 30, w / 3, 30);
}
