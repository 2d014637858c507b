/*
 * Compares stored token rows with the tokens their texts give now, in one pass over wortliste in
 * id order. Each text's tokeniser advances beside its rows, so no list of rows is kept. A text
 * whose rows turn up again after another text's is compared anew by a query of its own, and texts
 * without rows come last. Findings are gathered apart, by row and by text, and reach the caller's
 * list only at the end, so a stop or a database error leaves that list as it was.
 */
#include "corpus/store/TokenRowCheck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "base/Error.h"
#include "base/EscapedPath.h"
#include "base/Utf8.h"
#include "corpus/store/Database.h"
#include "corpus/store/Tokeniser.h"

namespace quillory {
namespace {

constexpr std::int64_t kRowsBetweenStopQuestions = 4096;
constexpr std::size_t kLongestQuote = 60;  // bytes of a quoted form or path before it is cut

void stopIfAsked(const Progress* progress) {
  throwIfStopRequested(progress, "The check of the corpus");
}

// A form or path as a finding quotes it: escaped (EscapedPath.h), cut after kLongestQuote bytes.
std::string quote(std::string_view text) {
  std::string escaped = escapedPath(text);
  if (escaped.size() > kLongestQuote) {
    // Steps back over UTF-8 continuation bytes so that no character is split: with a three-byte
    // character at bytes 59 to 61, cut goes from 60 to 59 and the whole character is dropped.
    std::size_t cut = kLongestQuote;
    while (cut > 0 && (static_cast<unsigned char>(escaped[cut]) & 0xC0) == 0x80) --cut;
    escaped.resize(cut);
    escaped += "...";
  }
  return "\"" + escaped + "\"";
}

std::string rowName(std::int64_t id) { return "row " + std::to_string(id); }

// What a text row holds, and the sentences about its values.
struct TextRecord {
  std::string name;  // "the text 3 ("a.txt")"
  // Owns the bytes: the column's view ends with the reset in lookUp, and the matches need the text
  // until finish.
  std::string txt;
  std::int64_t tokens = 0;
  std::int64_t types = 0;
  std::vector<std::string> problems;
};

// The text of the given id, or nothing when there is none; query is kTextQuery.
constexpr const char* kTextQuery =
    "SELECT pfad, txt, anz_tokens, anz_types, typeof(pfad) = 'text' AND typeof(txt) = 'text' AND "
    "typeof(anz_tokens) = 'integer' AND typeof(anz_types) = 'integer' FROM texte WHERE id = ?1";

// Leaves query reset on either return, so that one statement serves every lookup; whatever is kept
// must be copied out before that. Wrong types and bad UTF-8 become findings, and the text is still
// compared.
std::optional<TextRecord> lookUp(Statement& query, std::int64_t id) {
  query.bind(1, id);
  if (!query.step()) {
    query.reset();
    return std::nullopt;
  }
  TextRecord text;
  const std::string_view pfad = query.columnText(0);
  text.name = "the text " + std::to_string(id) + " (" + quote(pfad) + ")";
  text.txt = std::string(query.columnText(1));
  text.tokens = query.columnInt64(2);
  text.types = query.columnInt64(3);
  if (query.columnInt64(4) == 0) {
    text.problems.push_back("The values of " + text.name +
                            " are not of the types a corpus writes (pfad and txt TEXT, anz_tokens "
                            "and anz_types INTEGER).");
  }
  if (const std::size_t bad = utf8::firstInvalid(text.txt); bad != std::string::npos) {
    text.problems.push_back("The content of " + text.name + " is not valid UTF-8 (at byte " +
                            std::to_string(bad) + ").");
  }
  query.reset();
  return text;
}

// The token rows of one text compared, one by one, with the tokens of its text by one rule.
class RuleMatch {
 public:
  RuleMatch(std::string_view text, TokenRule rule) : tokens_(text, rule) {}

  void row(std::int64_t id, std::string_view form) {
    // Only the first difference counts: after one missing row all later pairs would be shifted and
    // differ too.
    if (!difference_.empty()) return;
    std::string_view token;
    if (!tokens_.next(token)) {
      difference_ = rowName(id) + " holds " + quote(form) + " after the last token of the text";
    } else if (token != form) {
      difference_ = rowName(id) + " holds " + quote(form) + " where the text has " + quote(token);
    } else {
      ++matched_;
      // Keeps token, not the equal form: form points into the current SQLite row and ends with the
      // next step, while token lives as long as the text.
      types_.insert(token);
    }
  }

