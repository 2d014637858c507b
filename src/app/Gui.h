// GUI: the main window controller. Built once at start-up on the main window, it owns the menus,
// the tool bar, the status bar, the notebook with its tabs and the session of the open corpus
// (CorpusSession, which holds the rules of long operations and who uses the corpus when), and
// carries the commands of the interface. Escape and the Stop button ask a long operation to stop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Catalogue.h"
#include "app/Launcher.h"
#include "app/ProgramFiles.h"
#include "app/Tab.h"
#include "settings/Settings.h"
#include "textimport/FolderSources.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QPoint;
class QTabWidget;
class QWidget;

namespace quillory {

class CitationTab;
class CollocatesTab;
class ConcordanceTab;
class CorpusSession;
class CorpusTab;
class Dialogs;
class FormsTab;
class KeywordsTab;
class Korpus;
class PlotTab;
class NgramsTab;
class StatusBar;
struct TabServices;
class ToolBar;
class WebWindow;
struct WindowCommand;

class GUI : public QObject {
  Q_OBJECT

 public:
  // Neither root, settings, catalogue, dialogs nor files are owned; all must outlive the GUI.
  // Throws quillory::Error when an icon cannot be loaded.
  // settingsPath is where optionen_speichern writes the settings.
  GUI(QMainWindow* window, Settings& settings, QString settingsPath, const Catalogue& catalogue,
      Dialogs& dialogs, const ProgramFiles& files);
  ~GUI() override;

  // The main window, the corpus menu with its submenu of recent corpora, the encoding choice (an
  // encoding name, as the FileKodierung setting), the status bar, the tool bar and the notebook.
  QMainWindow* root() const { return root_; }
  QMenu* filemenu() const { return filemenu_; }
  QMenu* recentfilesmenu() const { return recentfilesmenu_; }
  const QString& dateikodierung() const { return dateikodierung_; }
  StatusBar* status() const { return status_; }
  ToolBar* toolbar() const { return toolbar_; }
  QTabWidget* nb() const { return nb_; }

  // The tabs; each owns its widgets and state.
  CorpusTab& corpusTab() { return *corpusTab_; }
  FormsTab& formsTab() { return *formsTab_; }
  ConcordanceTab& concordanceTab() { return *concordanceTab_; }
  CitationTab& citationTab() { return *citationTab_; }
  CollocatesTab& collocatesTab() { return *collocatesTab_; }
  NgramsTab& ngramsTab() { return *ngramsTab_; }
  KeywordsTab& keywordsTab() { return *keywordsTab_; }
  PlotTab& plotTab() { return *plotTab_; }

  QString text(const char* key) const { return catalogue_.text(key); }
  Settings& settings() { return settings_; }
  // The open corpus and the rules of long operations.
  CorpusSession& session() { return *session_; }
  void showTab(Tab tab);
  Tab currentTab() const;

  void statusAktualisieren();

  // Settings and shutdown.
  void optionen_speichern();
  void sprachwarnung();
  // Corpus > Exit: closes the main window, whose close event commits and closes the open corpus,
  // writes the settings and quits (eventFilter). Does nothing while a long operation runs.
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
  // Corpus > Add folder: adds the files of a chosen folder and of the folders within, of the
  // types that can be read (FolderSources.h), as datei_hinzu adds files; a long operation.
  void addFolder();
  void datei_entfernen();
  void datei_speichern();  // the edit window's "Save changes"
  // Refills the corpus list and the indicator area from the open corpus, selects the corpus tab and
  // shows the long information text. Every command that changes the texts of the corpus, opens,
  // creates or closes one calls it, so it first emits corpusChanged. Throws quillory::Error when
  // the store fails (also for a file that is no corpus); the list is then left empty or partly
  // filled.
  void zeigDateiliste();

  // The corpus tab's commands on single texts (CorpusTab); they never throw.
  void datei_anzeigen();
  void datei_oeffnen();
  void datei_info();
  QMenu* KorpusTabPopup(const QPoint& globalPos);
  void TextEditDialog(const QString& text, const QString& titel);

  // The word forms tab's commands (FormsTab) and the frequency export (FreqExport.cpp).
  void zeigWortfrequenz();
  void zeigFormInfo();
  QMenu* FormenTabPopup(const QPoint& globalPos);
  // Writes the word forms tab's frequency list to a file the user names: "form<TAB>count" lines.
  // Warns when no corpus is open or the file cannot be written (an old file then stays as it was).
  void exportFreq2csv();

  // Copies the current tab's selection to the clipboard (CopyCommands.cpp); the plot tab, which
  // selects nothing, copies the figures of its plot. The citation tab with no selected text, and
  // the plot tab with no plot, warn and leave the clipboard empty.
  void copy2clipboard();

  // The keywords tab (KeywordsTab) and the dispersion plot tab (PlotTab).
  void makeKeywords();
  void exportKeywords();
  void makePlot();
  void exportPlotPng();
  void exportPlotSvg();
  void exportPlotFigures();

  // Replaces what hands files to their default application; not owned, must outlive the GUI.
  void setLauncher(Launcher& launcher) { launcher_ = &launcher; }

