#include "corpus/index/FirstSegmentBuild.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/index/FormNumbering.h"
#include "corpus/index/IndexBuild.h"
#include "corpus/index/IndexLocation.h"
#include "corpus/index/ScratchFile.h"
#include "corpus/index/SegmentContent.h"
#include "corpus/store/Database.h"
#include "corpus/store/TokenRowScan.h"

namespace quillory {
namespace {

constexpr const char* kTheIndex = "The corpus index";
constexpr std::size_t kIdsPerChunk = 64 * 1024;
// The buffers of the temporary files: those of the two halves' numbers while the rows are read,
// then a chunk read back and its ids.
constexpr std::uint64_t kBufferBytes = 2 * kIdsPerChunk * sizeof(std::uint32_t);
constexpr std::uint64_t kTokensPerStep = std::uint64_t{1} << 22;
// Charged for each distinct form beside its bytes (twice: as met and in the lexicon): its entry in
// the hash of the forms met, its numbers, counts and place in the lexicons of both layers.
constexpr std::uint64_t kBytesPerForm = 192;
constexpr std::uint64_t kChargeAtLeast = std::uint64_t{1} << 20;
constexpr std::size_t kMostPairsPerBlock = 8192;
constexpr std::size_t kFewestPairsPerBlock = 64;

// Numbers appended to a temporary file through a buffer, and read back in order.
class NumberSpill {
 public:
  explicit NumberSpill(const std::filesystem::path& folder) : file_(folder) {
    buffer_.reserve(kIdsPerChunk);
  }
  void append(std::uint32_t value) {
    buffer_.push_back(value);
    if (buffer_.size() == kIdsPerChunk) flush();
  }
  void flush() {
    file_.append(buffer_.data(), buffer_.size() * sizeof(std::uint32_t));
    buffer_.clear();
  }
  // After flush(): calls use with the numbers in order, a chunk of them at a time.
  template <typename Use>
  void forEachChunk(std::vector<std::uint32_t>& chunk, Use&& use) const {
    const std::uint64_t count = file_.size() / sizeof(std::uint32_t);
    chunk.resize(kIdsPerChunk);
    for (std::uint64_t at = 0; at < count; at += kIdsPerChunk) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kIdsPerChunk, count - at));
      file_.read(at * sizeof(std::uint32_t), chunk.data(), n * sizeof(std::uint32_t));
      use(std::span<const std::uint32_t>(chunk.data(), n));
    }
  }

 private:
  ScratchFile file_;
  std::vector<std::uint32_t> buffer_;
};

// The token rows of one half of the corpus (or all of it), in id order: the forms met with their
// counts and the runs of the texts in memory, the number of each token's form in a file.
struct HalfRows {
  explicit HalfRows(const std::filesystem::path& folder) : ids(folder) {}

  FormIds forms;
  std::vector<std::uint64_t> counts;  // by number in forms
  std::vector<TextRun> texts;         // token numbers of the half
  NumberSpill ids;
  std::uint64_t tokens = 0;
  std::uint64_t uncharged = 0;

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
          text ? numberOf(std::string_view(text,
                                           static_cast<std::size_t>(sqlite3_column_bytes(rows, 0))))
               : nullNumber();
      ++counts[id];
      ids.append(id);
      const std::int64_t row = sqlite3_column_int64(rows, 2);
      if (texts.empty() || texts.back().text != textId)
        texts.push_back({textId, tokens, 0, row, row});
      ++texts.back().tokens;
      texts.back().lastRow = row;
      if (++tokens > UINT32_MAX) throwTooManyTokens();
      if (++inBatch == TokenRowBatch::kRows) {
        steps.batchRead(reporting);
        inBatch = 0;
      }
    }
    if (rc != SQLITE_DONE) throw DatabaseError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    ids.flush();
    chargeMet();
  }

  std::uint32_t numberOf(std::string_view form) {
    const std::size_t known = forms.size();
    const std::uint32_t id = forms.idOf(form);
    if (forms.size() > known) met(form.size());
    return id;
  }
  std::uint32_t nullNumber() {
    const std::size_t known = forms.size();
    const std::uint32_t id = forms.nullId();
    if (forms.size() > known) met(0);
    return id;
  }
  void met(std::size_t bytes) {
    counts.push_back(0);
    uncharged += kBytesPerForm + 2 * bytes;
    if (uncharged >= kChargeAtLeast) chargeMet();
  }
  void chargeMet() {
    chargeAnalysisMemory(uncharged);
    uncharged = 0;
  }
  // Frees the forms met and their counts.
  void forget() {
    forms = FormIds();
    counts = std::vector<std::uint64_t>();
  }

  [[noreturn]] static void throwTooManyTokens() {
    throw Error("The corpus has too many tokens to index (4,294,967,295 at most).");
  }
};

}  // namespace

