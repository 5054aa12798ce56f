// The real kuvane-batch on files that are not what their first bytes seem: UTF-8 and EUC-JP
// after a long lead of ASCII, or in bytes that Shift-JIS also reads, from files and pipes.

#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace kuvane::batch {
namespace {

namespace fs = std::filesystem;
using kuvane::testing::Outcome;
using kuvane::testing::ReadFileBytes;
using kuvane::testing::TempDir;
using kuvane::testing::WriteFileBytes;

kuvane::testing::Command Batch(const TempDir& dir, std::vector<std::string> args) {
  return {KUVANE_BATCH_PROGRAM,
          std::move(args),
          {"XDG_CONFIG_HOME=" + (dir.path() / ".config").string(), "HOME=" + dir.path().string(),
           "LC_ALL=C.UTF-8", "PATH=/usr/bin:/bin"}};
}

Outcome RunBatch(const TempDir& dir, std::vector<std::string> args) {
  return kuvane::testing::Run(Batch(dir, std::move(args)), dir.path());
}

// More ASCII than the recognition's first look takes, so that nothing in it tells.
const std::string kAsciiLead = [] {
  std::string lead;
  while (lead.size() < 70'000) lead += "plain ASCII line of a log, the same again and again\n";
  return lead;
}();

struct Sample {
  const char* what;
  std::string bytes;
  const char* seen;       // the encoding named in the refusal
  std::string shift_jis;  // what --from=auto makes of it
};

std::vector<Sample> Samples() {
  return {
      {"UTF-8 after the lead", kAsciiLead + "日本語\n", "utf-8",
       kAsciiLead + "\x93\xFA\x96\x7B\x8C\xEA\n"},
      {"EUC-JP after the lead", kAsciiLead + "\xC6\xFC\xCB\xDC\xB8\xEC\n", "euc-jp",
       kAsciiLead + "\x93\xFA\x96\x7B\x8C\xEA\n"},
      // Two-byte sequences alone, which Shift-JIS reads as half-width katakana.
      {"UTF-8 Latin", "\xC2\xA9 Soci\xC3\xA9t\xC3\xA9\n", "utf-8", ""},
      // 現在実行さ: every byte in the range of half-width katakana.
      {"short EUC-JP", "\xB8\xBD\xBA\xDF\xBC\xC2\xB9\xD4\xA4\xB5\n", "euc-jp",
       "\x8C\xBB\x8D\xDD\x8E\xC0\x8D\x73\x82\xB3\n"},
  };
}

TEST(BatchRecognition, AFileNotShiftJisIsNeitherReplacedNorWritten) {
  for (const Sample& sample : Samples()) {
    TempDir dir;
    const fs::path file = dir.path() / "in.txt";
    const fs::path out = dir.path() / "out.txt";
    WriteFileBytes(file.string(), sample.bytes);
    const Outcome in_place = RunBatch(dir, {"--in-place", "--expand-tabs", file.string()});
    EXPECT_EQ(in_place.status, 1) << sample.what;
    EXPECT_NE(in_place.err.find(std::string("is ") + sample.seen + ", not Shift-JIS"),
              std::string::npos)
        << sample.what << ": " << in_place.err;
    EXPECT_EQ(ReadFileBytes(file.string()), sample.bytes) << sample.what;
    const Outcome to_file = RunBatch(dir, {"-o", out.string(), file.string()});
    EXPECT_EQ(to_file.status, 1) << sample.what;
    EXPECT_FALSE(fs::exists(out)) << sample.what;
    // Standard output too: the refusal comes before a byte of the result.
    const Outcome to_stdout = RunBatch(dir, {file.string()});
    EXPECT_EQ(to_stdout.status, 1) << sample.what;
    EXPECT_EQ(to_stdout.out, "") << sample.what;
  }
}

TEST(BatchRecognition, AutoConvertsWhatTheLaterBytesShow) {
  for (const Sample& sample : Samples()) {
    if (sample.shift_jis.empty()) continue;  // Latin letters have no Shift-JIS form
    TempDir dir;
    const fs::path file = dir.path() / "in.txt";
    WriteFileBytes(file.string(), sample.bytes);
    const Outcome run =
        RunBatch(dir, {"--from=auto", "--to=shift-jis", "--line-ends=lf", file.string()});
    EXPECT_EQ(run.status, 0) << sample.what << ": " << run.err;
    EXPECT_TRUE(run.out == sample.shift_jis) << sample.what;
  }
  // JIS X 0201 Roman's yen sign and overline are Shift-JIS's own single bytes.
  TempDir dir;
  const fs::path file = dir.path() / "jis.txt";
  WriteFileBytes(file.string(), "C:\x1B(J\\dir~1\x1B(B \x1B$B$\"\x1B(B\n");
  const Outcome run =
      RunBatch(dir, {"--from=auto", "--to=shift-jis", "--line-ends=lf", file.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "C:\\dir~1 \x82\xA0\n");
}

TEST(BatchRecognition, APipeStopsWhereItsLaterBytesShowAnotherEncoding) {
  for (const Sample& sample : Samples()) {
    if (sample.bytes.size() < kAsciiLead.size()) continue;  // a short one is judged at once
    TempDir dir;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    const Outcome run = kuvane::testing::Run(
        Batch(dir, {"--expand-tabs"}), dir.path(),
        [&] {
          ::dup2(pipe_fds[0], STDIN_FILENO);
          ::close(pipe_fds[0]);
          ::close(pipe_fds[1]);
        },
        [&] {
          ::close(pipe_fds[0]);
          std::string_view rest = sample.bytes;
          while (!rest.empty()) {
            const ssize_t n = ::write(pipe_fds[1], rest.data(), rest.size());
            if (n <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(n));
          }
          ::close(pipe_fds[1]);
        });
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(run.status, 1) << sample.what;
    EXPECT_NE(run.err.find(std::string("is ") + sample.seen + " after 64 KiB of ASCII"),
              std::string::npos)
        << sample.what << ": " << run.err;
    EXPECT_NE(run.err.find("not to be used"), std::string::npos) << run.err;
  }
}

TEST(BatchRecognition, UnicodeInAndOutKeepsEachTwoWayCharacterAsItCame) {
  TempDir dir;
  const std::string jis = "〜 − ‖ ¢ £ ¬ —\n";
  const std::string cp932 = "～ － ∥ ￠ ￡ ￢ ―\n";
  const fs::path file = dir.path() / "forms.txt";
  for (const std::string& text : {jis, cp932, jis + cp932.substr(0, 3)}) {
    WriteFileBytes(file.string(), text);
    for (const char* forms : {"--unicode-forms=cp932", "--unicode-forms=jis"}) {
      const Outcome run = RunBatch(dir, {"--from=utf-8", "--to=utf-8", forms, file.string()});
      EXPECT_EQ(run.status, 0) << run.err;
      if (text == jis || text == cp932) {
        EXPECT_EQ(run.out, text) << forms;
        EXPECT_EQ(run.err, "") << forms;
      } else {
        // The wave dash came in both forms: one is written, as --unicode-forms says, and named.
        const bool as_jis = std::string_view(forms).ends_with("jis");
        EXPECT_EQ(run.out, (as_jis ? "〜" : "～") + jis.substr(3) + (as_jis ? "〜" : "～"));
        EXPECT_NE(run.err.find("U+301C 〜 and U+FF5E ～ both in the input"), std::string::npos)
            << run.err;
      }
    }
  }
  // Into another Unicode encoding too, and through a pass.
  WriteFileBytes(file.string(), jis);
  const Outcome run = RunBatch(
      dir, {"--from=utf-8", "--to=utf-8-bom", "--expand-tabs", "--line-ends=lf", file.string()});
  EXPECT_EQ(run.out, "\xEF\xBB\xBF" + jis);
}

}  // namespace
}  // namespace kuvane::batch
