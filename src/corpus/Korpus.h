// Korpus: the corpus store, one open corpus file (.crp3, a SQLite database; see
// doc/crp3-format.md).
//
// A Korpus starts unconnected. db_new / db_open connect it; db_close commits and disconnects; a
// closed store is dropped, never reconnected. Changes accumulate in one open transaction that
// begins with the first change and ends at the next commit (db_new, db_save, db_close, a merge).
// Nothing is rolled back on its own, except that a file_add that fails part-way takes back what it
// wrote of that one text.
//
// Errors: every operation that needs the connection throws quillory::Error when unconnected or
// when SQLite fails; the message says what failed, and the kind says it for a program (a lock, a
// damaged file, a read-only file or folder). db_connect alone never throws: it writes
// "Database error!" to the diagnostics stream, leaves the store unconnected and keeps the reason
// for connectionFailure().
//
// The store owns its connection. It does not own `master`, which may be null.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "corpus/search/ConcLine.h"
#include "corpus/store/FileAccess.h"
#include "corpus/store/FreqList.h"
#include "corpus/store/Progress.h"

namespace quillory {

class Database;
class TextCollator;
class TokenIndex;
class WordCounts;
struct Citation;
struct CollocateOptions;
struct ConcordanceLayout;
struct ConcordanceOptions;
struct IndexCheckReport;

// What a crawl did (Korpus::crawlWeb).
struct CrawlOutcome {
  std::size_t stored = 0;             // pages stored as texts
  std::size_t skippedErrorPages = 0;  // pages that answered with an error status (400 to 599)
  bool stopped = false;               // master asked to stop before the crawl had ended
};

class Korpus {
 public:
  explicit Korpus(Progress* master = nullptr);
  ~Korpus();  // closes an open connection WITHOUT committing
  Korpus(const Korpus&) = delete;
  Korpus& operator=(const Korpus&) = delete;

  Progress* master;
  std::optional<std::string> dbFile;
  std::optional<std::string> dbName;
  sqlite3* db = nullptr;
  // The memory in bytes that the lines of a concordance may take at most (MemoryLimit.h); half of
  // the machine's physical memory unless the program sets another.
  std::uint64_t memoryLimit;

  // Where db_connect writes "Database error!"; standard output unless changed.
  static void setDiagnostics(std::ostream& stream);

  // Connects to the file f (creating it when missing). Refuses a file that is not a database, is
  // locked by another program, holds an interrupted change it cannot roll back, or whose schema
  // holds anything but the corpus tables (CorpusSchema.h). Every connection distrusts the file's
  // schema (distrustSchema in Database.h). With FileAccess::kReadOnly the file is never written
  // (every change fails), except that an interrupted change is rolled back from its journal, as
  // it must be before the file can be read.
  void db_connect(const std::string& f, FileAccess access = FileAccess::kReadWrite);
  void db_new(const std::string& f);  // the caller has removed any file at f
  void db_open(const std::string& f, FileAccess access = FileAccess::kReadWrite);
  void db_save();
  void db_close();  // safe when unconnected
  // Why the last db_connect (db_new, db_open) left the store unconnected, as an Error with its
  // kind; null after a connection that succeeded and before the first.
  const Error* connectionFailure() const {
    return connectionFailure_ ? &*connectionFailure_ : nullptr;
  }

  std::string getDbName() const;
  std::vector<std::string> getDbFileNames();  // ORDER BY pfad, code-point order
  std::int64_t getDbLength();
  // (sum of anz_tokens, sum of anz_types); none for an empty corpus.
  std::optional<std::pair<std::int64_t, std::int64_t>> getDbSize();
  // (anz_tokens, anz_types) of one text; none when no text has that source name.
  std::optional<std::pair<std::int64_t, std::int64_t>> getFileInfo(const std::string& filename);

  // Stores one text (read from `filename` through ConvertText when txt is empty), normalised and
  // tokenised; replaces a text of the same source name. Throws "File not added to database. Text
  // could not be read." for an empty text, refuses a text longer than SQLite's limit for one value
  // (a local plain-text file by its size, before it is read), passes conversion failures on
  // unchanged; a web page being fetched for it ends when master asks to stop (an Error of kind
  // Stopped). Holds the text about twice at its peak (it and SQLite's record of it).
  void file_add(const std::string& filename = "", std::string txt = "",
                const std::string& encoding = "utf-8");
  // Removes one text by txt_id, or by source name when txt_id is 0. Throws when the name is not
  // stored.
  void file_del(const std::string& filename, std::int64_t txt_id = 0);
  // The stored text of a source name. Throws when there is none.
  std::string file_get(const std::string& filename);

