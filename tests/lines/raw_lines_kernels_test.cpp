// The passes that scan many raw lines at once, run with each line scan kernel this processor
// runs: the same bytes and the same count of kept chunks as with the plain kernel and as text
// mode gives, over text whose strips of masks end at every place.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "raw_lines_runner.h"
#include "simd/line_scan.h"
#include "workfiles/chunk_reader.h"

namespace kuvane {
namespace {

using testing::Fed;
using testing::Hex;

// Shift-JIS-like CR LF lines: letters, kana and kanji, tabs, blank and empty lines, lone CRs,
// the bytes at either end of the blank bytes' range, and lines beyond a chunk.
std::string RandomLines(std::mt19937& random, std::size_t size) {
  static const std::vector<std::string> kBits = {
      "a",        "Z",        "7",        ",",        "\t",   "\t\t", " ",    "\x81\x40",
      "\x82\xa0", "\x88\x9f", "\x83\x41", "\x81\x41", "\x81", "\x40", "\x41", "\x3f",
      "\x80",     "\x82",     "\r",       "\b",       "\xb1", "@"};
  std::string text;
  while (text.size() < size) {
    const unsigned kind = random() % 10;
    std::size_t length = kind == 0   ? 0
                         : kind == 1 ? kChunkLimit - 40 + random() % 700
                                     : random() % 40;
    // Many lines of blank bytes alone, so that the near misses decide.
    const bool blank = random() % 3 == 0;
    std::string line;
    while (line.size() < length) {
      line += blank ? kBits[4 + random() % 4] : kBits[random() % kBits.size()];
    }
    text += line + "\r\n";
  }
  return text;
}

struct Maker {
  std::string name;
  std::function<std::unique_ptr<LineTransform>(const LineScanKernel&)> make;
};

std::vector<Maker> Makers() {
  std::vector<Maker> makers;
  // Widths of one, of the vector loop's fixed stores, and one beyond the pieces it writes.
  for (const int width : {1, 4, 8, 9000}) {
    makers.push_back({"tabs, width " + std::to_string(width), [width](const LineScanKernel& k) {
                        return std::make_unique<TabExpansion>(width, k);
                      }});
  }
  makers.push_back({"empty lines", [](const LineScanKernel& k) {
                      return std::make_unique<EmptyLineDeletion>(k);
                    }});
  makers.push_back({"blank lines", [](const LineScanKernel& k) {
                      return std::make_unique<BlankLineDeletion>(k);
                    }});
  return makers;
}

class RawLinesKernels : public ::testing::TestWithParam<const LineScanKernel*> {
 protected:
  const LineScanKernel& kernel() const { return *GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Kernels, RawLinesKernels,
                         ::testing::ValuesIn(AvailableLineScanKernels().begin(),
                                             AvailableLineScanKernels().end()),
                         [](const ::testing::TestParamInfo<const LineScanKernel*>& info) {
                           return std::string(info.param->name);
                         });

TEST_P(RawLinesKernels, GiveWhatThePlainKernelAndTextModeGive) {
  std::mt19937 random(17);
  const std::string all = RandomLines(random, 40 * 1024);
  // The text cut at lengths about a strip's end and the end of its last whole block, and at
  // lengths beyond a few strips; each also shifted by a line that moves the blocks under it.
  std::vector<std::size_t> lengths;
  for (std::size_t n = kStripBytes - 67; n <= kStripBytes + 200; n += 3) lengths.push_back(n);
  for (std::size_t n = 2 * kStripBytes + 60; n <= 2 * kStripBytes + 136; n += 4) {
    lengths.push_back(n);
  }
  lengths.push_back(all.size());
  for (const Maker& maker : Makers()) {
    for (const std::size_t length : lengths) {
      // Wide stops write a great deal for every tab: a few lengths for them.
      if (maker.name == "tabs, width 9000" && length % 31 != 0) continue;
      for (const std::size_t shift : {0, 1, 63}) {
        const std::string input = std::string(shift, 'q') + "\r\n" + all.substr(0, length);
        const std::string where =
            maker.name + ", " + std::to_string(length) + " bytes shifted " + std::to_string(shift);
        const Fed got = testing::FeedRawLineRuns(*maker.make(kernel()), input);
        const Fed plain = testing::FeedRawLineRuns(*maker.make(kPlainLineScanKernel), input);
        ASSERT_TRUE(got == plain) << where;
        ASSERT_TRUE(got == testing::FeedTextMode(*maker.make(kernel()), input))
            << where << ", text mode";
      }
    }
  }
}

// A line beyond a chunk whose tabs stand at every place near its end, where the vector loop
// hands over to the bytes it leaves, some after a chunk start that no tab before them met; and
// tabs at every place about the chunk starts of a line that holds a few.
TEST_P(RawLinesKernels, TabsAboutChunkStartsAndTheVectorLoopsEnd) {
  for (const int width : {1, 4, 8}) {
    for (const std::size_t length : {kChunkLimit + 10, 2 * kChunkLimit + 70, 3 * kChunkLimit}) {
      for (std::size_t tab = 0; tab < length; ++tab) {
        if (tab > 140 && tab + 200 < length && tab % kChunkLimit > 3 &&
            tab % kChunkLimit + 3 < kChunkLimit) {
          continue;
        }
        std::string line(length, 'x');
        line[tab] = '\t';
        if (tab % 3 == 0) line[(tab * 7) % length] = '\t';
        const std::string input = "ab\r\n" + line + "\r\nc\r\n";
        const std::string where = "width " + std::to_string(width) + ", " + std::to_string(length) +
                                  " bytes, a tab at " + std::to_string(tab);
        TabExpansion raw(width, kernel());
        TabExpansion text(width, kernel());
        ASSERT_TRUE(testing::FeedRawLineRuns(raw, input) == testing::FeedTextMode(text, input))
            << where;
      }
    }
  }
}

TEST_P(RawLinesKernels, ExpectedBytesOfSmallPieces) {
  // A few pieces of CR LF lines as a pass gives them at once, long enough for the vector loops
  // (a block and the bytes its copies read ahead), with the bytes they must give.
  const std::string pad(130, 'p');
  struct Case {
    std::string what;
    std::function<std::unique_ptr<LineTransform>(const LineScanKernel&)> make;
    std::string input;
    std::string expected;
  };
  const auto tabs = [](int width) {
    return [width](const LineScanKernel& k) { return std::make_unique<TabExpansion>(width, k); };
  };
  const auto blank = [](const LineScanKernel& k) { return std::make_unique<BlankLineDeletion>(k); };
  const auto empty = [](const LineScanKernel& k) { return std::make_unique<EmptyLineDeletion>(k); };
  const std::vector<Case> cases = {
      {"tabs of 4", tabs(4), pad + "\r\na\tbc\td\r\n\t\r\n" + pad + "\r\n",
       pad + "\r\na   bc  d\r\n    \r\n" + pad + "\r\n"},
      {"tabs of 1", tabs(1), pad + "\r\n\t\t\r\n" + pad, pad + "\r\n  \r\n" + pad},
      {"tabs of 8 after kana", tabs(8), pad + "\r\n\x82\xa0\t.\r\n" + pad + "\r\n",
       pad + "\r\n\x82\xa0      .\r\n" + pad + "\r\n"},
      {"blank lines", blank,
       pad + "\r\n \t\b\r\n\x81\x40\r\n\r\n@\r\n\x81\x41\r\n?\r\n" + pad + "\r\n",
       pad + "\r\n@\r\n\x81\x41\r\n?\r\n" + pad + "\r\n"},
      {"empty lines", empty, pad + "\r\n\r\n\r\n \r\n\r\r\n" + pad + "\r\n",
       pad + "\r\n \r\n\r\r\n" + pad + "\r\n"},
  };
  for (const Case& c : cases) {
    const Fed got = testing::FeedRawLineRuns(*c.make(kernel()), c.input);
    EXPECT_EQ(Hex(got.bytes), Hex(c.expected)) << c.what;
  }
}

}  // namespace
}  // namespace kuvane
