#include "corpus/Korpus.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory_resource>
#include <string_view>
#include <unordered_set>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "base/Utf8.h"
#include "corpus/index/CorpusIndex.h"
#include "corpus/index/IndexBuild.h"
#include "corpus/index/IndexCheck.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/index/IndexUpdate.h"
#include "corpus/index/Manifest.h"
#include "corpus/search/Citation.h"
#include "corpus/search/Concordance.h"
#include "corpus/search/ConcordanceOptions.h"
#include "corpus/search/NarrowedSearch.h"
#include "corpus/search/SearchPattern.h"
#include "corpus/search/SqlFunctions.h"
#include "corpus/search/TextPrefilter.h"
#include "corpus/store/Collation.h"
#include "corpus/store/CorpusSchema.h"
#include "corpus/store/Database.h"
#include "corpus/store/Locale.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/Normaliser.h"
#include "corpus/store/TokenRowCount.h"
#include "corpus/store/Tokeniser.h"
#include "corpus/store/WordCounts.h"
#include "textimport/ConvertText.h"

namespace quillory {
namespace {

std::ostream* diagnostics = &std::cout;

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

std::unique_ptr<Database> openCorpusConnection(const std::string& path, FileAccess access) {
  auto database = std::make_unique<Database>(
      path, OpenOptions{.access = access, .busyTimeoutMs = kBusyTimeoutMs});
  registerCollations(database->handle());
  registerSqlFunctions(database->handle());
  // A connection that only reads leaves the journal mode of the file as it is: setting it would
  // write the file's header.
  if (access == FileAccess::kReadWrite) database->exec(kConnectionSettings);
  // SQLite opens lazily: this first read finds out a file that is not a database, one that
  // another program keeps locked, and one whose interrupted change cannot be rolled back.
  checkCorpusSchema(database->handle(), path);
  return database;
}

// What an interrupted change (a journal beside the file) lacks to be rolled back, when SQLite's
// code does not say it (a journal it cannot open gives "unable to open database file"); empty
// when nothing is lacking.
std::string missingAccessForRollback(const std::string& path) {
  const std::string journal = path + "-journal";
  if (access(journal.c_str(), F_OK) != 0) return {};
  const std::string start =
      "The corpus holds an interrupted change that must be rolled back before it can be read, ";
  if (access(path.c_str(), W_OK) != 0)
    return start + "and that needs write access to the corpus file.";
  if (access(journal.c_str(), R_OK | W_OK) != 0)
    return start + "and that needs write access to its journal \"" + journal + "\".";
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (access(folder.empty() ? "." : folder.c_str(), W_OK) != 0)
    return start + "and that needs the folder of the corpus to be writable.";
  return {};
}

std::unique_ptr<Database> openCorpus(const std::string& path, FileAccess access) {
  // An interrupted change must be rolled back from its journal before anything can be read, which
  // writes the file: that is left to a connection that may write.
  std::error_code error;
  if (access == FileAccess::kReadOnly && std::filesystem::exists(path + "-journal", error))
    access = FileAccess::kReadWrite;
  try {
    return openCorpusConnection(path, access);
  } catch (const DatabaseError& error) {
    const int primary = error.code() & 0xff;
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_IOERR) throw;
    const std::string missing = missingAccessForRollback(path);
    if (missing.empty()) throw;
    throw Error(ErrorKind::NeedsWriteAccess, missing + " (" + error.what() + ")");
  }
}

std::string tooLong(const std::string& filename, std::int64_t longest) {
  return "File not added to database. The text of \"" + filename +
         "\" is longer than the corpus can hold in one text (" + std::to_string(longest) +
         " bytes).";
}

// Refuses a local plain-text source whose file is already too long to give a text the store can
// hold, before it is read. Decoding into UTF-8 shortens a text only by its byte order mark, or
// from UTF-16 to half its bytes at most.
void refuseOversizedSource(const std::string& filename, const std::string& encoding,
                           std::int64_t longest) {
  if (ConvertText::readerFor(filename) != ConvertText::Reader::kTxt) return;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(filename, error);
  const auto limit = static_cast<std::uintmax_t>(longest);
  const std::uintmax_t bound = encoding == "utf_16" ? 2 * limit + 2 : limit + 3;
  if (!error && size > bound) throw Error(tooLong(filename, longest));
}

std::string notStored(const std::string& filename) {
  return "The text \"" + filename + "\" is not in the corpus.";
}

}  // namespace

