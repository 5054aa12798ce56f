// Tab expansion and the tab-comma exchange: the stops as the command expands them, chunks and
// CR LF lines against the plain rule byte by byte, and the exchange of the one byte value.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "lines/tab_expansion.h"
#include "pass_fixture.h"
#include "raw_lines_cases.h"
#include "raw_lines_runner.h"
#include "window_pass_runner.h"

namespace kuvane {
namespace {

using testing::ExpectSameBothWays;
using testing::Fed;
using testing::FeedTextMode;
using testing::Maker;
using testing::PassFixture;
using testing::ScriptedHost;
using testing::StringSink;

struct ExpansionCase {
  const char* name;
  std::int16_t tab_width;  // as the profile holds it
  std::string input;
  std::string expected;
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

class TabExpansionTest : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(TabExpansionTest, ExpandsEachTabToTheNextStop) {
  const ExpansionCase& c = GetParam();
  PassFixture f;
  f.Load(c.input);
  f.settings.TabWidth = c.tab_width;
  f.files.converted_lines = 7;
  f.host.Answer(Reply::Yes);

  f.Run(ID_TAB_TO_SPACE);

  EXPECT_EQ(f.Result(), c.expected);
  EXPECT_EQ(f.files.converted_lines, 7) << "tab expansion does not recount";
  EXPECT_EQ(f.settings.TabWidth, c.tab_width) << "the stored width is kept as it stands";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TabExpansionTest,
    ::testing::Values(ExpansionCase{"AtLineStart", 4, "\tA\r\n", "    A\r\n"},
                      ExpansionCase{"AfterTwoBytes", 4, "ab\tc\r\n", "ab  c\r\n"},
                      ExpansionCase{"OnATabStop", 4, "abcd\te\r\n", "abcd    e\r\n"},
                      ExpansionCase{"TwoTabs", 4, "a\t\tb\r\n", "a       b\r\n"},
                      // A double-byte character is two columns, a half-width kana one.
                      ExpansionCase{"AfterDoubleByte", 4, "\x82\xa0\tx\r\n", "\x82\xa0  x\r\n"},
                      ExpansionCase{"AfterHalfWidthKana", 4, "\xb1\tx\r\n", "\xb1   x\r\n"},
                      ExpansionCase{"BeforeNewlineWidth2", 2, "abc\t\r\n", "abc \r\n"},
                      ExpansionCase{"LastLineWithoutNewline", 4, "x\r\na\tb", "x\r\na   b"},
                      ExpansionCase{"NoTabs", 4, "plain,text\r\n\r\n", "plain,text\r\n\r\n"},
                      ExpansionCase{"NulIsAByte", 4, std::string("a\0\tb\r\nc\r\n", 9),
                                    std::string("a\0  b\r\nc\r\n", 10)},
                      // The stops of a long line's second chunk count from that chunk's start.
                      ExpansionCase{"ColumnRestartsPerChunk", 4, Repeat('a', 316) + "\ta\tb\r\n",
                                    Repeat('a', 316) + "    a    b\r\n"},
                      // A 318-byte chunk of tabs grows far beyond any fixed output buffer.
                      ExpansionCase{"WholeExpansionOfAFullChunk", 8, Repeat('\t', 318) + "\r\n",
                                    Repeat(' ', 318 * 8) + "\r\n"},
                      // Wider still: more than the writer takes as one chunk without a search.
                      ExpansionCase{"ExpansionOfAFullChunkAtWidthSixteen", 16,
                                    Repeat('\t', 318) + "\r\n", Repeat(' ', 318 * 16) + "\r\n"},
                      // Wider than the pieces the expansion is written in.
                      ExpansionCase{"WidestStops", 32767, "ab\tc\t\r\n",
                                    "ab" + Repeat(' ', 32765) + "c" + Repeat(' ', 32766) + "\r\n"},
                      ExpansionCase{"StopsOnPieceEdges", 8192, "\t\tx\tyz",
                                    Repeat(' ', 2 * 8192) + "x" + Repeat(' ', 8191) + "yz"},
                      ExpansionCase{"WidthZeroUsesFour", 0, "a\tb\r\n", "a   b\r\n"},
                      ExpansionCase{"NegativeWidthUsesFour", -1, "a\tb\r\n", "a   b\r\n"},
                      ExpansionCase{"UnlistedWidthThreeKept", 3, "a\tb\tc\r\n", "a  b  c\r\n"},
                      ExpansionCase{"EmptyFile", 4, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TabExpansionPass, EmptyFileStillCountsAsConverted) {
  PassFixture f;
  f.Load("");
  f.settings.TabWidth = 4;
  f.host.Answer(Reply::Yes);
  f.Run(ID_TAB_TO_SPACE);
  EXPECT_TRUE(f.files.converted);
  EXPECT_EQ(f.files.current_work, f.dir.File(kWorkFile2));
}

// Chunks of every length up to a whole line and beyond, the tabs anywhere (in a 16-byte block,
// last, in the bytes after the last full block, several in a row), against the plain rule byte
// by byte, for widths on both sides of the one-store limit and of a power of two.
TEST(TabExpansionChunk, EveryLengthAndWidthAsByteByByte) {
  std::mt19937 random(11);
  for (int width = 1; width <= 20; ++width) {
    TabExpansion expansion(width);
    for (std::size_t size = 0; size <= 340; ++size) {
      for (int round = 0; round < 4; ++round) {
        std::string chunk(size, 'a');
        for (char& c : chunk) {
          const unsigned r = random() % 5;
          c = r < 2 ? '\t' : r == 2 ? '\r' : static_cast<char>(random() % 256);
          if (c == '\n') c = 'n';
        }
        if (size != 0 && round % 2 == 1) chunk.back() = '\n';
        std::string expected;
        for (const char c : chunk) {
          if (c == '\t') {
            expected.append(static_cast<std::size_t>(width) - expected.size() % width, ' ');
          } else {
            expected += c;
          }
        }
        StringSink sink;
        PassOutput out(sink);
        out.SetChunk(chunk);
        expansion.Chunk(chunk, out);
        ASSERT_EQ(sink.bytes, expected) << "width " << width << ", " << size << " bytes";
      }
    }
  }
}

// The exchange is a binary pass: line breaks, lone CRs and Ctrl-Z pass untouched, and only the
// one byte value changes, never a full-width comma or the half-width ideographic comma.
TEST(TabCommaExchange, ReplacesOnlyTheOneByteValue) {
  const std::string source = "a\tb,c\r\n\"x,y\"\t\r\nlone\rcr\x1a\x81\x43\xa4\t,\r\n";
  std::string commas = source;
  std::replace(commas.begin(), commas.end(), '\t', ',');
  std::string tabs = commas;
  std::replace(tabs.begin(), tabs.end(), ',', '\t');

  PassFixture f;
  f.Load(source);
  f.host.Answer(Reply::Yes).Answer(Reply::Yes);
  f.Run(ID_TAB_TO_COMMA);
  EXPECT_EQ(f.Result(), commas);
  EXPECT_EQ(f.Result(), "a,b,c\r\n\"x,y\",\r\nlone\rcr\x1a\x81\x43\xa4,,\r\n");
  f.Run(ID_COMMA_TO_TAB);
  EXPECT_EQ(f.Result(), tabs) << "the file's own commas became tabs too";
  EXPECT_EQ(f.files.current_work, f.dir.File(kWorkFile1));
}

// Every byte of a file larger than the pass's buffers, in any position of a block.
TEST(TabCommaExchange, LargeRandomFileByteForByte) {
  std::mt19937 random(7);
  std::string source(300 * 1024 + 13, '\0');
  for (char& c : source) {
    const unsigned r = random() % 8;
    c = r == 0 ? '\t' : r == 1 ? ',' : static_cast<char>(random() % 256);
  }
  for (auto direction : {TabCommaDirection::TabsToCommas, TabCommaDirection::CommasToTabs}) {
    const bool to_commas = direction == TabCommaDirection::TabsToCommas;
    std::string expected = source;
    std::replace(expected.begin(), expected.end(), to_commas ? '\t' : ',', to_commas ? ',' : '\t');
    PassFixture f;
    f.Load(source);
    TabCommaExchange exchange(direction);
    testing::RunPassOnOneWorker(f.host, f.files, exchange);
    EXPECT_TRUE(f.Result() == expected) << (to_commas ? "tabs to commas" : "commas to tabs");
  }
}

// The plain rule for bytes as a CR LF file holds them: a tab's column counts from the start of
// its line's chunk, each kChunkLimit bytes of the line starting one.
std::string ExpandByteByByte(std::string_view raw, std::size_t width) {
  std::string out;
  std::size_t chunk_start = 0;  // in `out`
  std::size_t x = 0;            // in the line
  for (const char c : raw) {
    if (x % kChunkLimit == 0) chunk_start = out.size();
    if (c == '\t') {
      out.append(width - (out.size() - chunk_start) % width, ' ');
    } else {
      out += c;
    }
    x = c == '\n' ? 0 : x + 1;
  }
  return out;
}

// Many CR LF lines at once, as a piece of them comes: every width against the plain rule, and
// against text mode, for tabs at every place of a block and of the copies made after a tab,
// about the line ends and the chunk ends, in runs, and where the expansion fills its pieces.
TEST(RawLines, TabsOfLinesAtOnceAsByteByByte) {
  std::vector<std::pair<std::string, std::string>> inputs;  // what, bytes
  // A tab at every place of a 200-byte line, after a first line that moves the blocks under it.
  for (const std::size_t shift : {0, 1, 31, 63}) {
    std::string all(shift, 's');
    all += "\r\n";
    for (std::size_t at = 0; at < 200; ++at) {
      std::string line(200, 'b');
      line[at] = '\t';
      if (at % 3 == 0) line[(at * 7) % 200] = '\t';
      all += line + "\r\n";
    }
    inputs.emplace_back("a tab at each place, shifted " + std::to_string(shift), all);
  }
  // Tabs before and after a CR LF, and lines that are tabs alone.
  {
    std::string all;
    for (int n = 0; n < 70; ++n) {
      all += std::string(static_cast<std::size_t>(n % 9), 'c') + "\t\r\n\t" +
             std::string(static_cast<std::size_t>(n % 5), '\t') + "d\t\r\n\t\r\n\r\n";
    }
    inputs.emplace_back("tabs about the line ends", all);
  }
  // Lines of a chunk and a byte less, a chunk, a byte more and two chunks, with tabs on
  // either side of the chunk's end; a line of tabs alone longer than three chunks.
  {
    std::string all;
    for (const std::size_t length :
         {kChunkLimit - 1, kChunkLimit, kChunkLimit + 1, 2 * kChunkLimit, 2 * kChunkLimit + 1}) {
      for (const std::size_t back : {1, 2, 3, 5, 17}) {
        for (const std::size_t ahead : {0, 1, 2, 7}) {
          std::string line(length, 'e');
          if (back <= kChunkLimit) line[kChunkLimit - back] = '\t';
          if (kChunkLimit + ahead < length) line[kChunkLimit + ahead] = '\t';
          if (ahead == 0) line[length - 1] = '\t';
          all += line + "\r\n";
        }
      }
    }
    all += std::string(3 * kChunkLimit + 40, '\t') + "\r\n";
    inputs.emplace_back("tabs about a chunk's end", all);
  }
  // Expansions that reach a piece's end at a tab, a newline or a chunk's start, or a byte
  // before or after it, for any width: lines of tabs after lines of every length.
  {
    std::string all;
    for (std::size_t n = 0; n < 800; ++n) {
      all += std::string(n % 67, 'f') + "\r\n" + std::string(n % 13, '\t') + "g\r\n";
    }
    inputs.emplace_back("pieces filled", all);
  }
  // Random bytes, tabs and CR LF lines of every length, a few longer than two chunks.
  {
    std::mt19937 random(5);
    std::string all;
    while (all.size() < 64 * 1024) {
      const std::size_t length = random() % 16 == 0 ? random() % (3 * kChunkLimit) : random() % 90;
      for (std::size_t k = 0; k < length; ++k) {
        const unsigned r = random() % 8;
        char c = r < 2 ? '\t' : r == 2 ? '\r' : static_cast<char>(random() % 256);
        if (c == '\n') c = 'n';
        all += c;
      }
      all += "\r\n";
    }
    inputs.emplace_back("random lines", all);
  }
  for (const int width : {1, 2, 3, 4, 8, 15, 16, 17, 100, 9000}) {
    const Maker maker{"TabsWidth", [width] { return std::make_unique<TabExpansion>(width); }};
    for (const auto& [what, all] : inputs) {
      const std::string where = what + ", width " + std::to_string(width);
      // Wide stops write a great deal for every tab: their lines a few thousand bytes.
      const std::string input = width <= 17 ? all : all.substr(0, all.find('\n', 3000) + 1);
      const std::string expected = ExpandByteByByte(input, static_cast<std::size_t>(width));
      const Fed runs = testing::FeedRawLineRuns(*maker.make(), input);
      ASSERT_TRUE(runs.bytes == expected) << where;
      EXPECT_TRUE(testing::FeedRawLines(*maker.make(), input) == runs) << where << ", by lines";
      EXPECT_TRUE(FeedTextMode(*maker.make(), input) == runs) << where << ", text mode";
      // After a last line that is not whole, and with fewer bytes than a block.
      const std::string head = input.substr(0, input.find('\n', 1000) + 1);
      ExpectSameBothWays(maker, head + "\tz\t", where + ", an unended last line");
      ExpectSameBothWays(maker, input.substr(0, 90), where + ", a few lines");
    }
  }
}

}  // namespace
}  // namespace kuvane
