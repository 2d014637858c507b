// CorpusSchema: what the schema of a corpus file may hold (doc/crp3-format.md), and the check that
// refuses anything else.
//
// A corpus file holds the tables texte and wortliste and SQLite's own index for the UNIQUE of
// texte.pfad, nothing more. A file from elsewhere may carry triggers, views or further tables
// and indexes, which SQLite would run or keep up to date on the store's reads and writes; such a
// file is no corpus of this program and is refused before anything else is read from it.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace quillory {

// The statements that create the two tables of a new corpus file, in this order.
inline constexpr const char* kCreateTexte =
    "CREATE TABLE texte (id INTEGER PRIMARY KEY, pfad TEXT UNIQUE, txt TEXT, anz_tokens INTEGER, "
    "anz_types INTEGER)";
inline constexpr const char* kCreateWortliste =
    "CREATE TABLE wortliste (id INTEGER PRIMARY KEY, wort TEXT, lemma TEXT, pos TEXT, txt_id "
    "INTEGER)";

// Throws Error (ErrorKind::NotACorpus) naming `path` when the schema of the open database holds an
// object other than the tables texte and wortliste (ordinary tables, not virtual ones) and the
// index sqlite_autoindex_texte_1. Missing tables are not its business: an empty database passes
// (a new corpus), and so does one without wortliste. SQLite's failures (a file that is not a
// database, a lock, damage) are thrown as DatabaseError.
void checkCorpusSchema(sqlite3* db, const std::string& path);

// How the open database departs from the layout of a corpus, one sentence each: a text encoding
// other than UTF-8, a missing table texte or wortliste, a column missing, added, named, declared
// or placed otherwise than by kCreateTexte and kCreateWortliste, and any other difference of the
// statements that created the two tables (constraints, collations). Empty for a corpus; the
// objects checkCorpusSchema refuses are not its business. Throws DatabaseError when SQLite fails.
std::vector<std::string> schemaDeviations(sqlite3* db);

}  // namespace quillory
