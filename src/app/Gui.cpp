/*
 * Builds the contents of the main window and links its parts: menus, tool bar and shortcuts run
 * commands on the GUI, which passes many of them to the tab that does the work. The tabs share one
 * CorpusSession and one TabServices, report back through signals, and drop their results when the
 * session says that the corpus has changed. While the session is busy, the status line is left
 * alone and closing the window is refused. Closing ends in eventFilter, which closes the corpus,
 * saves the options and quits.
 */
#include "app/Gui.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <string_view>

#include "app/Choices.h"
#include "app/CorpusSession.h"
#include "app/Dialogs.h"
#include "app/TabServices.h"
#include "app/TextDialog.h"
#include "app/WindowCommands.h"
#include "app/Worker.h"
#include "app/concordance/CitationTab.h"
#include "app/concordance/ConcordanceTab.h"
#include "app/cooccurrence/CollocatesTab.h"
#include "app/cooccurrence/NgramsTab.h"
#include "app/corpus/CorpusTab.h"
#include "app/forms/FormsTab.h"
#include "app/forms/FreqListModel.h"
#include "app/keywords/KeywordsTab.h"
#include "app/plot/PlotTab.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/store/WordCounts.h"
#include "widgets/StatusBar.h"
#include "widgets/ToolBar.h"

namespace quillory {

const char* const GUI::kRegExpHelpUrl = "https://regexone.com/";

namespace {

// The change history is written with its items broken into lines of about 100 characters, the
// lines after the first of an item indented: each item becomes one line, which the window wraps
// at its own width.
QString joinContinuationLines(const QString& text) {
  const QStringList lines = text.split('\n');
  QStringList joined;
  for (const QString& line : lines) {
    // A line joins the one before it if it is indented by two spaces and neither is blank: "- New
    // list" and "  with options" become "- New list with options". An indented line after a blank
    // line, or at the very start, stays on its own.
    const bool continues = line.startsWith("  ") && !line.trimmed().isEmpty() &&
                           !joined.isEmpty() && !joined.back().trimmed().isEmpty();
    if (continues)
      joined.back() += ' ' + line.trimmed();
    else
      joined << line;
  }
  return joined.join('\n');
}

}  // namespace

// The order of the steps matters. The status bar must exist before the session, the services and
// the tool bar, which take it; the session and the services must exist before the tabs. The menus
// may come first although their commands need the tabs, because a command looks up its tab when it
// runs.
GUI::GUI(QMainWindow* window, Settings& settings, QString settingsPath, const Catalogue& catalogue,
         Dialogs& dialogs, const ProgramFiles& files)
    : QObject(window),
      root_(window),
      settings_(settings),
      settingsPath_(std::move(settingsPath)),
      catalogue_(catalogue),
      dialogs_(dialogs),
      files_(files) {
  // The chosen encoding and language are held here while the program runs; optionen_speichern
  // writes them back to the settings.
  dateikodierung_ = QString::fromStdString(settings_.get("FileKodierung"));
  sprache_aendern_ = QString::fromStdString(settings_.get("Benutzersprache"));

  auto* content = new QWidget(root_);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  fenster_ = new QWidget(content);
  column->addWidget(fenster_, 1);
  root_->setCentralWidget(content);

  buildMenus();

  status_ = new StatusBar(content);
  column->addWidget(status_, 0);
  status_->set(text("Willkommen"));
  status_->indicator(text("StatusNoKorp"));
  session_ = std::make_unique<CorpusSession>(*status_, catalogue_, dialogs_);
  // The callbacks let a tab switch pages, refresh the status line, copy or open a source without
  // calling the GUI by name.
  services_ = std::unique_ptr<TabServices>(new TabServices{
      catalogue_, dialogs_, settings_, *status_, *root_, [this](Tab tab) { showTab(tab); },
      [this] { statusAktualisieren(); }, [this] { copy2clipboard(); },
      [this](const QString& path) { openSource(path); }});
  Worker* worker = &session_->worker();
  status_->stopButton->setText(text("Stop"));
  connect(status_->stopButton, &QPushButton::clicked, worker, &Worker::requestStop);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), root_);
  connect(escape, &QShortcut::activated, worker, &Worker::requestStop);
  // The main window closed while a job ran on the worker closes once the job has ended.
  connect(session_.get(), &CorpusSession::longOperationEnded, this, [this] {
    // eventFilter set the flag when it refused a close; closing again sends a new close event,
    // which can go through now that the job has ended.
    if (exitsWhenIdle_) root_->close();
  });
  connect(session_.get(), &CorpusSession::corpusSettled, this, [this] { bringIndexUpToDate(); });

  auto* area = new QVBoxLayout(fenster_);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  toolbar_ = new ToolBar(fenster_, status_);
  area->addSpacing(3);
  area->addWidget(toolbar_);
  area->addSpacing(3);
  buildToolBar();

  nb_ = new QTabWidget(fenster_);
  nb_->setContentsMargins(2, 2, 2, 2);
  area->addWidget(nb_, 1);
  buildTabs();
  // Installed last, so that a close event cannot reach eventFilter before the tabs it uses for
  // saving exist.
  root_->installEventFilter(this);
}

