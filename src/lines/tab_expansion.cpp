#include "lines/tab_expansion.h"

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
  // Every byte expands to at most width_ bytes, and the spaces are stored kSpaces at a time;
  // the buffer grows once and is reused.
  const std::size_t need = chunk.size() * width_ + kSpaces;
  if (expanded_.size() < need) expanded_.resize(need);
  char* const begin = expanded_.data();
  char* q = begin;
  const bool power_of_two = (width_ & (width_ - 1)) == 0;
  while (tab != nullptr) {
    std::memcpy(q, p, static_cast<std::size_t>(tab - p));
    q += tab - p;
    // The column is the number of bytes produced so far for this chunk.
    const auto column = static_cast<std::size_t>(q - begin);
    const std::size_t spaces = width_ - (power_of_two ? column & (width_ - 1) : column % width_);
    if (spaces <= kSpaces) {
      std::memset(q, ' ', kSpaces);  // a fixed size: one store
    } else {
      std::memset(q, ' ', spaces);
    }
    q += spaces;
    p = tab + 1;
    tab = scan::FindByte(p, static_cast<std::size_t>(end - p), '\t');
  }
  std::memcpy(q, p, static_cast<std::size_t>(end - p));
  q += end - p;
  // Spaces put no newline into the chunk.
  out.WriteChunkBytes({begin, static_cast<std::size_t>(q - begin)});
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
