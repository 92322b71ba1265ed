/*
 * Shows a file in a dialog, either as read-only plain text or, in help mode, in a browser that
 * follows links. displayFile resolves the name, builds one of the two views, and then adds the
 * search line, Find and Close buttons; resizeEvent places them in a bottom row. The browser's
 * setSource loads HTML-type files itself and wraps any other linked file in a pre block inside a
 * scratch page. A modal window is run with exec and then scheduled for deletion; a modeless one is
 * shown and deletes itself when closed.
 */
#include "textwin.h"

#include "menufonts.h"
#include "base/fileutil.h"
#include "base/message.h"
#include "model/menuconf.h"
#include "model/menuvars.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>

namespace {

// The match is case-sensitive, so "Htm" is not a page and goes through the scratch page; EXT_HLP
// is compared exactly as configured.
bool isPageExtension(const QString& ext) {
  return ext == QLatin1String("htm") || ext == QLatin1String("HTM") || ext == QLatin1String("html") ||
         ext == QLatin1String("HTML") || ext == menuConf().value(QStringLiteral("EXT_HLP"));
}

// Text after the first '.' following the last separator; empty without one.
QString extensionOf(const QString& path) {
  // With no separator, sep is -1 and the search starts at 0. For "dir.v2/FILE.TXT.bak", sep is 6
  // and dot is 11, so this returns "TXT.bak", and dots in directory names are ignored.
  const int sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  const int dot = path.indexOf(QLatin1Char('.'), sep + 1);
  return dot < 0 ? QString() : path.mid(dot + 1);
}

}  // namespace

t_myhtml::t_myhtml(QWidget* parent) : QTextBrowser(parent) {}

void t_myhtml::setSource(const QUrl& url) {
  // The link as written: a local file (a link relative to the page is already resolved
  // against it) or a text with named references.
  QString name = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::RemoveFragment);
  const QString fragment = url.fragment();
  // For example, "$TL/help.htm" resolved against "/a/b/page.htm" arrives as "/a/b/$TL/help.htm",
  // and only "$TL/help.htm" is kept for expansion.
  const int ref = name.indexOf(QStringLiteral("/$"));
  if (ref >= 0) name = name.mid(ref + 1);  // a named reference resolved as if relative
  // A Windows drive path written as a link ("/C:/...") loses its leading '/'.
  if (name.length() > 2 && name[0] == QLatin1Char('/') && name[2] == QLatin1Char(':')) name.remove(0, 1);
  name = expandEnvVars(name);
  const QString file = name;
  // On a missing target the browser does not navigate, so the page on screen and its history stay
  // as they are.
  if (!QFileInfo::exists(file)) {
    showWarning(QStringLiteral("Referenced File does not exist: ") + file);
    return;
  }
  if (isPageExtension(extensionOf(file))) {
    QUrl page = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    if (!fragment.isEmpty()) page.setFragment(fragment);
    QTextBrowser::setSource(page, QTextDocument::HtmlResource);
    if (!fragment.isEmpty()) scrollToAnchor(fragment);
    window()->setWindowTitle(QFileInfo(file).absoluteFilePath());
    return;
  }
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    showMessage(QStringLiteral("Could not read file ") + file);
    return;
  }
  // The scratch page is named after the file with ".htm" appended and is overwritten each time it
  // is written.
  const QString scratch = expandEnvVars(menuConf().directory(QStringLiteral("PTH_SCR")) + stripPath(file, true) +
                                        QStringLiteral(".htm"));
  const QByteArray page = QByteArrayLiteral("<pre>\n") + in.readAll() + QByteArrayLiteral("</pre>\n");
  in.close();
  if (!writeWholeFile(scratch, page)) {
    showMessage(QStringLiteral("Could not write into file ") + scratch);
    return;
  }
  QTextBrowser::setSource(QUrl::fromLocalFile(QFileInfo(scratch).absoluteFilePath()), QTextDocument::HtmlResource);
  // The caption names the file shown, not the page made of it.
  window()->setWindowTitle(QFileInfo(file).absoluteFilePath());
}

// ---------------------------------------------------------------------------------------------
t_textwin::t_textwin(QWidget* parent, bool modal, const QString& fileName, int mode, const QString& anchor)
    : QDialog(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  // A viewer without parent (help) must not keep the menu running once the main window is
  // closed.
  if (!parent) setAttribute(Qt::WA_QuitOnClose, false);
  setModal(modal);
  if (fileName.isEmpty()) {
    close();
    return;
  }
  displayFile(fileName, mode, anchor);
  // displayFile leaves both views null when the file is missing or unreadable, having already
  // closed the window, so nothing is shown or run.
  if (!text_ && !html_) return;  // closed after a message
  if (modal) {
    // The object still runs its constructor: it goes once control returns to the event loop.
    setAttribute(Qt::WA_DeleteOnClose, false);
    exec();
    deleteLater();
  } else {
    show();
  }
}