// The session goes first: a job still running on its worker uses the corpus.
GUI::~GUI() { session_.reset(); }

// Builds one menu from the entries of the command table that name it, in table order. The fields
// decide the kind of entry: no key makes a separator, a key without a function makes the submenu
// of recent corpora, and both together make a command.
QMenu* GUI::addMenu(const char* menuKey, const std::vector<WindowCommand>& commands) {
  QMenu* menu = root_->menuBar()->addMenu(text(menuKey));
  for (const WindowCommand& command : commands) {
    // The null test comes first because a string_view must not be built from a null pointer.
    if (command.menu == nullptr || std::string_view(command.menu) != menuKey) continue;
    if (command.key == nullptr) {
      menu->addSeparator();
    } else if (command.run == nullptr) {
      recentfilesmenu_ = menu->addMenu(text(command.key));
    } else {
      QAction* action = menu->addAction(text(command.key));
      action->setShortcut(command.shortcut);
      // run is copied into the handler, since the command table is a local of buildMenus and is
      // gone when the user picks the entry.
      connect(action, &QAction::triggered, this, [this, run = command.run] { run(*this); });
    }
  }
  return menu;
}

Korpus* GUI::korpus() const { return session_->korpus(); }

void GUI::warnError(const QString& message) { dialogs_.warning(text("Error"), message); }

// Tab values double as page numbers, which holds as long as buildTabs adds the pages in the order
// of the enumeration.
void GUI::showTab(Tab tab) { nb_->setCurrentIndex(static_cast<int>(tab)); }

Tab GUI::currentTab() const { return static_cast<Tab>(nb_->currentIndex()); }

