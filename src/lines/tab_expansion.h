#pragma once

// Tab expansion and the tab/comma exchange.

#include <cstdint>
#include <string>
#include <string_view>

#include "lines/tab_width.h"
#include "pass/transform.h"
#include "simd/line_scan.h"

namespace kuvane {

// Replaces every tab by the spaces that reach the next tab stop. Columns count bytes (a
// double-byte character is two columns) and start again at 0 with every chunk, so the tab stops
// of a long line's later chunks count from the start of their chunk. A chunk's whole expansion
// is written, however long it grows, in pieces of a fixed size. A whole line of a CR LF file
// as it stands expands alike: its CR comes after every tab, and every byte but a tab is copied.
class TabExpansion final : public LineTransform {
 public:
  // A width below 1 gives no tab stops: EffectiveTabWidth stands in for it.
  // RawLines finds the tabs and newlines with `kernel`.
  explicit TabExpansion(int tab_width, const LineScanKernel& kernel = ChosenLineScanKernel());
  void Chunk(std::string_view chunk, PassOutput& out) override;
  RawText raw_text() const override { return RawText::Lines; }
  // Many lines at once: a tab's column is found from its line's start and the chunk it falls in.
  std::size_t RawLines(std::string_view lines, PassOutput& out) override;

 private:
  static constexpr std::size_t kSpaces = 16;
  static constexpr std::size_t kPiece = 8 * 1024;  // more than a chunk holds
  // Room past a piece for the stores of a step begun before its end: a run of at most a chunk
  // copied 32 bytes at a time, the spaces of the tab after it, and the 64 bytes copied after
  // those.
  static constexpr std::size_t kSlack = 512;
  static_assert((kChunkLimit + 31) / 32 * 32 <= kSlack && kChunkLimit + kSpaces + 64 <= kSlack);
  // A chunk at most this long, or a whole line as the file holds it, expands with stops of at
  // most kSpaces into one piece, its slack included.
  static constexpr std::size_t kShortChunk = kChunkLimit + 2;
  static_assert(kShortChunk * kSpaces + 2 * kSpaces <= kPiece + kSlack);

  // The spaces from `column` to the next tab stop.
  std::size_t SpacesAt(std::size_t column) const {
    return width_ - (power_of_two_ ? column & (width_ - 1) : column % width_);
  }
  void ExpandShort(std::string_view chunk, PassOutput& out);
  // RawLines for stops wider than kSpaces: each run and each tab's spaces written on their own.
  void RawLinesWideStops(std::string_view lines, PassOutput& out);

  const LineScanKernel& kernel_;
  std::size_t width_;
  bool power_of_two_;
  std::string expanded_;  // one piece, reused from chunk to chunk
};

enum class TabCommaDirection { TabsToCommas, CommasToTabs };

// Exchanges every tab byte for a comma or every comma for a tab. Neither byte can be part of a
// double-byte character, so the bytes are replaced without regard to characters or lines.
class TabCommaExchange final : public BlockTransform {
 public:
  explicit TabCommaExchange(TabCommaDirection direction);
  void Block(char* data, std::size_t size) override;

 private:
  char from_;
  char to_;
};

}  // namespace kuvane
