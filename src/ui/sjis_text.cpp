#include "ui/sjis_text.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/shift_jis.h"

namespace kuvane::ui {

namespace {

// The ICU converter behind this name is the code page 932 variant (～ is 8160, ＼ 815F), the
// one the program's files are written in.
constexpr const char kEncoding[] = "Shift_JIS";

constexpr char16_t kReplacement = u'\uFFFD';

QString Decode(std::string_view bytes) {
  QStringDecoder decoder(kEncoding, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // The converter marks a malformed byte with SUB (U+001A). A real Ctrl-Z never reaches the
  // screen (text mode ends the input there), so every SUB is a malformed byte.
  text.replace(QChar(0x1A), QChar(kReplacement));
  return text;
}

}  // namespace

QString SjisToQString(std::string_view bytes) { return Decode(bytes); }

QString DecodeRow(std::string_view bytes) {
  bool dangling_lead = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(bytes[i]))) {
      if (i + 1 == bytes.size()) {
        dangling_lead = true;
        break;
      }
      ++i;
    }
  }
  QString text = Decode(bytes);
  if (dangling_lead) text.append(QChar(kReplacement));
  return text;
}

std::optional<std::string> QStringToSjis(const QString& text) {
  QStringEncoder encoder(kEncoding, QStringEncoder::Flag::Stateless);
  QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) return std::nullopt;
  std::string result(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // The converter substitutes characters it cannot hold without always flagging it; a text
  // that does not come back unchanged has no Shift-JIS form.
  if (Decode(result) != text) return std::nullopt;
  return result;
}

SjisByteLimitValidator::SjisByteLimitValidator(int max_bytes, QObject* parent)
    : QValidator(parent), max_bytes_(max_bytes) {}

QValidator::State SjisByteLimitValidator::validate(QString& input, int& /*pos*/) const {
  std::optional<std::string> bytes = QStringToSjis(input);
  if (!bytes || static_cast<int>(bytes->size()) > max_bytes_) return Invalid;
  return Acceptable;
}

}  // namespace kuvane::ui