// The forwards from here on keep the commands callable on the GUI, which is what the command
// table's functions are given.
void GUI::datei_anzeigen() { corpusTab_->datei_anzeigen(); }
void GUI::datei_oeffnen() { corpusTab_->datei_oeffnen(); }
void GUI::datei_info() { corpusTab_->datei_info(); }
QMenu* GUI::KorpusTabPopup(const QPoint& globalPos) {
  return corpusTab_->KorpusTabPopup(globalPos);
}
void GUI::zeigWortfrequenz() { formsTab_->zeigWortfrequenz(); }
void GUI::zeigFormInfo() { formsTab_->zeigFormInfo(); }
QMenu* GUI::FormenTabPopup(const QPoint& globalPos) { return formsTab_->FormenTabPopup(globalPos); }
void GUI::zeigKonkordanz() {
  // From the word forms tab: the concordance of its focus row.
  if (currentTab() == Tab::WordForms) {
    // Null when no row has the focus; searchForm is then called with an empty form.
    const FreqEntry* row = formsTab_->focusedFreqRow();
    concordanceTab_->searchForm(row ? QString::fromStdString(row->form) : QString());
  } else {
    concordanceTab_->zeigKonkordanz();
  }
}
void GUI::QueryDialog() { concordanceTab_->QueryDialog(); }
void GUI::query_machen() { concordanceTab_->query_machen(); }
QMenu* GUI::KonkTabPopup(const QPoint& globalPos) {
  return concordanceTab_->KonkTabPopup(globalPos);
}
void GUI::makeKeywords() { keywordsTab_->makeKeywords(); }
void GUI::exportKeywords() { keywordsTab_->exportKeywords(); }
void GUI::makePlot() { plotTab_->makePlot(); }
void GUI::exportPlotPng() { plotTab_->exportPng(); }
void GUI::exportPlotSvg() { plotTab_->exportSvg(); }
void GUI::exportPlotFigures() { plotTab_->exportFigures(); }
void GUI::zeigZitat() { citationTab_->zeigZitat(concordanceTab_->focusedLine()); }
void GUI::zitatDatei_oeffnen() { citationTab_->zitatDatei_oeffnen(); }
QMenu* GUI::ZitatTabPopup(const QPoint& globalPos) {
  return citationTab_->ZitatTabPopup(globalPos);
}
void GUI::findCollocates() { collocatesTab_->findCollocates(); }
void GUI::countNgrams() { ngramsTab_->countNgrams(); }
void GUI::exportCollocates() { collocatesTab_->exportList(); }
void GUI::exportNgrams() { ngramsTab_->exportList(); }
void GUI::TextEditDialog(const QString& text, const QString& titel) {
  corpusTab_->TextEditDialog(text, titel);
}

// Creates the menus in the order they appear in the bar. The Korpus menu must be built before
// update_recentfiles_menu, because addMenu sets recentfilesmenu_ when it meets that submenu's
// entry.
void GUI::buildMenus() {
  const std::vector<WindowCommand> commands = windowCommands();
  QMenuBar* bar = root_->menuBar();

  filemenu_ = addMenu("Korpus", commands);
  // The window-wide shortcuts of commands outside the menus, and find.
  for (const WindowCommand& command : commands) {
    if (command.menu != nullptr || command.shortcut.isEmpty()) continue;
    // A shortcut works only while its action belongs to a widget, so these actions are attached to
    // the window itself.
    auto* action = new QAction(root_);
    action->setShortcut(command.shortcut);
    connect(action, &QAction::triggered, this, [this, run = command.run] { run(*this); });
    root_->addAction(action);
  }
  auto* find = new QAction(root_);
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, this, [this] { concordanceTab_->focusSearchField(); });
  root_->addAction(find);
  update_recentfiles_menu();

  addMenu("ImpEx", commands);

  QMenu* encodings = bar->addMenu(text("CodePage"));
  encodings->setTearOffEnabled(true);
  encodingGroup_ = new QActionGroup(this);
  for (const Choice& choice : quillory::encodingChoices()) {
    QAction* entry = encodings->addAction(choice.label);
    entry->setCheckable(true);
    entry->setData(choice.value);
    entry->setChecked(choice.value == dateikodierung_);
    encodingGroup_->addAction(entry);
    // The new encoding takes effect in dateikodierung_ at once but reaches the settings file with
    // the next optionen_speichern.
    connect(entry, &QAction::triggered, this,
            [this, value = choice.value] { dateikodierung_ = value; });
  }

  QMenu* languages = bar->addMenu(text("Sprache"));
  languageGroup_ = new QActionGroup(this);
  for (const Choice& choice : quillory::languageChoices()) {
    QAction* entry = languages->addAction(choice.label);
    entry->setCheckable(true);
    entry->setData(choice.value);
    // setChecked does not emit triggered, so marking the stored language does not save the options
    // or show the notice.
    entry->setChecked(choice.value == sprache_aendern_);
    languageGroup_->addAction(entry);
    connect(entry, &QAction::triggered, this, [this, value = choice.value] {
      sprache_aendern_ = value;
      sprachwarnung();
    });
  }

  addMenu("Hilfe", commands);
}

