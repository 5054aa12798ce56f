#include "app/settings.h"
#include "commands/pass_options.h"
#include "convert/width_conversion.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

constexpr NamedValue kHiraganaModes[] = {{"half", 1}, {"half-plain", 2}};
constexpr NamedValue kKatakanaModes[] = {{"full", 1}, {"half", 2}, {"half-plain", 3}};
constexpr NamedValue kWidthModes[] = {{"full", 1}, {"half", 2}};

struct WidthGroup {
  std::string_view name;
  std::int16_t WidthGroupOptions::*field;
  std::span<const NamedValue> modes;
};
const WidthGroup kWidthGroups[] = {
    {"hiragana", &WidthGroupOptions::hiragana, kHiraganaModes},
    {"katakana", &WidthGroupOptions::katakana, kKatakanaModes},
    {"alpha", &WidthGroupOptions::alpha, kWidthModes},
    {"digit", &WidthGroupOptions::digit, kWidthModes},
    {"symbol", &WidthGroupOptions::other, kWidthModes},
};

// WidthGroupOptions, a group not named left 0.
PassRequest Parse(const PassInfo& pass, Value value, TextConverter) {
  const std::string_view name = pass.option;
  WidthGroupOptions width{};
  bool named[std::size(kWidthGroups)] = {};
  for (auto [group, mode] : SplitPairs(name, *value)) {
    std::size_t i = 0;
    while (i < std::size(kWidthGroups) && kWidthGroups[i].name != group) ++i;
    if (i == std::size(kWidthGroups))
      FailOption(name, "unknown group " + Quoted(group) +
                           " (one of hiragana, katakana, alpha, digit, symbol)");
    if (named[i]) FailOption(name, "group " + Quoted(group) + " named twice");
    named[i] = true;
    width.*kWidthGroups[i].field = Lookup(name, "mode", mode, kWidthGroups[i].modes);
  }
  return Request(pass, width);
}

std::optional<std::string> Format(const PassRequest& request, TextConverter) {
  const auto& width = request.Values<WidthGroupOptions>();
  std::string list;
  for (const WidthGroup& group : kWidthGroups)
    if (const std::int16_t mode = width.*group.field; mode != 0)
      AppendPair(list, group.name, NameOf(mode, group.modes));
  return list;
}

ValueWords Words() {
  ValueWords words{.form = ValueWords::Form::Pairs};
  for (const WidthGroup& group : kWidthGroups) {
    words.words.emplace_back(group.name);
    words.modes.push_back(NamesOf(group.modes));
  }
  return words;
}

}  // namespace

extern constinit const CommandInfo kWidth = {
    .id = ID_CONVERT_WIDTH,
    .prompt = "全角・半角変換",
    .menu = {.menu = PassMenu::Convert,
             .caption = "全角←→半角(\x1e"
                        "C)...",
             .on_toolbar = true},
    .ask = AskDialog<DialogKind::Width, &ConversionSettings::WidthOptions>,
    .pass = {.option = "--width",
             .value = OptionValue::Required,
             .value_name = "G=M[,G=M]...",
             .help = "full/half width; G is hiragana (M half, half-plain), katakana (full, half, "
                     "half-plain), alpha, digit or symbol (full, half); groups not named are "
                     "left alone",
             .parse = Parse,
             .format = Format,
             .make =
                 [](const PassRequest& r, const PrivateProfile&) {
                   return Line<WidthConversion>(r.Values<WidthGroupOptions>());
                 },
             .cost = PassCost::Heavy,
             .manual = R"(.BI \-\-width= G = M\c
.RI [, G = M ]...
Full-width/half-width conversion.
Each
.IR G = M
names a group and its mode; a group may be named once in a list,
and groups not named are not converted.
.RS
.TP
.B hiragana
.B half
turns hiragana into half-width katakana, voiced and semi-voiced kana
written with a separate voicing mark;
.B half\-plain
drops the voicing marks.
.TP
.B katakana
.B full
widens half-width katakana, joining a following voicing mark;
.B half
narrows full-width katakana, writing voicing marks separately;
.B half\-plain
narrows them without voicing marks.
.TP
.BR alpha ", " digit ", " symbol
.B full
widens Latin letters, digits or other symbols;
.B half
narrows them.
.RE
)",
             .words = Words}};

}  // namespace kuvane::passes
