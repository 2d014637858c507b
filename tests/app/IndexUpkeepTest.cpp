// The corpus index in the desktop program: built on the worker after each command that commits
// (or opens a corpus), never for a corpus whose index is turned off; a stopped build leaves the
// old index and the corpus as they were; "Check corpus" finds a damaged index, says so apart from
// the corpus, and builds it anew.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../textimport/LocalHttpServer.h"
#include "AppTestSupport.h"
#include "app/Catalogue.h"
#include "app/corpus/TextEditWindow.h"
#include "app/corpus/WebWindow.h"
#include "corpus/Korpus.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/index/IndexCheck.h"
#include "corpus/store/FreqList.h"
#include "widgets/StatusBar.h"

Q_DECLARE_METATYPE(quillory::IndexStatus)

namespace quillory {
namespace {

// "form|count" lines of a frequency list.
QStringList shownList(const std::vector<FreqEntry>& list) {
  QStringList lines;
  for (const FreqEntry& entry : list)
    lines << QString::fromStdString(entry.form) + "|" + QString::number(entry.freq);
  return lines;
}

// A text of `tokens` tokens cycling through 300 forms: more token rows than one read batch.
std::string longText(int tokens) {
  std::string text;
  for (int i = 0; i < tokens; ++i) text += "w" + std::to_string(i % 300) + ' ';
  return text;
}

// A command that commits the open corpus k.crp3 (texts /t/a and /t/b, no index), or opens it.
struct CommitCase {
  const char* name;
  bool indexedBefore;  // an index of the state before the command exists
  std::function<void()> command;
};

}  // namespace

class IndexUpkeepTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  QString corpus_;

  Korpus& korpus() { return *gui().session().korpus(); }
  QString indexFolder() const { return corpus_ + ".idx"; }
  QByteArray manifest() const { return readFile(indexFolder() + "/manifest"); }
  IndexStatus indexStatus() { return CorpusIndex::open(korpus().db).status; }

  // Overwrites 8 bytes of the index's one segment file: the last but offsetFromEnd, or at byte 16
  // (the table of texts, the first section) when it is 0.
  void damageSegment(qint64 offsetFromEnd) {
    const QStringList segments = QDir(indexFolder()).entryList({"segment-*"}, QDir::Files);
    QCOMPARE(segments.size(), 1);
    QFile segment(indexFolder() + "/" + segments[0]);
    QVERIFY(segment.open(QIODevice::ReadWrite));
    QVERIFY(segment.seek(offsetFromEnd == 0 ? 16 : segment.size() - offsetFromEnd));
    QCOMPARE(segment.write(QByteArray(8, '\x5a')), 8);
  }

  // The frequency list of the corpus file read by a store of its own, through its index or by
  // reading every token row; fails the test when the index is to be used and is not valid.
  QStringList freqList(bool throughIndex, const FreqListOptions& options) {
    Korpus reader;
    reader.useIndex = throughIndex;
    reader.db_open(corpus_.toStdString(), FileAccess::kReadOnly);
    if (throughIndex && CorpusIndex::open(reader.db).status != IndexStatus::kValid) return {"-"};
    return shownList(reader.getWordFreq(options));
  }

  std::vector<CommitCase> commitCases() {
    return {
        {"open", false, [this] { gui().korpus_open(corpus_); }},
        {"save", false, [this] { gui().korpus_save(); }},
        {"check", false, [this] { gui().checkCorpus(); }},
        {"add files", true,
         [this] {
           dialogs_.openFileNamesAnswers.push_back({writeFile("c.txt", "Die Maus läuft")});
           gui().datei_hinzu();
         }},
        {"add folder", true,
         [this] {
           QDir().mkpath(filePath("folder"));
           writeFile("folder/d.txt", "Ein Vogel singt, der Hund schläft");
           dialogs_.openFolderNameAnswers.push_back(filePath("folder"));
           gui().addFolder();
         }},
        {"remove", true,
         [this] {
           gui().zeigDateiliste();
           gui().corpusTab().datliste->findItems("/t/a", Qt::MatchExactly)[0]->setSelected(true);
           gui().datei_entfernen();
         }},
        {"edit a text", true,
         [this] {
           gui().zeigDateiliste();
           gui().corpusTab().datliste->setCurrentItem(gui().corpusTab().datliste->topLevelItem(1));
           gui().datei_anzeigen();
           QVERIFY(gui().corpusTab().ted);
           gui().corpusTab().editTxt->setPlainText("die Katze wacht");
           QTest::mouseClick(gui().corpusTab().ted->saveButton(), Qt::LeftButton);
         }},
        {"add a web page", true,
         [this] {
           testing::LocalHttpServer server({{"/a.html", {200, "<p>Der Hund im Netz</p>"}}});
           gui().WebDialog();
           gui().webWindow()->webUrl->setText(QString::fromStdString(server.url("/a.html")));
           gui().webWindow()->search->click();
           QCOMPARE(server.requests().size(), std::size_t{1});
           gui().webWindow()->close->click();
         }},
        {"merge", true,
         [this] {
           const QString other = filePath("other.crp3");
           {
             Korpus source;
             source.db_new(other.toStdString());
             source.file_add("/o/x", "Der Fuchs und der Hund");
             source.db_close();
           }
           dialogs_.openFileNameAnswers.push_back(other);
           gui().korpus_import();
         }},
    };
  }

 private slots:
  void init() {
    makeFolders();
    start(R"({"Benutzersprache": "en"})");
    corpus_ = filePath("k.crp3");
    corpusOfTexts("k.crp3", {{"/t/a", "Der Hund bellt."}, {"/t/b", "die Katze schläft. DER Hund"}});
  }

