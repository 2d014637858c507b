// Adding files while the disk fails under the corpus (FaultVfs): every source that is not stored
// is named in a warning, and the corpus file holds what was last committed.
#include <sqlite3.h>

#include <QTest>

#include "AppTestSupport.h"
#include "FaultVfs.h"
#include "corpus/Korpus.h"

namespace quillory {

using test::Fault;
using test::FaultCall;
using test::FaultVfs;

class AddTextsFaultTest : public QObject, AppFixture<> {
  Q_OBJECT

  // The paths of the texts in the corpus file, read on a connection of its own (which rolls back
  // an interrupted change first, as any next connection does); empty when its integrity check
  // fails.
  static QStringList committedTexts(const QString& path) {
    sqlite3* db = nullptr;
    QStringList texts;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
      sqlite3_stmt* check = nullptr;
      sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
      const bool sound =
          sqlite3_step(check) == SQLITE_ROW &&
          QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
      sqlite3_finalize(check);
      sqlite3_stmt* query = nullptr;
      sqlite3_prepare_v2(db, "SELECT pfad FROM texte ORDER BY pfad", -1, &query, nullptr);
      while (sound && sqlite3_step(query) == SQLITE_ROW)
        texts << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
      sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return texts;
  }

 private slots:
  void initTestCase() { FaultVfs::install(); }

  void init() {
    makeFolders();
    start("{}");
  }

  void cleanup() {
    FaultVfs::install().disarm();
    app_.reset();
  }

  void everySourceNotStoredIsNamed_data() {
    QTest::addColumn<bool>("secondIsLarge");
    QTest::addColumn<int>("failures");  // of the corpus file's writes; -1: every one
    QTest::addColumn<QStringList>("notStored");
    QTest::addColumn<QStringList>("stored");
    // Small texts reach the corpus file first at the commit after the third.
    QTest::newRow("the disk fills at the commit after the third")
        << false << -1 << QStringList{"eins.txt", "zwei.txt", "drei.txt"} << QStringList{};
    // A large text is written to the corpus file while it is inserted; the failure takes back the
    // first text with it, and the third is stored when the disk has room again.
    QTest::newRow("the disk fills while the second is inserted")
        << true << 1 << QStringList{"eins.txt", "zwei.txt"} << QStringList{"drei.txt"};
  }

  void everySourceNotStoredIsNamed() {
    QFETCH(bool, secondIsLarge);
    QFETCH(int, failures);
    QFETCH(QStringList, notStored);
    QFETCH(QStringList, stored);
    const QString corpus = freshCorpus("k.crp3");
    gui().session().korpus()->file_add("/t/alt", "schon lange gespeichert");
    gui().session().korpus()->db_save();
    QByteArray large;
    for (int i = 0; large.size() < 3'000'000; ++i) large += "Wort" + QByteArray::number(i) + " ";
    const QStringList sources{writeFile("eins.txt", "Der Hund bellt."),
                              writeFile("zwei.txt", secondIsLarge ? large : "Die Katze."),
                              writeFile("drei.txt", "Die Maus.")};
    dialogs_.openFileNamesAnswers.push_back(sources);

    FaultVfs::install().arm(Fault{FaultCall::kWrite, "k.crp3", 0, -1, SQLITE_FULL, failures});
    gui().datei_hinzu();
    FaultVfs::install().disarm();

    const QString said = warnings().join("\n----\n");
    QVERIFY2(said.contains("The disk is full."), qPrintable(said));
    for (const QString& name : notStored) QVERIFY2(said.contains(filePath(name)), qPrintable(said));
    QStringList expected{"/t/alt"};
    for (const QString& name : stored) {
      QVERIFY2(!said.contains(filePath(name)), qPrintable(said));
      expected << filePath(name);
    }
    expected.sort();
    QCOMPARE(committedTexts(corpus), expected);
    gui().zeigDateiliste();  // the disk works again
    QCOMPARE(listedTexts(), expected);
  }
};

}  // namespace quillory

QTEST_MAIN(quillory::AddTextsFaultTest)
#include "AddTextsFaultTest.moc"
