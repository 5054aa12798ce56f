#include "commands/pass_options.h"
#include "lines/tab_expansion.h"
#include "lines/texts.h"

namespace kuvane::passes {

using namespace pass_options;

// The two directions of one exchange, each a command and a pass of its own.

extern constinit const CommandInfo kTabsToCommas = {
    .id = ID_TAB_TO_COMMA,
    .prompt = "ﾀﾌﾞをｶﾝﾏに変換",
    .menu = {.menu = PassMenu::Convert,
             .caption = "ﾀﾌﾞ→ｶﾝﾏ(\x1eM)",
             .group_start = true,
             .on_toolbar = true},
    .ask = AskConfirm<texts::kTabToComma, texts::kTabToCommaCaption>,
    .pass = {.option = "--tabs-to-commas",
             .help = "every tab becomes a comma",
             .parse = ParsePlain,
             .format = FormatPlain,
             .make =
                 [](const PassRequest&, const PrivateProfile&) {
                   return Block<TabCommaExchange>(TabCommaDirection::TabsToCommas);
                 },
             .variant = PassVariant::Block,
             .manual = R"(.B \-\-tabs\-to\-commas
Turn every tab into a comma.
)"}};

extern constinit const CommandInfo kCommasToTabs = {
    .id = ID_COMMA_TO_TAB,
    .prompt = "ｶﾝﾏをﾀﾌﾞに変換",
    .menu = {.menu = PassMenu::Convert, .caption = "ｶﾝﾏ→ﾀﾌﾞ(\x1eK)", .on_toolbar = true},
    .ask = AskConfirm<texts::kCommaToTab, texts::kCommaToTabCaption>,
    .pass = {.option = "--commas-to-tabs",
             .help = "every comma becomes a tab",
             .parse = ParsePlain,
             .format = FormatPlain,
             .make =
                 [](const PassRequest&, const PrivateProfile&) {
                   return Block<TabCommaExchange>(TabCommaDirection::CommasToTabs);
                 },
             .variant = PassVariant::Block,
             .manual = R"(.B \-\-commas\-to\-tabs
Turn every comma into a tab.
)"}};

}  // namespace kuvane::passes
