// Fuzz target of the ODT reader. The first byte of an input chooses its form:
//   even: the rest is the package as it is, so the ZIP layer is fuzzed;
//   odd:  the rest is "styles.xml", a NUL byte and "content.xml" (without a NUL byte, only
//         "styles.xml"), packed here into a package. A mutated part inside a compressed package
//         would fail its checksum, so this form is what reaches the XML and the conversion.
// Either way the reader gets the bytes of a package. A quillory::Error is the expected outcome for
// most inputs; anything else (a crash, a sanitizer report, another exception, a hang) is a fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "StoredPackage.h"
#include "base/Error.h"
#include "textimport/OdtText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string package;
  if ((data[0] & 1) == 0) {
    package = input;
  } else {
    const std::size_t split = input.find('\0');
    const std::string_view styles = input.substr(0, split);
    if (split == std::string_view::npos) {
      package = quillory::fuzz::storedPackage({{"styles.xml", styles}});
    } else {
      package = quillory::fuzz::storedPackage(
          {{"styles.xml", styles}, {"content.xml", input.substr(split + 1)}});
    }
  }
  try {
    quillory::OpenDocumentTextFile document(package, "fuzz.odt", std::size_t{4} << 20);
    quillory::removeElementMarkers(document.toString());
  } catch (const quillory::Error&) {
  }
  return 0;
}
