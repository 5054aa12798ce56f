#include "commands/file_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include <filesystem>
#include <string>

#include "app/command.h"
#include "app/texts.h"
#include "platform/failure.h"
#include "window_pass_runner.h"
#include "work_fixture.h"

namespace kuvane {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::IdentityBlocks;
using testing::ReadFileBytes;
using testing::WorkFixture;
using testing::WriteFileBytes;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

using FileOpen = WorkFixture;

TEST_F(FileOpen, CopiesTheSourceInTextModeAndCounts) {
  files.show_converted = false;
  files.converted_top = 9;
  host.Answer(Reply::Yes);  // the bytes after the Ctrl-Z make it look binary
  Open("src.txt", "one\r\ntwo\nthree\r" + std::string(320, 'x') +
                      "\x1A"
                      "gone\r\n");
  EXPECT_EQ(files.source_path, dir.File("src.txt"));
  EXPECT_EQ(files.source_title, "src.txt");
  EXPECT_EQ(files.directory, dir.path().string() + "/");
  EXPECT_EQ(files.current_work, dir.File("___WORK1.TMP"));
  EXPECT_EQ(files.other_work, dir.File("___WORK2.TMP"));
  EXPECT_EQ(files.caption, "KUVANE for Win 3.1  変換ファイル:src.txt");
  EXPECT_EQ(host.caption, files.caption);
  // LF-only line ends gain their CR; a lone CR stays; nothing after the Ctrl-Z.
  EXPECT_EQ(Current(), "one\r\ntwo\r\nthree\r" + std::string(320, 'x'));
  EXPECT_EQ(files.source_lines, 4);  // "three\r" + 312 x is one 318-byte chunk, 8 x the next
  EXPECT_EQ(files.converted_lines, 4);
  EXPECT_EQ(host.panes[1], "Bottom Line=4");
  EXPECT_EQ(files.converted_top, 0);
  EXPECT_TRUE(files.loaded);
  EXPECT_FALSE(files.converted);
  EXPECT_FALSE(files.saved);
  EXPECT_FALSE(files.show_converted);  // the display flag survives Open
  EXPECT_EQ(host.filters, std::vector<std::string>{kSourceFileFilter});
  EXPECT_EQ(host.calls, (std::vector<std::string>{"open-dialog", "message", "wait+", "caption",
                                                  "pane1", "repaint+erase", "wait-"}));
}

TEST_F(FileOpen, EmptyFileAndLargeCounts) {
  Open("empty.txt", "");
  EXPECT_EQ(Current(), "");
  EXPECT_EQ(files.source_lines, 0);
  EXPECT_EQ(host.panes[1], "Bottom Line=0");

  // More chunks than a 16-bit counter holds.
  std::string many;
  for (int i = 0; i < 70000; ++i) many += "\r\n";
  Open("many.txt", many);
  EXPECT_EQ(files.source_lines, 70000);
  EXPECT_EQ(host.panes[1], "Bottom Line=70000");
}

TEST_F(FileOpen, NulBytesReachTheWorkFile) {
  const std::string text("a\0b\r\n\0\r\nc\0", 10);
  host.Answer(Reply::Yes);  // open it as text all the same
  Open("nul.txt", text);
  EXPECT_EQ(Current(), text);
  EXPECT_EQ(files.source_lines, 3);
}

// A binary file is opened only when the user says it is text; No leaves what was loaded before.
TEST_F(FileOpen, BinaryFileAsksBeforeItIsOpened) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Reply> reply;  // none: no question
    bool opened;
  };
  const Case cases[] = {
      {"No keeps the file before", std::string("MZ\0\x01", 4), Reply::No, false},
      {"Yes opens it", std::string("MZ\0\x01", 4), Reply::Yes, true},
      {"bytes after a Ctrl-Z",
       "text\r\n\x1A"
       "PK",
       Reply::No, false},
      {"Ctrl-Z padding is text", "text\r\n\x1A\x1A\r\n", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files = {};
    host = {};
    Open("first.txt", "1\r\n");
    const std::string work1 = Current();
    host.calls.clear();
    const std::string path = dir.Write("data.bin", c.bytes);
    host.ChooseFile(FileChoice{path, "data.bin"});
    if (c.reply) host.Answer(*c.reply);
    EXPECT_TRUE(RunCommand(host, [&] { OnFileOpen(host, files); }));
    if (c.reply) {
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].text,
                "data.bin はバイナリファイルのようです。テキストとして開きますか？");
      EXPECT_EQ(host.messages[0].buttons, Buttons::YesNoDefaultNo);
      EXPECT_EQ(host.calls[1], "message") << "asked before anything is copied";
    } else {
      EXPECT_TRUE(host.messages.empty());
    }
    EXPECT_EQ(files.source_title, c.opened ? "data.bin" : "first.txt");
    if (!c.opened) {
      EXPECT_EQ(Current(), work1);
      EXPECT_EQ(Names(dir.path()),
                (std::vector<std::string>{"___WORK1.TMP", "data.bin", "first.txt"}));
    }
  }
}

