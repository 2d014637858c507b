/*
 * Walks the schema table row by row and throws at the first object not on a short fixed list.
 */
#include "corpus/CorpusSchema.h"

#include <string_view>

#include "base/Error.h"
#include "corpus/Database.h"

namespace quillory {
namespace {

// A virtual table also has type "table"; only its SQL, starting "CREATE VIRTUAL TABLE", tells it
// apart.
bool isOrdinaryTable(std::string_view sql) {
  return sql.substr(0, std::string_view("CREATE TABLE ").size()) == "CREATE TABLE ";
}

// SQLite stores no SQL for an automatic index, so its name alone decides.
bool belongsToCorpus(std::string_view type, std::string_view name, std::string_view sql) {
  if (type == "table") return (name == "texte" || name == "wortliste") && isOrdinaryTable(sql);
  return type == "index" && name == "sqlite_autoindex_texte_1";
}

}  // namespace

void checkCorpusSchema(sqlite3* db, const std::string& path) {
  Statement objects(db, "SELECT type, name, sql FROM sqlite_master");
  while (objects.step()) {
    // Both views last only until the next step, so the message below copies them into strings.
    const std::string_view type = objects.columnText(0);
    const std::string_view name = objects.columnText(1);
    if (belongsToCorpus(type, name, objects.columnText(2))) continue;
    throw Error(ErrorKind::NotACorpus,
                "The file \"" + path + "\" is not a corpus of this program: besides the corpus " +
                    "tables it holds the " + std::string(type) + " \"" + std::string(name) + "\".");
  }
}

}  // namespace quillory
