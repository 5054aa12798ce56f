#include "commands/pass_options.h"
#include "lines/line_deletion.h"
#include "lines/texts.h"

namespace kuvane::passes {

using namespace pass_options;

extern constinit const CommandInfo kDeleteBlankLines = {
    .id = ID_DELETE_BLANK_LINES,
    .prompt = "改行･ｽﾍﾟｰｽだけの行を削除",
    .menu = {.menu = PassMenu::Delete, .caption = "空白行削除(\x1eH)", .on_toolbar = true},
    .ask = AskConfirm<texts::kDeleteBlankLines, texts::kDeleteBlankLinesCaption>,
    .pass = {
        .option = "--delete-blank-lines",
        .help = "delete lines of spaces, tabs, backspaces and full-width spaces alone",
        .parse = ParsePlain,
        .format = FormatPlain,
        .make = [](const PassRequest&, const PrivateProfile&) { return Line<BlankLineDeletion>(); },
        .recount = Recount::ChunksWritten,
        .manual = R"(.B \-\-delete\-blank\-lines
Delete every line that holds nothing but spaces, tabs, backspaces
and full-width spaces before its line break.
)"}};

}  // namespace kuvane::passes
