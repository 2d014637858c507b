// HtmlText: the plain text of an HTML document, roughly as a browser shows it.
//
// Invisible content is dropped (script, style, link, meta, frameset, frame, noframes and applet
// elements with everything inside them; comments; processing instructions). The tags iframe,
// embed, layer, object and param are dropped with their content kept in place, so that their text
// joins the text around it as one piece. Every other element, including title, noscript and the
// form controls, gives its text. Runs of white space (the 29 characters of base/WhiteSpace.h)
// become one space; elements of the newline set are set off by a line break, those of the
// double-newline set by a blank line; neighbouring text pieces are one space apart unless the later
// begins with one of , : ; . ! ? " ) or the earlier ends with "(" (a white space at the end of the
// earlier piece's raw text always gives the space).
//
// Nothing here fails on faulty markup: the parser repairs it. Only a failure of the parser itself
// (exhausted memory, a document over 2 GiB) throws quillory::Error. No state is kept between calls.
#pragma once

#include <libxml/HTMLparser.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace quillory {

struct StringViewHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};
using TagSet = std::unordered_set<std::string, StringViewHash, std::equal_to<>>;

// article aside br dd details div dt fieldset figcaption footer form header hr legend li main nav
// table tr
const TagSet& newlineTags();
// blockquote dl figure h1..h6 ol p pre title ul
const TagSet& doubleNewlineTags();

struct HtmlTextOptions {
  bool guessPunctSpace = true;  // no space before punctuation or after "("
  bool guessLayout = true;      // line breaks for the two tag sets
  const TagSet* newlineTags = &quillory::newlineTags();
  const TagSet* doubleNewlineTags = &quillory::doubleNewlineTags();
};

struct HtmlDocumentDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using HtmlDocument = std::unique_ptr<xmlDoc, HtmlDocumentDeleter>;

// Parses decoded text (UTF-8) with libxml2's HTML parser in recovery mode, without error output
// and without network access. The text is trimmed of white space and stripped of NUL characters
// first; a character set declared inside the document is not honoured. The document always has a
// root element (an empty text gives the document "<html/>"). Throws quillory::Error only when the
// parser itself fails.
HtmlDocument parse_html(std::string_view html);

// The text of a decoded HTML document (see above).
std::string extract_text(std::string_view html, const HtmlTextOptions& options = {});

// The text of a parsed tree from `node` down; the walk leaves out what the cleaning removes and
// does not change the tree. A null node, a comment or a processing instruction gives "".
std::string extract_text(const xmlNode* node, const HtmlTextOptions& options = {});

}  // namespace quillory
