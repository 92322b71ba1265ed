// Date dialog: the menu's current date (MODJULDATE) in four forms (calendar date, Modified
// Julian Date, GPS week and day, year and day of year), entered in any one form, stepped by
// a day and made the current date. Only the form chosen last is read; choosing another form
// or stepping drops a text that was refused, and Cancel (or closing the window) leaves the
// dialog without taking a date.
#pragma once
#include "model/menuvars.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class t_datedial : public QDialog {
  Q_OBJECT

public:
  t_datedial();

  const t_date& workingDate() const { return date_; }
  QLineEdit* edit(int row) const { return edits_[row]; }      // row 0..3
  QPushButton* setButton(int row) const { return sets_[row]; }
  QLabel* label(int row) const { return labels_[row]; }
  QPushButton* plusButton() const { return plus_; }
  QPushButton* minusButton() const { return minus_; }
  QPushButton* computeButton() const { return compute_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }

signals:
  void dateAccept();
  void dateClosed();

public slots:
  void slotPlus();
  void slotMinus();
  bool compute();  // false when the entered form holds no date (the working date stays)
  void slotHlp();
  void slotSet();
  void slotOK();
  void setYMD();
  void setMJD();
  void setGPS();
  void setDOY();
  // Closes the dialog without taking a date (the Cancel button and the Escape key).
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void choose(int row);
  // Writes the four texts from the working date; every form is shown, disabled and unedited.
  void showDate();

  int refused_ = -1;  // form whose text compute() refused and that still shows it, or -1

  t_date date_;
  QLabel* labels_[4];
  QLineEdit* edits_[4];
  QPushButton* sets_[4];
  QPushButton* plus_;
  QPushButton* minus_;
  QPushButton* compute_;
  QPushButton* ok_;
  QPushButton* cancel_;
};
