#pragma once

// The members of the program's dialogs, as the commands hand them to a Host and read them back.
// A radio group is the zero-based index of its checked button, -1 for none.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kuvane {

struct WidthDialogValues {  // CWidthDlg, dialog 103
  std::int16_t m_nHiragana = -1;
  std::int16_t m_nKatakana = -1;
  std::int16_t m_nAlpha = -1;
  std::int16_t m_nDigit = -1;
  std::int16_t m_nOther = -1;
};

struct SymbolDialogValues {  // CSymbolDlg, dialog 117: m_nSw1 .. m_nSw7
  std::array<std::int16_t, 7> m_nSw{-1, -1, -1, -1, -1, -1, -1};
};

struct CaseDialogValues {  // CCaseDlg, dialog 109
  std::int16_t m_nCase = -1;
};

struct KanaDialogValues {  // CKanaDlg, dialog 118
  std::int16_t m_nMode = -1;
};

struct TabWidthDialogValues {  // CTabWidthDlg, dialog 110
  std::int16_t m_nTabWidth = -1;
};

// CCipherDlg, dialog 113. The PIN is a secret: nothing may log, show or store it.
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
