#include "convert/character_map.h"

#include <cassert>

namespace kuvane {

CharacterMap::CharacterMap() {
  for (std::size_t i = 0; i < detail::kTableLeads * kPage; ++i) {
    entries_[kFirstCodeEntry + i] =
        OutputOf(static_cast<SjisCode>(detail::kFirstTableLead * kPage + i));
  }
  for (std::size_t t = 0; t < kPage; ++t) {
    Output& copy = entries_[kCopyPage + t];
    copy.size = 2;
    copy.from_source = true;
  }
  for (std::size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    entries_[byte] = OutputOf(byte);
    if (!IsLeadByte(byte)) continue;
    entries_[byte].kind = kLead;
    const bool mapped =
        byte >= detail::kFirstTableLead && byte < detail::kFirstTableLead + detail::kTableLeads;
    page_[b] = static_cast<std::uint16_t>(
        mapped ? kFirstCodeEntry + (b - detail::kFirstTableLead) * kPage : kCopyPage);
  }
}

CharacterMap::Output CharacterMap::OutputOf(SjisCode code) {
  Output out;
  if (code < 256) {
    out.size = 1;
    out.bytes[0] = static_cast<char>(code);
  } else {
    out.size = 2;
    out.bytes[0] = static_cast<char>(LeadOf(code));
    out.bytes[1] = static_cast<char>(TrailOf(code));
  }
  return out;
}

void CharacterMap::MapByte(std::uint8_t byte, SjisCode out) {
  if (entries_[byte].kind != kSingle || byte_mapped_[byte] || out == byte) return;
  byte_mapped_[byte] = true;
  entries_[byte] = OutputOf(out);
}

void CharacterMap::MapCode(SjisCode code, std::string_view out) {
  assert(detail::InTableLeads(code) && !out.empty() && out.size() <= 2);
  bool& mapped = code_mapped_[detail::TableIndex(code)];
  if (mapped) return;
  mapped = true;
  Output& slot = CodeEntry(code);
  slot.size = static_cast<std::uint8_t>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) slot.bytes[i] = out[i];
}

void CharacterMap::MapCode(SjisCode code, SjisCode out) {
  if (out == code) return;
  const Output bytes = OutputOf(out);
  MapCode(code, std::string_view(bytes.bytes.data(), bytes.size));
}

void CharacterMap::MapKanaWidening(std::uint8_t byte, SjisCode base, bool voiced,
                                   bool semi_voiced) {
  if (entries_[byte].kind != kSingle || byte_mapped_[byte]) return;
  byte_mapped_[byte] = true;
  entries_[byte] = OutputOf(base);
  entries_[byte].kind = kKana;
  kana_[byte] = {base, voiced, semi_voiced};
}

}  // namespace kuvane
