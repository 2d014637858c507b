// Completing catalogue texts: the placeholders a text may hold and how they are filled.
//
// A catalogue text may hold these placeholders, and "%" never stands alone:
//   %s        a positional value as text (a whole number in plain decimal digits),
//   %.4f      a positional number in fixed-point notation with four decimals and a point as the
//             decimal separator, whatever the locale,
//   %%        a single "%",
//   %(Key)s   a named field, filled with the active catalogue's text for Key (LangOpt::fillNamed).
// Positional values are given in the order of their placeholders. A text that breaks these rules,
// or a call whose values do not fit the text, is a programming error: std::logic_error, naming
// the text. None of this is an error a user can cause.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

struct Placeholder {
  enum class Kind { Text, Fixed4, Percent, Named };
  Kind kind;
  std::size_t offset;     // where it starts in the text, in bytes
  std::size_t length;     // its length in bytes, e.g. 4 for "%.4f"
  std::string_view name;  // the key of a named field; empty for the other kinds
};

// The placeholders of `text` in order. Throws std::logic_error at a "%" that begins none of them.
std::vector<Placeholder> scanPlaceholders(std::string_view text);

// One value for a positional placeholder. Text fits only %s, a floating-point number only %.4f,
// a whole number both.
class MessageArg {
 public:
  MessageArg(std::string_view text) : text_(text) {}
  MessageArg(const char* text) : text_(std::string(text)) {}
  MessageArg(const std::string& text) : text_(text) {}
  template <std::integral Number>
  requires(!std::same_as<Number, bool> && !std::same_as<Number, char>) MessageArg(Number number)
      : text_(std::to_string(number)), number_(static_cast<double>(number)) {}
  MessageArg(double number) : number_(number) {}

  const std::optional<std::string>& text() const { return text_; }
  const std::optional<double>& number() const { return number_; }

 private:
  std::optional<std::string> text_;
  std::optional<double> number_;
};

// `text` with its positional placeholders filled from `args` in order and every "%%" made "%".
// Throws std::logic_error when the text holds a named field, when there are fewer or more values
// than placeholders, or when a value does not fit its placeholder.
std::string formatMessage(std::string_view text, std::initializer_list<MessageArg> args);

// A count with a comma between groups of three digits (1234567 gives "1,234,567"), as the status
// bar shows counts in every language.
std::string groupThousands(std::uint64_t count);

}  // namespace quillory
