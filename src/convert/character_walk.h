#pragma once

// The character-by-character rewrite that the four character conversions share. A conversion
// describes what each character becomes in a CharacterMap, finished before the walk exists; the
// walk then rewrites chunks with one table lookup per character it has to look at.
//
// Most characters of a text are ones that no selected rule touches, so the walk scans a chunk
// in blocks of 64 bytes: a block scan kernel finds in each block the bytes that begin a
// character the map may change, the bytes between them are copied as they stand and only those
// characters are looked up. The kernel takes a strip of blocks per call, so that a long text
// (a whole piece of a CR LF file, which the walk takes as it stands where the map leaves line
// ends alone) streams through it. The character-by-character walk stays as the reference that
// the block scan must equal, with every kernel.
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

#include "convert/block_filter.h"
#include "convert/character_map.h"
#include "pass/transform.h"
#include "simd/block_kernel.h"

namespace kuvane {

class CharacterWalk {
 public:
  enum class Scan {
    Blocks,       // the block scan
    ByCharacter,  // every character looked up: the reference for the block scan
  };

  // `map` must outlive the walk and stay as it is.
  explicit CharacterWalk(const CharacterMap& map, Scan scan = Scan::Blocks,
                         const BlockKernel& kernel = ChosenBlockKernel());

  void Chunk(std::string_view chunk, PassOutput& out);
  // Writes what is still held: a lone lead byte as it stands, a waiting kana widened alone.
  void Finish(PassOutput& out);
  // With nothing held and a map whose every change keeps its size, rewrites data[0..size) where
  // it lies as Chunk and Finish would write it, and returns true; otherwise changes nothing and
  // returns false. A lead byte that ends the data stays as it stands.
  bool RewriteInPlace(char* data, std::size_t size);
  // Runs when the map leaves CR and LF as they are, writes neither, and joins neither to the
  // character before or after it; else No.
  RawText raw_text() const { return raw_text_; }

 private:
  enum class Held { None, Lead, Kana };

  // Whether a character that begins at the chunk's last byte waits for the next chunk.
  bool Waits(std::uint8_t byte) const;
  // Writes the character that begins at p[i] of a chunk of n bytes at `o` and steps i past it;
  // returns the end of what it wrote. A lead byte at p[i] is not the chunk's last byte.
  char* Step(const std::uint8_t* p, std::size_t n, std::size_t& i, char* o) const;
  // Writes the kana of `byte`, joined with `next` when that is a mark its voicing takes; returns
  // whether the mark was joined.
  bool WriteKana(std::uint8_t byte, std::uint8_t next, char*& o) const;
  // Writes the held character, judged with the chunk's first byte, at `o`; returns the end of
  // what it wrote and sets `used` to the number of the chunk's bytes it consumed.
  char* TakeHeld(std::uint8_t first, char* o, std::size_t& used);

  void ChunkByCharacter(std::string_view chunk, PassOutput& out);
  void ChunkByBlocks(std::string_view chunk, PassOutput& out);
  // The two block strategies, from p[i] on, with `o` after what the held character wrote:
  // where every change keeps its size, the chunk's copy rewritten where characters change;
  // otherwise the runs between those characters copied and each of them looked up.
  void RewriteCopy(std::string_view chunk, std::size_t i, char* o, PassOutput& out);
  void CopyBetween(std::string_view chunk, std::size_t i, char* o, PassOutput& out);

  // What the block scan found in up to kStripBlocks blocks, from p[from] on: for each block
  // the kernel's masks, the bits of its bytes to look up and of the character starts. Kept
  // with the walk, so that a short chunk does not pay for clearing it. A strip's bytes stay in
  // the first-level cache with its masks while they are looked up and patched.
  struct Strip {
    std::size_t from = 0;
    std::size_t count = 0;  // blocks
    std::size_t size = 0;   // bytes: the last block may be short
    std::array<BlockMasks, kStripBlocks> masks;
    std::array<std::uint64_t, kStripBlocks> bits;
    std::array<std::uint64_t, kStripBlocks> starts;
  };
  // The characters of p[i..n) that the block scan must look up, a strip of blocks at a time:
  // `visit(strip)` for each strip with any. A character that begins at the last byte and must
  // wait for a next byte is left out, and held when `hold` says so; returns the end of what the
  // text writes.
  template <typename Visit>
  std::size_t ScanStrips(const std::uint8_t* p, std::size_t n, std::size_t i, bool hold,
                         Visit visit);
  // The same, block by block: `visit(from, bits)` for each block with bits to look up.
  template <typename Visit>
  std::size_t ScanBlocks(const std::uint8_t* p, std::size_t n, std::size_t i, Visit visit);
  // A same-size rewrite of p[i..n) into base[i..n), which may be p itself: unless it is p,
  // base[i..copied) is p's copy, rewritten, and nothing from `copied` on is written; base is
  // written only where a strip of blocks may change. Returns the end of what the text writes.
  std::size_t Rewrite(const std::uint8_t* p, std::size_t n, std::size_t i, char* base, bool hold,
                      std::size_t& copied);

  const CharacterMap& map_;
  const Scan scan_;
  const BlockKernel& kernel_;
  const BlockFilter filter_;
  const RawText raw_text_;
  Strip strip_;
  std::string buffer_;
  Held held_ = Held::None;
  std::uint8_t held_byte_ = 0;
};

// A conversion that is one CharacterMap walked chunk by chunk.
class CharacterConversion : public LineTransform {
 public:
  CharacterConversion(const CharacterConversion&) = delete;
  CharacterConversion& operator=(const CharacterConversion&) = delete;

  void Chunk(std::string_view chunk, PassOutput& out) final { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) final { walk_.Finish(out); }
  RawText raw_text() const final { return walk_.raw_text(); }
  bool RewriteInPlace(char* data, std::size_t size) final {
    return walk_.raw_text() == RawText::Runs && walk_.RewriteInPlace(data, size);
  }
  const CharacterMap& map() const { return map_; }

  explicit CharacterConversion(const CharacterMap& map) : map_(map), walk_(map_) {}

 private:
  const CharacterMap map_;
  CharacterWalk walk_;
};

}  // namespace kuvane