TEST_F(FileOpen, DiscardQuestionAfterUnsavedConversion) {
  struct Case {
    const char* name;
    bool saved;
    std::optional<Reply> reply;  // none: no question
    bool choose;                 // the file dialog is shown
    bool cancel;                 // and cancelled
    bool converted_after;
  };
  const Case cases[] = {
      {"no keeps everything", false, Reply::No, false, false, true},
      {"yes then cancel clears the flags", false, Reply::Yes, true, true, false},
      {"yes then a file opens it", false, Reply::Yes, true, false, false},
      {"after a save nothing is asked", true, std::nullopt, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files = {};
    host = {};
    Open("first.txt", "1\r\n");
    IdentityPass();
    files.saved = c.saved;
    const WorkFileSet before = files;
    host.calls.clear();
    if (c.reply) host.Answer(*c.reply);
    if (c.choose) {
      if (c.cancel)
        host.ChooseFile(std::nullopt);
      else
        host.ChooseFile(FileChoice{dir.Write("second.txt", "2\r\n"), "second.txt"});
    }
    OnFileOpen(host, files);
    if (c.reply) {
      ASSERT_GE(host.calls.size(), 2u);
      EXPECT_EQ(host.calls[0], "beep");
      EXPECT_EQ(host.calls[1], "message");
      EXPECT_EQ(host.messages[0].text, "変換されたファイルは破棄しますか？");
      EXPECT_EQ(host.messages[0].caption, "変換ファイルの処理");
      EXPECT_EQ(host.messages[0].buttons, Buttons::YesNoDefaultNo) << "Enter keeps the work";
      EXPECT_EQ(host.messages[0].icon, Icon::None);
    } else {
      EXPECT_EQ(host.beeps, 0);
      EXPECT_TRUE(host.messages.empty());
    }
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "open-dialog"), c.choose ? 1 : 0);
    EXPECT_EQ(files.converted, c.converted_after);
    if (c.cancel || !c.choose) {
      // The old file stays loaded with its names and counts, and its result on disk.
      EXPECT_TRUE(files.loaded);
      EXPECT_EQ(files.source_path, before.source_path);
      EXPECT_EQ(files.current_work, before.current_work);
      EXPECT_EQ(Current(), "1\r\n");
      // Once the conversion is discarded, the result before it is no one's any more.
      EXPECT_EQ(fs::exists(before.other_work), c.converted_after);
    } else {
      EXPECT_EQ(files.source_title, "second.txt");
      EXPECT_EQ(Current(), "2\r\n");
      // The first file's work files went as the second one became current.
      EXPECT_FALSE(fs::exists(before.current_work));
      EXPECT_FALSE(fs::exists(before.other_work));
    }
  }
}

