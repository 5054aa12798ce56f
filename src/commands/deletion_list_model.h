#pragma once

// The list dialog's model of one deletion list: the list it edits in the profile and the
// messages of its refusals.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/dialog_values.h"
#include "app/host.h"
#include "platform/profile.h"

namespace kuvane {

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
  const std::string& Entry() const override { return entry_; }
  std::int16_t DelNull() const override { return del_null_; }

 private:
  bool Store();

  Host& host_;
  PrivateProfile& profile_;
  std::string section_;
  std::vector<std::string> items_;
  std::string entry_;      // the edit box's text as last taken from it
  std::int16_t del_null_;  // the check box's value as last taken from it
};

}  // namespace kuvane
