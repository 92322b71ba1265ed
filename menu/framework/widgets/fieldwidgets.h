// The adapted toolkit widgets of panel fields: a line edit for fixed values framed by '#', a
// spin box that tells the user when typed input was changed, a combo box that closes its list
// when disabled, a check box with a larger indicator, and the row widget of a multi-line value
// table (uniline) with one line edit per column and buttons to delete or repeat the row.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <QWidget>

class t_panelgrid;
class t_keyword;

class t_mylineedit : public QLineEdit {
  Q_OBJECT

public:
  t_mylineedit(QWidget* parent, const QString& name);
  // A text of more than one character framed by '#' is fixed: shown without the frame,
  // read-only and disabled for good. Any other text is shown unchanged.
  void setText(const QString& text);
  // The shown text, framed by '#' again when fixed.
  QString text() const;
  bool fixed() const { return fixed_; }

signals:
  void textChanged(QWidget*);

public slots:
  void slotTextChanged();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  bool fixed_ = false;
};

// Spin box whose typed input outside the range (or no number) is corrected to the range with
// the warning "Field <name>:\nUser Input Changed to <value>\n". Out-of-range numbers may be
// typed; the correction runs when the input is taken over (Enter, focus leaving the box, or
// the field copying its value).
class t_myspinbox : public QSpinBox {
public:
  t_myspinbox(int minimum, int maximum, int step, QWidget* parent, const QString& name);
  // Takes over the typed text, correcting and warning as described above. Not re-entered.
  void interpretText();
  QLineEdit* editor() const { return lineEdit(); }

protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

class t_mycombobox : public QComboBox {
public:
  t_mycombobox(bool editable, QWidget* parent, const QString& name);
  // Disabling first closes the drop-down list.
  void setEnabled(bool on);
};

// The Windows style with a 20-pixel check-box indicator.
class t_mystyle : public QProxyStyle {
public:
  t_mystyle();
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

class t_mycheckbox : public QCheckBox {
public:
  t_mycheckbox(QWidget* parent, const QString& name);
  ~t_mycheckbox() override;

private:
  t_mystyle* style_;
};

// One row of a uniline field: a hidden widget that places one t_mylineedit per column of the
// keyword's field template on the canvas, plus delete and repeat buttons.
class t_uniline : public QWidget {
  Q_OBJECT

public:
  t_uniline(t_panelgrid* canvas, QList<t_uniline*>* rows, t_keyword* key, int x, int y, const QString& rowText,
            bool firstRow);
  ~t_uniline() override;

  // For each column a blank and the column's text (stripped) in double quotes; the whole
  // stripped.
  QString text() const;
  void moveBy(int dy);
  void setEnabled(bool on);

  int rowY() const { return y_; }
  const QList<t_mylineedit*>& edits() const { return edits_; }
  QPushButton* deleteButton() const { return delete_; }
  QPushButton* repeatButton() const { return repeat_; }

public slots:
  void slotShow(int x, int y);
  void slotShow();
  void slotDelete();
  void slotRepeat();
  void slotEnsureVisible(QWidget* edit);

private:
  void place();
  void removeWidgets();

  t_panelgrid* canvas_;
  QList<t_uniline*>* rows_;
  t_keyword* key_;
  QString template_;
  int x_;
  int y_;
  QList<t_mylineedit*> edits_;
  QList<int> offsets_;  // x offset of each edit within the row
  QPushButton* delete_ = nullptr;
  QPushButton* repeat_ = nullptr;
  bool buttons_ = true;
  bool enabled_ = true;
};
