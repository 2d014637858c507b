#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "textimport/EncodingNames.h"
#include "textimport/Encodings.h"

namespace quillory {
namespace {

std::string withCase(std::string name, int (*change)(int)) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [change](unsigned char c) { return static_cast<char>(change(c)); });
  return name;
}

TEST(EncodingNamesTest, EveryEncodingHasItsNamesInTheOrderOfTheNames) {
  std::vector<std::string> menu = encodingNames();
  menu.pop_back();  // "utf-8", the callers' default, is a second name of utf_8
  std::vector<std::string> listed;
  for (const EncodingAliases& entry : encodingAliases()) listed.push_back(entry.name);
  EXPECT_EQ(listed, menu);
}

TEST(EncodingNamesTest, EachNameStandsForOneEncodingInEveryCase) {
  std::map<std::string, std::string> meaning;  // lower-case name -> encoding
  for (const EncodingAliases& entry : encodingAliases()) {
    for (const std::string& alias : entry.aliases) {
      EXPECT_EQ(alias, withCase(alias, ::tolower)) << "aliases are written in lower case";
      const auto [where, fresh] = meaning.emplace(alias, entry.name);
      EXPECT_TRUE(fresh) << alias << " stands for " << where->second << " and " << entry.name;
      EXPECT_EQ(encodingForName(alias), entry.name) << alias;
      EXPECT_EQ(encodingForName(withCase(alias, ::toupper)), entry.name) << alias;
    }
    EXPECT_EQ(encodingForName(withCase(entry.name, ::toupper)), entry.name);
  }
  EXPECT_EQ(encodingForName("utf-8"), "utf_8");
  for (const char* unknown : {"", "latin7", "iso-8859-16", "utf-16be", "gbk", " latin1", "utf_8 "})
    EXPECT_EQ(encodingForName(unknown), "") << unknown;
}

}  // namespace
}  // namespace quillory
