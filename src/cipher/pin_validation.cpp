#include "cipher/pin_validation.h"

#include "cipher/texts.h"

namespace kuvane {

namespace {

// Goes over the template once, so a %1 inside inserted text is not expanded again. A % before any
// other character, or at the end, is copied as it stands.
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
  if (!fits) return CipherRefusal{CipherField::Pin, texts::kPinNotAnInteger, false};
  if (value > kPinMax)
    return CipherRefusal{CipherField::Pin,
                         Substitute(texts::kPinOutOfRange, "0", std::to_string(kPinMax)), true};
  pin = static_cast<std::uint16_t>(value);
  return std::nullopt;
}

std::optional<CipherRefusal> CheckPinConfirmation(std::string_view confirm_text,
                                                  std::uint16_t pin) {
  std::uint16_t again = 0;
  if (!CheckPinText(confirm_text, again) && again == pin) return std::nullopt;
  return CipherRefusal{CipherField::Confirmation, texts::kPinMismatch, true};
}

std::optional<CipherRefusal> CheckCipherDialog(std::string_view pin_text,
                                               std::string_view confirm_text, CipherMode mode,
                                               std::uint16_t& pin) {
  // Parsed into a local, so a failed confirmation leaves the caller's pin unchanged.
  std::uint16_t value = 0;
  if (auto refusal = CheckPinText(pin_text, value)) return refusal;
  if (mode == CipherMode::Encrypt) {
    if (auto refusal = CheckPinConfirmation(confirm_text, value)) return refusal;
  }
  pin = value;
  return std::nullopt;
}

}  // namespace kuvane
