// The line-end scan looks at many bytes at once; it must answer as a look at every newline and
// the byte before it does, wherever in a step the newline falls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workfiles/scan.h"

namespace kuvane {
namespace {

scan::LineEnds EveryNewline(const std::string& text) {
  scan::LineEnds ends;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') (i != 0 && text[i - 1] == '\r' ? ends.crlf : ends.lone_lf) = true;
  }
  return ends;
}

TEST(FindLineEnds, AnswersAsEveryNewlineLookedAt) {
  // A lone line feed or a pair, alone or beside the other, at each place of the steps and at
  // either side of the checks, in texts of CR LF lines and of none.
  for (const std::size_t size : {0, 1, 2, 15, 16, 17, 31, 33, 1039, 1040, 1041, 2100}) {
    for (const char* filler : {"x", "ab\r\n", "\r"}) {
      std::string base;
      while (base.size() < size) base += filler;
      base.resize(size);
      for (std::size_t at = 0; at < size; ++at) {
        for (const char* end : {"\n", "\r\n"}) {
          std::string text = base;
          text.replace(at, std::min(std::string(end).size(), size - at), end);
          text.resize(size);
          SCOPED_TRACE(std::to_string(size) + " bytes of \"" + filler + "\", \"" +
                       (end[0] == '\r' ? "CR LF" : "LF") + "\" at " + std::to_string(at));
          const scan::LineEnds want = EveryNewline(text);
          const scan::LineEnds got = scan::FindLineEnds(text.data(), text.size());
          ASSERT_EQ(got.crlf, want.crlf);
          ASSERT_EQ(got.lone_lf, want.lone_lf);
        }
      }
    }
  }
}

TEST(NewlineCursor, FindsEveryNewlineInOrder) {
  // Newlines at the ends of the 64-byte steps, a span that ends inside a step, none at all.
  for (const std::size_t size : {0, 1, 63, 64, 65, 128, 129, 300}) {
    for (const std::size_t every : {1, 2, 7, 64, 65, 1000}) {
      std::string text(size, 'x');
      for (std::size_t i = every - 1; i < size; i += every) text[i] = '\n';
      // A newline just past the span is not its own.
      text += '\n';
      std::vector<std::size_t> want;
      for (std::size_t i = 0; i < size; ++i)
        if (text[i] == '\n') want.push_back(i);
      std::vector<std::size_t> got;
      scan::NewlineCursor cursor(text.data(), text.data() + size);
      while (const char* nl = cursor.Next())
        got.push_back(static_cast<std::size_t>(nl - text.data()));
      EXPECT_EQ(got, want) << size << " bytes, a newline every " << every;
    }
  }
}

}  // namespace
}  // namespace kuvane
