// The keywords tab under the offscreen platform: the list for a tiny target and reference with its
// options, sorting by a header, the way to the concordance, the errors of a reference that cannot
// be used, the remembered reference, the export and the clipboard. Dialogs are answered by
// RecordingDialogs; corpora and export files live in a temporary folder.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>
#include <utility>
#include <vector>

#include "AppTestSupport.h"
#include "app/keywords/KeywordListModel.h"
#include "app/keywords/KeywordsTab.h"
#include "corpus/Korpus.h"
#include "widgets/StatusBar.h"

namespace quillory {

// Target: two texts of 8 tokens (alpha 8, gamma 6, beta 2; alpha 6 + 2, gamma 1 + 5, beta 1 + 1).
// Reference: 20 tokens (beta 8, gamma 6, delta 5, alpha 1). By hand, with c = 16 and d = 20:
//   alpha  a 8 b 1  LL  7.8715  Log Ratio  3.3219  range 2  DP 0.25
//   gamma  a 6 b 6  LL  0.1491  Log Ratio  0.3219  range 2  DP 1/3
//   beta   a 2 b 8  LL -2.6403  Log Ratio -1.6781  range 2  DP 0
//   delta  a 0 b 5  LL -5.8779  Log Ratio -3.0000  (0.5 for a)  not in the target
const char* const kAlpha = "alpha\t8\t500000.0000\t1\t50000.0000\t7.8715\t3.3219\t2\t0.2500";
// Target share 6/16 and reference share 6/20, so the Log Ratio is log2(0.375 / 0.3) = 0.3219. Both
// texts hold half of the tokens but 1/6 and 5/6 of the gammas, so DP is (1/3 + 1/3) / 2 = 1/3.
const char* const kGamma = "gamma\t6\t375000.0000\t6\t300000.0000\t0.1491\t0.3219\t2\t0.3333";
// A log-likelihood with a minus sign marks a form rarer in the target than in the reference, here
// 2/16 against 8/20. One beta in each of two equal texts is an even spread, so DP is 0.
const char* const kBeta = "beta\t2\t125000.0000\t8\t400000.0000\t-2.6403\t-1.6781\t2\t0.0000";
// The 0.5 that stands in for the zero goes into the Log Ratio alone: log2((0.5/16) / (5/20)) =
// log2(0.125) = -3. The frequency columns keep their 0.
const char* const kDelta = "delta\t0\t0.0000\t5\t250000.0000\t-5.8779\t-3.0000\t0\t0.0000";

// Checks keyword lists built from corpora small enough to work out by hand. A typical test starts
// the program, fills a target corpus, picks a reference file through the tab's chooser, sets the
// options and calls makeKeywords(); the list is then read back from the view's model as tab-joined
// rows. Options take effect at the next makeKeywords(), so they are set before it. Two tests of
// escaping and headings use KeywordListModel alone and start no program. The file chooser answers
// from dialogs_, so each path is queued before chooseReference().
class KeywordsTabTest : public QObject, AppFixture<> {
  Q_OBJECT

 private:
  // Looked up at each call, since one test replaces app_ and a kept reference would then point
  // into the destroyed window.
  KeywordsTab& tab() { return gui().keywordsTab(); }

  // A corpus file of this program holding the texts, made without the program's window.
  QString corpusFile(const QString& name,
                     const std::vector<std::pair<const char*, const char*>>& texts) {
    const QString path = filePath(name);
    Korpus korpus;
    korpus.db_new(path.toStdString());
    for (const auto& [pfad, text] : texts) korpus.file_add(pfad, text);
    korpus.db_save();
    // The file must be complete and closed here, because the program opens it by its path when it
    // makes the list.
    korpus.db_close();
    return path;
  }

  // Two texts of ten tokens each, the d = 20 of the figures above. No alpha stands in the second
  // text and beta is evenly spread.
  QString reference() {
    return corpusFile("ref.crp3",
                      {{"/r/eins", "beta beta beta beta gamma gamma gamma alpha delta delta"},
                       {"/r/zwei", "beta beta beta beta gamma gamma gamma delta delta delta"}});
  }

