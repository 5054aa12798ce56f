#include "lines/tab_expansion.h"

#include <algorithm>
#include <cstring>

#include "simd/scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kuvane {

TabExpansion::TabExpansion(int tab_width, const LineScanKernel& kernel)
    : kernel_(kernel),
      width_(static_cast<std::size_t>(EffectiveTabWidth(tab_width))),
      power_of_two_((width_ & (width_ - 1)) == 0),
      expanded_(kPiece + kSlack, '\0') {}

void TabExpansion::Chunk(std::string_view chunk, PassOutput& out) {
#if defined(__SSE2__)
  if (width_ <= kSpaces && chunk.size() <= kShortChunk) {
    ExpandShort(chunk, out);
    return;
  }
#endif
  const char* p = chunk.data();
  const char* const end = p + chunk.size();
  const char* tab = scan::FindByte(p, chunk.size(), '\t');
  if (tab == nullptr) {  // no copy at all
    out.Write(chunk);
    return;
  }
  // The expansion is written in pieces of at most kPiece bytes, so a wide tab stop never needs
  // more memory than that; the spaces are stored kSpaces at a time, into the slack beyond it.
  char* const begin = expanded_.data();
  char* const limit = begin + kPiece;
  char* q = begin;
  // Spaces and the bytes before the chunk's newline put no newline into a piece.
  auto flush = [&] {
    out.WriteChunkBytes({begin, static_cast<std::size_t>(q - begin)});
    q = begin;
  };
  // The number of bytes produced so far for this chunk.
  std::size_t column = 0;
  while (tab != nullptr) {
    const auto run = static_cast<std::size_t>(tab - p);
    if (run > static_cast<std::size_t>(limit - q)) flush();  // a run is shorter than a piece
    std::memcpy(q, p, run);
    q += run;
    column += run;
    std::size_t spaces = SpacesAt(column);
    column += spaces;
    while (spaces != 0) {
      if (q == limit) flush();
      const std::size_t room = static_cast<std::size_t>(limit - q);
      const std::size_t n = std::min(spaces, room);
      if (n <= kSpaces) {
        std::memset(q, ' ', kSpaces);  // a fixed size: one store
      } else {
        std::memset(q, ' ', n);
      }
      q += n;
      spaces -= n;
    }
    p = tab + 1;
    tab = scan::FindByte(p, static_cast<std::size_t>(end - p), '\t');
  }
  const auto rest = static_cast<std::size_t>(end - p);
  if (rest > static_cast<std::size_t>(limit - q)) flush();
  std::memcpy(q, p, rest);
  q += rest;
  flush();
}

