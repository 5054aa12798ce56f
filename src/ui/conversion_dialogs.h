#pragma once

// The dialogs of the conversion commands that choose among radio buttons: 103, 117, 109, 118
// and 110. Each member is a radio group's zero-based index, -1 for none.

#include <array>
#include <cstdint>

#include "ui/dialog_base.h"

namespace kuvane::ui {

class CWidthDlg : public DialogBase {  // 103 "文字の変換"
  Q_OBJECT
 public:
  explicit CWidthDlg(QWidget* parent = nullptr);
  std::int16_t m_nHiragana = -1;
  std::int16_t m_nKatakana = -1;
  std::int16_t m_nAlpha = -1;
  std::int16_t m_nDigit = -1;
  std::int16_t m_nOther = -1;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  std::array<QButtonGroup*, 5> groups_{};
};

class CSymbolDlg : public DialogBase {  // 117 "半角記号変換"
  Q_OBJECT
 public:
  explicit CSymbolDlg(QWidget* parent = nullptr);
  std::array<std::int16_t, 7> m_nSw{-1, -1, -1, -1, -1, -1, -1};  // m_nSw1 .. m_nSw7

 protected:
  bool DoDataExchange(bool save) override;

 private:
  std::array<QButtonGroup*, 7> groups_{};
};

class CCaseDlg : public DialogBase {  // 109 "英字の大文字・小文字変換"
  Q_OBJECT
 public:
  explicit CCaseDlg(QWidget* parent = nullptr);
  std::int16_t m_nCase = -1;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QButtonGroup* group_ = nullptr;
};

class CKanaDlg : public DialogBase {  // 118 "全角カタカナ←→ひらがな"
  Q_OBJECT
 public:
  explicit CKanaDlg(QWidget* parent = nullptr);
  std::int16_t m_nMode = -1;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QButtonGroup* group_ = nullptr;
};

class CTabWidthDlg : public DialogBase {  // 110 "タブの桁数設定"
  Q_OBJECT
 public:
  explicit CTabWidthDlg(QWidget* parent = nullptr);
  std::int16_t m_nTabWidth = -1;

 protected:
  bool DoDataExchange(bool save) override;

 private:
  QButtonGroup* group_ = nullptr;
};

}  // namespace kuvane::ui
