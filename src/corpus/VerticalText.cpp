/*
 * Writes a corpus as vertical text: each text becomes an opening tag with its id and path, one
 * escaped token per line, and a closing tag. A first pass over the token table notes which row
 * ranges belong to which text; the export then walks the texts by id alongside those sorted ranges
 * and fetches the tokens range by range. Output gathers the pieces and passes them to the sink in
 * large blocks.
 */
#include "corpus/VerticalText.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/Error.h"
#include "corpus/Database.h"

namespace quillory {
namespace {

// Consecutive token rows (in id order) of one text.
struct TokenRun {
  std::int64_t textId;
  // Both ends belong to the run. Ids may be missing in between, but no row of another text lies
  // there.
  std::int64_t firstRow;
  std::int64_t lastRow;
};

[[noreturn]] void stopped() { throw Error(ErrorKind::Stopped, "The export was stopped."); }

// One read of the token table's two integer columns: where each text's rows lie, ordered by text
// and, within a text, by row.
std::vector<TokenRun> tokenRuns(sqlite3* corpus, const Progress* progress) {
  std::vector<TokenRun> runs;
  Statement rows(corpus, "SELECT id, txt_id FROM wortliste ORDER BY id");
  for (std::uint32_t read = 1; rows.step(); ++read) {
    if (read % (1 << 20) == 0 && progress && progress->stopRequested()) stopped();
    const std::int64_t row = rows.columnInt64(0);
    const std::int64_t textId = rows.columnInt64(1);
    if (!runs.empty() && runs.back().textId == textId)
      runs.back().lastRow = row;
    else
      runs.push_back({textId, row, row});
  }
  // Rows 1-3 of text 2, 4-5 of text 1 and 6 of text 2 give three runs, sorted to 4-5, 1-3, 6. The
  // sort must be stable to keep the runs of one text in row order.
  std::stable_sort(runs.begin(), runs.end(),
                   [](const TokenRun& a, const TokenRun& b) { return a.textId < b.textId; });
  return runs;
}

// Resets the progress bar however the export ends.
class ProgressReset {
 public:
  explicit ProgressReset(Progress* progress) : progress_(progress) {}
  ~ProgressReset() {
    if (progress_) progress_->reset();
  }
  ProgressReset(const ProgressReset&) = delete;
  ProgressReset& operator=(const ProgressReset&) = delete;

 private:
  Progress* progress_;
};

// Collects small pieces into large ones for the sink.
class Output {
 public:
  // The extra room lets a piece of up to 4096 bytes cross kSize without a reallocation before the
  // flush.
  explicit Output(VerticalTextSink& sink) : sink_(sink) { buffer_.reserve(kSize + 4096); }
  void append(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kSize) flush();
  }
  void appendEscaped(std::string_view text) {
    // Most text needs no copy this way; the set must name the same characters as the switch in
    // escapeVerticalText.
    if (text.find_first_of("&<>\"\n\r") == std::string_view::npos)
      append(text);
    else
      append(escapeVerticalText(text));
  }
  void flush() {
    sink_.write(buffer_);
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kSize = 1 << 20;
  VerticalTextSink& sink_;
  std::string buffer_;
};

}  // namespace

// Line breaks are replaced too, since each token has to stay on one line. Working byte by byte
// suits UTF-8, whose multi-byte characters contain no ASCII bytes.
std::string escapeVerticalText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + 16);
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\n':
        escaped += "&#10;";
        break;
      case '\r':
        escaped += "&#13;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void writeVerticalText(sqlite3* corpus, VerticalTextSink& sink, Progress* progress) {
  const std::vector<TokenRun> runs = tokenRuns(corpus, progress);
  Statement texts(corpus, "SELECT id, pfad FROM texte ORDER BY id");
  Statement tokens(corpus, "SELECT wort FROM wortliste WHERE id BETWEEN ?1 AND ?2 ORDER BY id");
  if (progress) {
    Statement count(corpus, "SELECT count(*) FROM texte");
    count.step();
    progress->setMaximum(count.columnInt64(0));
  }
  const ProgressReset resetAtTheEnd(progress);
  Output out(sink);
  auto run = runs.begin();
  while (texts.step()) {
    if (progress && progress->stopRequested()) stopped();
    const std::int64_t textId = texts.columnInt64(0);
    out.append("<text id=\"");
    out.append(std::to_string(textId));
    out.append("\" path=\"");
    out.appendEscaped(texts.columnText(1));
    out.append("\">\n");
    while (run != runs.end() && run->textId < textId) ++run;  // rows of no text
    // Texts and runs both ascend by text id, so run moves forward only. A text without tokens
    // still gets its two tags.
    for (; run != runs.end() && run->textId == textId; ++run) {
      tokens.bind(1, run->firstRow);
      tokens.bind(2, run->lastRow);
      while (tokens.step()) {
        out.appendEscaped(tokens.columnText(0));
        out.append("\n");
      }
      // SQLite takes new bindings for the next run only after a reset.
      tokens.reset();
    }
    out.append("</text>\n");
    if (progress) progress->step();
  }
  // Output does not flush on destruction, so the remainder below kSize would be lost without this
  // call.
  out.flush();
}

}  // namespace quillory
