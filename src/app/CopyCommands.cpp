// copy2clipboard: what the current tab has selected goes to the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

#include "app/Gui.h"
#include "widgets/StatusBar.h"

namespace quillory {

void GUI::copy2clipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  QString selection;
  switch (nb->currentIndex()) {
    case 0:
      selection = copyCorpusSelection();
      break;
    case 1:
      selection = copyFormsSelection();
      break;
    case 2:
      selection = copyConcordanceSelection();
      break;
    default:
      selection = copyCitationSelection();
      if (selection.isEmpty()) {
        warnError(text("ErrSelect"));
        return;
      }
  }
  clipboard->setText(selection);
  status->set(text("StatusClip"));
}

// The concordance tab has no list yet: nothing can be selected in it.
QString GUI::copyConcordanceSelection() { return QString(); }

// The citation tab has no view yet: nothing can be selected in it.
QString GUI::copyCitationSelection() { return QString(); }

}  // namespace quillory
