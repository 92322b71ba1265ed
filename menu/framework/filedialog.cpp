#include "filedialog.h"

#include "fileutil.h"
#include "keyword.h"
#include "textwin.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Adds BUTTON below the dialog's own controls.
void addExtraButton(QFileDialog* dialog, QPushButton* button, int column) {
  if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
    const int row = grid->rowCount();
    grid->addWidget(button, row, column);
  }
}

}  // namespace

t_myfildlg::t_myfildlg(QWidget* parent, t_keyword* key, bool modal, bool severalFiles)
    : QFileDialog(parent), key_(key) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setObjectName(key ? key->name() : QString());
  setWindowTitle(key ? key->name() : QString());
  setModal(modal);
  setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
  browse_ = new QPushButton(QStringLiteral("Browse"), this);
  browse_->setAutoDefault(false);
  connect(browse_, &QPushButton::clicked, this, &t_myfildlg::slotBrowse);
  addExtraButton(this, browse_, 0);
  if (severalFiles) {
    setFileMode(QFileDialog::ExistingFiles);
    selectAll_ = new QPushButton(QStringLiteral("Select All"), this);
    selectAll_->setAutoDefault(false);
    connect(selectAll_, &QPushButton::clicked, this, &t_myfildlg::slotSelectAll);
    addExtraButton(this, selectAll_, 1);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->setMaxLength(255000);
  } else {
    setFileMode(QFileDialog::ExistingFile);
  }
}

void t_myfildlg::slotBrowse() {
  const QStringList files = selectedFiles();
  if (files.isEmpty()) return;
  const QString file = files.first();
  if (stripPath(file).isEmpty() || !QFileInfo(file).isFile()) return;
  new t_textwin(this, true, file, 1, QString());
}

void t_myfildlg::slotSelectAll() {
  for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
    const QString n = view->objectName();
    if (n == QLatin1String("listView") || n == QLatin1String("treeView")) {
      if (!view->isVisible()) continue;
      view->selectAll();
    }
  }
}

QString getFileName(const QString& path, const QString& filter, QWidget* parent, const QString& name,
                    const QString& caption, const QString& historyDir) {
  const QString dir = pathDir(path);
  const QString file = stripPath(path);
  QFileDialog dialog(parent, caption, dir, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setObjectName(name);
  dialog.setModal(true);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!file.isEmpty()) dialog.selectFile(file);
  if (!historyDir.isNull()) dialog.setHistory(dialog.history() << historyDir);
  dialog.setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
  if (dialog.exec() != QDialog::Accepted) return QString();
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}