TEST_F(FileOpen, WorkFileItselfIsRefusedBeforeAnythingChanges) {
  Open("s.txt", "x\r\n");
  IdentityPass();
  const std::string work1 = ReadFileBytes(dir.File("___WORK1.TMP"));
  const std::string work2 = ReadFileBytes(dir.File("___WORK2.TMP"));
  fs::create_symlink(dir.File("___WORK2.TMP"), dir.File("sym.txt"));
  fs::create_hard_link(dir.File("___WORK1.TMP"), dir.File("hard.txt"));
  const struct {
    const char* name;
    std::string path;
    std::string title;
  } cases[] = {
      {"by name", dir.File("___WORK1.TMP"), "___WORK1.TMP"},
      {"the other by name", dir.File("___WORK2.TMP"), "___WORK2.TMP"},
      {"through a symlink", dir.File("sym.txt"), "sym.txt"},
      {"through a hard link", dir.File("hard.txt"), "hard.txt"},
  };
  files.saved = true;  // so that Open asks nothing
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkFileSet before = files;
    host.calls.clear();
    host.ChooseFile(FileChoice{c.path, c.title});
    EXPECT_FALSE(RunCommand(host, [&] { OnFileOpen(host, files); }));
    EXPECT_EQ(host.calls, (std::vector<std::string>{"open-dialog", "message"}));
    EXPECT_EQ(host.messages.back().text, texts::kCommandFailed);
    EXPECT_EQ(files.source_path, before.source_path);
    EXPECT_EQ(files.current_work, before.current_work);
    EXPECT_EQ(files.source_lines, before.source_lines);
    EXPECT_TRUE(files.converted);
    EXPECT_EQ(ReadFileBytes(dir.File("___WORK1.TMP")), work1);
    EXPECT_EQ(ReadFileBytes(dir.File("___WORK2.TMP")), work2);
  }
  // The window's own work file is known by the file it holds open, not by its name: with the
  // name gone, another link to it is refused all the same.
  fs::create_hard_link(files.current_work, dir.File("kept.txt"));
  fs::remove(files.current_work);
  host.ChooseFile(FileChoice{dir.File("kept.txt"), "kept.txt"});
  EXPECT_FALSE(RunCommand(host, [&] { OnFileOpen(host, files); }));
  EXPECT_EQ(host.messages.back().text, texts::kCommandFailed);
  EXPECT_EQ(files.source_title, "s.txt");
}

TEST_F(FileOpen, FailureIsReportedAfterTheWaitCursorIsRemoved) {
  host.ChooseFile(FileChoice{dir.File("vanished.txt"), "vanished.txt"});
  EXPECT_FALSE(RunCommand(host, [&] { OnFileOpen(host, files); }));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "コマンドは失敗しました。");
  EXPECT_EQ(host.messages[0].caption, "Windows アプリケーション KUVANE");
  EXPECT_EQ(host.messages[0].icon, Icon::Stop);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"open-dialog", "wait+", "wait-", "message"}));
  EXPECT_EQ(host.wait_depth, 0);
  // A failed Open loads nothing and leaves no work file.
  EXPECT_FALSE(files.loaded);
  EXPECT_TRUE(files.source_title.empty());
  EXPECT_TRUE(Names(dir.path()).empty());
}

// Sources that never end or that a pipe's writer holds are refused at once, without waiting.
TEST_F(FileOpen, OnlyARegularFileIsASource) {
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  for (const auto& [path, title] :
       {std::pair{dir.File("pipe"), "pipe"}, std::pair{std::string("/dev/zero"), "zero"}}) {
    SCOPED_TRACE(path);
    host.ChooseFile(FileChoice{path, title});
    EXPECT_FALSE(RunCommand(host, [&] { OnFileOpen(host, files); }));
    EXPECT_EQ(host.messages.back().text, texts::kCommandFailed);
    EXPECT_FALSE(files.loaded);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"pipe"});
  }
}

TEST_F(FileOpen, ASourceThatCannotBeReadLeavesTheFileBeforeIt) {
  Open("first.txt", "1\r\n");
  const WorkFileSet before = files;
  host.calls.clear();
  host.ChooseFile(FileChoice{dir.File("vanished.txt"), "vanished.txt"});
  EXPECT_FALSE(RunCommand(host, [&] { OnFileOpen(host, files); }));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"open-dialog", "wait+", "wait-", "message"}))
      << "no new caption";
  EXPECT_EQ(files.source_path, before.source_path);
  EXPECT_EQ(files.caption, before.caption);
  EXPECT_EQ(files.source_lines, before.source_lines);
  EXPECT_TRUE(files.loaded);
}

