// The deletion-list pass with arbitrary entries over arbitrary lines: a line goes exactly when
// it begins with an entry (a first "~" read as a space) or, only with the option, when it is its
// newline alone; everything else is written as read, in order, and counted by its chunks. It
// gives the same for the input's bytes as a CR LF file holds them, fed whole lines or text-mode
// chunks.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lines/line_deletion.h"
#include "raw_lines_runner.h"

using namespace kuvane;
using namespace kuvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t head = in.Byte();
  const bool delete_empty = (head & 1) != 0;
  std::vector<std::string> entries(head >> 5);  // 0 .. 7 entries, each ended by 0xFF
  // Entries are mostly short, but now and then longer than a chunk, so a match needs more than
  // the first chunk of a long line.
  for (std::string& e : entries) e = in.Field((head & 2) != 0 ? 400 : 80);
  std::string text(in.Rest());
  if ((head & 4) != 0 && !text.empty()) {
    while (text.size() < 2 * kChunkLimit) text += text;  // long lines
  }

  std::vector<std::string> matched;
  for (const std::string& e : entries) {
    if (e.empty()) continue;
    matched.push_back(e);
    if (matched.back()[0] == '~') matched.back()[0] = ' ';
  }
  std::string expected;
  std::int64_t expected_chunks = 0;
  for (std::string_view line : LinesOf(text)) {
    // The newline alone is the option's to judge; no entry is compared with it.
    bool deleted = line == "\n" && delete_empty;
    for (const std::string& e : matched) deleted = deleted || (line != "\n" && line.starts_with(e));
    if (deleted) continue;
    expected.append(line);
    expected_chunks += ChunkCount(line);
  }
  ListLineDeletion pass(entries, delete_empty);
  const PassResult result = RunTransform(pass, text);
  FUZZ_CHECK(result.bytes == expected);
  FUZZ_CHECK(result.chunks_written == expected_chunks);

  ListLineDeletion text_mode(entries, delete_empty);
  ListLineDeletion whole_lines(entries, delete_empty);
  FUZZ_CHECK(whole_lines.raw_text() == RawText::Lines);
  const testing::Fed expected_raw = testing::FeedTextMode(text_mode, text);
  FUZZ_CHECK(testing::FeedRawLines(whole_lines, text) == expected_raw);
  if (!testing::HasLoneLf(text)) {
    ListLineDeletion at_once(entries, delete_empty);
    FUZZ_CHECK(testing::FeedRawLineRuns(at_once, text) == expected_raw);
  }
  return 0;
}
