// The scrollable panel area of the main window: one panel of an input file as text labels on
// a character grid with a field widget over every '>' ... '<' run, radio-button groups, field
// enabling, the panel check, and a one-line progress text while a program runs.
#pragma once
#include "panelgrid.h"

#include <QHash>
#include <QList>
#include <QString>

class QButtonGroup;
class QLabel;
class t_field;
class t_inpfile;
class t_panel;

class t_canvas : public t_panelgrid {
  Q_OBJECT

public:
  explicit t_canvas(QWidget* parent = nullptr);
  ~t_canvas() override;

  // Lays out the file's current panel (clearPanel first).
  void showPanel(t_inpfile* file);
  // Removes labels, fields and groups of the shown panel.
  void clearPanel();
  // Every field copies its widget's state into its keyword's display values.
  void updateKeywords();
  // Panel check for an input file of type FILETYPE: 3 go on, 4 stay ("Back").
  int checkPanel(int fileType);
  // One centred line of text while no panel is shown (progress of a program run); it is
  // painted at once and stays until the next panel or clear.
  void showText(const QString& text);
  // Object name of the widget with the keyboard focus (the keyword being edited), or empty.
  QString focusName() const;

  t_panel* panel() const { return panel_; }
  t_inpfile* inpFile() const { return file_; }
  const QList<t_field*>& fields() const { return fields_; }
  const QList<QLabel*>& labels() const { return labels_; }
  QButtonGroup* buttonGroup(const QString& name) const { return groups_.value(name); }
  const QString& progressText() const { return text_; }

signals:
  void fieldChanged();

public slots:
  void slotFieldChanged() override;
  void slotRadioButtonChanged() override;
  void slotScrollPageDown();
  void slotScrollPageUp();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  t_panel* panel_ = nullptr;
  t_inpfile* file_ = nullptr;
  QList<QLabel*> labels_;
  QList<t_field*> fields_;
  QHash<QString, QButtonGroup*> groups_;
  QString text_;
};
