// The corpus tab of the GUI: the list of texts with its information label and context menu, and
// the commands on single texts (show and edit, open the source, information, copy the paths).
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/Dialogs.h"
#include "app/Gui.h"
#include "app/ListViewHooks.h"
#include "app/TextEditWindow.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// The part after the last "/" (also after the last "\" on Windows): the file name of a path,
// empty for a web address that ends in "/".
QString lastPathComponent(const QString& path) {
#if defined(Q_OS_WIN)
  // lastIndexOf gives -1 when a separator is absent, so the larger of the two positions is the
  // last separator of either kind: for "C:\a/b.txt" these are 2 and 4, and the name starts at 5.
  const qsizetype separator = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
#else
  const qsizetype separator = path.lastIndexOf('/');
#endif
  // Without a separator the position is -1, so mid(0) returns the whole path; with one at the very
  // end, mid starts at the length and gives an empty name.
  return path.mid(separator + 1);
}

}  // namespace

void GUI::machKorpusTab(QWidget* page) {
  datliste = new QTreeWidget(page);
  datliste->setColumnCount(1);
  datliste->setHeaderLabels({text("Korpus")});
  datliste->setRootIsDecorated(false);
  datliste->setUniformRowHeights(true);
  datliste->setSelectionMode(QAbstractItemView::ExtendedSelection);
  datliste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Qt makes the double-clicked row the current item, which is where datei_anzeigen looks for its
  // text.
  connect(datliste, &QTreeWidget::itemDoubleClicked, this, [this] { datei_anzeigen(); });
  new ListViewHooks(
      datliste, this, [this] { statusAktualisieren(); },
      [this](const QPoint& where) { KorpusTabPopup(where); });

  // The text wraps at 200 pixels and keeps 10 pixels from everything around it.
  infotxt = new QLabel(text("KTinfo"), page);
  infotxt->setWordWrap(true);
  infotxt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  infotxt->setContentsMargins(10, 10, 10, 10);
  // The fixed width includes the contents margins: 220 less 10 on the left and 10 on the right
  // leaves 200 for the text.
  infotxt->setFixedWidth(200 + 20);

  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(5, 5, 0, 5);
  row->setSpacing(5);
  row->addWidget(datliste, 1);
  row->addWidget(infotxt, 0, Qt::AlignTop);
}

QMenu* GUI::KorpusTabPopup(const QPoint& globalPos) {
  return popupMenu(globalPos, {{"KTdatinfo", &GUI::datei_info},
                               {"KTedit", &GUI::datei_anzeigen},
                               {"KTopen", &GUI::datei_oeffnen},
                               {"KTkopieren", &GUI::copy2clipboard},
                               {"KTdatweg", &GUI::datei_entfernen}});
}

// Null without an open corpus or a current row. A caller that gets a row may therefore use korpus
// without testing it again.
QTreeWidgetItem* GUI::focusRow() const { return korpus ? datliste->currentItem() : nullptr; }

void GUI::datei_anzeigen() {
  const QTreeWidgetItem* focus = focusRow();
  // Without a focus row this does nothing, whereas datei_oeffnen and datei_info show a warning.
  if (focus == nullptr) return;
  const QString pfad = focus->text(0);
  try {
    const QString stored = QString::fromStdString(korpus->file_get(pfad.toStdString()));
    TextEditDialog(stored, pfad);
  } catch (const std::exception& error) {
    warnError(QString::fromStdString(error.what()));
  }
}

void GUI::TextEditDialog(const QString& text_, const QString& titel) {
  // Deleting null does nothing when no window is open; deleting an open one resets the QPointer,
  // so at most one edit window exists.
  delete ted.data();
  editFilename = titel;
  ted = new TextEditWindow(root, text_, titel, text("TxtEditSave"), text("TxtEditClose"));
  editTxt = ted->view();
  connect(ted->saveButton(), &QPushButton::clicked, this, [this] { datei_speichern(); });
}

void GUI::datei_oeffnen() {
  const QTreeWidgetItem* focus = focusRow();
  if (focus == nullptr) {
    warnError(text("ErrSelect"));
    return;
  }
  const QString pfad = focus->text(0);
  if (!launcher_->start(pfad)) warnError(text("ErrFileOpen") + "\n\n" + pfad);
}

void GUI::datei_info() {
  const QTreeWidgetItem* focus = focusRow();
  if (focus == nullptr) {
    warnError(text("ErrSelect"));
    return;
  }
  const QString pfad = focus->text(0);
  try {
    const auto counts = korpus->getFileInfo(pfad.toStdString());
    // An empty result is thrown as an Error so that the catch below reports it in the same warning
    // box as a failed lookup.
    if (!counts)
      throw Error("The text \"" + pfad.toStdString() + "\" is not in the corpus any more.");
    dialogs_.information(
        text("DateiInfo"),
        catalogue_.format("DateiInfo2", {lastPathComponent(pfad).toStdString(), pfad.toStdString(),
                                         counts->first, counts->second}));
  } catch (const std::exception& error) {
    warnError(QString::fromStdString(error.what()));
  }
}

QString GUI::copyCorpusSelection() const {
  QList<QTreeWidgetItem*> selected = datliste->selectedItems();
  // selectedItems does not promise list order, so the rows are sorted by their position: rows 5, 2
  // and 9 picked one after another come out as 2, 5, 9.
  std::sort(selected.begin(), selected.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return datliste->indexOfTopLevelItem(a) < datliste->indexOfTopLevelItem(b);
  });
  QStringList paths;
  for (const QTreeWidgetItem* row : selected) paths << row->text(0);
  // The separator stands between paths, so there is no trailing line break, and an empty selection
  // gives an empty string.
  return paths.join('\n');
}

}  // namespace quillory
