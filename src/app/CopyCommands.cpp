// copy2clipboard: what the current tab has selected goes to the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

#include "app/Gui.h"
#include "app/concordance/CitationTab.h"
#include "app/concordance/ConcordanceTab.h"
#include "app/cooccurrence/CollocatesTab.h"
#include "app/cooccurrence/NgramsTab.h"
#include "app/corpus/CorpusTab.h"
#include "app/forms/FormsTab.h"
#include "app/keywords/KeywordsTab.h"
#include "app/plot/PlotTab.h"
#include "widgets/StatusBar.h"

namespace quillory {

void GUI::copy2clipboard() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Emptied before anything is fetched, so the early returns for a citation or plot with nothing
  // to copy leave an empty clipboard, not the earlier content.
  clipboard->clear();
  QString selection;
  // There is no default branch: a tab without a case of its own would put an empty text on the
  // clipboard and still report success in the status bar.
  switch (currentTab()) {
    case Tab::Corpus:
      selection = corpusTab_->copyCorpusSelection();
      break;
    case Tab::WordForms:
      selection = formsTab_->copyFormsSelection();
      break;
    case Tab::Concordance:
      selection = concordanceTab_->concordanceSelectionText();
      break;
    case Tab::Citation:
      selection = citationTab_->citationSelectionText();
      // Citation and plot ask for a selection when they get no text; the other tabs go on and set
      // whatever they return, even an empty string.
      if (selection.isEmpty()) {
        warnError(text("ErrSelect"));
        return;
      }
      break;
    case Tab::Collocates:
      selection = collocatesTab_->copySelection();
      break;
    case Tab::Ngrams:
      selection = ngramsTab_->copySelection();
      break;
    case Tab::Keywords:
      selection = keywordsTab_->copySelection();
      break;
    case Tab::Plot:
      selection = plotTab_->copyFigures();
      if (selection.isEmpty()) {
        warnError(text("ErrSelect"));
        return;
      }
      break;
  }
  clipboard->setText(selection);
  status_->set(text("StatusClip"));
}

}  // namespace quillory
