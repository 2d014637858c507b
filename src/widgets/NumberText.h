// How counts are written in the status bar's indicator area: digits in groups of three with a
// comma between groups (1,234,567), whatever the locale.
#pragma once

#include <QString>
#include <cstdint>

namespace quillory {

QString groupedByThousands(std::int64_t number);

}  // namespace quillory
