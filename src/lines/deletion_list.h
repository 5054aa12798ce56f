#pragma once

// The two deletion lists live only in the profile: a section ("DEL_LIST" or "DEL_LIST2") with
// "COUNT" and the entries "STRING0" .. "STRING<COUNT-1>", Shift-JIS text. Keys beyond COUNT may
// remain from a longer list; they are never read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog_values.h"
#include "app/host.h"
#include "platform/profile.h"

namespace kuvane {

// The edit box of the list dialog holds at most this many bytes.
inline constexpr std::size_t kMaxEntryBytes = 80;

// Why a text cannot be an entry of a list. The list dialog and kuvane-batch's prefix option
// both refuse by these rules, in this order of precedence.
enum class EntryRefusal {
  Empty,           // a list entry of nothing would match every line
  LeadingSpace,    // a leading space is written as ~, which the pass reads as one
  LeadingControl,  // a control byte first cannot be typed
  TooLong,         // longer than kMaxEntryBytes
};
std::optional<EntryRefusal> CheckDeletionEntry(std::string_view entry);

// The entries in stored order; a key below COUNT that is missing reads as "".
std::vector<std::string> ReadDeletionList(const PrivateProfile& profile, std::string_view section);
// Stores COUNT and then STRING0 .. STRING<COUNT-1>.
void StoreDeletionList(PrivateProfile& profile, std::string_view section,
                       const std::vector<std::string>& entries);

// The list dialog's state, bound to one list's section. Every change of the list is stored at
// once, so cancelling the dialog undoes none of them. The list is kept sorted in byte order of
// the Shift-JIS strings, and the stored order is that order.
class DelListModel final : public DelListDialogModel {
 public:
  // Reads the list; `del_null` is the list's option value, shown by the check box.
  DelListModel(Host& host, PrivateProfile& profile, std::string section, std::int16_t del_null);

  const std::vector<std::string>& Items() const override { return items_; }
  bool AddEntry(std::string_view entry, std::int16_t del_null) override;
  bool RemoveEntry(int index) override;
  void TakeValues(std::string_view entry, std::int16_t del_null) override;
  const std::string& Entry() const override { return m_strEntry; }
  std::int16_t DelNull() const override { return m_bDelNull; }

 private:
  bool Store();

  Host& host_;
  PrivateProfile& profile_;
  std::string section_;
  std::vector<std::string> items_;
  std::string m_strEntry;   // the edit box's text as last taken from it
  std::int16_t m_bDelNull;  // the check box's value as last taken from it
};

}  // namespace kuvane
