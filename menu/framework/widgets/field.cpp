/*
 * Joins one keyword to the widget that edits it. The constructor picks the widget from the
 * keyword's widget attribute, fills it from the display values and places it on the canvas grid.
 * It also registers the field with the keyword through setField. Edits reach the keyword's
 * slotThisKeyMayChanged, and the keyword's keyChanged reaches the canvas and slotEnsureVisible.
 * updateKeyword copies the widget state back as display values, and check and showUsedFiles pass
 * to validate.h, but only while the main widget is enabled.
 */
#include "field.h"

#include "fieldwidgets.h"
#include "panelgrid.h"
#include "selwin.h"
#include "base/fileutil.h"
#include "base/message.h"
#include "model/keyword.h"
#include "model/menuconf.h"
#include "validation/validate.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>


t_field::t_field(t_panelgrid* canvas, t_keyword* key, t_panel* /*panel*/) : canvas_(canvas), key_(key) {
  key_->setField(this);
  widget_ = key->description().widget();
  const int h = canvas->fontHeight();
  const int c = canvas->charWidth();
  const int r = canvas->rowHeight();
  // Pixel geometry comes from the key's columns: with startColumn 10, endColumn 20 and c = 8, the
  // field starts at x = 94 and is 64 pixels wide.
  x_ = (key->startColumn() + 2) * c - 2;
  y_ = key->lineIndex() * r - 2;
  int w = (key->endColumn() - key->startColumn() - 2) * c;
  const int hh = h + 4;
  QWidget* parent = canvas->contents();
  auto mayChange = [this]() { key_->slotThisKeyMayChanged(); };

  // For uniline and lineedit fields with a taskhop, the values are updated before they are read
  // below, so the widget starts from the refreshed values.
  if (key->description().hasTaskhop() && (widget_ == QLatin1String("uniline") || widget_ == QLatin1String("lineedit")))
    key->updateValues(true, true);

  QWidget* main = nullptr;
  if (widget_ == QLatin1String("initmenu")) {
    main = new QLabel(menuConf().value(key->description().pointer()), parent);
  } else if (widget_ == QLatin1String("comment")) {
    QString text = key->displayValue();
    menuConf().substitute(text);
    main = new QLabel(text, parent);
  } else if (widget_ == QLatin1String("uniline")) {
    // Each value becomes one row, stacked 2*h apart, and only the first row is flagged by the last
    // argument; when the rows reach below the contents, the contents are resized to the rows'
    // bottom.
    int rowY = y_;
    const QStringList values = key->displayValues();
    for (int i = 0; i < values.size(); ++i) {
      rows_ << new t_uniline(canvas, &rows_, key, x_, rowY, values[i], i == 0);
      rowY += 2 * h;
    }
    if (rowY > canvas->contentsHeight()) canvas->resizeContents(0, rowY);
  } else if (widget_ == QLatin1String("selwin")) {
    selwin_ = new t_selwin(canvas, key, x_, y_, w, hh, parent);
    selwin_->blockSignals(true);
    selwin_->setText(key->displayValue());
    selwin_->blockSignals(false);
    connect(selwin_, &t_selwin::changed, key, mayChange);
    widgets_ << selwin_;
  } else if (widget_ == QLatin1String("combobox")) {
    auto* box = new t_mycombobox(key->description().editable(), parent, key->name());
    const QStringList cards = key->description().cards();
    box->addItems(cards);
    const QString current = key->displayValue().simplified();
    // The last matching card is chosen; a value not among the cards is inserted at index 0 and
    // selected, so it stays shown (cards A, B with value C give C, A, B with C current).
    const int at = cards.lastIndexOf(current);
    if (at >= 0) {
      box->setCurrentIndex(at);
    } else {
      box->insertItem(0, current);
      box->setCurrentIndex(0);
    }
    connect(box, QOverload<int>::of(&QComboBox::activated), key, mayChange);
    connect(box, &QComboBox::editTextChanged, key, mayChange);
    w += 2 * c;
    main = box;
  } else if (widget_ == QLatin1String("lineedit")) {
    auto* edit = new t_mylineedit(parent, key->name());
    edit->setText(key->displayValue());
    connect(edit, QOverload<const QString&>::of(&QLineEdit::textChanged), key, mayChange);
    main = edit;
  } else if (widget_ == QLatin1String("spinbox")) {
    const t_keydescr& d = key->description();
    auto* spin = new t_myspinbox(d.range(0), d.range(1), d.range(2), parent, key->name());
    spin->setValue(key->displayValue().trimmed().toInt());
    connect(spin, &QSpinBox::textChanged, key, mayChange);
    w += 2 * c;
    // Room for the widest legal value beside the arrows, also when the field's run is short
    // for it (a three-digit maximum in a three-column run would lose its first digit).
    w = qMax(w, spin->minimumSizeHint().width());
    main = spin;
  } else if (widget_ == QLatin1String("checkbox")) {
    auto* box = new t_mycheckbox(parent, key->name());
    box->setFocusPolicy(Qt::StrongFocus);
    box->setChecked(key->displayValue().trimmed().toInt() == 1);
    connect(box, &QCheckBox::stateChanged, key, mayChange);
    main = box;
  } else if (widget_ == QLatin1String("radiobutton")) {
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(key->name());
    // Exclusive only within the button group of its group attribute.
    radio->setAutoExclusive(false);
    radio->setFocusPolicy(Qt::StrongFocus);
    radio->setChecked(key->displayValue().trimmed().toInt() == 1);
    connect(radio, &QRadioButton::toggled, key, mayChange);
    // A radio button's change also reruns the canvas's radiokeys enabling, which enables or
    // disables the keys it names.
    connect(key, &t_keyword::keyChanged, canvas, &t_panelgrid::slotRadioButtonChanged);
    main = radio;
  } else {
    valid_ = false;
    showMessage(QStringLiteral("Keyword ") + key->name() + QStringLiteral(":\n") +
                QStringLiteral("empty or unknown widget type ") + widget_);
  }

  if (main) {
    // A check box or radio button is at least as wide as its indicator, so that the indicator
    // shows whole also in a one-character field.
    if (auto* button = qobject_cast<QAbstractButton*>(main)) {
      QStyleOptionButton opt;
      opt.initFrom(button);
      const bool radio = qobject_cast<QRadioButton*>(button);
      w = qMax(w, button->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth,
                                               &opt, button) + 2);
    }
    // The main widget is prepended, so widgets_[0] is always the main widget, or the selwin when
    // there is none; updateKeyword, setEnabled and radioButton rely on that first place.
    main->resize(w, hh);
    canvas->addChild(main, x_, y_);
    widgets_.prepend(main);
  }
  // Only a valid field is connected; the canvas deletes an invalid one at once.
  if (valid_) {
    connect(key, &t_keyword::keyChanged, canvas, &t_panelgrid::slotFieldChanged);
    connect(key, &t_keyword::keyChanged, this, &t_field::slotEnsureVisible);
  }
  setEnabled(key->isActive());
}

