// Long inputs: line counts past every 16-bit limit, a line of a million bytes without a newline
// through every pass in constant memory (measured on the heap), and, when asked for with
// KUVANE_TEST_2GB=1, a 2 GB file through kuvane-batch.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "child_process.h"
#include "heap_peak.h"
#include "lines/line_deletion.h"
#include "transformed_source.h"
#include "work_space.h"
#include "workfiles/chunk_reader.h"

namespace kuvane::testing {
namespace {

namespace fs = std::filesystem;

// A pass holds its stream buffers, a piece and a chunk's output, never the line: far below the
// line, with one worker on pieces of 32 KiB.
constexpr std::size_t kConstantMemory = 400 * 1024;
const bool kSmallPieces = [] {
  ::setenv("KUVANE_WORKERS", "1", 1);
  ::setenv("KUVANE_PIECE_BYTES", "32768", 1);
  return true;
}();
constexpr std::size_t kLongLine = 1000 * 1000;

TEST(LongInput, LineCountsPastSixteenBitsAreExact) {
  TempDir dir;
  WorkSpace w(dir.path().string());
  PrivateProfile profile(dir.path() / "KUVANE.INI");
  // 70,000 lines: past 32,767 and past 65,535; every third one empty.
  std::string text;
  for (int i = 0; i < 70000; ++i) text += i % 3 == 0 ? "\r\n" : "line\r\n";
  dir.Write("src.txt", text);
  ASSERT_TRUE(w.Open("src.txt"));
  EXPECT_EQ(w.files.source_lines, 70000);
  EXPECT_EQ(w.host.panes[1], "Bottom Line=70000");
  const std::vector<PassCommand> commands = AllPassCommands();
  commands[2].run(w, profile);  // letter case counts every chunk read
  EXPECT_EQ(w.files.converted_lines, 70000);
  w.files.converted_top = 69000;
  commands[7].run(w, profile);  // empty lines: counts what it keeps, and pulls the top line back
  EXPECT_EQ(w.files.converted_lines, 46666);
  EXPECT_EQ(w.files.converted_top, 46666);
}

std::string LongLineWithoutNewline(std::string_view unit) {
  std::string line;
  line.reserve(kLongLine + unit.size());
  while (line.size() < kLongLine) line += unit;
  return line;
}

TEST(LongInput, MillionByteLineGoesThroughEveryPassInConstantMemory) {
  TempDir dir;
  WorkSpace w(dir.path().string());
  PrivateProfile profile(dir.path() / "KUVANE.INI");
  // Letters, kana of both widths, tabs, commas and blanks, but no newline anywhere.
  dir.Write("src.txt", LongLineWithoutNewline("ab \t\x82\xa0\xb1,\x83\x41 1#"));
  {
    HeapPeak peak;
    ASSERT_TRUE(w.Open("src.txt"));
    EXPECT_LT(peak.Growth(), kConstantMemory) << "Open";
  }
  for (const PassCommand& command : AllPassCommands()) {
    SCOPED_TRACE(command.name);
    const std::size_t before = fs::file_size(w.files.current_work);
    HeapPeak peak;
    ASSERT_TRUE(RunCommand(w.host, [&] { command.run(w, profile); }));
    EXPECT_LT(peak.Growth(), kConstantMemory);
    EXPECT_GT(fs::file_size(w.files.current_work), before / 2) << "the line must stay";
  }
}

// A line that is blank so far is undecided until it ends, however long it is: its chunks are held
// back in little memory, and written exactly as read when something visible comes at last.
TEST(LongInput, BlankLineDeletionHoldsNoLine) {
  constexpr std::size_t kBlankLine = 16 * kLongLine;
  const std::string blanks(kBlankLine, ' ');
  // Blanks of every kind in no order, a full-width space now and then split between chunks.
  std::string varied;
  varied.reserve(kLongLine * 4);
  std::uint32_t seed = 1;
  while (varied.size() < kLongLine * 4) {
    seed = seed * 1103515245 + 12345;
    static const char* const kBlanks[] = {" ", "\t", "\b", "\x81\x40"};
    varied += kBlanks[(seed >> 16) % 4];
  }
  struct Case {
    const char* name;
    std::string line;
    bool deleted;
  };
  const Case cases[] = {
      {"visible first", "x" + blanks + "\r\n", false},
      {"visible last", blanks + "x\r\n", false},
      {"all blank", blanks + "\r\n", true},
      {"all blank, last line without a newline", blanks, true},
      {"varied blanks, visible last", varied + "x\r\n", false},
      {"varied blanks", varied + "\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WorkSpace w(dir.path().string());
    PrivateProfile profile(dir.path() / "KUVANE.INI");
    const std::string after = c.line.ends_with('\n') ? "end\r\n" : "";
    dir.Write("src.txt", "a\r\n" + c.line + after);
    ASSERT_TRUE(w.Open("src.txt"));
    HeapPeak peak;
    ASSERT_TRUE(RunCommand(w.host, [&] { AllPassCommands()[8].run(w, profile); }));
    EXPECT_LT(peak.Growth(), kConstantMemory);
    const std::string result = ReadFileBytes(w.files.current_work);
    EXPECT_TRUE(result == "a\r\n" + (c.deleted ? "" : c.line) + after);
    // Every chunk of a kept line is counted as one line, as when it is written at once.
    const std::int64_t line_chunks =
        c.deleted ? 0
                  : static_cast<std::int64_t>((c.line.size() - 1 + kChunkLimit - 1) / kChunkLimit);
    EXPECT_EQ(w.files.converted_lines, 1 + line_chunks + (after.empty() ? 0 : 1));
  }
}

// The widest tab stops a hand-edited profile can give make a chunk of tabs ten megabytes of
// spaces; they are written without being gathered.
TEST(LongInput, WidestTabStopsExpandInConstantMemory) {
  TempDir dir;
  WorkSpace w(dir.path().string());
  PrivateProfile profile(dir.path() / "KUVANE.INI");
  dir.Write("src.txt", std::string(2 * kChunkLimit, '\t') + "x\r\n");
  ASSERT_TRUE(w.Open("src.txt"));
  w.settings.TabWidth = 32767;
  HeapPeak peak;
  ASSERT_TRUE(RunCommand(w.host, [&] { AllPassCommands()[4].run(w, profile); }));
  EXPECT_LT(peak.Growth(), kConstantMemory);
  const std::string result = ReadFileBytes(w.files.current_work);
  EXPECT_EQ(result.size(), 2 * kChunkLimit * 32767 + 3);
  EXPECT_EQ(result.find_first_not_of(' '), 2 * kChunkLimit * 32767);
}

// Chained in memory, as the batch program runs passes, a long line held back and then kept is
// handed on without being gathered.
TEST(LongInput, ChainedBlankLineDeletionHoldsNoLine) {
  TempDir dir;
  const std::string line = std::string(16 * kLongLine, ' ') + "x\n";
  FileReader reader(dir.Write("src.txt", line + "end\n"), Mode::Text);
  BlankLineDeletion deletion;
  HeapPeak peak;
  TransformedSource source(reader, deletion);
  std::size_t size = 0;
  std::size_t first_visible = std::string::npos;
  std::string tail;
  std::string buffer(16 * 1024, '\0');
  while (const std::size_t n = source.Read(buffer.data(), buffer.size())) {
    const std::size_t visible = std::string_view(buffer.data(), n).find_first_not_of(' ');
    if (first_visible == std::string::npos && visible != std::string::npos) {
      first_visible = size + visible;
    }
    size += n;
    tail = (tail + std::string(buffer.data(), n))
               .substr(std::max<std::size_t>(tail.size() + n, 6) - 6);
  }
  EXPECT_LT(peak.Growth(), kConstantMemory);
  EXPECT_EQ(size, line.size() + 4);
  EXPECT_EQ(first_visible, line.size() - 2);
  EXPECT_EQ(tail, "x\nend\n");
}

#ifdef KUVANE_BATCH_PROGRAM
// Slow (minutes): set KUVANE_TEST_2GB=1 to run it.
TEST(LongInput, TwoGigabyteFileThroughTheBatchProgram) {
  if (std::getenv("KUVANE_TEST_2GB") == nullptr) GTEST_SKIP() << "set KUVANE_TEST_2GB=1";
  TempDir dir;
  const std::string in = dir.File("big.txt");
  const std::string out = dir.File("out.txt");
  // 2 GiB + a bit of typical lines, and one long line in the middle.
  const std::string block = TypicalSource(6 * 1000);
  const std::uintmax_t target = (std::uintmax_t{2} << 30) + 4096;
  std::uintmax_t written = 0;
  std::uintmax_t blocks = 0;
  {
    std::ofstream f(in, std::ios::binary);
    while (written < target) {
      f.write(block.data(), static_cast<std::streamsize>(block.size()));
      written += block.size();
      ++blocks;
    }
    ASSERT_TRUE(f.good());
  }
  const auto run = [](const std::string& from, const std::string& to) {
    return WaitStatus(
        Start({KUVANE_BATCH_PROGRAM,
               {"--width=alpha=full", "--case=lower", "--delete-blank-lines", "-o", to, from},
               EnvironmentWith({})}));
  };
  ASSERT_EQ(run(in, out), 0);
  // The same conversions of one block, times the number of blocks: each block ends a line, so
  // the result is the block's result repeated.
  const std::string small_in = dir.Write("small.txt", block);
  const std::string small_out = dir.File("small_out.txt");
  ASSERT_EQ(run(small_in, small_out), 0);
  const std::uintmax_t block_result = fs::file_size(small_out);
  EXPECT_EQ(fs::file_size(out), block_result * blocks);
  const std::string expected_block = ReadFileBytes(small_out);
  std::ifstream result(out, std::ios::binary);
  std::string got(expected_block.size(), '\0');
  for (std::uintmax_t i = 0; i < blocks; ++i) {
    result.read(got.data(), static_cast<std::streamsize>(got.size()));
    ASSERT_EQ(got, expected_block) << "block " << i;
  }
}
#endif

}  // namespace
}  // namespace kuvane::testing
