/*
 * Builds the error messages and reads the numbers that the option parsers share.
 */
#include "commands/option_text.h"

#include <charconv>

namespace kuvane {

void FailOption(std::string_view name, const std::string& reason) {
  throw UsageError(std::string(name) + ": " + reason);
}

std::string Quoted(std::string_view text) {
  std::string quoted;  // appended piecewise: "x" + string trips a false -Wrestrict in g++ 12 -O3
  quoted.reserve(text.size() + 2);
  return quoted.append(1, '"').append(text).append(1, '"');
}

std::optional<long> ParseNumber(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" is refused by the `ptr` test;
  // "-3" passes, and callers check the range.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace kuvane
