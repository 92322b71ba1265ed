// The menu's file dialogs: t_myfildlg behind a file field's button (one or several existing
// files, with "Browse" and, for several, "Select All"), and getFileName, a modal dialog at a
// given file whose accept button reads "OK".
#pragma once
#include <QFileDialog>
#include <QString>

class QPushButton;
class t_keyword;

class t_myfildlg : public QFileDialog {
  Q_OBJECT

public:
  t_myfildlg(QWidget* parent, t_keyword* key, bool modal, bool severalFiles);

  QPushButton* browseButton() const { return browse_; }
  QPushButton* selectAllButton() const { return selectAll_; }

public slots:
  // Shows the (first) selected file in a modal text viewer.
  void slotBrowse();
  // Selects every file of the current directory.
  void slotSelectAll();

private:
  t_keyword* key_;
  QPushButton* browse_;
  QPushButton* selectAll_ = nullptr;
};

// Modal dialog in the directory of PATH with its file name preselected; any name may be typed.
// A HISTORYDIR that is not the null text is added to the dialog's directory list. Returns the
// chosen file or an empty text when cancelled.
QString getFileName(const QString& path, const QString& filter, QWidget* parent, const QString& name,
                    const QString& caption, const QString& historyDir = QString());
