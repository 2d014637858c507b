/*
 * Splits a message into placeholders and the literal stretches between them, then rebuilds it with
 * values filled in. scanPlaceholders checks the whole text first and returns offsets and lengths;
 * formatMessage walks that list beside its arguments and takes one value for each placeholder
 * except "%%". A mismatch between the two ends in fail, which throws. groupThousands is
 * independent of this and only formats a count.
 */
#include "i18n/MessageFormat.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace quillory {
namespace {

[[noreturn]] void fail(std::string_view why, std::string_view text) {
  throw std::logic_error(std::string(why) + " in the message \"" + std::string(text) + "\"");
}

std::string fixedFourDecimals(double number, std::string_view text) {
  if (!std::isfinite(number)) fail("a number that is not finite for %.4f", text);
  char buffer[400];  // the largest double has 309 digits before the point
  // to_chars ignores the locale, so the separator is a point everywhere: 2.5 gives "2.5000". It
  // writes no NUL, hence the string built from its end pointer.
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 4);
  if (error != std::errc()) fail("a number too long for %.4f", text);
  return std::string(buffer, end);
}

}  // namespace

std::vector<Placeholder> scanPlaceholders(std::string_view text) {
  std::vector<Placeholder> found;
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
    std::string_view rest = text.substr(at + 1);
    Placeholder placeholder{Placeholder::Kind::Text, at, 2, {}};
    if (rest.starts_with('%')) {
      placeholder.kind = Placeholder::Kind::Percent;
    } else if (rest.starts_with('s')) {
      placeholder.kind = Placeholder::Kind::Text;
    } else if (rest.starts_with(".4f")) {
      placeholder.kind = Placeholder::Kind::Fixed4;
      placeholder.length = 4;
    } else if (rest.starts_with('(')) {
      std::size_t close = rest.find(')');
      // The parenthesis is at 0 in rest, so close == 1 means an empty key. At the end of the text
      // substr gives an empty view, which is not "s". For "%(Key)s" close is 4, the name has 3
      // characters and the length is 7.
      if (close == std::string_view::npos || close == 1 || rest.substr(close + 1, 1) != "s") {
        fail("a named field that is not of the form %(Key)s", text);
      }
      placeholder.kind = Placeholder::Kind::Named;
      placeholder.name = rest.substr(1, close - 1);
      placeholder.length = close + 3;
    } else {
      fail("a \"%\" that begins no placeholder", text);
    }
    found.push_back(placeholder);
    // Skipping the whole placeholder keeps the second sign of "%%" from starting another: "%%s" is
    // a percent sign and a literal s.
    at += placeholder.length;
  }
  return found;
}

std::string formatMessage(std::string_view text, std::initializer_list<MessageArg> args) {
  std::string result;
  std::size_t copied = 0;
  const MessageArg* next = args.begin();
  for (const Placeholder& placeholder : scanPlaceholders(text)) {
    result.append(text.substr(copied, placeholder.offset - copied));
    copied = placeholder.offset + placeholder.length;
    if (placeholder.kind == Placeholder::Kind::Percent) {
      result += '%';
      continue;
    }
    if (placeholder.kind == Placeholder::Kind::Named) fail("a named field among values", text);
    if (next == args.end()) fail("fewer values than placeholders", text);
    const MessageArg& arg = *next++;
    if (placeholder.kind == Placeholder::Kind::Text) {
      if (!arg.text()) fail("a number that is not whole for %s", text);
      result += *arg.text();
    } else {
      if (!arg.number()) fail("a text for %.4f", text);
      result += fixedFourDecimals(*arg.number(), text);
    }
  }
  if (next != args.end()) fail("more values than placeholders", text);
  result.append(text.substr(copied));
  return result;
}

std::string groupThousands(std::uint64_t count) {
  std::string digits = std::to_string(count);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one at i = 1 and
    // i = 4, giving 1,234,567. The test i > 0 keeps 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace quillory