  // The open corpus is the target; the reference is chosen through the tab's chooser.
  void targetAndReference() {
    newCorpus("target.crp3");
    QVERIFY(gui().session().korpus() != nullptr);
    // This text and the next have eight tokens each, which makes the expected share of either one
    // half in the DP values above.
    gui().session().korpus()->file_add("/t/a", "alpha alpha alpha alpha alpha alpha beta gamma");
    gui().session().korpus()->file_add("/t/b", "alpha alpha gamma gamma gamma gamma gamma beta");
    // Saved so that the texts are in the file as well as in the session.
    gui().session().korpus()->db_save();
    dialogs_.openFileNameAnswers.push_back(reference());
    tab().chooseReference();
    // Later checks of the warnings and the dialogs asked then see just what the test itself
    // brought about.
    dialogs_.clear();
  }

  // The rows as the model shows them, cells joined by tabs.
  QStringList rows() { return listRows(*tab().list, {}, "\t"); }

  QStringList forms() {
    QStringList shown;
    // Splitting at tabs is sound because the model shows a tab inside a form as the two characters
    // "\t".
    for (const QString& row : rows()) shown << row.section('\t', 0, 0);
    return shown;
  }

  // Takes away the filters by sign and by significance, which leaves the minimum frequency. The
  // entry is found by its stored value "1" and not by its label, so this works in whichever
  // language the window has.
  void everyCandidate() {
    tab().negative->setChecked(true);
    tab().significance->setCurrentIndex(tab().significance->findData("1"));
  }

 private slots:
  // Starting the program is left to the tests, because they need different settings and some need
  // no window.
  void init() { makeFolders(); }
  void cleanup() { app_.reset(); }

  // A form from a corpus file written elsewhere keeps to its row and to one line.
  void formsWithControlCharactersAreShownEscaped() {
    KeywordListModel model({}, nullptr);
    std::vector<KeywordRow> rows(2);
    rows[0].keyword.form = "a\tb";
    // Escape and Delete are shown as \x and two hexadecimal digits, while the printable characters
    // between them pass unchanged.
    rows[1].keyword.form = "a\x1B]0;b\x7F";
    model.show(rows);
    QCOMPARE(model.index(0, KeywordListModel::kForm).data().toString(), QString("a\\tb"));
    QCOMPARE(model.index(1, KeywordListModel::kForm).data().toString(), QString("a\\x1B]0;b\\x7F"));
  }

  // Headings of several words wrap so that narrow columns fit a narrow window: on two lines,
  // or on three where two would leave a long line; the export keeps them on one.
  void headingsWrapIntoShortLines_data() {
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one word") << "Frequency"
                              << "Frequency";
    QTest::newRow("two words") << "Per million"
                               << "Per\nmillion";
    // The hyphen allows a break but stays at the end of its line, unlike a space, which the break
    // replaces.
    QTest::newRow("after a hyphen") << "Log-likelihood"
                                    << "Log-\nlikelihood";
    QTest::newRow("three short words, two lines") << "Reference per million"
                                                  << "Reference\nper million";
    QTest::newRow("three long words, three lines") << "Vertailu miljoonaa kohden"
                                                   << "Vertailu\nmiljoonaa\nkohden";
  }

