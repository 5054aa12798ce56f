#include "app/settings.h"
#include "commands/pass_options.h"
#include "convert/case_conversion.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

// The stored mode as a std::int16_t, named for what the text becomes: the stored mode 0 turns
// katakana into hiragana.
constexpr NamedValue kKanas[] = {{"hiragana", 0}, {"katakana", 1}};
constexpr char kWhat[] = "kana";

}  // namespace

extern constinit const CommandInfo kKana = {
    .id = ID_CONVERT_KANA,
    .prompt = "カタカナ←→ひらがな",
    .menu = {.menu = PassMenu::Convert,
             .caption = "カタカナ←→ひらがな(\x1eH)...",
             .on_toolbar = true},
    .ask = AskDialog<DialogKind::Kana, &ConversionSettings::KanaMode>,
    .pass = {.option = "--kana",
             .value = OptionValue::Required,
             .value_name = "hiragana|katakana",
             .help = "katakana to hiragana, or hiragana to katakana",
             .parse = ParseChoice<kKanas, kWhat>,
             .format = FormatChoice<kKanas>,
             .make =
                 [](const PassRequest& r, const PrivateProfile&) {
                   return Line<KanaConversion>(r.Values<std::int16_t>());
                 },
             .cost = PassCost::Heavy,
             .manual = R"(.BR \-\-kana=hiragana ", " \-\-kana=katakana
Turn full-width katakana into hiragana, or hiragana into full-width katakana.
)",
             .words = ChoiceWords<kKanas>}};

}  // namespace kuvane::passes
