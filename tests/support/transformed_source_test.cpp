// The chain the pieces are held to: a transform read as a source, in memory, gives the pass's
// bytes whatever one chunk makes of them.

#include "transformed_source.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "temp_dir.h"
#include "workfiles/byte_stream.h"

namespace kuvane::testing {
namespace {

// Keeps the chunks that do not start with '#', as the deletion passes keep theirs.
class DropComments final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) override {
    if (chunk.front() != '#') out.WriteKeptChunk(chunk);
  }
};

class SwapTabComma final : public BlockTransform {
 public:
  void Block(char* data, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == '\t')
        data[i] = ',';
      else if (data[i] == ',')
        data[i] = '\t';
    }
  }
};

TEST(TransformedSource, PassesChainInMemory) {
  TempDir dir;
  std::string raw;
  for (int i = 0; i < 20000; ++i) raw += (i % 3 ? "line\t" : "#x,") + std::to_string(i) + "\r\n";
  std::string expected;
  for (int i = 0; i < 20000; ++i)
    if (i % 3) expected += "line," + std::to_string(i) + "\n";

  FileReader reader(dir.Write("in.txt", raw), Mode::Text);
  DropComments drop;
  TransformedSource dropped(reader, drop);
  SwapTabComma swap;
  BlockTransformedSource swapped(dropped, swap);
  std::string out;
  char buffer[4096];
  while (std::size_t n = swapped.Read(buffer, sizeof buffer)) out.append(buffer, n);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(dropped.chunks_read(), 20000);
  EXPECT_EQ(dropped.chunks_written(), 20000 * 2 / 3);
}

// Writes each chunk that begins with "q" `times` times: one chunk's output far beyond what waits
// in memory. Any other chunk is written once.
class Multiply final : public LineTransform {
 public:
  explicit Multiply(int times) : times_(times) {}
  void Chunk(std::string_view chunk, PassOutput& out) override {
    const int times = chunk.starts_with('q') ? times_ : 1;
    for (int i = 0; i < times; ++i) out.WriteKeptChunk(chunk);
  }

 private:
  int times_;
};

// However much one chunk gives, the chained output comes out whole and in order, and ends once.
TEST(TransformedSource, OutputOfOneChunkBeyondMemoryComesOutWhole) {
  TempDir dir;
  const std::string line(317, 'q');
  FileReader reader(dir.Write("in.txt", line + "\r\nmid\r\n" + line + "\r\nend"), Mode::Text);
  constexpr int kTimes = 10000;  // three megabytes for each chunk
  Multiply multiply(kTimes);
  TransformedSource source(reader, multiply);
  std::string expected;
  for (const std::string& chunk : {line + "\n", std::string("mid\n"), line + "\n"}) {
    for (int i = 0; i < (chunk[0] == 'q' ? kTimes : 1); ++i) expected += chunk;
  }
  expected += "end";  // waits in memory when the input ends
  std::string out;
  char buffer[100000];
  bool by_line = false;
  for (;;) {
    const std::size_t n =
        by_line ? source.ReadLine(buffer, sizeof buffer) : source.Read(buffer, sizeof buffer);
    if (n == 0 || out.size() > expected.size()) break;  // more than there is: stop
    out.append(buffer, n);
    by_line = !by_line;
  }
  EXPECT_EQ(out.size(), expected.size());
  EXPECT_TRUE(out == expected);
  EXPECT_EQ(source.Read(buffer, sizeof buffer), 0u) << "the end stays the end";
  EXPECT_EQ(source.chunks_written(), 2 * kTimes + 2);
}

}  // namespace
}  // namespace kuvane::testing
