/*
 * Converts an OpenDocument text package to plain text with Markdown-like marks. The constructor
 * reads styles.xml and then content.xml, filling tables of fixed-pitch fonts and of text,
 * paragraph and list styles; toString then walks the blocks of the document body and looks their
 * styles up by name. Inline content goes through textToString, which calls itself for spans, links
 * and note bodies. Notes gathered on the way, a title already seen and the remaining allowance of
 * spaces are kept in members, so blocks have to be converted in document order. Broken structure
 * ends in fail, which throws.
 */
#include "textimport/OdtText.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/Error.h"
#include "base/Utf8.h"
#include "base/WhiteSpace.h"
#include "base/WholeNumber.h"
#include "textimport/TextFile.h"

namespace quillory {
namespace {

// Elements that textToString leaves out together with their content, without even a marker.
constexpr const char* kIgnoredTags[] = {"office:annotation"};
constexpr std::string_view kHeadingPrefix = "Heading_20_";
// paragraphToString writes this indent and compressCodeBlocks recognises code lines by it, so both
// must use the same one.
constexpr std::string_view kCodeIndent = "    ";

// The view borrows the tree's memory and is valid only as long as the tree is; a null string gives
// an empty view.
std::string_view view(const xmlChar* text) {
  return text == nullptr ? std::string_view() : reinterpret_cast<const char*>(text);
}

// Whether prefix:name (or name alone, without a prefix) is `qualified`, as written in the part.
bool sameQualifiedName(const xmlNs* ns, const xmlChar* name, std::string_view qualified) {
  const std::string_view local = view(name);
  if (ns == nullptr || ns->prefix == nullptr) return qualified == local;
  const std::string_view prefix = view(ns->prefix);
  // The length test comes first: it keeps the index of the colon in range and stops prefix and
  // local name from overlapping. For "text:p" the lengths are 4 + 1 + 1 = 6.
  return qualified.size() == prefix.size() + 1 + local.size() && qualified.starts_with(prefix) &&
         qualified[prefix.size()] == ':' && qualified.ends_with(local);
}

std::string qualifiedName(const xmlNode* node) {
  std::string name;
  if (node->ns != nullptr && node->ns->prefix != nullptr) {
    name = view(node->ns->prefix);
    name += ':';
  }
  name += view(node->name);
  return name;
}

bool isElement(const xmlNode* node, std::string_view qualified) {
  return node->type == XML_ELEMENT_NODE && sameQualifiedName(node->ns, node->name, qualified);
}

bool isText(const xmlNode* node) {
  return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
}

// The value of the attribute, empty when it is missing. Only its text counts: references to
// entities of a DTD are not expanded.
std::string attribute(const xmlNode* element, std::string_view qualified) {
  for (const xmlAttr* attr = element->properties; attr != nullptr; attr = attr->next) {
    if (!sameQualifiedName(attr->ns, attr->name, qualified)) continue;
    std::string value;
    for (const xmlNode* node = attr->children; node != nullptr; node = node->next) {
      if (isText(node)) value += view(node->content);
    }
    return value;
  }
  return {};
}

// The node after `node` in document order within the subtree of `root`, entering elements only.
const xmlNode* nextInSubtree(const xmlNode* node, const xmlNode* root) {
  // The root is let through whatever its type, since it may be the document itself. Entity
  // references are not entered: their children belong to the DTD, and climbing from there would
  // not lead back to this subtree.
  if ((node == root || node->type == XML_ELEMENT_NODE) && node->children != nullptr) {
    return node->children;
  }
  // Climbs until an ancestor has a next sibling. Stopping at the root keeps the walk away from the
  // root's own siblings, and parent links instead of recursion keep deep nesting off the stack.
  while (node != root) {
    if (node->next != nullptr) return node->next;
    node = node->parent;
  }
  return nullptr;
}

// The descendants of `root` (a document or an element) of that name, in document order.
std::vector<const xmlNode*> descendants(const xmlNode* root, std::string_view qualified,
                                        bool firstOnly = false) {
  std::vector<const xmlNode*> found;
  for (const xmlNode* node = nextInSubtree(root, root); node != nullptr;
       node = nextInSubtree(node, root)) {
    if (!isElement(node, qualified)) continue;
    found.push_back(node);
    if (firstOnly) break;
  }
  return found;
}

const xmlNode* firstDescendant(const xmlNode* root, std::string_view qualified) {
  const std::vector<const xmlNode*> found = descendants(root, qualified, true);
  return found.empty() ? nullptr : found.front();
}

// libxml2 lays out the first fields of a document and a node alike, so the tree walk can start at
// a document as long as it reads only those fields of it.
const xmlNode* asNode(const xmlDoc* document) { return reinterpret_cast<const xmlNode*>(document); }

// Counts code points, not bytes, so that an underline has one mark for each of them: "é" is two
// bytes but counts once.
std::size_t countCharacters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) utf8::decode(text, pos);
  return count;
}