// A window that, told how far the copy of a source has come, has another program append a line
// to that source once: the source changes while Open reads it.
class AppendingHost final : public testing::ScriptedHost {
 public:
  bool ShowPassProgress(std::uint64_t done, std::uint64_t total) override {
    if (!appended && done < total) {
      const int fd = ::open(source.c_str(), O_WRONLY | O_APPEND);
      EXPECT_EQ(::write(fd, "late\r\n", 6), 6);
      ::close(fd);
      appended = true;
    }
    return true;
  }
  std::string source;
  bool appended = false;
};

TEST_F(FileOpen, ASourceChangedWhileItIsReadIsRefusedAndTheFileBeforeItStays) {
  Open("first.txt", "1\r\n");
  AppendingHost writer;
  writer.source = dir.File("big.txt");
  // Long enough that the copy lasts past a progress report; longer again if it did not.
  const std::string line = std::string(78, 'x') + "\r\n";
  WorkFileSet previous;
  std::string previous_work;
  bool opened = false;
  for (std::size_t size = 16 << 20; !writer.appended && size <= (256u << 20); size *= 4) {
    std::string text;
    text.reserve(size);
    while (text.size() < size) text += line;
    dir.Write("big.txt", text);
    text = {};
    previous = files;
    previous_work = Current();
    writer.ChooseFile(FileChoice{writer.source, "big.txt"});
    opened = RunCommand(writer, [&] { OnFileOpen(writer, files); });
  }
  // A machine that copies 256 MB before its first progress report leaves no moment to write in.
  if (!writer.appended) GTEST_SKIP() << "no progress report came while the source was read";
  ASSERT_FALSE(opened) << "a source that changed while it was read was opened";
  EXPECT_EQ(writer.messages.back().text, texts::kCommandFailed);
  EXPECT_EQ(writer.wait_depth, 0);
  EXPECT_EQ(files.source_path, previous.source_path);
  EXPECT_EQ(files.source_lines, previous.source_lines);
  EXPECT_EQ(files.current_work, previous.current_work);
  EXPECT_TRUE(Current() == previous_work) << "the work file of the file before changed";
  EXPECT_TRUE(files.loaded);
}

using FileSave = WorkFixture;

TEST_F(FileSave, OverwritesTheSourceWithTheCurrentResult) {
  Open("s.txt", "old\r\n");
  dir.Write("___WORK1.TMP", "new\r\n\x1A");
  IdentityBlocks identity;
  testing::RunPassOnOneWorker(host, files, identity);
  ::chmod(files.source_path.c_str(), 0604);
  files.source_top = 1;
  host.calls.clear();
  host.Answer(Reply::Yes);
  OnFileSave(host, files);
  EXPECT_EQ(ReadFileBytes(files.source_path), "new\r\n\x1A");  // byte for byte
  EXPECT_TRUE(files.saved);
  EXPECT_TRUE(files.converted);
  EXPECT_EQ(files.source_lines, 1);
  EXPECT_EQ(files.source_top, 1);
  EXPECT_EQ(host.messages[0].text, "変換されたファイルを上書き保存します:\n" + files.source_path);
  EXPECT_EQ(host.messages[0].caption, "上書き保存");
  EXPECT_EQ(host.calls, (std::vector<std::string>{"message", "wait+", "wait-"}));  // no repaint
  struct stat info {};
  ASSERT_EQ(::stat(files.source_path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"___WORK1.TMP", "___WORK2.TMP", "s.txt"}));
}

TEST_F(FileSave, NoChangesNothing) {
  Open("s.txt", "old\n");
  IdentityPass();
  host.Answer(Reply::No);
  OnFileSave(host, files);
  EXPECT_FALSE(files.saved);
  EXPECT_EQ(ReadFileBytes(files.source_path), "old\n");
}

