// Where the hits of a concordance search may begin and end.
#pragma once

namespace quillory {

// The values are those that older versions passed as the concordance's ganzWort.
enum class HitBounds {
  kAnywhere = 0,
  kWholeWords = 1,   // at word boundaries (\b)
  kWholeTokens = 2,  // at the edges of tokens as the tokeniser cuts them (tokenBounds)
};

}  // namespace quillory