Korpus::Korpus(Progress* master_) : master(master_), memoryLimit(defaultMemoryLimit()) {}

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

void Korpus::db_connect(const std::string& f, FileAccess access) {
  disconnect();
  dbFile = f;
  dbName = std::filesystem::path(f).filename().string();
  connectionFailure_.reset();
  try {
    collationLocale_ = collationLocaleFromEnvironment();
    collator_ = std::make_unique<TextCollator>(collationLocale_);
    database_ = openCorpus(f, access);
    db = database_->handle();
    // A transaction rolled back as a whole takes back changes the word counts already hold.
    sqlite3_rollback_hook(
        db,
        [](void* self) {
          static_cast<Korpus*>(self)->wordCounts_.reset();
          static_cast<Korpus*>(self)->changedSinceStamp_ = true;
        },
        this);
    sqlite3_update_hook(
        db,
        [](void* self, int, const char*, const char*, sqlite3_int64) {
          static_cast<Korpus*>(self)->changedSinceStamp_ = true;
        },
        this);
    changedSinceStamp_ = true;
  } catch (const Error& error) {
    connectionFailure_ = error;
  } catch (const std::exception& error) {
    connectionFailure_ = Error(error.what());
  }
  if (connectionFailure_) {
    *diagnostics << "Database error!" << std::endl;
    disconnect();
    dbFile.reset();
    dbName.reset();
  }
}

void Korpus::db_new(const std::string& f) {
  db_connect(f);
  if (!database_) {
    throw Error(connectionFailure_->kind(),
                "The corpus \"" + f + "\" could not be created. " + connectionFailure_->what());
  }
  database_->beginIfNone();
  database_->exec(kCreateTexte);
  database_->exec(kCreateWortliste);
  database_->commitIfOpen();
}

void Korpus::db_open(const std::string& f, FileAccess access) { db_connect(f, access); }

void Korpus::db_save() { connection().commitIfOpen(); }

void Korpus::db_close() {
  if (database_) {
    database_->commitIfOpen();  // when this fails, the store stays connected
    disconnect();
  }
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
  const std::int64_t longest = sqlite3_limit(database.handle(), SQLITE_LIMIT_LENGTH, -1);
  if (txt.empty()) {
    refuseOversizedSource(filename, encoding, longest);
    txt = ConvertText(filename, encoding, [this] { return master && master->stopRequested(); }).txt;
  }
  if (txt.empty()) throw Error("File not added to database. Text could not be read.");
  if (static_cast<std::int64_t>(txt.size()) > longest) throw Error(tooLong(filename, longest));
  if (const std::size_t bad = utf8::firstInvalid(txt); bad != std::string::npos) {
    throw Error("File not added to database. The text of \"" + filename +
                "\" is not valid UTF-8 (at byte " + std::to_string(bad) + ").");
  }
  // The text is held once: a text of a gigabyte must not cost several.
  std::string text = std::move(txt);
  normaliseInPlace(text);
  // Composing can lengthen a text (a few characters decompose in Form C).
  if (static_cast<std::int64_t>(text.size()) > longest) throw Error(tooLong(filename, longest));
  const bool hadChanges = database.inTransaction();
  try {
    Savepoint change(database);
    storeText(filename, text);
    change.release();
  } catch (const DatabaseError& e) {
    forgetWordCounts();
    if (hadChanges && !database.inTransaction()) {
      throw Error(e.kind(), std::string(e.what()) +
                                " SQLite took back all changes since the corpus was last saved.");
    }
    throw;
  } catch (...) {
    forgetWordCounts();
    throw;
  }
  if (wordCounts_) {
    // In batches, so that the views of a huge text's tokens are never all held at once.
    constexpr std::size_t kBatch = 1 << 16;
    std::vector<std::string_view> batch;
    batch.reserve(kBatch);
    Tokeniser tokens(text);
    for (std::string_view token; tokens.next(token);) {
      batch.push_back(token);
      if (batch.size() == kBatch) {
        wordCounts_->addEach(batch);
        batch.clear();
      }
    }
    wordCounts_->addEach(batch);
  }
}

