/*
 * Finds the program's installed data by joining names to one stored folder, checks at start that
 * the icons are there, and reads text files whole.
 */
#include "app/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include "base/Error.h"

namespace quillory {

const QStringList& ProgramFiles::imageNames() {
  static const QStringList names = {
      "Quillory.gif", "Quillory.ico",   "database.gif",         "folder.gif",
      "floppy.gif",   "folder-add.gif", "browser-download.gif", "in.gif",
      "out.gif",      "list.gif",       "clipboard.gif",        "bulb-2.gif"};
  return names;
}

QString ProgramFiles::image(const QString& name) const {
  return QDir(folder_).filePath("Images/" + name);
}

void ProgramFiles::checkImages() const {
  for (const QString& name : imageNames()) {
    if (!QFile::exists(image(name)))
      throw Error("Quillory cannot start: the icon \"" + image(name).toStdString() +
                  "\" is missing. The folder \"Images\" must lie beside the program.");
  }
}

// A line-end change must follow the "\r\n" step first: replacing '\r' alone at once would turn
// "a\r\nb" into two line breaks instead of one.
std::optional<QString> ProgramFiles::readText(const QString& name) const {
  QFile file(QDir(folder_).filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  QStringDecoder decoder(QStringDecoder::Utf8);
  QString text = decoder(bytes);
  // The decoder works while the QString is being made, so its error state means something only
  // after that line.
  if (decoder.hasError()) return std::nullopt;
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  return text;
}

}  // namespace quillory
