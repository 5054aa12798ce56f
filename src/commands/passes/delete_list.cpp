#include "app/settings.h"
#include "commands/pass_options.h"
#include "lines/deletion_list.h"
#include "lines/line_deletion.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

// The list's number, 1 or 2, as a std::int16_t.
constexpr NamedValue kLists[] = {{"1", 1}, {"2", 2}};
constexpr char kWhat[] = "list";

// The stored list and its stored empty-line option, as the window holds them once its list
// dialog has ended.
PassTransform Make(const PassRequest& request, const PrivateProfile& profile) {
  const std::int16_t list = request.Values<std::int16_t>();
  // The option is read with the rest of the settings.
  ConversionSettings settings;
  LoadSettings(profile, settings);
  const bool delete_empty = (list == 1 ? settings.DelNullOption1 : settings.DelNullOption2) != 0;
  const char* section = list == 1 ? profile_names::kDelList1 : profile_names::kDelList2;
  return Line<ListLineDeletion>(ReadDeletionList(profile, section), delete_empty);
}

}  // namespace

// The pass of both list commands.
extern constinit const CommandInfo kDeleteList = {
    .pass = {.option = "--delete-list",
             .value = OptionValue::Required,
             .value_name = "1|2",
             .help = "delete lines by the stored deletion list 1 or 2 and its stored empty-line "
                     "option",
             .parse = ParseChoice<kLists, kWhat>,
             .format = FormatChoice<kLists>,
             .make = Make,
             .recount = Recount::ChunksWritten,
             .manual = R"(.BR \-\-delete\-list=1 ", " \-\-delete\-list=2
Delete every line that begins with an entry of the stored deletion list 1 or 2,
and, when the list's stored option to delete lines of a line break alone is on,
those lines as well.
The list and its option are read from
.BR KUVANE.INI .
)",
             .words = ChoiceWords<kLists>}};

namespace {

// Both list commands run the one pass --delete-list, with their list's number.
template <std::int16_t kList>
Asked AskList(CommandContext& c, const CommandInfo&) {
  const bool first = kList == 1;
  if (!AskDeletionList(c.host, c.profile,
                       first ? profile_names::kDelList1 : profile_names::kDelList2,
                       first ? c.settings.DelNullOption1 : c.settings.DelNullOption2))
    return std::nullopt;
  return PassRequest{&kDeleteList.pass, kList};
}

}  // namespace

extern constinit const CommandInfo kDeleteByList1 = {
    .id = ID_DELETE_BY_LIST1,
    .prompt = "ﾘｽﾄﾎﾞｯｸｽ1で削除行指定",
    .menu = {.menu = PassMenu::Delete,
             .caption = "詳細指定1(\x1eL)...",
             .group_start = true,
             .on_toolbar = true},
    .ask = AskList<1>,
};
extern constinit const CommandInfo kDeleteByList2 = {
    .id = ID_DELETE_BY_LIST2,
    .prompt = "ﾘｽﾄﾎﾞｯｸｽ2で削除行指定",
    .menu = {.menu = PassMenu::Delete, .caption = "詳細指定2(\x1eP)...", .on_toolbar = true},
    .ask = AskList<2>,
};

}  // namespace kuvane::passes
