#include "lines/tab_expansion.h"
#include "app/settings.h"
#include "commands/pass_options.h"
#include "lines/texts.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

// The tab width as an int.
PassRequest Parse(const PassInfo& pass, Value value, TextConverter) {
  int tab_width = kDefaultTabWidth;
  if (value) {
    // The window keeps any 16-bit width of 1 or more that the profile holds.
    const std::optional<long> n = ParseNumber(*value);
    if (!n || *n < 1 || *n > 32767)
      FailOption(pass.option, "tab width " + Quoted(*value) + " is not a number from 1 to 32767");
    tab_width = static_cast<int>(*n);
  }
  return Request(pass, tab_width);
}

std::optional<std::string> Format(const PassRequest& request, TextConverter) {
  return std::to_string(request.Values<int>());
}

// Tab expansion at the tab width of the settings.
Asked Ask(CommandContext& c, const CommandInfo& self) {
  if (!Confirm(c.host, texts::kTabToSpace, texts::kTabToSpaceCaption)) return std::nullopt;
  return PassRequest{&self.pass, EffectiveTabWidth(c.settings.TabWidth)};
}

// The widths the tab-width dialog offers.
ValueWords Words() {
  return {.form = ValueWords::Form::Words, .words = {"2", "4", "6", "8", "10"}};
}

}  // namespace

extern constinit const CommandInfo kTabExpansion = {
    .id = ID_TAB_TO_SPACE,
    .prompt = "ﾀﾌﾞ停止位置までｽﾍﾟｰｽ挿入",
    .menu = {.menu = PassMenu::Convert,
             .caption = "ﾀﾌﾞ→ｽﾍﾟｰｽ(\x1eT)",
             .group_start = true,
             .on_toolbar = true},
    .ask = Ask,
    .pass = {.option = "--expand-tabs",
             .value = OptionValue::Optional,
             .value_name = "N",
             .help = "tabs to spaces with a tab stop every N columns (default 4)",
             .parse = Parse,
             .format = Format,
             .make = [](const PassRequest& r,
                        const PrivateProfile&) { return Line<TabExpansion>(r.Values<int>()); },
             .cost = PassCost::Heavy,
             .manual = R"(.BR \-\-expand\-tabs [ =\c
.IR N ]
Replace every tab by the spaces up to the next tab stop,
with a tab stop every
.I N
columns, from 1 to 32767 (default 4).
)",
             .words = Words}};

}  // namespace kuvane::passes