TEST_F(FileSave, SaveAsWritesTheChosenFileAndKeepsTheSource) {
  Open("s.txt", "old\r\n");
  IdentityPass();
  const std::string other = dir.Write("other.txt", "to be overwritten");
  host.calls.clear();
  host.ChooseFile(FileChoice{other, "other.txt"}).Answer(Reply::Replace);
  OnFileSaveAs(host, files);
  EXPECT_EQ(ReadFileBytes(other), "old\r\n");
  EXPECT_EQ(ReadFileBytes(files.source_path), "old\r\n");
  EXPECT_EQ(files.source_path, dir.File("s.txt"));
  EXPECT_EQ(host.caption, "KUVANE for Win 3.1  変換ファイル:other.txt");
  EXPECT_TRUE(files.saved);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"save-dialog", "message", "wait+", "wait-", "caption"}));

  host.ChooseFile(std::nullopt);
  files.saved = false;
  OnFileSaveAs(host, files);
  EXPECT_FALSE(files.saved);
}

TEST_F(FileSave, FailedSaveLeavesTheTargetAndTheFlag) {
  std::string big;
  while (big.size() < 3 * kStreamBuffer) big += "a line of the source\r\n";
  Open("s.txt", big);
  IdentityPass();
  {
    // The device fills up while the copy is written.
    FileSizeLimit full(kStreamBuffer);
    host.Answer(Reply::Yes);
    EXPECT_FALSE(RunCommand(host, [&] { OnFileSave(host, files); }));
  }
  EXPECT_EQ(ReadFileBytes(files.source_path), big);
  EXPECT_FALSE(files.saved);
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"___WORK1.TMP", "___WORK2.TMP", "s.txt"}));

  // Save As into a directory that is not there.
  host.ChooseFile(FileChoice{dir.File("gone/x.txt"), "x.txt"});
  EXPECT_FALSE(RunCommand(host, [&] { OnFileSaveAs(host, files); }));
  EXPECT_FALSE(files.saved);
  EXPECT_EQ(host.messages.back().text, texts::kCommandFailed);
  EXPECT_EQ(host.wait_depth, 0);
}

// Save writes over the source only while it is the file Open read; whatever another program
// did to it since stays as that program left it, and the failure is reported.
TEST_F(FileSave, RefusesASourceChangedSinceOpen) {
  struct Case {
    const char* name;
    void (*change)(const std::string& source);
  };
  const Case cases[] = {
      {"appended to",
       [](const std::string& source) {
         WriteFileBytes(source, ReadFileBytes(source) + "appended\r\n");
       }},
      {"truncated", [](const std::string& source) { fs::resize_file(source, 2); }},
      {"rewritten, same size",
       [](const std::string& source) {
         WriteFileBytes(source, "OLD\r\n");
         const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 100, 0}};
         ::utimensat(AT_FDCWD, source.c_str(), later, 0);
       }},
      {"replaced",
       [](const std::string& source) {
         WriteFileBytes(source + ".new", "old\r\n");  // the same bytes, another file
         fs::rename(source + ".new", source);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files = {};
    host = {};
    Open("s.txt", "old\r\n");
    IdentityPass();
    c.change(files.source_path);
    const std::string theirs = ReadFileBytes(files.source_path);
    host.Answer(Reply::Yes);
    EXPECT_FALSE(RunCommand(host, [&] { OnFileSave(host, files); }));
    EXPECT_EQ(host.messages.back().text, texts::kCommandFailed);
    EXPECT_EQ(ReadFileBytes(files.source_path), theirs);
    EXPECT_FALSE(files.saved);
    EXPECT_EQ(host.wait_depth, 0);
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"___WORK1.TMP", "___WORK2.TMP", "s.txt"}));
  }
}

// Doubles each line, so that the result of a pass differs from its input.
class DoubleLines final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) override {
    out.Write(chunk);
    out.Write(chunk);
  }
};

