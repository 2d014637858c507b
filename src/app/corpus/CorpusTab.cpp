// The corpus tab of the GUI: the list of texts with its information label and context menu, and
// the commands on single texts (show and edit, open the source, information, copy the paths).
#include "app/corpus/CorpusTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "app/Catalogue.h"
#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/TabServices.h"
#include "app/corpus/TextEditWindow.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "widgets/ListViewHooks.h"
#include "widgets/StatusBar.h"

namespace quillory {
namespace {

// The part after the last "/" (also after the last "\" on Windows): the file name of a path,
// empty for a web address that ends in "/".
QString lastPathComponent(const QString& path) {
#if defined(Q_OS_WIN)
  // Both kinds of separator can occur in one Windows path, and the later one counts. In
  // "C:\texts/a.txt" the backslash is at 2 and the slash at 8, so the name starts at 9 and is
  // "a.txt".
  const qsizetype separator = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
#else
  const qsizetype separator = path.lastIndexOf('/');
#endif
  // A path without a separator gives -1 above, so mid(0) returns it whole.
  return path.mid(separator + 1);
}

}  // namespace

CorpusTab::CorpusTab(CorpusSession& session, const TabServices& services, QWidget* page,
                     QObject* parent)
    : QObject(parent), session_(session), services_(services) {
  datliste = new QTreeWidget(page);
  datliste->setColumnCount(1);
  datliste->setHeaderLabels({services_.text("Korpus")});
  datliste->setRootIsDecorated(false);
  // The rows are single lines of text, so the view may measure one row and reuse its height
  // instead of measuring a long list row by row.
  datliste->setUniformRowHeights(true);
  datliste->setSelectionMode(QAbstractItemView::ExtendedSelection);
  datliste->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The clicked item is not passed on: the press has already made it the current item, which is
  // what datei_anzeigen() reads.
  connect(datliste, &QTreeWidget::itemDoubleClicked, this, [this] { datei_anzeigen(); });
  new ListViewHooks(
      datliste, this, [this] { services_.statusAktualisieren(); },
      [this](const QPoint& where) { KorpusTabPopup(where); });

  // The text wraps at 200 pixels and keeps 10 pixels from everything around it.
  infotxt = new QLabel(services_.text("KTinfo"), page);
  infotxt->setWordWrap(true);
  infotxt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  infotxt->setContentsMargins(10, 10, 10, 10);
  // The margins lie inside the fixed width, so 200 pixels of text need 200 + 10 + 10 = 220.
  infotxt->setFixedWidth(200 + 20);

  auto* row = new QHBoxLayout(page);
  row->setContentsMargins(5, 5, 0, 5);
  row->setSpacing(5);
  row->addWidget(datliste, 1);
  row->addWidget(infotxt, 0, Qt::AlignTop);
}

// Clearing the tree deletes its items, so a row pointer obtained before this call must not be used
// after it, and the old selection is lost.
void CorpusTab::showTexts(const std::vector<std::string>& paths) {
  datliste->clear();
  QList<QTreeWidgetItem*> rows;
  for (const std::string& pfad : paths)
    rows.append(new QTreeWidgetItem(QStringList(QString::fromStdString(pfad))));
  // The tree takes ownership of the rows here. Adding them in one call spares the view an update
  // for each text.
  datliste->addTopLevelItems(rows);
  infotxt->setText(services_.text("InfoText"));
}

QStringList CorpusTab::selectedPaths() const {
  QStringList paths;
  for (const QTreeWidgetItem* row : datliste->selectedItems()) paths << row->text(0);
  return paths;
}

// Information, edit and open work on the focus row alone, even when several rows are selected.
// Removal is only signalled: the rows stay until showTexts() is called with the remaining paths.
QMenu* CorpusTab::KorpusTabPopup(const QPoint& globalPos) {
  return services_.popupMenu(globalPos,
                             {{"KTdatinfo", [this] { datei_info(); }},
                              {"KTedit", [this] { datei_anzeigen(); }},
                              {"KTopen", [this] { datei_oeffnen(); }},
                              {"KTkopieren", [this] { services_.copy2clipboard(); }},
                              {"KTdatweg", [this] { emit removeSelectedTextsRequested(); }}});
}

// A non-null result also means that a corpus is open, and the callers rely on this when they use
// session_.korpus() without a test of their own. The current item is not the same as the
// selection, which can hold many rows or none.
QTreeWidgetItem* CorpusTab::focusRow() const {
  return session_.korpus() ? datliste->currentItem() : nullptr;
}

// Without a focus row this returns silently, while datei_oeffnen() and datei_info() warn in the
// same case.
void CorpusTab::datei_anzeigen() {
  const QTreeWidgetItem* focus = focusRow();
  if (focus == nullptr) return;
  const QString pfad = focus->text(0);
  try {
    // The text is read before TextEditDialog() touches the window, so when reading fails, an edit
    // window that is already open stays as it was.
    const QString stored = QString::fromStdString(session_.korpus()->file_get(pfad.toStdString()));
    TextEditDialog(stored, pfad);
  } catch (const std::exception& error) {
    services_.warnError(QString::fromStdString(error.what()));
  }
}

void CorpusTab::TextEditDialog(const QString& text_, const QString& titel) {
  // Deleting the old window also deletes its text view, so both guarded pointers become null at
  // once. Deleting null, when no window is open, does nothing.
  delete ted.data();
  editFilename = titel;
  ted = new TextEditWindow(&services_.root, text_, titel, services_.text("TxtEditSave"),
                           services_.text("TxtEditClose"));
  editTxt = ted->view();
  // The signal carries no text; its receiver fetches path and content through editedText(). The
  // connection ends with the button, so each new window needs its own.
  connect(ted->saveButton(), &QPushButton::clicked, this,
          [this] { emit saveEditedTextRequested(); });
}

void CorpusTab::datei_oeffnen() {
  const QTreeWidgetItem* focus = focusRow();
  if (focus == nullptr) {
    services_.warnError(services_.text("ErrSelect"));
    return;
  }
  services_.openSource(focus->text(0));
}

void CorpusTab::datei_info() {
  const QTreeWidgetItem* focus = focusRow();
  if (focus == nullptr) {
    services_.warnError(services_.text("ErrSelect"));
    return;
  }
  const QString pfad = focus->text(0);
  try {
    const auto counts = session_.korpus()->getFileInfo(pfad.toStdString());
    // An empty result is turned into an exception so that it ends in the same warning box as a
    // failed read.
    if (!counts)
      throw Error("The text \"" + pfad.toStdString() + "\" is not in the corpus any more.");
    services_.dialogs.information(
        services_.text("DateiInfo"),
        services_.catalogue.format(
            "DateiInfo2", {lastPathComponent(pfad).toStdString(), pfad.toStdString(), counts->first,
                           counts->second}));
  } catch (const std::exception& error) {
    services_.warnError(QString::fromStdString(error.what()));
  }
}

QString CorpusTab::copyCorpusSelection() const {
  QList<QTreeWidgetItem*> selected = datliste->selectedItems();
  // The selection need not come in list order, so it is sorted by row: rows 5 and 2, clicked in
  // that order, are copied as 2, then 5.
  std::sort(selected.begin(), selected.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return datliste->indexOfTopLevelItem(a) < datliste->indexOfTopLevelItem(b);
  });
  QStringList paths;
  for (const QTreeWidgetItem* row : selected) paths << row->text(0);
  return paths.join('\n');
}

std::optional<CorpusTab::EditedText> CorpusTab::editedText() const {
  // The view decides whether a window is open, because it becomes null when the window is deleted,
  // while editFilename keeps the last path.
  if (!editTxt) return std::nullopt;
  return EditedText{editFilename, editTxt->toPlainText()};
}

}  // namespace quillory
