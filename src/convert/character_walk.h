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
    kCopy,        // a single byte copied as it is
    kLead,        // a lead byte whose characters are all copied
    kMappedLead,  // a lead byte whose characters are looked up in `codes_`
    kReplace,     // a single byte replaced by `out`
    kKana,        // a half-width kana widened, maybe joined with the mark after it
  };
  struct Output {
    std::uint8_t size = 0;  // 0: the character is copied
    std::array<char, 2> bytes{};
  };
  struct ByteRule {
    Kind kind = kCopy;
    Output out;
    bool voiced = false;
    bool semi_voiced = false;
    SjisCode base = 0;
  };

  static Output OutputOf(SjisCode code);

  std::array<ByteRule, 256> bytes_;
  std::array<Output, detail::kTableLeads * 256> codes_;
};

class CharacterWalk {
 public:
  explicit CharacterWalk(const CharacterMap& map) : map_(map) { buffer_.reserve(1024); }

  void Chunk(std::string_view chunk, PassOutput& out);
  // Writes what is still held: a lone lead byte as it stands, a waiting kana widened alone.
  void Finish(PassOutput& out);

 private:
  enum class Held { None, Lead, Kana };

  // Judges the held byte together with the chunk's first byte; returns how many bytes of the
  // chunk that consumed.
  std::size_t TakeHeld(const std::uint8_t* p, std::size_t n);
  void Emit(const CharacterMap::Output& out) { buffer_.append(out.bytes.data(), out.size); }
  void EmitKana(const CharacterMap::ByteRule& rule, std::uint8_t next);

  const CharacterMap& map_;
  std::string buffer_;
  Held held_ = Held::None;
  std::uint8_t held_byte_ = 0;
};

}  // namespace kuvane
