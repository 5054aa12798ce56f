#include "workfiles/text_search.h"

#include <functional>
#include <vector>

#include "platform/shift_jis.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk_reader.h"

namespace kuvane {

namespace {

// Calls `found` with every match in file order until it returns false.
void ScanMatches(const FileToRead& file, std::string_view needle,
                 const std::function<bool(TextPosition)>& found) {
  if (needle.empty()) return;
  FileReader reader(file, Mode::Text);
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
  for (std::int64_t row = 0; ReadChunkInPlace(reader, spill, chunk); ++row) {
    if (tail.empty() && !in_character && !chunk.empty() && chunk.back() == '\n') {
      // A chunk that starts on a character and ends its line, as most do: only the bytes
      // before a hit are walked.
      std::size_t walked = 0;
      bool inside = false;
      for (std::size_t at = chunk.find(needle); at != std::string_view::npos;
           at = chunk.find(needle, at + 1)) {
        for (; walked < at; ++walked)
          inside = !inside && IsLeadByte(static_cast<std::uint8_t>(chunk[walked]));
        if (!inside && !found({row, at})) return;
      }
      in_character = false;
      continue;
    }
    buffer.assign(tail);
    buffer.append(chunk);
    starts.assign(tail_starts.begin(), tail_starts.end());
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      const char byte = chunk[i];
      starts.push_back(!in_character);
      in_character = !in_character && IsLeadByte(static_cast<std::uint8_t>(byte));
    }
    const std::string_view text(buffer);
    const std::size_t carried = tail.size();
    const auto place = [&](std::size_t i) {
      return i < carried ? tail_at[i] : TextPosition{row, i - carried};
    };
    for (std::size_t at = text.find(needle); at != std::string_view::npos;
         at = text.find(needle, at + 1)) {
      if (!starts[at]) continue;
      if (!found(place(at))) return;
    }
    if (!chunk.empty() && chunk.back() == '\n') {
      tail.clear();
      tail_at.clear();
      tail_starts.clear();
      in_character = false;
      continue;
    }
    const std::size_t keep = std::min(needle.size() - 1, text.size());
    std::vector<TextPosition> kept_at;
    for (std::size_t i = text.size() - keep; i < text.size(); ++i) kept_at.push_back(place(i));
    tail.assign(text.substr(text.size() - keep));
    tail_at.swap(kept_at);
    tail_starts.assign(starts.end() - static_cast<std::ptrdiff_t>(keep), starts.end());
  }
}

}  // namespace

std::optional<TextPosition> FindNext(const FileToRead& file, std::string_view needle,
                                     TextPosition from) {
  std::optional<TextPosition> result;
  ScanMatches(file, needle, [&](TextPosition place) {
    if (place < from) return true;
    result = place;
    return false;
  });
  return result;
}

std::optional<TextPosition> FindPrevious(const FileToRead& file, std::string_view needle,
                                         TextPosition before) {
  std::optional<TextPosition> result;
  ScanMatches(file, needle, [&](TextPosition place) {
    if (!(place < before)) return false;
    result = place;
    return true;
  });
  return result;
}

}  // namespace kuvane
