// The text of a DOCX document: the paragraphs that stand directly in the document body.
//
// A paragraph's text is the text of its runs, in order, also of the runs inside hyperlinks, smart
// tags and tracked insertions: w:t gives its text, w:tab a tab, w:br and w:cr a line feed,
// w:noBreakHyphen a hyphen-minus. Tables, headers, footers, footnotes, comments, deleted text,
// field codes and text boxes (drawings and other objects inside runs) give nothing. Paragraphs
// are joined with one LF between neighbours; an empty paragraph gives an empty line.
//
// Failures are thrown as quillory::Error naming the source: not a ZIP package, no main document
// part, a part larger than maxPartBytes once inflated, XML that is not well formed. The XML parser
// neither loads a DTD, nor fetches anything from the network, nor expands entities of the DTD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillory {

// Bound on the inflated size of each part read from the package.
inline constexpr std::size_t kMaxDocxPartBytes = std::size_t{256} << 20;

// `package` holds the bytes of the DOCX file; `sourceName` is used in messages only.
std::string docxText(std::string_view package, const std::string& sourceName,
                     std::size_t maxPartBytes = kMaxDocxPartBytes);

}  // namespace quillory