// The text without its last `count` characters.
std::string_view dropLastCharacters(std::string_view text, std::size_t count) {
  std::size_t keep = text.size();
  for (; count > 0 && keep > 0; --count) {
    // Steps back one byte, then on over UTF-8 continuation bytes to the start of the character. A
    // count larger than the text leaves it empty.
    --keep;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  }
  return text.substr(0, keep);
}

// A decimal number such as "0.5", "-1", "2e1" or "inf", white space around it allowed.
std::optional<double> parseDecimal(std::string_view text) {
  text = trimWhiteSpace(text);
  // from_chars does not accept a leading plus, so it is taken off here; the second test then
  // refuses "+-1", which would otherwise be read as -1.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text, so "1.5x" is refused, as are an empty text and a value
  // out of range for a double.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The lines are views into text. There is always at least one: an empty text gives one empty line,
// and a newline at the end gives an empty last line.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

void TextProps::setItalic(std::string_view) {}
void TextProps::setBold(std::string_view) {}
void ParagraphProps::setHeading(long) {}

// The combined case has to be tested first, or text that is both italic and bold would get only
// one of the marks.
std::string_view emphasisMark(const TextProps& props) {
  if (props.italic && props.bold) return "***";
  if (props.italic) return "_";
  if (props.bold) return "**";
  return "";
}

// Levels 1 and 2 are underlined over the length of the text, so "Café" at level 1 gets "====";
// level 3 and deeper get leading marks, as in "### Café".
std::string headingToString(const std::string& text, int level) {
  if (level <= 2) {
    return text + "\n" + std::string(countCharacters(text), level == 1 ? '=' : '-');
  }
  return std::string(static_cast<std::size_t>(level), '#') + " " + text;
}

// Joins the words with single spaces and starts a new line only between words. The first line gets
// no indent, because listToString has already written the item's marker there; later lines are
// indented to stand under the text. Each word is followed by a space, the last one too, and a text
// without words gives an empty result, or just "> " for a quotation.
std::string wrapParagraph(std::string_view text, int indent, bool blockquote) {
  std::string out = blockquote ? "> " : "";
  const long long limit = kOdtWrapLimit - indent;
  long long counter = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t wordStart = pos;
    std::size_t next = pos;
    if (isWhiteSpace(utf8::decode(text, next))) {
      pos = next;
      continue;
    }
    std::size_t characters = 0;
    for (pos = wordStart; pos < text.size(); ++characters) {
      next = pos;
      if (isWhiteSpace(utf8::decode(text, next))) break;
      pos = next;
    }
    // The counter holds the characters of the words on the line, without spaces, and is tested
    // before the next word is added. A line therefore ends once it is already past the limit, and
    // no word is ever split.
    if (counter > limit) {
      out += '\n';
      out.append(static_cast<std::size_t>(std::max(indent, 0)), ' ');
      if (blockquote) out += "> ";
      counter = 0;
    }
    out.append(text.substr(wordStart, pos - wordStart));
    out += ' ';
    counter += static_cast<long long>(characters);
  }
  return out;
}

