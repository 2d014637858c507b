// VerticalText: a corpus written as vertical text (VRT), the input format of corpus servers.
//
// Every text, in the order of its id, becomes
//
//   <text id="ID" path="PATH">
//   token
//   ...
//   </text>
//
// with its stored token rows one per line in the order of their ids (the text order). In the
// path and in every token, & < > and " are written as &amp; &lt; &gt; &quot;, and a line break of
// the path as &#10; or &#13;, so that every element and every token keeps a line of its own.
// UTF-8 as stored, "\n" after every line. A text without tokens is an empty element; token rows
// that belong to no text are left out.
//
// The output is streamed: memory does not grow with the number of tokens (only with the number
// of runs of consecutive token rows of one text, which the store writes as one run per text).
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "corpus/Progress.h"

namespace quillory {

// Receives the vertical text in pieces, in order.
class VerticalTextSink {
 public:
  virtual ~VerticalTextSink() = default;
  virtual void write(std::string_view piece) = 0;  // may throw; writing then stops
};

// `text` with & < > " and line breaks written as character references.
std::string escapeVerticalText(std::string_view text);

// Writes every text of the open corpus connection `corpus` to `sink`. Reports one unit per text
// to `progress` (may be null) and throws Error with ErrorKind::Stopped between texts when it
// asks to stop. Throws DatabaseError when reading fails and passes on what the sink throws;
// `sink` may then hold part of the output. Only reads the corpus.
void writeVerticalText(sqlite3* corpus, VerticalTextSink& sink, Progress* progress = nullptr);

}  // namespace quillory
