#pragma once

// What several passes share in declaring themselves: the pieces their option values are parsed
// and spelled with, the questions their commands ask, and the two shapes of a transform. Each
// pass keeps the rest in its own file under passes/.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "commands/command_registry.h"
#include "commands/line_commands.h"
#include "commands/pass_registry.h"
#include "convert/character_walk.h"
#include "lines/line_deletion.h"

namespace kuvane::pass_options {

using Value = std::optional<std::string_view>;
using Asked = std::optional<PassRequest>;

inline PassRequest Request(const PassInfo& pass, std::any values) {
  return {&pass, std::move(values)};
}

// Splits "a=b,c=d" into its pairs; every item must hold one '='.
std::vector<std::pair<std::string_view, std::string_view>> SplitPairs(std::string_view name,
                                                                      std::string_view list);

// Appends "name=value" to a comma-separated list.
void AppendPair(std::string& list, std::string_view name, std::string_view value);

struct NamedValue {
  std::string_view name;
  std::int16_t value;
};

// The value spelled `text` among `choices`; throws UsageError naming them all otherwise.
std::int16_t Lookup(std::string_view option, std::string_view what, std::string_view text,
                    std::span<const NamedValue> choices);

// The spelling of `value`; a value no spelling gives is spelled as a number, which the parser
// refuses rather than reading it as another choice.
std::string NameOf(std::int16_t value, std::span<const NamedValue> choices);

// The names of `choices`, in their order, for the shell completion.
std::vector<std::string> NamesOf(std::span<const NamedValue> choices);

// A pass whose value is one std::int16_t by its name: the stored mode or the list's number.
template <const auto& kChoices, const char* kWhat>
PassRequest ParseChoice(const PassInfo& pass, Value value, TextConverter) {
  return Request(pass, Lookup(pass.option, kWhat, *value, kChoices));
}
template <const auto& kChoices>
std::optional<std::string> FormatChoice(const PassRequest& request, TextConverter) {
  return NameOf(request.Values<std::int16_t>(), kChoices);
}
template <const auto& kChoices>
ValueWords ChoiceWords() {
  return {.form = ValueWords::Form::Words, .words = NamesOf(kChoices)};
}

// The passes without a value: std::monostate.
PassRequest ParsePlain(const PassInfo& pass, Value value, TextConverter to_sjis);
std::optional<std::string> FormatPlain(const PassRequest& request, TextConverter from_sjis);

// The question of a character conversion: its dialog, opened with the stored values, keeps them
// in the settings on OK.
template <DialogKind kDialog, auto kField>
Asked AskDialog(CommandContext& c, const CommandInfo& self) {
  auto& values = c.settings.*kField;
  if (!Ask<kDialog>(c.host, values)) return std::nullopt;
  return PassRequest{&self.pass, values};
}

// The question of a pass without values: a Yes/No confirmation.
template <const char* kText, const char* kCaption>
Asked AskConfirm(CommandContext& c, const CommandInfo& self) {
  if (!Confirm(c.host, kText, kCaption)) return std::nullopt;
  return PassRequest{&self.pass, std::monostate{}};
}

// The transforms of the two variants. A line transform is known for what its type is: a
// character conversion or a whole-line deletion.
template <typename Transform, typename... Args>
PassTransform Line(Args&&... args) {
  auto transform = std::make_unique<Transform>(std::forward<Args>(args)...);
  PassTransform made;
  if constexpr (std::is_base_of_v<CharacterConversion, Transform>)
    made.conversion = transform.get();
  if constexpr (std::is_base_of_v<WholeLineDeletion, Transform>) made.deletion = transform.get();
  made.line = std::move(transform);
  return made;
}
template <typename Transform, typename... Args>
PassTransform Block(Args&&... args) {
  PassTransform made;
  made.block = std::make_unique<Transform>(std::forward<Args>(args)...);
  return made;
}

}  // namespace kuvane::pass_options
