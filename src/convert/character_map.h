#pragma once

// What each character becomes under one character conversion. A conversion enters its rules
// into a CharacterMap, in their order of precedence, before any text is walked; the finished
// map answers every character with one table lookup.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/sjis_tables.h"

namespace kuvane {

class CharacterMap {
 public:
  enum Kind : std::uint8_t {
    kSingle,  // a single byte written as `bytes`
    kLead,    // a lead byte: its characters are looked up with CodeOutput
    kKana,    // a half-width kana widened, maybe joined with the mark after it
  };
  // What a byte or a character is written as: `size` bytes of `bytes`. Every entry starts out
  // as the character itself, so the walk writes a table entry whether or not it converts.
  struct Output {
    std::array<char, 2> bytes{};
    std::uint8_t size = 0;
    Kind kind = kSingle;
    bool from_source = false;  // the character is copied from the input as it stands
  };
  struct KanaRule {
    SjisCode base = 0;
    bool voiced = false;
    bool semi_voiced = false;
  };

  CharacterMap();

  // The single-byte character `byte` becomes `out` (one byte when below 256, else two). A
  // character that already has a rule keeps it: rules are given in their order of precedence.
  void MapByte(std::uint8_t byte, SjisCode out);
  // The double-byte character `code` becomes the bytes `out` (one or two). Only codes with lead
  // byte 0x81..0x83 can be mapped: no conversion touches others.
  void MapCode(SjisCode code, std::string_view out);
  void MapCode(SjisCode code, SjisCode out);
  // A half-width katakana that widens to `base`, or to base + 1 / base + 2 when a ﾞ / ﾟ follows
  // and `voiced` / `semi_voiced` says that form exists.
  void MapKanaWidening(std::uint8_t byte, SjisCode base, bool voiced, bool semi_voiced);

  const Output& ByteOutput(std::uint8_t byte) const { return entries_[byte]; }
  // The output of the double-byte character lead, trail; `lead` is a lead byte.
  const Output& CodeOutput(std::uint8_t lead, std::uint8_t trail) const {
    return entries_[page_[lead] + trail];
  }
  const KanaRule& Kana(std::uint8_t byte) const { return kana_[byte]; }
  // Whether a rule was entered for the byte, or for the code (lead byte 0x81..0x83).
  bool ByteMapped(std::uint8_t byte) const { return byte_mapped_[byte]; }
  bool CodeMapped(SjisCode code) const { return code_mapped_[detail::TableIndex(code)]; }
  // A kana that ends a chunk must wait for a mark that may begin the next one.
  bool KanaTakesMark(std::uint8_t byte) const {
    return entries_[byte].kind == kKana && (kana_[byte].voiced || kana_[byte].semi_voiced);
  }

 private:
  static Output OutputOf(SjisCode code);

  static constexpr std::size_t kPage = 256;
  static constexpr std::size_t kFirstCodeEntry = kPage;  // after the single bytes
  static constexpr std::size_t kCopyPage = kFirstCodeEntry + detail::kTableLeads * kPage;

  Output& CodeEntry(SjisCode code) { return entries_[kFirstCodeEntry + detail::TableIndex(code)]; }

  // The single bytes, the characters of the lead bytes 0x81..0x83, and the page that copies
  // every character of any other lead byte.
  std::array<Output, kCopyPage + kPage> entries_;
  // For each lead byte, where its page of 256 characters begins in `entries_`.
  std::array<std::uint16_t, 256> page_{};
  std::array<KanaRule, 256> kana_;
  // Which entries have a rule, so that an earlier rule is never replaced by a later one.
  std::array<bool, 256> byte_mapped_{};
  std::array<bool, detail::kTableLeads * kPage> code_mapped_{};
};

// Calls `visit(character)` with the bytes of each character a map can change: every byte that
// is no lead byte, then every code of the lead bytes 0x81..0x83 (a map copies the others).
// Stops at the first visit that returns false, and returns whether none did.
template <typename Visit>
bool EachMappableCharacter(Visit visit) {
  for (std::size_t b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    if (!IsLeadByte(byte) && !visit(std::string_view(&byte, 1))) return false;
  }
  for (std::size_t i = 0; i < detail::kTableLeads * 256; ++i) {
    const auto code = static_cast<SjisCode>(detail::kFirstTableLead * 256 + i);
    const char bytes[2] = {static_cast<char>(LeadOf(code)), static_cast<char>(TrailOf(code))};
    if (!visit(std::string_view(bytes, 2))) return false;
  }
  return true;
}

// Appends to `out` what a walk of `map` writes for `text`, whole characters that the map widens
// no kana of; false where a lead byte ends the text, as it would take the next byte as its trail.
bool MapCharacters(const CharacterMap& map, std::string_view text, std::string& out);

// The map that gives for every text what a walk of `first` and then a walk of `then` give, so
// that one walk does both; none where it might not: where either widens kana (a mark joins the
// character before it), where `first` writes a character that the next would complete, or where
// a character would come out longer than one map entry holds.
std::optional<CharacterMap> ComposeMaps(const CharacterMap& first, const CharacterMap& then);

}  // namespace kuvane
