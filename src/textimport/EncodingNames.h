// The names by which users know the program's encodings: the labels that web browsers
// understand, the names and aliases registered for character sets, and the program's own names.
//
// A registered name means the encoding it was registered for, also where web browsers read it as
// another: "ISO-8859-1" and "latin1" mean iso8859_1 (browsers read them as cp1252), "ISO-8859-9"
// and "latin5" mean iso8859_9 (browsers: cp1254). Labels that browsers alone give a meaning to
// keep it: "ascii" and "us-ascii" mean cp1252. Names of encodings that only extend one of the
// program's (gbk, big5-hkscs, utf-16be) are not among them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillory {

struct EncodingAliases {
  std::string name;                  // the program's own name, as decodeText takes it
  std::vector<std::string> aliases;  // the other names that mean it, in lower case
};

// Every encoding of encodingNames(), in its order, with the other names it is known by.
const std::vector<EncodingAliases>& encodingAliases();

// The program's name of the encoding that `name` stands for, compared without regard to the case
// of ASCII letters: the program's own names (also "utf-8") and every alias. Empty for a name that
// stands for none.
std::string encodingForName(std::string_view name);

}  // namespace quillory
