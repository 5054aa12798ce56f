#pragma once

// Shift-JIS bytes on the screen and back. File contents, deletion-list entries and profile
// values are Shift-JIS; Qt draws and edits QString.

#include <QString>
#include <QValidator>
#include <optional>
#include <string>
#include <string_view>

namespace kuvane::ui {

// A whole Shift-JIS text for display; a malformed byte becomes a replacement mark.
QString SjisToQString(std::string_view bytes);

// The Shift-JIS bytes of `text`, or nothing when a character of it has no Shift-JIS form.
std::optional<std::string> QStringToSjis(const QString& text);

// One row of the viewer: like SjisToQString, but a lead byte left alone at the end of the row
// (its trail byte begins the next chunk) is drawn as a replacement mark too, so every byte of
// the row shows.
QString DecodeRow(std::string_view bytes);

// Limits an edit box to texts of at most `max_bytes` Shift-JIS bytes (not characters), and to
// characters that Shift-JIS can hold.
class SjisByteLimitValidator : public QValidator {
 public:
  SjisByteLimitValidator(int max_bytes, QObject* parent);
  State validate(QString& input, int& pos) const override;

 private:
  int max_bytes_;
};

}  // namespace kuvane::ui
