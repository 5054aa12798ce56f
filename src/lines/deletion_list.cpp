#include "lines/deletion_list.h"

#include <algorithm>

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

}  // namespace kuvane
