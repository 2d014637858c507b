#include "app/Gui.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Choices.h"
#include "app/Dialogs.h"
#include "app/FrequencyBoundBox.h"
#include "app/NumberStepBox.h"
#include "app/TextDialog.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"
#include "widgets/ToolBar.h"

namespace quillory {

const char* const GUI::kRegExpHelpUrl = "https://regexone.com/";

GUI::GUI(QMainWindow* root_, Settings& settings, QString settingsPath, const Catalogue& catalogue,
         Dialogs& dialogs, const ProgramFiles& files)
    : QObject(root_),
      root(root_),
      settings_(settings),
      settingsPath_(std::move(settingsPath)),
      catalogue_(catalogue),
      dialogs_(dialogs),
      files_(files) {
  dateikodierung = QString::fromStdString(settings_.get("FileKodierung"));
  sprache_aendern = QString::fromStdString(settings_.get("Benutzersprache"));

  auto* content = new QWidget(root);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  fenster = new QWidget(content);
  column->addWidget(fenster, 1);
  root->setCentralWidget(content);

  buildMenus();

  status = new StatusBar(content);
  column->addWidget(status, 0);
  status->set(text("Willkommen"));
  status->indicator(text("StatusNoKorp"));

  auto* area = new QVBoxLayout(fenster);
  area->setContentsMargins(0, 0, 0, 0);
  area->setSpacing(0);
  toolbar = new ToolBar(fenster, status);
  area->addSpacing(3);
  area->addWidget(toolbar);
  area->addSpacing(3);
  buildToolBar();

  nb = new QTabWidget(fenster);
  nb->setContentsMargins(2, 2, 2, 2);
  area->addWidget(nb, 1);
  buildTabs();
}

GUI::~GUI() = default;

QAction* GUI::addCommand(QMenu* menu, const char* key, void (GUI::*command)()) {
  QAction* action = menu->addAction(text(key));
  if (command != nullptr)
    connect(action, &QAction::triggered, this, [this, command] { (this->*command)(); });
  return action;
}

QMenu* GUI::popupMenu(const QPoint& globalPos,
                      std::initializer_list<std::pair<const char*, void (GUI::*)()>> entries) {
  auto* menu = new QMenu(root);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (const auto& [key, command] : entries) addCommand(menu, key, command);
  menu->popup(globalPos);
  return menu;
}

void GUI::buildMenus() {
  QMenuBar* bar = root->menuBar();

  filemenu = bar->addMenu(text("Korpus"));
  addCommand(filemenu, "KorpusNew", &GUI::korpus_new);
  connect(addCommand(filemenu, "KorpusOpen", nullptr), &QAction::triggered, this,
          [this] { korpus_open(); });
  recentfilesmenu = filemenu->addMenu(text("LetzteKorpora"));
  filemenu->addSeparator();
  addCommand(filemenu, "KorpusSave", &GUI::korpus_save);
  filemenu->addSeparator();
  addCommand(filemenu, "DateiHinzu", &GUI::datei_hinzu);
  addCommand(filemenu, "WebHinzu", &GUI::WebDialog);
  addCommand(filemenu, "KorpusHinzu", &GUI::korpus_import);
  filemenu->addSeparator();
  addCommand(filemenu, "ImpKorpus", &GUI::korpus_import);
  filemenu->addSeparator();
  addCommand(filemenu, "DateiWeg", &GUI::datei_entfernen);
  filemenu->addSeparator();
  addCommand(filemenu, "Exit", &GUI::ende);
  update_recentfiles_menu();

  QMenu* exports = bar->addMenu(text("ImpEx"));
  addCommand(exports, "Ex2csv", &GUI::exportFreq2csv);
  addCommand(exports, "ExConc2csv", &GUI::exportConc2csv);
  addCommand(exports, "ExConc2txt", &GUI::exportConc2txt);

  QMenu* encodings = bar->addMenu(text("CodePage"));
  encodings->setTearOffEnabled(true);
  encodingGroup_ = new QActionGroup(this);
  for (const Choice& choice : quillory::encodingChoices()) {
    QAction* entry = encodings->addAction(choice.label);
    entry->setCheckable(true);
    entry->setData(choice.value);
    entry->setChecked(choice.value == dateikodierung);
    encodingGroup_->addAction(entry);
    connect(entry, &QAction::triggered, this,
            [this, value = choice.value] { dateikodierung = value; });
  }

  QMenu* languages = bar->addMenu(text("Sprache"));
  languageGroup_ = new QActionGroup(this);
  for (const Choice& choice : quillory::languageChoices()) {
    QAction* entry = languages->addAction(choice.label);
    entry->setCheckable(true);
    entry->setData(choice.value);
    entry->setChecked(choice.value == sprache_aendern);
    languageGroup_->addAction(entry);
    connect(entry, &QAction::triggered, this, [this, value = choice.value] {
      sprache_aendern = value;
      sprachwarnung();
    });
  }

  QMenu* help = bar->addMenu(text("Hilfe"));
  addCommand(help, "RegExpHelp", &GUI::regex_hilfe);
  help->addSeparator();
  addCommand(help, "History", &GUI::zeigHistory);
  addCommand(help, "License", &GUI::zeigLicense);
  help->addSeparator();
  addCommand(help, "Info", &GUI::about);
}

void GUI::buildToolBar() {
  struct Tool {
    const char* name;
    const char* icon;
    const char* tip;
    const char* help;
    std::function<void()> command;
  };
  // A null entry is a separator.
  const Tool tools[] = {
      {"NeuButton", "database.gif", "KorpusNew", "KorpusNew2", [this] { korpus_new(); }},
      {"KorpusOeffnenButton", "folder.gif", "KorpusOpen", "KorpusOpen2", [this] { korpus_open(); }},
      {"SaveButton", "floppy.gif", "KorpusSave", "KorpusSave2", [this] { korpus_save(); }},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
      {"KorpusHinzuButton", "folder-add.gif", "KorpusHinzu", "KorpusHinzu2",
       [this] { korpus_import(); }},
      {"HTMLhinzuButton", "browser-download.gif", "WebHinzu", "WebHinzu2", [this] { WebDialog(); }},
      {"HinzuButton", "in.gif", "DateiHinzu", "DateiHinzu2", [this] { datei_hinzu(); }},
      {"EntfernButton", "out.gif", "DateiWeg", "DateiWeg2", [this] { datei_entfernen(); }},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
      {"FrequenzButton", "list.gif", "FreqZeigen", "FreqZeigen2", [this] { zeigWortfrequenz(); }},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
      {"CopyButton", "clipboard.gif", "Kopieren", "Kopieren2", [this] { copy2clipboard(); }},
      {nullptr, nullptr, nullptr, nullptr, nullptr},
      {"HelpButton", "bulb-2.gif", "Info", "Info2", [this] { about(); }},
  };
  for (const Tool& tool : tools) {
    if (tool.name == nullptr) {
      toolbar->add_separator();
      continue;
    }
    const auto command = tool.command;
    toolbar->add(
        tool.name, text(tool.tip), files_.image(tool.icon),
        [command] {
          if (command) command();
        },
        text(tool.help));
  }
}

void GUI::buildTabs() {
  for (const char* key : {"KorpusTab", "FormenTab", "ConcTab", "ZitatTab"}) {
    auto* page = new QWidget(nb);
    page->setContentsMargins(2, 2, 2, 2);
    nb->addTab(page, text(key));
  }
  machKorpusTab(nb->widget(0));
  machFormenTab(nb->widget(1));
  machKonkordanzTab(nb->widget(2));
  machZitatTab(nb->widget(3));
  // The word forms list leads to the concordance of its focus row, with its case option.
  focusedWordForm = [this] {
    const FreqEntry* row = focusedFreqRow();
    return row ? QString::fromStdString(row->form) : QString();
  };
  connect(this, &GUI::concordanceOfFocusedFormRequested, this, [this] { zeigKonkordanz(); });
  connect(this, &GUI::concordanceCaseOptionChosen, this,
          [this](int grossklein) { konkGrossklein->setChecked(grossklein == 1); });
}

void GUI::busyCursorOn() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents();
}