// Takes out a single blank line between two indented lines, so that code paragraphs, which
// toString separates by a blank line, form one block: "    a", "", "    b" becomes two adjacent
// lines. Neighbours are looked up in the input, so two blank lines in a row both stay. A newline
// is put before every line, the first included, so the result begins with one.
std::string compressCodeBlocks(std::string_view text) {
  const std::vector<std::string_view> lines = splitLines(text);
  std::string out;
  out.reserve(text.size() + 1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool blankBetweenCode = trimWhiteSpace(lines[i]).empty() && i > 0 &&
                                  i + 1 < lines.size() && lines[i - 1].starts_with(kCodeIndent) &&
                                  lines[i + 1].starts_with(kCodeIndent);
    if (blankBetweenCode) continue;
    out += '\n';
    out += lines[i];
  }
  return out;
}

// Removes markers of the shape textToString writes for elements it does not convert, such as
// "{text:line-break}": lower-case letters, a colon, then lower-case letters or hyphens. The spaces
// around a marker stay.
std::string removeElementMarkers(std::string_view text) {
  const auto isLetter = [](char c) { return c >= 'a' && c <= 'z'; };
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '{') {
      std::size_t end = pos + 1;
      while (end < text.size() && isLetter(text[end])) ++end;
      const bool hasPrefix = end > pos + 1;
      if (hasPrefix && end < text.size() && text[end] == ':') {
        const std::size_t nameStart = ++end;
        while (end < text.size() && (isLetter(text[end]) || text[end] == '-')) ++end;
        if (end > nameStart && end < text.size() && text[end] == '}') {
          pos = end + 1;
          continue;
        }
      }
    }
    // After a failed match only the brace is copied and the scan goes on right behind it, so in
    // "{{text:p}" the inner marker is still found and "{" remains.
    out += text[pos++];
  }
  return out;
}

OpenDocumentTextFile::OpenDocumentTextFile(std::string_view packageBytes, std::string sourceName,
                                           std::size_t maxPartBytes)
    : sourceName_(std::move(sourceName)) {
  // These defaults go in before loading. processStyles skips the name "Standard", so a definition
  // in the file does not replace them, and styles that name it as parent start from them.
  textStyles_.emplace("Standard", TextProps());
  paragraphStyles_.emplace("Standard", ParagraphProps());
  load(packageBytes, maxPartBytes);
}

OpenDocumentTextFile::OpenDocumentTextFile(const std::string& path)
    : OpenDocumentTextFile(readFileBytes(path), path) {}

// Never returns. Callers depend on this, since they use the pointer they have just tested without
// another check.
void OpenDocumentTextFile::fail(const std::string& reason) const {
  throw Error("Cannot read ODT file \"" + sourceName_ + "\": " + reason + ".");
}

void OpenDocumentTextFile::load(std::string_view packageBytes, std::size_t maxPartBytes) {
  const ZipPackage package(packageBytes, "ODT", sourceName_, maxPartBytes);
  // The common styles have to be read first: styles in content.xml may name them as parents, and
  // fonts found here are still known there. Only the content tree is kept in a member, for
  // toString to walk.
  const XmlDocument styles = package.xmlPart("styles.xml");
  processPart(styles.get(), "styles.xml");
  content_ = package.xmlPart("content.xml");
  processPart(content_.get(), "content.xml");
}

void OpenDocumentTextFile::processPart(const xmlDoc* document, const std::string& partName) {
  const xmlNode* declarations = firstDescendant(asNode(document), "office:font-face-decls");
  if (declarations == nullptr) {
    fail("its part \"" + partName + "\" has no font declarations (\"office:font-face-decls\")");
  }
  // Fonts go before styles, because extractTextProperties decides on fixed pitch by looking the
  // font name up in fixedFonts_.
  processFontDeclarations(declarations);
  processStyles(descendants(asNode(document), "style:style"));
  processListStyles(descendants(asNode(document), "text:list-style"));
}

