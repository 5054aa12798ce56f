// Finding a text over a file as the viewer numbers it: rows are chunks, matches start on
// characters only, and a match may run across the cut of a long line.

#include "workfiles/text_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "temp_dir.h"
#include "workfiles/chunk_reader.h"

namespace kuvane {
namespace {

using testing::TempDir;

// Every match forward from the start, as FindNext walks them one after another.
std::vector<TextPosition> AllForward(const std::string& path, std::string_view needle) {
  std::vector<TextPosition> found;
  TextPosition from{};
  while (std::optional<TextPosition> next = FindNext(path, needle, from)) {
    found.push_back(*next);
    from = {next->row, next->offset + 1};
  }
  return found;
}

TEST(TextSearch, FindsWholeCharactersInRowOrder) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string text;
    std::string needle;
    std::vector<TextPosition> found;
  };
  const std::string long_line = std::string(kChunkLimit - 1, 'x') + "ab" + "\r\n";
  for (const Case& c : std::vector<Case>{
           {"plain", "abc\r\nxabc\r\n", "abc", {{0, 0}, {1, 1}}},
           {"two in one row", "abab\r\n", "ab", {{0, 0}, {0, 2}}},
           // 0x82 0xA0 is あ; its trail byte with the next lead is no character.
           {"not inside a character", "\x82\xA0\x82\xA0\r\n", "\xA0\x82", {}},
           {"a trail byte that is ASCII",
            "\x83\x41"
            "A\r\n",
            "A",
            {{0, 2}}},
           {"across the chunk cut", long_line, "ab", {{0, kChunkLimit - 1}}},
           // The lead byte ending the first chunk takes the first byte of the second.
           {"a trail byte that begins a row",
            std::string(kChunkLimit - 1, 'x') + "\x82"
                                                "rr\r\n",
            "r",
            {{1, 1}}},
           {"not across a line end", "ab\r\ncd\r\n", "b\nc", {}},
           {"CR LF read as one newline", "a\r\nb", "b", {{1, 0}}},
           {"nothing after Ctrl-Z",
            "a\x1A"
            "a\r\n",
            "a",
            {{0, 0}}},
           {"empty text finds nothing", "abc", "", {}},
       }) {
    const std::string path = dir.Write("f.txt", c.text);
    EXPECT_EQ(AllForward(path, c.needle), c.found) << c.what;
  }
}

TEST(TextSearch, ADoubleByteCharacterCutByTheChunkLimitIsFound) {
  TempDir dir;
  // あ's lead byte ends the first chunk, its trail byte begins the second.
  const std::string path =
      dir.Write("f.txt", std::string(kChunkLimit - 1, 'x') + "\x82\xA0" + "y\r\n");
  EXPECT_EQ(AllForward(path, "\x82\xA0"), (std::vector<TextPosition>{{0, kChunkLimit - 1}}));
  // The trail byte alone in the second chunk starts no character.
  EXPECT_EQ(AllForward(path, "\xA0y"), std::vector<TextPosition>{});
}

TEST(TextSearch, ForwardAndBackwardFromAPlace) {
  TempDir dir;
  const std::string path = dir.Write("f.txt", "a\r\nka\r\na\r\nxx\r\n");
  EXPECT_EQ(FindNext(path, "a", {1, 0}), (TextPosition{1, 1}));
  EXPECT_EQ(FindNext(path, "a", {1, 1}), (TextPosition{1, 1})) << "at the place itself";
  EXPECT_EQ(FindNext(path, "a", {1, 2}), (TextPosition{2, 0}));
  EXPECT_EQ(FindNext(path, "a", {3, 0}), std::nullopt);
  EXPECT_EQ(FindPrevious(path, "a", {2, 0}), (TextPosition{1, 1}));
  EXPECT_EQ(FindPrevious(path, "a", {1, 1}), (TextPosition{0, 0})) << "strictly before";
  EXPECT_EQ(FindPrevious(path, "a", {0, 0}), std::nullopt);
  EXPECT_EQ(FindPrevious(path, "xx", {99, 0}), (TextPosition{3, 0}));
}

TEST(TextSearch, AMissingFileFails) {
  TempDir dir;
  EXPECT_THROW(FindNext(dir.File("none.txt"), "a", {}), FileError);
}

}  // namespace
}  // namespace kuvane
