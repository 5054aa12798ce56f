#include "workfiles/byte_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/failure.h"
#include "temp_dir.h"
#include "work_fixture.h"

namespace kuvane {
namespace {

using testing::FileSizeLimit;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Cases are sized relative to the buffer, so they still meet its edge if its size changes: offset
// K - 1 is the last byte of the first buffer and K the first byte of the second.
constexpr std::size_t K = kStreamBuffer;

// The text-mode reading rules, one byte at a time: the model the buffered reader must match.
std::string TextModel(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == 0x1A) break;
    // A CR is dropped just when an LF follows directly. In CR CR LF the first CR stays and the
    // second goes, giving CR LF; a CR that ends the input stays as well.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    out += raw[i];
  }
  return out;
}

std::string ReadAll(const std::string& path, Mode mode) {
  // A read may return fewer bytes than asked for; a count of 0 is what ends the loop.
  FileReader reader(path, mode);
  std::string out;
  char buffer[1000];
  while (std::size_t n = reader.Read(buffer, sizeof buffer)) out.append(buffer, n);
  return out;
}

std::string ReadAllByLines(const std::string& path, std::size_t max) {
  FileReader reader(path, Mode::Text);
  // The whole buffer is offered to ReadLine and the returned count is used, so no room is set
  // aside for a terminator and NUL bytes in the text survive.
  std::string out, line(max, '\0');
  while (std::size_t n = reader.ReadLine(line.data(), max)) out.append(line.data(), n);
  return out;
}

std::string Filler(std::size_t n) { return std::string(n, 'a'); }

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(TextModeReading, RulesHoldAtBufferBoundaries) {
  struct Case {
    const char* name;
    std::string raw;
    std::string text;
  };
  // In "crlf split by the boundary" K - 1 filler bytes put the CR at offset K - 1 and its LF at K,
  // so the reader must look into the next buffer before it can drop the CR. In "cr ends a full
  // buffer, eof next" the CR is also at K - 1, but nothing follows and it must stay.
  const Case cases[] = {
      {"crlf in one buffer", "ab\r\ncd\r\n", "ab\ncd\n"},
      {"lone cr stays", "a\rb\r", "a\rb\r"},
      {"cr cr lf", "\r\r\n", "\r\n"},
      {"ctrl-z ends the text",
       "ab\x1A"
       "cd\r\n",
       "ab"},
      {"crlf split by the boundary", Filler(K - 1) + "\r\nz", Filler(K - 1) + "\nz"},
      {"lone cr at the boundary", Filler(K - 1) + "\rz", Filler(K - 1) + "\rz"},
      {"cr alone in the last buffer", Filler(K) + "\r", Filler(K) + "\r"},
      {"cr ends a full buffer, eof next", Filler(K - 2) + "x\r", Filler(K - 2) + "x\r"},
      {"cr then ctrl-z across the boundary", Filler(K - 1) + "\r\x1A\r\n", Filler(K - 1) + "\r"},
      {"ctrl-z opens the second buffer", Filler(K) + "\x1Ayz", Filler(K)},
      {"ctrl-z closes the first buffer", Filler(K - 1) + "\x1Ayz", Filler(K - 1)},
      {"crlf pairs in several buffers", Repeat("line\r\n", K / 2), Repeat("line\n", K / 2)},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The model itself is held to the handwritten text first, because the mixed data test has
    // nothing but the model to compare with.
    ASSERT_EQ(TextModel(c.raw), c.text);
    const std::string path = dir.Write("in.txt", c.raw);
    EXPECT_EQ(ReadAll(path, Mode::Text), c.text);
    EXPECT_EQ(ReadAllByLines(path, 318), c.text);
    // Binary mode hands back the raw bytes, with CRs, the Ctrl-Z and what follows it.
    EXPECT_EQ(ReadAll(path, Mode::Binary), c.raw);
  }
}

TEST(TextModeReading, MatchesTheModelOnMixedData) {
  // CRs, LFs and a late Ctrl-Z scattered over several buffers, at every offset modulo small
  // periods, so that each kind of byte meets the buffer boundary somewhere.
  std::string raw;
  // Round 0 appends a, CR, LF, CR, LF and NUL, which reads as a, two newlines and NUL. Round 7
  // appends h and a CR that i follows, so that CR stays.
  for (std::size_t i = 0; raw.size() < 4 * K + 77; ++i) {
    raw += static_cast<char>('a' + i % 26);
    if (i % 7 == 0) raw += '\r';
    if (i % 11 == 0) raw += '\n';
    if (i % 13 == 0) raw += "\r\n";
    if (i % 17 == 0) raw += '\0';
  }
  // The literal is split because the a of "after" would be read as part of the hex escape. Nothing
  // from the Ctrl-Z on may appear in the result.
  raw +=
      "\x1A"
      "after";
  TempDir dir;
  const std::string path = dir.Write("mixed.txt", raw);
  const std::string expected = TextModel(raw);
  EXPECT_EQ(ReadAll(path, Mode::Text), expected);
  EXPECT_EQ(ReadAllByLines(path, 318), expected);
  // With room for one byte a call, the reader must settle whether a CR is kept while it has no
  // space for the byte after it.
  EXPECT_EQ(ReadAllByLines(path, 1), expected);
}