// The keyword's link is cleared only when it still points here, and every connection from the
// keyword to the canvas, including the radio-button one, is cut before the widgets go.
t_field::~t_field() {
  if (key_->field() == this) key_->setField(nullptr);
  disconnect(key_, nullptr, canvas_, nullptr);
  qDeleteAll(rows_);
  rows_.clear();
  for (QWidget* w : widgets_) delete w;
  widgets_.clear();
}

QAbstractButton* t_field::radioButton() const {
  return widget_ == QLatin1String("radiobutton") && !widgets_.isEmpty() ? qobject_cast<QAbstractButton*>(widgets_[0])
                                                                        : nullptr;
}

// Copies each widget's state into the key's display values; a uniline gives one value per row, in
// row order.
void t_field::updateKeyword() {
  // The keyword holds 8-bit text, as the files it is written to: a character typed into a
  // field that no byte stands for ("東") is kept as its UTF-8 bytes (eightBitForm).
  if (widget_ == QLatin1String("uniline")) {
    QStringList values;
    for (const t_uniline* row : rows_) values << eightBitForm(row->text());
    key_->setDisplayValues(values);
  } else if (widget_ == QLatin1String("selwin")) {
    key_->setDisplayValue(eightBitForm(selwin_->text()));
  } else if (widget_ == QLatin1String("lineedit")) {
    key_->setDisplayValue(eightBitForm(static_cast<t_mylineedit*>(widgets_[0])->text()));
  } else if (widget_ == QLatin1String("combobox")) {
    key_->setDisplayValue(eightBitForm(static_cast<QComboBox*>(widgets_[0])->currentText()));
  } else if (widget_ == QLatin1String("spinbox")) {
    auto* spin = static_cast<t_myspinbox*>(widgets_[0]);
    // interpretText takes a number that was typed but not yet confirmed, so the value copied is
    // what the user sees.
    spin->interpretText();
    key_->setDisplayValue(spin->text());
  } else if (widget_ == QLatin1String("checkbox") || widget_ == QLatin1String("radiobutton")) {
    auto* b = static_cast<QAbstractButton*>(widgets_[0]);
    const auto* box = qobject_cast<QCheckBox*>(b);
    // A partially checked check box counts as on, giving "1".
    const bool on = b->isChecked() || (box && box->checkState() == Qt::PartiallyChecked);
    key_->setDisplayValue(on ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

void t_field::setEnabled(bool on) {
  enabled_ = on;
  // A combobox is enabled or disabled on its own and returns early, skipping the loop below.
  if (widget_ == QLatin1String("combobox")) {
    static_cast<t_mycombobox*>(widgets_[0])->setEnabled(on);
    return;
  }
  for (t_uniline* row : rows_) row->setEnabled(on);
  for (QWidget* w : widgets_) {
    if (w == selwin_)
      selwin_->setEnabled(on);
    else if (auto* edit = qobject_cast<t_mylineedit*>(w); edit && edit->fixed())
      continue;  // a fixed value stays read-only and disabled
    else
      w->setEnabled(on);
  }
}

// A uniline has no widgets_, so its enabled_ flag decides; for the others the main widget's own
// state decides, so a fixed line edit that stays disabled is never checked.
bool t_field::mainWidgetEnabled() const {
  if (widget_ == QLatin1String("uniline")) return enabled_;
  return !widgets_.isEmpty() && widgets_[0]->isEnabled();
}

void t_field::addToGroup(QButtonGroup* group) {
  QAbstractButton* b = radioButton();
  if (!b) return;
  if (b->group()) b->group()->removeButton(b);
  group->addButton(b);
}

void t_field::check(QString& text) {
  if (!mainWidgetEnabled()) return;
  text += checkKeyword(*key_);
}

void t_field::showUsedFiles() {
  // The shown text is rewritten only for selwin and lineedit fields, and only when validate's
  // showUsedFiles reports that something was told of this key.
  if (!mainWidgetEnabled() || !::showUsedFiles(*key_)) return;
  if (widget_ == QLatin1String("selwin"))
    selwin_->setText(key_->displayValue());
  else if (widget_ == QLatin1String("lineedit"))
    static_cast<t_mylineedit*>(widgets_[0])->setText(key_->displayValue());
}

QString t_field::validate(const QString& text, int column) const { return validateText(*key_, text, column); }

// Scrolls so that a 10 by 10 area at the field's top-left corner is visible.
void t_field::slotEnsureVisible() { canvas_->ensureVisible(x_, y_, 10, 10); }