  // To be called once after the last row; a token still left means that rows are missing. With
  // tokens a, b, c and rows 1 and 2 for a and b, the difference names "c" after its last row 2.
  void end(std::optional<std::int64_t> lastRow) {
    std::string_view token;
    if (difference_.empty() && tokens_.next(token)) {
      difference_ = "the text has the token " + quote(token) + " after " +
                    (lastRow ? "its last " + rowName(*lastRow) : std::string("no row at all"));
    }
  }

  bool matches() const { return difference_.empty(); }
  std::int64_t matched() const { return matched_; }
  const std::string& difference() const { return difference_; }
  // Complete only when matches() holds after end(); otherwise it counts just the forms before the
  // difference.
  std::int64_t types() const { return static_cast<std::int64_t>(types_.size()); }

 private:
  Tokeniser tokens_;
  std::int64_t matched_ = 0;
  // Empty as long as rows and tokens agree, which is what matches() tests.
  std::string difference_;
  std::unordered_set<std::string_view> types_;
};

// A text and its token rows, handed over in the order of their ids.
class TextCheck {
 public:
  // Both matches view text_.txt, so a TextCheck has to stay where it was built: moving a short
  // string moves its bytes away from under the views.
  explicit TextCheck(TextRecord text)
      : text_(std::move(text)),
        current_(text_.txt, TokenRule::kCurrent),
        beforeMarks_(text_.txt, TokenRule::kBeforeMarks) {}

  // Feeds both rules, since which of them fits the whole text is known only after the last row.
  void row(std::int64_t id, std::string_view form) {
    current_.row(id, form);
    beforeMarks_.row(id, form);
    lastRow_ = id;
    ++rows_;
  }

  // The sentences about the text, its values first.
  std::vector<std::string> finish() {
    // Ends both rules before either is asked whether it matches, as missing rows show only here.
    // The findings are then moved out, so finish is called once.
    current_.end(lastRow_);
    beforeMarks_.end(lastRow_);
    std::vector<std::string> problems = std::move(text_.problems);
    const RuleMatch* match = current_.matches()       ? &current_
                             : beforeMarks_.matches() ? &beforeMarks_
                                                      : nullptr;
    if (!match) {
      // Quotes the rule that got further, as its difference lies nearest the damage: 3 rows
      // matched by the current rule against 40 by the other reports the other. A tie goes to the
      // current rule.
      const RuleMatch& closer =
          beforeMarks_.matched() > current_.matched() ? beforeMarks_ : current_;
      problems.push_back("The token rows of " + text_.name +
                         " do not match its tokens: " + closer.difference() + ".");
    } else if (match->types() != text_.types) {
      problems.push_back("The count of distinct forms of " + text_.name + " (anz_types) is " +
                         std::to_string(text_.types) + ", but its token rows hold " +
                         std::to_string(match->types()) + ".");
    }
    // Independent of the match, since rows_ goes on counting after a difference: a lost row can
    // give both a mismatch and a wrong count.
    if (text_.tokens != rows_) {
      problems.push_back("The token count of " + text_.name + " (anz_tokens) is " +
                         std::to_string(text_.tokens) + ", but it has " + std::to_string(rows_) +
                         " token rows.");
    }
    return problems;
  }

