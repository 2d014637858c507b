// The commands of the GUI that create, open and save corpora and add, replace and remove texts,
// and the corpus list refresh.
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include "app/ConcordanceRows.h"
#include "app/Dialogs.h"
#include "app/FreqListModel.h"
#include "app/Gui.h"
#include "app/NumberText.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// Two filters separated by ";;", as Qt's file dialogs expect; the second lets the user pick a file
// with another ending.
const char* const kAddFileFilter =
    "Supported (*.html *.htm *.odt *.docx *.pdf *.txt *.md);;All (*)";

// The folder without the file name: "/a/b/c.txt" gives "/a/b".
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

QString GUI::folderSetting(const char* key) const {
  return QString::fromStdString(settings_.get(key));
}

void GUI::warnError(const QString& message) { dialogs_.warning(text("Error"), message); }

// Needs korpus to be set and opened. The path joins the recent ones last, so a corpus whose files
// cannot be listed is not added: the exception passes to the caller's handler first.
void GUI::showOpenedCorpus(const QString& path) {
  const QString name = QString::fromStdString(korpus->getDbName());
  status->set(name);
  root->setWindowTitle(text("Titel") + " - " + name);
  zeigDateiliste();
  add_recent(path);
}

void GUI::dropCorpus() {
  korpus.reset();
  root->setWindowTitle(text("Titel"));
  zeigDateiliste();  // cannot fail without a corpus
  statusAktualisieren();
}

void GUI::korpus_new() {
  runsExclusively([this] {
    const QString path =
        dialogs_.saveFileName(text("KorpusNew2"), folderSetting("KorpDir"), QString(), "crp3");
    if (path.isEmpty()) return;
    try {
      // The open corpus is closed and released before the file is removed, because the chosen path
      // may be its own file. From here on a failure leaves no corpus open, not the previous one.
      if (korpus) korpus->db_close();
      korpus.reset();
      if (QFileInfo::exists(path) && !QFile::remove(path))
        throw Error("The file \"" + path.toStdString() + "\" could not be replaced.");
      settings_.set("KorpDir", folderOf(path).toStdString());
      korpus = std::make_unique<Korpus>(status);
      korpus->db_new(path.toStdString());
      showOpenedCorpus(path);
      dialogs_.information(text("CodePage"),
                           catalogue_.format("KodierungInfo", {dateikodierung.toStdString()}));
    } catch (const std::exception&) {
      dropCorpus();
      warnError(text("ErrKorpNew"));
    }
  });
}

void GUI::korpus_open(const QString& f) {
  runsExclusively([this, f] {
    const QString path =
        f.isEmpty() ? dialogs_.openFileName(text("KorpusOpen"), folderSetting("KorpDir"), QString())
                    : f;
    // A cancelled dialog or a missing file ends the command before the open corpus is touched.
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    try {
      if (korpus) korpus->db_close();
      korpus = std::make_unique<Korpus>(status);
      korpus->db_open(path.toStdString());
      // The folder is remembered only once the corpus has opened, so a failed attempt does not
      // change where the next dialog starts.
      settings_.set("KorpDir", folderOf(path).toStdString());
      showOpenedCorpus(path);
    } catch (const std::exception&) {
      dropCorpus();
      warnError(text("ErrKorpOpen"));
    }
  });
}

void GUI::korpus_save() {
  runsExclusively([this] {
    // The options are saved even when no corpus is open; only the store needs one.
    optionen_speichern();
    if (!korpus) return;
    try {
      korpus->db_save();
    } catch (const std::exception& error) {
      warnError(QString::fromStdString(error.what()));
    }
  });
}

void GUI::datei_hinzu() {
  runsExclusively([this] {
    if (!korpus) {
      warnError(text("ErrNoKorp"));
      return;
    }
    statusAktualisieren();
    const QStringList files =
        dialogs_.openFileNames(text("DateiHinzu2"), folderSetting("FileDir"), kAddFileFilter);
    if (!files.isEmpty()) settings_.set("FileDir", folderOf(files.front()).toStdString());
    try {
      LongOperation operation(*this);
      status->setMaximum(files.size());
      for (const QString& file : files) {
        // The inner try keeps one failing file from ending the run: it is named in a warning and
        // the loop goes on. With three files of which the second fails, the first and third are
        // added.
        try {
          korpus->file_add(file.toStdString(), "", dateikodierung.toStdString());
        } catch (const std::exception&) {
          warnError(text("ErrFileOpen") + "\n\n" + file);
        }
        // Counts failed files as well, so the bar reaches the maximum set above.
        status->step();
      }
      // One save for all the files. If it throws, the handler below runs after operation has been
      // destroyed, so its warning box opens outside the long operation.
      korpus->db_save();
      status->reset();
      zeigDateiliste();
    } catch (const std::exception& error) {
      status->reset();
      warnError(QString::fromStdString(error.what()));
    }
  });
}

void GUI::datei_entfernen() {
  runsExclusively([this] {
    const QList<QTreeWidgetItem*> selected = datliste->selectedItems();
    if (selected.isEmpty() || !korpus) {
      warnError(text("ErrSelect"));
      return;
    }
    try {
      {
        LongOperation operation(*this);
        // Column 0 holds the name exactly as getDbFileNames gave it to zeigDateiliste, and
        // file_del gets it back as its key.
        for (const QTreeWidgetItem* row : selected) korpus->file_del(row->text(0).toStdString());
        korpus->db_save();
      }
      // Clears the tree and so deletes the items in selected, which must not be used after this.
      // The block above has ended the long operation by now.
      zeigDateiliste();
    } catch (const std::exception& error) {
      warnError(QString::fromStdString(error.what()));
    }
  });
}

void GUI::datei_speichern() {
  runsExclusively([this] {
    if (!editTxt) return;
    if (!korpus) {
      warnError(text("ErrNoKorp"));
      return;
    }
    try {
      // A line feed is added to whatever the editor holds: "abc" is stored as "abc\n", and a text
      // already ending in one gets a second.
      korpus->file_add(editFilename.toStdString(), (editTxt->toPlainText() + "\n").toStdString(),
                       dateikodierung.toStdString());
      korpus->db_save();
      zeigDateiliste();
    } catch (const std::exception&) {
      warnError(text("ErrFileOpen") + "\n\n" + editFilename);
    }
  });
}

void GUI::zeigDateiliste() {
  // The results go first, as they may belong to older texts; they are gone even if reading the
  // file names below throws.
  konkRows->clear();
  datliste->clear();
  freqRows->clear();
  if (korpus) {
    QList<QTreeWidgetItem*> rows;
    for (const std::string& pfad : korpus->getDbFileNames())
      rows.append(new QTreeWidgetItem(QStringList(QString::fromStdString(pfad))));
    // The tree takes ownership of the items here, in one call instead of one per file.
    datliste->addTopLevelItems(rows);
    // Without a size from the store the status bar shows 0 for it; the number of files comes from
    // the rows themselves.
    const auto size = korpus->getDbSize();
    status->indicator(catalogue_.format(
        "StatusFiles", {groupedByThousands(rows.size()).toStdString(),
                        groupedByThousands(size ? size->first : 0).toStdString()}));
  } else {
    status->indicator(text("StatusNoKorp"));
  }
  nb->setCurrentIndex(0);
  infotxt->setText(text("InfoText"));
}

}  // namespace quillory
