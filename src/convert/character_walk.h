#pragma once

// The character-by-character rewrite that the four character conversions share. A conversion
// describes what each character becomes in a CharacterMap (built once, when the conversion is
// constructed); the CharacterWalk then rewrites chunks with one table lookup and one branch per
// byte, copying runs of untouched characters in one piece.
//
// A character never straddles chunks in the output: a lead byte that ends a chunk is carried
// over and judged with the first byte of the next chunk, and a half-width kana that ends a chunk
// waits for a voicing mark that may begin the next. The output is therefore the same wherever
// the chunk boundaries fall.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/sjis_tables.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

class CharacterMap {
 public:
  CharacterMap();
  // The walk points into the tables.
  CharacterMap(const CharacterMap&) = delete;
  CharacterMap& operator=(const CharacterMap&) = delete;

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

 private:
  friend class CharacterWalk;

  enum Kind : std::uint8_t {
    kSingle,  // a single byte written as `bytes`
    kLead,    // a lead byte: its characters are looked up in `pages_`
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

  static Output OutputOf(SjisCode code);

  static constexpr std::size_t kCodeEntries = 256;

  Output& ByteEntry(std::uint8_t byte) { return entries_[byte]; }
  Output& CodeEntry(std::size_t index) { return entries_[kCodeEntries + index]; }

  // The single bytes, then the characters of the lead bytes 0x81..0x83.
  std::array<Output, kCodeEntries + detail::kTableLeads * 256> entries_;
  std::array<KanaRule, 256> kana_;
  // For each lead byte, the outputs of its 256 characters: a page of `entries_`, or the page
  // that copies every character.
  std::array<const Output*, 256> pages_{};
  // Which entries have a rule, so that an earlier rule is never replaced by a later one.
  std::array<bool, 256> byte_mapped_{};
  std::array<bool, detail::kTableLeads * 256> code_mapped_{};
};

class CharacterWalk {
 public:
  explicit CharacterWalk(const CharacterMap& map) : map_(map) {}

  void Chunk(std::string_view chunk, PassOutput& out);
  // Writes what is still held: a lone lead byte as it stands, a waiting kana widened alone.
  void Finish(PassOutput& out);

 private:
  enum class Held { None, Lead, Kana };

  // Writes the held character, judged with the chunk's first byte, at `o`; returns the end of
  // what it wrote and sets `used` to the number of the chunk's bytes it consumed.
  char* TakeHeld(std::uint8_t first, char* o, std::size_t& used);
  // Writes the kana of `byte`, joined with `next` when that is a mark its voicing takes; returns
  // whether the mark was joined.
  bool WriteKana(std::uint8_t byte, std::uint8_t next, char*& o) const;

  const CharacterMap& map_;
  std::string buffer_;
  Held held_ = Held::None;
  std::uint8_t held_byte_ = 0;
};

}  // namespace kuvane