struct FirstSegmentBuild::Rows {
  CorpusState state;
  std::filesystem::path folder;
  std::uint64_t workingBytes = 0;
  SegmentContent content;  // all but the ids
  std::vector<std::unique_ptr<HalfRows>> halves;
  std::vector<std::vector<std::uint32_t>> formIdOf;  // by half, the word-form id of each number

  // Joins the halves and numbers the forms of both layers by their bytes.
  void order();
};

void FirstSegmentBuild::Rows::order() {
  HalfRows& all = *halves[0];
  std::vector<std::uint32_t> laterNumbers;  // the number in all of each of the later half's
  if (halves.size() == 2) {
    HalfRows& later = *halves[1];
    laterNumbers.resize(later.forms.size());
    for (std::uint32_t id = 0; id < later.forms.size(); ++id) {
      const std::string* form = later.forms.form(id);
      laterNumbers[id] = form ? all.numberOf(*form) : all.nullNumber();
      all.counts[laterNumbers[id]] += later.counts[id];
    }
    all.chargeMet();
    if (all.tokens + later.tokens > UINT32_MAX) HalfRows::throwTooManyTokens();
    for (TextRun run : later.texts) {
      run.first += all.tokens;
      if (!all.texts.empty() && all.texts.back().text == run.text) {
        all.texts.back().tokens += run.tokens;
        all.texts.back().lastRow = run.lastRow;  // a run keeps only the row ids of its ends
      } else {
        all.texts.push_back(run);
      }
    }
    all.tokens += later.tokens;
    later.forget();
  }
  SegmentPlace& place = content.place;
  place.tokens = all.tokens;
  LayerLexicon& wordForms = content.newForms[0];
  formIdOf.push_back(orderForms(
      all.forms.size(), [&all](std::uint32_t id) { return all.forms.form(id); }, wordForms));
  for (std::uint32_t id = 0; id < all.counts.size(); ++id)
    wordForms.counts[formIdOf[0][id]] = static_cast<std::int64_t>(all.counts[id]);
  all.forget();
  if (halves.size() == 2) {
    for (std::uint32_t& number : laterNumbers) number = formIdOf[0][number];
    formIdOf.push_back(std::move(laterNumbers));
  }
  content.texts = std::move(all.texts);
  deriveLowerCase(wordForms, content.newForms[1], content.lowerCaseOf);
  place.newForms[0] = wordForms.forms.size();
  place.newForms[1] = content.newForms[1].forms.size();
}

FirstSegmentBuild::FirstSegmentBuild(sqlite3* db, Progress* progress, std::uint64_t workingBytes)
    : rows_(std::make_unique<Rows>()) {
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};
  Rows& rows = *rows_;
  rows.workingBytes = workingBytes;
  try {
    TokenRowScan scan(db, "wort, txt_id, id", progress);
    const std::optional<CorpusState> state = readCorpusState(db);
    if (!state) refuseWalMode();
    rows.state = *state;
    chargeAnalysisMemory(kBufferBytes);
    rows.folder = writableIndexFolder(sqlite3_db_filename(db, "main"));
    const auto largest = static_cast<std::uint64_t>(std::max<std::int64_t>(scan.largestRowId(), 0));
    if (progress)
      progress->setMaximum(static_cast<std::int64_t>(largest / TokenRowBatch::kRows + 1));
    const auto readInto = [&scan](HalfRows& into) {
      return [&scan, &into](sqlite3* connection, sqlite3_stmt* statement, bool reporting) {
        into.read(connection, statement, scan.steps(), reporting);
      };
    };
    rows.halves.push_back(std::make_unique<HalfRows>(rows.folder));
    if (scan.splits()) {
      rows.halves.push_back(std::make_unique<HalfRows>(rows.folder));
      scan.readInHalves(readInto(*rows.halves[0]), readInto(*rows.halves[1]));
    } else {
      scan.readAll(readInto(*rows.halves[0]));
    }
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(kTheIndex);
  }
  try {
    rows.order();
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(kTheIndex);
  }
}

