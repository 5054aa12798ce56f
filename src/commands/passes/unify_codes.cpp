#include "commands/pass_options.h"
#include "convert/code_unification.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

// The unification has nothing to choose: its dialog says what it does and runs it or not.
Asked Ask(CommandContext& c, const CommandInfo& self) {
  if (!kuvane::Ask<DialogKind::UnifyCodes>(c.host)) return std::nullopt;
  return PassRequest{&self.pass, std::monostate{}};
}

}  // namespace

extern constinit const CommandInfo kUnifyCodes = {
    .id = ID_CONVERT_UNIFY_CODES,
    .prompt = "機種依存文字の重複コードを統一",
    .menu = {.menu = PassMenu::Convert,
             .caption = "機種依存文字の統一(\x1e"
                        "D)..."},
    .ask = Ask,
    .pass = {
        .option = "--unify-codes",
        .help = "one code for each character: a vendor code that repeats another code of "
                "its character becomes the code that code page 932 writes for it",
        .parse = ParsePlain,
        .format = FormatPlain,
        .make = [](const PassRequest&, const PrivateProfile&) { return Line<CodeUnification>(); },
        .cost = PassCost::Heavy,
        .manual = R"(.B \-\-unify\-codes
One code for each character.
Code page 932 holds some characters under two or three codes:
the NEC-selected IBM extensions repeat the IBM extensions,
and some NEC special characters and IBM extensions repeat JIS X 0208 characters
or each other.
Every such code becomes the one that code page 932 writes for its character:
the JIS X 0208 code first, then the NEC special row's, then the IBM extension's;
no NEC-selected IBM extension code remains.
)"}};

}  // namespace kuvane::passes
