/*
 * Turns the content of a segment into its sections, written in a fixed order through one
 * SegmentWriter. The id stream and the postings come from a TokenSections object, so the same
 * sequence serves tokens held in memory and tokens kept elsewhere. For tokens in memory, the ids
 * are sorted by counting into one array of positions grouped by form, and PostingsWriter encodes
 * the groups one after the other. The size and checksum returned at the end go into the manifest
 * entry.
 */
#include "corpus/index/SegmentContent.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/index/Postings.h"

namespace quillory {
namespace {

void writePlace(SegmentWriter& writer, const SegmentPlace& place) {
  writer.beginSection(SectionKind::kPlace, Layer::kWordForm);
  for (const std::uint64_t number : {place.firstToken, place.tokens, place.firstForm[0],
                                     place.newForms[0], place.firstForm[1], place.newForms[1]})
    writer.putNumber(number);
  writer.endSection();
}

void writeTexts(SegmentWriter& writer, const std::vector<TextRun>& texts) {
  writer.beginSection(SectionKind::kTexts, Layer::kWordForm);
  writer.putNumber(texts.size());
  for (const TextRun& run : texts) {
    writer.putNumber(static_cast<std::uint64_t>(run.text));
    writer.putNumber(run.first);
    writer.putNumber(run.tokens);
  }
  writer.endSection();
  // The rows have a section of their own, with the same count and order as the runs above, so that
  // entry i of both belongs to the same run.
  writer.beginSection(SectionKind::kRunRows, Layer::kWordForm);
  writer.putNumber(texts.size());
  for (const TextRun& run : texts) {
    writer.putNumber(static_cast<std::uint64_t>(run.firstRow));
    writer.putNumber(static_cast<std::uint64_t>(run.lastRow));
  }
  writer.endSection();
}

void writeLexicon(SegmentWriter& writer, Layer layer, const LayerLexicon& lexicon) {
  writer.beginSection(SectionKind::kLexicon, layer);
  writer.putNumber(lexicon.forms.size());
  writer.putNumber(lexicon.hasNull ? 1 : 0);
  writer.putArray(lexicon.counts.data(), lexicon.counts.size());
  std::uint64_t end = 0;
  // Running ends of the forms' bytes: "ab" and "c" give 2 and 3. A form begins where the one
  // before it ends, the first at 0.
  for (const std::string& form : lexicon.forms) writer.putNumber(end += form.size());
  for (const std::string& form : lexicon.forms) writer.put(form);
  writer.endSection();
}

void writeOlderForms(SegmentWriter& writer, Layer layer, const OlderForms& older) {
  writer.beginSection(SectionKind::kOlderForms, layer);
  writer.putNumber(older.ids.size());
  // The 8-byte counts come before the 4-byte ids: after an odd number of ids they would no longer
  // lie at a multiple of 8.
  writer.putArray(older.counts.data(), older.counts.size());
  writer.putArray(older.ids.data(), older.ids.size());
  writer.endSection();
}

void writeIds(SegmentWriter& writer, SectionKind kind, Layer layer,
              const std::vector<std::uint32_t>& ids) {
  writer.beginSection(kind, layer);
  writer.putNumber(ids.size());
  writer.putArray(ids.data(), ids.size());
  writer.endSection();
}

// The token sections of a segment whose every token is in memory: the positions of every word
// form its tokens have (Postings.h), the older forms in the order of their ids, then the new ones.
class TokensInMemory : public TokenSections {
 public:
  explicit TokensInMemory(const SegmentContent& content) : content_(content) {}
  std::int64_t steps() const override {
    // Rounded down, because PostingsWriter reports only after a full kFormsPerStep forms: 10000
    // forms give 2 steps, at 4096 and 8192. The id stream reports none.
    const std::size_t forms = content_.olderForms[0].ids.size() + content_.newForms[0].forms.size();
    return static_cast<std::int64_t>(forms / PostingsWriter::kFormsPerStep);
  }
  void writeIdStream(SegmentWriter& writer, Progress*) override {
    writeIds(writer, SectionKind::kIdStream, Layer::kWordForm, content_.ids);
  }
  void writePostings(SegmentWriter& writer, Progress* progress) override;