// Steps 5 to 7 of adding a text: counts, the row of texte, the token rows. Runs inside a
// savepoint of file_add. The text is tokenised twice, once for the counts and once for the rows,
// instead of holding a view of every token: for a large text those would take many times the
// memory of the text itself.
void Korpus::storeText(const std::string& filename, const std::string& text) {
  Database& database = *database_;
  std::int64_t tokenCount = 0;
  std::int64_t typeCount = 0;
  {
    // Distinct tokens, counted in a set whose nodes come from one arena instead of one
    // allocation each.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::unordered_set<std::string_view> types(&arena);
    Tokeniser tokens(text);
    for (std::string_view token; tokens.next(token);) {
      ++tokenCount;
      types.insert(token);
    }
    typeCount = static_cast<std::int64_t>(types.size());
  }

  const auto insertText = [&](std::optional<std::int64_t> id) {
    Query insert(database.statement(
        "INSERT INTO texte (id, pfad, txt, anz_tokens, anz_types) VALUES (?, ?, ?, ?, ?)"));
    if (id) insert->bind(1, *id);  // unbound, the id is NULL and SQLite chooses it
    insert->bindStatic(2, filename);
    insert->bindStatic(3, text);
    insert->bind(4, tokenCount);
    insert->bind(5, typeCount);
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
  const std::int64_t textId = sqlite3_last_insert_rowid(database.handle());

  Query insertToken(database.statement("INSERT INTO wortliste (wort, txt_id) VALUES (?, ?)"));
  insertToken->bind(2, textId);
  Tokeniser tokens(text);
  for (std::string_view token; tokens.next(token);) {
    insertToken->bindStatic(1, token);
    insertToken->step();
    insertToken->restart();
  }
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
}

std::string Korpus::file_get(const std::string& filename) {
  Query query(connection().statement("SELECT txt FROM texte WHERE pfad=?"));
  query->bindStatic(1, filename);
  if (!query->step()) throw Error(notStored(filename));
  return std::string(query->columnText(0));
}

void Korpus::forgetWordCounts() { wordCounts_.reset(); }

Korpus::ContentStamp Korpus::contentStamp() {
  // Generations come from one counter for all stores, so that no two stores share one.
  static std::atomic<std::uint64_t> lastGeneration{0};
  Database& database = connection();
  Query query(database.statement("PRAGMA data_version"));
  query->step();
  if (changedSinceStamp_) {
    generation_ = ++lastGeneration;
    changedSinceStamp_ = false;
  }
  return {generation_, query->columnInt64(0)};
}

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
  // Counted for an analysis that keeps an account of its own (the keywords), or for the
  // frequency list.
  const std::string analysis = "The frequency list";
  std::optional<MemoryAccount> own;
  if (!MemoryAccount::current()) own.emplace(memoryLimit, analysis);
  const MemoryAccount::Scope scope(own ? &*own : MemoryAccount::current());
  std::unique_ptr<WordCounts> counts;
  try {
    counts = countsFromIndex();
    if (!counts) counts = countTokenRows(database, collationLocale_, master);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(analysis);
  }
  wordCounts_ = std::move(counts);
  wordCountsVersion_ = version;
  return *wordCounts_;
}

std::vector<FreqEntry> Korpus::getWordFreq(const FreqListOptions& options) {
  std::string filter = options.filter;
  if (options.fold) lowerCase(options.filter, filter);
  // The counts, their sorted views and the list in one account.
  const std::string analysis = "The frequency list";
  MemoryAccount account(memoryLimit, analysis);
  const MemoryAccount::Scope scope(&account);
  try {
    return wordCounts().list(options.order, options.fold, filter, options.minFreq, options.maxFreq);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(analysis);
  }
}

