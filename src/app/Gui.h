// GUI: the main window controller. Built once at start-up on the main window, it owns the menus,
// the tool bar, the status bar, the notebook with its four tabs and at most one open corpus, and
// carries the commands of the interface.
//
// Long operations run inside the command that started them; while one runs (LongOperation below),
// every command that changes the corpus, opens or closes one, or starts another long operation
// returns at once without doing anything (see runsExclusively).
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/Catalogue.h"
#include "app/Launcher.h"
#include "app/ProgramFiles.h"
#include "app/Settings.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTextEdit;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace quillory {

class ConcordanceRows;
class Dialogs;
class FreqListModel;
class FrequencyBoundBox;
class Korpus;
struct FreqEntry;
class NumberStepBox;
class QueryEditor;
class StatusBar;
class TextEditWindow;
class WebWindow;
class ToolBar;

class GUI : public QObject {
  Q_OBJECT

 public:
  // Neither root, settings, catalogue, dialogs nor files are owned; all must outlive the GUI.
  // Throws quillory::Error when an icon cannot be loaded.
  // settingsPath is where optionen_speichern writes the settings.
  GUI(QMainWindow* root, Settings& settings, QString settingsPath, const Catalogue& catalogue,
      Dialogs& dialogs, const ProgramFiles& files);
  ~GUI() override;

  QMainWindow* root;
  std::unique_ptr<Korpus> korpus;
  QWidget* fenster;
  QMenu* filemenu;
  QMenu* recentfilesmenu;
  QString dateikodierung;   // the encoding choice
  QString sprache_aendern;  // the language choice
  StatusBar* status;
  ToolBar* toolbar;
  QTabWidget* nb;

  // The corpus tab (index 0).
  QTreeWidget* datliste;  // one row per text, showing its path; the focus row is the current item
  QLabel* infotxt;        // the information label beside the list
  QPointer<TextEditWindow> ted;      // the edit window, while one is open
  QPointer<QPlainTextEdit> editTxt;  // its text view
  QString editFilename;              // the path of the text in the edit window

  void busyCursorOn();
  void busyCursorOff();
  void statusAktualisieren();

  // Settings and shutdown.
  void optionen_speichern();
  void sprachwarnung();
  void ende();
  void add_recent(const QString& filename);
  void update_recentfiles_menu();

  // Corpus commands (CorpusCommands.cpp). Each reports its failures in a warning box through
  // Dialogs and never throws; the ones that change the corpus, open or close one do nothing while a
  // long operation runs.
  void korpus_new();
  void korpus_open(const QString& f = QString());  // without a path: asks for one
  void korpus_save();
  void datei_hinzu();  // a long operation
  void datei_entfernen();
  void datei_speichern();  // the edit window's "Save changes"
  // Refills the corpus list and the indicator area from the open corpus, selects the corpus tab and
  // shows the long information text. Throws quillory::Error when the store fails (also for a file
  // that is no corpus); the list is then left empty or partly filled.
  void zeigDateiliste();

  // The corpus tab's commands on single texts (CorpusTab.cpp); they never throw.
  void datei_anzeigen();
  void datei_oeffnen();
  void datei_info();
  // The paths of the selected rows of the corpus list, in list order, one per line.
  QString copyCorpusSelection() const;
  // Opens the corpus tab's context menu at a screen position and returns it; the menu deletes
  // itself when closed.
  QMenu* KorpusTabPopup(const QPoint& globalPos);
  // Opens the edit window for a text, closing one that is open.
  void TextEditDialog(const QString& text, const QString& titel);

  // The word forms tab (index 1; FormsTab.cpp) and the frequency export (FreqExport.cpp).
  QTreeView* freqliste;  // the rows of freqRows; the focus row is the current index
  FreqListModel* freqRows;
  QString sortModusFreq = "freq";  // "freq", "alpha" or "retro", as the radio buttons choose
  FrequencyBoundBox* minFreq;      // its text starts as the freqMin setting
  FrequencyBoundBox* maxFreq;      // its text starts as the freqMax setting
  int grosskleinFreq = 0;          // 1 when the case-insensitive box is ticked
  QLineEdit* suchFreqEntry;        // the wildcard filter
  // Shows the frequency list of the open corpus for the options above (a guarded long operation).
  // Warns when no corpus is open or the store fails; never throws.
  void zeigWortfrequenz();
  // The information box on the focused form; warns when no row is focused.
  void zeigFormInfo();
  // Opens the word forms tab's context menu at a screen position and returns it; the menu deletes
  // itself when closed.
  QMenu* FormenTabPopup(const QPoint& globalPos);
  // The entry of the focused row of the word forms list, or null when none is focused; valid until
  // the list changes.
  const FreqEntry* focusedFreqRow() const;
  // The selected rows of the word forms list, in list order, as "form - count", one per line.
  QString copyFormsSelection() const;
  // Writes the store's last frequency list to a file the user names: "form<TAB>count" lines. Warns
  // when no corpus is open or the file cannot be written (an old file then stays as it was).
  void exportFreq2csv();

  // Copies the current tab's selection to the clipboard (CopyCommands.cpp). The citation tab with
  // no selected text warns and leaves the clipboard empty.
  void copy2clipboard();

  // Replaces what hands files to their default application; not owned, must outlive the GUI.
  void setLauncher(Launcher& launcher) { launcher_ = &launcher; }