void GUI::buildToolBar() {
  struct Tool {
    const char* name;
    const char* icon;
    const char* tip;  // also the key of its command in the window's table
    const char* help;
  };
  // A null entry is a separator.
  const Tool tools[] = {
      {"NeuButton", "database.gif", "KorpusNew", "KorpusNew2"},
      {"KorpusOeffnenButton", "folder.gif", "KorpusOpen", "KorpusOpen2"},
      {"SaveButton", "floppy.gif", "KorpusSave", "KorpusSave2"},
      {nullptr, nullptr, nullptr, nullptr},
      {"KorpusHinzuButton", "folder-add.gif", "KorpusHinzu", "KorpusHinzu2"},
      {"HTMLhinzuButton", "browser-download.gif", "WebHinzu", "WebHinzu2"},
      {"HinzuButton", "in.gif", "DateiHinzu", "DateiHinzu2"},
      {"EntfernButton", "out.gif", "DateiWeg", "DateiWeg2"},
      {nullptr, nullptr, nullptr, nullptr},
      {"FrequenzButton", "list.gif", "FreqZeigen", "FreqZeigen2"},
      {nullptr, nullptr, nullptr, nullptr},
      {"CopyButton", "clipboard.gif", "Kopieren", "Kopieren2"},
      {nullptr, nullptr, nullptr, nullptr},
      {"HelpButton", "bulb-2.gif", "Info", "Info2"},
  };
  const std::vector<WindowCommand> commands = windowCommands();
  // Finds the function of the command with this key, so a button runs the same command as the
  // table's entry. It returns null if none matches; the button then does nothing when pressed.
  const auto runOf = [&commands](const char* key) -> void (*)(GUI&) {
    for (const WindowCommand& command : commands)
      if (command.key != nullptr && command.run != nullptr && std::string_view(command.key) == key)
        return command.run;
    return nullptr;
  };
  for (const Tool& tool : tools) {
    if (tool.name == nullptr) {
      toolbar_->add_separator();
      continue;
    }
    toolbar_->add(
        tool.name, text(tool.tip), files_.image(tool.icon),
        [this, run = runOf(tool.tip)] {
          if (run) run(*this);
        },
        text(tool.help));
  }
}

