#include "panelgrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QScrollBar>

// The panel font with full hinting. Fields stand on a grid of whole pixels (a column is the
// width of 'W' cut to an integer), while a panel line is drawn as one label; with the font's
// fractional advances (DejaVu Sans Mono: 13.23 pixels at 16 pt for a column of 13) the text
// drifts off the grid along the line, a quarter of a column per four characters, so that the
// '%' marks under the fields peek out beside them and texts run into fields. Full hinting gives
// every character the whole-pixel advance of the grid.
QFont t_panelgrid::onGrid(QFont font) {
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

t_panelgrid::t_panelgrid(QWidget* parent) : QScrollArea(parent), contents_(new QWidget) {
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &t_panelgrid::scrolled);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &t_panelgrid::scrolled);
}

int t_panelgrid::fontHeight() const { return QFontMetrics(font()).height(); }
int t_panelgrid::charWidth() const { return QFontMetrics(font()).horizontalAdvance(QLatin1Char('W')); }
int t_panelgrid::rowHeight() const { return static_cast<int>(1.6 * fontHeight()); }

void t_panelgrid::addChild(QWidget* widget, int x, int y) {
  if (widget->parentWidget() != contents_) widget->setParent(contents_);
  widget->move(x, y);
  widget->show();
}

int t_panelgrid::contentsX() const { return horizontalScrollBar()->value(); }
int t_panelgrid::contentsY() const { return verticalScrollBar()->value(); }
int t_panelgrid::contentsWidth() const { return contents_->width(); }
int t_panelgrid::contentsHeight() const { return contents_->height(); }
int t_panelgrid::visibleWidth() const { return viewport()->width(); }
int t_panelgrid::visibleHeight() const { return viewport()->height(); }

void t_panelgrid::changeEvent(QEvent* event) {
  // A font given later (the font dialog) is put on the grid as well; the second change that
  // this makes finds the font on the grid already.
  if (event->type() == QEvent::FontChange && font().hintingPreference() != QFont::PreferFullHinting)
    setFont(onGrid(font()));
  QScrollArea::changeEvent(event);
}

void t_panelgrid::scrolled() { emit contentsMoving(contentsX(), contentsY()); }

void t_panelgrid::resizeContents(int w, int h) {
  contents_->resize(qMax(w, panelWidth_), qMax(h, panelHeight_));
  emit sizeChanged();
}

void t_panelgrid::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  emit sizeChanged();
}
