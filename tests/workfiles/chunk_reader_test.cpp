#include "workfiles/chunk_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace kuvane {
namespace {

using testing::TempDir;

// The chunks of a file, read both ways: copied by ReadChunk and taken in place, which must agree.
std::vector<std::string> Chunks(const std::string& path) {
  std::vector<std::string> chunks;
  {
    FileReader reader(path, Mode::Text);
    Chunk chunk;
    while (ReadChunk(reader, chunk)) {
      EXPECT_EQ(chunk.bytes[chunk.size], '\0');
      chunks.emplace_back(chunk.view());
    }
  }
  std::vector<std::string> in_place;
  FileReader reader(path, Mode::Text);
  Chunk spill;
  std::string_view chunk;
  while (ReadChunkInPlace(reader, spill, chunk)) in_place.emplace_back(chunk);
  EXPECT_EQ(in_place, chunks);
  return chunks;
}

TEST(ReadChunk, SplitsAfterTheNewlineOrAt318Bytes) {
  const std::string x317(317, 'x'), x318(318, 'x'), x319(319, 'x');
  struct Case {
    const char* name;
    std::string raw;
    std::vector<std::string> chunks;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"317 bytes and newline", x317 + "\r\n", {x317 + "\n"}},
      {"318 bytes and newline", x318 + "\r\n", {x318, "\n"}},
      {"319 bytes and newline", x319 + "\r\n", {x318, "x\n"}},
      {"two chunks of 318 and the rest",
       std::string(700, 'y') + "\n",
       {std::string(318, 'y'), std::string(318, 'y'), std::string(64, 'y') + "\n"}},
      {"last line without newline", "a\r\nlast", {"a\n", "last"}},
      {"lone cr does not end a line", "a\rb\r\n", {"a\rb\n"}},
      {"nul bytes are ordinary bytes",
       std::string("a\0b\n\0\n", 6),
       {std::string("a\0b\n", 4), std::string("\0\n", 2)}},
      {"empty lines", "\r\n\n", {"\n", "\n"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Chunks(dir.Write("in.txt", c.raw)), c.chunks);
  }
}

TEST(ReadChunk, LongLinesAcrossBufferBoundaries) {
  // Lines of 1000 bytes over several stream buffers: every chunk obeys the rule, and together
  // the chunks are the text.
  std::string raw, text;
  while (raw.size() < 3 * kStreamBuffer) {
    raw += std::string(1000, 'q') + "\r\n";
    text += std::string(1000, 'q') + "\n";
  }
  TempDir dir;
  std::string joined;
  for (const std::string& chunk : Chunks(dir.Write("in.txt", raw))) {
    EXPECT_TRUE(chunk.size() == kChunkLimit || chunk.back() == '\n') << chunk.size();
    joined += chunk;
  }
  EXPECT_EQ(joined, text);
}

TEST(SkipChunks, LandsOnTheSameChunkAsReading) {
  std::string raw;
  for (int i = 0; i < 5000; ++i) raw += std::string(i % 700, 'a' + i % 26) + "\r\n";
  TempDir dir;
  const std::string path = dir.Write("in.txt", raw);
  const std::vector<std::string> all = Chunks(path);
  for (std::int64_t skip : {std::int64_t{0}, std::int64_t{1}, std::int64_t{777},
                            static_cast<std::int64_t>(all.size()) - 1}) {
    SCOPED_TRACE(skip);
    FileReader reader(path, Mode::Text);
    EXPECT_EQ(SkipChunks(reader, skip), skip);
    Chunk chunk;
    ASSERT_TRUE(ReadChunk(reader, chunk));
    EXPECT_EQ(std::string(chunk.view()), all[static_cast<std::size_t>(skip)]);
  }
  FileReader reader(path, Mode::Text);
  EXPECT_EQ(SkipChunks(reader, static_cast<std::int64_t>(all.size()) + 10),
            static_cast<std::int64_t>(all.size()));
}

}  // namespace
}  // namespace kuvane