  // Merges another corpus file into the open one (ImportCommand.cpp); a long operation.
  void korpus_import();
  // Commits the open corpus, then checks its file with SQLite's integrity check (CheckCommand.cpp)
  // and, when it is sound, its index against the token rows; a long operation. Says in an
  // information box that the corpus is sound, or in a warning box that it is damaged, with
  // SQLite's findings, or that its index was damaged and has been built anew (or could not be),
  // with the findings; a stop leaves a note in the status bar. Warns when no corpus is open or the
  // file cannot be checked.
  void checkCorpus();
  // "Add file from web" (WebCommands.cpp): opens the web window centred over the main window, or
  // raises the open one; the window's search button adds the pages (a long operation), which
  // Escape in the window stops as in the main window. The status bar then names a stop, the pages
  // a crawl skipped for their error status, or the error status of a single page.
  void WebDialog();
  void webFiles_hinzu();
  WebWindow* webWindow() const;  // while it is open; else null

  // Help and information.
  void regex_hilfe();
  void zeigHistory();
  void zeigLicense();
  void about();

  // The concordance tab's commands (ConcordanceTab), its exports (ConcordanceExports.cpp) and the
  // citation tab's (CitationTab).
  void zeigKonkordanz();
  void QueryDialog();
  void query_machen();
  QMenu* KonkTabPopup(const QPoint& globalPos);
  void exportConc2csv();  // the concordance tab's lines with their paths, tab-separated
  void exportConc2txt();  // a header, then the concordance tab's lines
  // Shows the citation of the concordance list's focus row and makes its tab current.
  void zeigZitat();
  void zitatDatei_oeffnen();
  QMenu* ZitatTabPopup(const QPoint& globalPos);

  // The collocates and n-grams tabs' commands (CollocatesTab, NgramsTab) and their exports.
  void findCollocates();
  void countNgrams();
  void exportCollocates();
  void exportNgrams();

  // The menu entries of the encoding and the language menus, for tests and the screen.
  QActionGroup* encodingChoices() const { return encodingGroup_; }
  QActionGroup* languageChoices() const { return languageGroup_; }

  static const char* const kRegExpHelpUrl;

 protected:
  // The main window's close request (its close button, or ende()) does what Exit does: commits and
  // closes the open corpus, writes the settings and quits. While a long operation runs on the
  // worker, it asks the operation to stop and does all that once the operation's `done` has run;
  // while the GUI thread itself is busy (LongOperation, or a `done` running), it is refused.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  void buildToolBar();
  void buildTabs();
  QString folderSetting(const char* key) const;
  void showOpenedCorpus(const QString& path);
  void dropCorpus();
  // Builds the index of the open corpus when it is due (Korpus::indexIsDue), as a long
  // operation with progress and Stop; the status bar says so meanwhile, and then shows its
  // message of before, or that the build was stopped or failed (the old index then stays as it
  // was, and the analyses read the token rows). Runs when the session's corpus has settled after
  // a commit (IndexUpkeep.cpp); never while the window waits to close.
  void bringIndexUpToDate();
  // After an index build that ended well: clears the status bar's message of one before that did
  // not, when the status bar still shows it.
  void forgetIndexMessage();
  // Adds the files that `sources` lists (called on the worker thread, so that a large folder is
  // read there) in a long operation: progress and Stop, a warning for each file that fails, a
  // commit, and the count of the texts stored and of the files skipped when fromFolder.
  void addTexts(std::function<FolderSources()> sources, bool fromFolder);
  // Shows a file of the program folder in a text window, passed through `reflow` when given.
  void showProgramFile(const QString& name, const char* titleKey,
                       const std::function<QString(const QString&)>& reflow = nullptr);
  // A menu of the menu bar with the entries of the window's commands that name it, in order.
  QMenu* addMenu(const char* menuKey, const std::vector<WindowCommand>& commands);
  Korpus* korpus() const;                  // the session's open corpus; null when none is open
  void warnError(const QString& message);  // a warning box titled "Error"
  // Hands a source to its default application (TabServices::openSource).
  void openSource(const QString& path);

  QMainWindow* root_;
  QWidget* fenster_;  // the area above the status bar: the tool bar and the notebook
  QMenu* filemenu_;
  QMenu* recentfilesmenu_;
  QString dateikodierung_;
  QString sprache_aendern_;  // the language choice
  StatusBar* status_;
  ToolBar* toolbar_;
  QTabWidget* nb_;
  QPointer<WebWindow> webWindow_;
  Settings& settings_;
  QString settingsPath_;
  const Catalogue& catalogue_;
  Dialogs& dialogs_;
  const ProgramFiles& files_;
  SystemLauncher systemLauncher_;
  Launcher* launcher_ = &systemLauncher_;
  QActionGroup* encodingGroup_ = nullptr;
  QActionGroup* languageGroup_ = nullptr;
  CorpusTab* corpusTab_ = nullptr;
  FormsTab* formsTab_ = nullptr;
  ConcordanceTab* concordanceTab_ = nullptr;
  CitationTab* citationTab_ = nullptr;
  CollocatesTab* collocatesTab_ = nullptr;
  NgramsTab* ngramsTab_ = nullptr;
  KeywordsTab* keywordsTab_ = nullptr;
  PlotTab* plotTab_ = nullptr;
  std::unique_ptr<CorpusSession> session_;
  std::unique_ptr<TabServices> services_;
  bool ended_ = false;
  QString indexMessage_;  // the status bar's message on the last index build that did not end well
  bool exitsWhenIdle_ = false;  // the main window was closed while a job ran on the worker

  // The exports.
  // Warns with no corpus; else saves what `format` makes of the concordance tab's lines and the
  // marks of the settings konkMarkL and konkMarkR through saveExport.
  void exportConcordance(
      const char* suffix,
      const std::function<std::string(const std::string& markL, const std::string& markR)>& format);
};

}  // namespace quillory
