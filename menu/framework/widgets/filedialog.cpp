#include "filedialog.h"

#include "textwin.h"
#include "base/fileutil.h"
#include "model/keyword.h"

#include <QAbstractItemView>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelection>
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
  // A typed or missing name opens the viewer as well, which reports a missing file itself.
  // With nothing typed or selected the dialog reports its directory: nothing to show.
  if (stripPath(file).isEmpty() || QFileInfo(file).isDir()) return;
  new t_textwin(this, true, file, 1, QString());
}

void t_myfildlg::slotSelectAll() {
  // The list and the detail view share one selection: select the rows of the current
  // directory that are files. Folders stay unselected, since accepting a selection that
  // holds a folder would open the folder instead of taking the files.
  for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
    if (view->objectName() != QLatin1String("listView") || !view->model() || !view->selectionModel()) continue;
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    QItemSelection files;
    for (int row = 0; row < model->rowCount(root); ++row) {
      const QModelIndex index = model->index(row, 0, root);
      if (!QFileInfo(index.data(QFileSystemModel::FilePathRole).toString()).isDir()) files.select(index, index);
    }
    view->selectionModel()->select(files, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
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
