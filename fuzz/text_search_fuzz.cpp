// Finding a text as the viewer numbers it, over arbitrary bytes and needles, against a plain
// scan of each line: every match starts on a character and is found once, in row order, with
// the row and offset that the chunking gives it, however the chunk cuts fall; going backward
// from the end meets the same matches.

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "convert/sjis_tables.h"
#include "fuzz_support.h"
#include "workfiles/chunk_reader.h"
#include "workfiles/text_search.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

// The matches of a line-by-line scan: a lead byte takes the byte after it.
std::vector<TextPosition> Expected(std::string_view text, std::string_view needle) {
  std::vector<TextPosition> found;
  std::int64_t first_row = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line =
        text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
    bool in_character = false;
    for (std::size_t at = 0; at < line.size(); ++at) {
      if (!in_character && line.substr(at, needle.size()) == needle)
        found.push_back(
            {first_row + static_cast<std::int64_t>(at / kChunkLimit), at % kChunkLimit});
      in_character = !in_character && IsLeadByte(static_cast<std::uint8_t>(line[at]));
    }
    first_row += static_cast<std::int64_t>((line.size() + kChunkLimit - 1) / kChunkLimit);
    text.remove_prefix(line.size());
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::size_t needle_size = 1 + in.Byte() % 6;
  std::string needle;
  for (std::size_t i = 0; i < needle_size; ++i) needle.push_back(static_cast<char>(in.Byte()));
  std::string text(in.Rest());
  // Bytes that text mode changes are kept out, so the file reads as it is written; the needle
  // holds no newline, as a typed text cannot.
  for (char& c : text)
    if (c == '\r' || c == '\x1A') c = 'r';
  for (char& c : needle)
    if (c == '\r' || c == '\x1A' || c == '\n') c = 'n';

  static const std::string path = "/dev/shm/kuvane-fuzz-search-" + std::to_string(::getpid());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const std::vector<TextPosition> expected = Expected(text, needle);
  // Each step reads the file from its start: the first and the last few matches are enough.
  constexpr std::size_t kSteps = 6;
  const std::size_t steps = std::min(expected.size(), kSteps);
  TextPosition from{};
  for (std::size_t i = 0; i <= steps; ++i) {
    const std::optional<TextPosition> next = FindNext(path, needle, from);
    if (i == expected.size()) {
      FUZZ_CHECK(!next.has_value());
      break;
    }
    if (i == steps) break;
    FUZZ_CHECK(next.has_value() && *next == expected[i]);
    from = {next->row, next->offset + 1};
  }
  TextPosition before{INT64_MAX, 0};
  for (std::size_t i = 0; i <= steps; ++i) {
    const std::optional<TextPosition> previous = FindPrevious(path, needle, before);
    if (i == expected.size()) {
      FUZZ_CHECK(!previous.has_value());
      break;
    }
    if (i == steps) break;
    FUZZ_CHECK(previous.has_value() && *previous == expected[expected.size() - 1 - i]);
    before = *previous;
  }
  return 0;
}