void GUI::buildTabs() {
  // The pages are created in the order of the Tab values, because showTab, currentTab and page()
  // below convert between the two with a plain cast. A new page needs its key and its Tab value at
  // the same position.
  for (const char* key : {"KorpusTab", "FormenTab", "ConcTab", "ZitatTab", "CollocatesTab",
                          "NgramsTab", "KeywordsTab", "PlotTab"}) {
    auto* page = new QWidget(nb_);
    page->setContentsMargins(2, 2, 2, 2);
    nb_->addTab(page, text(key));
  }
  const auto page = [this](Tab tab) { return nb_->widget(static_cast<int>(tab)); };
  CorpusSession& session = *session_;
  const TabServices& services = *services_;
  corpusTab_ = new CorpusTab(session, services, page(Tab::Corpus), this);
  connect(corpusTab_, &CorpusTab::saveEditedTextRequested, this, [this] { datei_speichern(); });
  connect(corpusTab_, &CorpusTab::removeSelectedTextsRequested, this,
          [this] { datei_entfernen(); });
  formsTab_ = new FormsTab(session, services, page(Tab::WordForms), this);
  concordanceTab_ = new ConcordanceTab(session, services, page(Tab::Concordance), this);
  citationTab_ = new CitationTab(session, services, page(Tab::Citation), this);
  // The word forms list leads to the concordance of its focus row, with its case option.
  connect(formsTab_, &FormsTab::concordanceOfFocusedFormRequested, this,
          [this] { zeigKonkordanz(); });
  // The signal carries the option as an int, where 1 stands for ignoring case.
  connect(formsTab_, &FormsTab::concordanceCaseOptionChosen, concordanceTab_,
          [this](int grossklein) { concordanceTab_->setIgnoresCase(grossklein == 1); });
  connect(concordanceTab_, &ConcordanceTab::citationRequested, this, [this] { zeigZitat(); });
  collocatesTab_ = new CollocatesTab(session, services, page(Tab::Collocates), this);
  ngramsTab_ = new NgramsTab(session, services, page(Tab::Ngrams), this);
  // A collocate or an n-gram leads to its concordance lines.
  connect(collocatesTab_, &CollocatesTab::concordanceRequested, concordanceTab_,
          &ConcordanceTab::showCollocateLines);
  connect(ngramsTab_, &NgramsTab::concordanceRequested, concordanceTab_,
          &ConcordanceTab::searchQuery);
  keywordsTab_ = new KeywordsTab(session, services, page(Tab::Keywords), this);
  plotTab_ = new PlotTab(session, services, page(Tab::Plot), this);
  // A hit of the plot shows its citation.
  connect(plotTab_, &PlotTab::citationFound, citationTab_, &CitationTab::showCitation);
  // No list of results outlives the corpus it was made of.
  connect(&session, &CorpusSession::corpusChanged, formsTab_, &FormsTab::clear);
  connect(&session, &CorpusSession::corpusChanged, concordanceTab_, &ConcordanceTab::clear);
  connect(&session, &CorpusSession::corpusChanged, citationTab_, &CitationTab::forgetSource);
  connect(&session, &CorpusSession::corpusChanged, collocatesTab_, &CollocatesTab::clear);
  connect(&session, &CorpusSession::corpusChanged, ngramsTab_, &NgramsTab::clear);
  connect(&session, &CorpusSession::corpusChanged, keywordsTab_, &KeywordsTab::clear);
  connect(&session, &CorpusSession::corpusChanged, plotTab_, &PlotTab::clear);
  // A keyword leads to its concordance: the form as a whole token, with its case option.
  connect(keywordsTab_, &KeywordsTab::concordanceRequested, concordanceTab_,
          &ConcordanceTab::searchWholeForm);
}

void GUI::statusAktualisieren() {
  if (session_->busy()) return;  // the worker has the corpus
  const Korpus* korpus = this->korpus();
  // With no corpus, or one whose db is null, the welcome text is shown whichever tab is in front.
  if (!korpus || !korpus->db) {
    status_->set(text("Willkommen"));
    return;
  }
  // There is no default, so a compiler can warn when a tab is missing here.
  switch (currentTab()) {
    case Tab::Corpus:
      status_->set(
          catalogue_.format("StatusKorpDat", {korpus->getDbName(), dateikodierung_.toStdString()}));
      break;
    case Tab::WordForms:
      status_->set(catalogue_.format("StatusTreffer", {formsTab_->list().size()}));
      break;
    case Tab::Concordance:
      status_->set(catalogue_.format("StatusTreffer", {concordanceTab_->lines().size()}));
      break;
    case Tab::Citation:
    case Tab::Collocates:
    case Tab::Ngrams:
    case Tab::Plot:
      break;
    case Tab::Keywords:
      status_->set(catalogue_.format("StatusTreffer", {keywordsTab_->rowCount()}));
      break;
  }
}

void GUI::optionen_speichern() {
  try {
    settings_.set("Benutzersprache", sprache_aendern_.toStdString());
    // geometry() leaves out the title bar and border. A window of 1024 by 768 at 100, 50 is stored
    // as "1024x768+100+50".
    const QRect frame = root_->geometry();
    settings_.set("fenster", QString("%1x%2+%3+%4")
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .toStdString());
    settings_.set("FileKodierung", dateikodierung_.toStdString());
    formsTab_->keepSettings(settings_);
    concordanceTab_->keepSettings(settings_);
    // The values are collected first and written in one go; an exception on the way there skips
    // the save, and the user gets one general message.
    settings_.save(settingsPath_.toStdString());
  } catch (const std::exception&) {
    dialogs_.warning(text("Error"), text("ErrOptSave"));
  }
}

