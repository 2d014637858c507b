/*
 * Judges the schema of an open database in two separate ways. checkCorpusSchema goes through
 * sqlite_master and throws at the first object that does not belong, without looking at columns.
 * schemaDeviations collects sentences instead: it creates the two tables in a database in memory
 * and compares each table with its counterpart there, first column by column, then by the
 * statement that created it.
 */
#include "corpus/store/CorpusSchema.h"

#include <algorithm>
#include <string_view>

#include "base/Error.h"
#include "corpus/store/Database.h"

namespace quillory {
namespace {

// SQLite stores the opening keywords in upper case with single spaces, so an exact prefix is
// enough; a virtual table is stored as CREATE VIRTUAL TABLE and fails it.
bool isOrdinaryTable(std::string_view sql) {
  return sql.substr(0, std::string_view("CREATE TABLE ").size()) == "CREATE TABLE ";
}

// The automatic index has no SQL of its own, so its name alone decides. Views and triggers match
// neither type and are refused.
bool belongsToCorpus(std::string_view type, std::string_view name, std::string_view sql) {
  if (type == "table") return (name == "texte" || name == "wortliste") && isOrdinaryTable(sql);
  return type == "index" && name == "sqlite_autoindex_texte_1";
}

}  // namespace

void checkCorpusSchema(sqlite3* db, const std::string& path) {
  Statement objects(db, "SELECT type, name, sql FROM sqlite_master");
  while (objects.step()) {
    // These views point into the current row and hold only until the next step; the error message
    // copies them before the statement is finalized.
    const std::string_view type = objects.columnText(0);
    const std::string_view name = objects.columnText(1);
    if (belongsToCorpus(type, name, objects.columnText(2))) continue;
    throw Error(ErrorKind::NotACorpus,
                "The file \"" + path + "\" is not a corpus of this program: besides the corpus " +
                    "tables it holds the " + std::string(type) + " \"" + std::string(name) + "\".");
  }
}

}  // namespace quillory

namespace quillory {
namespace {

struct Column {
  std::string name;
  std::string declaration;  // the declared type and the constraints that table_xinfo shows
};

// Lists the columns in table order, such as id with "INTEGER PRIMARY KEY". A table that does not
// exist gives an empty list.
std::vector<Column> columnsOf(sqlite3* db, const std::string& table) {
  std::vector<Column> columns;
  Statement info(db,
                 "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM "
                 "pragma_table_xinfo(?1)");
  info.bind(1, table);
  while (info.step()) {
    std::string declaration(info.columnText(1));
    if (info.columnInt64(2) != 0) declaration += " NOT NULL";
    if (!info.isNull(3)) declaration += " DEFAULT " + std::string(info.columnText(3));
    if (info.columnInt64(4) != 0) declaration += " PRIMARY KEY";
    if (info.columnInt64(5) != 0) declaration += " (hidden)";
    columns.push_back({std::string(info.columnText(0)), declaration});
  }
  return columns;
}

// The statement with every run of white space as one space and ASCII letters in lower case, as
// SQLite reads it.
std::string comparable(std::string_view sql) {
  // A space is held back until a further character follows, which drops white space at both ends:
  // " CREATE  TABLE\n t " becomes "create table t".
  std::string out;
  bool space = false;
  for (const char c : sql) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

void compareTable(sqlite3* db, sqlite3* reference, const std::string& table,
                  std::vector<std::string>& deviations) {
  Statement created(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
  created.bind(1, table);
  // Stops after one sentence; otherwise every column of the missing table would be reported as
  // well.
  if (!created.step()) {
    deviations.push_back("The file holds no table " + table + ".");
    return;
  }
  const std::string sql(created.columnText(0));
  const std::vector<Column> actual = columnsOf(db, table);
  const std::vector<Column> wanted = columnsOf(reference, table);
  // Counts what was found earlier, so that deviations of the encoding or the other table do not
  // suppress the comparison of statements below.
  const std::size_t before = deviations.size();
  // Columns are matched by position, so one missing in the middle shifts the rest. Without txt,
  // texte yields three sentences: columns 3 and 4 have other names, and anz_types is lacking at
  // the end.
  for (std::size_t i = 0; i < std::max(actual.size(), wanted.size()); ++i) {
    const std::string place = "The column " + std::to_string(i + 1) + " of the table " + table;
    if (i >= actual.size()) {
      deviations.push_back("The table " + table + " lacks the column " + wanted[i].name + " " +
                           wanted[i].declaration + ".");
    } else if (i >= wanted.size()) {
      deviations.push_back("The table " + table + " has a column " + actual[i].name +
                           " that a corpus does not have.");
    } else if (actual[i].name != wanted[i].name) {
      deviations.push_back(place + " is " + actual[i].name + " where a corpus has " +
                           wanted[i].name + ".");
    } else if (actual[i].declaration != wanted[i].declaration) {
      deviations.push_back(place + ", " + actual[i].name + ", is declared \"" +
                           actual[i].declaration + "\" where a corpus declares it \"" +
                           wanted[i].declaration + "\".");
    }
  }
  // Any name but texte is held against kCreateWortliste, so a further table would need its own
  // case here.
  const char* statement = table == "texte" ? kCreateTexte : kCreateWortliste;
  // Reached with matching columns, this finds what columnsOf does not show, such as UNIQUE, CHECK
  // or COLLATE.
  if (deviations.size() == before && comparable(sql) != comparable(statement)) {
    deviations.push_back("The table " + table + " was created by \"" + sql +
                         "\" where a corpus is created by \"" + statement + "\".");
  }
}

}  // namespace

std::vector<std::string> schemaDeviations(sqlite3* db) {
  std::vector<std::string> deviations;
  {
    Statement encoding(db, "PRAGMA encoding");
    if (encoding.step() && encoding.columnText(0) != "UTF-8") {
      deviations.push_back("The file keeps its text in " + std::string(encoding.columnText(0)) +
                           " where a corpus keeps it in UTF-8.");
    }
  }
  // The same SQLite library describes both sides, so the expected columns follow from the two
  // create statements and need no second list to keep in step.
  Database reference(":memory:");
  for (const char* create : {kCreateTexte, kCreateWortliste}) reference.exec(create);
  compareTable(db, reference.handle(), "texte", deviations);
  compareTable(db, reference.handle(), "wortliste", deviations);
  return deviations;
}

}  // namespace quillory
