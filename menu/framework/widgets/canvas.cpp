#include "canvas.h"

#include "field.h"
#include "fieldwidgets.h"
#include "menufonts.h"
#include "base/message.h"
#include "model/inpfile.h"
#include "model/keyword.h"
#include "model/panel.h"
#include "validation/validate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>

t_canvas::t_canvas(QWidget* parent) : t_panelgrid(parent) {
  readMenuFonts();
  setFont(onGrid(menuFont(t_menuconf::largeFont)));
  setWidgetResizable(false);
  contents()->setObjectName(QStringLiteral("panelContents"));
  contents()->resize(0, 0);
  setWidget(contents());
  viewport()->setPalette(palette());
  auto* down = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
  auto* up = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
  connect(down, &QShortcut::activated, this, &t_canvas::slotScrollPageDown);
  connect(up, &QShortcut::activated, this, &t_canvas::slotScrollPageUp);
}

t_canvas::~t_canvas() {
  qDeleteAll(fields_);
  fields_.clear();
}

void t_canvas::showPanel(t_inpfile* file) {
  clearPanel();
  if (!file || !file->currentPanel()) return;
  if (userInterface()) userInterface()->setBusy(true);
  file_ = file;
  panel_ = file->currentPanel();
  text_.clear();

  const int h = fontHeight();
  const int c = charWidth();
  const int r = rowHeight();
  const QStringList& lines = panel_->lines();
  panelWidth_ = panel_->width() * c;
  panelHeight_ = lines.size() * r;
  resizeContents(panelWidth_, panelHeight_);

  for (int i = 1; i + 1 < lines.size(); ++i) {
    QString text = lines[i];
    const int last = text.lastIndexOf(QLatin1Char('#'));
    if (last >= 0) text.truncate(last);
    const int first = text.indexOf(QLatin1Char('#'));
    if (first >= 0) text[first] = QLatin1Char(' ');
    text.replace(QLatin1Char('<'), QLatin1Char(' '));
    text.replace(QLatin1Char('>'), QLatin1Char(' '));
    auto* label = new QLabel(text, contents());
    label->setObjectName(QStringLiteral("panelLine%1").arg(i));
    QFont f = font();
    if (i == 1) {
      // The title line: bold, whatever style the font was chosen in.
      f.setStyleName(QString());
      f.setWeight(QFont::Bold);
    }
    label->setFont(f);
    label->resize(panelWidth_, h);
    addChild(label, 0, i * r);
    labels_ << label;
  }

  for (int n = 1; n <= panel_->fieldCount(); ++n) {
    for (t_keyword* key : file->keywords()) {
      if (key->panelNumber() != panel_->number() || key->fieldNumber() != n) continue;
      auto* field = new t_field(this, key, panel_);
      if (!field->valid()) {
        delete field;
        continue;
      }
      fields_ << field;
      const QString widget = key->description().widget();
      const QString ext = key->extension();
      if (!ext.isEmpty() && widget == QLatin1String("lineedit")) {
        const QString text = ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext;
        auto* label = new QLabel(text, contents());
        label->resize(QFontMetrics(font()).horizontalAdvance(text) + 4, h);
        addChild(label, (key->endColumn() + 1) * c, key->lineIndex() * r);
        labels_ << label;
      }
      if (widget == QLatin1String("radiobutton")) {
        const QString name = key->description().group();
        QButtonGroup* group = groups_.value(name);
        if (!group) {
          group = new QButtonGroup(this);
          group->setObjectName(name);
          group->setExclusive(true);
          groups_.insert(name, group);
        }
        field->addToGroup(group);
      }
    }
  }

  slotRadioButtonChanged();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  if (userInterface()) userInterface()->setBusy(false);

  // The keyboard starts in the first field that takes input, on every panel (also the file's
  // first): typing edits it and Tab goes on through the fields, not through the tool bar.
  for (t_field* f : fields_) {
    if (!f->enabled()) continue;
    QWidget* w = !f->widgets().isEmpty() ? f->widgets().first()
                 : (!f->rows().isEmpty() && !f->rows().first()->edits().isEmpty())
                     ? static_cast<QWidget*>(f->rows().first()->edits().first())
                     : nullptr;
    if (!w || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus) continue;  // a label, a fixed value
    w->setFocus();
    break;
  }
  if (!panel_->namesNotFound().isEmpty())
    showMessage(QStringLiteral("Keys not found in current panel:\n") + panel_->namesNotFound());
}

