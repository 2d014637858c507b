// VerticalText: a corpus written as vertical text (VRT), the input format of corpus servers.
//
// Every text, in the order of its id, becomes
//
//   <text id="ID" path="PATH">
//   token
//   ...
//   </text>
//
// with its stored token rows one per line in the order of their ids (the text order). The path
// and every token are written with the escapes of escapedPath (a line feed as \n, a tab as \t, a
// backslash as \\, any other control character and every byte that is no UTF-8 as \xHH), then
// & < > and " as &amp; &lt; &gt; &quot;. So every line is valid UTF-8 and every path and every
// token keeps to a line of its own, whatever the corpus file holds; tokens as the tokeniser makes
// them are written unchanged but for the four markup characters.
//
// No line is longer than kMaxVerticalTextLine bytes (its "\n" not counted), the longest line the
// corpus engines read: a longer token, or a path that would make a longer first line, is cut
// after the last whole character, reference or escape that fits. "\n" after every line. A text
// without tokens is an empty element.
//
// The output is streamed: memory does not grow with the number of tokens (only with the number
// of runs of consecutive token rows of one text, which the store writes as one run per text, and
// with the number of texts that need a note).
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "corpus/store/Progress.h"

namespace quillory {

inline constexpr std::size_t kMaxVerticalTextLine = 65534;

// Receives the vertical text in pieces, in order.
class VerticalTextSink {
 public:
  virtual ~VerticalTextSink() = default;
  virtual void write(std::string_view piece) = 0;  // may throw; writing then stops
};

// A text that an engine reading the vertical text does not get as it is stored.
struct VerticalTextNote {
  std::int64_t textId = 0;
  std::string path;            // the stored path whole, with the escapes of escapedPath
  bool withoutTokens = false;  // an empty element, which the engines leave out
  bool pathCut = false;        // the path was cut to keep its first line short enough
  std::size_t tokensCut = 0;   // how many of its tokens were cut to kMaxVerticalTextLine bytes

  bool operator==(const VerticalTextNote&) const = default;
};

// Writes every text of the open corpus connection `corpus` to `sink` and returns a note for each
// text without tokens or with something cut, in the order of the texts. Reports one unit per
// text to `progress` (may be null) and throws Error with ErrorKind::Stopped between texts when
// it asks to stop, and with ErrorKind::CorpusDamaged for token rows that belong to no text.
// Throws DatabaseError when reading fails and passes on what the sink throws;
// `sink` may then hold part of the output. Only reads the corpus.
std::vector<VerticalTextNote> writeVerticalText(sqlite3* corpus, VerticalTextSink& sink,
                                                Progress* progress = nullptr);

}  // namespace quillory
