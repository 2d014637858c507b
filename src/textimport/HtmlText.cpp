#include "textimport/HtmlText.h"

#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>
#include <memory>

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

// The walk over the events of a document: element starts and ends, and text, in document order.
// It applies the cleaning (removed elements are skipped with everything inside them, dropped tags
// give no events of their own) and gathers the text with its line breaks and spaces. The text
// between two events is one piece, so text on both sides of a removed element or a dropped tag
// joins up.
//
// The first element is the root. The parser may close the root early (at a stray "</html>") and
// go on with more elements; libxml2's tree then holds each of them as the root's last child when
// the root is the document's first node, and beside the root (out of the walk) when a comment or a
// processing instruction came before the root, or a doctype anywhere. Text outside the root is not
// in the tree. The walk does the same, so that walking the events and walking the tree give one
// text.
class TextWalk {
 public:
  explicit TextWalk(const HtmlTextOptions& options) : options_(options) {}

  // A doctype: libxml2 puts it before every other node of the document, wherever it stands.
  void doctype() { rootIsFirstNode_ = false; }
  // A comment or processing instruction; it matters only before the root.
  void otherNode() {
    if (rootName_.empty()) rootIsFirstNode_ = false;
  }

  void startElement(const char* tag) {
    if (skipDepth_ > 0) {
      ++skipDepth_;
      return;
    }
    if (depth_ == 0) {
      if (rootName_.empty()) {
        rootName_ = tag;
        depth_ = 1;
        elementEvent(tag);
        return;
      }
      depth_ = 1;  // the root closed early: this element comes after it
      if (!rootIsFirstNode_) {
        skipDepth_ = 1;
        return;
      }
    }
    ++depth_;
    const Treatment treatment = treatmentOf(tag);
    if (treatment == Treatment::kRemove)
      skipDepth_ = 1;
    else if (treatment == Treatment::kKeep)
      elementEvent(tag);
  }

  void endElement(const char* tag) {
    if (skipDepth_ > 0) {
      if (--skipDepth_ == 0) leave();
      return;
    }
    if (depth_ == 0) return;
    if (depth_ > 1 && treatmentOf(tag) == Treatment::kKeep) elementEvent(tag);
    // The root's own end event waits for finish(): elements may still come after it.
    leave();
  }

  void characters(const char* text, std::size_t length) {
    if (skipDepth_ == 0 && depth_ > 0) pending_.append(text, length);
  }

  std::string finish() {
    if (!rootName_.empty()) elementEvent(rootName_);  // the root's end; its tail is not taken
    return std::string(trimWhiteSpace(out_));
  }

 private:
  enum class Prev { kText, kNewline, kDoubleNewline };

  // Start and end of an element: the text gathered before it, then its line breaks.
  void elementEvent(std::string_view tag) {
    if (!pending_.empty()) {
      addText(pending_);
      pending_.clear();
    }
    addNewlines(tag);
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
  std::string pending_;  // the raw text of the current piece, not yet emitted
  // At the start a blank line counts as emitted, so nothing is ever put before the first text.
  Prev prev_ = Prev::kDoubleNewline;
  bool prevEndsWithWhiteSpace_ = false;
  bool prevEndsWithOpenBracket_ = false;
  // An element has ended; once the root has, depth 1 is the end of an element after it.
  void leave() {
    if (--depth_ == 1 && rootClosed_) depth_ = 0;
    if (depth_ == 0) rootClosed_ = true;
  }

  int depth_ = 0;      // elements open, counting the root
  int skipDepth_ = 0;  // elements open inside a removed one, counting itself
  std::string rootName_;
  bool rootIsFirstNode_ = true;
  bool rootClosed_ = false;
};

// Feeds the walk from a parsed tree, depth first in document order, without recursion.
void walkTree(const xmlNode* root, TextWalk& walk) {
  const auto name = [](const xmlNode* node) { return reinterpret_cast<const char*>(node->name); };
  walk.startElement(name(root));
  const xmlNode* parent = root;
  const xmlNode* next = root->children;
  for (;;) {
    while (next != nullptr) {
      const xmlNode* node = next;
      next = node->next;
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        if (node->content != nullptr) {
          const auto* text = reinterpret_cast<const char*>(node->content);
          walk.characters(text, std::strlen(text));
        }
      } else if (node->type == XML_ELEMENT_NODE) {
        walk.startElement(name(node));
        parent = node;
        next = node->children;
      }
      // Comments, processing instructions and anything else give nothing.
    }
    walk.endElement(name(parent));
    if (parent == root) break;
    next = parent->next;
    parent = parent->parent;
  }
}

