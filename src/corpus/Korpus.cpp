#include "corpus/Korpus.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory_resource>
#include <string_view>
#include <unordered_set>

#include "base/Error.h"
#include "base/Utf8.h"
#include "base/WholeNumber.h"
#include "corpus/Citation.h"
#include "corpus/Collation.h"
#include "corpus/Concordance.h"
#include "corpus/Database.h"
#include "corpus/Locale.h"
#include "corpus/LowerCase.h"
#include "corpus/Normaliser.h"
#include "corpus/SearchPattern.h"
#include "corpus/SqlFunctions.h"
#include "corpus/TokenRowCount.h"
#include "corpus/Tokeniser.h"
#include "corpus/WordCounts.h"
#include "textimport/ConvertText.h"

namespace quillory {
namespace {

std::ostream* diagnostics = &std::cout;

// The whole schema of a corpus file, in this order (doc/crp3-format.md).
constexpr const char* kCreateTexte =
    "CREATE TABLE texte (id INTEGER PRIMARY KEY, pfad TEXT UNIQUE, txt TEXT, anz_tokens INTEGER, "
    "anz_types INTEGER)";
constexpr const char* kCreateWortliste =
    "CREATE TABLE wortliste (id INTEGER PRIMARY KEY, wort TEXT, lemma TEXT, pos TEXT, txt_id "
    "INTEGER)";

// How long a statement waits for a lock held by another program (the sqlite3 shell, a backup tool)
// before it fails: long enough to ride out a short read, short enough that a corpus locked for
// good fails at once with "Database error!" instead of hanging.
constexpr int kBusyTimeoutMs = 1000;

// The rollback journal stays a file beside the corpus (SQLite's default, set here so that no
// other mode can linger): a process killed in the middle of a change leaves a journal from which
// the next connection restores the last commit. A journal kept in memory would leave the file
// damaged instead. The page cache keeps SQLite's default size: measured on ten million token rows,
// a larger one made adding texts slower, not faster.
constexpr const char* kConnectionSettings = "PRAGMA journal_mode=DELETE";

constexpr const char* kNoCorpus = "No corpus is open.";

std::unique_ptr<Database> openCorpus(const std::string& path) {
  auto database = std::make_unique<Database>(path);
  sqlite3_busy_timeout(database->handle(), kBusyTimeoutMs);
  registerCollations(database->handle());
  registerSqlFunctions(database->handle());
  database->exec(kConnectionSettings);
  // SQLite opens lazily: this first read finds out a file that is not a database, or one that
  // another program keeps locked.
  database->exec("SELECT count(*) FROM sqlite_master");
  return database;
}

std::string notStored(const std::string& filename) {
  return "The text \"" + filename + "\" is not in the corpus.";
}

}  // namespace

Korpus::Korpus(Progress* master_) : master(master_) {}

Korpus::~Korpus() = default;

void Korpus::setDiagnostics(std::ostream& stream) { diagnostics = &stream; }

Database& Korpus::connection() const {
  if (!database_) throw Error(kNoCorpus);
  return *database_;
}

void Korpus::disconnect() {
  database_.reset();
  db = nullptr;
  wordCounts_.reset();
}

void Korpus::clear_results() {
  freqListe.clear();
  concListe.clear();
  zitatDateiPfad.clear();
}

void Korpus::db_connect(const std::string& f) {
  clear_results();
  disconnect();
  dbFile = f;
  dbName = std::filesystem::path(f).filename().string();
  try {
    collationLocale_ = collationLocaleFromEnvironment();
    collator_ = std::make_unique<TextCollator>(collationLocale_);
    database_ = openCorpus(f);
    db = database_->handle();
    // A transaction rolled back as a whole takes back changes the word counts already hold.
    sqlite3_rollback_hook(
        db, [](void* counts) { static_cast<std::unique_ptr<WordCounts>*>(counts)->reset(); },
        &wordCounts_);
  } catch (const std::exception&) {
    *diagnostics << "Database error!" << std::endl;
    disconnect();
    dbFile.reset();
    dbName.reset();
  }
}

void Korpus::db_new(const std::string& f) {
  db_connect(f);
  if (!database_) throw Error("The corpus \"" + f + "\" could not be created.");
  database_->beginIfNone();
  database_->exec(kCreateTexte);
  database_->exec(kCreateWortliste);
  database_->commitIfOpen();
}

void Korpus::db_open(const std::string& f) { db_connect(f); }

void Korpus::db_save() { connection().commitIfOpen(); }

void Korpus::db_close() {
  if (database_) {
    database_->commitIfOpen();  // when this fails, the store stays connected
    disconnect();
  }
  clear_results();
  dbFile.reset();
  dbName.reset();
}

std::string Korpus::getDbName() const {
  if (!dbName) throw Error(kNoCorpus);
  return *dbName;
}

std::vector<std::string> Korpus::getDbFileNames() {
  std::vector<std::string> names;
  Query query(connection().statement("SELECT pfad FROM texte ORDER BY pfad"));
  while (query->step()) names.emplace_back(query->columnText(0));
  return names;
}

std::int64_t Korpus::getDbLength() {
  Query query(connection().statement("SELECT count(*) FROM texte"));
  query->step();
  return query->columnInt64(0);
}

std::optional<std::pair<std::int64_t, std::int64_t>> Korpus::getDbSize() {
  Query query(connection().statement("SELECT sum(anz_tokens), sum(anz_types) FROM texte"));
  query->step();
  if (query->isNull(0) || query->isNull(1)) return std::nullopt;
  return std::pair{query->columnInt64(0), query->columnInt64(1)};
}

std::optional<std::pair<std::int64_t, std::int64_t>> Korpus::getFileInfo(
    const std::string& filename) {
  Query query(connection().statement("SELECT anz_tokens, anz_types FROM texte WHERE pfad=?"));
  query->bindStatic(1, filename);
  if (!query->step()) return std::nullopt;
  return std::pair{query->columnInt64(0), query->columnInt64(1)};
}

void Korpus::file_add(const std::string& filename, std::string txt, const std::string& encoding) {
  Database& database = connection();
  if (txt.empty()) txt = ConvertText(filename, encoding).txt;
  if (txt.empty()) throw Error("File not added to database. Text could not be read.");
  if (const std::size_t bad = utf8::firstInvalid(txt); bad != std::string::npos) {
    throw Error("File not added to database. The text of \"" + filename +
                "\" is not valid UTF-8 (at byte " + std::to_string(bad) + ").");
  }
  const std::string text = normalise(txt);
  const bool hadChanges = database.inTransaction();
  std::vector<std::string_view> tokens;
  try {
    Savepoint change(database);
    tokens = storeText(filename, text);
    change.release();
  } catch (const DatabaseError& e) {
    forgetWordCounts();
    if (hadChanges && !database.inTransaction()) {
      throw Error(std::string(e.what()) +
                  " SQLite took back all changes since the corpus was last saved.");
    }
    throw;
  } catch (...) {
    forgetWordCounts();
    throw;
  }
  if (wordCounts_) wordCounts_->addEach(tokens);
  clear_results();
}

// Steps 5 to 7 of adding a text: counts, the row of texte, the token rows. Runs inside a
// savepoint of file_add. text must stay alive until it returns: the token rows bind views of it.
std::vector<std::string_view> Korpus::storeText(const std::string& filename,
                                                const std::string& text) {
  Database& database = *database_;
  const std::vector<std::string_view> tokens = tokenise(text);
  // Distinct tokens, counted in a set whose nodes come from one arena instead of one allocation
  // each.
  std::pmr::monotonic_buffer_resource arena;
  std::pmr::unordered_set<std::string_view> types(&arena);
  types.reserve(tokens.size());
  types.insert(tokens.begin(), tokens.end());

  const auto insertText = [&](std::optional<std::int64_t> id) {
    Query insert(database.statement(
        "INSERT INTO texte (id, pfad, txt, anz_tokens, anz_types) VALUES (?, ?, ?, ?, ?)"));
    if (id) insert->bind(1, *id);  // unbound, the id is NULL and SQLite chooses it
    insert->bindStatic(2, filename);
    insert->bindStatic(3, text);
    insert->bind(4, static_cast<std::int64_t>(tokens.size()));
    insert->bind(5, static_cast<std::int64_t>(types.size()));
    insert->step();
  };
  try {
    insertText(std::nullopt);
  } catch (const DatabaseError& e) {
    if (e.code() != SQLITE_CONSTRAINT_UNIQUE) throw;
    // A source added again replaces its old text under a new id. The id is taken while the old
    // row still stands: once it is gone, SQLite would hand out the old id again if it was the
    // highest.
    std::int64_t newId = 0;
    {
      Query next(database.statement("SELECT max(id) + 1 FROM texte"));
      next->step();
      newId = next->columnInt64(0);
    }
    file_del(filename);
    insertText(newId);
  }
  const std::int64_t txtId = sqlite3_last_insert_rowid(database.handle());

  Query insertToken(database.statement("INSERT INTO wortliste (wort, txt_id) VALUES (?, ?)"));
  insertToken->bind(2, txtId);
  for (const std::string_view token : tokens) {
    insertToken->bindStatic(1, token);
    insertToken->step();
    insertToken->restart();
  }
  return tokens;
}

void Korpus::file_del(const std::string& filename, std::int64_t txt_id) {
  Database& database = connection();
  if (txt_id == 0) {
    Query find(database.statement("SELECT id FROM texte WHERE pfad=?"));
    find->bindStatic(1, filename);
    if (!find->step()) throw Error(notStored(filename));
    txt_id = find->columnInt64(0);
  }
  // The forms of the deleted token rows, for the word counts (NULL forms counted apart).
  std::vector<std::string> removed;
  std::int64_t removedNulls = 0;
  try {
    Savepoint change(database);
    {
      Query deleteText(database.statement("DELETE FROM texte WHERE id=?"));
      deleteText->bind(1, txt_id);
      deleteText->step();
    }
    if (wordCounts_) {
      Query deleteTokens(database.statement("DELETE FROM wortliste WHERE txt_id=? RETURNING wort"));
      deleteTokens->bind(1, txt_id);
      while (deleteTokens->step()) {
        if (deleteTokens->isNull(0))
          ++removedNulls;
        else
          removed.emplace_back(deleteTokens->columnText(0));
      }
    } else {
      Query deleteTokens(database.statement("DELETE FROM wortliste WHERE txt_id=?"));
      deleteTokens->bind(1, txt_id);
      deleteTokens->step();
    }
    change.release();
  } catch (...) {
    forgetWordCounts();
    throw;
  }
  if (wordCounts_) {
    for (const std::string& form : removed) wordCounts_->add(form, -1);
    wordCounts_->addNull(-removedNulls);
  }
  clear_results();
}

std::string Korpus::file_get(const std::string& filename) {
  Query query(connection().statement("SELECT txt FROM texte WHERE pfad=?"));
  query->bindStatic(1, filename);
  if (!query->step()) throw Error(notStored(filename));
  return std::string(query->columnText(0));
}

void Korpus::forgetWordCounts() { wordCounts_.reset(); }

WordCounts& Korpus::wordCounts() {
  Database& database = connection();
  std::int64_t version = 0;
  {
    Query query(database.statement("PRAGMA data_version"));
    query->step();
    version = query->columnInt64(0);
  }
  if (wordCounts_ && version == wordCountsVersion_) return *wordCounts_;
  wordCounts_.reset();
  std::unique_ptr<WordCounts> counts = countTokenRows(database, collationLocale_, master);
  wordCounts_ = std::move(counts);
  wordCountsVersion_ = version;
  return *wordCounts_;
}

const std::vector<FreqEntry>& Korpus::getWordFreq(const std::string& sort, int grossklein,
                                                  const std::string& minFreq,
                                                  const std::string& maxFreq,
                                                  const std::string& suchFreq) {
  const bool fold = grossklein == 1;
  std::string filter = suchFreq;
  if (fold) lowerCase(suchFreq, filter);
  std::vector<FreqEntry> list =
      wordCounts().list(freqOrderOf(sort), fold, filter, readWholeNumber(minFreq).value_or(0),
                        readWholeNumber(maxFreq).value_or(0));
  freqListe = std::move(list);
  return freqListe;
}

const std::vector<ConcLine>& Korpus::getWordConc(const std::string& such, int ganzWort,
                                                 int grossklein, const std::string& cL,
                                                 const std::string& cR, const std::string& sort,
                                                 int /*markKonk: the concordance tab's business*/) {
  Database& database = connection();
  const auto [widthL, widthR] = concordanceWidths(cL, cR);
  const std::string pattern = concordancePattern(such, ganzWort == 1, grossklein == 1);
  CompiledPattern code;
  try {
    code = compileSearchPattern(pattern);
  } catch (const Error&) {
    compileSearchPattern(such);  // names the fault by its position in what the user typed
    throw;
  }
  PatternSearcher searcher(code.get());
  if (master) master->setMaximum(getDbLength());
  std::vector<ConcLine> lines;
  try {
    ConcordanceCollector collector(searcher, widthL, widthR);
    // The collector's first search in a text is the prefilter: the texts it scans are exactly
    // those that "txt REGEXP pattern" selects, each read once (a WHERE on txt would have SQLite
    // read every selected text twice, once for the test and once for the result).
    Query texts(database.statement("SELECT id, pfad, txt FROM texte ORDER BY id"));
    while (texts->step()) {
      if (master && master->stopRequested()) {
        master->reset();
        throw Error(ErrorKind::Stopped, "The concordance was stopped.");  // concListe stays
      }
      if (texts->isNull(2)) continue;  // REGEXP is NULL there, which selects nothing
      if (collector.add(texts->columnText(2), texts->columnText(1), texts->columnInt64(0)) &&
          master) {
        master->step();
      }
    }
    lines = collector.finish();
  } catch (const Error& error) {
    if (error.kind() != ErrorKind::Stopped) concListe.clear();
    throw;
  } catch (...) {
    concListe.clear();
    throw;
  }
  if (master) master->reset();
  sortConcordance(lines, sort, *collator_);
  concListe = std::move(lines);
  return concListe;
}

Citation Korpus::getContext(std::size_t i, std::int64_t contextL, std::int64_t contextR) {
  Database& database = connection();
  if (i >= concListe.size()) {
    throw Error("There is no concordance line " + std::to_string(i) + ": the concordance has " +
                std::to_string(concListe.size()) + " lines, counted from 0.");
  }
  const ConcLine& line = concListe[i];
  Query query(database.statement("SELECT pfad, txt FROM texte WHERE id=?"));
  query->bind(1, line.txt_id());
  if (!query->step())
    throw Error("The text of concordance line " + std::to_string(i) + " is gone.");
  zitatDateiPfad = std::string(query->columnText(0));
  return widenPassage(query->columnText(1), line.text(), contextL, contextR);
}

}  // namespace quillory
