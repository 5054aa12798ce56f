
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/command.h"
#include "platform/failure.h"
#include "window_pass_runner.h"
#include "work_fixture.h"

namespace kuvane {
namespace {

using testing::IdentityBlocks;
using testing::IdentityLines;
using testing::ReadFileBytes;
using testing::WorkFixture;

// Keeps the chunks that do not start with '#', as the deletion passes keep theirs.
class DropComments final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) override {
    if (chunk.front() != '#') out.WriteKeptChunk(chunk);
  }
};

// Holds every chunk back and writes them all at the end of input.
class HoldToEnd final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput&) override { held_ += chunk; }
  void Finish(PassOutput& out) override { out.Write(held_); }

 private:
  std::string held_;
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

using LinePass = WorkFixture;

TEST_F(LinePass, WritesTheOtherWorkFileAndSetsTheFlags) {
  const std::string text("a\tb\r\n\0nul\r\nlast", 15);
  host.Answer(Reply::Yes);  // open it as text all the same
  Open("s.txt", text);
  files.saved = true;  // as after a Save
  host.calls.clear();
  IdentityPass();
  EXPECT_EQ(files.current_work, dir.File("___WORK2.TMP"));
  EXPECT_EQ(files.other_work, dir.File("___WORK1.TMP"));
  EXPECT_EQ(Current(), text);  // NUL bytes and the unterminated last line included
  EXPECT_TRUE(files.converted);
  EXPECT_FALSE(files.saved);
  EXPECT_EQ(files.converted_lines, 3);  // not recounted
  EXPECT_EQ(host.calls, (std::vector<std::string>{"wait+", "repaint+erase", "wait-"}));
}

// A pass run while the source is on show turns the view to its result, a line pass and a block
// pass alike; one that fails leaves the display as it was.
TEST_F(LinePass, ShowsItsResultWhenTheSourceWasOnShow) {
  struct Case {
    const char* name;
    void (*run)(testing::ScriptedHost&, WorkFileSet&);
  };
  for (const Case& c : {Case{"line pass",
                             [](testing::ScriptedHost&host, WorkFileSet&files) {
                               IdentityLines identity;
                               testing::RunPassOnOneWorker(host, files, identity, Recount::None);
                             }},
                        Case{"block pass", [](testing::ScriptedHost&host, WorkFileSet&files) {
                               SwapTabComma swap;
                               testing::RunPassOnOneWorker(host, files, swap);
                             }}}) {
    SCOPED_TRACE(c.name);
    files = {};
    Open("s.txt", "a\tb\r\n");
    files.show_converted = false;
    c.run(host, files);
    EXPECT_TRUE(files.converted);
    EXPECT_TRUE(files.show_converted);

    files.show_converted = false;
    // Someone else's file stands at the name the pass writes: the pass fails.
    std::filesystem::remove(files.other_work);
    testing::WriteFileBytes(files.other_work, "not the window's");
    EXPECT_FALSE(RunCommand(host, [&] { c.run(host, files); }));
    EXPECT_FALSE(files.show_converted) << "a failed pass has no result to show";
    std::filesystem::remove(files.other_work);  // not the window's, so not removed with its own
  }
}

TEST_F(LinePass, WorkFilesAlternate) {
  Open("s.txt", "x\r\n");
  for (int pass = 1; pass <= 4; ++pass) {
    IdentityPass();
    EXPECT_EQ(files.current_work, dir.File(pass % 2 ? "___WORK2.TMP" : "___WORK1.TMP"));
    EXPECT_EQ(Current(), "x\r\n");
  }
}

TEST_F(LinePass, RecountsAndClampsTheTopLine) {
  struct Case {
    Recount recount;
    std::int64_t top_before;
    std::int64_t lines;
    std::int64_t top_after;
  };
  const Case cases[] = {
      {Recount::ChunksWritten, 4, 2, 2},  // fewer lines than the top line: clamped
      {Recount::ChunksWritten, 1, 2, 1},  // top line within the result: kept
      {Recount::ChunksRead, 4, 4, 4},     // a pass counting what it reads never clamps
      {Recount::None, 4, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.recount));
    files = {};
    Open("s.txt", "#1\r\nkeep\r\n#2\r\nkeep\r\n");
    files.converted_top = c.top_before;
    files.source_top = 3;
    DropComments drop;
    testing::RunPassOnOneWorker(host, files, drop, c.recount);
    EXPECT_EQ(Current(), "keep\r\nkeep\r\n");
    EXPECT_EQ(files.converted_lines, c.lines);
    EXPECT_EQ(files.converted_top, c.top_after);
    EXPECT_EQ(files.source_top, 3);
    EXPECT_EQ(files.source_lines, 4);
  }
}