void OpenDocumentTextFile::processFontDeclarations(const xmlNode* declarations) {
  for (const xmlNode* face : descendants(declarations, "style:font-face")) {
    if (attribute(face, "style:font-pitch") == "fixed") {
      fixedFonts_.push_back(attribute(face, "style:name"));
    }
  }
}

void OpenDocumentTextFile::processStyles(const std::vector<const xmlNode*>& styles) {
  for (const xmlNode* style : styles) {
    const std::string name = attribute(style, "style:name");
    if (name == "Standard") continue;
    const std::string family = attribute(style, "style:family");
    if (family == "text") {
      // A parent counts only if it is already in the table; otherwise the style starts from the
      // defaults. The properties are copied, so the parent's entry is not changed by what the
      // child sets.
      const auto parent = textStyles_.find(attribute(style, "style:parent-style-name"));
      const TextProps start = parent == textStyles_.end() ? TextProps() : parent->second;
      textStyles_[name] = extractTextProperties(style, start);
    } else if (family == "paragraph") {
      paragraphStyles_[name] = extractParagraphProperties(style);
    }
  }
}

TextProps OpenDocumentTextFile::extractTextProperties(const xmlNode* style, TextProps start) const {
  const xmlNode* properties = firstDescendant(style, "style:text-properties");
  // Without text properties of its own, a style is exactly what it inherited.
  if (properties == nullptr) return start;
  start.setItalic(attribute(properties, "fo:font-style"));
  start.setBold(attribute(properties, "fo:font-weight"));
  const std::string font = attribute(properties, "style:font-name");
  if (std::find(fixedFonts_.begin(), fixedFonts_.end(), font) != fixedFonts_.end()) {
    start.setFixed(true);
  }
  return start;
}

ParagraphProps OpenDocumentTextFile::extractParagraphProperties(const xmlNode* style) const {
  ParagraphProps props;
  const std::string name = attribute(style, "style:name");
  // For "Heading_20_3" the rest after the prefix is read as 3; a name whose rest is not a whole
  // number is treated like any other style.
  if (name.starts_with(kHeadingPrefix)) {
    if (const auto level = readWholeNumber(std::string_view(name).substr(kHeadingPrefix.size()))) {
      props.setHeading(static_cast<long>(*level));
    }
  }
  if (name == "Title") props.setTitle(true);
  if (const xmlNode* paragraph = firstDescendant(style, "style:paragraph-properties")) {
    const std::string margin = attribute(paragraph, "fo:margin-left");
    if (!margin.empty()) {
      // The last two characters are taken as the unit and dropped without converting: "0.5in"
      // gives 0.5 and counts as indented, "0in" gives 0 and does not.
      const auto value = parseDecimal(dropLastCharacters(margin, 2));
      if (value && *value > 0.01) props.setIndented(true);
    }
  }
  // A paragraph style whose own font is fixed-pitch marks code. The search starts from default
  // properties, so nothing is inherited here.
  if (extractTextProperties(style, TextProps()).fixed) props.setCode(true);
  return props;
}

void OpenDocumentTextFile::processListStyles(const std::vector<const xmlNode*>& listStyles) {
  for (const xmlNode* style : listStyles) {
    ListProperties props;
    const xmlNode* first = style->children;
    // The first child alone decides: a numbered first level makes the whole list style ordered,
    // and a style without children is unordered.
    props.setOrdered(first != nullptr && isElement(first, "text:list-level-style-number"));
    listStyles_[attribute(style, "style:name")] = props;
  }
}

