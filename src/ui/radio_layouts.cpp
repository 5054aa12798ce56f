#include "ui/radio_layouts.h"

#include <algorithm>
#include <array>

namespace kuvane::ui {

namespace {

// --- the width conversion -----------------------------------------------------------------------

// Each group's buttons sit in the columns of their width: none, full, half, half without the
// voiced marks.
constexpr RadioSpec kHiraganaRadios[] = {{113, "無変換", {26, 10, 38, 10}},
                                         {114, "半角", {98, 10, 30, 10}},
                                         {115, "半角濁音なし", {130, 10, 62, 10}}};
constexpr RadioSpec kKatakanaRadios[] = {{116, "無変換", {26, 40, 38, 10}},
                                         {120, "全角", {66, 40, 30, 10}},
                                         {121, "半角", {98, 40, 30, 10}},
                                         {122, "半角濁音なし", {130, 40, 62, 10}}};
constexpr RadioSpec kAlphaRadios[] = {{123, "無変換", {26, 70, 38, 10}},
                                      {126, "全角", {66, 70, 30, 10}},
                                      {127, "半角", {98, 70, 30, 10}}};
constexpr RadioSpec kDigitRadios[] = {{128, "無変換", {26, 100, 38, 10}},
                                      {133, "全角", {66, 100, 30, 10}},
                                      {134, "半角", {98, 100, 30, 10}}};
constexpr RadioSpec kOtherRadios[] = {{135, "無変換", {26, 130, 38, 10}},
                                      {138, "全角", {66, 130, 30, 10}},
                                      {139, "半角", {98, 130, 30, 10}}};
constexpr RadioGroupSpec kWidthGroups[] = {
    {"118",
     "ひらがな→半角カタカナ",
     {5, 0, 195, 25},
     kHiraganaRadios,
     kButtonIndex,
     "117",
     "あ",
     {12, 10, 9, 8}},
    {"124",
     "カタカナ",
     {5, 30, 195, 25},
     kKatakanaRadios,
     kButtonIndex,
     "119",
     "ア",
     {12, 40, 9, 8}},
    {"130",
     "アルファベット",
     {5, 60, 130, 25},
     kAlphaRadios,
     kButtonIndex,
     "125",
     "Ａ",
     {12, 70, 9, 8}},
    {"136", "数字", {5, 90, 130, 25}, kDigitRadios, kButtonIndex, "132", "１", {12, 100, 9, 8}},
    {"141", "その他", {5, 120, 130, 25}, kOtherRadios, kButtonIndex, "137", "＄", {12, 130, 9, 8}},
};

// --- the symbol conversion ----------------------------------------------------------------------

// Each group: none, full and half width.
constexpr RadioSpec kSymbolRadios1[] = {{137, "無変換", {10, 15, 33, 10}},
                                        {138, "全角", {46, 15, 27, 10}},
                                        {139, "半角", {75, 15, 27, 10}}};
constexpr RadioSpec kSymbolRadios2[] = {{140, "無変換", {122, 16, 33, 10}},
                                        {141, "全角", {158, 16, 27, 10}},
                                        {142, "半角", {187, 16, 27, 10}}};
constexpr RadioSpec kSymbolRadios3[] = {{119, "無変換", {10, 45, 33, 10}},
                                        {143, "全角", {46, 45, 27, 10}},
                                        {144, "半角", {75, 45, 27, 10}}};
constexpr RadioSpec kSymbolRadios4[] = {{124, "無変換", {120, 45, 33, 10}},
                                        {145, "全角", {156, 45, 27, 10}},
                                        {146, "半角", {185, 45, 27, 10}}};
constexpr RadioSpec kSymbolRadios5[] = {{120, "無変換", {10, 75, 33, 10}},
                                        {147, "全角", {46, 75, 27, 10}},
                                        {148, "半角", {75, 75, 27, 10}}};
constexpr RadioSpec kSymbolRadios6[] = {{121, "無変換", {120, 75, 33, 10}},
                                        {149, "全角", {156, 75, 27, 10}},
                                        {150, "半角", {185, 75, 27, 10}}};
constexpr RadioSpec kSymbolRadios7[] = {{122, "無変換", {10, 105, 33, 10}},
                                        {151, "全角", {46, 105, 27, 10}},
                                        {152, "半角", {75, 105, 27, 10}}};
constexpr RadioGroupSpec kSymbolGroups[] = {
    {"group1", "、，．。", {5, 5, 105, 25}, kSymbolRadios1},
    {"group2", "’”‘", {115, 5, 105, 25}, kSymbolRadios2},
    {"group3", "：；・", {5, 35, 105, 25}, kSymbolRadios3},
    {"group4", "＜＞（）｛｝［］「」", {115, 35, 105, 25}, kSymbolRadios4},
    {"group5", "＋－＊／＝", {5, 65, 105, 25}, kSymbolRadios5},
    {"group6", "！＃＄％＆￥＾？＠｜￣＿", {115, 65, 105, 25}, kSymbolRadios6},
    {"group7", "ー", {5, 95, 105, 25}, kSymbolRadios7},
};

// --- case and kana ------------------------------------------------------------------------------

constexpr RadioSpec kCaseRadios[] = {{113, "Ａ／A", {15, 20, 33, 10}},
                                     {114, "ａ／a", {75, 20, 33, 10}}};
constexpr RadioGroupSpec kCaseGroups[] = {
    {"group_case", "英字は大文字・小文字で統一", {6, 5, 119, 30}, kCaseRadios}};

constexpr RadioSpec kKanaRadios[] = {{145, "カタカナ→ひらがな", {15, 15, 83, 10}},
                                     {146, "ひらがな→カタカナ", {15, 30, 83, 10}}};
constexpr RadioGroupSpec kKanaGroups[] = {
    {"group_mode", "変換モード", {5, 5, 100, 45}, kKanaRadios}};

// --- the tab width ------------------------------------------------------------------------------

// The widths of the buttons, in button order.
constexpr std::array<std::int16_t, 5> kTabWidths{2, 4, 6, 8, 10};
constexpr RadioBinding kTabWidthBinding = {
    [](std::int16_t width) {
      const auto button = std::find(kTabWidths.begin(), kTabWidths.end(), width);
      return button == kTabWidths.end() ? -1 : static_cast<int>(button - kTabWidths.begin());
    },
    [](int index, std::int16_t opened) {
      return index >= 0 && static_cast<std::size_t>(index) < kTabWidths.size() ? kTabWidths[index]
                                                                               : opened;
    }};
constexpr RadioSpec kTabWidthRadios[] = {{113, "×２", {26, 19, 35, 10}},
                                         {114, "×４", {26, 31, 35, 10}},
                                         {115, "×６", {26, 43, 35, 10}},
                                         {116, "×８", {26, 55, 35, 10}},
                                         {117, "×１０", {26, 67, 35, 10}}};
constexpr RadioGroupSpec kTabWidthGroups[] = {
    {"group_tab", "タブ桁数", {10, 9, 60, 76}, kTabWidthRadios, kTabWidthBinding}};

// --- the JIS X 0208 conversion ------------------------------------------------------------------

// 0 is half width, any other value full width; no button checked stores half width.
constexpr RadioBinding kZeroOrNot = {
    [](std::int16_t width) { return width == 0 ? 0 : 1; },
    [](int index, std::int16_t) { return static_cast<std::int16_t>(index == 1 ? 1 : 0); }};
constexpr RadioSpec kJisWidthRadios[] = {{113, "半角（IV）", {12, 61, 62, 10}},
                                         {114, "全角（ＩＶ）", {80, 61, 72, 10}}};
constexpr RadioGroupSpec kJisWidthGroups[] = {
    {"group_width", "英字・数字", {5, 48, 152, 30}, kJisWidthRadios, kZeroOrNot}};

}  // namespace

const RadioDialogLayout kWidthDialog = {
    .frame = {"文字の変換", kFaceMincho, 12, 24, 16, 207, 148},
    .groups = kWidthGroups,
    .ok = {"実行", {140, 115, 60, 14}},
    .cancel = {"ｷｬﾝｾﾙ", {140, 132, 60, 14}},
};

const RadioDialogLayout kSymbolDialog = {
    .frame = {"半角記号変換", kFaceSystem, 10, 16, 8, 227, 128},
    .groups = kSymbolGroups,
    .ok = {"実行", {170, 95, 50, 14}},
    .cancel = {"ｷｬﾝｾﾙ", {170, 112, 50, 14}},
};

const RadioDialogLayout kCaseDialog = {
    .frame = {"英字の大文字・小文字変換", kFaceMincho, 12, 36, 24, 185, 43},
    .groups = kCaseGroups,
    .ok = {"実行", {129, 6, 50, 14}},
    .cancel = {"ｷｬﾝｾﾙ", {129, 23, 50, 14}},
};

const RadioDialogLayout kKanaDialog = {
    .frame = {"全角カタカナ←→ひらがな", kFaceSystem, 10, 8, 16, 172, 58},
    .groups = kKanaGroups,
    .ok = {"OK", {115, 15, 50, 14}},
    .cancel = {"ｷｬﾝｾﾙ", {115, 32, 50, 14}},
    .buttons_first = true,
};

const RadioDialogLayout kTabWidthDialog = {
    .frame = {"タブの桁数設定", kFaceMincho, 12, 34, 24, 137, 93},
    .groups = kTabWidthGroups,
    .ok = {"OK", {80, 10, 50, 14}},
    .cancel = {"ｷｬﾝｾﾙ", {80, 27, 50, 14}},
};

const RadioDialogLayout kJisX0208Dialog = {
    .frame = {"JIS第一・第二水準へ", kFaceSystem, 10, 16, 16, 220, 86},
    .groups = kJisWidthGroups,
    .ok = {"実行", {163, 6, 50, 14}},
    .cancel = {"ｷｬﾝｾﾙ", {163, 23, 50, 14}},
    .text =
        "JIS第一・第二水準にないNEC特殊文字・IBM拡張文字を、互換分解した文字列に"
        "置き換えます（① → 1、㈱ → (株)、㍻ → 平成）。",
    .text_rect = {7, 5, 150, 40},
};

}  // namespace kuvane::ui
