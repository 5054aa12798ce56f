#pragma once

// The program's dialogs and what each edits: the conversion dialogs edit their settings
// themselves (WidthGroupOptions, SymbolGroupOptions, a mode, the tab width), the others the
// values below. A new dialog is a kind, its traits and its place in DialogRequest here, and its
// window in the host.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/settings.h"

namespace kuvane {

// What the cipher dialog edits. The PIN is a secret: nothing may log, show or store it. The mode
// is the radio group's zero-based index, -1 for none.
struct CipherDialogValues {
  std::uint16_t pin = 0;
  std::string file;  // UTF-8 path, shown only
  std::int16_t mode = -1;
};

// What the deletion-list dialog edits. The dialog binds its controls to this model; the model
// stores every change of the list in the profile at once and shows its refusals through the Host.
class DelListDialogModel {
 public:
  virtual ~DelListDialogModel() = default;

  // The list box items (Shift-JIS), in list order.
  virtual const std::vector<std::string>& Items() const = 0;
  // The add button: takes the controls' values (entry text in Shift-JIS, check box) into the
  // members, then adds the entry when it is valid. Returns true when it was added; the dialog
  // then shows the members again (an empty edit box).
  virtual bool AddEntry(std::string_view entry, std::int16_t del_null) = 0;
  // The remove button with the selected item's index (-1 for none). Returns true when an item was
  // removed; the dialog then puts the members back into its controls.
  virtual bool RemoveEntry(int index) = 0;
  // OK: takes the controls' values into the members.
  virtual void TakeValues(std::string_view entry, std::int16_t del_null) = 0;

  virtual const std::string& Entry() const = 0;  // the entry box's text, Shift-JIS
  virtual std::int16_t DelNull() const = 0;      // the check box: lines of a newline alone go too
};

// The program's dialogs. Each edits values of its own type, DialogValues<kind>.
enum class DialogKind {
  Width,         // the width conversion's choice for each character group
  Symbols,       // the symbol conversion's choice for each group
  Case,          // the case mode: 0 upper, 1 lower
  Kana,          // the kana mode: 0 katakana to hiragana, 1 the other way
  UnifyCodes,    // says what the unification does; nothing to choose
  JisX0208,      // letters and digits of the result: 0 half, other full width
  Dashes,        // the long-vowel mark and hyphen rules, each a check box
  TabWidth,      // offers 2, 4, 6, 8 and 10; with none chosen the width stays as it was
  Cipher,        // the PIN, the file and the mode
  DeletionList,  // edits the list through its model while it is open
};

template <DialogKind kKind>
struct DialogTraits;
template <>
struct DialogTraits<DialogKind::Width> {
  using Values = WidthGroupOptions;
  static constexpr const char* kName = "width";
};
template <>
struct DialogTraits<DialogKind::Symbols> {
  using Values = SymbolGroupOptions;
  static constexpr const char* kName = "symbols";
};
template <>
struct DialogTraits<DialogKind::Case> {
  using Values = std::int16_t;
  static constexpr const char* kName = "case";
};
template <>
struct DialogTraits<DialogKind::Kana> {
  using Values = std::int16_t;
  static constexpr const char* kName = "kana";
};
template <>
struct DialogTraits<DialogKind::UnifyCodes> {
  using Values = std::monostate;
  static constexpr const char* kName = "unify-codes";
};
template <>
struct DialogTraits<DialogKind::JisX0208> {
  using Values = std::int16_t;
  static constexpr const char* kName = "jis-x0208";
};
template <>
struct DialogTraits<DialogKind::Dashes> {
  using Values = DashOptions;
  static constexpr const char* kName = "dashes";
};
template <>
struct DialogTraits<DialogKind::TabWidth> {
  using Values = std::int16_t;
  static constexpr const char* kName = "tab-width";
};
template <>
struct DialogTraits<DialogKind::Cipher> {
  using Values = CipherDialogValues;
  static constexpr const char* kName = "cipher";
};
template <>
struct DialogTraits<DialogKind::DeletionList> {
  using Values = DelListDialogModel;
  static constexpr const char* kName = "deletion-list";
};

template <DialogKind kKind>
using DialogValues = typename DialogTraits<kKind>::Values;

// One dialog to run and the values it edits, which the caller owns.
template <DialogKind kDialog>
struct DialogOf {
  static constexpr DialogKind kKind = kDialog;
  static constexpr const char* kName = DialogTraits<kDialog>::kName;
  DialogValues<kDialog>* values;
};

// Any one of the dialogs; a host runs it with std::visit, one overload for each kind.
using DialogRequest =
    std::variant<DialogOf<DialogKind::Width>, DialogOf<DialogKind::Symbols>,
                 DialogOf<DialogKind::Case>, DialogOf<DialogKind::Kana>,
                 DialogOf<DialogKind::UnifyCodes>, DialogOf<DialogKind::JisX0208>,
                 DialogOf<DialogKind::Dashes>, DialogOf<DialogKind::TabWidth>,
                 DialogOf<DialogKind::Cipher>, DialogOf<DialogKind::DeletionList>>;

}  // namespace kuvane
