/*
 * Provides the panel's field widgets as adapted toolkit widgets. A line edit can fix a '#'-framed
 * value and re-emit its text changes with itself as the sender. A spin box lets out-of-range
 * numbers be typed, then clamps them and warns when the input is taken over. A uniline row builds
 * one edit per template column on the canvas contents and moves, shows, deletes or repeats its
 * widgets in step with the shared list of rows.
 */
#include "fieldwidgets.h"

#include "panelgrid.h"
#include "base/message.h"
#include "model/keyword.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QStyleFactory>

// ---------------------------------------------------------------------------------------------
t_mylineedit::t_mylineedit(QWidget* parent, const QString& name) : QLineEdit(parent) {
  setObjectName(name);
  // Re-emitted as textChanged(QWidget*) so that a receiver such as a uniline row learns which edit
  // changed.
  connect(this, QOverload<const QString&>::of(&QLineEdit::textChanged), this, &t_mylineedit::slotTextChanged);
}

void t_mylineedit::setText(const QString& text) {
  // "#abc#" is shown as "abc" and locked for good, since fixed_ is never reset, while "##" is
  // shown as an empty fixed text and a lone "#" stays as it is.
  if (text.length() > 1 && text.startsWith(QLatin1Char('#')) && text.endsWith(QLatin1Char('#'))) {
    QLineEdit::setText(text.mid(1, text.length() - 2));
    setReadOnly(true);
    QLineEdit::setEnabled(false);
    fixed_ = true;
  } else {
    QLineEdit::setText(text);
  }
}

QString t_mylineedit::text() const {
  const QString shown = QLineEdit::text();
  // Restores the frame so that a fixed value round-trips: "abc" shown is read back as "#abc#".
  return fixed_ ? QLatin1Char('#') + shown + QLatin1Char('#') : shown;
}

void t_mylineedit::slotTextChanged() { emit textChanged(static_cast<QWidget*>(this)); }

void t_mylineedit::keyPressEvent(QKeyEvent* event) {
  // Any key that reaches this edit first pulls focus to it.
  setFocus();
  QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
namespace {
bool interpreting = false;  // one correction at a time, process-wide
}

t_myspinbox::t_myspinbox(int minimum, int maximum, int step, QWidget* parent, const QString& name)
    : QSpinBox(parent) {
  setRange(minimum, maximum);
  setSingleStep(step);
  setObjectName(name);
  lineEdit()->setObjectName(name);
}

// Lets an out-of-range number stay in the box. With range 0..100, typing "250" is Invalid to the
// base class but parses here, so it is returned as Intermediate.
QValidator::State t_myspinbox::validate(QString& input, int& pos) const {
  const QValidator::State state = QSpinBox::validate(input, pos);
  if (state != QValidator::Invalid) return state;
  // A number outside the range may be typed; it is corrected when the input is taken over.
  bool ok = false;
  QString body = input;
  if (!prefix().isEmpty() && body.startsWith(prefix())) body.remove(0, prefix().length());
  if (!suffix().isEmpty() && body.endsWith(suffix())) body.chop(suffix().length());
  body = body.trimmed();
  // A lone sign is the start of a number being typed.
  if (body == QLatin1String("-") || body == QLatin1String("+")) return QValidator::Intermediate;
  body.toLongLong(&ok, 10);
  return ok ? QValidator::Intermediate : QValidator::Invalid;
}

void t_myspinbox::fixup(QString& input) const {
  QString body = input.trimmed();
  bool ok = false;
  const long long typed = body.toLongLong(&ok, 10);
  if (!ok) return;  // no number: the box keeps its value
  // Clamps the typed number. With range 1..10, "25" becomes "10" and "-3" becomes "1".
  const long long v = qBound<long long>(minimum(), typed, maximum());
  input = prefix() + locale().toString(static_cast<int>(v)) + suffix();
}

void t_myspinbox::interpretText() {
  // A call made while another correction is running anywhere in the process returns at once, so
  // each correction is made and reported once.
  if (interpreting) return;
  interpreting = true;
  QString body = lineEdit()->text();
  if (!prefix().isEmpty() && body.startsWith(prefix())) body.remove(0, prefix().length());
  if (!suffix().isEmpty() && body.endsWith(suffix())) body.chop(suffix().length());
  bool ok = false;
  // The typed number is read before the base class replaces the text with its fixed-up value.
  const long long typed = body.trimmed().toLongLong(&ok, 10);
  QSpinBox::interpretText();
  const int result = value();
  // With range 0..100, typed 250 gives the value 100 and the warning. Empty text does not parse,
  // so it also warns, with the value the box keeps.
  if (!ok || (typed != result && (typed < minimum() || typed > maximum()))) {
    // The text shows the corrected value before the user is told.
    lineEdit()->setText(textFromValue(result));
    showMessage(QString::asprintf("Field %s:\nUser Input Changed to %d\n", objectName().toLatin1().constData(), result));
  }
  interpreting = false;
}

void t_myspinbox::keyPressEvent(QKeyEvent* event) {
  // The correction runs before the base class handles Enter, so Enter acts on the corrected value.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) interpretText();
  QSpinBox::keyPressEvent(event);
}

void t_myspinbox::focusOutEvent(QFocusEvent* event) {
  interpretText();
  QSpinBox::focusOutEvent(event);
}

// ---------------------------------------------------------------------------------------------
t_mycombobox::t_mycombobox(bool editable, QWidget* parent, const QString& name) : QComboBox(parent) {
  setEditable(editable);
  setObjectName(name);
  if (lineEdit()) lineEdit()->setObjectName(name);
}

void t_mycombobox::setEnabled(bool on) {
  // Closes an open drop-down list so that it is not left open over a disabled box.
  if (!on) hidePopup();
  QComboBox::setEnabled(on);
}

// ---------------------------------------------------------------------------------------------
t_mystyle::t_mystyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

int t_mystyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  // Both indicator dimensions are 20 pixels; all other metrics come from the Windows style.
  if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) return 20;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

