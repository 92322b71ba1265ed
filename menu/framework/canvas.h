// The scrollable panel area of the main window: one panel of an input file as text labels on
// a character grid with a field widget over every '>' ... '<' run, radio-button groups, field
// enabling, the panel check, and a one-line progress text while a program runs.
#pragma once
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QString>

class QButtonGroup;
class QLabel;
class t_field;
class t_inpfile;
class t_panel;

class t_canvas : public QScrollArea {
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

  // Grid: font height, width of 'W', row height (1.6 x font height, cut).
  int fontHeight() const;
  int charWidth() const;
  int rowHeight() const;

  // The panel's contents widget: parent of the labels and field widgets, in contents
  // coordinates.
  QWidget* contents() const { return contents_; }
  void addChild(QWidget* widget, int x, int y);
  int contentsX() const;
  int contentsY() const;
  int contentsWidth() const;
  int contentsHeight() const;
  int visibleWidth() const;
  int visibleHeight() const;

  t_panel* panel() const { return panel_; }
  t_inpfile* inpFile() const { return file_; }
  const QList<t_field*>& fields() const { return fields_; }
  const QList<QLabel*>& labels() const { return labels_; }
  QButtonGroup* buttonGroup(const QString& name) const { return groups_.value(name); }
  const QString& progressText() const { return text_; }

signals:
  void fieldChanged();
  void sizeChanged();
  // The visible part of the contents moved to (x, y).
  void contentsMoving(int x, int y);

public slots:
  void slotFieldChanged();
  void slotRadioButtonChanged();
  void slotScrollPageDown();
  void slotScrollPageUp();
  // Contents size, never smaller than the shown panel.
  void resizeContents(int w, int h);

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Keeps the panel font on whole pixels per character (see canvas.cpp).
  void changeEvent(QEvent* event) override;

private:
  void scrolled();

  QWidget* contents_;
  t_panel* panel_ = nullptr;
  t_inpfile* file_ = nullptr;
  QList<QLabel*> labels_;
  QList<t_field*> fields_;
  QHash<QString, QButtonGroup*> groups_;
  int panelWidth_ = 0;
  int panelHeight_ = 0;
  QString text_;
};