void GUI::busyCursorOff() {
  QApplication::restoreOverrideCursor();
  QApplication::processEvents();
}

bool GUI::runsExclusively(const std::function<void()>& command) {
  if (busy_) return false;
  command();
  return true;
}

GUI::LongOperation::LongOperation(GUI& gui) : gui_(gui) {
  gui_.busy_ = true;
  gui_.busyCursorOn();
}

GUI::LongOperation::~LongOperation() {
  gui_.busyCursorOff();
  gui_.busy_ = false;
}

void GUI::statusAktualisieren() {
  if (!korpus || !korpus->db) {
    status->set(text("Willkommen"));
    return;
  }
  switch (nb->currentIndex()) {
    case 0:
      status->set(
          catalogue_.format("StatusKorpDat", {korpus->getDbName(), dateikodierung.toStdString()}));
      break;
    case 1:
      status->set(catalogue_.format("StatusTreffer", {korpus->freqListe.size()}));
      break;
    case 2:
      status->set(catalogue_.format("StatusTreffer", {korpus->concListe.size()}));
      break;
    default:
      break;
  }
}

void GUI::optionen_speichern() {
  try {
    settings_.set("Benutzersprache", sprache_aendern.toStdString());
    const QRect frame = root->geometry();
    settings_.set("fenster", QString("%1x%2+%3+%4")
                                 .arg(frame.width())
                                 .arg(frame.height())
                                 .arg(frame.x())
                                 .arg(frame.y())
                                 .toStdString());
    settings_.set("freqMin", minFreq->text().toStdString());
    settings_.set("freqMax", maxFreq->text().toStdString());
    settings_.set("FileKodierung", dateikodierung.toStdString());
    settings_.set("konkContextL", konkContextL->text().toStdString());
    settings_.set("konkContextR", konkContextR->text().toStdString());
    settings_.save(settingsPath_.toStdString());
  } catch (const std::exception&) {
    dialogs_.warning(text("Error"), text("ErrOptSave"));
  }
}