std::size_t TabExpansion::RawLines(std::string_view lines, PassOutput& out) {
  const char* const data = lines.data();
  const std::size_t size = lines.size();
  if (scan::FindByte(data, size, '\t') == nullptr) {  // no copy at all
    out.Write(lines);
    return size;
  }
  if (width_ > kSpaces) {
    RawLinesWideStops(lines, out);
    return size;
  }
  // Bytes are copied and a tab's spaces stored a fixed number at a time, each store free to run
  // into the slack past what it means; every tab, newline or chunk start is met with the output
  // below `limit` (or the piece is written first), so no store passes the slack. A tab's column
  // is how far its output lies from the output of its chunk's start: the line's start, or each
  // kChunkLimit bytes of the line on (a CR LF pair's CR comes after every tab).
  char* const begin = expanded_.data();
  char* const limit = begin + kPiece;
  char* q = begin;
  std::ptrdiff_t base = 0;        // where the chunk under way starts, from `begin`
  std::size_t cut = kChunkLimit;  // where the line's next chunk starts
  const std::size_t width = width_;
  const bool power_of_two = power_of_two_;
  auto flush = [&] {
    out.Write({begin, static_cast<std::size_t>(q - begin)});
    base -= q - begin;
    q = begin;
  };
  auto next_stop = [&](char* at) {
    const auto column = static_cast<std::size_t>(at - begin - base);
    return at + width - (power_of_two ? column & (width - 1) : column % width);
  };
  std::size_t i = 0;  // the bytes from here on are not written yet
#if defined(__SSE2__)
  const __m128i spaces = _mm_set1_epi8(' ');
  auto copy32 = [](char* to, const char* from) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), high);
  };
  constexpr std::size_t kAhead = 64;
  auto copy_ahead = [&](char* to, const char* from) {
    for (std::size_t j = 0; j < kAhead; j += 32) copy32(to + j, from + j);
  };
  // The tabs, newlines and chunk starts of 64 bytes at a time. The 64 bytes after each are
  // copied as soon as it is written, which is the whole run before the next one most of the
  // time; a longer run (at most a chunk, so it ends in the slack) is copied on 32 bytes at a
  // time. The copies read at most 64 bytes past the block.
  // The masks are found a strip at a time, of the blocks this loop takes.
  std::uint64_t masks[kStripBlocks];
  if (size >= kBlockBytes + kAhead) copy_ahead(q, data);
  for (std::size_t block = 0; size - block >= kBlockBytes + kAhead; block += kBlockBytes) {
    if (block % kStripBytes == 0) {
      const std::size_t blocks = std::min(kStripBlocks, (size - block - kAhead) / kBlockBytes);
      kernel_.either_byte(data + block, blocks * kBlockBytes, '\t', '\n', masks);
    }
    std::uint64_t bits = masks[block % kStripBytes / kBlockBytes];
    // A newline before it in the block starts a line whose first chunk reaches past the block.
    // Only a line longer than most puts a chunk's start in the block: its newlines are sought then.
    if (cut - block < kBlockBytes) {
      const std::uint64_t at = std::uint64_t{1} << (cut - block);
      if ((scan::NewlineBits(data + block, kBlockBytes) & (at - 1)) == 0) bits |= at;
    }
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(bits));
      if (q > limit) {
        flush();
        copy_ahead(q, data + i);
      }
      const std::size_t run = at - i;
      for (std::size_t j = kAhead; j < run; j += 32) copy32(q + j, data + i + j);
      q += run;
      i = at;
      const char byte = data[at];
      if (at == cut) {  // the chunk's first byte may be a tab or a newline too
        base = q - begin;
        cut += kChunkLimit;
        if (byte != '\t' && byte != '\n') {
          copy_ahead(q, data + i);
          continue;
        }
      }
      ++i;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), spaces);
      // Newlines and tabs mixed unpredictably: chosen by masks, not by a branch.
      const std::size_t newline = byte == '\n';
      const std::size_t keep = newline - 1;  // all ones after a tab
      *q = static_cast<char>(' ' - newline * (' ' - '\n'));
      q += (static_cast<std::size_t>(next_stop(q) - q) & keep) | newline;
      base = static_cast<std::ptrdiff_t>((static_cast<std::size_t>(base) & keep) |
                                         (static_cast<std::size_t>(q - begin) & ~keep));
      cut = (cut & keep) | ((i + kChunkLimit) & ~keep);
      copy_ahead(q, data + i);
    }
  }
#endif
  for (; i < size; ++i) {
    if (q > limit) flush();
    if (i == cut) {
      base = q - begin;
      cut += kChunkLimit;
    }
    const char byte = data[i];
    if (byte == '\t') {
      std::memset(q, ' ', kSpaces);  // a fixed size: one store
      q = next_stop(q);
      continue;
    }
    *q++ = byte;
    if (byte == '\n') {
      base = q - begin;
      cut = i + 1 + kChunkLimit;
    }
  }
  flush();
  return size;
}