t_mycheckbox::t_mycheckbox(QWidget* parent, const QString& name) : QCheckBox(parent), style_(new t_mystyle) {
  setObjectName(name);
  setStyle(style_);
}

t_mycheckbox::~t_mycheckbox() {
  // Detaches the style before deleting it, so the check box no longer refers to a deleted style.
  setStyle(nullptr);
  delete style_;
}

// ---------------------------------------------------------------------------------------------
namespace {

// 16 x 16 button icon: a blue minus or plus on white.
QIcon signIcon(bool plus) {
  QPixmap pm(16, 16);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.fillRect(3, 7, 10, 2, Qt::blue);
  if (plus) p.fillRect(7, 3, 2, 10, Qt::blue);
  return QIcon(pm);
}

}  // namespace

t_uniline::t_uniline(t_panelgrid* canvas, QList<t_uniline*>* rows, t_keyword* key, int x, int y, const QString& rowText,
                     bool firstRow)
    : QWidget(canvas->contents()), canvas_(canvas), rows_(rows), key_(key), x_(x), y_(y) {
  // The row widget itself stays hidden. Its edits and buttons are separate children of the canvas
  // contents, positioned by place().
  hide();
  const int h = canvas->fontHeight();
  const int c = canvas->charWidth();
  // The field text is the panel text between '>' and '<' less one character at each end.
  const QString tmpl = key->fieldText();
  template_ = tmpl;

  bool shortOfValues = false;
  int search = 0;
  int start = -1;
  // Each run of '%' (editable) or '&' (read-only) is one column. The extra step past the end, with
  // a null character, closes a run that ends the template. For example, "%%%  &&" with charWidth 8
  // and height 16 gives an edit at 0 of width 28 and a read-only edit at 40 of width 20.
  for (int pos = 0; pos <= tmpl.length(); ++pos) {
    const QChar ch = pos < tmpl.length() ? tmpl[pos] : QChar();
    const bool inColumn = ch == QLatin1Char('%') || ch == QLatin1Char('&');
    if (inColumn && start < 0) {
      start = pos;
      auto* edit = new t_mylineedit(canvas->contents(), key->name());
      edit->hide();
      if (ch == QLatin1Char('&')) edit->setReadOnly(true);
      QString value;
      // Values are the quoted strings of rowText in order: '"a" "b"' fills "a" and then "b". Once
      // a quote pair is missing, every later column stays blank.
      const int open = shortOfValues ? -1 : rowText.indexOf(QLatin1Char('"'), search);
      const int close = open < 0 ? -1 : rowText.indexOf(QLatin1Char('"'), open + 1);
      if (open < 0 || close < 0) {
        shortOfValues = true;
      } else {
        value = rowText.mid(open + 1, close - open - 1);
        search = close + 1;
      }
      edit->setText(value);
      // Read-only columns, and values fixed by '#', lock the edit and drop the delete and repeat
      // buttons for this row.
      if (edit->isReadOnly()) {
        edit->QLineEdit::setEnabled(false);
        buttons_ = false;
      }
      edit->setFrame(false);
      connect(edit, QOverload<QWidget*>::of(&t_mylineedit::textChanged), this, &t_uniline::slotEnsureVisible);
      edits_ << edit;
      offsets_ << pos * c;
    } else if (!inColumn && start >= 0) {
      edits_.last()->resize((pos - start) * c + 4, h + 2);
      start = -1;
    }
  }

  if (buttons_ && !edits_.isEmpty()) {
    delete_ = new QPushButton(canvas->contents());
    repeat_ = new QPushButton(canvas->contents());
    delete_->setObjectName(QStringLiteral("uniline_delete"));
    repeat_->setObjectName(QStringLiteral("uniline_repeat"));
    for (QPushButton* b : {delete_, repeat_}) {
      b->hide();
      b->resize(h, h);
      b->setIconSize(QSize(16, 16));
    }
    delete_->setIcon(signIcon(false));
    repeat_->setIcon(signIcon(true));
    connect(delete_, &QPushButton::clicked, this, &t_uniline::slotDelete);
    connect(repeat_, &QPushButton::clicked, this, &t_uniline::slotRepeat);
  }
  place();
  connect(canvas, &t_panelgrid::contentsMoving, this, QOverload<int, int>::of(&t_uniline::slotShow));
  connect(canvas, &t_panelgrid::sizeChanged, this, QOverload<>::of(&t_uniline::slotShow));
  slotShow();
  // The missing-values warning is given only for the first row, so a short table warns once.
  if (firstRow && shortOfValues) showMessage(QStringLiteral("Not enough Values in uniline widget - using blanks"));
}