TEST_F(LinePass, FailureLeavesTheLastCompleteResultCurrent) {
  Open("s.txt", "a\r\nb\r\n");
  IdentityPass();
  const WorkFileSet before = files;
  // Someone else's file stands at the name the pass writes: the pass fails before it writes
  // anything.
  std::filesystem::remove(files.other_work);
  dir.Write("___WORK1.TMP", "not the window's");
  host.calls.clear();
  EXPECT_FALSE(RunCommand(host, [&] {
    DropComments drop;
    testing::RunPassOnOneWorker(host, files, drop, Recount::ChunksWritten);
  }));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"wait+", "wait-", "message"}));
  EXPECT_EQ(files.current_work, before.current_work);
  EXPECT_EQ(files.converted_lines, before.converted_lines);
  EXPECT_TRUE(files.converted);
  EXPECT_EQ(dir.Read("___WORK1.TMP"), "not the window's");

  // A pass that fails half way through its output: the next Save still writes a whole result.
  std::filesystem::remove(dir.File("___WORK1.TMP"));
  dir.Write("___WORK2.TMP", std::string(3 * kStreamBuffer, 'x') + "\r\n");
  {
    testing::FileSizeLimit full(kStreamBuffer);
    EXPECT_FALSE(RunCommand(host, [&] { IdentityPass(); }));
  }
  EXPECT_EQ(files.current_work, dir.File("___WORK2.TMP"));
  host.Answer(Reply::Yes);
  OnFileSave(host, files);
  EXPECT_EQ(ReadFileBytes(files.source_path), std::string(3 * kStreamBuffer, 'x') + "\r\n");
}

// A pass that takes its time, so that progress is reported while it runs: every chunk waits.
class SlowUpperCase final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string upper(chunk);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out.Write(upper);
  }
};

// Reports how far passes have come, and asks to stop once it has been told `stop_after` times.
class ProgressHost final : public testing::ScriptedHost {
 public:
  bool ShowPassProgress(std::uint64_t done, std::uint64_t total) override {
    reports.push_back({done, total});
    return static_cast<int>(reports.size()) < stop_after;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
  int stop_after = 1 << 30;
};

TEST_F(LinePass, LongPassesReportProgressAndAStopLeavesTheLastResult) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "line " + std::to_string(i) + "\r\n";
  ::setenv("KUVANE_PIECE_BYTES", "64", 1);
  ::setenv("KUVANE_WORKERS", "2", 1);
  Open("s.txt", text);
  const std::string opened = Current();
  ProgressHost progress;
  progress.stop_after = 2;
  // Stopped on one worker, where the calling thread tells the progress between pieces, and on
  // two, where it waits for the workers.
  for (const unsigned workers : {1u, 2u}) {
    SCOPED_TRACE(workers);
    progress.reports.clear();
    const WorkFileSet before = files;
    EXPECT_TRUE(RunCommand(progress, [&] {
      testing::RunPassOnWorkers<SlowUpperCase>(workers, progress, files, Recount::ChunksRead);
    }));
    // Stopped, silently: the opened text is current, nothing is marked converted.
    EXPECT_EQ(progress.reports.size(), 2u);
    EXPECT_TRUE(progress.messages.empty());
    EXPECT_EQ(files.current_work, before.current_work);
    EXPECT_EQ(files.converted_lines, before.converted_lines);
    EXPECT_FALSE(files.converted);
    EXPECT_EQ(Current(), opened);
  }
  // Let run, it reports a growing share of the input and ends converted.
  progress.stop_after = 1 << 30;
  progress.reports.clear();
  SlowUpperCase slow;
  testing::RunPassOnOneWorker(progress, files, slow, Recount::ChunksRead);
  ::unsetenv("KUVANE_PIECE_BYTES");
  ::unsetenv("KUVANE_WORKERS");
  ASSERT_GE(progress.reports.size(), 2u);
  for (std::size_t i = 1; i < progress.reports.size(); ++i) {
    EXPECT_LE(progress.reports[i - 1].first, progress.reports[i].first);
    EXPECT_EQ(progress.reports[i].second, opened.size());
  }
  EXPECT_TRUE(files.converted);
  EXPECT_EQ(Current().substr(0, 8), "LINE 0\r\n");
}

TEST_F(LinePass, SymlinkAtTheOtherWorkFileIsNotFollowed) {
  Open("s.txt", "x\r\n");
  const std::string victim = dir.Write("victim.txt", "precious");
  std::filesystem::create_symlink(victim, dir.File("___WORK2.TMP"));
  EXPECT_THROW(IdentityPass(), FileError);
  EXPECT_EQ(ReadFileBytes(victim), "precious");
  EXPECT_FALSE(files.converted);
}

TEST_F(LinePass, TransformOutputHeldToTheEndIsWritten) {
  Open("s.txt", "a\r\nb\r\n");
  HoldToEnd hold;
  testing::RunPassOnOneWorker(host, files, hold, Recount::ChunksRead);
  EXPECT_EQ(Current(), "a\r\nb\r\n");
  EXPECT_EQ(files.converted_lines, 2);
}

using BlockPass = WorkFixture;

TEST_F(BlockPass, ChangesBytesInBinaryMode) {
  // Binary mode: CR LF pairs and a Ctrl-Z go through untouched.
  Open("s.txt", "a\tb,c\r\nd\x1A");
  std::filesystem::copy_file(dir.File("s.txt"), files.current_work,
                             std::filesystem::copy_options::overwrite_existing);
  SwapTabComma swap;
  testing::RunPassOnOneWorker(host, files, swap);
  EXPECT_EQ(files.current_work, dir.File("___WORK2.TMP"));
  EXPECT_EQ(Current(), "a,b\tc\r\nd\x1A");
  EXPECT_TRUE(files.converted);
  EXPECT_EQ(host.erased_repaints, 2);
}

}  // namespace
}  // namespace kuvane
