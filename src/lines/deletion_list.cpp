#include "lines/deletion_list.h"

#include <algorithm>
#include <exception>

#include "app/command.h"
#include "app/texts.h"
#include "lines/texts.h"

namespace kuvane {

namespace {

constexpr char kCountKey[] = "COUNT";
constexpr char kEntryKey[] = "STRING";
// COUNT is a 16-bit number; a hand-edited larger value is read as the largest one.
constexpr std::int64_t kMaxCount = 32767;

std::string EntryKey(std::size_t index) { return kEntryKey + std::to_string(index); }

}  // namespace

std::optional<EntryRefusal> CheckDeletionEntry(std::string_view entry) {
  if (entry.empty()) return EntryRefusal::Empty;
  const auto first = static_cast<unsigned char>(entry[0]);
  if (first == 0x20) return EntryRefusal::LeadingSpace;
  if (first < 0x20) return EntryRefusal::LeadingControl;
  if (entry.size() > kMaxEntryBytes) return EntryRefusal::TooLong;
  return std::nullopt;
}

std::vector<std::string> ReadDeletionList(const PrivateProfile& profile, std::string_view section) {
  const PrivateProfile::Snapshot stored = profile.Read();  // one read for the whole list
  const std::int64_t count =
      std::clamp<std::int64_t>(stored.GetInt(section, kCountKey, 0), 0, kMaxCount);
  std::vector<std::string> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    entries.push_back(stored.GetString(section, EntryKey(static_cast<std::size_t>(i)), ""));
  }
  return entries;
}

void StoreDeletionList(PrivateProfile& profile, std::string_view section,
                       const std::vector<std::string>& entries) {
  // One rewrite of the profile, so the list is never stored half.
  std::vector<std::string> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) keys.push_back(EntryKey(i));
  std::vector<PrivateProfile::Value> values;
  values.reserve(entries.size() + 1);
  values.push_back(
      {section, kCountKey, PrivateProfile::FormatInt(static_cast<std::int64_t>(entries.size()))});
  for (std::size_t i = 0; i < entries.size(); ++i) values.push_back({section, keys[i], entries[i]});
  profile.Write(values);
}

DelListModel::DelListModel(Host& host, PrivateProfile& profile, std::string section,
                           std::int16_t del_null)
    : host_(host),
      profile_(profile),
      section_(std::move(section)),
      items_(ReadDeletionList(profile, section_)),
      m_bDelNull(del_null) {
  // The list shows its items sorted whatever order a hand-edited profile holds them in.
  std::stable_sort(items_.begin(), items_.end());
}

void DelListModel::TakeValues(std::string_view entry, std::int16_t del_null) {
  m_strEntry = entry;
  m_bDelNull = del_null;
}

bool DelListModel::AddEntry(std::string_view entry, std::int16_t del_null) {
  TakeValues(entry, del_null);
  if (const std::optional<EntryRefusal> refusal = CheckDeletionEntry(m_strEntry)) {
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

  items_.insert(std::upper_bound(items_.begin(), items_.end(), m_strEntry), m_strEntry);
  std::string added = std::move(m_strEntry);
  m_strEntry.clear();
  if (Store()) return true;
  m_strEntry = std::move(added);  // not stored: the text stays in the edit box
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
