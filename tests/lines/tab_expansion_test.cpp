#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "lines/tab_expansion.h"
#include "pass_fixture.h"
#include "window_pass_runner.h"

namespace kuvane {
namespace {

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

}  // namespace
}  // namespace kuvane
