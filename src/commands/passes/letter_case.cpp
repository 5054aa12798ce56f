#include "app/settings.h"
#include "commands/pass_options.h"
#include "convert/case_conversion.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

// The stored mode as a std::int16_t.
constexpr NamedValue kCases[] = {{"upper", 0}, {"lower", 1}};
constexpr char kWhat[] = "case";

}  // namespace

extern constinit const CommandInfo kLetterCase = {
    .id = ID_CONVERT_CASE,
    .prompt = "大文字・小文字変換",
    .menu = {.menu = PassMenu::Convert, .caption = "大文字←→小文字(\x1eU)...", .on_toolbar = true},
    .ask = AskDialog<DialogKind::Case, &ConversionSettings::CaseMode>,
    .pass = {.option = "--case",
             .value = OptionValue::Required,
             .value_name = "upper|lower",
             .help = "letter case",
             .parse = ParseChoice<kCases, kWhat>,
             .format = FormatChoice<kCases>,
             .make =
                 [](const PassRequest& r, const PrivateProfile&) {
                   return Line<CaseConversion>(r.Values<std::int16_t>());
                 },
             .recount = Recount::ChunksRead,
             .manual = R"(.BR \-\-case=upper ", " \-\-case=lower
Turn every Latin letter, half-width and full-width alike,
into upper or lower case, each in its own width.
)",
             .words = ChoiceWords<kCases>}};

}  // namespace kuvane::passes
