// Bringing the corpus index up to date (src/corpus/index/IndexUpdate.h): after every sequence of
// adds, removals, replacements and changes by another connection the index answers exactly as a
// read of the token rows; an add appends a segment and leaves the earlier ones as they were, a
// removal marks the runs of the text; an index that cannot be caught up exactly, or has grown by
// too much or into too many segments, is built anew; a stopped or killed update leaves the old
// index.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CorpusTestSupport.h"
#include "IndexedAnswers.h"
#include "base/Error.h"
#include "corpus/Korpus.h"
#include "corpus/analysis/Dispersion.h"
#include "corpus/analysis/FormCounts.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/index/IndexCheck.h"
#include "corpus/index/IndexUpdate.h"

namespace quillory {
namespace {

using List = std::vector<std::pair<std::string, std::int64_t>>;

void execute(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "") << " in " << sql;
  sqlite3_free(error);
}

// Refuses every statement that reads the forms of the token rows: a result that still comes is
// the index's.
int refuseForms(void*, int action, const char* table, const char* column, const char*,
                const char*) {
  const bool form = action == SQLITE_READ && table && column &&
                    std::strcmp(table, "wortliste") == 0 && std::strcmp(column, "wort") == 0;
  return form ? SQLITE_DENY : SQLITE_OK;
}

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The lines of the manifest of folder that begin with key, without it.
std::vector<std::string> manifestLines(const std::filesystem::path& folder,
                                       const std::string& key) {
  std::vector<std::string> lines;
  std::istringstream in(contentOf(folder / "manifest"));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + " ", 0) == 0) lines.push_back(line.substr(key.size() + 1));
  }
  return lines;
}

std::vector<std::string> segmentNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const std::string& line : manifestLines(folder, "segment"))
    names.push_back(line.substr(0, line.find(' ')));
  return names;
}

// A text of count tokens from a vocabulary of forms of several cases and scripts, from seed on.
std::string textOf(int seed, int count) {
  static const char* const kForms[] = {"Über", "über",  "ÜBER", "Straße", "straße", "der",
                                       "Der",  "Katze", "καί",  "ΚΑΊ",    "a",      "A"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += kForms[(seed * 7 + i * (seed % 5 + 1)) % 12];
    text += i % 3 == 0 ? std::to_string(seed + i % 4) + " " : " ";
  }
  return text;
}

// What a step does to the segments of the index, when it says.
// What an update does to the segments: appends one, marks runs removed, builds the index anew,
// or puts the segments after the first into one.
enum class Effect { kAppends, kMarks, kRebuilds, kMergesTail, kAny };

struct Step {
  std::string name;
  std::function<void(const std::string& path)> apply;
  Effect effect = Effect::kAny;
};

Step add(const std::string& name, const std::string& text, Effect effect = Effect::kAppends) {
  return {"add " + name,
          [=](const std::string& path) {
            Korpus writer;
            writer.db_open(path);
            writer.file_add(name, text);
            writer.db_save();
            writer.updateIndex(nullptr);
          },
          effect};
}

Step remove(const std::string& name, Effect effect = Effect::kMarks) {
  return {"remove " + name,
          [=](const std::string& path) {
            Korpus writer;
            writer.db_open(path);
            writer.file_del(name);
            writer.db_save();
            writer.updateIndex(nullptr);
          },
          effect};
}

// sql committed by another connection, as another program would; then an update.
Step outside(const std::string& name, const std::string& sql, Effect effect) {
  return {name,
          [=](const std::string& path) {
            sqlite3* other = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
            execute(other, sql);
            sqlite3_close(other);
            Korpus updater;
            updater.db_open(path, FileAccess::kReadOnly);
            updater.updateIndex(nullptr);
          },
          effect};
}