// The parser's events, straight into the walk, without building a tree. libxml2's tree keeps the
// part of a name such as "o:p" after its namespace prefix, so the walk is given that part too.
template <typename Event>
void withTreeName(htmlParserCtxt* context, const xmlChar* name, Event event) {
  if (std::strchr(reinterpret_cast<const char*>(name), ':') == nullptr) {
    event(reinterpret_cast<const char*>(name));
    return;
  }
  xmlChar* prefix = nullptr;
  xmlChar* local = xmlSplitQName(context, name, &prefix);
  event(reinterpret_cast<const char*>(local != nullptr ? local : name));
  xmlFree(local);
  xmlFree(prefix);
}
void onStartElement(void* context, const xmlChar* name, const xmlChar**) {
  auto* parser = static_cast<htmlParserCtxt*>(context);
  withTreeName(parser, name, [&](const char* tag) {
    static_cast<TextWalk*>(parser->_private)->startElement(tag);
  });
}
void onEndElement(void* context, const xmlChar* name) {
  auto* parser = static_cast<htmlParserCtxt*>(context);
  withTreeName(parser, name,
               [&](const char* tag) { static_cast<TextWalk*>(parser->_private)->endElement(tag); });
}
TextWalk& walkOf(void* context) {
  return *static_cast<TextWalk*>(static_cast<htmlParserCtxt*>(context)->_private);
}
void onDoctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  walkOf(context).doctype();
}
void onComment(void* context, const xmlChar*) { walkOf(context).otherNode(); }
void onCharacters(void* context, const xmlChar* text, int length) {
  walkOf(context).characters(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

struct ParserContextDeleter {
  void operator()(htmlParserCtxt* context) const { htmlFreeParserCtxt(context); }
};

// The text as parse_html prepares it: trimmed, without NUL characters, never empty.
std::string_view prepareInput(std::string_view html, std::string& storage) {
  std::string_view text = trimWhiteSpace(html);
  if (text.find('\0') != std::string_view::npos) {
    storage.reserve(text.size());
    for (const char c : text)
      if (c != '\0') storage += c;
    text = storage;
  }
  if (text.size() > static_cast<std::size_t>(INT_MAX))
    throw Error("The HTML document is too large to be read (over 2 GiB).");
  return text.empty() ? std::string_view("<html/>") : text;
}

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
  std::string storage;
  HtmlDocument doc = parseUtf8(prepareInput(html, storage));
  if (doc == nullptr || xmlDocGetRootElement(doc.get()) == nullptr) doc = parseUtf8("<html/>");
  if (doc == nullptr || xmlDocGetRootElement(doc.get()) == nullptr)
    throw Error("The HTML parser failed (out of memory?).");
  return doc;
}

// The same events as a walk over parse_html's tree: libxml2 builds its tree from these very
// events, and a document without a root element gives no events, as "<html/>" gives no text.
std::string extract_text(std::string_view html, const HtmlTextOptions& options) {
  std::string storage;
  const std::string_view input = prepareInput(html, storage);
  const std::unique_ptr<htmlParserCtxt, ParserContextDeleter> context(htmlNewParserCtxt());
  if (!context) throw Error("The HTML parser failed (out of memory?).");
  xmlSAXHandler events{};
  events.startElement = onStartElement;
  events.endElement = onEndElement;
  events.characters = onCharacters;
  events.cdataBlock = onCharacters;
  events.ignorableWhitespace = onCharacters;  // as the tree keeps blanks, so does the walk
  events.internalSubset = onDoctype;
  events.comment = onComment;
  events.processingInstruction = [](void* context, const xmlChar*, const xmlChar*) {
    walkOf(context).otherNode();
  };
  *context->sax = events;
  TextWalk walk(options);
  context->userData = context.get();  // the callbacks get the context, the context the walk
  context->_private = &walk;
  // No document comes back: the events above build none.
  HtmlDocument none(htmlCtxtReadMemory(context.get(), input.data(), static_cast<int>(input.size()),
                                       nullptr, "UTF-8", kParseOptions));
  if (context->errNo == XML_ERR_NO_MEMORY) throw Error("The HTML parser ran out of memory.");
  return walk.finish();
}

std::string extract_text(const xmlNode* node, const HtmlTextOptions& options) {
  if (node == nullptr || node->type != XML_ELEMENT_NODE) return "";
  TextWalk walk(options);
  walkTree(node, walk);
  return walk.finish();
}

}  // namespace quillory