// Anyone who can write the directory may put another file at a work file's name between two
// commands: a pass, Save and shut-down go on with the window's own file and never read, write
// or remove the one put there.
TEST_F(FileSave, WorkFileNamesReplacedAfterCreationAreNeverReached) {
  struct Case {
    const char* name;
    void (*replace)(const std::string& work, const std::string& other);
    const char* put_there;  // what the name leads to after it
  };
  const Case cases[] = {
      {"a symbolic link",
       [](const std::string& work, const std::string& other) {
         fs::remove(work);
         fs::create_symlink(other, work);
       },
       "secret\r\n"},
      {"a hard link",
       [](const std::string& work, const std::string& other) {
         fs::remove(work);
         fs::create_hard_link(other, work);
       },
       "secret\r\n"},
      {"a file renamed over it",
       [](const std::string& work, const std::string&) {
         WriteFileBytes(work + ".new", "theirs\r\n");
         fs::rename(work + ".new", work);
       },
       "theirs\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files = {};
    host = {};
    const std::string secret = dir.Write("secret", "secret\r\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    Open("s.txt", "one\r\n");
    // Between Open and a pass: the pass reads what Open wrote.
    const std::string first = files.current_work;
    c.replace(first, secret);
    DoubleLines twice;
    ASSERT_TRUE(RunCommand(
        host, [&] { testing::RunPassOnOneWorker(host, files, twice, Recount::ChunksWritten); }));
    ASSERT_EQ(Current(), "one\r\none\r\n");
    // Between the pass and Save: Save writes the pass's result.
    const std::string second = files.current_work;
    c.replace(second, secret);
    host.Answer(Reply::Yes);
    EXPECT_TRUE(RunCommand(host, [&] { OnFileSave(host, files); }));
    EXPECT_EQ(ReadFileBytes(files.source_path), "one\r\none\r\n");
    EXPECT_TRUE(files.saved);
    // Shut-down takes away only its own names, and says that one is not its file any more.
    RemoveWorkFiles(host, files);
    EXPECT_EQ(host.messages.back().text, "アプリケーション内部エラー。");
    EXPECT_EQ(ReadFileBytes(first), c.put_there);
    EXPECT_EQ(ReadFileBytes(second), c.put_there);
    EXPECT_EQ(ReadFileBytes(secret), "secret\r\n");
    files = {};
    fs::remove(first);
    fs::remove(second);
    fs::remove(secret);
  }
}

// What Save itself wrote, and what Save As wrote onto the source, is the file a later Save
// expects; a file that a link names is compared, not the link.
TEST_F(FileSave, RepeatsAfterItsOwnWritesAndThroughALink) {
  Open("s.txt", "old\r\n");
  IdentityPass();
  host.Answer(Reply::Yes).Answer(Reply::Yes);
  OnFileSave(host, files);
  OnFileSave(host, files);
  host.ChooseFile(FileChoice{files.source_path, "s.txt"}).Answer(Reply::Replace);
  OnFileSaveAs(host, files);
  host.Answer(Reply::Yes);
  EXPECT_TRUE(RunCommand(host, [&] { OnFileSave(host, files); }));

  files = {};
  fs::create_symlink(dir.File("s.txt"), dir.File("link.txt"));
  host.ChooseFile(FileChoice{dir.File("link.txt"), "link.txt"});
  OnFileOpen(host, files);
  IdentityPass();
  host.Answer(Reply::Yes);
  EXPECT_TRUE(RunCommand(host, [&] { OnFileSave(host, files); }));
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  WriteFileBytes(dir.File("s.txt"), "changed behind the link\r\n");
  host.Answer(Reply::Yes);
  EXPECT_FALSE(RunCommand(host, [&] { OnFileSave(host, files); }));
  EXPECT_EQ(ReadFileBytes(dir.File("s.txt")), "changed behind the link\r\n");
}

// Puts a star before every line, so that each pass leaves bytes of its own.
class StarLines final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) override {
    out.Write("*");
    out.Write(chunk);
  }
};

using SaveAs = WorkFixture;

