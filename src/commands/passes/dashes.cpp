#include "app/settings.h"
#include "commands/pass_options.h"
#include "convert/dash_unification.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

// The rules as a std::uint8_t of DashRule bits, kDefaultDashRules when the option stands alone;
// "none" is the empty set. In the order they are spelled.
constexpr NamedValue kRuleNames[] = {
    {"kana", kHyphenAfterKana}, {"digits", kDashBetweenDigits}, {"join", kJoinLongVowels}};
constexpr std::string_view kNoRule = "none";

PassRequest Parse(const PassInfo& pass, Value value, TextConverter) {
  const std::string_view name = pass.option;
  if (!value) return Request(pass, kDefaultDashRules);
  if (*value == kNoRule) return Request(pass, std::uint8_t{0});
  std::uint8_t rules = 0;
  std::string_view list = *value;
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view item = list.substr(0, comma);
    const std::uint8_t rule = static_cast<std::uint8_t>(Lookup(name, "rule", item, kRuleNames));
    if ((rules & rule) != 0) FailOption(name, "rule " + Quoted(item) + " named twice");
    rules |= rule;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return Request(pass, rules);
}

std::optional<std::string> Format(const PassRequest& request, TextConverter) {
  const std::uint8_t rules = request.Values<std::uint8_t>();
  std::string list;
  for (const NamedValue& rule : kRuleNames) {
    if ((rules & rule.value) == 0) continue;
    if (!list.empty()) list += ',';
    list += rule.name;
  }
  return list.empty() ? std::string(kNoRule) : list;
}

// Each stored rule but 0 is on.
Asked Ask(CommandContext& c, const CommandInfo& self) {
  const DashOptions& dashes = c.settings.Dashes;
  if (!kuvane::Ask<DialogKind::Dashes>(c.host, c.settings.Dashes)) return std::nullopt;
  std::uint8_t rules = 0;
  if (dashes.kana != 0) rules |= kHyphenAfterKana;
  if (dashes.digits != 0) rules |= kDashBetweenDigits;
  if (dashes.join != 0) rules |= kJoinLongVowels;
  return PassRequest{&self.pass, rules};
}

ValueWords Words() {
  return {
      .form = ValueWords::Form::List, .words = NamesOf(kRuleNames), .alone = std::string(kNoRule)};
}

}  // namespace

extern constinit const CommandInfo kDashes = {
    .id = ID_CONVERT_DASHES,
    .prompt = "長音記号・ハイフンの統一",
    .menu = {.menu = PassMenu::Convert, .caption = "長音・ハイフンの統一(\x1eL)..."},
    .ask = Ask,
    .pass = {.option = "--dashes",
             .value = OptionValue::Optional,
             .value_name = "RULES",
             .help = "long-vowel marks and hyphens; RULES is none or a list of kana (a hyphen "
                     "after kana becomes the long-vowel mark), digits (a dash between digits "
                     "becomes a hyphen) and join (a run of long-vowel marks after kana becomes "
                     "one); default kana,digits",
             .parse = Parse,
             .format = Format,
             .make =
                 [](const PassRequest& r, const PrivateProfile&) {
                   return Line<DashUnification>(r.Values<std::uint8_t>());
                 },
             .cost = PassCost::Heavy,
             .manual = R"(.BR \-\-dashes [ =\c
.IR RULES ]
Unify long-vowel marks and hyphens.
.I RULES
is
.B none
or a comma-separated list of
.RS
.TP
.B kana
a hyphen, minus or dash directly after a kana becomes the long-vowel mark,
the half-width one after a half-width kana;
.TP
.B digits
a long-vowel mark, hyphen or dash directly between two digits of one width
becomes the hyphen of that width;
.TP
.B join
a run of long-vowel marks after a kana becomes one.
.RE
.IP
Without a value the rules are
.BR kana,digits .
A dash between letters, at a line start or between spaces stays.
)",
             .words = Words}};

}  // namespace kuvane::passes
