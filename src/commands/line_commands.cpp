#include "commands/line_commands.h"

#include "commands/deletion_list_model.h"

namespace kuvane {

bool Confirm(Host& host, const char* text, const char* caption) {
  return host.ShowMessage(text, caption, Buttons::YesNo, Icon::None) == Reply::Yes;
}

void OnTabWidth(Host& host, ConversionSettings& settings) {
  Ask<DialogKind::TabWidth>(host, settings.TabWidth);
  host.RequestRepaint(true);
}

bool AskDeletionList(Host& host, PrivateProfile& profile, const char* section,
                     std::int16_t& option) {
  DelListModel model(host, profile, section, option);
  const bool ok = Ask<DialogKind::DeletionList>(host, model);
  // Stored before the pass runs, whose transform reads the stored list and option, and so
  // stored even when the pass fails.
  option = model.DelNull();
  profile.WriteInt(section, profile_names::kDelNull, option);
  return ok;
}

}  // namespace kuvane
