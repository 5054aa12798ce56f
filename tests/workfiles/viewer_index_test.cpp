// The chunk index of the work files and the source: reaching a chunk through it lands where
// reading from the start lands, after Open, after line and block passes however they were cut
// into pieces, and once the file has changed behind it.

#include "workfiles/viewer_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "window_pass_runner.h"
#include "work_fixture.h"
#include "workfiles/chunk_reader.h"

namespace kuvane {
namespace {

using testing::IdentityBlocks;
using testing::ReadFileBytes;
using testing::WorkFixture;

// Lines of every length up to a few chunks, line ends of every kind, a Ctrl-Z-free text of a
// few thousand chunks.
std::string ManyChunks() {
  std::string text;
  std::uint32_t state = 7;
  for (int i = 0; i < 5000; ++i) {
    state = state * 1103515245 + 12345;
    const std::size_t length =
        (state >> 16) % 9 == 0 ? 300 + (state >> 8) % 700 : (state >> 20) % 40;
    text.append(length, static_cast<char>('a' + i % 26));
    if (i % 7 == 0) text += "\x82\xa0";
    text += i % 11 == 0 ? "\n" : i % 13 == 0 ? "\r\r\n" : "\r\n";
  }
  return text + "tail";
}

// The chunks of `path` from `top` on, as the viewer reads a page: `rows` of them.
std::vector<std::string> Page(const std::string& path, std::int64_t top, bool indexed,
                              int rows = 3) {
  FileReader reader(path, Mode::Text);
  const std::int64_t reached = indexed ? SeekToChunk(reader, path, top) : SkipChunks(reader, top);
  std::vector<std::string> page{std::to_string(reached)};
  Chunk chunk;
  for (int row = 0; row < rows && ReadChunk(reader, chunk); ++row) page.emplace_back(chunk.view());
  return page;
}

void ExpectSamePages(const std::string& path, std::int64_t lines) {
  for (std::int64_t top :
       {std::int64_t{0}, std::int64_t{1}, kIndexEvery - 1, kIndexEvery, kIndexEvery + 1,
        3 * kIndexEvery + 17, lines / 2, lines - 1, lines, lines + 5}) {
    SCOPED_TRACE(top);
    EXPECT_EQ(Page(path, top, true), Page(path, top, false));
    if (top >= 0 && top <= lines) {
      const std::optional<ChunkMark> mark = NearestChunkMark(path, top);
      ASSERT_TRUE(mark.has_value());
      EXPECT_LE(mark->chunk, top);
      EXPECT_LT(top - mark->chunk, kIndexEvery);
    }
  }
}

// Writes the chunks three at a time, so that one write holds several chunk starts.
class WriteInThrees final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) override {
    held_ += chunk;
    if (++count_ % 3 != 0) return;
    out.Write(held_);
    held_.clear();
  }
  void Finish(PassOutput& out) override { out.Write(held_); }

 private:
  std::string held_;
  int count_ = 0;
};

class ViewerIndex : public WorkFixture {};

TEST_F(ViewerIndex, OpenIndexesTheWorkFileAndTheSource) {
  Open("src.txt", ManyChunks());
  ASSERT_GT(files.source_lines, 4 * kIndexEvery);
  ExpectSamePages(files.current_work, files.source_lines);
  ExpectSamePages(files.source_path, files.source_lines);
}

TEST_F(ViewerIndex, PassesIndexWhatTheyWriteInPiecesOfAnySize) {
  for (const char* piece : {"5", "333", "1048576"}) {
    SCOPED_TRACE(piece);
    ::setenv("KUVANE_PIECE_BYTES", piece, 1);
    ::setenv("KUVANE_WORKERS", "3", 1);
    files = {};
    Open("src.txt", ManyChunks());
    testing::RunPassOnDefaultWorkers<testing::IdentityLines>(host, files, Recount::ChunksRead);
    ExpectSamePages(files.current_work, files.converted_lines);
    testing::RunPassOnDefaultWorkers<IdentityBlocks>(host, files, Recount::None);
    ExpectSamePages(files.current_work, files.converted_lines);
    WriteInThrees threes;
    testing::RunPassOnOneWorker(host, files, threes, Recount::None);
    ExpectSamePages(files.current_work, files.converted_lines);
  }
  ::unsetenv("KUVANE_PIECE_BYTES");
  ::unsetenv("KUVANE_WORKERS");
}

TEST_F(ViewerIndex, AChangedFileIsReadFromItsStart) {
  Open("src.txt", ManyChunks());
  const std::string source = files.source_path;
  // The same size, other bytes, another time: the marks no longer fit the file.
  std::string changed = ReadFileBytes(source);
  changed.insert(0, "\n\n\n\n\n\n\n\n\n\n");
  changed.resize(changed.size() - 10);
  dir.Write("src.txt", changed);
  struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  EXPECT_FALSE(NearestChunkMark(source, 2000).has_value());
  EXPECT_EQ(Page(source, 2000, true), Page(source, 2000, false));
}

}  // namespace
}  // namespace kuvane
