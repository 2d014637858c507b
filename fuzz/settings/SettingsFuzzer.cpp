// Fuzz target of the settings reader: arbitrary bytes read as the text of the settings file.
//
// What must hold: reading never throws; the program's string settings and the recent list are
// there with their types whatever the file held; the written form reads back to itself (so that a
// save followed by a load changes nothing), also after a corpus has been put on the recent list;
// a normalised path stays as it is when normalised again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/Settings.h"

namespace {

constexpr const char* kStringKeys[] = {
    "Benutzersprache", "KorpDir",      "FileDir",      "freqMin",
    "freqMax",         "konkContextL", "konkContextR", "concordanceDirection",
    "konkMarkL",       "konkMarkR",    "zitContextL",  "zitContextR",
    "FileKodierung",   "fenster",
};

void checkRoundTrip(const quillory::Settings& settings) {
  const std::string text = settings.serialise();
  if (quillory::Settings::parse(text, "/elsewhere").serialise() != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  quillory::Settings settings = quillory::Settings::parse(input, "/home/user");
  for (const char* key : kStringKeys) (void)settings.get(key);
  (void)settings.recentCorpora();
  checkRoundTrip(settings);

  const std::string corpus = settings.get("KorpDir") + "/../c.crp3";
  const std::string normalised = quillory::normalisePath(corpus);
  if (quillory::normalisePath(normalised) != normalised) std::abort();
  settings.addRecent(corpus);
  if (settings.recentCorpora().front() != normalised) std::abort();
  checkRoundTrip(settings);
  return 0;
}
