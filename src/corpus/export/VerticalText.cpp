#include "corpus/export/VerticalText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Error.h"
#include "base/EscapedPath.h"
#include "base/Utf8.h"
#include "corpus/store/Database.h"

namespace quillory {
namespace {

// Consecutive token rows (in id order) of one text.
struct TokenRun {
  std::int64_t textId;
  std::int64_t firstRow;
  std::int64_t lastRow;
};

constexpr const char* kTheExport = "The export";

// One read of the token table's two integer columns: where each text's rows lie, ordered by text
// and, within a text, by row.
std::vector<TokenRun> tokenRuns(sqlite3* corpus, const Progress* progress) {
  std::vector<TokenRun> runs;
  Statement rows(corpus, "SELECT id, txt_id FROM wortliste ORDER BY id");
  for (std::uint32_t read = 1; rows.step(); ++read) {
    if (read % (1 << 20) == 0) throwIfStopRequested(progress, kTheExport);
    const std::int64_t row = rows.columnInt64(0);
    const std::int64_t textId = rows.columnInt64(1);
    if (!runs.empty() && runs.back().textId == textId)
      runs.back().lastRow = row;
    else
      runs.push_back({textId, row, row});
  }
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

// Whether `text` is written as it is: printable ASCII without markup characters or backslashes.
bool isWrittenAsItIs(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\\';
  });
}

// `text` as the file holds it: the escapes of escapedPath, then markup as character references.
std::string writtenForm(std::string_view text) {
  const std::string escaped = escapedPath(text);
  std::string written;
  written.reserve(escaped.size() + 16);
  for (const char c : escaped) {
    switch (c) {
      case '&':
        written += "&amp;";
        break;
      case '<':
        written += "&lt;";
        break;
      case '>':
        written += "&gt;";
        break;
      case '"':
        written += "&quot;";
        break;
      default:
        written += c;
    }
  }
  return written;
}

// The length of the longest start of `written` (made by writtenForm) that is at most `limit`
// bytes long and ends between two of its characters, references or escapes.
std::size_t cutLength(std::string_view written, std::size_t limit) {
  std::size_t end = 0;
  while (end < written.size()) {
    std::size_t next = end;
    if (written[end] == '&')
      next = written.find(';', end) + 1;
    else if (written[end] == '\\')
      next = end + (written[end + 1] == 'x' ? 4 : 2);
    else
      utf8::decode(written, next);
    if (next > limit) break;
    end = next;
  }
  return end;
}

// Collects small pieces into large ones for the sink.
class Output {
 public:
  explicit Output(VerticalTextSink& sink) : sink_(sink) { buffer_.reserve(kSize + 4096); }
  void append(std::string_view text) {
    buffer_ += text;
    if (buffer_.size() >= kSize) flush();
  }
  // Appends the written form of `text`, cut to at most `limit` bytes; false when it was cut.
  bool appendWritten(std::string_view text, std::size_t limit) {
    if (text.size() <= limit && isWrittenAsItIs(text)) {
      append(text);
      return true;
    }
    const std::string written = writtenForm(text);
    if (written.size() <= limit) {
      append(written);
      return true;
    }
    append(std::string_view(written).substr(0, cutLength(written, limit)));
    return false;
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

std::vector<VerticalTextNote> writeVerticalText(sqlite3* corpus, VerticalTextSink& sink,
                                                Progress* progress) {
  const std::vector<TokenRun> runs = tokenRuns(corpus, progress);
  Statement texts(corpus, "SELECT id, pfad FROM texte ORDER BY id");
  Statement tokens(corpus, "SELECT wort FROM wortliste WHERE id BETWEEN ?1 AND ?2 ORDER BY id");
  if (progress) {
    Statement count(corpus, "SELECT count(*) FROM texte");
    count.step();
    progress->setMaximum(count.columnInt64(0));
  }
  const ProgressReset resetAtTheEnd(progress);
  std::vector<VerticalTextNote> notes;
  Output out(sink);
  auto run = runs.begin();
  while (texts.step()) {
    throwIfStopRequested(progress, kTheExport);
    VerticalTextNote note;
    note.textId = texts.columnInt64(0);
    const std::string start = "<text id=\"" + std::to_string(note.textId) + "\" path=\"";
    static constexpr std::string_view kEnd = "\">";
    out.append(start);
    note.pathCut =
        !out.appendWritten(texts.columnText(1), kMaxVerticalTextLine - start.size() - kEnd.size());
    out.append(kEnd);
    out.append("\n");
    bool hasTokens = false;
    if (run != runs.end() && run->textId < note.textId) {
      throwCorpusDamaged("The token rows " + std::to_string(run->firstRow) + " to " +
                         std::to_string(run->lastRow) + " name the text " +
                         std::to_string(run->textId) + ", which does not exist.");
    }
    for (; run != runs.end() && run->textId == note.textId; ++run) {
      tokens.bind(1, run->firstRow);
      tokens.bind(2, run->lastRow);
      while (tokens.step()) {
        hasTokens = true;
        if (!out.appendWritten(tokens.columnText(0), kMaxVerticalTextLine)) ++note.tokensCut;
        out.append("\n");
      }
      tokens.reset();
    }
    out.append("</text>\n");
    note.withoutTokens = !hasTokens;
    if (note.withoutTokens || note.pathCut || note.tokensCut > 0) {
      note.path = escapedPath(texts.columnText(1));
      notes.push_back(std::move(note));
    }
    if (progress) progress->step();
  }
  if (run != runs.end()) {
    throwCorpusDamaged("The token rows " + std::to_string(run->firstRow) + " to " +
                       std::to_string(run->lastRow) + " name the text " +
                       std::to_string(run->textId) + ", which does not exist.");
  }
  out.flush();
  return notes;
}

}  // namespace quillory