t_uniline::~t_uniline() { removeWidgets(); }

void t_uniline::removeWidgets() {
  for (t_mylineedit* e : edits_) delete e;
  edits_.clear();
  delete delete_;
  delete repeat_;
  delete_ = repeat_ = nullptr;
}

void t_uniline::place() {
  for (int i = 0; i < edits_.size(); ++i) edits_[i]->move(x_ + offsets_[i], y_);
  if (delete_ && !edits_.isEmpty()) {
    const int h = canvas_->fontHeight();
    const int right = edits_.last()->x() + edits_.last()->width();
    // The buttons, each h wide, follow the last edit: delete 3 pixels to its right, repeat h + 3
    // further.
    delete_->move(right + 3, y_ + 1);
    repeat_->move(right + h + 6, y_ + 1);
  }
}

QString t_uniline::text() const {
  QString s;
  // Edits "a " and "b" give '"a" "b"'. Fixed edits contribute their '#' frame.
  for (const t_mylineedit* e : edits_) s += QStringLiteral(" \"") + e->text().trimmed() + QLatin1Char('"');
  return s.trimmed();
}

void t_uniline::moveBy(int dy) {
  y_ += dy;
  place();
  slotShow();
}

void t_uniline::setEnabled(bool on) {
  enabled_ = on;
  if (delete_) delete_->setEnabled(on);
  if (repeat_) repeat_->setEnabled(on);
  for (t_mylineedit* e : edits_)
    if (!e->isReadOnly()) e->QLineEdit::setEnabled(on);
}

void t_uniline::slotShow(int /*x*/, int y) {
  // Rows within 50 pixels above or below the viewport are shown. With y = 200 and a visible height
  // of 400, rows with y_ between 150 and 650 are shown.
  const bool visible = y_ > y - 50 && y_ < y + canvas_->visibleHeight() + 50;
  QList<QWidget*> all;
  for (t_mylineedit* e : edits_) all << e;
  if (delete_) all << delete_ << repeat_;
  for (QWidget* w : all) {
    if (visible) {
      w->show();
    } else {
      // Focus is cleared before hiding, so no hidden widget keeps the keyboard.
      w->clearFocus();
      w->hide();
    }
  }
}

void t_uniline::slotShow() { slotShow(canvas_->contentsX(), canvas_->contentsY()); }

void t_uniline::slotDelete() {
  // The last remaining row cannot be deleted.
  if (!rows_ || rows_->size() <= 1) return;
  if (userInterface()) userInterface()->setBusy(true);
  const int step = 2 * canvas_->fontHeight();
  const int at = rows_->indexOf(this);
  // Rows are spaced two font heights apart, so every row below moves up by one step.
  for (int i = at + 1; i < rows_->size(); ++i) (*rows_)[i]->moveBy(-step);
  rows_->removeAt(at);
  // The clicked button is still in its signal: the widgets go once control returns.
  for (t_mylineedit* e : edits_) {
    e->hide();
    e->deleteLater();
  }
  edits_.clear();
  for (QPushButton* b : {delete_, repeat_}) {
    if (!b) continue;
    b->hide();
    b->deleteLater();
  }
  delete_ = repeat_ = nullptr;
  canvas_->resizeContents(0, rows_->last()->rowY() + step);
  if (userInterface()) userInterface()->setBusy(false);
  // A null rows_ makes later delete or repeat calls on this row do nothing until it is deleted.
  rows_ = nullptr;
  deleteLater();
}

void t_uniline::slotRepeat() {
  if (!rows_) return;
  if (userInterface()) userInterface()->setBusy(true);
  const int step = 2 * canvas_->fontHeight();
  // The copy takes this row's text and starts at this row's position. The loop below then moves it
  // and every following row down one step; with a font height of 16 and this row at 100, the copy
  // lands at 132.
  auto* row = new t_uniline(canvas_, rows_, key_, x_, y_, text(), true);
  row->setEnabled(enabled_);
  const int at = rows_->indexOf(this) + 1;
  rows_->insert(at, row);
  for (int i = at; i < rows_->size(); ++i) (*rows_)[i]->moveBy(step);
  canvas_->resizeContents(0, rows_->last()->rowY() + step);
  if (userInterface()) userInterface()->setBusy(false);
}

void t_uniline::slotEnsureVisible(QWidget* edit) {
  // Scrolls the canvas so the edit being typed into comes into view, with a horizontal margin of
  // its width plus 20 and a vertical margin of 20.
  canvas_->ensureVisible(edit->x(), y_, edit->width() + 20, 20);
}
