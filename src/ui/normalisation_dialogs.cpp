#include "ui/normalisation_dialogs.h"

#include <QCheckBox>
#include <QLabel>

namespace kuvane::ui {

UnifyCodesDialog::UnifyCodesDialog(QWidget* parent)
    : DialogBase(parent, {"機種依存文字の統一", kFaceSystem, 10, 16, 16, 230, 62}) {
  AddText("text",
          "NEC特殊文字・NEC選定IBM拡張文字・IBM拡張文字のうち、同じ文字を表す重複"
          "コードを一つに統一します。JIS第一・第二水準のコード、NEC特殊文字、IBM拡張"
          "文字の順に優先し、NEC選定IBM拡張文字は残りません。",
          7, 7, 160, 48);
  AddButton(kOk, "実行", 173, 6, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 173, 23, 50, 14, false);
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

DashDialog::DashDialog(const DashOptions& options, QWidget* parent)
    : ValuesDialog(options, parent, {"長音・ハイフンの統一", kFaceSystem, 10, 16, 16, 260, 60}) {
  for (std::size_t i = 0; i < kDashBoxes.size(); ++i)
    boxes_[i] =
        AddCheckBox(kDashBoxes[i].id, kDashBoxes[i].text, 7, 8 + static_cast<int>(i) * 16, 190, 10);
  AddButton(kOk, "実行", 203, 6, 50, 14, true);
  AddButton(kCancel, "ｷｬﾝｾﾙ", 203, 23, 50, 14, false);
}

void DashDialog::LoadValues() {
  for (std::size_t i = 0; i < kDashBoxes.size(); ++i)
    boxes_[i]->setChecked(values_.*kDashBoxes[i].field != 0);
}

bool DashDialog::StoreValues() {
  for (std::size_t i = 0; i < kDashBoxes.size(); ++i)
    values_.*kDashBoxes[i].field = boxes_[i]->isChecked() ? 1 : 0;
  return true;
}

}  // namespace kuvane::ui