TEST(TextModeWriting, EveryNewlineBecomesCrLfAcrossFlushes) {
  std::string text;
  while (text.size() < 3 * K) text += "abc\n\n\rx";
  std::string expected;
  // Just the LF is expanded; the lone CR before x is written as it is.
  for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);

  TempDir dir;
  const std::string path = dir.File("out.txt");
  {
    FileWriter writer(path, Mode::Text, Create::TruncateNoFollow);
    // Uneven pieces, so newlines fall at and around every flush.
    for (std::size_t at = 0; at < text.size(); at += 1009)
      writer.Write(text.data() + at, std::min<std::size_t>(1009, text.size() - at));
    // Commit is called before the writer goes out of scope, so the file is complete when it is
    // read below.
    writer.Commit();
  }
  EXPECT_EQ(ReadFileBytes(path), expected);
  // The round trip holds because the text has no Ctrl-Z, which would cut the reading short.
  EXPECT_EQ(ReadAll(path, Mode::Text), text);  // reading gives back what was written
}

TEST(FileStreams, BinaryCopyKeepsEveryByte) {
  std::string raw;
  // 31 is odd, so any 256 successive values of i give all 256 byte values, CR, LF and Ctrl-Z among
  // them. The 5 extra bytes leave a partly filled last buffer.
  for (int i = 0; i < 3 * static_cast<int>(K) + 5; ++i) raw += static_cast<char>(i * 31 % 256);
  TempDir dir;
  const std::string in = dir.Write("in.bin", raw);
  const std::string out = dir.File("out.bin");
  {
    FileReader reader(in, Mode::Binary);
    FileWriter writer(out, Mode::Binary, Create::TruncateNoFollow);
    Pump(reader, writer);
    writer.Commit();
  }
  EXPECT_EQ(ReadFileBytes(out), raw);
}

TEST(FileStreams, DescriptorsAreReadAndWrittenAndLeftOpen) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Two writes, so that the reader meets the CR at the end of one short read and its LF in the
  // next.
  ASSERT_EQ(::write(fds[1], "a\r", 2), 2);
  std::string text;
  {
    FileReader reader(fds[0], "pipe", Mode::Text);
    char buffer[16];
    // Must return the a without settling the CR behind it: the pipe is empty with its write end
    // open, so waiting for the next byte would block for good.
    std::size_t n = reader.Read(buffer, 1);
    text.append(buffer, n);
    // Sent after the first read, so the LF cannot have arrived together with its CR. The final CR
    // meets the end of input and stays.
    ASSERT_EQ(::write(fds[1], "\nb\r", 3), 3);
    ::close(fds[1]);
    while ((n = reader.Read(buffer, sizeof buffer)) != 0) text.append(buffer, n);
  }
  EXPECT_EQ(text, "a\nb\r");
  // F_GETFD fails on a closed descriptor, so this shows that the reader's destructor left the
  // caller's descriptor open.
  EXPECT_NE(::fcntl(fds[0], F_GETFD), -1);
  ::close(fds[0]);

  // Each write to this Linux device fails with "no space left". The error is expected from Commit,
  // not from the small Write before it.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    FileWriter writer(full, "full device", Mode::Text);
    writer.Write("x\n", 2);
    EXPECT_THROW(writer.Commit(), FileError);
  }
  EXPECT_NE(::fcntl(full, F_GETFD), -1);
  ::close(full);
}

