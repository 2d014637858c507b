#include "textimport/HtmlText.h"

#include <climits>
#include <cstring>

#include "base/Error.h"
#include "base/Utf8.h"
#include "base/WhiteSpace.h"

namespace quillory {
namespace {

constexpr int kParseOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                              HTML_PARSE_NONET | HTML_PARSE_COMPACT;

// What the cleaning does with an element.
enum class Treatment {
  kKeep,     // the element and its content stay
  kRemove,   // the element goes with everything inside it; its tail stays
  kDropTag,  // the tag goes, its content stays in its place
};

Treatment treatmentOf(const char* tag) {
  static const TagSet removed = {"script",   "style", "link",     "meta",
                                 "frameset", "frame", "noframes", "applet"};
  static const TagSet dropped = {"iframe", "embed", "layer", "object", "param"};
  const std::string_view name(tag);
  if (removed.contains(name)) return Treatment::kRemove;
  if (dropped.contains(name)) return Treatment::kDropTag;
  return Treatment::kKeep;
}

// The last code point of a non-empty text.
char32_t lastCodePoint(std::string_view text) {
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 &&
         (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
    --start;
  std::size_t pos = start;
  const char32_t cp = utf8::decode(text, pos);
  return pos == text.size() ? cp : utf8::kInvalid;
}

// The walk state: the text gathered so far and what was emitted last.
class TextWalk {
 public:
  explicit TextWalk(const HtmlTextOptions& options) : options_(options) {}

  // The text of the element's subtree; the root's tail is not part of it.
  std::string run(const xmlNode* root) {
    elementEvent(root);
    const xmlNode* parent = root;
    const xmlNode* next = root->children;
    for (;;) {
      while (next != nullptr) {
        const xmlNode* node = next;
        next = node->next;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
          if (node->content != nullptr)
            pending_.append(reinterpret_cast<const char*>(node->content));
        } else if (node->type == XML_ELEMENT_NODE) {
          const Treatment treatment = treatmentOf(reinterpret_cast<const char*>(node->name));
          if (treatment == Treatment::kRemove) continue;
          if (treatment == Treatment::kKeep) elementEvent(node);
          parent = node;
          next = node->children;
        }
        // Comments, processing instructions and anything else give nothing.
      }
      // All children of `parent` are done: its end event, then on with its next sibling.
      if (parent == root ||
          treatmentOf(reinterpret_cast<const char*>(parent->name)) == Treatment::kKeep)
        elementEvent(parent);
      if (parent == root) break;
      next = parent->next;
      parent = parent->parent;
    }
    return std::string(trimWhiteSpace(out_));
  }

 private:
  enum class Prev { kText, kNewline, kDoubleNewline };

  // Start and end of an element: the text gathered before it, then its line breaks.
  void elementEvent(const xmlNode* element) {
    if (!pending_.empty()) {
      addText(pending_);
      pending_.clear();
    }
    addNewlines(reinterpret_cast<const char*>(element->name));
  }

  void addNewlines(std::string_view tag) {
    if (!options_.guessLayout || prev_ == Prev::kDoubleNewline) return;
    if (options_.doubleNewlineTags->contains(tag)) {
      out_ += prev_ == Prev::kNewline ? "\n" : "\n\n";
      prev_ = Prev::kDoubleNewline;
    } else if (options_.newlineTags->contains(tag)) {
      if (prev_ != Prev::kNewline) out_ += '\n';
      prev_ = Prev::kNewline;
    }
  }

  void addText(std::string_view raw) {
    const std::string text = collapseWhiteSpace(raw);
    if (text.empty()) return;
    if (shouldAddSpace(text)) out_ += ' ';
    out_ += text;
    prev_ = Prev::kText;
    prevEndsWithWhiteSpace_ = isWhiteSpace(lastCodePoint(raw));
    prevEndsWithOpenBracket_ = raw.back() == '(';
  }

  bool shouldAddSpace(std::string_view text) const {
    if (prev_ != Prev::kText) return false;
    if (!options_.guessPunctSpace || prevEndsWithWhiteSpace_) return true;
    if (std::strchr(",:;.!?\")", text.front()) != nullptr) return false;
    return !prevEndsWithOpenBracket_;
  }

  const HtmlTextOptions& options_;
  std::string out_;
  std::string pending_;  // the raw text of the current text piece, as yet unemitted
  // At the start a blank line counts as emitted, so nothing is ever put before the first text.
  Prev prev_ = Prev::kDoubleNewline;
  bool prevEndsWithWhiteSpace_ = false;
  bool prevEndsWithOpenBracket_ = false;
};

HtmlDocument parseUtf8(std::string_view bytes) {
  return HtmlDocument(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                                     kParseOptions));
}

}  // namespace

const TagSet& newlineTags() {
  static const TagSet tags = {"article", "aside",  "br",       "dd",         "details",
                              "div",     "dt",     "fieldset", "figcaption", "footer",
                              "form",    "header", "hr",       "legend",     "li",
                              "main",    "nav",    "table",    "tr"};
  return tags;
}

const TagSet& doubleNewlineTags() {
  static const TagSet tags = {"blockquote", "dl", "figure", "h1", "h2",  "h3",    "h4",
                              "h5",         "h6", "ol",     "p",  "pre", "title", "ul"};
  return tags;
}

HtmlDocument parse_html(std::string_view html) {
  const std::string_view trimmed = trimWhiteSpace(html);
  std::string bytes;
  bytes.reserve(trimmed.size());
  for (const char c : trimmed)
    if (c != '\0') bytes += c;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    throw Error("The HTML document is too large to be read (over 2 GiB).");
  HtmlDocument doc;
  if (!bytes.empty()) doc = parseUtf8(bytes);
  if (doc == nullptr || xmlDocGetRootElement(doc.get()) == nullptr) doc = parseUtf8("<html/>");
  if (doc == nullptr || xmlDocGetRootElement(doc.get()) == nullptr)
    throw Error("The HTML parser failed (out of memory?).");
  return doc;
}

std::string extract_text(std::string_view html, const HtmlTextOptions& options) {
  const HtmlDocument doc = parse_html(html);
  return extract_text(xmlDocGetRootElement(doc.get()), options);
}

std::string extract_text(const xmlNode* node, const HtmlTextOptions& options) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE) return "";
  return TextWalk(options).run(node);
}

}  // namespace quillory
