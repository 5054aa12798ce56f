// Every line transform of this module gives the same bytes and the same count of kept chunks
// whether it is fed text-mode chunks or the lines of a CR LF file as it stands.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hex_bytes.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "raw_lines_runner.h"

namespace kuvane {
namespace {

using testing::Fed;
using testing::FeedRawLines;
using testing::FeedTextMode;

using testing::Hex;

std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

struct Maker {
  const char* name;
  std::function<std::unique_ptr<LineTransform>()> make;
};

const std::string kY317(317, 'y');

std::vector<Maker> Transforms() {
  // Entries that end just before, at and just after a CR or a newline of the line end, or hold
  // one, and prefixes of the long lines below.
  const std::vector<std::string> entries{
      "abc", "~~",  "#",          "\x81\x9a",   "x\r",       "q\n",       "\r",
      "\t",  kY317, kY317 + "\r", kY317 + "\n", kY317 + "y", kY317 + "yy"};
  return {
      {"TabsWidth4", [] { return std::make_unique<TabExpansion>(4); }},
      {"TabsWidth3", [] { return std::make_unique<TabExpansion>(3); }},
      {"TabsWidth8", [] { return std::make_unique<TabExpansion>(8); }},
      {"EmptyLines", [] { return std::make_unique<EmptyLineDeletion>(); }},
      {"BlankLines", [] { return std::make_unique<BlankLineDeletion>(); }},
      {"ListKeepingEmpty",
       [entries] { return std::make_unique<ListLineDeletion>(entries, false); }},
      {"ListDeletingEmpty",
       [entries] { return std::make_unique<ListLineDeletion>(entries, true); }},
  };
}

// Lines that end with CR LF, or with a line feed alone, each of which a test puts between two
// ordinary lines, last, and last without its line end.
std::vector<std::string> Lines() {
  std::vector<std::string> lines{
      // empty and blank
      "\r\n", " \t\r\n", "\b \r\n", "\x81\x40\r\n", "\x81\x40 \x81\x40\t\r\n",
      // tabs
      "\ta\tb\r\n", "abc\t\r\n", "\t\t\r\n", "\x82\xa0\tx\r\n",
      // lone CRs: before the CR LF, inside, alone
      "\r\r\n", " \r\r\n", "\t\r\r\n", "a\rb\r\n", "\r\r\r\n", "\r \r\n", "x\r\r\n",
      // NULs
      Bytes("\0\r\n", 3), Bytes(" \0\r\n", 4), Bytes("\t\0\t\r\n", 5),
      // a lead byte before the CR
      "\x81\r\n", " \x81\r\n", "\x81\r\r\n", "\x81\x40\x81\r\n", "\t\x81\r\n",
      // prefixes of the entries
      "abc\r\n", "abcd\r\n", "ab\r\n", "  x\r\n", "#\r\n", "x\r\n", "q\r\n", "\x81\x9a\r\n",
      // line feeds alone
      "a\n", "\n", " \n", "\t\n", "x\r\n\n"};
  // Around the chunk limit: 316 to 320 bytes of text, ending in a CR, a lead byte, a
  // full-width space, and a line that a long entry begins.
  for (std::size_t n = 316; n <= 320; ++n) {
    for (const char fill : {'y', ' ', '\t'}) {
      lines.push_back(std::string(n, fill) + "\r\n");
      lines.push_back(std::string(n - 1, fill) + "\r\r\n");
      lines.push_back(std::string(n - 1, fill) + "\x81\r\n");
      lines.push_back(std::string(n - 2, fill) + "\x81\x40\r\n");
      lines.push_back(std::string(n - 2, fill) + "\x81\x41\r\n");
    }
  }
  return lines;
}

void ExpectSameBothWays(const Maker& maker, const std::string& input, const std::string& what) {
  const Fed text = FeedTextMode(*maker.make(), input);
  const std::unique_ptr<LineTransform> raw = maker.make();
  ASSERT_EQ(raw->raw_text(), RawText::Lines) << maker.name;
  const Fed lines = FeedRawLines(*raw, input);
  EXPECT_EQ(Hex(lines.bytes), Hex(text.bytes)) << maker.name << ", " << what;
  EXPECT_EQ(lines.chunks_written, text.chunks_written) << maker.name << ", " << what;
  // Many lines at once, as a piece of CR LF lines comes.
  if (testing::HasLoneLf(input)) return;
  const Fed runs = testing::FeedRawLineRuns(*maker.make(), input);
  EXPECT_EQ(Hex(runs.bytes), Hex(text.bytes)) << maker.name << ", " << what << ", at once";
  EXPECT_EQ(runs.chunks_written, text.chunks_written) << maker.name << ", " << what;
}

TEST(RawLines, EachLineAsTheFileHoldsItGivesWhatTextModeGives) {
  for (const Maker& maker : Transforms()) {
    for (const std::string& line : Lines()) {
      const std::string what =
          "line " + Hex(line.substr(0, 24)) + "(" + std::to_string(line.size()) + " bytes)";
      ExpectSameBothWays(maker, "A\r\n" + line + "Z\r\n", what + " between two");
      ExpectSameBothWays(maker, "A\r\n" + line, what + " last");
      std::string unended = line;
      while (!unended.empty() && (unended.back() == '\n' || unended.back() == '\r')) {
        unended.pop_back();
      }
      ExpectSameBothWays(maker, "A\r\n" + unended, what + " last without its line end");
      ExpectSameBothWays(maker, "A\r\n" + unended + "\r", what + " last with a lone CR");
    }
  }
}

// Long lines held back or decided late among whole ones, in every order.
TEST(RawLines, LongAndWholeLinesMixed) {
  const std::vector<std::string> lines = Lines();
  std::string all;
  for (const std::string& line : lines) all += line;
  std::string reversed;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) reversed += *it;
  const std::string long_blank = std::string(700, ' ') + "\x81\x40\t\r\n";
  std::string alternating;
  for (const std::string& line : lines) alternating += long_blank + line;
  for (const Maker& maker : Transforms()) {
    ExpectSameBothWays(maker, all, "all lines");
    ExpectSameBothWays(maker, reversed, "all lines reversed");
    ExpectSameBothWays(maker, alternating, "each after a long blank line");
    ExpectSameBothWays(maker, alternating + std::string(400, ' '), "a long blank last line");
    ExpectSameBothWays(maker, "", "no input");
  }
  // The CR LF lines alone, as a piece of them comes at once, among lines whose tabs fall on
  // either side of a chunk's end.
  std::string crlf;
  for (const std::string& line : lines) {
    if (line.find('\n') == line.size() - 1 && line.size() >= 2 && line[line.size() - 2] == '\r')
      crlf += line;
  }
  for (const std::size_t at : {0, 1, 316, 317, 318, 319, 635, 636, 637}) {
    std::string tabbed(700, 'w');
    tabbed[at] = '\t';
    tabbed[at + 3] = '\t';
    crlf += tabbed + "\r\n" + std::string(at, '\t') + "\r\n";
  }
  for (const Maker& maker : Transforms()) {
    ExpectSameBothWays(maker, crlf, "CR LF lines, tabs about a chunk's end");
    ExpectSameBothWays(maker, crlf + "\t\tlast", "the same, a last line without its end");
  }
  // Stops wider than the pieces an expansion is written in.
  const Maker wide{"TabsWidth9000", [] { return std::make_unique<TabExpansion>(9000); }};
  ExpectSameBothWays(wide, "a\tb\r\n\t\r\n" + std::string(320, 'c') + "\t\r\n", "wide stops");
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

// Blank and empty lines found by their bytes, 64 at a time, against text mode's judging of each
// line: lines made of the bytes they test, near misses and the full-width space's two bytes,
// cut by the blocks at every place, a few longer than a chunk.
TEST(RawLines, LinesFoundByTheirBytesAsTextModeJudgesThem) {
  const std::vector<std::string> pieces{" ",  "\t", "\b",       "\x81\x40", "\x81", "\x40",
                                        "\r", "x",  "\x81\x81", "\x40\x81", "\0",   "\x82\x40"};
  std::mt19937 random(11);
  std::string all;
  while (all.size() < 48 * 1024) {
    const unsigned kind = random() % 8;
    std::size_t length = kind == 0 ? 0 : kind == 1 ? 300 + random() % 400 : random() % 12;
    std::string line;
    // Most lines of blank bytes alone, so that the near misses decide.
    const bool blank_only = random() % 2 == 0;
    while (length-- != 0) {
      line += blank_only ? pieces[random() % 4] : pieces[random() % pieces.size()];
    }
    all += line + "\r\n";
  }
  for (const Maker& maker : Transforms()) {
    if (std::string(maker.name) != "EmptyLines" && std::string(maker.name) != "BlankLines")
      continue;
    for (const std::size_t shift : {0, 1, 62, 63, 64}) {
      const std::string input = std::string(shift, 'a') + "\r\n" + all;
      ExpectSameBothWays(maker, input, "random lines, shifted " + std::to_string(shift));
    }
  }
}

// What the whole lines give, beside the text-mode reading above: a CR before the newline ends
// the line, one before it is the line's own.
TEST(RawLines, CrOfTheLineEndIsNoByteOfTheLine) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<LineTransform>()> make;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"EmptyLineGoes", [] { return std::make_unique<EmptyLineDeletion>(); },
       "a\r\n\r\n\r\r\nb\r\n", "a\r\n\r\r\nb\r\n"},
      {"BlankLineGoes", [] { return std::make_unique<BlankLineDeletion>(); },
       "a\r\n \t\r\n \r\r\n\x81\x40\r\n\x81\r\n", "a\r\n \r\r\n\x81\r\n"},
      {"EntryEndingInCrMatchesOnlyALoneCr",
       [] { return std::make_unique<ListLineDeletion>(std::vector<std::string>{"x\r"}, false); },
       "x\r\nx\r\r\nx\rz\r\n", "x\r\n"},
      {"TabsBeforeTheCr", [] { return std::make_unique<TabExpansion>(4); }, "a\t\r\n\t\r\r\n",
       "a   \r\n    \r\r\n"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<LineTransform> transform = c.make();
    ASSERT_EQ(transform->raw_text(), RawText::Lines) << c.name;
    EXPECT_EQ(Hex(FeedRawLines(*transform, c.input).bytes), Hex(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace kuvane
