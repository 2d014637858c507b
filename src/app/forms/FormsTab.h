// FormsTab: the word forms tab of the main window: the frequency list with its options and context
// menu, the command that makes the list and the information box on one form.
//
// It reaches the open corpus through the session and the catalogue, the dialogs, the settings and
// the status bar through the window's services; both and the page must outlive it. Its commands
// report failures in warning boxes and never throw.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

class QLineEdit;
class QMenu;
class QPoint;
class QTreeView;
class QWidget;

namespace quillory {

class FreqListModel;
class FrequencyBoundBox;
class CorpusSession;
class Settings;
struct TabServices;
struct FreqEntry;

class FormsTab : public QObject {
  Q_OBJECT

 public:
  FormsTab(CorpusSession& session, const TabServices& services, QWidget* page, QObject* parent);

  QTreeView* freqliste;  // the rows of formRows; the focus row is the current index
  FreqListModel* formRows;
  QString sortModusFreq = "freq";  // "freq", "alpha" or "retro", as the radio buttons choose
  FrequencyBoundBox* minFreq;      // its text starts as the freqMin setting
  FrequencyBoundBox* maxFreq;      // its text starts as the freqMax setting
  int grosskleinFreq = 0;          // 1 when the case-insensitive box is ticked
  QLineEdit* suchFreqEntry;        // the wildcard filter

  // Shows the frequency list of the open corpus for the options above, as a long operation on the
  // session's worker; a stopped list leaves the shown rows as they were, a failed one empties them.
  // Warns when no corpus is open or the store fails.
  void zeigWortfrequenz();
  // The information box on the focused form; warns when no row is focused. Does nothing while a
  // long operation runs.
  void zeigFormInfo();
  // Opens the context menu at a screen position and returns it; it deletes itself when closed.
  QMenu* FormenTabPopup(const QPoint& globalPos);
  // The entry of the focused row, or null when none is focused; valid until the list changes.
  const FreqEntry* focusedFreqRow() const;
  // The frequency list the tab shows, in its order (what the frequency export writes).
  const std::vector<FreqEntry>& list() const;
  // The selected rows, in list order, as "form - count", one per line.
  QString copyFormsSelection() const;
  // Empties the list.
  void clear();
  // Puts the bounds of the list, as typed, into the settings freqMin and freqMax.
  void keepSettings(Settings& settings) const;

 signals:
  // The list asks for the concordance of its focused form (double click, Return, the context menu).
  void concordanceOfFocusedFormRequested();
  // Each new frequency list passes its case option (0 or 1) on to the concordance tab's.
  void concordanceCaseOptionChosen(int grossklein);

 private:
  void showFormInfo();

  CorpusSession& session_;
  const TabServices& services_;
};

}  // namespace quillory