 private:
  // Only a reference, so the content must outlive this object.
  const SegmentContent& content_;
};

void TokensInMemory::writePostings(SegmentWriter& writer, Progress* progress) {
  const OlderForms& older = content_.olderForms[0];
  const LayerLexicon& fresh = content_.newForms[0];
  const std::size_t forms = older.ids.size() + fresh.forms.size();
  const std::uint64_t firstNew = content_.place.firstForm[0];
  // The place of a form in the section. With older ids 3 and 7 and firstNew 10, id 7 gets place 1
  // and id 12 place 4. The search relies on older.ids being sorted and holding the id; for an
  // absent id it would give another form's place.
  const auto placeOf = [&](std::uint32_t id) -> std::size_t {
    if (id >= firstNew) return older.ids.size() + (id - firstNew);
    return static_cast<std::size_t>(std::lower_bound(older.ids.begin(), older.ids.end(), id) -
                                    older.ids.begin());
  };
  // Each count is put one place further on, so that the running sum leaves in starts[i] where form
  // i begins: counts 2, 1, 3 become 0, 2, 3, 6.
  std::vector<std::uint64_t> starts(forms + 1, 0);
  for (std::size_t i = 0; i < older.ids.size(); ++i)
    starts[i + 1] = static_cast<std::uint64_t>(older.counts[i]);
  for (std::size_t i = 0; i < fresh.forms.size(); ++i)
    starts[older.ids.size() + i + 1] = static_cast<std::uint64_t>(fresh.counts[i]);
  for (std::size_t i = 0; i < forms; ++i) starts[i + 1] += starts[i];
  // A separate write cursor for each form; starts must stay unchanged, as it delimits the spans
  // handed to postings below.
  std::vector<std::uint64_t> next(starts.begin(), starts.end() - 1);
  std::vector<std::uint32_t> positions(content_.ids.size());
  const auto firstToken = static_cast<std::uint32_t>(content_.place.firstToken);
  // Tokens are taken in increasing order, which leaves each form's positions sorted and distinct,
  // as encodePositions requires. The counts must match the ids exactly, or one form's positions
  // would run into the next form's range.
  for (std::uint32_t token = 0; token < content_.ids.size(); ++token)
    positions[next[placeOf(content_.ids[token])]++] = firstToken + token;
  PostingsWriter postings(writer, forms, progress);
  for (std::size_t place = 0; place < forms; ++place)
    postings.add(std::span(positions.data() + starts[place], starts[place + 1] - starts[place]));
  postings.finish();
}

}  // namespace

// The number of forms is written before any of them, so add must be called exactly that many
// times, also for a form without positions.
PostingsWriter::PostingsWriter(SegmentWriter& writer, std::size_t forms, Progress* progress)
    : writer_(writer), progress_(progress) {
  writer_.beginSection(SectionKind::kPostings, Layer::kWordForm);
  writer_.putNumber(forms);
  writer_.putNumber(kRoaringFromCount);
  ends_.reserve(forms);
}

void PostingsWriter::add(std::span<const std::uint32_t> positions) {
  bytes_.clear();
  encodePositions(positions, kRoaringFromCount, bytes_);
  writer_.put(bytes_);
  // Ends count from the first form's bytes, not from the section's start: encodings of 5 and 3
  // bytes give 5 and 8.
  ends_.push_back(end_ += bytes_.size());
  if (ends_.size() % kFormsPerStep == 0 && progress_) {
    throwIfStopRequested(progress_, "The corpus index");
    progress_->step();
  }
}

void PostingsWriter::finish() {
  // The table follows the forms because their encoded lengths are known only once they are
  // written; only the ends are kept in memory until then.
  writer_.putArray(ends_.data(), ends_.size());
  writer_.endSection();
}

SegmentEntry writeSegment(const std::filesystem::path& folder, const SegmentContent& content,
                          Progress* progress) {
  TokensInMemory tokens(content);
  return writeSegment(folder, content, tokens, progress);
}

SegmentEntry writeSegment(const std::filesystem::path& folder, const SegmentContent& content,
                          TokenSections& tokens, Progress* progress) {
  // Resets the progress on each way out, also when a stop or a failed write throws.
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};
  // One more than the token sections report at most, so that the maximum is not reached while
  // later sections are still being written.
  if (progress) progress->setMaximum(tokens.steps() + 1);
  SegmentEntry segment{newSegmentName(folder)};
  try {
    // The writer lives inside the try block: an exception before finish destroys it uncommitted,
    // and no segment file appears.
    SegmentWriter writer(folder / segment.name);
    writePlace(writer, content.place);
    writeTexts(writer, content.texts);
    writeLexicon(writer, Layer::kWordForm, content.newForms[0]);
    writeOlderForms(writer, Layer::kWordForm, content.olderForms[0]);
    tokens.writeIdStream(writer, progress);
    tokens.writePostings(writer, progress);
    writeLexicon(writer, Layer::kLowerCase, content.newForms[1]);
    writeOlderForms(writer, Layer::kLowerCase, content.olderForms[1]);
    writeIds(writer, SectionKind::kLayerMap, Layer::kLowerCase, content.lowerCaseOf);
    std::tie(segment.size, segment.checksum) = writer.finish();
  } catch (const std::bad_alloc&) {
    throw memoryExhaustedError("The corpus index");
  }
  return segment;
}

}  // namespace quillory