void GUI::sprachwarnung() {
  // Saved before the box opens, so the choice no longer depends on an orderly exit.
  optionen_speichern();
  dialogs_.warning(text("SpracheAendern"), text("SpracheInfo"));
}

// Exit closes the main window; its close event does the work (eventFilter).
void GUI::ende() {
  if (ended_) return;
  root_->close();
}

bool GUI::eventFilter(QObject* watched, QEvent* event) {
  // Close events after the shutdown has begun pass through, so the corpus is not closed and the
  // options are not saved a second time.
  if (watched != root_ || event->type() != QEvent::Close || ended_)
    return QObject::eventFilter(watched, event);
  if (session_->busy()) {
    // A job on the worker is asked to stop, and the program ends once it has; while the GUI
    // thread itself is busy, the request is refused.
    if (session_->worker().running()) {
      // Remembers the wish to exit; the constructor's handler for longOperationEnded closes the
      // window again.
      exitsWhenIdle_ = true;
      session_->worker().requestStop();
    }
    // A close event starts out accepted, and returning true keeps it from the window's own
    // handler, so it must be ignored explicitly or the window would still close.
    event->ignore();
    return true;
  }
  // Set before the work starts, since a message box or quit() may let another close event in.
  ended_ = true;
  if (Korpus* korpus = this->korpus()) {
    try {
      // A failed close is reported but does not stop the exit.
      korpus->db_close();
    } catch (const std::exception& error) {
      dialogs_.warning(text("Error"), QString::fromStdString(error.what()));
    }
    session_->setKorpus(nullptr);
  }
  // The window and the tabs still exist here, so their geometry and settings can be read.
  optionen_speichern();
  QApplication::quit();
  return false;  // the window closes
}

void GUI::add_recent(const QString& filename) {
  settings_.addRecent(filename.toStdString());
  update_recentfiles_menu();
}

void GUI::update_recentfiles_menu() {
  // The entry that opened a corpus may be the one being replaced: delete the old entries later.
  for (QAction* entry : recentfilesmenu_->actions()) {
    recentfilesmenu_->removeAction(entry);
    entry->deleteLater();
  }
  for (const std::string& stored : settings_.recentCorpora()) {
    const QString path = QString::fromStdString(stored);
    connect(recentfilesmenu_->addAction(path), &QAction::triggered, this,
            [this, path] { korpus_open(path); });
  }
}

void GUI::openSource(const QString& path) {
  if (!launcher_->start(path))
    warnError(text("ErrFileOpen") + "\n" + text("ErrNoOpener") + "\n\n" + path);
}

void GUI::regex_hilfe() {
  // openUrl reports whether the system accepted the address, not whether the page was loaded.
  if (!QDesktopServices::openUrl(QUrl(kRegExpHelpUrl)))
    dialogs_.warning(text("Error"), text("ErrFileOpen"));
}

// Shows a text file of the program in a window. reflow may be empty, and the text is then shown as
// read; it is not called if the file could not be read.
void GUI::showProgramFile(const QString& name, const char* titleKey,
                          const std::function<QString(const QString&)>& reflow) {
  std::optional<QString> content = files_.readText(name);
  if (content && reflow) content = reflow(*content);
  if (!content) {
    dialogs_.warning(text("Error"),
                     text("ErrFileOpen") + "\n\n" + QDir(files_.folder()).filePath(name));
    return;
  }
  new TextDialog(root_, *content, text("Titel") + " - " + text(titleKey));
}

// The history needs its lines joined; zeigLicense passes no reflow and so keeps the line breaks of
// its file.
void GUI::zeigHistory() { showProgramFile("History.txt", "History", joinContinuationLines); }

void GUI::zeigLicense() { showProgramFile("LICENSE", "License"); }

void GUI::about() { dialogs_.information("Quillory", catalogue_.aboutText()); }

}  // namespace quillory