// An add of a text "name" of the given forms by another program.
std::string outsideAdd(const std::string& name, const std::vector<std::string>& forms) {
  std::string sql = "INSERT INTO texte (pfad, txt, anz_tokens, anz_types) VALUES ('" + name +
                    "', 'x', " + std::to_string(forms.size()) + ", 1);";
  for (const std::string& form : forms)
    sql += "INSERT INTO wortliste (wort, txt_id) SELECT '" + form + "', max(id) FROM texte;";
  return sql;
}

std::string outsideRemove(const std::string& where) {
  return "DELETE FROM wortliste WHERE txt_id IN (SELECT id FROM texte WHERE " + where +
         "); DELETE FROM texte WHERE " + where + ";";
}

class IndexUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("QUILLORY_NO_INDEX");
    setenv("XDG_CACHE_HOME", dir_.file("cache").c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_CACHE_HOME"); }

  // Six texts of 200 tokens each, committed and indexed.
  void makeIndexedCorpus() {
    std::filesystem::remove_all(path_ + ".idx");
    std::filesystem::remove(path_);
    Korpus writer;
    writer.db_new(path_);
    for (int text = 0; text < 6; ++text)
      writer.file_add("base" + std::to_string(text), textOf(text, 200));
    writer.db_save();
    folder_ = writer.buildIndex(nullptr);
  }

  // Every frequency list, the dispersion of both cases, a reference's counts of both cases, the
  // collocates, n-grams and searches (IndexedAnswers.h), from the index (refusing to read the forms
  // of the rows, so that a result comes from the index or not at all) or by reading the rows.
  std::vector<std::string> answers(bool useIndex) {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    reader.useIndex = useIndex;
    if (useIndex) sqlite3_set_authorizer(reader.db, refuseForms, nullptr);
    std::vector<std::string> all;
    for (const bool fold : {false, true}) {
      for (const FreqOrder order : {FreqOrder::kFrequency, FreqOrder::kAlphabetical}) {
        for (const FreqEntry& entry : reader.getWordFreq({order, fold, "", 0, 0}))
          all.push_back(entry.form + " " + std::to_string(entry.freq));
      }
      const DispersionTable table =
          computeDispersion(reader, {fold ? FormCase::kFolded : FormCase::kExact}, nullptr);
      std::map<std::string, std::string> byForm;
      table.forEach([&byForm](std::string_view form, const DispersionMeasures& m) {
        char line[256];
        std::snprintf(line, sizeof line, "%lld %lld %a %a", static_cast<long long>(m.frequency),
                      static_cast<long long>(m.range), m.dp, m.dpNorm);
        byForm.emplace(std::string(form), line);
      });
      all.push_back(std::to_string(table.tokens()) + " tokens " + std::to_string(table.texts()));
      for (const auto& [form, line] : byForm) all.push_back(form + ": " + line);
      const FormCounts counts =
          countCorpusFile(path_, fold ? FormCase::kFolded : FormCase::kExact, nullptr, useIndex);
      const std::map<std::string, std::int64_t> sorted(counts.forms.begin(), counts.forms.end());
      for (const auto& [form, count] : sorted) all.push_back(form + " = " + std::to_string(count));
    }
    for (std::vector<std::string> more : {test::cooccurrencesOf(reader), test::searchesOf(reader)})
      all.insert(all.end(), more.begin(), more.end());
    return all;
  }

  // The runs, ids and positions of the index against the rows: each run's forms are those of its
  // text's rows, the texts with rows are those of the runs, and every form's positions (of both
  // layers) are the tokens of the runs that have it.
  void expectStreamOfTheRows() {
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    const CorpusIndex::Opened opened = CorpusIndex::open(reader.db);
    ASSERT_EQ(opened.status, IndexStatus::kValid);
    const CorpusIndex& index = *opened.index;
    const auto runs = index.textRuns();
    const auto forms = index.lexicon(Layer::kWordForm);
    const auto lower = index.lexicon(Layer::kLowerCase);
    const auto map = index.layerMap(Layer::kLowerCase);
    ASSERT_TRUE(runs && forms && lower && map);
    std::map<std::int64_t, std::vector<std::string>> rows;
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader.db, "SELECT txt_id, wort FROM wortliste ORDER BY id", -1,
                                 &read, nullptr),
              SQLITE_OK);
    while (sqlite3_step(read) == SQLITE_ROW) {
      const auto* form = reinterpret_cast<const char*>(sqlite3_column_text(read, 1));
      rows[sqlite3_column_int64(read, 0)].push_back(form ? form : "(NULL)");
    }
    sqlite3_finalize(read);
    std::map<std::int64_t, std::vector<std::string>> indexed;
    std::map<std::size_t, std::vector<std::uint32_t>> wordPositions, lowerPositions;
    for (const IndexTextRun& run : *runs) {
      const auto ids = index.runIds(run);
      ASSERT_TRUE(ids);
      for (std::size_t t = 0; t < ids->size(); ++t) {
        indexed[run.text].emplace_back(forms->isNull((*ids)[t]) ? "(NULL)"
                                                                : forms->form((*ids)[t]));
        wordPositions[(*ids)[t]].push_back(static_cast<std::uint32_t>(run.first + t));
        lowerPositions[(*map)[(*ids)[t]]].push_back(static_cast<std::uint32_t>(run.first + t));
      }
    }
    EXPECT_EQ(indexed, rows);
    for (std::size_t id = 0; id < forms->size(); ++id) {
      EXPECT_EQ(forms->count(id), static_cast<std::int64_t>(wordPositions[id].size()));
      EXPECT_EQ(index.positions(Layer::kWordForm, id), wordPositions[id]) << forms->form(id);
    }
    for (std::size_t id = 0; id < lower->size(); ++id)
      EXPECT_EQ(index.positions(Layer::kLowerCase, id), lowerPositions[id]) << lower->form(id);
  }

  // Applies step and checks its effect on the segments and that the index answers as the rows.
  void run(const Step& step) {
    SCOPED_TRACE(step.name);
    const std::vector<std::string> before = segmentNames(folder_);
    std::map<std::string, std::string> bytes;
    for (const std::string& name : before) bytes[name] = contentOf(folder_ / name);
    const std::size_t marked = manifestLines(folder_, "removed").size();
    step.apply(path_);
    const std::vector<std::string> after = segmentNames(folder_);
    switch (step.effect) {
      case Effect::kAppends:
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(std::vector<std::string>(after.begin(), after.end() - 1), before);
        break;
      case Effect::kMarks:
        EXPECT_EQ(after, before);
        EXPECT_GT(manifestLines(folder_, "removed").size(), marked);
        break;
      case Effect::kRebuilds:
        ASSERT_EQ(after.size(), 1u);
        EXPECT_NE(after, before);
        EXPECT_TRUE(manifestLines(folder_, "removed").empty());
        break;
      case Effect::kMergesTail:
        ASSERT_EQ(after.size(), 2u);
        EXPECT_EQ(after.front(), before.front());
        EXPECT_EQ(std::count(before.begin(), before.end(), after.back()), 0);
        break;
      case Effect::kAny:
        break;
    }
    for (const std::string& name : after) {
      if (bytes.count(name) > 0) {
        EXPECT_EQ(contentOf(folder_ / name), bytes[name]) << name;
      }
    }
    EXPECT_EQ(answers(true), answers(false));
    expectStreamOfTheRows();
    Korpus reader;
    reader.db_open(path_, FileAccess::kReadOnly);
    EXPECT_EQ(reader.checkIndex(nullptr).verdict, IndexCheckReport::Verdict::kSound);
  }

  test::TempDir dir_;
  std::string path_ = dir_.file("c.crp3");
  std::filesystem::path folder_;
};