std::string OpenDocumentTextFile::toString() {
  if (firstDescendant(asNode(content_.get()), "office:body") == nullptr) {
    fail("its part \"content.xml\" has no document body (\"office:body\")");
  }
  const xmlNode* text = firstDescendant(asNode(content_.get()), "office:text");
  if (text == nullptr) fail("its part \"content.xml\" holds no text document (\"office:text\")");
  std::string out;
  // Only direct children of the text are converted. Other elements, and paragraphs that come out
  // empty, leave no blank lines behind.
  for (const xmlNode* node = text->children; node != nullptr; node = node->next) {
    std::string converted;
    if (isElement(node, "text:list")) {
      converted = listToString(node);
    } else if (isElement(node, "text:p") || isElement(node, "text:h")) {
      converted = paragraphToString(node, 0);
    }
    if (converted.empty()) continue;
    out += converted;
    out += "\n\n";
  }
  // This has to follow the loop, since noteToString fills footnotes_ while the blocks are
  // converted.
  if (!footnotes_.empty()) {
    out += "--------\n\n";
    for (const auto& [citation, note] : footnotes_) {
      out += "[^" + citation + "]: " + note + "\n\n";
    }
  }
  // Runs on the joined text because the blank lines it removes come from the separators added
  // above.
  return compressCodeBlocks(out);
}

// Gives the inline content of an element, calling itself through spans, links and notes. An
// element without a rule here is replaced by a marker with its name, such as " {text:line-break}
// ", and its content is not read.
std::string OpenDocumentTextFile::textToString(const xmlNode* element) {
  std::string out;
  for (const xmlNode* node = element->children; node != nullptr; node = node->next) {
    if (isText(node)) {
      out += view(node->content);
    } else if (node->type != XML_ELEMENT_NODE) {
      continue;
    } else if (isElement(node, "text:span")) {
      out += spanToString(node);
    } else if (isElement(node, "text:note")) {
      out += noteToString(node);
    } else if (std::any_of(std::begin(kIgnoredTags), std::end(kIgnoredTags),
                           [&](const char* tag) { return isElement(node, tag); })) {
      continue;
    } else if (isElement(node, "text:s")) {
      out += spacesToString(node);
    } else if (isElement(node, "text:tab")) {
      out += "    ";
    } else if (isElement(node, "text:a")) {
      out += "[" + textToString(node) + "](" + attribute(node, "xlink:href") + ")";
    } else {
      out += " {" + qualifiedName(node) + "} ";
    }
  }
  return out;
}

std::string OpenDocumentTextFile::spanToString(const xmlNode* span) {
  std::string text = textToString(span);
  // A span of nothing but white space (say one holding only a text:s) passes it on unmarked.
  if (trimWhiteSpace(text).empty()) return text;
  const std::string styleName = attribute(span, "text:style-name");
  const auto style = textStyles_.find(styleName);
  if (style == textStyles_.end()) {
    // A style missing from the table stays visible by name: a span with the unknown style "T9"
    // gives "<T9>word<T9>".
    const std::string mark = "<" + styleName + ">";
    return mark + text + mark;
  }
  // Fixed pitch is tested first, so such a span gets backquotes and no emphasis marks.
  if (style->second.fixed) return "`" + text + "`";
  const std::string_view mark = emphasisMark(style->second);
  return std::string(mark) + text + std::string(mark);
}

// Leaves a reference in the running text and stores the note for the end: citation "1" gives "
// [^1]" here and a line beginning "[^1]: " from toString. Only the first node of the note's body
// is used.
std::string OpenDocumentTextFile::noteToString(const xmlNode* note) {
  const xmlNode* citation = firstDescendant(note, "text:note-citation");
  if (citation == nullptr || citation->children == nullptr || !isText(citation->children)) {
    fail("a note has no citation text (\"text:note-citation\")");
  }
  const xmlNode* body = firstDescendant(note, "text:note-body");
  if (body == nullptr || body->children == nullptr) {
    fail("a note has an empty body (\"text:note-body\")");
  }
  const std::string citationText(view(citation->children->content));
  // A body beginning with text (or an entity reference) has no paragraph to give.
  std::string noteText =
      body->children->type == XML_ELEMENT_NODE ? textToString(body->children) : std::string();
  footnotes_.emplace_back(citationText, std::move(noteText));
  return " [^" + citationText + "]";
}

