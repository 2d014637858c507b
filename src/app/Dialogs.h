// Dialogs: every modal dialog of the desktop program goes through this one interface, so that
// tests can answer message boxes and file choosers without a person at the screen.
//
// QtDialogs shows the real dialogs. The caller owns the Dialogs object; it must outlive the GUI.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace quillory {

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual void information(const QString& title, const QString& text) = 0;
  virtual void warning(const QString& title, const QString& text) = 0;
  // The chosen files in the order the chooser returned them; empty when cancelled.
  virtual QStringList openFileNames(const QString& title, const QString& folder,
                                    const QString& filter) = 0;
  // One chosen folder, as an absolute path; empty when cancelled.
  virtual QString openFolderName(const QString& title, const QString& folder) = 0;
  // One chosen file; empty when cancelled.
  virtual QString openFileName(const QString& title, const QString& folder,
                               const QString& filter) = 0;
  // One file to write; empty when cancelled. A name typed without an extension gets
  // defaultSuffix (given without the dot; empty for none).
  virtual QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                               const QString& defaultSuffix) = 0;
};

class QtDialogs : public Dialogs {
 public:
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  void information(const QString& title, const QString& text) override;
  void warning(const QString& title, const QString& text) override;
  QStringList openFileNames(const QString& title, const QString& folder,
                            const QString& filter) override;
  QString openFolderName(const QString& title, const QString& folder) override;
  QString openFileName(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFileName(const QString& title, const QString& folder, const QString& filter,
                       const QString& defaultSuffix) override;

 private:
  QWidget* parent_;
};

}  // namespace quillory