void t_canvas::clearPanel() {
  panel_ = nullptr;
  file_ = nullptr;
  // A progress text goes with the next clear. It was painted on the viewport, across the
  // middle row wherever the text reached: the whole viewport is painted again, also the part
  // beside the next panel, which the panel's own widgets do not cover.
  text_.clear();
  viewport()->update();
  panelWidth_ = panelHeight_ = 0;
  resizeContents(0, 0);
  viewport()->setPalette(palette());
  qDeleteAll(fields_);
  fields_.clear();
  // A copy of the list: deleting a child takes it out of the list of children, and a loop over
  // that list itself would step over every second widget, which then stayed on the canvas.
  const QObjectList children = contents()->children();
  for (QObject* child : children) {
    if (auto* w = qobject_cast<QWidget*>(child)) {
      w->blockSignals(true);
      w->hide();
      delete w;
    }
  }
  labels_.clear();
  qDeleteAll(groups_);
  groups_.clear();
}

void t_canvas::updateKeywords() {
  for (t_field* f : fields_) f->updateKeyword();
}

int t_canvas::checkPanel(int fileType) {
  if (fileType == 99 || fileType == 100 || fileType == 101) return 3;
  QString text;
  for (t_field* f : fields_) f->check(text);
  if (text.isEmpty()) return 3;
  text = truncateCheckText(text);
  const int answer = userInterface() ? userInterface()->checkPanel(text) : 3;
  // Told once: the fields now show the files the run will use.
  if (answer == 3)
    for (t_field* f : fields_) f->showUsedFiles();
  return answer;
}

void t_canvas::showText(const QString& text) {
  if (panel_) return;
  text_ = text;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  viewport()->repaint();
}

void t_canvas::paintEvent(QPaintEvent* event) {
  QScrollArea::paintEvent(event);
  if (panel_ || text_.isEmpty()) return;
  QPainter p(viewport());
  p.setFont(font());
  const int x = viewport()->width() / 2 - (text_.length() * charWidth()) / 2;
  const int y = viewport()->height() / 2;
  p.drawText(x, y, text_);
}

QString t_canvas::focusName() const {
  const QWidget* w = QApplication::focusWidget();
  return w ? w->objectName() : QString();
}

void t_canvas::slotFieldChanged() {
  for (t_field* f : fields_) f->setEnabled(f->keyword()->isActive());
  slotRadioButtonChanged();
  emit fieldChanged();
}

void t_canvas::slotRadioButtonChanged() {
  updateKeywords();
  QStringList enable;
  QStringList disable;
  for (t_field* f : fields_) {
    if (f->widgetType() != QLatin1String("radiobutton")) continue;
    const QStringList keys = f->keyword()->description().radiokeys();
    if (f->keyword()->displayValue() == QLatin1String("1"))
      enable << keys;
    else
      disable << keys;
  }
  for (t_field* f : fields_)
    if (enable.contains(f->keyword()->name())) f->setEnabled(true);
  for (t_field* f : fields_)
    if (disable.contains(f->keyword()->name())) f->setEnabled(false);
}

void t_canvas::slotScrollPageDown() {
  verticalScrollBar()->setValue(contentsY() + visibleHeight() / 2);
}

void t_canvas::slotScrollPageUp() { verticalScrollBar()->setValue(contentsY() - visibleHeight() / 2); }
