#include "commands/pass_options.h"
#include "lines/deletion_list.h"
#include "lines/line_deletion.h"

namespace kuvane::passes {
namespace {

using namespace pass_options;

// The one entry as a Shift-JIS std::string.
PassRequest Parse(const PassInfo& pass, Value value, TextConverter to_sjis) {
  const std::string_view name = pass.option;
  std::optional<std::string> entry = to_sjis(*value);
  if (!entry) FailOption(name, "the text " + Quoted(*value) + " has no Shift-JIS form");
  // The same rules as an entry added in the list dialog.
  if (const std::optional<EntryRefusal> refusal = CheckDeletionEntry(*entry)) {
    switch (*refusal) {
      case EntryRefusal::Empty:
        FailOption(name, "the text is empty");
      case EntryRefusal::LeadingSpace:
      case EntryRefusal::LeadingControl:
        FailOption(name,
                   "the text may not begin with a space or a control character (write ~ for a "
                   "leading space)");
      case EntryRefusal::TooLong:
        FailOption(name, "the text is longer than " + std::to_string(kMaxEntryBytes) +
                             " bytes in Shift-JIS");
    }
  }
  return Request(pass, std::move(*entry));
}

std::optional<std::string> Format(const PassRequest& request, TextConverter from_sjis) {
  std::optional<std::string> text = from_sjis(request.Values<std::string>());
  if (!text) FailOption(request.pass->option, "the text has no form in the locale's encoding");
  return text;
}

}  // namespace

// The window deletes by a prefix through a list of one entry.
extern constinit const CommandInfo kDeletePrefix = {
    .pass = {.option = "--delete-prefix",
             .value = OptionValue::Required,
             .value_name = "TEXT",
             .help = "delete lines that begin with TEXT (a first ~ stands for a space)",
             .parse = Parse,
             .format = Format,
             .make =
                 [](const PassRequest& r, const PrivateProfile&) {
                   return Line<ListLineDeletion>(std::vector<std::string>{r.Values<std::string>()},
                                                 /*delete_empty=*/false);
                 },
             .recount = Recount::ChunksWritten,
             .manual = R"(.BI \-\-delete\-prefix= TEXT
Delete every line that begins with
.IR TEXT .
As an entry of the window's deletion lists,
.I TEXT
is 1 to 80 bytes long in Shift-JIS
and does not begin with a space or a control character;
a
.B ~
as its first character stands for a space.
)"}};

}  // namespace kuvane::passes