// A work file is read through the descriptor that created it: each reader reads by position from
// the start, however the others and the writer move, and the name plays no part.
TEST(FileStreams, ReadersOfAKeptDescriptorReadByPositionAndLeaveItsOffset) {
  TempDir dir;
  const std::string path = dir.File("work");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  // A line across the first buffer's end, so that a reader fills its buffer more than once.
  const std::string long_line(kStreamBuffer, 'x');
  const std::string text = "one\r\n" + long_line + "\r\nlast";
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  ::unlink(path.c_str());
  WriteFileBytes(path, "another file at the name\r\n");

  FileReader first(FileToRead(path, fd), Mode::Text);
  FileReader second(FileToRead(path, fd), Mode::Binary);
  char buffer[8];
  ASSERT_EQ(first.Read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "one\n");
  ASSERT_EQ(second.Read(buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "one\r\n");
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), offset);
  std::string rest;
  for (std::size_t n; (n = first.Read(buffer, sizeof buffer)) != 0;) rest.append(buffer, n);
  EXPECT_EQ(rest, long_line + "\nlast");
  // Seek goes by position too, and the descriptor stays where it was.
  second.Seek(text.size() - 4);
  ASSERT_EQ(second.Read(buffer, sizeof buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "last");
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), offset);
  ::close(fd);
}

TEST(FileStreams, MissingFileThrows) {
  TempDir dir;
  EXPECT_THROW(FileReader(dir.File("absent"), Mode::Text), FileError);
  // The parent directory does not exist, so under either way of creating the file the constructor
  // itself must throw.
  EXPECT_THROW(FileWriter(dir.File("no/such/dir"), Mode::Text, Create::TruncateNoFollow),
               FileError);
  EXPECT_THROW(FileWriter(dir.File("no/such/dir"), Mode::Binary, Create::ReplaceAtomically),
               FileError);
}

TEST(FileStreams, TruncateNoFollowRefusesASymlink) {
  TempDir dir;
  const std::string victim = dir.Write("victim.txt", "precious");
  const std::string link = dir.File("link");
  std::filesystem::create_symlink(victim, link);
  EXPECT_THROW(FileWriter(link, Mode::Text, Create::TruncateNoFollow), FileError);
  // The refusal has to come before any truncation, or the file behind the link would already be
  // empty.
  EXPECT_EQ(ReadFileBytes(victim), "precious");
}

// False for an empty directory as well as for any extra entry, so a leftover temporary file shows
// up.
bool OnlyFileIn(const TempDir& dir, const std::string& name) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++count;
    if (entry.path().filename() != name) return false;
  }
  return count == 1;
}

TEST(ReplaceAtomically, TargetChangesOnlyAtCommitAndKeepsItsPermissions) {
  TempDir dir;
  const std::string target = dir.Write("t.txt", "old");
  ::chmod(target.c_str(), 0640);
  {
    FileWriter writer(target, Mode::Binary, Create::ReplaceAtomically);
    writer.Write("new", 3);
    // Flush pushes the bytes out of the writer's buffer, yet the target must still read "old":
    // until Commit they belong somewhere else.
    writer.Flush();
    EXPECT_EQ(ReadFileBytes(target), "old");
    writer.Commit();
  }
  EXPECT_EQ(ReadFileBytes(target), "new");
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_TRUE(OnlyFileIn(dir, "t.txt"));
}

TEST(ReplaceAtomically, UncommittedWriterLeavesTargetAndNoTemporaryFile) {
  TempDir dir;
  const std::string target = dir.Write("t.txt", "old");
  {
    FileWriter writer(target, Mode::Binary, Create::ReplaceAtomically);
    writer.Write("new", 3);
    // The block ends without Commit, so the destructor has to discard what was already flushed.
    writer.Flush();
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_TRUE(OnlyFileIn(dir, "t.txt"));
}

TEST(ReplaceAtomically, SavingThroughASymlinkReplacesTheFileItNames) {
  TempDir dir;
  const std::string real = dir.Write("real.txt", "old");
  const std::string link = dir.File("link.txt");
  std::filesystem::create_symlink(real, link);
  {
    FileWriter writer(link, Mode::Binary, Create::ReplaceAtomically);
    writer.Write("new", 3);
    writer.Commit();
  }
  // Renaming over the link's own path would have turned it into a regular file and left real.txt
  // old.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), "new");
}

TEST(ReplaceAtomically, FailedWriteThrowsAndLeavesTarget) {
  TempDir dir;
  const std::string target = dir.Write("t.txt", "old");
  // Three buffers of data against a limit of one, so the write breaks off part way.
  const std::string data(3 * K, 'x');
  {
    FileSizeLimit limit(K);
    FileWriter writer(target, Mode::Binary, Create::ReplaceAtomically);
    // Write and Commit stand together because either may be the call that meets the limit.
    EXPECT_THROW(
        {
          writer.Write(data.data(), data.size());
          writer.Commit();
        },
        FileError);
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_TRUE(OnlyFileIn(dir, "t.txt"));
}

}  // namespace
}  // namespace kuvane
