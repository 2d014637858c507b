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
      selection = concordanceSelectionText();
      break;
    default:
      selection = citationSelectionText();
      if (selection.isEmpty()) {
        warnError(text("ErrSelect"));
        return;
      }
  }
  clipboard->setText(selection);
  status->set(text("StatusClip"));
}

}  // namespace quillory
