// Fuzz target of the PDF reader's wrapper: arbitrary bytes loaded as a PDF document and its text
// extracted page by page. The PDF library itself is not instrumented, so coverage guides only the
// wrapper; the sanitizers still see every fault of memory that reaches our side. The text must be
// valid UTF-8, as the store takes nothing else. A quillory::Error is the expected outcome for most
// inputs; anything else (a crash, a sanitizer report, another exception, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/Error.h"
#include "base/Utf8.h"
#include "textimport/PdfText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    const std::string text = quillory::pdfText(input, "fuzz.pdf");
    if (!quillory::utf8::isValid(text)) std::abort();
  } catch (const quillory::Error&) {
  }
  return 0;
}