TEST_F(IndexUpdateTest, AfterEachUpdateTheIndexAnswersAsTheTokenRows) {
  const struct {
    const char* name;
    std::vector<Step> steps;
  } sequences[] = {
      {"adds", {add("one", textOf(11, 9)), add("two", "neu NEU Neu über"), add("three", "x")}},
      {"removals", {remove("base2"), add("four", "nach dem Entfernen Über"), remove("four")}},
      {"the last text removed, then an add after the texts held",
       {remove("base5"), add("five", "wieder da ΚΑΊ καί")}},
      {"replacements",
       {add("base3", textOf(99, 12), Effect::kAny), add("base3", "ersetzt Ersetzt", Effect::kAny),
        add("one", "eins"), add("one", "Eins zwei", Effect::kAny)}},
      {"another program's adds and removals",
       {outside("an add by another program", outsideAdd("o1", {"fremd", "Fremd", "über"}),
                Effect::kAppends),
        outside("a removal by another program", outsideRemove("pfad = 'base1'"), Effect::kMarks),
        outside("a NULL form by another program",
                "INSERT INTO texte (pfad, txt) VALUES ('o2', 'x');"
                "INSERT INTO wortliste (wort, txt_id) SELECT NULL, max(id) FROM texte;"
                "INSERT INTO wortliste (wort, txt_id) SELECT '', max(id) FROM texte;",
                Effect::kAppends),
        add("six", "after the others")}},
      {"the highest id used again by another program",
       {outside("the last text removed and another added in its place",
                outsideRemove("id = (SELECT max(id) FROM texte)") +
                    outsideAdd("o3", std::vector<std::string>(200, "anders")),
                Effect::kRebuilds)}},
      {"changes in place by another program, to the last text by rows and to the highest id",
       {outside("a text of id 100, then one of id 50 after it",
                "INSERT INTO texte (id, pfad, txt) VALUES (100, 'high', 'x');"
                "INSERT INTO wortliste (wort, txt_id) VALUES ('hoch', 100), ('hoch', 100);"
                "INSERT INTO texte (id, pfad, txt) VALUES (50, 'middle', 'x');"
                "INSERT INTO wortliste (wort, txt_id) VALUES ('mitte', 50);",
                Effect::kAppends),
        outside("the forms of text 50, the last by rows, changed in place",
                "UPDATE wortliste SET wort = 'anders' WHERE txt_id = 50;", Effect::kRebuilds),
        outside("text 100 removed and another stored under its id and row ids",
                "CREATE TEMP TABLE old AS SELECT id FROM wortliste WHERE txt_id = 100;" +
                    outsideRemove("id = 100") +
                    "INSERT INTO texte (id, pfad, txt) VALUES (100, 'other', 'x');"
                    "INSERT INTO wortliste (id, wort, txt_id) SELECT id, 'tief', 100 FROM old;",
                Effect::kRebuilds)}},
      {"a text held given more rows by another program",
       {outside("rows added to the first text",
                "INSERT INTO wortliste (wort, txt_id) SELECT 'mehr', min(id) FROM texte;",
                Effect::kRebuilds)}},
      {"every text removed, then one added",
       {outside("all removed", "DELETE FROM wortliste; DELETE FROM texte;", Effect::kRebuilds),
        add("alone", "allein hier", Effect::kRebuilds)}},
  };
  for (const auto& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    makeIndexedCorpus();
    for (const Step& step : sequence.steps) run(step);
  }
}