  // Merges another corpus file into the open one (ImportCommand.cpp); a long operation.
  void korpus_import();
  // "Add file from web" (WebCommands.cpp): opens the web window, or raises the open one; the
  // window's search button adds the pages (a long operation).
  void WebDialog();
  void webFiles_hinzu();
  QPointer<WebWindow> webWindow;  // while it is open

  // Help and information.
  void regex_hilfe();
  void zeigHistory();
  void zeigLicense();
  void about();

  // The concordance tab (index 2; ConcordanceTab.cpp), its query builder and its exports
  // (ConcordanceExports.cpp), and the citation tab (index 3; CitationTab.cpp). Their commands
  // report failures in warning boxes and never throw; the ones that read the store's results do
  // nothing while a long operation runs.
  QLineEdit* suchwort;          // the search field
  QTreeView* konkliste;         // shows konkRows; the focus row is the current index
  ConcordanceRows* konkRows;    // one row per line of the store's concListe, in its order
  QCheckBox* konkGanzewoerter;  // whole words only
  QCheckBox* konkGrossklein;    // ignoring case
  QCheckBox* markKonk;          // the hit in capitals between the konkMarkL/R markers
  NumberStepBox* konkContextL;  // context widths, as typed; start as the settings of that name
  NumberStepBox* konkContextR;
  QString sortModusKonk = "alpha";  // "alpha", "rechts" or "links", as the radio buttons choose
  QPointer<QueryEditor> qd;         // the query builder, while it is open
  // The form of the word forms list's focus row; empty (or no function) when none is focused.
  std::function<QString()> focusedWordForm;
  // Searches the concordance of the search field's text, or of the focused word form when the
  // word forms tab is current (then switching whole words on), and shows it (a long operation).
  void zeigKonkordanz();
  void QueryDialog();   // opens the query builder, or gives the open one the focus
  void query_machen();  // builds the builder's expression and searches it
  // Opens the concordance list's context menu at a screen position and returns it; the menu
  // deletes itself when closed.
  QMenu* KonkTabPopup(const QPoint& globalPos);
  // The selected rows of the concordance list as shown, in list order, one per line.
  QString concordanceSelectionText() const;
  void exportConc2csv();  // the lines of concListe with their paths, tab-separated
  void exportConc2txt();  // a header, then the lines of concListe
  QTextEdit* zitat;       // the citation view
  // Shows the citation of the concordance list's focus row and makes its tab current.
  void zeigZitat();
  // Hands the path of the last citation to the default application.
  void zitatDatei_oeffnen();
  QMenu* ZitatTabPopup(const QPoint& globalPos);  // as KonkTabPopup, on the citation view
  // The text selected in the citation view, line breaks as line feeds; empty when none.
  QString citationSelectionText() const;

  // True while a long operation runs.
  bool busy() const { return busy_; }
  // Runs `command` unless a long operation is running; returns whether it ran.
  bool runsExclusively(const std::function<void()>& command);

  // The menu entries of the encoding and the language menus, for tests and the screen.
  QActionGroup* encodingChoices() const { return encodingGroup_; }
  QActionGroup* languageChoices() const { return languageGroup_; }

  // Marks the span of a long operation: busy cursor on, guard up; both undone on destruction.
  class LongOperation {
   public:
    explicit LongOperation(GUI& gui);
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

   private:
    GUI& gui_;
  };

  static const char* const kRegExpHelpUrl;

 signals:
  // The word forms list asks for the concordance of its focused form (double click, Return, the
  // context menu); the concordance tab answers.
  void concordanceOfFocusedFormRequested();
  // Each new frequency list passes its case option (0 or 1) on to the concordance tab's.
  void concordanceCaseOptionChosen(int konkGrossklein);

 private:
  QString text(const char* key) const { return catalogue_.text(key); }
  void buildMenus();
  void buildToolBar();
  void buildTabs();
  void machKorpusTab(QWidget* page);
  void machFormenTab(QWidget* page);
  QString folderSetting(const char* key) const;
  void showOpenedCorpus(const QString& path);
  void dropCorpus();
  QTreeWidgetItem* focusRow() const;
  void warnError(const QString& message);
  void showProgramFile(const QString& name, const char* titleKey);
  QAction* addCommand(QMenu* menu, const char* key, void (GUI::*command)());
  // A context menu at globalPos with one entry per catalogue key and command, in order; it is
  // owned by the main window and deletes itself when closed.
  QMenu* popupMenu(const QPoint& globalPos,
                   std::initializer_list<std::pair<const char*, void (GUI::*)()>> entries);

  Settings& settings_;
  QString settingsPath_;
  const Catalogue& catalogue_;
  Dialogs& dialogs_;
  const ProgramFiles& files_;
  SystemLauncher systemLauncher_;
  Launcher* launcher_ = &systemLauncher_;
  QActionGroup* encodingGroup_ = nullptr;
  QActionGroup* languageGroup_ = nullptr;
  bool busy_ = false;
  bool ended_ = false;

  // The concordance and citation tabs.
  void machKonkordanzTab(QWidget* page);
  void machZitatTab(QWidget* page);
  bool startConcordance();  // warns and returns false with no corpus; else empties the list
  void searchConcordance(const QString& term);
  void saveExport(const char* suffix, const std::string& content, const char* doneKey);
  // Warns with no corpus; else saves what `format` makes of concListe and the marks of the
  // settings konkMarkL and konkMarkR through saveExport.
  void exportConcordance(
      const char* suffix,
      const std::function<std::string(const std::string& markL, const std::string& markR)>& format);
};

}  // namespace quillory
