#pragma once

// What the dialogs edit that the settings do not hold. The conversion dialogs edit their
// settings themselves (WidthGroupOptions, SymbolGroupOptions, a mode, the tab width).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kuvane {

// CCipherDlg, dialog 113. The PIN is a secret: nothing may log, show or store it. The mode is
// the radio group's zero-based index, -1 for none.
struct CipherDialogValues {
  std::uint16_t m_nPin = 0;
  std::string m_strFile;  // UTF-8 path, shown only
  std::int16_t m_nCipherMode = -1;
};

// CDelListDlg, dialog 104. The dialog binds its controls to this model; the model stores every
// change of the list in the profile at once and shows its refusals through the Host.
class DelListDialogModel {
 public:
  virtual ~DelListDialogModel() = default;

  // The list box items (Shift-JIS), in list order.
  virtual const std::vector<std::string>& Items() const = 0;
  // Button 121: takes the controls' values (entry text in Shift-JIS, check box) into the
  // members, then adds the entry when it is valid. Returns true when it was added; the dialog
  // then shows the members again (an empty edit box).
  virtual bool AddEntry(std::string_view entry, std::int16_t del_null) = 0;
  // Button 123 with the selected item's index (-1 for none). Returns true when an item was
  // removed; the dialog then puts the members back into its controls.
  virtual bool RemoveEntry(int index) = 0;
  // OK: takes the controls' values into the members.
  virtual void TakeValues(std::string_view entry, std::int16_t del_null) = 0;

  virtual const std::string& Entry() const = 0;  // m_strEntry, Shift-JIS
  virtual std::int16_t DelNull() const = 0;      // m_bDelNull
};

}  // namespace kuvane
