// The scrollable character grid on which the fields of a panel stand: the contents widget
// that holds labels and field widgets, the grid's cell size in the panel font, and the
// contents coordinates. The panel canvas (t_canvas) is one; the fields and their widgets
// know only this grid, so that they stand below the canvas that makes them.
#pragma once
#include <QScrollArea>

class t_panelgrid : public QScrollArea {
  Q_OBJECT

public:
  explicit t_panelgrid(QWidget* parent = nullptr);

  // Grid: font height, width of 'W', row height (1.6 x font height, cut).
  int fontHeight() const;
  int charWidth() const;
  int rowHeight() const;

  // The contents widget: parent of the labels and field widgets, in contents coordinates.
  QWidget* contents() const { return contents_; }
  // WIDGET becomes a child of the contents at (X, Y) and is shown.
  void addChild(QWidget* widget, int x, int y);
  int contentsX() const;
  int contentsY() const;
  int contentsWidth() const;
  int contentsHeight() const;
  int visibleWidth() const;
  int visibleHeight() const;

signals:
  void sizeChanged();
  // The visible part of the contents moved to (x, y).
  void contentsMoving(int x, int y);

public slots:
  // A field's keyword changed: fields enabled by their conditions (the canvas's).
  virtual void slotFieldChanged() = 0;
  // A radio button's keyword changed: the fields of the radio keys enabled (the canvas's).
  virtual void slotRadioButtonChanged() = 0;
  // Contents size, never smaller than the shown panel.
  void resizeContents(int w, int h);

protected:
  void resizeEvent(QResizeEvent* event) override;
  // Keeps the panel font on whole pixels per character (see panelgrid.cpp).
  void changeEvent(QEvent* event) override;
  // FONT with full hinting, the font the grid is measured in.
  static QFont onGrid(QFont font);

  // Size of the shown panel in pixels (0 while none is shown), below which the contents
  // never shrink.
  int panelWidth_ = 0;
  int panelHeight_ = 0;

private:
  void scrolled();

  QWidget* contents_;
};
