// QuietXmlMessages: while it lives, libxml2's messages that bypass a parser's own error settings
// (such as bytes that a declared encoding cannot convert) stay off standard error. The parser's
// own errors stay readable from its context. Restores the previous handlers on destruction.
#pragma once

#include <libxml/xmlerror.h>

namespace quillory {

class QuietXmlMessages {
 public:
  QuietXmlMessages()
      : generic_(xmlGenericError),
        genericContext_(xmlGenericErrorContext),
        structured_(xmlStructuredError),
        structuredContext_(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, ignoreMessage);
    xmlSetStructuredErrorFunc(nullptr, ignoreError);
  }
  ~QuietXmlMessages() {
    xmlSetGenericErrorFunc(genericContext_, generic_);
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
  }
  QuietXmlMessages(const QuietXmlMessages&) = delete;
  QuietXmlMessages& operator=(const QuietXmlMessages&) = delete;

 private:
  static void ignoreMessage(void*, const char*, ...) {}
  static void ignoreError(void*, xmlError*) {}

  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

}  // namespace quillory
