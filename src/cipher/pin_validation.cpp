#include "cipher/pin_validation.h"

#include "app/texts.h"
#include "cipher/texts.h"

namespace kuvane {

namespace {

std::string Substitute(std::string_view templ, std::string_view first, std::string_view second) {
  std::string out;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] == '%' && i + 1 < templ.size() && (templ[i + 1] == '1' || templ[i + 1] == '2')) {
      out += templ[i + 1] == '1' ? first : second;
      ++i;
    } else {
      out += templ[i];
    }
  }
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<CipherRefusal> CheckPinText(std::string_view text, std::uint16_t& pin) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;

  std::uint32_t value = 0;
  bool fits = begin < end;
  for (std::size_t i = begin; i < end && fits; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') {
      fits = false;
    } else {
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      fits = value <= 0xFFFF;  // checked at every digit, so the sum never overflows
    }
  }
  if (!fits) return CipherRefusal{CipherField::Pin, texts::kPinNotAnInteger, Icon::None};
  if (value > kPinMax)
    return CipherRefusal{CipherField::Pin,
                         Substitute(texts::kPinOutOfRange, "0", std::to_string(kPinMax)),
                         Icon::Exclamation};
  pin = static_cast<std::uint16_t>(value);
  return std::nullopt;
}

std::size_t ShiftJisLength(std::string_view utf8) {
  std::size_t length = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t count = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      count = 1;
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      count = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      count = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      count = 4;
      code = lead & 0x07;
    }
    bool well_formed = count > 0 && i + count <= utf8.size();
    for (std::size_t j = 1; well_formed && j < count; ++j) {
      const auto next = static_cast<unsigned char>(utf8[i + j]);
      well_formed = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and codes past U+10FFFF are no characters.
    if (well_formed) {
      well_formed = !(count == 3 && code < 0x800) && !(count == 4 && code < 0x10000) &&
                    !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
    }
    if (!well_formed) {
      ++length;
      ++i;
      continue;
    }
    const bool single = code < 0x80 || (code >= 0xFF61 && code <= 0xFF9F);
    length += single ? 1 : 2;
    i += count;
  }
  return length;
}

std::optional<CipherRefusal> CheckCipherPath(std::string_view utf8_path) {
  if (ShiftJisLength(utf8_path) <= kCipherPathMax) return std::nullopt;
  return CipherRefusal{CipherField::File,
                       Substitute(texts::kPathTooLong, std::to_string(kCipherPathMax), ""),
                       Icon::Exclamation};
}

std::optional<CipherRefusal> CheckCipherDialog(std::string_view pin_text,
                                               std::string_view utf8_path, std::uint16_t& pin) {
  std::uint16_t value = 0;
  if (auto refusal = CheckPinText(pin_text, value)) return refusal;
  if (auto refusal = CheckCipherPath(utf8_path)) return refusal;
  pin = value;
  return std::nullopt;
}

void ShowCipherRefusal(Host& host, const CipherRefusal& refusal) {
  host.ShowMessage(refusal.text, texts::kAppTitle, Buttons::Ok, refusal.icon);
}

}  // namespace kuvane
