// The ODT reader: the body of an OpenDocument text file as Markdown-like plain text.
//
// Paragraphs are trimmed and wrapped after about 80 characters of words; indented paragraphs
// become quotations ("> "), paragraphs in a fixed-pitch font code lines (four spaces, neighbours
// form one block), the "Title" paragraph gets a row of "=" beneath it, list items get "* " or their
// number, spans in a fixed-pitch font stand between backticks, links become [text](address), notes
// become " [^citation]" and are gathered after a "--------" line at the end. Comments vanish;
// sections, tables and indexes at body level give nothing. Any other inline element is written as
// the marker " {prefix:name} " without its content (see removeElementMarkers).
//
// Emphasis and heading levels are deliberately not marked: an underscore or asterisk glued to a
// word would change the word counts of the corpus. Headings therefore read as ordinary paragraphs.
//
// Elements and attributes are found by their qualified names as written ("text:p",
// "style:name"), whatever namespace the prefixes are bound to. Only "styles.xml" and
// "content.xml" of the package are read.
//
// Failures are thrown as quillory::Error naming the source, the message beginning
// "Cannot read ODT file "<name>": ": not a ZIP package; no "styles.xml" or "content.xml"; a part
// that is not well-formed XML or inflates beyond the bound; a part without
// "office:font-face-decls"; "content.xml" without "office:body" or "office:text"; a note without
// citation text or without a body or with an empty body; a list with a child that is not an
// element, an item without child nodes, or an item that begins with text; more than kMaxOdtSpaces
// spaces asked for by "text:s" elements. Unknown style names are not an error.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textimport/ZipPackage.h"

namespace quillory {

// Bound on the inflated size of "styles.xml" and of "content.xml".
inline constexpr std::size_t kMaxOdtPartBytes = std::size_t{256} << 20;
// Bound on the spaces that the "text:s" elements of one document may ask for, all together.
inline constexpr std::size_t kMaxOdtSpaces = std::size_t{16} << 20;
// Words are wrapped onto a new line once the words of a line have more characters than this.
inline constexpr int kOdtWrapLimit = 80;

// What a text (character) style sets.
struct TextProps {
  bool italic = false;
  bool bold = false;
  bool fixed = false;  // the style's font is declared fixed-pitch

  // Emphasis is not marked in corpus texts: these keep `italic` and `bold` false whatever
  // "fo:font-style" and "fo:font-weight" value they are handed.
  void setItalic(std::string_view fontStyle);
  void setBold(std::string_view fontWeight);
  void setFixed(bool value) { fixed = value; }
};

// What a paragraph style sets.
struct ParagraphProps {
  int headingLevel = 0;
  bool code = false;      // the style's font is fixed-pitch: the paragraph is a code line
  bool title = false;     // the style is "Title"
  bool indented = false;  // the style has a left margin above 0.01: a quotation

  // Headings are not marked in corpus texts: this keeps `headingLevel` 0 whatever level it is
  // handed, so headings are wrapped like ordinary paragraphs.
  void setHeading(long level);
  void setCode(bool value) { code = value; }
  void setTitle(bool value) { title = value; }
  void setIndented(bool value) { indented = value; }
};

// What a list style sets.
struct ListProperties {
  bool ordered = false;  // the first level numbers its items
  void setOrdered(bool value) { ordered = value; }
};

// The emphasis mark put on both sides of a span's text: "***", "_", "**" or nothing.
std::string_view emphasisMark(const TextProps& props);

// The text of a heading of `level` (1 or more): underlined with "=" (level 1) or "-" (level 2),
// or after `level` "#" and a space.
std::string headingToString(const std::string& text, int level);

// The words of `text`, split at runs of white space, with one space after each; a new line (after
// `indent` spaces and, for a quotation, "> ") starts before a word once the characters of the words
// on the line exceed kOdtWrapLimit - indent. A quotation begins with "> ".
std::string wrapParagraph(std::string_view text, int indent, bool blockquote = false);

// The text split into lines at LF, without every blank line that stands between two lines
// beginning with four spaces; each kept line is preceded by LF.
std::string compressCodeBlocks(std::string_view text);

// The text without every "{" letters ":" letters-or-hyphens "}" group (letters a to z only).
std::string removeElementMarkers(std::string_view text);

class OpenDocumentTextFile {
 public:
  // Loads the package held in `packageBytes`; `sourceName` is used in messages only.
  OpenDocumentTextFile(std::string_view packageBytes, std::string sourceName,
                       std::size_t maxPartBytes = kMaxOdtPartBytes);
  // Reads and loads the file at `path`.
  explicit OpenDocumentTextFile(const std::string& path);

  // The document's text. Meant to be called once: notes are gathered anew on each call.
  std::string toString();

  const std::map<std::string, TextProps>& textStyles() const { return textStyles_; }
  const std::map<std::string, ParagraphProps>& paragraphStyles() const { return paragraphStyles_; }
  const std::map<std::string, ListProperties>& listStyles() const { return listStyles_; }
  const std::vector<std::string>& fixedFonts() const { return fixedFonts_; }

 private:
  void load(std::string_view packageBytes, std::size_t maxPartBytes);
  void processPart(const xmlDoc* document, const std::string& partName);
  void processFontDeclarations(const xmlNode* declarations);
  void processStyles(const std::vector<const xmlNode*>& styles);
  TextProps extractTextProperties(const xmlNode* style, TextProps start) const;
  ParagraphProps extractParagraphProperties(const xmlNode* style) const;
  void processListStyles(const std::vector<const xmlNode*>& listStyles);

  std::string textToString(const xmlNode* element);
  std::string spanToString(const xmlNode* span);
  std::string noteToString(const xmlNode* note);
  std::string spacesToString(const xmlNode* spaces);
  std::string paragraphToString(const xmlNode* paragraph, int indent);
  std::string listToString(const xmlNode* list);

  [[noreturn]] void fail(const std::string& reason) const;

  std::string sourceName_;
  std::map<std::string, TextProps> textStyles_;
  std::map<std::string, ParagraphProps> paragraphStyles_;
  std::map<std::string, ListProperties> listStyles_;
  std::vector<std::string> fixedFonts_;
  std::vector<std::pair<std::string, std::string>> footnotes_;
  bool hasTitle_ = false;
  std::size_t spacesLeft_ = kMaxOdtSpaces;
  XmlDocument content_;
};

}  // namespace quillory
