#include "corpus/index/IndexContent.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/store/Database.h"
#include "corpus/store/LowerCase.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

constexpr const char* kTheIndex = "The corpus index";

struct FormHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view form) const {
    return std::hash<std::string_view>{}(form);
  }
};

// The distinct forms met so far, each with an id in the order first met; the NULL form too.
class FormIds {
 public:
  std::uint32_t idOf(std::string_view form) {
    if (const auto found = ids_.find(form); found != ids_.end()) return found->second;
    TokenRowRules::checkForm(form);  // once for each distinct form
    const std::uint32_t id = next();
    const auto inserted = ids_.emplace(std::string(form), id).first;
    forms_.push_back(&inserted->first);
    return id;
  }
  std::uint32_t nullId() {
    if (!nullId_) {
      nullId_ = next();
      forms_.push_back(nullptr);
    }
    return *nullId_;
  }
  std::size_t size() const { return forms_.size(); }
  // Null for the NULL form.
  const std::string* form(std::uint32_t id) const { return forms_[id]; }

 private:
  std::uint32_t next() const {
    if (forms_.size() >= UINT32_MAX) throw Error("The corpus has too many word forms to index.");
    return static_cast<std::uint32_t>(forms_.size());
  }
  std::unordered_map<std::string, std::uint32_t, FormHash, std::equal_to<>> ids_;
  std::vector<const std::string*> forms_;
  std::optional<std::uint32_t> nullId_;
};

// The token rows of one half of the corpus (or all of it), in id order.
struct RowsRead {
  FormIds forms;
  std::vector<std::uint32_t> ids;
  std::vector<TextRun> texts;

  void read(sqlite3* db, sqlite3_stmt* rows, ReadSteps& steps, bool reporting) {
    TokenRowRules rules(db);
    steps.stopIfAsked();
    std::size_t inBatch = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
      const std::int64_t textId = sqlite3_column_int64(rows, 1);
      rules.checkText(textId);
      const std::uint32_t id =
          text ? forms.idOf(std::string_view(
                     text, static_cast<std::size_t>(sqlite3_column_bytes(rows, 0))))
               : forms.nullId();
      addToken(id, textId, sqlite3_column_int64(rows, 2));
      if (++inBatch == TokenRowBatch::kRows) {
        steps.batchRead(reporting);
        inBatch = 0;
      }
    }
    if (rc != SQLITE_DONE) throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
  }

  void addToken(std::uint32_t id, std::int64_t text, std::int64_t row) {
    if (ids.size() >= UINT32_MAX)
      throw Error("The corpus has too many tokens to index (4,294,967,295 at most).");
    if (texts.empty() || texts.back().text != text)
      texts.push_back({text, ids.size(), 0, row, row});
    ++texts.back().tokens;
    texts.back().lastRow = row;
    ids.push_back(id);
  }

  // Appends the rows of the later half.
  void absorb(const RowsRead& later) {
    std::vector<std::uint32_t> globalId(later.forms.size());
    for (std::uint32_t id = 0; id < later.forms.size(); ++id) {
      const std::string* form = later.forms.form(id);
      globalId[id] = form ? forms.idOf(*form) : forms.nullId();
    }
    for (const TextRun& run : later.texts) {
      for (std::uint64_t i = run.first; i < run.first + run.tokens; ++i)
        addToken(globalId[later.ids[i]], run.text, run.firstRow);
      texts.back().lastRow = run.lastRow;  // a run keeps only the row ids of its ends
    }
  }
};

// Orders the forms of a layer (NULL first, then by bytes) and counts their tokens; returns the
// new id of each old one. formOf gives the bytes of an old id, null for the NULL form.
std::vector<std::uint32_t> orderForms(
    std::size_t count, const std::function<const std::string*(std::uint32_t)>& formOf,
    LayerLexicon& lexicon) {
  std::vector<std::uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    const std::string* left = formOf(a);
    const std::string* right = formOf(b);
    if (!left || !right) return !left && right;
    return *left < *right;
  });
  std::vector<std::uint32_t> newId(count);
  lexicon.forms.clear();
  lexicon.forms.reserve(count);
  lexicon.hasNull = count > 0 && !formOf(order[0]);
  for (std::uint32_t i = 0; i < count; ++i) {
    newId[order[i]] = i;
    const std::string* form = formOf(order[i]);
    lexicon.forms.push_back(form ? *form : std::string());
  }
  lexicon.counts.assign(count, 0);
  return newId;
}

void finish(RowsRead& rows, IndexContent& content) {
  const FormIds& forms = rows.forms;
  const std::vector<std::uint32_t> newId = orderForms(
      forms.size(), [&](std::uint32_t id) { return forms.form(id); }, content.wordForms);
  content.ids = std::move(rows.ids);
  for (std::uint32_t& id : content.ids) {
    id = newId[id];
    ++content.wordForms.counts[id];
  }
  content.texts = std::move(rows.texts);

  // The lower-case layer: each word form's lower case, its own form once per distinct value.
  const LayerLexicon& wordForms = content.wordForms;
  std::unordered_map<std::string, std::uint32_t, FormHash, std::equal_to<>> classIds;
  std::vector<const std::string*> classForms;
  std::vector<std::uint32_t> classOf(wordForms.forms.size());
  std::string lowered;
  for (std::uint32_t id = 0; id < wordForms.forms.size(); ++id) {
    if (id == 0 && wordForms.hasNull) {
      classOf[id] = static_cast<std::uint32_t>(classForms.size());
      classForms.push_back(nullptr);
      continue;
    }
    lowerCase(wordForms.forms[id], lowered);
    auto [place, added] = classIds.emplace(lowered, static_cast<std::uint32_t>(classForms.size()));
    if (added) classForms.push_back(&place->first);
    classOf[id] = place->second;
  }
  const std::vector<std::uint32_t> classId = orderForms(
      classForms.size(), [&](std::uint32_t id) { return classForms[id]; }, content.lowerCase);
  content.lowerCaseOf.resize(classOf.size());
  for (std::uint32_t id = 0; id < classOf.size(); ++id) {
    content.lowerCaseOf[id] = classId[classOf[id]];
    content.lowerCase.counts[content.lowerCaseOf[id]] += wordForms.counts[id];
  }
}

}  // namespace

IndexContent readIndexContent(sqlite3* db, Progress* progress) {
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};
  IndexContent content;
  try {
    TokenRowScan scan(db, "wort, txt_id, id", progress);
    content.state = readCorpusState(db);
    const auto rows = static_cast<std::uint64_t>(std::max<std::int64_t>(scan.largestRowId(), 0));
    chargeAnalysisMemory(rows * kIndexBytesPerRow);
    if (progress) progress->setMaximum(static_cast<std::int64_t>(rows / TokenRowBatch::kRows + 1));
    RowsRead all;
    const auto readInto = [&scan](RowsRead& into) {
      return [&scan, &into](sqlite3* connection, sqlite3_stmt* statement, bool reporting) {
        into.read(connection, statement, scan.steps(), reporting);
      };
    };
    all.ids.reserve(rows);
    if (scan.splits()) {
      RowsRead later;
      later.ids.reserve(rows - rows / 2);
      scan.readInHalves(readInto(all), readInto(later));
      all.absorb(later);
    } else {
      scan.readAll(readInto(all));
    }
    finish(all, content);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(kTheIndex);
  }
  return content;
}

}  // namespace quillory
