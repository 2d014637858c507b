// Where the corpus index of a corpus file lives, and the switch that turns every use of it off.
//
// The index of "NAME.crp3" is the folder "NAME.crp3.idx" beside it or, when that folder cannot be
// made or written, a folder of the user's cache: $XDG_CACHE_HOME/quillory/index/<hash>, where
// $XDG_CACHE_HOME defaults to ~/.cache and <hash> is the 64-bit checksum (Checksum.h) of the
// corpus file's canonical path in 16 hexadecimal digits. Readers look beside the corpus first.
#pragma once

#include <filesystem>
#include <vector>

namespace quillory {

// Whether the environment turns the index off: QUILLORY_NO_INDEX set to anything but "" or "0".
bool indexSwitchedOffByEnvironment();

std::filesystem::path indexFolderBeside(const std::filesystem::path& corpus);
// Empty when neither XDG_CACHE_HOME nor HOME is set.
std::filesystem::path indexFolderInCache(const std::filesystem::path& corpus);

// The folders where an index of corpus may be, in the order readers look (those that exist or
// not).
std::vector<std::filesystem::path> indexFolders(const std::filesystem::path& corpus);

// The folder a new index of corpus goes to, made if missing: beside the corpus when that folder
// can be made and written, else in the cache. Throws quillory::Error when neither can.
std::filesystem::path writableIndexFolder(const std::filesystem::path& corpus);

}  // namespace quillory
