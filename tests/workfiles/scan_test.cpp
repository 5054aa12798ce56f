// The line-end scan looks at many bytes at once; it must answer as a look at every newline and
// the byte before it does, wherever in a step the newline falls.

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kuvane
