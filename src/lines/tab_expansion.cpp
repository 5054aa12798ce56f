#include "lines/tab_expansion.h"

#include <algorithm>
#include <cstring>

#include "workfiles/scan.h"

namespace kuvane {

TabExpansion::TabExpansion(int tab_width)
    : width_(static_cast<std::size_t>(EffectiveTabWidth(tab_width))) {}

void TabExpansion::Chunk(std::string_view chunk, PassOutput& out) {
  const char* p = chunk.data();
  const char* const end = p + chunk.size();
  const char* tab = scan::FindByte(p, chunk.size(), '\t');
  if (tab == nullptr) {  // most lines hold no tab: no copy at all
    out.Write(chunk);
    return;
  }
  // The expansion is written in pieces of at most kPiece bytes, so a wide tab stop never needs
  // more memory than that; the spaces are stored kSpaces at a time, into the slack beyond it.
  if (expanded_.size() < kPiece + kSpaces) expanded_.resize(kPiece + kSpaces);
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
  const bool power_of_two = (width_ & (width_ - 1)) == 0;
  while (tab != nullptr) {
    const auto run = static_cast<std::size_t>(tab - p);
    if (run > static_cast<std::size_t>(limit - q)) flush();  // a run is shorter than a piece
    std::memcpy(q, p, run);
    q += run;
    column += run;
    std::size_t spaces = width_ - (power_of_two ? column & (width_ - 1) : column % width_);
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

TabCommaExchange::TabCommaExchange(TabCommaDirection direction)
    : from_(direction == TabCommaDirection::TabsToCommas ? '\t' : ','),
      to_(direction == TabCommaDirection::TabsToCommas ? ',' : '\t') {}

void TabCommaExchange::Block(char* data, std::size_t size) {
  const char from = from_;
  const char to = to_;
  // Fixed-length strips let the compiler turn the select into vector compares.
  constexpr std::size_t kStrip = 64;
  std::size_t i = 0;
  for (; i + kStrip <= size; i += kStrip) {
    char* strip = data + i;
    for (std::size_t j = 0; j < kStrip; ++j) strip[j] = strip[j] == from ? to : strip[j];
  }
  for (; i < size; ++i) data[i] = data[i] == from ? to : data[i];
}

}  // namespace kuvane
