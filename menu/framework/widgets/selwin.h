// File selection field: a line edit for a file name, pattern, range or SELECTED, with a button
// that opens the menu's file dialog in the keyword's directory or, for keywords that choose
// among another keyword's values, the selection dialog. Typing reaches the keyword one second
// after the last keystroke.
#pragma once
#include <QDialog>
#include <QLineEdit>
#include <QStringList>

class QListWidget;
class QPushButton;
class QTimer;
class t_panelgrid;
class t_keyword;

class t_selwin : public QLineEdit {
  Q_OBJECT

public:
  // With CANVAS the line edit is a child of the canvas contents at (x, y); without one it is a
  // child of PARENT with that geometry. The button stands HEIGHT/2 to the right.
  t_selwin(t_panelgrid* canvas, t_keyword* key, int x, int y, int width, int height, QWidget* parent);
  ~t_selwin() override;

  // The line edit and the button together.
  void setEnabled(bool on);
  QPushButton* button() const { return button_; }
  QTimer* timer() const { return timer_; }

signals:
  void changed();

public slots:
  void slotTextChanged();
  void slotTimerTimeout();
  void slotEvalList();
  void slotEvalListSeldial();

private:
  t_keyword* key_;
  QPushButton* button_;
  QTimer* timer_;
};

class t_seldial : public QDialog {
  Q_OBJECT

public:
  // Modal list of CHOICES; entries equal to a text of SELECTED (or to it in double quotes)
  // start selected. On OK, SELECTED becomes the texts of the selected entries.
  t_seldial(QWidget* parent, const QString& caption, const QStringList& choices, QStringList& selected,
            bool multiple);

  QListWidget* list() const { return list_; }
  QPushButton* allButton() const { return all_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

public slots:
  void selAll();
  void accept() override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QListWidget* list_;
  QPushButton* all_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QStringList& selected_;
};