 private:
  TextRecord text_;  // before the matches, which hold views into its txt
  RuleMatch current_;
  RuleMatch beforeMarks_;
  std::optional<std::int64_t> lastRow_;
  std::int64_t rows_ = 0;
};

// Checks a text whose rows did not lie together, reading them by a query of their own.
std::vector<std::string> checkTextInPieces(sqlite3* db, Statement& textQuery, std::int64_t id,
                                           Progress* progress) {
  std::optional<TextRecord> text = lookUp(textQuery, id);
  if (!text) return {};
  TextCheck check(std::move(*text));
  Statement rows(db, "SELECT id, wort FROM wortliste WHERE txt_id = ?1 ORDER BY id");
  rows.bind(1, id);
  // Makes no progress step, because the text was counted when its first run ended.
  for (std::int64_t read = 1; rows.step(); ++read) {
    if (read % kRowsBetweenStopQuestions == 0) stopIfAsked(progress);
    check.row(rows.columnInt64(0), rows.columnText(1));
  }
  return check.finish();
}

}  // namespace

void checkTokenRows(sqlite3* db, std::vector<std::string>& problems, std::size_t most,
                    Progress* progress) {
  std::vector<std::string> rowProblems;
  // Ordered by text id, which gives the order of the findings at the end.
  std::map<std::int64_t, std::vector<std::string>> textProblems;
  const auto note = [most](std::vector<std::string>& list, std::string sentence) {
    if (list.size() < most) list.push_back(std::move(sentence));
  };
  const auto step = [progress] {
    if (progress) progress->step();
  };
  Statement textQuery(db, kTextQuery);
  Statement rows(db,
                 "SELECT id, wort, txt_id, typeof(wort) = 'text' AND typeof(txt_id) = 'integer' "
                 "AND lemma IS NULL AND pos IS NULL FROM wortliste ORDER BY id");

  // The rows in id order, a run of rows of one text at a time.
  std::unordered_set<std::int64_t> seen;    // texts whose rows have come
  std::unordered_set<std::int64_t> pieces;  // texts whose rows came in more than one run
  std::optional<TextCheck> current;         // the text of the run, when it exists
  bool inRun = false;
  std::int64_t runText = 0, runFirst = 0, lastRow = 0;
  // Closes a run in one of three ways: an existing text is finished and counted as one unit; a
  // later run of a text already seen is left to the second pass; rows 5 to 7 naming a missing text
  // 9 give one finding for the whole run.
  const auto endRun = [&] {
    if (!inRun) return;
    if (current) {
      std::vector<std::string> found = current->finish();
      if (!found.empty()) textProblems[runText] = std::move(found);
      current.reset();
      step();
      stopIfAsked(progress);
    } else if (pieces.count(runText) == 0) {
      note(rowProblems, "The token rows " + std::to_string(runFirst) + " to " +
                            std::to_string(lastRow) + " name the text " + std::to_string(runText) +
                            ", which does not exist.");
    }
    inRun = false;
  };
  stopIfAsked(progress);
  for (std::int64_t read = 1; rows.step(); ++read) {
    if (read % kRowsBetweenStopQuestions == 0) stopIfAsked(progress);
    const std::int64_t id = rows.columnInt64(0);
    const std::string_view form = rows.columnText(1);
    const std::int64_t text = rows.columnInt64(2);
    if (rows.columnInt64(3) == 0) {
      note(rowProblems, "The values of the token " + rowName(id) +
                            " are not of the types a corpus writes (wort TEXT, txt_id INTEGER, "
                            "lemma and pos NULL).");
    }
    if (!utf8::isValid(form)) {
      note(rowProblems,
           "The form of the token " + rowName(id) + " is not valid UTF-8: " + quote(form) + ".");
    }
    if (!inRun || text != runText) {
      // Comes before the run variables change, because endRun still reads the old text, first row
      // and last row.
      endRun();
      inRun = true;
      runText = text;
      runFirst = id;
      // A missing text never enters seen, so each of its runs is looked up and reported
      // separately.
      if (seen.count(text) != 0) {
        pieces.insert(text);
      } else if (std::optional<TextRecord> record = lookUp(textQuery, text)) {
        seen.insert(text);
        current.emplace(std::move(*record));
      }
    }
    if (current) current->row(id, form);
    lastRow = id;
  }
  // No further row follows to close the last run; with an empty wortliste this does nothing.
  endRun();

  std::vector<std::int64_t> inPieces(pieces.begin(), pieces.end());
  std::sort(inPieces.begin(), inPieces.end());
  for (const std::int64_t text : inPieces) {
    stopIfAsked(progress);
    // The first run saw only part of the rows: with rows 1 to 3 and 5 to 6 of one text around row
    // 4 of another, it ended at row 3 and found tokens missing that rows 5 and 6 hold.
    textProblems.erase(text);
    std::vector<std::string> found = checkTextInPieces(db, textQuery, text, progress);
    if (!found.empty()) textProblems[text] = std::move(found);
  }

  Statement texts(db, "SELECT id FROM texte ORDER BY id");
  while (texts.step()) {
    const std::int64_t text = texts.columnInt64(0);
    if (seen.count(text) != 0) continue;
    stopIfAsked(progress);
    if (std::optional<TextRecord> record = lookUp(textQuery, text)) {
      // Finished without any row: a text with no tokens and both counts 0 gives no finding, one
      // with tokens is reported as having no row at all.
      std::vector<std::string> found = TextCheck(std::move(*record)).finish();
      if (!found.empty()) textProblems[text] = std::move(found);
    }
    step();
  }

  // Row findings go first and may use up the limit, which also counts what problems held on entry.
  for (std::string& sentence : rowProblems) note(problems, std::move(sentence));
  for (auto& [text, found] : textProblems)
    for (std::string& sentence : found) note(problems, std::move(sentence));
}

}  // namespace quillory
