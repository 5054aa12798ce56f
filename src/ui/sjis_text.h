#pragma once

// Shift-JIS bytes on the screen and back. File contents, deletion-list entries and profile
// values are Shift-JIS; Qt draws and edits QString.

#include <QString>
#include <QValidator>
#include <optional>
#include <string>
#include <string_view>

namespace kuvane::ui {

// A whole Shift-JIS text for display; a malformed byte becomes a replacement mark, a lead byte
// alone at the end too. Control bytes stand for themselves.
QString SjisToQString(std::string_view bytes);

// The Shift-JIS bytes of `text`, or nothing when a character of it has no Shift-JIS form.
std::optional<std::string> QStringToSjis(const QString& text);

// One row of the viewer, decoded as SjisToQString does, so every byte of the row shows.
QString DecodeRow(std::string_view bytes);

// Whether `bytes`, walked from a character start, end with a lead byte whose trail byte is not
// among them.
bool EndsInsideCharacter(std::string_view bytes);
// Whether the first of `next` can be the trail byte of a lead byte just before it.
bool ContinuesCharacter(std::string_view next);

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