TEST_F(SaveAs, AsksBeforeReplacingAFileAndKeepsItUnlessTold) {
  struct Case {
    const char* name;
    Reply reply;
    const char* left;  // precious.txt afterwards
    bool saved;
  };
  for (const Case& c : {Case{"cancelled", Reply::Cancel, "precious\r\n", false},
                        Case{"replaced", Reply::Replace, "old\r\n", true}}) {
    SCOPED_TRACE(c.name);
    files = {};
    host = {};
    Open("s.txt", "old\r\n");
    IdentityPass();
    const std::string precious = dir.Write("precious.txt", "precious\r\n");
    host.ChooseFile(FileChoice{precious, "precious.txt"}).Answer(c.reply);
    OnFileSaveAs(host, files);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "precious.txt は既にあります。置き換えますか？");
    EXPECT_EQ(host.messages[0].caption, "名前を付けて保存");
    EXPECT_EQ(host.messages[0].buttons, Buttons::ReplaceCancel);
    EXPECT_EQ(ReadFileBytes(precious), c.left);
    EXPECT_EQ(files.saved, c.saved);
    EXPECT_EQ(host.caption, std::string("KUVANE for Win 3.1  変換ファイル:") +
                                (c.saved ? "precious.txt" : "s.txt"));
  }
  // A link in the way is asked about too, and a dangling one as well.
  fs::create_symlink(dir.File("nowhere.txt"), dir.File("dangling.txt"));
  host = {};
  host.ChooseFile(FileChoice{dir.File("dangling.txt"), "dangling.txt"}).Answer(Reply::Cancel);
  OnFileSaveAs(host, files);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(fs::is_symlink(dir.File("dangling.txt")));
  // A new name brings no question.
  host = {};
  host.ChooseFile(FileChoice{dir.File("new.txt"), "new.txt"});
  OnFileSaveAs(host, files);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(ReadFileBytes(dir.File("new.txt")), "old\r\n");
}

// Save writes the file Save As wrote last, checked as Save checks the source; the source view
// keeps the file Open read, and the next Open makes its file the one Save writes.
TEST_F(SaveAs, ThenSaveWritesTheFileSaveAsWrote) {
  Open("a.txt", "one\r\n");
  StarLines star;
  testing::RunPassOnOneWorker(host, files, star, Recount::None);
  const std::string b = dir.File("b.txt");
  host.ChooseFile(FileChoice{b, "b.txt"});
  OnFileSaveAs(host, files);
  EXPECT_EQ(host.caption, "KUVANE for Win 3.1  変換ファイル:b.txt");
  testing::RunPassOnOneWorker(host, files, star, Recount::None);
  host.messages.clear();
  host.Answer(Reply::Yes);
  EXPECT_TRUE(RunCommand(host, [&] { OnFileSave(host, files); }));
  EXPECT_EQ(host.messages[0].text, "変換されたファイルを上書き保存します:\n" + b);
  EXPECT_EQ(ReadFileBytes(b), "**one\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "one\r\n");
  EXPECT_EQ(files.source_path, dir.File("a.txt"));
  EXPECT_EQ(host.caption, "KUVANE for Win 3.1  変換ファイル:b.txt");
  // Saved again after a pass: Save's own write is what it expects.
  testing::RunPassOnOneWorker(host, files, star, Recount::None);
  EXPECT_TRUE(SaveOverSource(host, files));
  EXPECT_EQ(ReadFileBytes(b), "***one\r\n");

  // A change to the source no longer matters; one to b.txt stops Save.
  WriteFileBytes(dir.File("a.txt"), "theirs\r\n");
  testing::RunPassOnOneWorker(host, files, star, Recount::None);
  host.Answer(Reply::Yes);
  EXPECT_TRUE(RunCommand(host, [&] { OnFileSave(host, files); }));
  EXPECT_EQ(ReadFileBytes(b), "****one\r\n");
  WriteFileBytes(b, "changed by another program\r\n");
  host.Answer(Reply::Yes);
  EXPECT_FALSE(RunCommand(host, [&] { OnFileSave(host, files); }));
  EXPECT_EQ(ReadFileBytes(b), "changed by another program\r\n");
  EXPECT_EQ(ReadFileBytes(dir.File("a.txt")), "theirs\r\n");

  host.Answer(Reply::Yes);  // the work of a.txt given up
  host.ChooseFile(FileChoice{dir.File("c.txt"), "c.txt"});
  dir.Write("c.txt", "see\r\n");
  OnFileOpen(host, files);
  IdentityPass();
  host.messages.clear();
  host.Answer(Reply::Yes);
  EXPECT_TRUE(RunCommand(host, [&] { OnFileSave(host, files); }));
  EXPECT_EQ(host.messages[0].text, "変換されたファイルを上書き保存します:\n" + dir.File("c.txt"));
  EXPECT_EQ(ReadFileBytes(b), "changed by another program\r\n");
}

TEST_F(SaveAs, RefusesTheNamesOfWorkFiles) {
  Open("s.txt", "old\r\n");
  IdentityPass();
  for (const char* name : {"___WORK1.TMP", "___WORK2.TMP", "___WORK3.TMP", "___WORK12.TMP"}) {
    SCOPED_TRACE(name);
    const bool exists = fs::exists(dir.File(name));
    const std::string before = exists ? ReadFileBytes(dir.File(name)) : "";
    host.messages.clear();
    host.ChooseFile(FileChoice{dir.File(name), name});
    OnFileSaveAs(host, files);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text,
              std::string(name) + " は作業ファイルの名前です。別の名前で保存してください。");
    EXPECT_EQ(host.messages[0].buttons, Buttons::Ok);
    EXPECT_EQ(host.messages[0].icon, Icon::Exclamation);
    EXPECT_EQ(fs::exists(dir.File(name)), exists);
    if (exists) {
      EXPECT_EQ(ReadFileBytes(dir.File(name)), before);
    }
    EXPECT_FALSE(files.saved);
  }
  // Names that only look like them are saved under.
  for (const char* name : {"___WORK.TMP", "___WORK3.TMP.txt", "__WORK3.TMP", "___WORK3x.TMP"}) {
    SCOPED_TRACE(name);
    host.messages.clear();
    host.ChooseFile(FileChoice{dir.File(name), name});
    OnFileSaveAs(host, files);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ReadFileBytes(dir.File(name)), "old\r\n");
  }
}

