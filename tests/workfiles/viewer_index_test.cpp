// The chunk index of the work files and the source: reaching a chunk or a line through it lands
// where reading from the start lands, after Open, after line and block passes however they were cut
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

// Lines as a reading from the start finds them: the line of each chunk, and where each line
// starts. Going to a line through the index, and naming the line of a chunk, agree with it.
void ExpectLinesAsRead(const std::string& path) {
  std::vector<std::int64_t> line_of;     // by chunk
  std::vector<std::int64_t> line_start;  // by line
  std::int64_t line_ends = 0;
  {
    FileReader reader(path, Mode::Text);
    Chunk chunk;
    bool at_start = true;
    while (ReadChunk(reader, chunk)) {
      if (at_start) line_start.push_back(static_cast<std::int64_t>(line_of.size()));
      line_of.push_back(line_ends);
      at_start = chunk.EndsLine();
      if (at_start) ++line_ends;
    }
  }
  const auto chunks = static_cast<std::int64_t>(line_of.size());
  const auto lines = static_cast<std::int64_t>(line_start.size());
  ASSERT_GT(chunks, 3 * kIndexEvery);
  ASSERT_LT(lines, chunks) << "the fixture needs lines longer than a chunk";
  EXPECT_EQ(LineCount(path), lines);
  for (std::int64_t line : {std::int64_t{0}, std::int64_t{1}, lines / 3, lines / 2, lines - 2,
                            lines - 1, lines, lines + 3}) {
    SCOPED_TRACE("line " + std::to_string(line));
    EXPECT_EQ(ChunkOfLine(path, line), line < lines ? line_start[line] : chunks);
  }
  // The lines about the marks every kIndexEvery chunks, and a spread of others.
  for (std::int64_t k = kIndexEvery; k < chunks; k += kIndexEvery) {
    for (std::int64_t line = line_of[k] - 1; line <= line_of[k] + 1 && line < lines; ++line)
      EXPECT_EQ(ChunkOfLine(path, line), line_start[line]) << "line " << line;
  }
  for (std::int64_t line = 0; line < lines; line += 97)
    EXPECT_EQ(ChunkOfLine(path, line), line_start[line]) << "line " << line;
  for (std::int64_t chunk : {std::int64_t{0}, std::int64_t{1}, kIndexEvery - 1, kIndexEvery,
                             kIndexEvery + 1, 3 * kIndexEvery + 17, chunks - 1, chunks}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    // Past the end: the line after the last line end.
    EXPECT_EQ(LineOfChunk(path, chunk), chunk < chunks ? line_of[chunk] : line_ends);
    const std::optional<ChunkMark> mark = NearestChunkMark(path, chunk);
    if (mark && mark->chunk < chunks) {
      EXPECT_EQ(mark->line, line_of[mark->chunk]) << "the mark of chunk " << mark->chunk;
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
  ExpectLinesAsRead(files.current_work);
  ExpectLinesAsRead(files.source_path);
}

TEST_F(ViewerIndex, PassesIndexWhatTheyWriteInPiecesOfAnySize) {
  for (const char* piece : {"5", "333", "1048576"}) {
    SCOPED_TRACE(piece);
    ::setenv("KUVANE_PIECE_BYTES", piece, 1);
    ::setenv("KUVANE_WORKERS", "3", 1);
    files = {};
    Open("src.txt", ManyChunks());
    ExpectLinesAsRead(files.current_work);
    testing::RunPassOnDefaultWorkers<testing::IdentityLines>(host, files, Recount::ChunksRead);
    ExpectSamePages(files.current_work, files.converted_lines);
    ExpectLinesAsRead(files.current_work);
    testing::RunPassOnDefaultWorkers<IdentityBlocks>(host, files, Recount::None);
    ExpectSamePages(files.current_work, files.converted_lines);
    ExpectLinesAsRead(files.current_work);
    WriteInThrees threes;
    testing::RunPassOnOneWorker(host, files, threes, Recount::None);
    ExpectSamePages(files.current_work, files.converted_lines);
    ExpectLinesAsRead(files.current_work);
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
  ExpectLinesAsRead(source);
}

}  // namespace
}  // namespace kuvane