  // The frequency list of the corpus (WordCounts.h), returned as a value that the store keeps no
  // part of: forms folded with lower() when options.fold; only forms that match the GLOB pattern
  // options.filter (lower-cased here when folding) when it is not empty; counts within the bounds
  // (FreqList.h); in options.order. Computed from word counts held in memory: filled from the
  // lexicon of a valid corpus index (see useIndex) or else by one read of the token table, kept up
  // to date by file_add and file_del, dropped when another connection has changed the file. A
  // caller that rolls back to its own savepoint after file_add or file_del succeeded, or changes
  // wortliste itself through `db`, calls forgetWordCounts. When master asks to stop while the
  // token table is read, throws Error with ErrorKind::Stopped. The counts and the list keep to
  // memoryLimit: past it, Error with ErrorKind::MemoryLimit.
  std::vector<FreqEntry> getWordFreq(const FreqListOptions& options);
  void forgetWordCounts();
  // The word counts behind getWordFreq (filled on first use, as there), for the analyses that
  // compare or weigh forms. Valid until the next change of the corpus or forgetWordCounts.
  WordCounts& wordCounts();

  // Whether analyses may take what they need from a valid corpus index (src/corpus/index,
  // doc/index-format.md) instead of reading every token row: true unless the program turns it
  // off (quillory-cli --no-index) or the environment does (QUILLORY_NO_INDEX=1). Results are the
  // same either way; only their cost differs.
  bool useIndex = true;
  bool indexUsable() const;  // useIndex, and not turned off by the environment
  // Builds the corpus index of the committed corpus from its token rows (buildCorpusIndex in
  // index/IndexBuild.h), replacing the one there; returns its folder. Reports to progress (may be
  // null) and stops when it asks; keeps to memoryLimit. Throws quillory::Error when unconnected,
  // when changes are not yet committed, when no folder for the index can be written, or as
  // building throws; the old index then stays as it was.
  std::string buildIndex(Progress* progress);
  // Brings the corpus index up to date after commits (updateCorpusIndex in index/IndexUpdate.h):
  // appends the texts added since and marks those removed where that is exact, else builds it
  // anew; builds a missing one. Returns its folder. Reports, stops and throws as buildIndex; a
  // stopped or failed update leaves the old index as it was.
  std::string updateIndex(Progress* progress);
  // Whether the corpus file has an index (up to date or not) in one of its folders, and the
  // index is not turned off. Throws when unconnected.
  bool hasIndex() const;
  // Whether updateIndex would bring the index up to date now: the index is not turned off, this
  // store holds no uncommitted change, the corpus file is not in WAL mode, and there is no valid
  // index while the corpus holds texts or has an index of another state or a damaged one (an
  // empty corpus needs none). Throws when unconnected or the tables cannot be read.
  bool indexIsDue();
  // Checks the corpus index against the token rows (checkCorpusIndex in index/IndexCheck.h).
  IndexCheckReport checkIndex(Progress* progress);

  // A stamp of the token rows as they are now: two calls give equal stamps only if no change can
  // have come between them (a change of this store, through its methods or through `db`, a
  // rollback, another connection's commit). Stamps of different stores, or of one store before and
  // after it reconnects, never compare equal. Analyses that keep something derived from the token
  // rows (TokenIndexCache) compare stamps. Throws when unconnected.
  struct ContentStamp {
    std::uint64_t generation = 0;
    std::int64_t dataVersion = 0;
    bool operator==(const ContentStamp&) const = default;
  };
  ContentStamp contentStamp();