std::string OpenDocumentTextFile::spacesToString(const xmlNode* spaces) {
  const std::optional<std::int64_t> count = readWholeNumber(attribute(spaces, "text:c"));
  // A missing or unreadable count means one space, a negative one none.
  const std::size_t wanted = !count ? 1 : *count < 0 ? 0 : static_cast<std::size_t>(*count);
  // All space elements of the document draw on one allowance, so a tiny file cannot ask for huge
  // amounts of memory. Testing before subtracting keeps the unsigned remainder from wrapping
  // round.
  if (wanted > spacesLeft_) {
    fail("its space elements (\"text:s\") ask for more than " + std::to_string(kMaxOdtSpaces) +
         " spaces");
  }
  spacesLeft_ -= wanted;
  return std::string(wanted, ' ');
}

std::string OpenDocumentTextFile::paragraphToString(const xmlNode* paragraph, int indent) {
  const auto style = paragraphStyles_.find(attribute(paragraph, "text:style-name"));
  std::string text = textToString(paragraph);
  // With an unknown style the text is wrapped as a plain paragraph.
  if (style == paragraphStyles_.end()) return wrapParagraph(text, indent);
  const ParagraphProps& props = style->second;
  // Code keeps the white space at its ends, since leading blanks there are indentation.
  if (!props.code) text = std::string(trimWhiteSpace(text));
  // Title goes before heading, and heading before code; the first that applies decides, and none
  // of the three uses indent. Once a title has been met, later headings move down one level, so a
  // level 1 heading is underlined with "-" and stays below the title's "=".
  if (props.title) {
    hasTitle_ = true;
    return text + "\n" + std::string(countCharacters(text), '=');
  }
  if (props.headingLevel > 0)
    return headingToString(text, props.headingLevel + (hasTitle_ ? 1 : 0));
  if (props.code) {
    // Every line gets the indent, not just the first, or the later lines would fall out of the
    // code block.
    const std::vector<std::string_view> lines = splitLines(text);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += '\n';
      out += kCodeIndent;
      out += lines[i];
    }
    return out;
  }
  return wrapParagraph(text, indent, props.indented);
}

// Converts each item's first child as a paragraph behind a marker and puts a blank line after it.
// A list whose style is not in the table is treated as unordered.
std::string OpenDocumentTextFile::listToString(const xmlNode* list) {
  const auto style = listStyles_.find(attribute(list, "text:style-name"));
  const bool ordered = style != listStyles_.end() && style->second.ordered;
  std::string out;
  std::size_t number = 0;
  for (const xmlNode* item = list->children; item != nullptr; item = item->next) {
    ++number;
    if (item->type != XML_ELEMENT_NODE) fail("a list holds something other than elements");
    const xmlNode* first = item->children;
    if (first == nullptr) fail("a list item (\"" + qualifiedName(item) + "\") is empty");
    if (first->type != XML_ELEMENT_NODE) {
      fail("a list item (\"" + qualifiedName(item) + "\") does not begin with an element");
    }
    if (ordered) {
      const std::string digits = std::to_string(number);
      out += digits + ".";
      // Pads the marker to three columns, "1. " and "10." alike, which matches the indent of 3
      // passed below for wrapped lines.
      out.append(digits.size() < 2 ? 2 - digits.size() : 0, ' ');
      out += paragraphToString(first, 3);
    } else {
      out += "* " + paragraphToString(first, 2);
    }
    out += "\n\n";
  }
  return out;
}

}  // namespace quillory
