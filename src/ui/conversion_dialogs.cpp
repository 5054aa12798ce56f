/*
 * Builds five small dialogs of radio buttons and moves their choices to and from stored settings.
 * Each constructor lays out the controls and creates its groups. DoModal then calls
 * DoDataExchange(false) to check the buttons for values_, and OK calls DoDataExchange(true) to
 * read them back. A choice is stored as the button's position in its group, so the order of the
 * AddRadio calls fixes what a stored number means. The tab width dialog differs: it stores the
 * width itself and translates through a table.
 */
#include "ui/conversion_dialogs.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <algorithm>

namespace kuvane::ui {

namespace {
// Carries one group's checked index in the direction `save` gives. A member that matches no
// button, say 7, opens with nothing checked, and if the user picks nothing it comes back as -1.
void Exchange(QButtonGroup* group, std::int16_t& member, bool save) {
  if (save) {
    member = RadioIndex(group);
  } else {
    SetRadioIndex(group, member);
  }
}
}  // namespace

// --- 103 ---------------------------------------------------------------------------------------

namespace {
// One button of the width dialog; x is also the key by which WidthOfColumn finds its width.
struct WidthRadio {
  int id;  // 0: no button in this column
  const char* text;
  int x;
};
// One row of the width dialog: a frame, a sample character at its left and up to four buttons.
// Unused places come last in `radios`.
struct WidthGroup {
  int box_id;
  const char* box_text;
  int label_id;
  const char* label_text;
  int width;
  std::array<WidthRadio, 4> radios;
};
// The four columns in dialog units, and below them the button width for the same position: the
// column at 130 is 62 wide.
constexpr int kWidthRadioX[] = {26, 66, 98, 130};
constexpr int kWidthRadioWidth[] = {38, 30, 30, 62};
// The rows stand in the order in which DoDataExchange names the members. A stored index counts the
// buttons of its own row, not the columns: the first row has no 全角 button, so index 1 means 半角 (id
// 114) there but 全角 (id 120) in the second.
constexpr std::array<WidthGroup, 5> kWidthGroups{{
    {118,
     "ひらがな→半角カタカナ",
     117,
     "あ",
     195,
     {{{113, "無変換", 26}, {114, "半角", 98}, {115, "半角濁音なし", 130}, {0, nullptr, 0}}}},
    {124,
     "カタカナ",
     119,
     "ア",
     195,
     {{{116, "無変換", 26}, {120, "全角", 66}, {121, "半角", 98}, {122, "半角濁音なし", 130}}}},
    {130,
     "アルファベット",
     125,
     "Ａ",
     130,
     {{{123, "無変換", 26}, {126, "全角", 66}, {127, "半角", 98}, {0, nullptr, 0}}}},
    {136,
     "数字",
     132,
     "１",
     130,
     {{{128, "無変換", 26}, {133, "全角", 66}, {134, "半角", 98}, {0, nullptr, 0}}}},
    {141,
     "その他",
     137,
     "＄",
     130,
     {{{135, "無変換", 26}, {138, "全角", 66}, {139, "半角", 98}, {0, nullptr, 0}}}},
}};

int WidthOfColumn(int x) {
  for (int i = 0; i < 4; ++i)
    if (kWidthRadioX[i] == x) return kWidthRadioWidth[i];
  // Reached only for an x that is no column; 30 is the width of the two middle columns.
  return 30;
}
}  // namespace

CWidthDlg::CWidthDlg(const WidthGroupOptions& options, QWidget* parent)
    : ValuesDialog(options, parent, {"文字の変換", kFaceMincho, 12, 24, 16, 207, 148}) {
  for (std::size_t g = 0; g < kWidthGroups.size(); ++g) {
    const WidthGroup& group = kWidthGroups[g];
    // Rows are 30 units apart and frames 25 high, which leaves a gap of 5. Row 3 starts at 90 and
    // its buttons at 100.
    const int top = static_cast<int>(g) * 30;
    AddGroupBox(std::to_string(group.box_id).c_str(), group.box_text, 5, top, group.width, 25);
    AddLabel(std::to_string(group.label_id).c_str(), group.label_text, 12, top + 10, 9, 8);
    groups_[g] = NewRadioGroup();
    for (const WidthRadio& radio : group.radios) {
      // Skipping creates no button, and AddRadio numbers a button by the group's size so far, so
      // the indices stay without gaps.
      if (radio.id == 0) continue;
      AddRadio(groups_[g], radio.id, radio.text, radio.x, top + 10, WidthOfColumn(radio.x), 10);
    }
  }
  AddButton(kOk, "実行", 140, 115, 60, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 140, 132, 60, 14, false);
}

// Groups and members are paired by hand, so a reordered kWidthGroups needs the same change here.
// The result is always true, since a radio choice has no value to refuse.
bool CWidthDlg::DoDataExchange(bool save) {
  Exchange(groups_[0], values_.hiragana, save);
  Exchange(groups_[1], values_.katakana, save);
  Exchange(groups_[2], values_.alpha, save);
  Exchange(groups_[3], values_.digit, save);
  Exchange(groups_[4], values_.other, save);
  return true;
}

// --- 117 ---------------------------------------------------------------------------------------

namespace {
// One frame with its three buttons. radio_x and radio_y count from the dialog, not from the frame,
// because the buttons are the frame's siblings.
struct SymbolGroup {
  int x, y;
  const char* caption;
  std::array<int, 3> ids;
  // Kept for each group because the offset from the frame varies: 10 units in the first group (15
  // - 5), 11 in the second (16 - 5).
  int radio_y;
  std::array<int, 3> radio_x;
};
// The position in this table is also the index into values_, so reordering the rows would give
// stored settings to other symbols.
constexpr std::array<SymbolGroup, 7> kSymbolGroups{{
    {5, 5, "、，．。", {137, 138, 139}, 15, {10, 46, 75}},
    {115, 5, "’”‘", {140, 141, 142}, 16, {122, 158, 187}},
    {5, 35, "：；・", {119, 143, 144}, 45, {10, 46, 75}},
    {115, 35, "＜＞（）｛｝［］「」", {124, 145, 146}, 45, {120, 156, 185}},
    {5, 65, "＋－＊／＝", {120, 147, 148}, 75, {10, 46, 75}},
    {115, 65, "！＃＄％＆￥＾？＠｜￣＿", {121, 149, 150}, 75, {120, 156, 185}},
    {5, 95, "ー", {122, 151, 152}, 105, {10, 46, 75}},
}};
// Shared by all seven groups, so a stored 0, 1 or 2 means the same in each.
constexpr const char* kSymbolRadioText[] = {"無変換", "全角", "半角"};
constexpr int kSymbolRadioWidth[] = {33, 27, 27};
}  // namespace

CSymbolDlg::CSymbolDlg(const SymbolGroupOptions& options, QWidget* parent)
    : ValuesDialog(options, parent, {"半角記号変換", kFaceSystem, 10, 16, 8, 227, 128}) {
  for (std::size_t g = 0; g < kSymbolGroups.size(); ++g) {
    const SymbolGroup& group = kSymbolGroups[g];
    // Frames are named from 1, so groups_[0] belongs to "group1".
    AddGroupBox(("group" + std::to_string(g + 1)).c_str(), group.caption, group.x, group.y, 105,
                25);
    groups_[g] = NewRadioGroup();
    for (int i = 0; i < 3; ++i)
      AddRadio(groups_[g], group.ids[i], kSymbolRadioText[i], group.radio_x[i], group.radio_y,
               kSymbolRadioWidth[i], 10);
  }
  AddButton(kOk, "実行", 170, 95, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 170, 112, 50, 14, false);
}

bool CSymbolDlg::DoDataExchange(bool save) {
  for (std::size_t g = 0; g < groups_.size(); ++g) Exchange(groups_[g], values_[g], save);
  return true;
}

// --- 109 ---------------------------------------------------------------------------------------

CCaseDlg::CCaseDlg(std::int16_t case_mode, QWidget* parent)
    : ValuesDialog(case_mode, parent,
                   {"英字の大文字・小文字変換", kFaceMincho, 12, 36, 24, 185, 43}) {
  // The order of the two calls gives the stored value: 0 for the upper-case button, 1 for the
  // lower-case one.
  group_ = NewRadioGroup();
  AddRadio(group_, 113, "Ａ／A", 15, 20, 33, 10);
  AddRadio(group_, 114, "ａ／a", 75, 20, 33, 10);
  AddGroupBox("group_case", "英字は大文字・小文字で統一", 6, 5, 119, 30);
  AddButton(kOk, "実行", 129, 6, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 129, 23, 50, 14, false);
}

bool CCaseDlg::DoDataExchange(bool save) {
  Exchange(group_, values_, save);
  return true;
}

// --- 118 ---------------------------------------------------------------------------------------

CKanaDlg::CKanaDlg(std::int16_t kana_mode, QWidget* parent)
    : ValuesDialog(kana_mode, parent, {"全角カタカナ←→ひらがな", kFaceSystem, 10, 8, 16, 172, 58}) {
  // The buttons are made before the radios and so come first in the tab order. DoModal's search
  // for a first tab stop therefore ends at OK and does not move the focus to the checked radio.
  AddButton(kOk, "OK", 115, 15, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 115, 32, 50, 14, false);
  AddGroupBox("group_mode", "変換モード", 5, 5, 100, 45);
  group_ = NewRadioGroup();
  AddRadio(group_, 145, "カタカナ→ひらがな", 15, 15, 83, 10);
  AddRadio(group_, 146, "ひらがな→カタカナ", 15, 30, 83, 10);
}

bool CKanaDlg::DoDataExchange(bool save) {
  Exchange(group_, values_, save);
  return true;
}

// --- 110 ---------------------------------------------------------------------------------------

namespace {
// The widths of the buttons, in button order.
constexpr std::array<std::int16_t, 5> kTabWidths{2, 4, 6, 8, 10};
}  // namespace

// The radios must follow the order of kTabWidths, since their indices select from it.
CTabWidthDlg::CTabWidthDlg(std::int16_t tab_width, QWidget* parent)
    : ValuesDialog(tab_width, parent, {"タブの桁数設定", kFaceMincho, 12, 34, 24, 137, 93}) {
  group_ = NewRadioGroup();
  AddRadio(group_, 113, "×２", 26, 19, 35, 10);
  AddRadio(group_, 114, "×４", 26, 31, 35, 10);
  AddRadio(group_, 115, "×６", 26, 43, 35, 10);
  AddRadio(group_, 116, "×８", 26, 55, 35, 10);
  AddRadio(group_, 117, "×１０", 26, 67, 35, 10);
  AddGroupBox("group_tab", "タブ桁数", 10, 9, 60, 76);
  AddButton(kOk, "OK", 80, 10, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 80, 27, 50, 14, false);
}

bool CTabWidthDlg::DoDataExchange(bool save) {
  if (save) {
    const std::int16_t index = RadioIndex(group_);
    // With nothing checked the index is -1 and values_ is left as it was.
    if (index >= 0 && static_cast<std::size_t>(index) < kTabWidths.size())
      values_ = kTabWidths[index];
  } else {
    // Turns a width into its button: 6 is found at position 2, the button "×６". A width such as 3
    // is not found and gives -1, which clears the group.
    const auto button = std::find(kTabWidths.begin(), kTabWidths.end(), values_);
    SetRadioIndex(group_, button == kTabWidths.end()
                              ? std::int16_t{-1}
                              : static_cast<std::int16_t>(button - kTabWidths.begin()));
  }
  return true;
}

}  // namespace kuvane::ui
