/*
 * Holds one output entry per single byte and per tabled double-byte code, each starting as the
 * character itself, and lets rules overwrite them. The first rule that changes a character wins,
 * so callers enter rules in order of precedence before walking text. MapCharacters applies a
 * finished map to text, and ComposeMaps runs two maps over each mappable character to build a
 * single equivalent one, or gives up.
 */
#include "convert/character_map.h"

#include <cassert>

namespace kuvane {

CharacterMap::CharacterMap() {
  for (std::size_t i = 0; i < detail::kTableLeads * kPage; ++i) {
    entries_[kFirstCodeEntry + i] =
        OutputOf(static_cast<SjisCode>(detail::kFirstTableLead * kPage + i));
  }
  // One page serves all lead bytes outside the table, so its entries cannot hold the lead;
  // from_source makes the walk copy both input bytes.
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
    // Lead 0x82 gets 256 + 1 * 256 = 512, so trail 0x60 finds entry 608, which holds 82 60.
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
  // Lead bytes and widened kana are refused. A rule to the byte itself returns before marking it,
  // so a later rule can still apply.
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
  // When the output is one byte the old second byte stays in the slot, and size keeps it from
  // being written.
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
  // The entry holds the unmarked base form; the changed kind also makes later MapByte calls leave
  // it alone.
  entries_[byte].kind = kKana;
  kana_[byte] = {base, voiced, semi_voiced};
}

namespace {

// The code of a character of one or two bytes.
SjisCode CodeOf(std::string_view bytes) {
  // Going through unsigned keeps a high byte from sign-extending: 82 60 gives 0x8260.
  const auto high = static_cast<std::uint8_t>(bytes[0]);
  return bytes.size() == 1 ? SjisCode{high}
                           : static_cast<SjisCode>(high << 8 | static_cast<std::uint8_t>(bytes[1]));
}

}  // namespace

// On false, `out` keeps whatever was appended before the walk stopped.
bool MapCharacters(const CharacterMap& map, std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const CharacterMap::Output& rule = map.ByteOutput(byte);
    if (rule.kind == CharacterMap::kKana) return false;
    if (rule.kind == CharacterMap::kSingle) {
      out.append(rule.bytes.data(), rule.size);
      ++i;
      continue;
    }
    if (i + 1 == text.size()) return false;
    const CharacterMap::Output& code = map.CodeOutput(byte, static_cast<std::uint8_t>(text[i + 1]));
    if (code.from_source) {
      out.append(text.substr(i, 2));
    } else {
      out.append(code.bytes.data(), code.size);
    }
    i += 2;
  }
  return true;
}

std::optional<CharacterMap> ComposeMaps(const CharacterMap& first, const CharacterMap& then) {
  for (std::size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (first.ByteOutput(byte).kind == CharacterMap::kKana ||
        then.ByteOutput(byte).kind == CharacterMap::kKana) {
      return std::nullopt;
    }
  }
  CharacterMap composed;
  std::string middle;
  std::string out;
  const bool whole = EachMappableCharacter([&](std::string_view in) {
    // What the two walks give for the character, when one entry can hold it.
    middle.clear();
    out.clear();
    // The second walk fails if the first leaves a lone lead byte; two single bytes each widened to
    // two would make four, too many for an entry.
    if (!MapCharacters(first, in, middle) || !MapCharacters(then, middle, out) || out.empty() ||
        out.size() > 2) {
      return false;
    }
    // A new map already returns the character itself, so no rule is needed.
    if (out == in) return true;
    if (in.size() == 2) {
      // Passed as bytes, not as a code, so an output whose first byte is 0 keeps both bytes.
      composed.MapCode(CodeOf(in), out);
      return true;
    }
    // Two bytes are entered as one code, which a first byte 0 would make a single byte.
    if (out.size() == 2 && out[0] == '\0') return false;
    composed.MapByte(static_cast<std::uint8_t>(in[0]), CodeOf(out));
    return true;
  });
  if (!whole) return std::nullopt;
  return composed;
}

}  // namespace kuvane