  // The concordance of options.expression (Concordance.h), returned as a value that the store
  // keeps no part of: hits within options.bounds, ignoring case when options.ignoreCase, with the
  // context widths and in the order of options.layout. Throws quillory::Error, with master
  // unchanged and before any text is read, for an expression that does not compile (naming the
  // position of the fault), and Error with ErrorKind::Stopped when master asks to stop: it is asked
  // between two texts, every few thousand hits and lines written, and while the lines are sorted.
  // Throws when the database fails, a search runs into PCRE2's match limit, or the lines would take
  // more than memoryLimit bytes (ErrorKind::MemoryLimit, as soon as that is clear), and with
  // ErrorKind::CorpusDamaged for a text that is not valid UTF-8. With a valid corpus index (see
  // useIndex) only the texts that can hold a hit are read (TextPrefilter.h in search/), with the
  // same lines. onCount (when given) is called with the number of hits as soon as every text has
  // been searched, before the last lines are made and sorted.
  std::vector<ConcLine> getWordConc(const ConcordanceOptions& options,
                                    const std::function<void(std::uint64_t)>& onCount = nullptr);
  // The number of lines getWordConc(options) would return, counted without making them (the
  // layout is not used); throws as getWordConc does, MemoryLimit aside.
  std::uint64_t countWordConc(const ConcordanceOptions& options);

  // The lines of a collocate (CollocateLines.h), as a value: one line for each pair of a node
  // token and a token of `collocate` that the collocates of `options` count in its O, in index
  // (which must be this corpus's, as it is now); cut and sorted by `layout` as getWordConc's
  // lines. Throws as getWordConc does, and also for a window out of range, a node that does not
  // compile and a text that the tokeniser no longer splits into the tokens stored for it.
  std::vector<ConcLine> getCollocateConc(const TokenIndex& index, const CollocateOptions& options,
                                         std::string_view collocate,
                                         const ConcordanceLayout& layout);

  // The citation of a line of a concordance of this corpus, as it is now (Citation.h), with its
  // text's path. Throws quillory::Error when the line's text is gone or no longer holds its
  // passage, and with ErrorKind::CorpusDamaged when it is not valid UTF-8.
  Citation getContext(const ConcLine& line, std::int64_t contextL = 200,
                      std::int64_t contextR = 200);

  // Merges the texts of another corpus file, or of a legacy corpus file, into this one and
  // commits (Merge.cpp). Only a regular file is read (after following links); a named pipe or a
  // device is refused, and so is a file that is no database and does not begin as a legacy
  // corpus file, before it is read whole. When master asks to stop, ends after the text being
  // stored and commits the texts merged so far.
  void db_import(const std::string& filename);

  // Adds up to `anzahl` web pages, breadth first from `url` within `basis` ("server": the same
  // scheme, host and port; anything else: below the start page's folder; CrawlScope.h), without
  // committing (Crawl.cpp). Links and redirects are followed only within that scope; a page that
  // redirects out of it is skipped and does not count, and so is a page that answers with an error
  // status (400 to 599), which is not read for links either. When master asks to stop, ends after
  // the page being stored, or at once while a page is being fetched (that page is not stored);
  // a stop is no failure. Every other failure is thrown and ends the crawl.
  CrawlOutcome crawlWeb(const std::string& url = "", int anzahl = 1, const std::string& basis = "",
                        const std::string& encoding = "utf-8");

 private:
  Database& connection() const;  // throws "No corpus is open." when unconnected
  void disconnect();             // drops the connection (uncommitted changes are rolled back)
  void storeText(const std::string& filename, const std::string& text);
  // The word counts from a valid index's lexicon; null when there is none or it is not used.
  std::unique_ptr<WordCounts> countsFromIndex();
  // For forEachSearchedText: sets the maximum of master to the number of texts of the corpus;
  // none without master, so that nothing counts them.
  std::function<void(std::int64_t)> searchedTexts();

  // Declared before database_, so that they outlive the connection, whose rollback hook drops
  // wordCounts_.
  std::string collationLocale_;             // of the connection's `lokal` and `retro`
  std::unique_ptr<TextCollator> collator_;  // for that locale
  std::unique_ptr<WordCounts> wordCounts_;  // null until needed, and after any doubt
  std::int64_t wordCountsVersion_ = 0;      // PRAGMA data_version when they were filled
  std::uint64_t generation_ = 0;            // of contentStamp, fresh after each own change
  bool changedSinceStamp_ = true;           // set by SQLite's update and rollback hooks
  std::unique_ptr<Database> database_;
  std::optional<Error> connectionFailure_;
};

}  // namespace quillory
