#include "workfiles/raw_chunk_counter.h"

#include <algorithm>

#include "pass/chunk.h"
#include "pass/text_mode.h"

namespace kuvane {

void RawChunkCounter::Take(std::uint64_t offset, std::size_t text, bool ends_line) {
  if (text == 0) return;
  if (partial_ == 0) StartAt(offset);
  const std::size_t room = kChunkLimit - partial_;
  if (text <= room) {
    partial_ = ends_line || text == room ? 0 : partial_ + text;
  } else {
    // More than the chunk under way takes: the rest in whole chunks, the last maybe short. Only
    // a pair's CR before the line's end, which is not text, differs from the raw bytes.
    std::size_t at = room;
    for (; at < text; at += kChunkLimit) StartAt(offset + at);
    const std::size_t last = text - (at - kChunkLimit);
    partial_ = ends_line || last == kChunkLimit ? 0 : last;
  }
  // After the marks of the line's own chunks, which belong to it.
  if (ends_line) ++line_ends_;
}

void RawChunkCounter::Count(const char* data, std::size_t size, std::uint64_t offset) {
  if (held_cr_) {
    held_cr_ = false;
    const bool pair = size != 0 && data[0] == '\n';
    Take(offset - 1, 1, pair);
    if (pair) {
      ++data;
      --size;
      ++offset;
    }
  }
  if (pairs_ && EndsWithHeldCr(data, size)) {
    held_cr_ = true;
    --size;
  }
  std::size_t from = 0;  // the start of the line under way
  std::uint64_t masks[kStripBlocks];
  for (std::size_t strip = 0; strip < size; strip += kStripBytes) {
    const std::size_t bytes = std::min(size - strip, kStripBytes);
    kernel_->either_byte(data + strip, bytes, '\n', '\n', masks);
    const std::size_t blocks = (bytes + kBlockBytes - 1) / kBlockBytes;
    for (std::size_t b = 0; b < blocks; ++b) {
      std::uint64_t mask = masks[b];
      if (mask == 0) continue;
      const std::size_t block = strip + b * kBlockBytes;
      // Most lines are shorter than a chunk: then each line that ends in the block is one chunk,
      // counted at once unless one of them is to be marked. Only the block's first line can be
      // long, the others being shorter than the block.
      const std::size_t first = block + static_cast<std::size_t>(__builtin_ctzll(mask));
      // A block holds a line end or two: clearing them one by one beats a population count that
      // a processor without POPCNT would have to call for.
      std::int64_t lines = 0;
      for (std::uint64_t rest = mask; rest != 0; rest &= rest - 1) ++lines;
      const std::int64_t after_mark = starts_ % kIndexEvery;
      if (partial_ == 0 && first - from < kChunkLimit &&
          (!marking_ || (after_mark != 0 && after_mark + lines <= kIndexEvery))) {
        starts_ += lines;
        line_ends_ += lines;
        from = block + kBlockBytes - static_cast<std::size_t>(__builtin_clzll(mask));
        continue;
      }
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t nl = block + static_cast<std::size_t>(__builtin_ctzll(mask));
        const std::size_t raw = nl - from;
        Take(offset + from, (pairs_ ? TextBeforeNewline(data + from, raw) : raw) + 1, true);
        from = nl + 1;
      }
    }
  }
  Take(offset + from, size - from, false);
}

void RawChunkCounter::End(std::uint64_t offset) {
  if (!held_cr_) return;
  held_cr_ = false;
  Take(offset - 1, 1, false);
}

}  // namespace kuvane
