#include "commands/deletion_list_model.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "app/command.h"
#include "app/texts.h"
#include "lines/deletion_list.h"
#include "lines/texts.h"

namespace kuvane {

DelListModel::DelListModel(Host& host, PrivateProfile& profile, std::string section,
                           std::int16_t del_null)
    : host_(host),
      profile_(profile),
      section_(std::move(section)),
      items_(ReadDeletionList(profile, section_)),
      del_null_(del_null) {
  // The list shows its items sorted whatever order a hand-edited profile holds them in.
  std::stable_sort(items_.begin(), items_.end());
}

void DelListModel::TakeValues(std::string_view entry, std::int16_t del_null) {
  entry_ = entry;
  del_null_ = del_null;
}

bool DelListModel::AddEntry(std::string_view entry, std::int16_t del_null) {
  TakeValues(entry, del_null);
  if (const std::optional<EntryRefusal> refusal = CheckDeletionEntry(entry_)) {
    switch (*refusal) {
      case EntryRefusal::Empty:
        host_.ShowMessage(texts::kEmptyEntry, texts::kInputErrorCaption, Buttons::Ok, Icon::None);
        break;
      case EntryRefusal::LeadingSpace:
        host_.ShowMessage(texts::kLeadingSpace, texts::kInputErrorCaption, Buttons::Ok, Icon::None);
        break;
      case EntryRefusal::LeadingControl:  // refused without a word
      case EntryRefusal::TooLong:         // cannot come from the edit box
        break;
    }
    return false;
  }

  items_.insert(std::upper_bound(items_.begin(), items_.end(), entry_), entry_);
  std::string added = std::move(entry_);
  entry_.clear();
  if (Store()) return true;
  entry_ = std::move(added);  // not stored: the text stays in the edit box
  return false;
}

bool DelListModel::RemoveEntry(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
    host_.ShowMessage(texts::kNothingSelected, texts::kNothingSelectedCaption, Buttons::Ok,
                      Icon::None);
    return false;
  }
  items_.erase(items_.begin() + index);
  return Store();
}

bool DelListModel::Store() {
  try {
    StoreDeletionList(profile_, section_, items_);
    return true;
  } catch (const std::exception&) {
    // The dialog stays open: report the failure and show the list as the profile now holds it.
    ReportFailure(host_, texts::kCommandFailed);
  }
  items_ = ReadDeletionList(profile_, section_);
  std::stable_sort(items_.begin(), items_.end());
  return false;
}

}  // namespace kuvane