FirstSegmentBuild::~FirstSegmentBuild() = default;

const CorpusState& FirstSegmentBuild::state() const { return rows_->state; }
const std::filesystem::path& FirstSegmentBuild::folder() const { return rows_->folder; }

namespace {

// The id stream and the postings of a first segment, from the numbers of the halves' files: the
// forms in groups of consecutive ids whose positions fit into the budget, the first group's
// gathered while the id stream is written, the others' written to a file then and read back a
// group at a time.
class StreamedTokens : public TokenSections {
 public:
  StreamedTokens(const SegmentContent& content,
                 const std::vector<std::unique_ptr<HalfRows>>& halves,
                 const std::vector<std::vector<std::uint32_t>>& formIdOf, std::uint64_t budget,
                 const std::filesystem::path& folder);
  std::int64_t steps() const override {
    return static_cast<std::int64_t>(tokens_ / kTokensPerStep +
                                     counts_.size() / PostingsWriter::kFormsPerStep);
  }
  void writeIdStream(SegmentWriter& writer, Progress* progress) override;
  void writePostings(SegmentWriter& writer, Progress* progress) override;

 private:
  struct Pair {
    std::uint32_t form;
    std::uint32_t position;
  };
  struct Block {
    std::uint64_t offset;
    std::size_t pairs;
  };
  void spill(std::uint32_t group, Pair pair) {
    std::vector<Pair>& buffer = buffers_[group];
    buffer.push_back(pair);
    if (buffer.size() == pairsPerBlock_) flush(group);
  }
  void flush(std::uint32_t group);
  void readGroup(std::uint32_t group, Progress* progress);