TEST_F(IndexUpdateTest, AnIndexGrownByTooMuchIsBuiltAnewAndTooManySegmentsBecomeTwo) {
  // 1,200 tokens: an add of more than a quarter of them, or removals of that many, build anew.
  makeIndexedCorpus();
  run(add("large", textOf(40, 600), Effect::kRebuilds));
  makeIndexedCorpus();
  run(remove("base0"));
  run(remove("base1", Effect::kRebuilds));
  // Past kMaxSegments the segments after the first are put into one; the first keeps its file
  // and its removed run, the removed text of a later segment is gone with it.
  makeIndexedCorpus();
  run(remove("base2"));
  for (std::size_t segments = 2; segments <= kMaxSegments; ++segments)
    run(add("small" + std::to_string(segments), "klein " + std::to_string(segments)));
  run(remove("small5"));
  EXPECT_EQ(manifestLines(folder_, "removed").size(), 2u);
  run(add("one more", "noch eins", Effect::kMergesTail));
  EXPECT_EQ(manifestLines(folder_, "removed").size(), 1u);
  run(add("after the merge", "danach"));
  run(remove("small7"));
}

TEST_F(IndexUpdateTest, AStoppedUpdateLeavesTheOldIndexForTheNextOne) {
  makeIndexedCorpus();
  // Enough new forms for the writer to look at Stop while it writes their positions.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "n" + std::to_string(i) + " ";
  for (int text = 0; text < 60; ++text) {
    Korpus writer;
    writer.db_open(path_);
    writer.file_add("more" + std::to_string(text), textOf(text, 500));
    writer.db_save();
  }
  Korpus korpus;
  korpus.db_open(path_);
  korpus.buildIndex(nullptr);
  korpus.file_add("many", many);
  korpus.db_save();
  const std::string manifest = contentOf(folder_ / "manifest");
  test::RecordingProgress progress;
  progress.stopAfterSteps = 0;
  try {
    korpus.updateIndex(&progress);
    ADD_FAILURE() << "the update did not stop";
  } catch (const Error& error) {
    EXPECT_EQ(error.kind(), ErrorKind::Stopped) << error.what();
  }
  EXPECT_EQ(contentOf(folder_ / "manifest"), manifest);
  EXPECT_EQ(CorpusIndex::open(korpus.db).status, IndexStatus::kStale);
  run({"the next update", [&](const std::string&) { korpus.updateIndex(nullptr); },
       Effect::kAppends});
}