std::vector<ConcLine> Korpus::getWordConc(const ConcordanceOptions& options,
                                          const std::function<void(std::uint64_t)>& onCount) {
  Database& database = connection();
  const CompiledPattern code =
      compileConcordancePattern(options.expression, options.bounds, options.ignoreCase);
  const std::unique_ptr<const SearchNarrowing> narrowing =
      SearchNarrowing::forConcordance(options.expression, options.bounds, options.ignoreCase);
  PatternSearcher searcher(code.get(), narrowing.get());
  try {
    ConcordanceCollector collector(searcher, options.layout.widthL, options.layout.widthR,
                                   memoryLimit, master);
    // The collector's first search in a text tells whether it has lines: each text is read once
    // (a WHERE on txt would have SQLite read every selected text twice).
    forEachSearchedText(
        database.handle(), indexUsable(), options.expression, options.ignoreCase,
        [&](const StoredText& text) {
          if (master && master->stopRequested()) throw stopped("The concordance");
          if (!text.text) return;  // REGEXP is NULL there, which selects nothing
          if (collector.add(*text.text, text.path, text.id) && master) master->step();
        },
        searchedTexts());
    if (onCount) onCount(collector.hits());
    std::vector<ConcLine> lines = collector.finish();
    if (master) master->reset();
    sortConcordance(lines, options.layout.order, *collator_, master);
    return lines;
  } catch (...) {
    if (master) master->reset();
    throw;
  }
}

std::function<void(std::int64_t)> Korpus::searchedTexts() {
  if (!master) return nullptr;
  return [this](std::int64_t texts) { master->setMaximum(texts); };
}

std::uint64_t Korpus::countWordConc(const ConcordanceOptions& options) {
  Database& database = connection();
  const CompiledPattern code =
      compileConcordancePattern(options.expression, options.bounds, options.ignoreCase);
  const std::unique_ptr<const SearchNarrowing> narrowing =
      SearchNarrowing::forConcordance(options.expression, options.bounds, options.ignoreCase);
  PatternSearcher searcher(code.get(), narrowing.get());
  try {
    std::uint64_t count = 0;
    forEachSearchedText(
        database.handle(), indexUsable(), options.expression, options.ignoreCase,
        [&](const StoredText& text) {
          if (master && master->stopRequested()) throw stopped("The count");
          if (!text.text) return;
          const std::uint64_t hits = countHits(searcher, *text.text, text.path, text.id, master);
          count += hits;
          if (hits > 0 && master) master->step();
        },
        searchedTexts());
    if (master) master->reset();
    return count;
  } catch (...) {
    if (master) master->reset();
    throw;
  }
}

Citation Korpus::getContext(const ConcLine& line, std::int64_t contextL, std::int64_t contextR) {
  Database& database = connection();
  Query query(database.statement("SELECT pfad, txt FROM texte WHERE id=?"));
  query->bind(1, line.txt_id());
  if (!query->step()) throw Error("The text of the concordance line is gone.");
  if (!utf8::isValid(query->columnText(1)))
    throwCorpusDamaged("The text " + std::to_string(line.txt_id()) + " is not valid UTF-8.");
  Citation citation = widenPassage(query->columnText(1), line.text(), contextL, contextR);
  citation.path = std::string(query->columnText(0));
  return citation;
}

bool Korpus::indexUsable() const { return useIndex && !indexSwitchedOffByEnvironment(); }

std::unique_ptr<WordCounts> Korpus::countsFromIndex() {
  if (!indexUsable()) return nullptr;
  auto counts = std::make_unique<WordCounts>(collationLocale_);
  if (!fillWordCountsFromIndex(connection().handle(), *counts)) return nullptr;
  return counts;
}

std::string Korpus::buildIndex(Progress* progress) {
  return buildCorpusIndex(connection().handle(), progress, memoryLimit).string();
}

std::string Korpus::updateIndex(Progress* progress) {
  return updateCorpusIndex(connection().handle(), progress, memoryLimit).string();
}

bool Korpus::hasIndex() const {
  connection();
  if (!indexUsable() || !dbFile) return false;
  for (const std::filesystem::path& folder : indexFolders(*dbFile)) {
    Manifest manifest;
    if (readManifest(folder, manifest) != ManifestRead::kMissing) return true;
  }
  return false;
}

bool Korpus::indexIsDue() {
  Database& database = connection();
  if (!indexUsable()) return false;
  const CorpusIndex::Opened opened = CorpusIndex::open(database.handle());
  switch (opened.status) {
    case IndexStatus::kValid:
    case IndexStatus::kUnreliable:
      return false;
    case IndexStatus::kNone:
      return opened.state && opened.state->texts > 0;
    case IndexStatus::kStale:
    case IndexStatus::kDamaged:
      return true;
  }
  return false;
}

IndexCheckReport Korpus::checkIndex(Progress* progress) {
  return checkCorpusIndex(connection().handle(), progress, memoryLimit);
}

}  // namespace quillory
