#include "convert/text_search.h"

#include <functional>
#include <vector>

#include "convert/sjis_tables.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk.h"

namespace kuvane {

namespace {

// Calls `found` with every match in file order until it returns false.
void ScanMatches(const std::string& path, std::string_view needle,
                 const std::function<bool(TextPosition)>& found) {
  if (needle.empty()) return;
  FileReader reader(path, Mode::Text);
  Chunk spill;
  std::string_view chunk;
  // The end of the line so far, too short to hold a match alone: a match that starts there and
  // ends in the next chunk is found with that chunk. Each byte keeps its place and whether a
  // character starts there.
  std::string tail;
  std::vector<TextPosition> tail_at;
  std::vector<bool> tail_starts;
  bool in_character = false;  // the next byte is the trail byte of a lead byte before it

  std::string buffer;
  std::vector<bool> starts;
  std::vector<TextPosition> places;
  for (std::int64_t row = 0; ReadChunkInPlace(reader, spill, chunk); ++row) {
    buffer.assign(tail);
    buffer.append(chunk);
    starts.assign(tail_starts.begin(), tail_starts.end());
    places.assign(tail_at.begin(), tail_at.end());
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      const char byte = chunk[i];
      places.push_back({row, i});
      starts.push_back(!in_character);
      in_character = !in_character && IsLeadByte(static_cast<std::uint8_t>(byte));
    }
    const std::string_view text(buffer);
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + 1)) {
      if (!starts[at]) continue;
      if (!found(places[at])) return;
    }
    tail.clear();
    tail_at.clear();
    tail_starts.clear();
    if (!chunk.empty() && chunk.back() == '\n') {
      in_character = false;
      continue;
    }
    const std::size_t keep = std::min(needle.size() - 1, text.size());
    for (std::size_t i = text.size() - keep; i < text.size(); ++i) {
      tail.push_back(text[i]);
      tail_at.push_back(places[i]);
      tail_starts.push_back(starts[i]);
    }
  }
}

}  // namespace

std::optional<TextPosition> FindNext(const std::string& path, std::string_view needle,
                                     TextPosition from) {
  std::optional<TextPosition> result;
  ScanMatches(path, needle, [&](TextPosition place) {
    if (place < from) return true;
    result = place;
    return false;
  });
  return result;
}

std::optional<TextPosition> FindPrevious(const std::string& path, std::string_view needle,
                                         TextPosition before) {
  std::optional<TextPosition> result;
  ScanMatches(path, needle, [&](TextPosition place) {
    if (!(place < before)) return false;
    result = place;
    return true;
  });
  return result;
}

}  // namespace kuvane
