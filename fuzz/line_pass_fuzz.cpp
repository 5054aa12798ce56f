// The tab passes and the empty- and blank-line deletions over arbitrary bytes, each against a
// plain model of its rule. A deletion writes a subsequence of its input's lines, each kept line
// whole, and counts the chunks it wrote. Each gives the same for the input's bytes as a CR LF
// file holds them, fed whole lines or text-mode chunks.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "raw_lines_runner.h"
#include "simd/line_scan.h"

using namespace kuvane;
using namespace kuvane::fuzz;

namespace {

bool IsBlankLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  for (std::size_t i = 0; i < line.size();) {
    const char b = line[i];
    if (b == ' ' || b == '\t' || b == '\b') {
      ++i;
    } else if (b == '\x81' && i + 1 < line.size() && line[i + 1] == '\x40') {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

template <typename Deletes>
void CheckDeletion(LineTransform& transform, std::string_view text, Deletes deletes) {
  std::string expected;
  std::int64_t expected_chunks = 0;
  for (std::string_view line : LinesOf(text)) {
    if (deletes(line)) continue;
    expected.append(line);
    expected_chunks += ChunkCount(line);
  }
  const PassResult result = RunTransform(transform, text);
  FUZZ_CHECK(result.bytes == expected);
  FUZZ_CHECK(result.chunks_written == expected_chunks);
}

std::string ExpandTabs(std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(width < 1 ? 4 : width);
  std::string out;
  for (const std::string& chunk : ChunksOf(text)) {
    std::size_t column = 0;  // columns start again with every chunk
    for (char b : chunk) {
      if (b != '\t') {
        out.push_back(b);
        ++column;
        continue;
      }
      const std::size_t spaces = w - column % w;
      out.append(spaces, ' ');
      column += spaces;
    }
  }
  return out;
}

template <typename T, typename... Args>
void CheckRawLines(std::string_view raw, const Args&... args) {
  T text_mode(args...);
  T whole_lines(args...);
  FUZZ_CHECK(whole_lines.raw_text() == RawText::Lines);
  const testing::Fed expected = testing::FeedTextMode(text_mode, raw);
  FUZZ_CHECK(testing::FeedRawLines(whole_lines, raw) == expected);
  if (!testing::HasLoneLf(raw)) {
    // Many lines at once, their bytes scanned by each kernel.
    for (const LineScanKernel* kernel : AvailableLineScanKernels()) {
      T at_once(args..., *kernel);
      FUZZ_CHECK(testing::FeedRawLineRuns(at_once, raw) == expected);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t pick = in.Byte();
  // Mostly a usual width, now and then any 16-bit value.
  const std::int16_t width = pick < 0xE0 ? static_cast<std::int16_t>(pick % 12) - 1 : in.Int16();
  const std::string_view text = in.Rest();

  EmptyLineDeletion empty;
  CheckDeletion(empty, text, [](std::string_view line) { return line == "\n"; });
  BlankLineDeletion blank;
  CheckDeletion(blank, text, IsBlankLine);

  // Very wide tab stops make megabytes of spaces; the model is checked up to a sane width and the
  // pass alone beyond it.
  TabExpansion tabs(width);
  const PassResult expanded = RunTransform(tabs, text);
  if (width <= 64) FUZZ_CHECK(expanded.bytes == ExpandTabs(text, width));
  FUZZ_CHECK(expanded.bytes.find('\t') == std::string::npos);

  CheckRawLines<EmptyLineDeletion>(text);
  CheckRawLines<BlankLineDeletion>(text);
  if (width <= 64) CheckRawLines<TabExpansion>(text, width);

  std::string block(text);
  TabCommaExchange to_commas(TabCommaDirection::TabsToCommas);
  to_commas.Block(block.data(), block.size());
  std::string block2(text);
  TabCommaExchange to_tabs(TabCommaDirection::CommasToTabs);
  to_tabs.Block(block2.data(), block2.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    FUZZ_CHECK(block[i] == (text[i] == '\t' ? ',' : text[i]));
    FUZZ_CHECK(block2[i] == (text[i] == ',' ? '\t' : text[i]));
  }
  return 0;
}
