#include "commands/pass_options.h"

namespace kuvane::pass_options {

// Splits "a=b,c=d" into its pairs; every item must hold one '='.
std::vector<std::pair<std::string_view, std::string_view>> SplitPairs(std::string_view name,
                                                                      std::string_view list) {
  // The pairs are views into the caller's text and are valid only as long as that text is.
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  while (true) {
    const std::size_t comma = list.find(',');
    // Without a comma the count is npos and the item is all that remains.
    const std::string_view item = list.substr(0, comma);
    const std::size_t eq = item.find('=');
    // An empty list or a trailing comma leaves an empty item, which is refused here too. Only the
    // first '=' splits, so "a=b=c" gives the mode "b=c", left for Lookup to refuse.
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == item.size())
      FailOption(name, "expected GROUP=MODE, got " + Quoted(item));
    pairs.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return pairs;
}

// Appends "name=value" to a comma-separated list.
void AppendPair(std::string& list, std::string_view name, std::string_view value) {
  if (!list.empty()) list += ',';
  list.append(name).append(1, '=').append(value);
}

// Returns the value whose name equals `text` exactly, case included. The names passed over are
// gathered for the error message, which therefore lists every choice when none matched; FailOption
// does not return, so nothing follows it.
std::int16_t Lookup(std::string_view option, std::string_view what, std::string_view text,
                    std::span<const NamedValue> choices) {
  std::string names;
  for (const NamedValue& choice : choices) {
    if (choice.name == text) return choice.value;
    names += names.empty() ? "" : ", ";
    names += choice.name;
  }
  FailOption(option,
             "unknown " + std::string(what) + " " + Quoted(text) + " (one of " + names + ")");
}

// The spelling of `value`; a value no spelling gives is spelled as a number, which the parser
// refuses rather than reading it as another choice.
std::string NameOf(std::int16_t value, std::span<const NamedValue> choices) {
  for (const NamedValue& choice : choices)
    if (choice.value == value) return std::string(choice.name);
  return std::to_string(value);
}

std::vector<std::string> NamesOf(std::span<const NamedValue> choices) {
  std::vector<std::string> names;
  for (const NamedValue& choice : choices) names.emplace_back(choice.name);
  return names;
}

// The value is ignored; ParsePassArgument has already refused one for a pass declared
// OptionValue::None.
PassRequest ParsePlain(const PassInfo& pass, Value, TextConverter) {
  return Request(pass, std::monostate{});
}

std::optional<std::string> FormatPlain(const PassRequest&, TextConverter) { return std::nullopt; }

}  // namespace kuvane::pass_options
