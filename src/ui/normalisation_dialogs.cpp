/*
 * Builds three small dialogs and moves their settings between the controls and `values_`. Each
 * constructor places its controls at fixed positions; DoDataExchange then works in both
 * directions, from the controls into `values_` when `save` is true and from `values_` to the
 * controls when it is false.
 */
#include "ui/normalisation_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>

namespace kuvane::ui {

namespace {
// By default a QLabel keeps its text on one line and centres it vertically; the long explanations
// need to wrap and start at the top of their box.
QLabel* Wrapped(QLabel* label) {
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}
}  // namespace

CUnifyCodesDlg::CUnifyCodesDlg(QWidget* parent)
    : ValuesDialog({}, parent, {"機種依存文字の統一", kFaceSystem, 10, 16, 16, 230, 62}) {
  Wrapped(AddLabel("text",
                   "NEC特殊文字・NEC選定IBM拡張文字・IBM拡張文字のうち、同じ文字を表す重複"
                   "コードを一つに統一します。JIS第一・第二水準のコード、NEC特殊文字、IBM拡張"
                   "文字の順に優先し、NEC選定IBM拡張文字は残りません。",
                   7, 7, 160, 48));
  AddButton(kOk, "実行", 173, 6, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 173, 23, 50, 14, false);
}

// There are no values to move, so both directions simply succeed.
bool CUnifyCodesDlg::DoDataExchange(bool) { return true; }

CJisX0208Dlg::CJisX0208Dlg(std::int16_t width, QWidget* parent)
    : ValuesDialog(width, parent, {"JIS第一・第二水準へ", kFaceSystem, 10, 16, 16, 220, 86}) {
  Wrapped(AddLabel("text",
                   "JIS第一・第二水準にないNEC特殊文字・IBM拡張文字を、互換分解した文字列に"
                   "置き換えます（① → 1、㈱ → (株)、㍻ → 平成）。",
                   7, 5, 150, 40));
  AddGroupBox("group_width", "英字・数字", 5, 48, 152, 30);
  group_ = NewRadioGroup();
  AddRadio(group_, 113, "半角（IV）", 12, 61, 62, 10);
  AddRadio(group_, 114, "全角（ＩＶ）", 80, 61, 72, 10);
  AddButton(kOk, "実行", 163, 6, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 163, 23, 50, 14, false);
}

bool CJisX0208Dlg::DoDataExchange(bool save) {
  if (save) {
    // The indexes follow the order of the AddRadio calls, half width first. A stored 5 selects
    // index 1 and is saved as 1, so confirming the dialog also brings an odd value into range.
    values_ = RadioIndex(group_) == 1 ? 1 : 0;
  } else {
    SetRadioIndex(group_, values_ == 0 ? 0 : 1);
  }
  return true;
}

namespace {
// The member pointer ties a box to its setting, so one table serves both the constructor and the
// exchange.
struct DashBox {
  int id;
  const char* text;
  std::int16_t DashOptions::*field;
};
// The table and `boxes_` are indexed by the same i, so a new rule needs both arrays to grow
// together.
constexpr std::array<DashBox, 3> kDashBoxes{{
    {113, "かなの後のハイフンを長音（ー）にする", &DashOptions::kana},
    {114, "数字の間の長音・ダッシュをハイフンにする", &DashOptions::digits},
    {115, "かなの後に続く長音を一つにまとめる", &DashOptions::join},
}};
}  // namespace

CDashDlg::CDashDlg(const DashOptions& options, QWidget* parent)
    : ValuesDialog(options, parent, {"長音・ハイフンの統一", kFaceSystem, 10, 16, 16, 260, 60}) {
  // The rows are 16 units apart, which puts the three boxes at 8, 24 and 40.
  for (std::size_t i = 0; i < kDashBoxes.size(); ++i)
    boxes_[i] =
        AddCheckBox(kDashBoxes[i].id, kDashBoxes[i].text, 7, 8 + static_cast<int>(i) * 16, 190, 10);
  AddButton(kOk, "実行", 203, 6, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 203, 23, 50, 14, false);
}

bool CDashDlg::DoDataExchange(bool save) {
  for (std::size_t i = 0; i < kDashBoxes.size(); ++i) {
    std::int16_t& rule = values_.*kDashBoxes[i].field;
    if (save) {
      rule = boxes_[i]->isChecked() ? 1 : 0;
    } else {
      boxes_[i]->setChecked(rule != 0);
    }
  }
  return true;
}

}  // namespace kuvane::ui
