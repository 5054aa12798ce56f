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

// The converter rotates three control codes (0x1A, 0x1C and 0x7F) among themselves, so control
// bytes and characters never go through it: each stands for itself. No control byte is a lead
// or a trail byte, so splitting the text at them cuts no character.
bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

bool EndsInsideCharacter(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(bytes[i]))) {
      if (i + 1 == bytes.size()) return true;
      ++i;
    }
  }
  return false;
}

namespace {

void DecodeRun(QStringDecoder& decoder, std::string_view bytes, QString& text) {
  if (bytes.empty()) return;
  QString run = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // The converter marks a malformed byte with SUB (U+001A); a real control byte never reaches
  // it, so every SUB it returns is a malformed byte.
  run.replace(QChar(0x1A), QChar(kReplacement));
  text += run;
  // A lead byte left alone at the end gives nothing at all from the converter.
  if (EndsInsideCharacter(bytes)) text += QChar(kReplacement);
}

QString Decode(std::string_view bytes) {
  QStringDecoder decoder(kEncoding, QStringDecoder::Flag::Stateless);
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (!IsControl(byte)) continue;
    DecodeRun(decoder, bytes.substr(start, i - start), text);
    text += QChar(static_cast<char16_t>(byte));
    start = i + 1;
  }
  DecodeRun(decoder, bytes.substr(start), text);
  return text;
}

std::optional<std::string> Encode(const QString& text) {
  QStringEncoder encoder(kEncoding, QStringEncoder::Flag::Stateless);
  std::string result;
  qsizetype start = 0;
  const auto flush = [&](qsizetype end) {
    if (end == start) return;
    const QByteArray bytes = encoder.encode(QStringView(text).mid(start, end - start));
    result.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!IsControl(text[i].unicode())) continue;
    flush(i);
    result += static_cast<char>(text[i].unicode());
    start = i + 1;
  }
  flush(text.size());
  if (encoder.hasError()) return std::nullopt;
  return result;
}

}  // namespace

QString SjisToQString(std::string_view bytes) { return Decode(bytes); }

bool ContinuesCharacter(std::string_view next) {
  return !next.empty() && IsTrailByte(static_cast<unsigned char>(next.front()));
}

QString DecodeRow(std::string_view bytes) { return Decode(bytes); }

std::optional<std::string> QStringToSjis(const QString& text) {
  std::optional<std::string> result = Encode(text);
  // The converter substitutes characters it cannot hold without always flagging it; a text
  // that does not come back unchanged has no Shift-JIS form.
  if (!result || Decode(*result) != text) return std::nullopt;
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
