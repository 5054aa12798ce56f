#include "encoding/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace kuvane::encoding {
namespace {

TEST(LineEnds, StyleAndCounts) {
  struct Case {
    std::string text;
    LineEndStyle style;
    std::int64_t crlf, lf, cr;
  };
  const Case cases[] = {
      {"", LineEndStyle::CrLf, 0, 0, 0},
      {"no line end", LineEndStyle::CrLf, 0, 0, 0},
      {"a\nb\n", LineEndStyle::Lf, 0, 2, 0},
      {"a\nb", LineEndStyle::Lf, 0, 1, 0},
      {"a\r\nb\r\n", LineEndStyle::CrLf, 2, 0, 0},
      {"a\r\nb\nc\n", LineEndStyle::CrLf, 1, 2, 0},  // any CR LF wins
      {"a\rb\nc\r", LineEndStyle::Lf, 0, 1, 2},      // lone CRs are data
      {"a\r\r\n", LineEndStyle::CrLf, 1, 0, 1},
      {"a\nb\x1A\r\nc\r\n", LineEndStyle::Lf, 0, 1, 0},  // the text ends at Ctrl-Z
      {"a\r\x1A\n", LineEndStyle::CrLf, 0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DetectLineEndStyle(c.text), c.style) << c.text;
    // Fed a byte at a time, a CR at the end of one piece meets the LF of the next.
    LineEndCounter counter(true);
    for (const char byte : c.text) counter.Feed(std::string_view(&byte, 1));
    const LineEndCounts counts = counter.counts();
    EXPECT_EQ(counts.crlf, c.crlf) << c.text;
    EXPECT_EQ(counts.lf, c.lf) << c.text;
    EXPECT_EQ(counts.cr, c.cr) << c.text;
    EXPECT_EQ(counts.style(), c.style) << c.text;
  }
}

TEST(LineEnds, MixedAndCountsBeyondCtrlZ) {
  LineEndCounter whole(false);
  whole.Feed("a\nb\x1A\r\nc\r");
  const LineEndCounts counts = whole.counts();
  EXPECT_EQ(counts.crlf, 1);
  EXPECT_EQ(counts.lf, 1);
  EXPECT_EQ(counts.cr, 1);
  EXPECT_TRUE(counts.mixed());
  EXPECT_FALSE((LineEndCounts{0, 3, 0}.mixed()));
}

}  // namespace
}  // namespace kuvane::encoding
