#include "workfiles/binary_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/file_io.h"
#include "temp_dir.h"
#include "workfiles/byte_stream.h"

namespace kuvane {
namespace {

using testing::TempDir;

TEST(LooksBinary, JudgesNulBytesAndWhatFollowsACtrlZ) {
  // A byte placed just past the first buffer, where a judgement of one buffer would miss it.
  const std::string long_text(kStreamBuffer, 'a');
  const struct {
    const char* name;
    std::string bytes;
    bool binary;
  } cases[] = {
      {"empty", "", false},
      {"plain text", "one\r\ntwo\n", false},
      {"Shift-JIS", "\x82\xA0\x82\xA2\r\n", false},
      {"a NUL at the start", std::string("\0abc", 4), true},
      {"a NUL at the end", std::string("abc\0", 4), true},
      {"a NUL past the first buffer", long_text + std::string("x\0", 2), true},
      {"padded with Ctrl-Z", "text\r\n\x1A\x1A\x1A", false},
      {"Ctrl-Z, CR and LF after the end", "text\x1A\r\n\x1A\n\r", false},
      {"a letter after a Ctrl-Z",
       "text\x1A\x1A"
       "x",
       true},
      {"a letter after a Ctrl-Z in the next buffer", long_text + "\x1A" + long_text, true},
      {"a Ctrl-Z ending the first buffer, padding after",
       std::string(kStreamBuffer - 1, 'a') + "\x1A\x1A\r\n", false},
      {"UTF-16 little-endian",
       std::string("\xFF\xFE"
                   "a\0\r\0\n\0",
                   8),
       false},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0a\0\r\0\n", 8), false},
      {"a mark past the start is no mark", std::string("a\xFF\xFE\0", 4), true},
      {"half a mark", std::string("\xFF\0", 2), true},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("f", c.bytes);
    const FileDescriptor file = OpenFile(path, O_RDONLY, "open");
    // The judgement reads where the bytes lie and leaves the position for the reader after it.
    ASSERT_EQ(::lseek(file.get(), 3, SEEK_SET), 3);
    EXPECT_EQ(LooksBinary(file.get(), path), c.binary);
    EXPECT_EQ(::lseek(file.get(), 0, SEEK_CUR), 3);
  }
}

}  // namespace
}  // namespace kuvane
