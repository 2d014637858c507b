#include "corpus/index/SegmentContent.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/Error.h"
#include "base/MemoryLimit.h"
#include "corpus/index/Postings.h"

namespace quillory {
namespace {

constexpr std::size_t kFormsPerStep = 4096;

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
  for (const std::string& form : lexicon.forms) writer.putNumber(end += form.size());
  for (const std::string& form : lexicon.forms) writer.put(form);
  writer.endSection();
}

void writeOlderForms(SegmentWriter& writer, Layer layer, const OlderForms& older) {
  writer.beginSection(SectionKind::kOlderForms, layer);
  writer.putNumber(older.ids.size());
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

// The positions of every word form the segment's tokens have (Postings.h): the older forms in the
// order of their ids, then the new ones.
void writePostings(SegmentWriter& writer, const SegmentContent& content, Progress* progress) {
  const OlderForms& older = content.olderForms[0];
  const LayerLexicon& fresh = content.newForms[0];
  const std::size_t forms = older.ids.size() + fresh.forms.size();
  const std::uint64_t firstNew = content.place.firstForm[0];
  const auto placeOf = [&](std::uint32_t id) -> std::size_t {
    if (id >= firstNew) return older.ids.size() + (id - firstNew);
    return static_cast<std::size_t>(std::lower_bound(older.ids.begin(), older.ids.end(), id) -
                                    older.ids.begin());
  };
  std::vector<std::uint64_t> starts(forms + 1, 0);
  for (std::size_t i = 0; i < older.ids.size(); ++i)
    starts[i + 1] = static_cast<std::uint64_t>(older.counts[i]);
  for (std::size_t i = 0; i < fresh.forms.size(); ++i)
    starts[older.ids.size() + i + 1] = static_cast<std::uint64_t>(fresh.counts[i]);
  for (std::size_t i = 0; i < forms; ++i) starts[i + 1] += starts[i];
  std::vector<std::uint64_t> next(starts.begin(), starts.end() - 1);
  std::vector<std::uint32_t> positions(content.ids.size());
  const auto firstToken = static_cast<std::uint32_t>(content.place.firstToken);
  for (std::uint32_t token = 0; token < content.ids.size(); ++token)
    positions[next[placeOf(content.ids[token])]++] = firstToken + token;
  writer.beginSection(SectionKind::kPostings, Layer::kWordForm);
  writer.putNumber(forms);
  writer.putNumber(kRoaringFromCount);
  std::vector<std::uint64_t> ends;
  ends.reserve(forms);
  std::string bytes;
  std::uint64_t end = 0;
  for (std::size_t place = 0; place < forms; ++place) {
    bytes.clear();
    encodePositions(std::span(positions.data() + starts[place], starts[place + 1] - starts[place]),
                    kRoaringFromCount, bytes);
    writer.put(bytes);
    ends.push_back(end += bytes.size());
    if ((place + 1) % kFormsPerStep == 0 && progress) {
      throwIfStopRequested(progress, "The corpus index");
      progress->step();
    }
  }
  writer.putArray(ends.data(), ends.size());
  writer.endSection();
}

}  // namespace

SegmentContent firstSegmentOf(IndexContent&& content) {
  SegmentContent segment;
  segment.place.tokens = content.ids.size();
  segment.place.newForms[0] = content.wordForms.forms.size();
  segment.place.newForms[1] = content.lowerCase.forms.size();
  segment.texts = std::move(content.texts);
  segment.newForms[0] = std::move(content.wordForms);
  segment.newForms[1] = std::move(content.lowerCase);
  segment.ids = std::move(content.ids);
  segment.lowerCaseOf = std::move(content.lowerCaseOf);
  return segment;
}

SegmentEntry writeSegment(const std::filesystem::path& folder, const SegmentContent& content,
                          Progress* progress) {
  struct ResetOnExit {
    Progress* progress;
    ~ResetOnExit() {
      if (progress) progress->reset();
    }
  } resetOnExit{progress};
  const std::size_t forms = content.olderForms[0].ids.size() + content.newForms[0].forms.size();
  if (progress) progress->setMaximum(static_cast<std::int64_t>(forms / kFormsPerStep + 1));
  SegmentEntry segment{newSegmentName(folder)};
  try {
    SegmentWriter writer(folder / segment.name);
    writePlace(writer, content.place);
    writeTexts(writer, content.texts);
    writeLexicon(writer, Layer::kWordForm, content.newForms[0]);
    writeOlderForms(writer, Layer::kWordForm, content.olderForms[0]);
    writeIds(writer, SectionKind::kIdStream, Layer::kWordForm, content.ids);
    writePostings(writer, content, progress);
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
