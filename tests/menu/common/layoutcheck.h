// Layout checks for widget tests: widgets that cover one another and texts cut by their widget.
#pragma once
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

namespace tltest {

// What a container shows: every visible label, button, line edit, combo box, spin box and frame
// line below CONTAINER (parts inside such a widget, like a spin box's editor, are not counted
// on their own), with its rectangle in CONTAINER's coordinates. A label's rectangles are those
// of its runs of non-blank characters, so that a panel line whose blanks hold fields does not
// count as covering them.
struct t_shownPart {
  QWidget* widget = nullptr;
  QRect rect;
};
QVector<t_shownPart> shownParts(QWidget* container);

// Short description of a widget for messages: class, object name and text.
QString describePart(const QWidget* w);

// One message per pair of shown parts of different widgets that overlap, or of which one is a
// label's text and that stand closer side by side than half a blank of CONTAINER's font.
QStringList overlaps(QWidget* container);

// One message per run of field marks ('%' or '&') in a one-line label below CONTAINER that no
// other shown widget covers whole: a panel line's field columns lie under the field's widget,
// and a mark that stands beside it shows as a stray glyph.
QStringList uncoveredMarks(QWidget* container);

// One message per label, push button, radio button or check box below CONTAINER whose text is
// wider than the room the widget gives it.
QStringList cutTexts(QWidget* container);

}  // namespace tltest