// Signals on the pipe once the update writes its segment, then waits to be killed.
class KilledWhileWriting : public Progress {
 public:
  explicit KilledWhileWriting(int pipe) : pipe_(pipe) {}
  void setMaximum(std::int64_t) override { writing_ = true; }
  void step() override {
    if (!writing_) return;
    const char signal = 1;
    if (write(pipe_, &signal, 1) != 1) _exit(3);
    for (;;) pause();
  }
  void reset() override {}

 private:
  int pipe_;
  bool writing_ = false;
};

TEST_F(IndexUpdateTest, AnUpdateKilledWhileWritingLeavesTheOldIndex) {
  makeIndexedCorpus();
  {
    Korpus writer;
    writer.db_open(path_);
    for (int text = 0; text < 60; ++text)
      writer.file_add("more" + std::to_string(text), textOf(text, 500));
    writer.db_save();
    writer.buildIndex(nullptr);
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "n" + std::to_string(i) + " ";
    writer.file_add("many", many);
    writer.db_save();
  }
  const std::string manifest = contentOf(folder_ / "manifest");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    KilledWhileWriting progress(pipeFds[1]);
    Korpus korpus;
    korpus.db_open(path_, FileAccess::kReadOnly);
    try {
      korpus.updateIndex(&progress);
    } catch (...) {
    }
    _exit(4);
  }
  close(pipeFds[1]);
  char signal = 0;
  const ssize_t got = read(pipeFds[0], &signal, 1);
  close(pipeFds[0]);
  kill(child, SIGKILL);
  int exitStatus = 0;
  ASSERT_EQ(waitpid(child, &exitStatus, 0), child);
  ASSERT_EQ(got, 1) << "the child ended early with status " << exitStatus;
  EXPECT_EQ(contentOf(folder_ / "manifest"), manifest);
  run({"the next update",
       [](const std::string& path) {
         Korpus korpus;
         korpus.db_open(path, FileAccess::kReadOnly);
         korpus.updateIndex(nullptr);
       },
       Effect::kAppends});
}

}  // namespace
}  // namespace quillory
