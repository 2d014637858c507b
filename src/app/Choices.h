// The fixed entries of the encoding and language menus: label as shown, value as stored.
#pragma once

#include <QString>
#include <vector>

namespace quillory {

struct Choice {
  QString label;
  QString value;
};

const std::vector<Choice>& encodingChoices();  // 19 entries, menu order
const std::vector<Choice>& languageChoices();  // 13 entries, menu order

}  // namespace quillory
