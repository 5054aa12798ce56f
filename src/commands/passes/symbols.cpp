#include "app/settings.h"
#include "commands/pass_options.h"
#include "convert/symbol_conversion.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

constexpr NamedValue kWidthModes[] = {{"full", 1}, {"half", 2}};
constexpr std::size_t kGroups = std::tuple_size_v<SymbolGroupOptions>;

// SymbolGroupOptions, a group not named left 0.
PassRequest Parse(const PassInfo& pass, Value value, TextConverter) {
  const std::string_view name = pass.option;
  SymbolGroupOptions symbols{};
  bool named[kGroups] = {};
  for (auto [group, mode] : SplitPairs(name, *value)) {
    const std::optional<long> n = ParseNumber(group);
    if (!n || *n < 1 || *n > 7) FailOption(name, "unknown group " + Quoted(group) + " (1 to 7)");
    if (named[*n - 1]) FailOption(name, "group " + Quoted(group) + " named twice");
    named[*n - 1] = true;
    symbols[static_cast<std::size_t>(*n - 1)] = Lookup(name, "mode", mode, kWidthModes);
  }
  return Request(pass, symbols);
}

std::optional<std::string> Format(const PassRequest& request, TextConverter) {
  const auto& symbols = request.Values<SymbolGroupOptions>();
  std::string list;
  for (std::size_t i = 0; i < symbols.size(); ++i)
    if (symbols[i] != 0) AppendPair(list, std::to_string(i + 1), NameOf(symbols[i], kWidthModes));
  return list;
}

ValueWords Words() {
  ValueWords words{.form = ValueWords::Form::Pairs};
  for (std::size_t i = 0; i < kGroups; ++i) {
    words.words.push_back(std::to_string(i + 1));
    words.modes.push_back(NamesOf(kWidthModes));
  }
  return words;
}

}  // namespace

extern constinit const CommandInfo kSymbols = {
    .id = ID_CONVERT_SYMBOL,
    .prompt = "半角記号変換",
    .menu = {.menu = PassMenu::Convert, .caption = "半角記号変換(\x1eG)...", .on_toolbar = true},
    .ask = AskDialog<DialogKind::Symbols, &ConversionSettings::SymbolOptions>,
    .pass = {.option = "--symbols",
             .value = OptionValue::Required,
             .value_name = "N=M[,N=M]...",
             .help = "half-width symbols; N is the group 1 to 7, M full or half",
             .parse = Parse,
             .format = Format,
             .make =
                 [](const PassRequest& r, const PrivateProfile&) {
                   return Line<SymbolConversion>(r.Values<SymbolGroupOptions>());
                 },
             .cost = PassCost::Heavy,
             .manual = R"(.BI \-\-symbols= N = M\c
.RI [, N = M ]...
Half-width symbol conversion of the fixed symbol groups
.I N
from 1 to 7, each
.RB "to " full " or " half
width:
1 comma and full stop marks, 2 quotation marks,
3 colon, semicolon and middle dot,
4 brackets, 5 arithmetic signs, 6 other signs, 7 the long-vowel mark.
Groups not named are not converted.
)",
             .words = Words}};

}  // namespace kuvane::passes
