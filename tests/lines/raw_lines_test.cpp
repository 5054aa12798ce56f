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
#include "raw_lines_cases.h"
#include "raw_lines_runner.h"

namespace kuvane {
namespace {

using testing::FeedRawLines;

using testing::ExpectSameBothWays;
using testing::Hex;
using testing::Maker;

std::string Bytes(const char* text, std::size_t size) { return std::string(text, size); }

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
