#include "app/settings.h"
#include "commands/pass_options.h"
#include "convert/jis_x0208_conversion.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

// The width of the result's letters and digits as an AlnumWidth, half when the option stands
// alone.
constexpr NamedValue kJisWidths[] = {{"half", 0}, {"full", 1}};

PassRequest Parse(const PassInfo& pass, Value value, TextConverter) {
  const std::int16_t width = value ? Lookup(pass.option, "width", *value, kJisWidths) : 0;
  return Request(pass, width == 0 ? AlnumWidth::Half : AlnumWidth::Full);
}

std::optional<std::string> Format(const PassRequest& request, TextConverter) {
  return NameOf(request.Values<AlnumWidth>() == AlnumWidth::Half ? 0 : 1, kJisWidths);
}

// Any stored width but 0 stands for full width, as the dialog shows it.
Asked Ask(CommandContext& c, const CommandInfo& self) {
  if (!kuvane::Ask<DialogKind::JisX0208>(c.host, c.settings.JisWidth)) return std::nullopt;
  return PassRequest{&self.pass, c.settings.JisWidth == 0 ? AlnumWidth::Half : AlnumWidth::Full};
}

// The characters left as they were are counted.
PassTransform Make(const PassRequest& request, const PrivateProfile&) {
  auto conversion = std::make_unique<JisX0208Conversion>(request.Values<AlnumWidth>());
  PassTransform made;
  made.count = [&counted = *conversion] { return counted.unconverted(); };
  made.line = std::move(conversion);
  return made;
}

}  // namespace

extern constinit const CommandInfo kJisX0208 = {
    .id = ID_CONVERT_JIS_X0208,
    .prompt = "機種依存文字をJIS第一・第二水準の文字に変換",
    .menu = {.menu = PassMenu::Convert, .caption = "JIS第一・第二水準へ(\x1eJ)..."},
    .ask = Ask,
    .pass = {.option = "--jis-x0208",
             .value = OptionValue::Optional,
             .value_name = "half|full",
             .help = "vendor characters that JIS X 0208 lacks become their compatibility form "
                     "in JIS X 0208 and ASCII, its letters and digits half (default) or full "
                     "width; characters without such a form stay and are counted",
             .parse = Parse,
             .format = Format,
             .make = Make,
             .count = {.name = "unconverted", .status = "JIS第一・第二水準にない文字: "},
             .cost = PassCost::Heavy,
             .manual = R"(.BR \-\-jis\-x0208 [ =half | =full ]
Replace every NEC special character and IBM extension that JIS X 0208 lacks
by its Unicode compatibility decomposition, written in Shift-JIS,
when that is made of JIS X 0208 and ASCII characters only
(a circled digit one becomes 1,
a parenthesised kabushiki sign becomes the kanji kabu between parentheses,
the square era name Heisei becomes its two kanji).
Letters and digits of the result are
.B half
width as the decomposition gives them (the default), or
.B full
width.
A character without such a form, such as an IBM-extension kanji, stays as it is.
)",
             .words = ChoiceWords<kJisWidths>}};

}  // namespace kuvane::passes