void t_textwin::displayFile(const QString& name, int mode, const QString& anchor) {
  fileName_ = name;
  // In help mode the given name only selects the topic and is replaced by a path in the PTH_HLP
  // directory with the EXT_HLP extension.
  if (mode == helpMode) {
    fileName_ = menuConf().directory(QStringLiteral("PTH_HLP")) + stripPath(name, true) + QLatin1Char('.') +
                menuConf().value(QStringLiteral("EXT_HLP"));
  }
  filePath_ = expandEnvVars(fileName_);
  // The caption names the file as it is found, named references expanded.
  setWindowTitle(filePath_);
  // An early return here comes before any widget exists, which is the state the constructor checks
  // for.
  if (!QFileInfo::exists(filePath_)) {
    showWarning(QStringLiteral("File does not exist: ") + filePath_);
    close();
    return;
  }
  if (mode == helpMode) {
    html_ = new t_myhtml(this);
    html_->setObjectName(QStringLiteral("helpBrowser"));
    QUrl source = QUrl::fromLocalFile(QFileInfo(filePath_).absoluteFilePath());
    const QString a = anchor.trimmed();
    if (!a.isEmpty()) source.setFragment(a);
    html_->setSource(source);
    // The first page is named as it was asked for; a page or file reached by a link by its
    // path (t_myhtml::setSource), also when the history goes back to it.
    setWindowTitle(filePath_);
    // A page compared equal to the first file keeps the name as it was asked for; every other
    // local page shows its absolute path.
    connect(html_, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
      if (!url.isLocalFile()) return;
      const QFileInfo shown(url.toLocalFile());
      setWindowTitle(shown == QFileInfo(filePath_) ? filePath_ : shown.absoluteFilePath());
    });
    html_->show();
    // Both history buttons start disabled and then follow the browser's signals saying whether
    // forward or backward history is available.
    forward_ = new QPushButton(QStringLiteral("-->"), this);
    connect(forward_, &QPushButton::clicked, html_, &QTextBrowser::forward);
    connect(html_, &QTextBrowser::forwardAvailable, forward_, &QPushButton::setEnabled);
    forward_->setEnabled(false);
    back_ = new QPushButton(QStringLiteral("<--"), this);
    connect(back_, &QPushButton::clicked, html_, &QTextBrowser::backward);
    connect(html_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    back_->setEnabled(false);
    // The initial size is 50 'W' widths by 25 lines for help and 84 by 30 for text.
    const QFontMetrics fm(html_->font());
    resize(50 * fm.horizontalAdvance(QLatin1Char('W')), 25 * fm.height());
  } else {
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("textView"));
    readMenuFonts();
    text_->setFont(menuFont(t_menuconf::smallFont));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics fm(text_->font());
    resize(84 * fm.horizontalAdvance(QLatin1Char('W')), 30 * fm.height());
    QFile file(filePath_);
    if (!file.open(QIODevice::ReadOnly)) {
      showMessage(QStringLiteral("Cannot open file ") + filePath_);
      // text_ is reset to null so that the constructor sees no view and does not show the window.
      delete text_;
      text_ = nullptr;
      close();
      return;
    }
    // Latin-1 turns each byte into exactly one character, so no byte of the file is rejected.
    text_->setPlainText(QString::fromLatin1(file.readAll()));
    file.close();
    text_->document()->setModified(false);
    text_->setReadOnly(true);
    text_->show();
  }
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("searchField"));
  connect(search_, &QLineEdit::textChanged, this, &t_textwin::slotEnableSearchButton);
  find_ = new QPushButton(QStringLiteral("Find"), this);
  find_->setEnabled(false);
  connect(find_, &QPushButton::clicked, this, &t_textwin::slotSearch);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  connect(close_, &QPushButton::clicked, this, &t_textwin::slotClose);
  // A null event lays out the new widgets without calling the base handler.
  resizeEvent(nullptr);
}

void t_textwin::scrollToAnchor(const QString& name) {
  if (html_) html_->scrollToAnchor(name);
}

void t_textwin::slotClose() { close(); }

void t_textwin::slotEnableSearchButton(const QString& text) {
  // Changing the search text removes the highlight of the last match in the text view; the browser
  // keeps its highlight.
  if (text_) {
    QTextCursor c = text_->textCursor();
    c.clearSelection();
    text_->setTextCursor(c);
  }
  if (find_) find_->setEnabled(!text.isEmpty());
}

void t_textwin::slotSearch() {
  const QString what = search_->text();
  if (what.isEmpty()) return;
  if (text_) {
    // The search runs forward from the cursor; on a miss it wraps to the start once, and if the
    // text is still not found the old cursor is restored so that the view does not jump to the
    // top.
    if (text_->find(what)) return;
    const QTextCursor keep = text_->textCursor();
    text_->moveCursor(QTextCursor::Start);
    if (!text_->find(what)) text_->setTextCursor(keep);
  } else if (html_) {
    if (html_->find(what)) return;
    const QTextCursor keep = html_->textCursor();
    html_->moveCursor(QTextCursor::Start);
    if (!html_->find(what)) html_->setTextCursor(keep);
  }
}

void t_textwin::resizeEvent(QResizeEvent* event) {
  if (event) QDialog::resizeEvent(event);
  // close_ is created last, so this skips resize events that arrive before the button row exists
  // or after displayFile returned early.
  if (!close_) return;
  const QFontMetrics fm(font());
  // For example, with b = 50 and w = 600, Close is at 540, forward at 420, back at 360, the search
  // line spans 10 to 110 and Find starts at 120.
  const int b = qMax(fm.horizontalAdvance(QStringLiteral("Close")) + 6, 50);
  const int h = qMax(fm.height() + 6, 20);
  const int w = width();
  const int H = height();
  QWidget* view = text_ ? static_cast<QWidget*>(text_) : static_cast<QWidget*>(html_);
  if (view) view->setGeometry(0, 0, w, H - h - 10);
  const int row = H - h - 5;
  close_->setGeometry(w - b - 10, row, b, h);
  if (forward_) forward_->setGeometry(w - 3 * b - 30, row, b, h);
  if (back_) back_->setGeometry(w - 4 * b - 40, row, b, h);
  search_->setGeometry(10, row, 2 * b, h);
  find_->setGeometry(2 * b + 20, row, b, h);
}
