// The text-mode rules every reader of text shares: where the text ends, which CR waits and which
// bytes of a line are its text.

#include "pass/text_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kuvane {
namespace {

TEST(TextMode, CtrlZEndsTheTextAtItsFirstOccurrence) {
  struct Case {
    std::string bytes;
    std::ptrdiff_t end;  // -1: the text goes on
  };
  const Case cases[] = {
      {"", -1},
      {"abc\r\n", -1},
      {"\x1a", 0},
      {"ab\x1a\x1a", 2},
      {std::string("a\0\x1b\x19", 4), -1},  // its neighbours end nothing
      {std::string(100, 'x') + "\x1a" + "tail", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const char* end = FindTextEnd(c.bytes.data(), c.bytes.size());
    if (c.end < 0) {
      EXPECT_EQ(end, nullptr);
    } else {
      EXPECT_EQ(end, c.bytes.data() + c.end);
    }
  }
  // Only the bytes looked at count.
  const std::string late = "abc\x1a";
  EXPECT_EQ(FindTextEnd(late.data(), 3), nullptr);
}

TEST(TextMode, OnlyACrAtTheEndWaitsAndOnlyAPairsCrIsNoText) {
  EXPECT_FALSE(EndsWithHeldCr("", 0));
  EXPECT_TRUE(EndsWithHeldCr("\r", 1));
  EXPECT_TRUE(EndsWithHeldCr("ab\r", 3));
  EXPECT_FALSE(EndsWithHeldCr("a\rb", 3));
  EXPECT_FALSE(EndsWithHeldCr("a\r\n", 3));

  struct Case {
    std::string line;  // ends with its line feed
    std::size_t text;
  };
  const Case cases[] = {
      {"\n", 0},     {"\r\n", 0},   {"ab\n", 2},
      {"ab\r\n", 2}, {"a\rb\n", 3}, {"\r\r\n", 1},  // the first CR is a lone one
      {"\n\r\n", 1},  // the line feed before the pair is text of this line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(TextBeforeNewline(c.line.data(), c.line.size() - 1), c.text);
  }
}

}  // namespace
}  // namespace kuvane
