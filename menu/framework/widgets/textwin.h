// Window for reading a file: a text file shown read-only (program output, messages) or a help
// page in a browser that follows links, both with a search line and a Close button. The
// window deletes itself when it is closed.
#pragma once
#include <QDialog>
#include <QString>
#include <QTextBrowser>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Help browser: loads help pages and HTML files, and shows any other linked file as
// preformatted text through a scratch page in the PTH_SCR directory.
class t_myhtml : public QTextBrowser {
  Q_OBJECT

public:
  explicit t_myhtml(QWidget* parent);

public slots:
  // Loads a help page or an HTML file, or shows any other file as preformatted text.
  void setSource(const QUrl& name) override;
};

class t_textwin : public QDialog {
  Q_OBJECT

public:
  enum { textMode = 1, helpMode = 2 };

  // Shows FILENAME in MODE (help mode: the help topic named by its file name) and scrolls to
  // ANCHOR; modal: returns when the window is closed. An empty name closes at once.
  t_textwin(QWidget* parent, bool modal, const QString& fileName, int mode, const QString& anchor);

  void displayFile(const QString& fileName, int mode, const QString& anchor);
  void scrollToAnchor(const QString& name);

  const QString& fileName() const { return fileName_; }
  const QString& filePath() const { return filePath_; }
  QPlainTextEdit* textEdit() const { return text_; }
  t_myhtml* browser() const { return html_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* findButton() const { return find_; }

public slots:
  void slotClose();
  void slotSearch();
  void slotEnableSearchButton(const QString& text);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QString fileName_;
  QString filePath_;
  QPlainTextEdit* text_ = nullptr;
  t_myhtml* html_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* forward_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* find_ = nullptr;
  QPushButton* close_ = nullptr;
};
