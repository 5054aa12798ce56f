#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lines/line_deletion.h"
#include "pass_fixture.h"

namespace kuvane {
namespace {

using testing::PassFixture;
using testing::StringSink;

std::string Repeat(std::string_view unit, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += unit;
  return s;
}

enum class Which { Empty, Blank };

// Runs one deletion command over `input` and returns the result.
std::string Delete(Which which, const std::string& input, PassFixture& f) {
  f.Load(input);
  f.host.Answer(Reply::Yes);
  if (which == Which::Empty) {
    f.Run(ID_DELETE_EMPTY_LINES);
  } else {
    f.Run(ID_DELETE_BLANK_LINES);
  }
  return f.Result();
}

struct LineCase {
  const char* name;
  std::string line;  // stands between two ordinary lines, or last when `last`
  bool kept_by_empty;
  bool kept_by_blank;
  bool last = false;
};

class SingleLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SingleLineTest, IsKeptOrDeletedWhole) {
  const LineCase& c = GetParam();
  const std::string before = "A\r\n";
  const std::string after = c.last ? "" : "Z\r\n";
  for (Which which : {Which::Empty, Which::Blank}) {
    const bool kept = which == Which::Empty ? c.kept_by_empty : c.kept_by_blank;
    PassFixture f;
    EXPECT_EQ(Delete(which, before + c.line + after, f), before + (kept ? c.line : "") + after)
        << (which == Which::Empty ? "empty-line deletion" : "blank-line deletion");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleLineTest,
    ::testing::Values(LineCase{"NewlineAlone", "\r\n", false, false},
                      LineCase{"SpacesAndTabs", " \t  \t\r\n", true, false},
                      LineCase{"FullWidthSpaces", "\x81\x40\x81\x40\r\n", true, false},
                      LineCase{"Backspaces", "\b\b\r\n", true, false},
                      LineCase{"AllFourBlanks", " \t\b\x81\x40 \r\n", true, false},
                      LineCase{"BlanksThenAVisibleCharacter", "  \x81\x40x\r\n", true, true},
                      // Lead byte 0x81 with any other trail byte is a symbol, not blank.
                      LineCase{"IdeographicComma", "\x81\x41\r\n", true, true},
                      LineCase{"FullWidthSpaceThenSymbol", "\x81\x40\x81\x42\r\n", true, true},
                      LineCase{"LeadByteBeforeNewline", " \x81\r\n", true, true},
                      LineCase{"CarriageReturnOnly", "\r\r\n", true, true},
                      LineCase{"NulIsNotBlank", std::string(" \0 \r\n", 5), true, true},
                      LineCase{"NulLineKeepsItsNewline", std::string("\0\r\n", 3), true, true},
                      LineCase{"LastLineBlankWithoutNewline", "  \x81\x40", true, false, true},
                      LineCase{"LastLineVisibleWithoutNewline", "  x", true, true, true},
                      LineCase{"LastLineEndsWithALeadByte", "  \x81", true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct LongLineCase {
  const char* name;
  std::string input;
  std::string by_empty;
  std::int64_t chunks_by_empty;
  std::string by_blank;
  std::int64_t chunks_by_blank;
};

class LongLineTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(LongLineTest, ChunksOfOneLineGoTogether) {
  const LongLineCase& c = GetParam();
  PassFixture empty;
  EXPECT_EQ(Delete(Which::Empty, c.input, empty), c.by_empty);
  EXPECT_EQ(empty.files.converted_lines, c.chunks_by_empty);
  PassFixture blank;
  EXPECT_EQ(Delete(Which::Blank, c.input, blank), c.by_blank);
  EXPECT_EQ(blank.files.converted_lines, c.chunks_by_blank);
}

const std::string kX318 = std::string(318, 'x');
const std::string kBlank1000 = Repeat(" \t", 500);
const std::string kLeadingBlanks = std::string(700, ' ') + "x\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, LongLineTest,
    ::testing::Values(
        // The newline alone that ends a 318-byte line is that line's last chunk, no empty line.
        LongLineCase{"NewlineChunkEndingA318ByteLine", kX318 + "\r\n\r\nz\r\n", kX318 + "\r\nz\r\n",
                     3, kX318 + "\r\nz\r\n", 3},
        LongLineCase{"LongBlankLineDeletedWhole", "a\r\n" + kBlank1000 + "\r\nb\r\n",
                     "a\r\n" + kBlank1000 + "\r\nb\r\n", 6, "a\r\nb\r\n", 2},
        LongLineCase{"LongLineWithLeadingBlanksKeptWhole", kLeadingBlanks + "\r\n", kLeadingBlanks,
                     3, kLeadingBlanks, 3},
        // A full-width space split over two chunks is still one blank character.
        LongLineCase{"FullWidthSpaceAcrossChunks", std::string(317, ' ') + "\x81\x40\r\nq\r\n",
                     std::string(317, ' ') + "\x81\x40\r\nq\r\n", 3, "q\r\n", 1},
        LongLineCase{"SymbolAcrossChunks", std::string(317, ' ') + "\x81\x41\r\n",
                     std::string(317, ' ') + "\x81\x41\r\n", 2,
                     std::string(317, ' ') + "\x81\x41\r\n", 2},
        LongLineCase{"LongBlankLastLineWithoutNewline", "a\r\n" + std::string(400, ' '),
                     "a\r\n" + std::string(400, ' '), 3, "a\r\n", 1},
        LongLineCase{"EmptyFile", "", "", 0, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineDeletionCount, TopLineIsClampedToTheNewCount) {
  struct Case {
    std::int64_t top_before;
    std::int64_t top_after;
  };
  for (Case c : {Case{10, 3}, Case{3, 3}, Case{1, 1}}) {
    PassFixture f;
    f.files.converted_top = c.top_before;
    f.files.source_top = 9;
    Delete(Which::Empty, "a\r\n\r\nb\r\n\r\n\r\nc\r\n", f);
    EXPECT_EQ(f.files.converted_lines, 3);
    EXPECT_EQ(f.files.converted_top, c.top_after) << "top line was " << c.top_before;
    EXPECT_EQ(f.files.source_top, 9);
    EXPECT_TRUE(f.files.converted);
    EXPECT_FALSE(f.files.saved);
    EXPECT_EQ(f.host.erased_repaints, 1);
  }
}

// A long line is written as soon as its fate is known; only a decision that needs more of the
// line holds chunks back. Fed chunk by chunk as a pass reads them.
TEST(LineDeletionStreaming, HoldsBackOnlyWhileUndecided) {
  const std::string chunk(318, 'x');
  const std::string blank_chunk(318, ' ');
  const std::string long_entry(400, 'x');
  struct Case {
    const char* name;
    std::unique_ptr<LineTransform> transform;
    std::vector<std::string> chunks;
    std::vector<std::size_t> written_after;  // output size after each chunk
    std::size_t written_at_end;
  };
  Case cases[] = {
      {"EmptyTestNeverHolds",
       std::make_unique<EmptyLineDeletion>(),
       {chunk, chunk, "\n"},
       {318, 636, 637},
       637},
      {"BlankTestHoldsBlanksOnly",
       std::make_unique<BlankLineDeletion>(),
       {blank_chunk, blank_chunk, " x" + blank_chunk.substr(2), chunk},
       {0, 0, 954, 1272},
       1272},
      {"ListTestDecidesAtTheStart",
       std::make_unique<ListLineDeletion>(std::vector<std::string>{"xy", "abc"}, false),
       {chunk, chunk, "\n"},
       {318, 636, 637},
       637},
      {"ListTestHoldsForALongEntry",
       std::make_unique<ListLineDeletion>(std::vector<std::string>{long_entry}, false),
       {chunk, std::string(81, 'x') + "y" + chunk.substr(82), chunk},
       {0, 636, 954},
       954},
  };
  for (Case& c : cases) {
    StringSink sink;
    PassOutput out(sink);
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      c.transform->Chunk(c.chunks[i], out);
      EXPECT_EQ(sink.bytes.size(), c.written_after[i]) << c.name << ", chunk " << i;
    }
    c.transform->Finish(out);
    EXPECT_EQ(sink.bytes.size(), c.written_at_end) << c.name;
    EXPECT_EQ(out.chunks_written(), static_cast<std::int64_t>(c.chunks.size())) << c.name;
  }
}

}  // namespace
}  // namespace kuvane
