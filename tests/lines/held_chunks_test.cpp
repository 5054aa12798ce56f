#include "lines/held_chunks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pass_fixture.h"
#include "platform/failure.h"
#include "temp_dir.h"

namespace kuvane {
namespace {

using testing::StringSink;
using testing::TempDir;

// Scratch files go to a directory of the test's own, to see that none is ever visible.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) old_ = old;
    had_ = old != nullptr;
    ::setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  ~ScratchDirectory() {
    if (had_) {
      ::setenv("TMPDIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  bool Empty() const { return std::filesystem::is_empty(dir_.path()); }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::string old_;
  bool had_ = false;
};

std::string RandomBlanks(std::mt19937& random, std::size_t size) {
  static const char kBlanks[] = {' ', '\t', '\b', '\x81', '\x40'};
  std::string s(size, ' ');
  for (char& c : s) c = kBlanks[random() % sizeof kBlanks];
  return s;
}

// Chunks as a long undecided line brings them: equal runs, alternations, many distinct ones
// (past what is kept in memory), and a shorter last one.
std::vector<std::vector<std::string>> ChunkSequences() {
  std::mt19937 random(12);
  const std::string spaces(318, ' ');
  const std::string tabs(318, '\t');
  std::vector<std::vector<std::string>> sequences;
  sequences.push_back({spaces});
  sequences.push_back(std::vector<std::string>(5000, spaces));
  std::vector<std::string> alternating;
  for (int i = 0; i < 3000; ++i) alternating.push_back(i % 2 == 0 ? spaces : tabs);
  sequences.push_back(alternating);
  std::vector<std::string> distinct;
  for (int i = 0; i < 2000; ++i) distinct.push_back(RandomBlanks(random, 318));
  // Equal chunks again after the scratch file was begun, then a last short one.
  for (int i = 0; i < 700; ++i) distinct.push_back(spaces);
  distinct.push_back(RandomBlanks(random, 317));
  distinct.push_back(RandomBlanks(random, 17));
  sequences.push_back(distinct);
  std::vector<std::string> runs;
  for (int i = 0; i < 400; ++i) {
    const std::string chunk = RandomBlanks(random, 318);
    for (std::uint32_t n = random() % 9; n > 0; --n) runs.push_back(chunk);
  }
  sequences.push_back(runs);
  return sequences;
}

TEST(HeldChunks, ReleaseWritesEveryChunkAsReadAndCountsIt) {
  ScratchDirectory scratch;
  HeldChunks held;
  for (const std::vector<std::string>& chunks : ChunkSequences()) {
    StringSink sink;
    PassOutput out(sink);
    std::string expected;
    for (const std::string& chunk : chunks) {
      held.Add(chunk);
      expected += chunk;
    }
    EXPECT_TRUE(scratch.Empty()) << "a scratch file under a name";
    held.Release(out);
    ASSERT_EQ(sink.bytes.size(), expected.size());
    EXPECT_TRUE(sink.bytes == expected);
    EXPECT_EQ(out.chunks_written(), static_cast<std::int64_t>(chunks.size()));
    // Released means forgotten: a second release writes nothing.
    held.Release(out);
    EXPECT_EQ(sink.bytes.size(), expected.size());
  }
  EXPECT_TRUE(scratch.Empty());
}

TEST(HeldChunks, DroppedChunksAreNeverWrittenAndTheNextLineStartsClean) {
  ScratchDirectory scratch;
  std::mt19937 random(3);
  HeldChunks held;
  for (int i = 0; i < 1000; ++i) held.Add(RandomBlanks(random, 318));  // into the scratch file
  held.Drop();
  held.Add("next line's ");
  held.Add("chunks");
  StringSink sink;
  PassOutput out(sink);
  held.Release(out);
  EXPECT_EQ(sink.bytes, "next line's chunks");
  EXPECT_EQ(out.chunks_written(), 2);
  EXPECT_TRUE(scratch.Empty());
}

// With nowhere to set chunks aside, holding a long varied line fails as a file failure, not
// silently and not by losing bytes.
TEST(HeldChunks, NoScratchDirectoryIsAFileFailure) {
  ScratchDirectory scratch;
  ::setenv("TMPDIR", (scratch.path() / "missing").c_str(), 1);
  std::mt19937 random(5);
  HeldChunks held;
  EXPECT_THROW(
      {
        for (int i = 0; i < 1000; ++i) held.Add(RandomBlanks(random, 318));
      },
      FileError);
}

}  // namespace
}  // namespace kuvane