  void headingsWrapIntoShortLines() {
    QFETCH(QString, heading);
    QFETCH(QString, shown);
    KeywordListModel model({heading}, nullptr);
    // The view gets the broken text from headerData(), and heading() hands out the text as it was
    // given. Code that writes a heading to a file needs the second, or the line break would split
    // the header row.
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), shown);
    QCOMPARE(model.heading(0), heading);
  }

  void theListFollowsTheOptions_data() {
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("p");
    QTest::addColumn<bool>("bonferroni");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("expected");
    // The critical value at 0.05 with one degree of freedom is 3.84: alpha's 7.87 passes it,
    // gamma's 0.15 does not.
    QTest::newRow("positive at 0.05") << false << "0.05" << false << 3 << QStringList{kAlpha};
    // Negative keywords are measured by their size without the sign: delta's 5.88 passes 3.84,
    // beta's 2.64 does not.
    QTest::newRow("both at 0.05") << true << "0.05" << false << 3 << QStringList{kAlpha, kDelta};
    // Four candidates: p becomes 0.0125, the critical value 6.24, which delta no longer reaches.
    QTest::newRow("both, Bonferroni") << true << "0.05" << true << 3 << QStringList{kAlpha};
    QTest::newRow("every candidate")
        << true << "1" << false << 3 << QStringList{kAlpha, kGamma, kBeta, kDelta};
    // Delta drops out, as its counts of 0 and 5 reach 6 in neither corpus.
    QTest::newRow("minimum 6 keeps beta by its reference count")
        << true << "1" << false << 6 << QStringList{kAlpha, kGamma, kBeta};
  }

  void theListFollowsTheOptions() {
    QFETCH(bool, negative);
    QFETCH(QString, p);
    QFETCH(bool, bonferroni);
    QFETCH(int, minimum);
    QFETCH(QStringList, expected);
    start("{}");
    targetAndReference();
    tab().negative->setChecked(negative);
    // The data of the entries are texts such as "0.05"; the lookup goes by these, not by the label
    // shown.
    tab().significance->setCurrentIndex(tab().significance->findData(p));
    tab().bonferroni->setChecked(bonferroni);
    tab().minimum->setValue(minimum);
    gui().makeKeywords();
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(rows().join('\n'), expected.join('\n'));
    // makeKeywords() brings its tab to the front; the test does not switch to it.
    QCOMPARE(gui().currentTab(), Tab::Keywords);
    QCOMPARE(message(), QString(" %1 keywords ").arg(expected.size()));
  }

  void theCountIsGroupedByThousands() {
    start("{}");
    newCorpus("target.crp3");
    std::string text;  // 1,234 different forms, none in the reference: 1,234 keywords
    for (int i = 0; i < 1'234; ++i) text += "w" + std::to_string(i) + ' ';
    gui().session().korpus()->file_add("/t/long", text);
    gui().session().korpus()->db_save();
    dialogs_.openFileNameAnswers.push_back(corpusFile("ref.crp3", {{"/r/a", "x y"}}));
    tab().chooseReference();
    tab().significance->setCurrentIndex(tab().significance->findData("1"));
    // The forms occur once, so a higher minimum would leave the list empty. The x and y of the
    // reference reach 1 as well but are negative keywords, which the list leaves out here.
    tab().minimum->setValue(1);
    gui().makeKeywords();
    QCOMPARE(rows().size(), 1'234);
    QCOMPARE(message(), QString(" 1,234 keywords "));
  }

  void everyColumnFitsTheWindowOfTheDefaultSize_data() {
    QTest::addColumn<QString>("language");
    // German has the longest option texts; English is the first language.
    for (const char* language : {"de", "en"}) QTest::newRow(language) << language;
  }

  void everyColumnFitsTheWindowOfTheDefaultSize() {
    QFETCH(QString, language);
    start(QString(R"({"Benutzersprache": "%1"})").arg(language).toUtf8());
    // The test is about this size, so a changed default should fail here and not as a puzzling
    // width below.
    QCOMPARE(app_->window->size(), QSize(1000, 800));
    targetAndReference();
    // The full list includes the long negative figures, which need more room than alpha's row
    // alone.
    everyCandidate();
    gui().showTab(Tab::Keywords);
    // Before the window is exposed its layout has not settled, and the widths measured below would
    // mean little.
    QVERIFY(QTest::qWaitForWindowExposed(app_->window.get()));
    gui().makeKeywords();
    QCoreApplication::processEvents();  // the layout and the sections follow the new rows
    QHeaderView& header = *tab().list->header();
    // Both checks are needed: squeezed columns would pass the one for the total width, and full
    // columns alone could run out of the window.
    for (int column = 0; column < KeywordListModel::kColumns; ++column)
      QVERIFY(header.sectionSize(column) >= header.sectionSizeHint(column));
    QVERIFY2(header.length() <= tab().list->viewport()->width(),
             qPrintable(QString("%1 px of columns in a list %2 px wide")
                            .arg(header.length())
                            .arg(tab().list->viewport()->width())));
  }

  void foldingComparesLowerCasedForms() {
    start("{}");
    newCorpus("target.crp3");
    gui().session().korpus()->file_add("/t/a", "Alpha ALPHA alpha alpha beta");
    gui().session().korpus()->db_save();
    dialogs_.openFileNameAnswers.push_back(
        corpusFile("ref.crp3", {{"/r/a", "beta beta beta beta beta beta alpha beta"}}));
    tab().chooseReference();
    tab().significance->setCurrentIndex(tab().significance->findData("1"));
    tab().minimum->setValue(2);
    gui().makeKeywords();
    // Alpha and ALPHA count once each as forms of their own and miss the minimum of 2. Beta is
    // left out as a negative keyword, with 1 of 5 tokens against 7 of 8.
    QCOMPARE(forms(), QStringList{"alpha"});  // exact: "alpha" 2 times only
    tab().fold->setChecked(true);
    gui().makeKeywords();
    // Folded, the three spellings are one form with 4 of 5 tokens, which is 800,000 per million.
    QCOMPARE(rows().value(0).section('\t', 0, 3), QString("alpha\t4\t800000.0000\t1"));
  }

  void positiveAndNegativeKeywordsLookDifferent() {
    start("{}");
    targetAndReference();
    everyCandidate();
    gui().makeKeywords();
    // Fixes the order first, since the loop below takes row 0 for a positive and row 3 for a
    // negative keyword.
    QCOMPARE(forms().join(' '), QString("alpha gamma beta delta"));
    const QAbstractItemModel& model = *tab().list->model();
    for (int column = 0; column < model.columnCount(); ++column) {
      QCOMPARE(model.index(0, column).data(Qt::ForegroundRole).value<QBrush>().color(),
               KeywordListModel::kPositive);
      QCOMPARE(model.index(3, column).data(Qt::ForegroundRole).value<QBrush>().color(),
               KeywordListModel::kNegative);
    }
    // With equal colours the loop above would pass and show nothing.
    QVERIFY(KeywordListModel::kPositive != KeywordListModel::kNegative);
  }

  // The figures' columns are wider than a narrow list; a long form then scrolls with them
  // instead of being cut to "…".
  void aLongFormIsShownWholeInANarrowList() {
    start("{}");
    newCorpus("target.crp3");
    const QString form = "counterrevolutionaries";
    // Repeated so that the form reaches the minimum frequency; it is missing from the reference,
    // which makes it a positive keyword.
    gui().session().korpus()->file_add("/t/a", (form + " ").repeated(5).toStdString());
    gui().session().korpus()->db_save();
    dialogs_.openFileNameAnswers.push_back(
        corpusFile("ref.crp3", {{"/r/a", "alpha beta gamma delta"}}));
    tab().chooseReference();
    gui().makeKeywords();
    QCOMPARE(forms(), QStringList{form});
    app_->window->resize(640, 480);
    app_->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_->window.get()));
    QTreeView* list = tab().list;
    QHeaderView* header = list->header();
    // The premise of the test: if the columns fitted the list, the width of the first one would
    // prove nothing.
    QVERIFY(header->length() > list->viewport()->width());
    QVERIFY(header->sectionSize(KeywordListModel::kForm) >=
            list->fontMetrics().horizontalAdvance(form));
  }

  void aHeaderClickSortsByItsColumn() {
    start("{}");
    targetAndReference();
    everyCandidate();
    gui().makeKeywords();
    // No column is marked while the list is in its own order, by falling log-likelihood.
    QCOMPARE(tab().list->header()->sortIndicatorSection(), -1);
    clickHeading(*tab().list, KeywordListModel::kForm);
    // The direction of the first click is read and not assumed; what the test requires is that the
    // second click turns it round.
    const bool firstUp = tab().list->header()->sortIndicatorOrder() == Qt::AscendingOrder;
    const QStringList byForm{"alpha", "beta", "delta", "gamma"};
    QStringList reversed(byForm.rbegin(), byForm.rend());
    QCOMPARE(forms(), firstUp ? byForm : reversed);
    clickHeading(*tab().list, KeywordListModel::kForm);
    QCOMPARE(forms(), firstUp ? reversed : byForm);
    // Numbers compare as numbers: 1 < 5 < 6 < 8 in the reference column.
    tab().list->sortByColumn(KeywordListModel::kB, Qt::AscendingOrder);
    QCOMPARE(forms(), QStringList({"alpha", "delta", "gamma", "beta"}));
    // This sorts the order left by the line before. Beta and delta both have a DP of 0, and delta
    // stood before beta there, so it stays ahead, although a fresh list has them the other way
    // round.
    tab().list->sortByColumn(KeywordListModel::kDP, Qt::DescendingOrder);
    QCOMPARE(forms(), QStringList({"gamma", "alpha", "delta", "beta"}));  // ties keep their order
    // A new list comes in its own order again.
    gui().makeKeywords();
    QCOMPARE(forms(), QStringList({"alpha", "gamma", "beta", "delta"}));
  }

  void theSelectionAndTheFocusStayOnTheirKeywordsWhenSorted() {
    start("{}");
    targetAndReference();
    everyCandidate();
    gui().makeKeywords();
    QTreeView& list = *tab().list;
    QCOMPARE(forms(), QStringList({"alpha", "gamma", "beta", "delta"}));
    list.setCurrentIndex(list.model()->index(1, 0));  // gamma
    // Adds delta to the selection without dropping gamma, which became current and selected above.
    list.selectionModel()->select(list.model()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.sortByColumn(KeywordListModel::kB, Qt::AscendingOrder);
    QCOMPARE(forms(), QStringList({"alpha", "delta", "gamma", "beta"}));
    // Gamma moved from row 1 to row 2, and the current index went with it; had it stayed on row 1
    // it would now be on delta.
    QCOMPARE(list.currentIndex().data().toString(), QString("gamma"));
    gui().copy2clipboard();
    // The rows are copied in the order now shown, delta before gamma, which is neither the order
    // of selecting nor that of the list before sorting.
    QCOMPARE(QApplication::clipboard()->text(), QString(kDelta) + '\n' + kGamma);
  }

  void formsGoInTheOrderOfTheWordList() {
    start("{}");
    newCorpus("target.crp3");
    QVERIFY(gui().session().korpus() != nullptr);
    gui().session().korpus()->file_add(
        "/t/a", "Zug apfel Birne 10 2 Zug apfel Birne 10 2 Zug apfel Birne 10 2");
    gui().session().korpus()->db_save();
    dialogs_.openFileNameAnswers.push_back(
        corpusFile("ref.crp3", {{"/r/eins", "eins zwei drei vier fünf sechs sieben acht"}}));
    tab().chooseReference();
    tab().significance->setCurrentIndex(tab().significance->findData("1"));
    gui().makeKeywords();
    // Digits come before letters and are compared character by character, so "10" precedes "2".
    // Case does not separate the words: apfel, Birne, Zug.
    const QStringList alphabetical{"10", "2", "apfel", "Birne", "Zug"};
    QCOMPARE(forms(), alphabetical);  // the ties of the log-likelihood
    tab().list->sortByColumn(KeywordListModel::kForm, Qt::DescendingOrder);
    QCOMPARE(forms(), QStringList(alphabetical.rbegin(), alphabetical.rend()));
    tab().list->sortByColumn(KeywordListModel::kForm, Qt::AscendingOrder);
    QCOMPARE(forms(), alphabetical);
  }

  void aDoubleClickShowsTheConcordanceOfTheKeyword() {
    start("{}");
    targetAndReference();
    gui().session().korpus()->file_add("/t/c", "alphabet alpha. alpha-beta");
    gui().session().korpus()->db_save();
    dialogs_.clear();
    // Folding is switched on to see that the choice travels to the concordance, where
    // konkGrossklein has to be checked afterwards.
    tab().fold->setChecked(true);
    gui().makeKeywords();
    QCOMPARE(forms().value(0), QString("alpha"));
    doubleClickRow(*tab().list, 0);
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(gui().currentTab(), Tab::Concordance);
    QVERIFY(gui().concordanceTab().wholeTokens->isChecked());
    QVERIFY(gui().concordanceTab().konkGrossklein->isChecked());
    // Whole tokens: "alphabet" and "alpha-beta" are no hits.
    QCOMPARE(gui().concordanceTab().lines().size(), std::size_t{9});
  }

  void returnShowsTheConcordanceOfAFormWithAJoiner() {
    start("{}");
    newCorpus("target.crp3");
    gui().session().korpus()->file_add("/t/a", "e-mail e-mail e-mail mail e mail");
    gui().session().korpus()->db_save();
    dialogs_.openFileNameAnswers.push_back(corpusFile("ref.crp3", {{"/r/a", "x y z mail"}}));
    tab().chooseReference();
    tab().significance->setCurrentIndex(tab().significance->findData("1"));
    gui().makeKeywords();
    // Searched for by name, since the place of the form in the list is not what is tested;
    // indexOf() gives -1 when it is missing, and the next line then prints the forms there are.
    const int row = static_cast<int>(forms().indexOf("e-mail"));
    QVERIFY2(row >= 0, qPrintable(forms().join(' ')));
    tab().list->setCurrentIndex(tab().list->model()->index(row, 0));
    tab().list->setFocus();
    QTest::keyClick(tab().list, Qt::Key_Return);
    QCOMPARE(warnings(), QStringList());
    QCOMPARE(gui().currentTab(), Tab::Concordance);
    // The three hits are the hyphenated forms. The separate tokens "e" and "mail" at the end of
    // the text are no match, though they follow each other.
    QCOMPARE(gui().concordanceTab().lines().size(), std::size_t{3});
  }

  void aReferenceThatCannotBeUsedIsNamed_data() {
    // The kind decides which path the test builds; the reason is a piece of the warning expected
    // for it, not the full sentence.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("not a corpus") << "text"
                                  << "is not a corpus file";
    QTest::newRow("legacy") << "legacy"
                            << "version 2.x";
    QTest::newRow("the open corpus") << "self"
                                     << "";
  }

  void aReferenceThatCannotBeUsedIsNamed() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    start("{}");
    targetAndReference();
    // A good list is made first, so that the failure has something to leave untouched.
    gui().makeKeywords();
    QCOMPARE(forms(), QStringList{"alpha"});
    // Nothing is created under this name, so the path as it stands serves the missing file; the
    // other kinds replace it.
    QString path = filePath("nowhere.crp3");
    if (kind == "text") {
      path = filePath("plain.txt");
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("just some words\n");
    } else if (kind == "legacy") {
      // This file lies in the source tree and not in the temporary folder, so a changed byte would
      // outlast the test. That gives the comparison with "before" its weight.
      path = QDir(QUILLORY_SOURCE_DIR).filePath("tests/corpus/legacy/three-texts-p4.pickle");
    } else if (kind == "self") {
      path = filePath("target.crp3");
    }
    const QByteArray before = readFile(path);
    dialogs_.openFileNameAnswers.push_back(path);
    tab().chooseReference();
    gui().makeKeywords();
    QCOMPARE(warnings().size(), 1);
    const QString warning = warnings().front();
    QVERIFY2(warning.startsWith("The keyword list against the reference corpus \"" + path + "\""),
             qPrintable(warning));
    QVERIFY2(warning.contains(reason), qPrintable(warning));
    QCOMPARE(forms(), QStringList{"alpha"});  // the list stays as it was
    QCOMPARE(readFile(path), before);
    // The failed command must not leave the session busy, or the next one could not start.
    QVERIFY(!gui().session().busy());
  }

  void withoutACorpusOrAReferenceItWarns() {
    start("{}");
    gui().makeKeywords();
    QCOMPARE(warnings(), QStringList({"You have to create a corpus first (or to open an existing "
                                      "corpus)."}));
    freshCorpus("target.crp3");
    // With a corpus open the same command gets as far as the reference. The expected list holds
    // one warning, so the one from before must have left the record by now.
    gui().makeKeywords();
    QCOMPARE(warnings(), QStringList({"Choose a reference corpus first."}));
  }

  void theReferenceIsRememberedUnderItsOwnKey() {
    // The key "mine" is none of the program's own, and saving has to write it back unchanged
    // beside the new reference.
    const QByteArray settings =
        R"({"Benutzersprache": "en", "freqMin": "2", "LetzteKorpora": [], "mine": "kept"})";
    start(settings);
    QCOMPARE(tab().reference->text(), QString());
    const QString chosen = reference();
    dialogs_.openFileNameAnswers.push_back(chosen);
    tab().chooseReference();
    // With no reference chosen yet, the chooser opens in the folder set for corpora.
    QCOMPARE(dialogs_.asked.front().folder,
             QString::fromStdString(gui().settings().get("KorpDir")));
    QCOMPARE(tab().reference->text(), chosen);
    gui().optionen_speichern();
    const QByteArray saved = readFile(settingsPath());
    QVERIFY2(saved.contains("\"KeywordReference\": \"" + chosen.toUtf8() + "\""),
             saved.constData());
    QVERIFY2(saved.contains("\"freqMin\": \"2\""), saved.constData());
    QVERIFY2(saved.contains("\"mine\": \"kept\""), saved.constData());
    // Destroys the first program before the second is launched. The assignment alone would run
    // launch() while the old window still exists.
    app_.reset();
    app_ = launch();
    // The reference can only come from the settings file here, since nothing has been chosen in
    // the new window.
    QCOMPARE(tab().reference->text(), chosen);
    // A cancelled chooser keeps the reference, and the next one opens in its folder.
    tab().chooseReference();
    QCOMPARE(tab().reference->text(), chosen);
    // The reference lies in the test's folder, so that is where the chooser starts now, and no
    // longer in the folder for corpora.
    QCOMPARE(dialogs_.asked.back().folder, files_->path());
  }

  void theExportAndTheClipboardWriteTheRows() {
    start("{}");
    targetAndReference();
    everyCandidate();
    gui().makeKeywords();
    const QString target = filePath("keywords.tsv");
    dialogs_.saveFileNameAnswers.push_back(target);
    gui().exportKeywords();
    // The whole file is compared: the headings stand on one line although the view wraps them, and
    // the last row ends with a line break too.
    QCOMPARE(QString::fromUtf8(readFile(target)),
             QString("Form\tFrequency\tPer million\tReference\tReference per million\t"
                     "Log-likelihood\tLog Ratio\tRange\tDP\n") +
                 kAlpha + '\n' + kGamma + '\n' + kBeta + '\n' + kDelta + '\n');
    QCOMPARE(dialogs_.shown.back().text, QString("The keyword list has been exported"));

    QTreeView* list = tab().list;
    // Row 3 is selected before row 0 on purpose: the clipboard must hold alpha first, in the order
    // of the list. Unlike the export, it has no headings and no line break at the end.
    list->selectionModel()->select(list->model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list->selectionModel()->select(list->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    gui().copy2clipboard();
    QCOMPARE(QApplication::clipboard()->text(), QString(kAlpha) + '\n' + kDelta);
  }
};

}  // namespace quillory

// The macro supplies main() with a QApplication, which the windows and the clipboard need. The
// class is declared in a source file, so its generated meta-object code is included right below.
QTEST_MAIN(quillory::KeywordsTabTest)
#include "KeywordsTabTest.moc"