  void cleanup() {
    app_.reset();
    qunsetenv("QUILLORY_NO_INDEX");
  }

  void eachCommitLeavesAValidIndex_data() {
    QTest::addColumn<int>("row");
    for (int row = 0; row < static_cast<int>(commitCases().size()); ++row)
      QTest::newRow(commitCases()[row].name) << row;
  }

  void eachCommitLeavesAValidIndex() {
    QFETCH(int, row);
    const CommitCase test = commitCases()[row];
    QByteArray before;
    if (test.indexedBefore) {
      korpus().buildIndex(nullptr);
      before = manifest();
      QVERIFY(!before.isEmpty());
    }
    test.command();
    QVERIFY(!gui().session().busy());
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(indexStatus(), IndexStatus::kValid);
    QVERIFY(manifest() != before);
    for (const bool fold : {false, true}) {
      FreqListOptions options;
      options.fold = fold;
      options.order = FreqOrder::kAlphabetical;
      const QStringList scanned = freqList(false, options);
      QVERIFY(!scanned.isEmpty());
      QCOMPARE(freqList(true, options), scanned);
    }
  }

  void noIndexWhenTheEnvironmentTurnsItOff() {
    qputenv("QUILLORY_NO_INDEX", "1");
    gui().korpus_open(corpus_);
    dialogs_.openFileNamesAnswers.push_back({writeFile("c.txt", "Die Maus")});
    gui().datei_hinzu();
    gui().korpus_save();
    QCOMPARE(listedTexts().size(), 3);
    QVERIFY(!QFileInfo::exists(indexFolder()));
    qunsetenv("QUILLORY_NO_INDEX");
    QVERIFY(!korpus().hasIndex());
  }

  void aStoppedBuildLeavesTheOldIndexAndTheCorpus_data() {
    QTest::addColumn<IndexStatus>("before");
    QTest::newRow("no index") << IndexStatus::kNone;
    QTest::newRow("an index of an older state") << IndexStatus::kStale;
    QTest::newRow("a damaged index") << IndexStatus::kDamaged;
  }

  void aStoppedBuildLeavesTheOldIndexAndTheCorpus() {
    QFETCH(IndexStatus, before);
    if (before == IndexStatus::kStale) korpus().buildIndex(nullptr);
    std::int64_t tokens = 0;
    {
      // A change by another program: an index of before records another state.
      Korpus other;
      other.db_open(corpus_.toStdString());
      other.file_add("/t/long", longText(12000));
      tokens = other.getDbSize()->first;
      other.db_close();
    }
    if (before == IndexStatus::kDamaged) {
      korpus().buildIndex(nullptr);
      damageSegment(8);
    }
    QCOMPARE(indexStatus(), before);
    const QByteArray manifestBefore = manifest();
    const QStringList texts = {"/t/a", "/t/b", "/t/long"};

    gui().session().worker().setWaitsForEachJob(false);
    FirstStepHold hold(gui().session().worker());
    gui().korpus_open(corpus_);
    QVERIFY(gui().session().busy());
    QVERIFY(hold.reached());
    QCOMPARE(message(), gui().text("StatusIndexBuilding"));
    gui().status()->stopButton->click();
    hold.release();
    QTRY_VERIFY(!gui().session().busy());

    QCOMPARE(message(), gui().text("StatusIndexStopped"));
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(manifest(), manifestBefore);
    QCOMPARE(indexStatus(), before);
    QCOMPARE(listedTexts(), texts);
    QCOMPARE(korpus().file_get("/t/long"), longText(12000));
    QCOMPARE(korpus().getDbSize()->first, tokens);

    // The next build ends well (of a damaged index, the one "Check corpus" starts), and the note
    // of the stop goes.
    gui().session().worker().setWaitsForEachJob(true);
    if (before == IndexStatus::kDamaged)
      gui().checkCorpus();
    else
      gui().korpus_save();
    QCOMPARE(indexStatus(), IndexStatus::kValid);
    QCOMPARE(message(), QString());
  }

  void checkFindsADamagedIndexAndBuildsItAnew_data() {
    QTest::addColumn<int>("offsetFromEnd");  // of the 8 bytes overwritten; 0: at byte 16
    QTest::newRow("the table of texts") << 0;
    QTest::newRow("the trailer's checksum") << 8;
  }

  void checkFindsADamagedIndexAndBuildsItAnew() {
    QFETCH(int, offsetFromEnd);
    gui().korpus_open(corpus_);
    QCOMPARE(indexStatus(), IndexStatus::kValid);
    damageSegment(offsetFromEnd);
    dialogs_.clear();

    gui().checkCorpus();
    QVERIFY(!gui().session().busy());
    QCOMPARE(dialogs_.shown.size(), std::size_t{1});
    QCOMPARE(dialogs_.shown[0].kind, QString("warning"));
    QVERIFY2(dialogs_.shown[0].text.startsWith(
                 Catalogue("en").format("CheckIndexDamaged", {korpus().getDbName()})),
             qPrintable(dialogs_.shown[0].text));
    QCOMPARE(indexStatus(), IndexStatus::kValid);
    QCOMPARE(korpus().checkIndex(nullptr).verdict, IndexCheckReport::Verdict::kSound);
    QCOMPARE(listedTexts(), QStringList({"/t/a", "/t/b"}));
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::IndexUpkeepTest)
#include "IndexUpkeepTest.moc"
