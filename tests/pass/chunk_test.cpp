// Where a line's chunks are cut: every chunk limit bytes of its text, or at its newline.

#include "pass/chunk.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kuvane {
namespace {

TEST(Chunks, ALineIsCutEveryChunkLimitBytesOfItsText) {
  struct Case {
    std::size_t x;
    std::size_t chunk;
    std::size_t column;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{kChunkLimit - 1, 0, kChunkLimit - 1},
                        Case{kChunkLimit, 1, 0}, Case{2 * kChunkLimit + 5, 2, 5}}) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ChunkOfByte(c.x), c.chunk);
    EXPECT_EQ(ColumnInChunk(c.x), c.column);
  }
  // A text that fills its chunks leaves the newline a chunk of its own.
  EXPECT_EQ(LineChunks(0), 1u);
  EXPECT_EQ(LineChunks(kChunkLimit - 1), 1u);
  EXPECT_EQ(LineChunks(kChunkLimit), 2u);
  EXPECT_EQ(LineChunks(2 * kChunkLimit - 1), 2u);
  EXPECT_EQ(LineChunks(2 * kChunkLimit), 3u);
}

TEST(Chunks, CutChunkEndsAtTheNewlineOrTheLimit) {
  const std::string limit(kChunkLimit, 'x');
  struct Case {
    const char* name;
    std::string text;
    std::size_t held;
    std::size_t take;
    bool complete;
  };
  const Case cases[] = {
      {"empty", "", 0, 0, false},
      {"short line", "ab\ncd", 0, 3, true},
      {"newline first", "\nx", 0, 1, true},
      {"no newline yet", "abc", 0, 3, false},
      {"exactly the limit", limit, 0, kChunkLimit, true},
      {"the limit, then more", limit + "y\n", 0, kChunkLimit, true},
      {"newline as the limit's last byte", limit.substr(1) + "\nz", 0, kChunkLimit, true},
      {"newline just past the limit", limit + "\n", 0, kChunkLimit, true},
      {"held bytes fill it", "abcdef", kChunkLimit - 2, 2, true},
      {"held bytes, newline in reach", "a\nbc", kChunkLimit - 2, 2, true},
      {"held bytes, newline out of reach", "ab\n", kChunkLimit - 2, 2, true},
      {"held bytes, not enough", "a", kChunkLimit - 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChunkCut cut = CutChunk(c.text.data(), c.text.size(), c.held);
    EXPECT_EQ(cut.take, c.take);
    EXPECT_EQ(cut.complete, c.complete);
  }
}

// Cut one after another, the chunks of a text are its lines, each long one in pieces of the
// limit, with nothing lost or joined.
TEST(Chunks, CuttingOnGivesTheLinesInChunks) {
  const std::string text = std::string(2 * kChunkLimit + 3, 'a') + "\n" + "\n" +
                           std::string(kChunkLimit, 'b') + "\n" + "end";
  std::vector<std::size_t> sizes;
  std::size_t at = 0;
  while (at < text.size()) {
    const ChunkCut cut = CutChunk(text.data() + at, text.size() - at);
    ASSERT_NE(cut.take, 0u);
    sizes.push_back(cut.take);
    at += cut.take;
    if (!cut.complete) break;
  }
  EXPECT_EQ(at, text.size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{kChunkLimit, kChunkLimit, 4, 1, kChunkLimit, 1, 3}));
}

}  // namespace
}  // namespace kuvane