void TabExpansion::RawLinesWideStops(std::string_view lines, PassOutput& out) {
  const char* const data = lines.data();
  const std::size_t size = lines.size();
  char* const begin = expanded_.data();
  char* const limit = begin + kPiece;
  char* q = begin;
  auto flush = [&] {
    out.Write({begin, static_cast<std::size_t>(q - begin)});
    q = begin;
  };
  auto copy = [&](const char* from, const char* to) {
    while (from != to) {
      if (q == limit) flush();
      const auto n =
          std::min(static_cast<std::size_t>(to - from), static_cast<std::size_t>(limit - q));
      std::memcpy(q, from, n);
      q += n;
      from += n;
    }
  };
  // A tab at byte x of its line is in the line's chunk ChunkOfByte(x) (a CR LF pair's CR comes
  // after every tab), and its column is where it stands in that chunk plus what the chunk's tabs
  // before it have added.
  std::size_t line = 0;   // where the line under way starts
  std::size_t chunk = 0;  // the chunk of that line that `added` is of
  std::size_t added = 0;
  std::size_t from = 0;  // the bytes from here on are not written yet
  std::uint64_t masks[kStripBlocks];
  for (std::size_t block = 0; block < size; block += kBlockBytes) {
    if (block % kStripBytes == 0) {
      kernel_.either_byte(data + block, std::min(size - block, kStripBytes), '\t', '\n', masks);
    }
    for (std::uint64_t bits = masks[block % kStripBytes / kBlockBytes]; bits != 0;
         bits &= bits - 1) {
      const std::size_t at = block + static_cast<std::size_t>(__builtin_ctzll(bits));
      if (data[at] == '\n') {
        line = at + 1;
        chunk = 0;
        added = 0;
        continue;
      }
      const std::size_t x = at - line;
      if (ChunkOfByte(x) != chunk) {
        chunk = ChunkOfByte(x);
        added = 0;
      }
      std::size_t spaces = SpacesAt(ColumnInChunk(x) + added);
      added += spaces - 1;
      copy(data + from, data + at);
      from = at + 1;
      while (spaces != 0) {
        if (q == limit) flush();
        const std::size_t n = std::min(spaces, static_cast<std::size_t>(limit - q));
        std::memset(q, ' ', n);
        q += n;
        spaces -= n;
      }
    }
  }
  copy(data + from, data + size);
  flush();
}

#if defined(__SSE2__)
void TabExpansion::ExpandShort(std::string_view chunk, PassOutput& out) {
  // The whole expansion fits one piece: 16 bytes are copied at a time and a tab's spaces stored
  // at once, each store free to run past what it means into bytes written next. The copy is
  // made as the tabs are sought, and a line without one is written from where it lies.
  char* const begin = expanded_.data();
  const std::size_t width = width_;
  const bool power_of_two = power_of_two_;
  auto next_stop = [&](char* at) {
    const auto column = static_cast<std::size_t>(at - begin);
    return at + width - (power_of_two ? column & (width - 1) : column % width);
  };
  bool any = false;
  char* q = begin;
  const char* p = chunk.data();
  const char* const end = p + chunk.size();
  const __m128i tabs = _mm_set1_epi8('\t');
  const __m128i spaces = _mm_set1_epi8(' ');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), bytes);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tabs)));
    if (mask == 0) {
      p += 16;
      q += 16;
      continue;
    }
    // Up to the first tab; the next round loads from the byte after it.
    const auto at = static_cast<unsigned>(__builtin_ctz(mask));
    q += at;
    p += at + 1;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), spaces);
    q = next_stop(q);
    any = true;
  }
  for (; p != end; ++p) {
    if (*p == '\t') {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(q), spaces);
      q = next_stop(q);
      any = true;
    } else {
      *q++ = *p;
    }
  }
  if (any) {
    out.WriteChunkBytes({begin, static_cast<std::size_t>(q - begin)});
  } else {
    out.Write(chunk);
  }
}
#endif

TabCommaExchange::TabCommaExchange(TabCommaDirection direction)
    : from_(direction == TabCommaDirection::TabsToCommas ? '\t' : ','),
      to_(direction == TabCommaDirection::TabsToCommas ? ',' : '\t') {}

void TabCommaExchange::Block(char* data, std::size_t size) {
  const char from = from_;
  const char to = to_;
  // Blocks of a fixed length let the compiler turn the select into vector compares.
  std::size_t i = 0;
  for (; i + kBlockBytes <= size; i += kBlockBytes) {
    char* block = data + i;
    for (std::size_t j = 0; j < kBlockBytes; ++j) block[j] = block[j] == from ? to : block[j];
  }
  for (; i < size; ++i) data[i] = data[i] == from ? to : data[i];
}

}  // namespace kuvane
