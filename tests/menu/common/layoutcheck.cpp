#include "layoutcheck.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

namespace tltest {

namespace {

bool counted(const QWidget* w) {
  if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
      qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
    return true;
  const auto* f = qobject_cast<const QFrame*>(w);
  return f && (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine);
}

// Whether W lies inside another counted widget below CONTAINER.
bool insideCounted(const QWidget* w, const QWidget* container) {
  for (const QWidget* p = w->parentWidget(); p && p != container; p = p->parentWidget())
    if (counted(p)) return true;
  return false;
}

QString textOf(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (const auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  return QString();
}

}  // namespace

QString describePart(const QWidget* w) {
  return QString::fromLatin1(w->metaObject()->className()) + " '" + w->objectName() + "' \"" + textOf(w).trimmed() +
         "\"";
}

QVector<t_shownPart> shownParts(QWidget* container) {
  QVector<t_shownPart> parts;
  for (QWidget* w : container->findChildren<QWidget*>()) {
    if (!counted(w) || !w->isVisibleTo(container) || insideCounted(w, container)) continue;
    const QRect r(w->mapTo(container, QPoint(0, 0)), w->size());
    const auto* label = qobject_cast<const QLabel*>(w);
    if (!label || label->textFormat() == Qt::RichText || label->text().contains(QLatin1Char('\n'))) {
      parts.append({w, r});
      continue;
    }
    // The ink of a one-line label: its runs of non-blank characters, from the left edge of its
    // contents (labels here are left-aligned). In a panel line '%' and '&' mark the columns of
    // a field, which the field's widget covers: they count as blanks.
    QString text = label->text();
    text.replace(QLatin1Char('%'), QLatin1Char(' ')).replace(QLatin1Char('&'), QLatin1Char(' '));
    const QFontMetrics fm(label->font());
    const int x0 = r.x() + label->contentsRect().x() + label->margin() + qMax(0, label->indent());
    for (int i = 0; i < text.size();) {
      if (text[i].isSpace()) {
        ++i;
        continue;
      }
      int j = i;
      while (j < text.size() && !text[j].isSpace()) ++j;
      const int left = x0 + fm.horizontalAdvance(text.left(i));
      const int width = fm.horizontalAdvance(text.mid(i, j - i));
      const int top = r.y() + qMax(0, (r.height() - fm.height()) / 2);
      parts.append({w, QRect(left, top, width, qMin(r.height(), fm.height()))});
      i = j;
    }
  }
  return parts;
}

QStringList overlaps(QWidget* container) {
  QStringList out;
  const QVector<t_shownPart> parts = shownParts(container);
  // Side by side, a text needs a gap of at least half a blank to the next text or widget, or
  // two texts read as one word and a text runs into a field.
  const int gap = qMax(2, QFontMetrics(container->font()).horizontalAdvance(QLatin1Char(' ')) / 2);
  for (int i = 0; i < parts.size(); ++i)
    for (int j = i + 1; j < parts.size(); ++j) {
      if (parts[i].widget == parts[j].widget) continue;
      const bool texts = qobject_cast<QLabel*>(parts[i].widget) || qobject_cast<QLabel*>(parts[j].widget);
      if (!parts[i].rect.adjusted(texts ? -gap : 0, 0, texts ? gap : 0, 0).intersects(parts[j].rect)) continue;
      out << describePart(parts[i].widget) + " overlaps " + describePart(parts[j].widget);
    }
  out.removeDuplicates();
  return out;
}

QStringList uncoveredMarks(QWidget* container) {
  QStringList out;
  QVector<QRect> covers;
  for (const t_shownPart& p : shownParts(container))
    if (!qobject_cast<QLabel*>(p.widget)) covers << p.rect;
  for (QLabel* label : container->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(container) || insideCounted(label, container) || label->textFormat() == Qt::RichText)
      continue;
    const QString text = label->text();
    if (text.contains(QLatin1Char('\n'))) continue;
    const QFontMetrics fm(label->font());
    const QRect r(label->mapTo(container, QPoint(0, 0)), label->size());
    const int x0 = r.x() + label->contentsRect().x() + label->margin() + qMax(0, label->indent());
    auto isMark = [](QChar c) { return c == QLatin1Char('%') || c == QLatin1Char('&'); };
    for (int i = 0; i < text.size();) {
      if (!isMark(text[i])) {
        ++i;
        continue;
      }
      int j = i;
      while (j < text.size() && isMark(text[j])) ++j;
      const int left = x0 + fm.horizontalAdvance(text.left(i));
      const QRect mark(left, r.y(), fm.horizontalAdvance(text.mid(i, j - i)), qMin(r.height(), fm.height()));
      bool covered = false;
      for (const QRect& c : covers) covered = covered || (c.left() <= mark.left() && c.right() >= mark.right());
      if (!covered)
        out << describePart(label) + QStringLiteral(": marks \"%1\" at x %2 to %3 stand beside the field")
                                         .arg(text.mid(i, j - i)).arg(mark.left()).arg(mark.right());
      i = j;
    }
  }
  return out;
}

QStringList cutTexts(QWidget* container) {
  QStringList out;
  for (QWidget* w : container->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(container) || insideCounted(w, container)) continue;
    QString text = textOf(w);
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);  // trailing blanks show nothing
    const QFontMetrics fm(w->font());
    int need = -1, room = 0;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // Every choice fits into the box's text field.
      QStyleOptionComboBox opt;
      opt.initFrom(combo);
      opt.editable = combo->isEditable();
      room = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo).width();
      for (int i = 0; i < combo->count(); ++i) {
        const int item = fm.horizontalAdvance(combo->itemText(i).trimmed());
        if (item > room) {
          out << describePart(w) + QStringLiteral(": choice \"%1\" needs %2 pixels and has %3")
                                       .arg(combo->itemText(i)).arg(item).arg(room);
          break;
        }
      }
      continue;
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      // The indicator shows whole, and the text beside it.
      const bool radio = qobject_cast<QRadioButton*>(w);
      QStyleOptionButton opt;
      opt.initFrom(w);
      need = w->style()->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &opt, w);
      if (!text.isEmpty())
        need += w->style()->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing,
                                        &opt, w) +
                fm.horizontalAdvance(QString(text).remove(QLatin1Char('&')));
      room = w->width();
      if (need > room)
        out << describePart(w) + QStringLiteral(" needs %1 pixels and has %2").arg(need).arg(room);
      continue;
    }
    if (text.trimmed().isEmpty()) continue;
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
      if (label->textFormat() == Qt::RichText || label->wordWrap()) continue;
      need = 0;
      for (const QString& line : text.split(QLatin1Char('\n'))) need = qMax(need, fm.horizontalAdvance(line));
      room = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
    } else if (qobject_cast<const QPushButton*>(w)) {
      need = fm.horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 4;
      room = w->width();
    }
    if (need > room)
      out << describePart(w) + QStringLiteral(" needs %1 pixels and has %2").arg(need).arg(room);
  }
  return out;
}

}  // namespace tltest
