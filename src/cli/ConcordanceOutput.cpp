// The printed lines of the commands that print concordance lines.
#include "cli/ConcordanceOutput.h"

#include <algorithm>
#include <cstdio>

#include "base/EscapedPath.h"
#include "base/OrderedPieces.h"
#include "corpus/export/ExportText.h"

namespace quillory::cli {

std::string jsonText(const nlohmann::ordered_json& value) {
  const std::string dumped =
      value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string line;
  line.reserve(dumped.size());
  const auto escape = [&line](unsigned value) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", value);
    line += escaped;
  };
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(dumped[i]);
    const auto next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0U;
    if (byte == 0x7F) {
      escape(byte);
    } else if (byte == 0xC2 && next >= 0x80 && next < 0xA0) {  // U+0080..U+009F
      escape(next);
      ++i;
    } else if (dumped.compare(i, 2, "\xEF\xBF") == 0 && i + 2 < dumped.size() &&
               (dumped[i + 2] == '\xBE' || dumped[i + 2] == '\xBF')) {  // U+FFFE, U+FFFF
      escape(dumped[i + 2] == '\xBE' ? 0xFFFEU : 0xFFFFU);
      i += 2;
    } else {
      line += dumped[i];
    }
  }
  return line;
}

namespace {

// The lines made on one thread at a time: enough that starting a thread costs little beside them.
constexpr std::size_t kLinesPerPiece = 8192;
// More threads than this hardly help: writing the output takes its share of the time.
constexpr unsigned kMostThreads = 4;

// Appends the printed lines to a piece; the lines of one text share their escaped path.
class PieceWriter {
 public:
  PieceWriter(std::string& piece, const std::string& markL, const std::string& markR, bool asJson)
      : piece_(piece), markL_(markL), markR_(markR), asJson_(asJson) {}

  void add(const ConcLine& line) {
    if (asJson_) {
      piece_ += jsonText({{"left", std::string(line.links())},
                          {"hit", std::string(line.treffer())},
                          {"right", std::string(line.rechts())},
                          {"path", std::string(line.pfad())},
                          {"text_id", line.txt_id()}});
    } else {
      if (!havePath_ || line.pfad() != path_) {
        path_ = line.pfad();
        escapedPath_ = escapedPath(path_);
        havePath_ = true;
      }
      appendConcExportText(line, markL_, markR_, piece_);
      piece_ += '\t';
      piece_ += escapedPath_;
    }
    piece_ += '\n';
  }

 private:
  std::string& piece_;
  const std::string& markL_;
  const std::string& markR_;
  const bool asJson_;
  bool havePath_ = false;
  std::string path_;  // of the last line
  std::string escapedPath_;
};

}  // namespace

void printConcordance(Output& out, const std::vector<ConcLine>& lines, const std::string& markL,
                      const std::string& markR, bool asJson) {
  const std::size_t pieces = (lines.size() + kLinesPerPiece - 1) / kLinesPerPiece;
  forEachPieceInOrder(
      pieces, std::min(usableProcessors(), kMostThreads),
      [&](std::size_t i, std::string& piece) {
        PieceWriter writer(piece, markL, markR, asJson);
        const std::size_t end = std::min(lines.size(), (i + 1) * kLinesPerPiece);
        for (std::size_t k = i * kLinesPerPiece; k < end; ++k) writer.add(lines[k]);
      },
      [&out](std::size_t, const std::string& piece) { out.lines(piece); });
}

}  // namespace quillory::cli
