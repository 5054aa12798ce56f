/*
 * Turns the text after an option's '=' into the typed values of a PassRequest, and those values
 * back into text. Each Parse function has a Format counterpart that reads the same type from the
 * request, and where choices have names both go through one table, so a spelling is changed in one
 * place. Bad text ends in FailOption, which throws UsageError. MakeDeleteList belongs to a later
 * stage: it builds a transform from a parsed request and the stored profile.
 */
#include "commands/pass_options.h"

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "app/settings.h"
#include "convert/dash_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "lines/deletion_list.h"
#include "lines/line_deletion.h"

namespace kuvane::pass_options {
namespace {

// The request keeps a pointer to `pass`, which must outlive it. The std::any remembers the exact
// type stored here, so it has to be the very type the matching Format function names in
// Values<T>().
PassRequest Request(const PassInfo& pass, std::any values) { return {&pass, std::move(values)}; }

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

struct NamedValue {
  std::string_view name;
  std::int16_t value;
};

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

// The number behind a name differs by group: "half" is 1 for hiragana but 2 for katakana. Mode 0
// has no name in these group tables because it stands for a group that was not named.
constexpr NamedValue kHiraganaModes[] = {{"half", 1}, {"half-plain", 2}};
constexpr NamedValue kKatakanaModes[] = {{"full", 1}, {"half", 2}, {"half-plain", 3}};
constexpr NamedValue kWidthModes[] = {{"full", 1}, {"half", 2}};
// Here 0 is a choice of its own, not the mark of something left out.
constexpr NamedValue kCases[] = {{"upper", 0}, {"lower", 1}};
// Named for what the text becomes: the stored mode 0 turns katakana into hiragana.
constexpr NamedValue kKanas[] = {{"hiragana", 0}, {"katakana", 1}};
constexpr NamedValue kLists[] = {{"1", 1}, {"2", 2}};
constexpr NamedValue kJisWidths[] = {{"half", 0}, {"full", 1}};
// In the order they are spelled.
constexpr NamedValue kDashRuleNames[] = {
    {"kana", kHyphenAfterKana}, {"digits", kDashBetweenDigits}, {"join", kJoinLongVowels}};
constexpr std::string_view kNoDashRule = "none";

// Ties a group's name to its field and its permitted modes, so that parsing and formatting work
// from the same row.
struct WidthGroup {
  std::string_view name;
  std::int16_t WidthGroupOptions::*field;
  std::span<const NamedValue> modes;
};
// FormatWidth spells the groups in this order, whatever order they were given in. ParseWidth's
// error message repeats the names by hand, so a new group must be added there as well.
const WidthGroup kWidthGroups[] = {
    {"hiragana", &WidthGroupOptions::hiragana, kHiraganaModes},
    {"katakana", &WidthGroupOptions::katakana, kKatakanaModes},
    {"alpha", &WidthGroupOptions::alpha, kWidthModes},
    {"digit", &WidthGroupOptions::digit, kWidthModes},
    {"symbol", &WidthGroupOptions::other, kWidthModes},
};

}  // namespace

// Needs a value, since `*value` is read unchecked; ParsePassArgument ensures one for a pass
// declared OptionValue::Required. "alpha=half,digit=full" sets alpha to 2 and digit to 1 and
// leaves the other groups 0.
PassRequest ParseWidth(const PassInfo& pass, Value value, TextConverter) {
  const std::string_view name = pass.option;
  WidthGroupOptions width{};
  bool named[std::size(kWidthGroups)] = {};
  for (auto [group, mode] : SplitPairs(name, *value)) {
    std::size_t i = 0;
    while (i < std::size(kWidthGroups) && kWidthGroups[i].name != group) ++i;
    if (i == std::size(kWidthGroups))
      FailOption(name, "unknown group " + Quoted(group) +
                           " (one of hiragana, katakana, alpha, digit, symbol)");
    // Without this test a repeated group would silently take its last mode.
    if (named[i]) FailOption(name, "group " + Quoted(group) + " named twice");
    named[i] = true;
    width.*kWidthGroups[i].field = Lookup(name, "mode", mode, kWidthGroups[i].modes);
  }
  return Request(pass, width);
}

std::optional<std::string> FormatWidth(const PassRequest& request, TextConverter) {
  const auto& width = request.Values<WidthGroupOptions>();
  std::string list;
  // Groups at 0 are left out: alpha 2 and digit 2 alone give "alpha=half,digit=half".
  for (const WidthGroup& group : kWidthGroups)
    if (const std::int16_t mode = width.*group.field; mode != 0)
      AppendPair(list, group.name, NameOf(mode, group.modes));
  return list;
}

PassRequest ParseSymbols(const PassInfo& pass, Value value, TextConverter) {
  const std::string_view name = pass.option;
  SymbolGroupOptions symbols{};
  bool named[std::tuple_size_v<SymbolGroupOptions>] = {};
  for (auto [group, mode] : SplitPairs(name, *value)) {
    const std::optional<long> n = ParseNumber(group);
    // This range test must come before `named` and `symbols` are indexed. Group n is stored at
    // index n - 1, so "3=half" puts 2 at index 2. Repeats are found by number, not by spelling:
    // "3=half,03=full" is refused as naming group 3 twice.
    if (!n || *n < 1 || *n > 7) FailOption(name, "unknown group " + Quoted(group) + " (1 to 7)");
    if (named[*n - 1]) FailOption(name, "group " + Quoted(group) + " named twice");
    named[*n - 1] = true;
    symbols[static_cast<std::size_t>(*n - 1)] = Lookup(name, "mode", mode, kWidthModes);
  }
  return Request(pass, symbols);
}

std::optional<std::string> FormatSymbols(const PassRequest& request, TextConverter) {
  const auto& symbols = request.Values<SymbolGroupOptions>();
  std::string list;
  // Adds back the 1 that ParseSymbols took off, so index 2 is spelled as group 3.
  for (std::size_t i = 0; i < symbols.size(); ++i)
    if (symbols[i] != 0) AppendPair(list, std::to_string(i + 1), NameOf(symbols[i], kWidthModes));
  return list;
}

namespace {

// One std::int16_t, the stored mode or the list's number, by its name.
template <const auto& kChoices, const char* kWhat>
PassRequest ParseChoice(const PassInfo& pass, Value value) {
  // Lookup's std::int16_t goes into the request as it is, the type FormatChoice asks for. The
  // value must be present.
  return Request(pass, Lookup(pass.option, kWhat, *value, kChoices));
}

template <const auto& kChoices>
std::optional<std::string> FormatChoice(const PassRequest& request) {
  return NameOf(request.Values<std::int16_t>(), kChoices);
}

// A string literal cannot be a template argument, so the words for ParseChoice's messages are
// named arrays.
constexpr char kCaseWhat[] = "case";
constexpr char kKanaWhat[] = "kana";
constexpr char kListWhat[] = "list";

}  // namespace

PassRequest ParseCase(const PassInfo& pass, Value value, TextConverter) {
  return ParseChoice<kCases, kCaseWhat>(pass, value);
}
std::optional<std::string> FormatCase(const PassRequest& request, TextConverter) {
  return FormatChoice<kCases>(request);
}
PassRequest ParseKana(const PassInfo& pass, Value value, TextConverter) {
  return ParseChoice<kKanas, kKanaWhat>(pass, value);
}
std::optional<std::string> FormatKana(const PassRequest& request, TextConverter) {
  return FormatChoice<kKanas>(request);
}
PassRequest ParseList(const PassInfo& pass, Value value, TextConverter) {
  return ParseChoice<kLists, kListWhat>(pass, value);
}
std::optional<std::string> FormatList(const PassRequest& request, TextConverter) {
  return FormatChoice<kLists>(request);
}

PassRequest ParseJisX0208(const PassInfo& pass, Value value, TextConverter) {
  // An option standing alone gets 0, the same as "half".
  const std::int16_t width = value ? Lookup(pass.option, "width", *value, kJisWidths) : 0;
  return Request(pass, width == 0 ? AlnumWidth::Half : AlnumWidth::Full);
}

std::optional<std::string> FormatJisX0208(const PassRequest& request, TextConverter) {
  return NameOf(request.Values<AlnumWidth>() == AlnumWidth::Half ? 0 : 1, kJisWidths);
}

PassRequest ParseDashes(const PassInfo& pass, Value value, TextConverter) {
  const std::string_view name = pass.option;
  // Three cases: no value gives the default rules, "none" gives the empty set, and anything else
  // is a list of rule names. "none" counts only as the whole value; inside a list, as in
  // "kana,none", Lookup refuses it.
  if (!value) return Request(pass, kDefaultDashRules);
  // The type is written out because a plain 0 would be stored as an int, and FormatDashes would
  // then throw std::bad_any_cast.
  if (*value == kNoDashRule) return Request(pass, std::uint8_t{0});
  std::uint8_t rules = 0;
  std::string_view list = *value;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    const std::uint8_t rule = static_cast<std::uint8_t>(Lookup(name, "rule", item, kDashRuleNames));
    // Each rule is a bit of its own, so a bit already set means that the same name came before.
    if ((rules & rule) != 0) FailOption(name, "rule " + Quoted(item) + " named twice");
    rules |= rule;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return Request(pass, rules);
}

std::optional<std::string> FormatDashes(const PassRequest& request, TextConverter) {
  const std::uint8_t rules = request.Values<std::uint8_t>();
  std::string list;
  // Rules come out in table order, so "join,kana" is spelled back as "kana,join".
  for (const NamedValue& rule : kDashRuleNames) {
    if ((rules & rule.value) == 0) continue;
    if (!list.empty()) list += ',';
    list += rule.name;
  }
  // The empty set needs a word of its own, since ParseDashes refuses an empty value.
  return list.empty() ? std::string(kNoDashRule) : list;
}

PassRequest ParseExpandTabs(const PassInfo& pass, Value value, TextConverter) {
  int tab_width = kDefaultTabWidth;
  if (value) {
    // The window keeps any 16-bit width of 1 or more that the profile holds.
    const std::optional<long> n = ParseNumber(*value);
    // The range is checked while the number is still a long, so the cast to int below cannot lose
    // anything: "0" and "40000" are refused, "32767" is taken.
    if (!n || *n < 1 || *n > 32767)
      FailOption(pass.option, "tab width " + Quoted(*value) + " is not a number from 1 to 32767");
    tab_width = static_cast<int>(*n);
  }
  return Request(pass, tab_width);
}

std::optional<std::string> FormatExpandTabs(const PassRequest& request, TextConverter) {
  return std::to_string(request.Values<int>());
}

// The value is ignored; ParsePassArgument has already refused one for a pass declared
// OptionValue::None.
PassRequest ParsePlain(const PassInfo& pass, Value, TextConverter) {
  return Request(pass, std::monostate{});
}

std::optional<std::string> FormatPlain(const PassRequest&, TextConverter) { return std::nullopt; }

PassRequest ParseDeletePrefix(const PassInfo& pass, Value value, TextConverter to_sjis) {
  const std::string_view name = pass.option;
  // Converted before it is checked, because the length limit counts Shift-JIS bytes and the entry
  // is kept in that encoding.
  std::optional<std::string> entry = to_sjis(*value);
  if (!entry) FailOption(name, "the text " + Quoted(*value) + " has no Shift-JIS form");
  // The same rules as an entry added in the list dialog.
  if (const std::optional<EntryRefusal> refusal = CheckDeletionEntry(*entry)) {
    // No case needs a break: FailOption throws, so control cannot run on into the next one.
    switch (*refusal) {
      case EntryRefusal::Empty:
        FailOption(name, "the text is empty");
      case EntryRefusal::LeadingSpace:
      case EntryRefusal::LeadingControl:
        FailOption(name,
                   "the text may not begin with a space or a control character (write ~ for a "
                   "leading space)");
      case EntryRefusal::TooLong:
        FailOption(name, "the text is longer than " + std::to_string(kMaxEntryBytes) +
                             " bytes in Shift-JIS");
    }
  }
  return Request(pass, std::move(*entry));
}

// The request holds Shift-JIS, which the locale may be unable to express; that ends in UsageError
// rather than in an altered prefix.
std::optional<std::string> FormatDeletePrefix(const PassRequest& request, TextConverter from_sjis) {
  std::optional<std::string> text = from_sjis(request.Values<std::string>());
  if (!text) FailOption(request.pass->option, "the text has no form in the locale's encoding");
  return text;
}

// The request carries only the list's number. The entries and the empty-line option are read from
// the profile on each call, so a transform works with what is stored when it is made, not when the
// option was parsed.
PassTransform MakeDeleteList(const PassRequest& request, const PrivateProfile& profile) {
  const std::int16_t list = request.Values<std::int16_t>();
  // The option is read with the rest of the settings.
  ConversionSettings settings;
  LoadSettings(profile, settings);
  const bool delete_empty = (list == 1 ? settings.DelNullOption1 : settings.DelNullOption2) != 0;
  // Any number but 1 selects the second list here and in the option above; ParseList lets through
  // only 1 and 2.
  const char* section = list == 1 ? profile_names::kDelList1 : profile_names::kDelList2;
  return Line<ListLineDeletion>(ReadDeletionList(profile, section), delete_empty);
}

}  // namespace kuvane::pass_options
