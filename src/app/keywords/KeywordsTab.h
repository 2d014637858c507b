// KeywordsTab: the keywords tab of the main window: the reference corpus chooser, the options, the
// keyword list of the open corpus against the reference (with each keyword's range and DP in the
// open corpus), its export and its context menu.
//
// The reference corpus is remembered in the setting "KeywordReference". It reaches the open corpus
// through the session and the catalogue, the dialogs, the settings and the status bar through the
// window's services; both and the page must outlive it. Its commands report failures in warning
// boxes and never throw.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPoint;
class QSpinBox;
class QTreeView;
class QWidget;

namespace quillory {

class CorpusSession;
struct TabServices;
class KeywordAnalysis;
class KeywordListModel;

class KeywordsTab : public QObject {
  Q_OBJECT

 public:
  KeywordsTab(CorpusSession& session, const TabServices& services, QWidget* page, QObject* parent);
  ~KeywordsTab() override;

  QLineEdit* reference;     // the reference corpus file; starts as the setting
  QCheckBox* fold;          // compare lower-cased forms
  QSpinBox* minimum;        // the least frequency of a candidate
  QComboBox* significance;  // p: 0.05, 0.01, 0.001, 0.0001 or 1 (no filter)
  QCheckBox* bonferroni;
  QCheckBox* negative;  // also the forms rarer in the open corpus
  QComboBox* order;     // by log-likelihood or by Log Ratio
  QTreeView* list;
  KeywordListModel* rows;
  std::size_t rowCount() const;  // the rows of the shown list

  // Asks for the reference corpus file and remembers it.
  void chooseReference();
  // Makes the keyword list for the options above, as a long operation on the session's worker; a
  // stop or a failure keeps the shown list. Warns when no corpus is open or no reference is chosen,
  // or with the reason the reference cannot be used (the open corpus itself, say).
  void makeKeywords();
  // Empties the list (the corpus has changed).
  void clear();
  // Writes the list to a file the user names, tab-separated with a header line, atomically.
  void exportKeywords();
  // The selected rows in list order, tab-separated.
  QString copySelection() const;
  QMenu* popup(const QPoint& globalPos);

 signals:
  // The list asks for the concordance of its focused keyword (double click, Return, the menu):
  // the form, and whether the list compares lower-cased forms.
  void concordanceRequested(const QString& form, bool folded);

 private:
  void requestConcordanceOfFocus();
  void warnReferenceFailure(const QString& path, std::exception_ptr failure);

  CorpusSession& session_;
  const TabServices& services_;
  std::unique_ptr<KeywordAnalysis> analysis_;  // keeps the reference's counts between runs
  bool shownFolded_ = false;                   // of the list shown
};

}  // namespace quillory
