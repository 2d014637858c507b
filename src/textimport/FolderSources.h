// The files of a folder that the text conversion can read, for adding a whole folder at once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quillory {

struct FolderSources {
  std::vector<std::string> files;  // the paths to add, in code-point order of the whole path
  std::size_t otherTypes = 0;      // files left out because ConvertText has no reader for them
};

// The files below `folder`, in it and in every folder within, whose type ConvertText reads
// (ConvertText.h: by the end of the name, letter case counting), each as folder / the path
// below it. Names beginning with "." (hidden files and folders, and all they hold) are left out,
// and so are symbolic links to folders, which are never followed (no loop can arise); symbolic
// links to files count as the files. With a namePattern (glob(7): *, ? and [...], matched
// against the file's name alone, letter case counting) only the files whose name matches it are
// looked at; of those, the ones of another type (and special files) are counted in otherTypes,
// which is not an error. Throws quillory::Error naming the folder when it, or a folder within,
// cannot be read.
FolderSources folderSources(const std::string& folder, const std::string& namePattern = "");

}  // namespace quillory
