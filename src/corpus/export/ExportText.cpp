#include "corpus/export/ExportText.h"

#include <cstdio>

#include "base/EscapedPath.h"
#include "base/WhiteSpace.h"

namespace quillory {
namespace {

std::string fixed4(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

std::string joinedByTabs(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (&field != &fields.front()) line += '\t';
    line += field;
  }
  return line;
}

// What the one pass over a text of ASCII does with each byte.
enum class AsciiKind : unsigned char { kKept, kWhiteSpace, kControl, kOther };

struct AsciiKinds {
  AsciiKind of[256] = {};
  constexpr AsciiKinds() {
    for (unsigned byte = 0; byte < 256; ++byte) {
      if (byte >= 0x80)
        of[byte] = AsciiKind::kOther;
      else if ((byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x20))
        of[byte] = AsciiKind::kWhiteSpace;
      else if (byte < 0x20 || byte == 0x7F)
        of[byte] = AsciiKind::kControl;
    }
  }
};
constexpr AsciiKinds kAsciiKinds;

// Appends the export text of a text of ASCII only (every byte below 0x80), made in one pass as
// collapsing its white space and escaping its controls make it; false, out as it was, for any
// other text.
bool appendAsciiExportText(std::string_view text, std::string& out) {
  static const char kDigits[] = "0123456789ABCDEF";
  const std::size_t begin = out.size();
  out.resize(begin + 4 * text.size());  // a control takes four bytes, "\xHH"
  char* const first = out.data() + begin;
  char* to = first;
  bool spaceDue = false;  // a run of white space after something written
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const AsciiKind kind = kAsciiKinds.of[byte];
    if (kind == AsciiKind::kWhiteSpace) {
      spaceDue = to != first;
      continue;
    }
    if (spaceDue) *to++ = ' ';
    spaceDue = false;
    if (kind == AsciiKind::kKept) {
      *to++ = c;
    } else if (kind == AsciiKind::kControl) {
      *to++ = '\\';
      *to++ = 'x';
      *to++ = kDigits[byte >> 4];
      *to++ = kDigits[byte & 0xF];
    } else {
      out.resize(begin);
      return false;
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return true;
}

}  // namespace

std::string freqExportLine(const FreqEntry& entry) {
  return escapedPath(entry.form) + "\t" + std::to_string(entry.freq);
}

void appendConcExportText(const ConcLine& line, const std::string& markL, const std::string& markR,
                          std::string& out) {
  // The three texts of a line lie one after the other: without marks they need no joining.
  thread_local std::string joined;
  std::string_view text = line.text();
  if (!markL.empty() || !markR.empty()) {
    joined.clear();
    joined.append(line.links()).append(markL).append(line.treffer()).append(markR);
    text = joined.append(line.rechts());
  }
  if (!appendAsciiExportText(text, out)) out += textWithEscapedControls(collapseWhiteSpace(text));
}

std::string concExportText(const ConcLine& line, const std::string& markL,
                           const std::string& markR) {
  std::string text;
  appendConcExportText(line, markL, markR, text);
  return text;
}

std::string concExportLine(const ConcLine& line, const std::string& markL,
                           const std::string& markR) {
  return concExportText(line, markL, markR).append("\t").append(escapedPath(line.pfad()));
}

const std::vector<std::string>& collocateColumns() {
  static const std::vector<std::string> columns{"form", "O",   "O_L", "O_R", "f_c",     "E",
                                                "MI",   "MI3", "T",   "z",   "logDice", "LL"};
  return columns;
}

std::vector<std::string> collocateFields(const Collocate& collocate) {
  const CollocateMeasures& m = collocate.measures;
  return {escapedPath(collocate.form),
          std::to_string(collocate.observed),
          std::to_string(collocate.observedLeft),
          std::to_string(collocate.observedRight),
          std::to_string(collocate.frequency),
          fixed4(m.expected),
          fixed4(m.mi),
          fixed4(m.mi3),
          fixed4(m.t),
          fixed4(m.z),
          fixed4(m.logDice),
          m.logLikelihood ? fixed4(*m.logLikelihood) : std::string("-")};
}

std::string collocateExportLine(const Collocate& collocate) {
  return joinedByTabs(collocateFields(collocate));
}

std::string collocateExportHeader() { return joinedByTabs(collocateColumns()); }

std::string ngramExportLine(const Ngram& ngram) {
  return escapedPath(ngram.form) + '\t' + std::to_string(ngram.frequency) + '\t' +
         std::to_string(ngram.range);
}

}  // namespace quillory