using ShutDown = WorkFixture;

TEST_F(ShutDown, RemovesEveryWorkFileTheWindowMade) {
  struct Case {
    const char* name;
    int passes;
    bool discard;  // Open's question answered Yes and the file dialog cancelled
  };
  const Case cases[] = {
      {"after open", 0, false},
      {"after a pass", 1, false},
      {"after two passes", 2, false},
      {"after discarding", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files = {};
    host = {};
    Open("s.txt", "x\r\n");
    for (int i = 0; i < c.passes; ++i) IdentityPass();
    if (c.discard) {
      host.Answer(Reply::Yes).ChooseFile(std::nullopt);
      OnFileOpen(host, files);
    }
    host.messages.clear();
    RemoveWorkFiles(host, files);
    EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"s.txt"});
    EXPECT_TRUE(host.messages.empty());
  }
}

TEST_F(ShutDown, NothingOpenedNothingRemoved) {
  dir.Write("___WORK1.TMP", "someone else's");
  RemoveWorkFiles(host, files);
  EXPECT_TRUE(fs::exists(dir.File("___WORK1.TMP")));
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ShutDown, GoneFileIsNoErrorOtherFailuresAreReported) {
  Open("s.txt", "x\r\n");
  IdentityPass();
  fs::remove(files.other_work);
  RemoveWorkFiles(host, files);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(fs::exists(files.current_work));

  // A directory at the work file's name cannot be unlinked, even by root.
  files = {};
  Open("t.txt", "x\r\n");
  IdentityPass();
  fs::remove(files.current_work);
  fs::create_directory(files.current_work);
  WriteFileBytes(files.current_work + "/inside", "x");
  RemoveWorkFiles(host, files);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "アプリケーション内部エラー。");
  EXPECT_EQ(host.messages[0].icon, Icon::Stop);
  EXPECT_FALSE(fs::exists(files.other_work));  // the other one was removed all the same
}

}  // namespace
}  // namespace kuvane