void GUI::sprachwarnung() {
  optionen_speichern();
  dialogs_.warning(text("SpracheAendern"), text("SpracheInfo"));
}

void GUI::ende() {
  if (ended_ || busy_) return;
  ended_ = true;
  if (korpus) {
    try {
      korpus->db_close();
    } catch (const std::exception& error) {
      dialogs_.warning(text("Error"), QString::fromStdString(error.what()));
    }
    korpus.reset();
  }
  optionen_speichern();
  root->close();
  QApplication::quit();
}

void GUI::add_recent(const QString& filename) {
  settings_.addRecent(filename.toStdString());
  update_recentfiles_menu();
}

void GUI::update_recentfiles_menu() {
  // The entry that opened a corpus may be the one being replaced: delete the old entries later.
  for (QAction* entry : recentfilesmenu->actions()) {
    recentfilesmenu->removeAction(entry);
    entry->deleteLater();
  }
  for (const std::string& stored : settings_.recentCorpora()) {
    const QString path = QString::fromStdString(stored);
    connect(recentfilesmenu->addAction(path), &QAction::triggered, this,
            [this, path] { korpus_open(path); });
  }
}

void GUI::regex_hilfe() {
  if (!QDesktopServices::openUrl(QUrl(kRegExpHelpUrl)))
    dialogs_.warning(text("Error"), text("ErrFileOpen"));
}

void GUI::showProgramFile(const QString& name, const char* titleKey) {
  const std::optional<QString> content = files_.readText(name);
  if (!content) {
    dialogs_.warning(text("Error"),
                     text("ErrFileOpen") + "\n\n" + QDir(files_.folder()).filePath(name));
    return;
  }
  new TextDialog(root, *content, text("Titel") + " - " + text(titleKey));
}

void GUI::zeigHistory() { showProgramFile("History.txt", "History"); }

void GUI::zeigLicense() { showProgramFile("LICENSE", "License"); }

void GUI::about() { dialogs_.information("Quillory", catalogue_.aboutText()); }

}  // namespace quillory
