// Feeds arbitrary bytes to the data-only pickle reader and the shape check of legacy corpus files.
// Refusing the input with quillory::Error is the expected outcome for most inputs; anything else
// that escapes (another exception, a crash, a sanitizer report, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/Error.h"
#include "corpus/intake/LegacyCorpus.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    const quillory::LegacyCorpus corpus(input);
    for (std::size_t i = 0; i < corpus.size(); ++i) {
      try {
        const quillory::LegacyText text = corpus.entry(i);
        if (text.path.size() + text.text.size() == SIZE_MAX) __builtin_trap();
      } catch (const quillory::Error&) {
      }
    }
  } catch (const quillory::Error&) {
  }
  return 0;
}
