// The comparison of a result with its file as the passes give it, on real files: every place
// a difference can sit (first byte, a buffer's end, the last byte, a length), in pieces of any
// size.

#include "batch/result_comparison.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>

#include "platform/file_io.h"
#include "temp_dir.h"
#include "workfiles/byte_stream.h"

namespace kuvane::batch {
namespace {

using encoding::LineEndStyle;
using kuvane::testing::TempDir;

// `text` given to the comparison in pieces of `piece` bytes.
bool Differs(const std::string& path, const std::string& text, LineEndStyle ends,
             std::size_t piece) {
  const FileDescriptor original = OpenFile(path, O_RDONLY, "open");
  ResultComparison comparison(original.get(), path, ends);
  for (std::size_t at = 0; at < text.size(); at += piece)
    comparison.Write(text.data() + at, std::min(piece, text.size() - at));
  return comparison.Differs();
}

TEST(ResultComparison, TellsEveryDifferenceWhereverItFalls) {
  TempDir dir;
  std::string big;
  while (big.size() < 3 * kStreamBuffer + 100) big += "line of text\n";
  std::string at_buffer_end = big;
  at_buffer_end[kStreamBuffer - 1] ^= 1;
  std::string after_buffer_end = big;
  after_buffer_end[kStreamBuffer] ^= 1;
  std::string last = big;
  last.back() = 'x';
  const struct {
    const char* what;
    std::string file;
    std::string result;
    bool differs;
  } cases[] = {
      {"both empty", "", "", false},
      {"result from nothing", "", "a", true},
      {"nothing from a file", "a", "", true},
      {"equal", big, big, false},
      {"first byte", big, std::string("X").append(big, 1), true},
      {"a buffer's last byte", big, at_buffer_end, true},
      {"the byte after it", big, after_buffer_end, true},
      {"last byte", big, last, true},
      {"result shorter by one", big, big.substr(0, big.size() - 1), true},
      {"result longer by one", big, big + "a", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.Write("file.txt", c.file);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, kStreamBuffer + 3}) {
      if (piece == 1 && c.result.size() > 100000) continue;  // a byte at a time is for the small
      EXPECT_EQ(Differs(path, c.result, LineEndStyle::Lf, piece), c.differs) << piece;
    }
  }
}

// Newlines are compared as the result would write them: CR LF, past the run in which the
// result is formed too.
TEST(ResultComparison, ComparesTheLineEndsTheResultWouldHave) {
  TempDir dir;
  std::string text;
  std::string crlf;
  while (text.size() < kStreamBuffer) {
    text += "abc\n";
    crlf += "abc\r\n";
  }
  const std::string crlf_file = dir.Write("crlf.txt", crlf);
  const std::string lf_file = dir.Write("lf.txt", text);
  for (const std::size_t piece : {std::size_t{5}, 3 * kStreamBuffer}) {
    SCOPED_TRACE(piece);
    EXPECT_FALSE(Differs(crlf_file, text, LineEndStyle::CrLf, piece));
    EXPECT_TRUE(Differs(crlf_file, text, LineEndStyle::Lf, piece));
    EXPECT_FALSE(Differs(lf_file, text, LineEndStyle::Lf, piece));
    EXPECT_TRUE(Differs(lf_file, text, LineEndStyle::CrLf, piece));
  }
}

}  // namespace
}  // namespace kuvane::batch