  const std::vector<std::int64_t>& counts_;
  const std::vector<std::unique_ptr<HalfRows>>& halves_;
  const std::vector<std::vector<std::uint32_t>>& formIdOf_;
  std::uint64_t tokens_;
  std::vector<std::uint32_t> groupFirst_;  // the first form of each group, then the number of forms
  std::vector<std::uint32_t> start_;       // by form: where its positions begin in its group
  std::vector<std::uint32_t> next_;        // by form: where its next position goes
  std::vector<std::uint32_t> groupOf_;     // by form, when there are groups after the first
  std::vector<std::uint32_t> positions_;   // of the group at hand
  std::optional<ChargedMemory> charged_;
  std::optional<ScratchFile> pairs_;
  std::size_t pairsPerBlock_ = 0;
  std::vector<std::vector<Pair>> buffers_;  // by group
  std::vector<std::vector<Block>> blocks_;  // by group
};

StreamedTokens::StreamedTokens(const SegmentContent& content,
                               const std::vector<std::unique_ptr<HalfRows>>& halves,
                               const std::vector<std::vector<std::uint32_t>>& formIdOf,
                               std::uint64_t budget, const std::filesystem::path& folder)
    : counts_(content.newForms[0].counts),
      halves_(halves),
      formIdOf_(formIdOf),
      tokens_(content.place.tokens) {
  const std::size_t forms = counts_.size();
  start_.resize(forms);
  std::uint64_t inGroup = 0;
  std::uint64_t largest = 0;
  for (std::uint32_t form = 0; form < forms; ++form) {
    const auto count = static_cast<std::uint64_t>(counts_[form]);
    if (form == 0 || (inGroup > 0 && inGroup + count > budget)) {
      groupFirst_.push_back(form);
      inGroup = 0;
    }
    start_[form] = static_cast<std::uint32_t>(inGroup);
    inGroup += count;
    largest = std::max(largest, inGroup);
  }
  groupFirst_.push_back(static_cast<std::uint32_t>(forms));
  next_ = start_;
  const std::size_t groups = groupFirst_.size() - 1;
  if (groups > 1) {
    groupOf_.resize(forms);
    for (std::uint32_t group = 0; group < groups; ++group)
      std::fill(groupOf_.begin() + groupFirst_[group], groupOf_.begin() + groupFirst_[group + 1],
                group);
    pairsPerBlock_ =
        std::clamp<std::size_t>(budget / (2 * groups), kFewestPairsPerBlock, kMostPairsPerBlock);
    pairs_.emplace(folder);
    buffers_.resize(groups);
    blocks_.resize(groups);
  }
  charged_.emplace(largest * sizeof(std::uint32_t) + groups * pairsPerBlock_ * sizeof(Pair));
  positions_.resize(largest);
}

void StreamedTokens::flush(std::uint32_t group) {
  std::vector<Pair>& buffer = buffers_[group];
  if (buffer.empty()) return;
  blocks_[group].push_back({pairs_->size(), buffer.size()});
  pairs_->append(buffer.data(), buffer.size() * sizeof(Pair));
  buffer.clear();
}

void StreamedTokens::writeIdStream(SegmentWriter& writer, Progress* progress) {
  writer.beginSection(SectionKind::kIdStream, Layer::kWordForm);
  writer.putNumber(tokens_);
  std::vector<std::uint32_t> chunk;
  std::vector<std::uint32_t> ids(kIdsPerChunk);
  std::uint64_t token = 0;
  std::uint64_t nextStep = kTokensPerStep;
  for (std::size_t half = 0; half < halves_.size(); ++half) {
    const std::vector<std::uint32_t>& formId = formIdOf_[half];
    halves_[half]->ids.forEachChunk(chunk, [&](std::span<const std::uint32_t> numbers) {
      for (std::size_t i = 0; i < numbers.size(); ++i) ids[i] = formId[numbers[i]];
      if (groupOf_.empty()) {
        for (std::size_t i = 0; i < numbers.size(); ++i, ++token)
          positions_[next_[ids[i]]++] = static_cast<std::uint32_t>(token);
      } else {
        for (std::size_t i = 0; i < numbers.size(); ++i, ++token) {
          const std::uint32_t group = groupOf_[ids[i]];
          if (group == 0)
            positions_[next_[ids[i]]++] = static_cast<std::uint32_t>(token);
          else
            spill(group, {ids[i], static_cast<std::uint32_t>(token)});
        }
      }
      writer.putArray(ids.data(), numbers.size());
      while (token >= nextStep) {
        throwIfStopRequested(progress, kTheIndex);
        if (progress) progress->step();
        nextStep += kTokensPerStep;
      }
    });
  }
  for (std::uint32_t group = 1; group < buffers_.size(); ++group) flush(group);
  writer.endSection();
}

void StreamedTokens::readGroup(std::uint32_t group, Progress* progress) {
  std::vector<Pair> block(pairsPerBlock_);
  for (const Block& stored : blocks_[group]) {
    throwIfStopRequested(progress, kTheIndex);
    pairs_->read(stored.offset, block.data(), stored.pairs * sizeof(Pair));
    for (std::size_t i = 0; i < stored.pairs; ++i)
      positions_[next_[block[i].form]++] = block[i].position;
  }
  blocks_[group].clear();
}

void StreamedTokens::writePostings(SegmentWriter& writer, Progress* progress) {
  PostingsWriter postings(writer, counts_.size(), progress);
  for (std::uint32_t group = 0; group + 1 < groupFirst_.size(); ++group) {
    if (group > 0) readGroup(group, progress);
    for (std::uint32_t form = groupFirst_[group]; form < groupFirst_[group + 1]; ++form)
      postings.add(std::span<const std::uint32_t>(positions_.data() + start_[form],
                                                  static_cast<std::size_t>(counts_[form])));
  }
  postings.finish();
}

}  // namespace

SegmentEntry FirstSegmentBuild::write(Progress* progress) {
  Rows& rows = *rows_;
  try {
    const std::uint64_t budget = std::max<std::uint64_t>(
        std::min(rows.workingBytes, availableAnalysisMemory() / 2) / sizeof(std::uint32_t), 1);
    StreamedTokens tokens(rows.content, rows.halves, rows.formIdOf, budget, rows.folder);
    return writeSegment(rows.folder, rows.content, tokens, progress);
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError(kTheIndex);
  }
}

}  // namespace quillory
