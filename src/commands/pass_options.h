#pragma once

// The option spellings of the passes: how each option value becomes the values of a
// PassRequest and back. The table of command_registry.cpp names them for its passes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "commands/pass_registry.h"

namespace kuvane::pass_options {

using Value = std::optional<std::string_view>;

// --width: WidthGroupOptions, a group not named left 0.
PassRequest ParseWidth(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatWidth(const PassRequest& request, TextConverter from_sjis);

// --symbols: SymbolGroupOptions, a group not named left 0.
PassRequest ParseSymbols(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatSymbols(const PassRequest& request, TextConverter from_sjis);

// --case and --kana: the stored mode as a std::int16_t.
PassRequest ParseCase(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatCase(const PassRequest& request, TextConverter from_sjis);
PassRequest ParseKana(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatKana(const PassRequest& request, TextConverter from_sjis);

// --jis-x0208: the width of the result's letters and digits as an AlnumWidth, half when the
// option stands alone.
PassRequest ParseJisX0208(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatJisX0208(const PassRequest& request, TextConverter from_sjis);

// --dashes: the rules as a std::uint8_t of DashRule bits, kDefaultDashRules when the option
// stands alone; "none" is the empty set.
PassRequest ParseDashes(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatDashes(const PassRequest& request, TextConverter from_sjis);

// --expand-tabs: the tab width as an int.
PassRequest ParseExpandTabs(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatExpandTabs(const PassRequest& request, TextConverter from_sjis);

// The passes without a value: std::monostate.
PassRequest ParsePlain(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatPlain(const PassRequest& request, TextConverter from_sjis);

// --delete-prefix: the one entry as a Shift-JIS std::string.
PassRequest ParseDeletePrefix(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatDeletePrefix(const PassRequest& request, TextConverter from_sjis);

// --delete-list: the list's number, 1 or 2, as a std::int16_t.
PassRequest ParseList(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatList(const PassRequest& request, TextConverter from_sjis);
// The stored list and its stored empty-line option, as the window holds them once its list
// dialog has ended.
PassTransform MakeDeleteList(const PassRequest& request, const PrivateProfile& profile);

// The transforms of the two variants.
template <typename Transform, typename... Args>
PassTransform Line(Args&&... args) {
  return {std::make_unique<Transform>(std::forward<Args>(args)...), nullptr};
}
template <typename Transform, typename... Args>
PassTransform Block(Args&&... args) {
  return {nullptr, std::make_unique<Transform>(std::forward<Args>(args)...)};
}

}  // namespace kuvane::pass_options
