#pragma once

// The dialogs of the conversion commands that choose among radio buttons: 103, 117, 109, 118
// and 110. Each edits its settings as stored; a radio group's value is the zero-based index of
// its checked button, -1 for none.

#include <array>
#include <cstdint>

#include "app/settings.h"
#include "ui/dialog_base.h"

namespace kuvane::ui {

class CWidthDlg : public ValuesDialog<WidthGroupOptions> {  // 103 "文字の変換"
  Q_OBJECT
 public:
  explicit CWidthDlg(const WidthGroupOptions& options, QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;

 private:
  std::array<QButtonGroup*, 5> groups_{};
};

class CSymbolDlg : public ValuesDialog<SymbolGroupOptions> {  // 117 "半角記号変換"
  Q_OBJECT
 public:
  explicit CSymbolDlg(const SymbolGroupOptions& options, QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;

 private:
  std::array<QButtonGroup*, 7> groups_{};
};

class CCaseDlg : public ValuesDialog<std::int16_t> {  // 109 "英字の大文字・小文字変換"
  Q_OBJECT
 public:
  explicit CCaseDlg(std::int16_t case_mode, QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QButtonGroup* group_ = nullptr;
};

class CKanaDlg : public ValuesDialog<std::int16_t> {  // 118 "全角カタカナ←→ひらがな"
  Q_OBJECT
 public:
  explicit CKanaDlg(std::int16_t kana_mode, QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QButtonGroup* group_ = nullptr;
};

// The widths 2, 4, 6, 8 and 10 are its buttons. Any other width checks none, and OK with none
// checked keeps the width.
class CTabWidthDlg : public ValuesDialog<std::int16_t> {  // 110 "タブの桁数設定"
  Q_OBJECT
 public:
  explicit CTabWidthDlg(std::int16_t tab_width, QWidget* parent = nullptr);

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QButtonGroup* group_ = nullptr;
};

}  // namespace kuvane::ui
