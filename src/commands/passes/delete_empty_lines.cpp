#include "commands/pass_options.h"
#include "lines/line_deletion.h"
#include "lines/texts.h"

namespace kuvane::passes {

using namespace pass_options;

extern constinit const CommandInfo kDeleteEmptyLines = {
    .id = ID_DELETE_EMPTY_LINES,
    .prompt = "改行だけの行を削除",
    .menu = {.menu = PassMenu::Delete,
             .caption = "改行行削除(\x1e"
                        "C)",
             .on_toolbar = true},
    .ask = AskConfirm<texts::kDeleteEmptyLines, texts::kDeleteEmptyLinesCaption>,
    .pass = {
        .option = "--delete-empty-lines",
        .help = "delete lines of the line break alone",
        .parse = ParsePlain,
        .format = FormatPlain,
        .make = [](const PassRequest&, const PrivateProfile&) { return Line<EmptyLineDeletion>(); },
        .recount = Recount::ChunksWritten,
        .manual = R"(.B \-\-delete\-empty\-lines
Delete every line that consists of its line break alone.
)"}};

}  // namespace kuvane::passes
