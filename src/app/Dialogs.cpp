/*
 * Passes message boxes and choosers to Qt's modal dialogs, each opened over parent_, so a call
 * returns once the user has answered. A cancelled chooser comes back as an empty string or list.
 */
#include "app/Dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quillory {

void QtDialogs::information(const QString& title, const QString& text) {
  QMessageBox::information(parent_, title, text);
}

void QtDialogs::warning(const QString& title, const QString& text) {
  QMessageBox::warning(parent_, title, text);
}

QStringList QtDialogs::openFileNames(const QString& title, const QString& folder,
                                     const QString& filter) {
  return QFileDialog::getOpenFileNames(parent_, title, folder, filter);
}

QString QtDialogs::openFolderName(const QString& title, const QString& folder) {
  return QFileDialog::getExistingDirectory(parent_, title, folder);
}

QString QtDialogs::openFileName(const QString& title, const QString& folder,
                                const QString& filter) {
  return QFileDialog::getOpenFileName(parent_, title, folder, filter);
}

QString QtDialogs::saveFileName(const QString& title, const QString& folder, const QString& filter,
                                const QString& defaultSuffix) {
  // A chooser object is used here because the static getSaveFileName has no way to set a default
  // suffix.
  QFileDialog chooser(parent_, title, folder, filter);
  chooser.setAcceptMode(QFileDialog::AcceptSave);
  chooser.setFileMode(QFileDialog::AnyFile);
  chooser.setDefaultSuffix(defaultSuffix);
  // The test for an empty selection keeps front() from being called on an empty list.
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return QString();
  return chooser.selectedFiles().front();
}

}  // namespace quillory
