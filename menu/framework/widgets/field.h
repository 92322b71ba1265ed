// One keyword of the shown panel joined to the widget that edits it: creation and placement on
// the canvas grid, filling from the display values, copying back, enabling and the check of
// the values before the panel is left.
#pragma once
#include "model/keyword.h"

#include <QList>
#include <QObject>
#include <QString>

class QAbstractButton;
class QButtonGroup;
class QWidget;
class t_panelgrid;
class t_panel;
class t_selwin;
class t_uniline;

class t_field : public QObject, public t_fieldlink {
  Q_OBJECT

public:
  // Creates and shows the widget named by KEY's widget attribute; an empty or unknown one is
  // reported and leaves the field invalid.
  t_field(t_panelgrid* canvas, t_keyword* key, t_panel* panel);
  ~t_field() override;

  void updateKeyword() override;
  void setEnabled(bool on);
  void addToGroup(QButtonGroup* group);
  // Appends this field's complaints (nothing when its main widget is disabled).
  void check(QString& text);
  QString validate(const QString& text, int column) const;
  // After a check the user went on from: a folder typed that the value does not keep gives
  // way to the file's name in the field (showUsedFiles of validate.h).
  void showUsedFiles();

  bool valid() const { return valid_; }
  bool enabled() const { return enabled_; }
  t_keyword* keyword() const { return key_; }
  const QString& widgetType() const { return widget_; }
  int x() const { return x_; }
  int y() const { return y_; }
  // The field's widgets; the first is the main widget (uniline: none, see rows()).
  const QList<QWidget*>& widgets() const { return widgets_; }
  const QList<t_uniline*>& rows() const { return rows_; }
  t_selwin* selwin() const { return selwin_; }
  QAbstractButton* radioButton() const;

public slots:
  void slotEnsureVisible();

private:
  bool mainWidgetEnabled() const;

  t_panelgrid* canvas_;
  t_keyword* key_;
  QString widget_;
  QList<QWidget*> widgets_;
  QList<t_uniline*> rows_;
  t_selwin* selwin_ = nullptr;
  int x_ = 0;
  int y_ = 0;
  bool valid_ = true;
  bool enabled_ = true;
};
