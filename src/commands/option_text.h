#pragma once

// The pieces every command-line option is parsed and spelled with.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kuvane {

// A command line that cannot be run; what() is the one-line reason.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Converts a text between the locale encoding and Shift-JIS; nullopt when it has no form in the
// other encoding. Injected so that neither parsing nor spelling depends on the process's locale.
using TextConverter = std::optional<std::string> (*)(std::string_view text);

// Throws UsageError "NAME: REASON".
[[noreturn]] void FailOption(std::string_view name, const std::string& reason);

// `text` in double quotes.
std::string Quoted(std::string_view text);

// A decimal number that is the whole of `text`.
std::optional<long> ParseNumber(std::string_view text);

}  // namespace kuvane
