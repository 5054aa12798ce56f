#pragma once

// The character-by-character rewrite that the four character conversions share. A conversion
// describes what each character becomes in a CharacterMap (built once, when the conversion is
// constructed); the CharacterWalk then rewrites chunks with one table lookup per character it
// has to look at.
//
// Most characters of a text are ones that no selected rule touches, so the walk scans a chunk
// in blocks of 64 bytes, finds in each block the bytes that begin a character the map may
// change, copies the bytes between them as they stand and looks up only those characters. The
// character-by-character walk stays as the reference that the block scan must equal.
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
  enum class Scan {
    Blocks,       // the block scan
    ByCharacter,  // every character looked up: the reference for the block scan
  };

  explicit CharacterWalk(const CharacterMap& map, Scan scan = Scan::Blocks)
      : map_(map), scan_(scan) {}

  void Chunk(std::string_view chunk, PassOutput& out);
  // Writes what is still held: a lone lead byte as it stands, a waiting kana widened alone.
  void Finish(PassOutput& out);

 private:
  enum class Held { None, Lead, Kana };

  // The bytes that may begin a character the map changes, as a few byte ranges that a block is
  // tested against at once. It may take in more than the map changes: such a character is
  // looked up and written as it stands.
  struct Filter {
    static constexpr std::size_t kMaxRanges = 5;
    struct Range {
      std::uint8_t first = 0;
      std::uint8_t last = 0;
    };
    // A lead byte whose characters with a trail byte in `trail` may change.
    struct Pair {
      std::uint8_t lead = 0;
      Range trail;
    };
    std::array<Range, kMaxRanges> singles{};
    std::size_t single_count = 0;
    std::array<Pair, detail::kTableLeads> pairs{};
    std::size_t pair_count = 0;
    // The bounds above, each repeated in 16 lanes, as the block scan compares them: the first
    // byte of a range, and its last minus its first.
    struct alignas(16) Lanes {
      std::array<std::uint8_t, 16> byte{};
    };
    std::array<Lanes, kMaxRanges> single_first{};
    std::array<Lanes, kMaxRanges> single_span{};
    std::array<Lanes, detail::kTableLeads> pair_lead{};
    std::array<Lanes, detail::kTableLeads> trail_first{};
    std::array<Lanes, detail::kTableLeads> trail_span{};
    // Every character the map changes keeps its size, so the output of a chunk is its copy
    // with those characters rewritten where they stand.
    bool same_size = false;
    // Each single-byte range holds no lead byte and every byte of it changes by the same
    // amount, `single_delta[r]`: the block is then rewritten for them sixteen bytes at once.
    bool singles_by_delta = false;
    std::array<Lanes, kMaxRanges> single_delta{};
  };
  // For one block: the bits of the bytes in the lead-byte range, and of the bytes that the
  // filter takes in.
  struct BlockMasks {
    std::uint64_t leads = 0;
    std::uint64_t candidates = 0;
  };

  // Built from the map on the first chunk: the conversion fills its map after the walk exists.
  void BuildFilter();
  // The masks of the block that begins at p[from] of a chunk of n >= 16 bytes.
  BlockMasks Classify(const std::uint8_t* p, std::size_t n, std::size_t from) const;

  void ChunkByBlocks(std::string_view chunk, PassOutput& out);
  // The characters of the chunk from p[i] on that the block scan must look up, block by block:
  // `visit(from, bits, starts, leads)` for each block; the bits are of the block's bytes from
  // p[from] on: those to look up, the character starts, the bytes in the lead-byte range. A
  // character that begins at the chunk's last byte and must wait is held and left out; returns
  // the end of what the chunk writes.
  template <typename Visit>
  std::size_t ScanBlocks(const std::uint8_t* p, std::size_t n, std::size_t i, Visit visit);
  // Writes the character that begins at p[i] at `o` and steps i past it; returns the end of
  // what it wrote. A lead byte at p[i] is not the chunk's last byte.
  char* WriteAt(const std::uint8_t* p, std::size_t n, std::size_t& i, char* o) const;
  void ChunkByCharacter(std::string_view chunk, PassOutput& out);
  // Writes the character that begins at p[i] of a chunk of n bytes at `o` and steps i past it;
  // returns the end of what it wrote. A lead byte or a kana that ends the chunk is held instead.
  char* WriteCharacter(const std::uint8_t* p, std::size_t n, std::size_t& i, char* o);
  // Writes the held character, judged with the chunk's first byte, at `o`; returns the end of
  // what it wrote and sets `used` to the number of the chunk's bytes it consumed.
  char* TakeHeld(std::uint8_t first, char* o, std::size_t& used);
  // Writes the kana of `byte`, joined with `next` when that is a mark its voicing takes; returns
  // whether the mark was joined.
  bool WriteKana(std::uint8_t byte, std::uint8_t next, char*& o) const;

  const CharacterMap& map_;
  const Scan scan_;
  bool filter_built_ = false;
  Filter filter_;
  std::string buffer_;
  Held held_ = Held::None;
  std::uint8_t held_byte_ = 0;
};

// A conversion that is one CharacterMap walked chunk by chunk; the derived class fills `map_`
// in its constructor.
class CharacterConversion : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) final { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) final { walk_.Finish(out); }
  const CharacterMap& map() const { return map_; }

 protected:
  CharacterConversion() = default;

  CharacterMap map_;

 private:
  CharacterWalk walk_{map_};
};

}  // namespace kuvane
