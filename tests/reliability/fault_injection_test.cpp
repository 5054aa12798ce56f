// Faults on real files: a full file system (a small one of the test's own, /dev/full, and a
// file-size limit for a write that fails at a chosen byte), a missing directory, a directory that
// is a file, a source removed or replaced after Open, work files removed or made undeletable
// before shut-down, and damaged profiles. After each, the failure is reported as the program
// reports it, and the source file, the previous result and the profile are as they were.
//
// These tests run as root in CI, where permission bits stop nothing: every fault here is one
// that holds for root too.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/failure.h"
#include "work_space.h"
#include "write_limit.h"

namespace kuvane::testing {
namespace {

namespace fs = std::filesystem;

// A tmpfs of `bytes` mounted on a directory of the test's own, unmounted at the end.
class SmallFileSystem {
 public:
  SmallFileSystem(const fs::path& at, std::size_t bytes) : at_(at) {
    fs::create_directories(at_);
    const std::string options = "size=" + std::to_string(bytes);
    mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    error_ = errno;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const char* error() const { return std::strerror(error_); }
  std::string path() const { return at_.string(); }

 private:
  fs::path at_;
  bool mounted_ = false;
  int error_ = 0;
};

// Fills the file system at `dir` until no byte more fits.
void FillUp(const std::string& dir) {
  FILE* f = std::fopen((dir + "/filler").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::string block(4096, 'f');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
  }
  std::fclose(f);
  FILE* g = std::fopen((dir + "/filler2").c_str(), "wb");
  if (g != nullptr) {
    while (std::fputc('f', g) != EOF && std::fflush(g) == 0) {
    }
    std::fclose(g);
  }
}

struct Snapshot {
  WorkFileSet files;
  std::string source;
  std::string current;  // the previous result, in the work file that holds it
};

Snapshot Take(const WorkSpace& w) {
  return {w.files, ReadFileBytes(w.files.source_path), ReadFileBytes(w.files.current_work)};
}

// After a failed pass: reported, the wait cursor gone, the flags as they were, and the previous
// result and the source untouched.
void ExpectFailedPassLeftEverything(const WorkSpace& w, const Snapshot& before) {
  EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
  EXPECT_EQ(w.host.wait_depth, 0);
  EXPECT_EQ(w.files.converted, before.files.converted);
  EXPECT_EQ(w.files.saved, before.files.saved);
  EXPECT_EQ(ReadFileBytes(w.files.source_path), before.source);
  EXPECT_EQ(ReadFileBytes(before.files.current_work), before.current);
}

class FaultTest : public ::testing::Test {
 protected:
  TempDir temp;
  PrivateProfile profile{temp.path() / "profile" / "KUVANE.INI"};
};

// --- a write that fails at a chosen byte, for every pass, Open and Save ---

TEST_F(FaultTest, EveryPassThatCannotWriteFailsAndLeavesThePreviousResult) {
  for (const PassCommand& command : AllPassCommands()) {
    SCOPED_TRACE(command.name);
    TempDir dir;
    WorkSpace w(dir.path().string());
    dir.Write("src.txt", TypicalSource(3000));
    ASSERT_TRUE(w.Open("src.txt"));
    command.run(w, profile);  // a first pass, so a previous result exists and Save is enabled
    ASSERT_TRUE(w.files.converted);
    const Snapshot before = Take(w);
    bool ok = true;
    {
      WriteLimit limit(70 * 1024);  // past the first buffer, before the end of the result
      ok = RunCommand(w.host, [&] { command.run(w, profile); });
    }
    EXPECT_FALSE(ok);
    ExpectFailedPassLeftEverything(w, before);
  }
}

// A failed pass must leave the program on its last complete result: the next pass and Save read
// the work file that holds it, never the one the failed pass left half written.
TEST_F(FaultTest, SaveAfterAFailedPassNeverWritesAPartialResult) {
  for (const PassCommand& command : AllPassCommands()) {
    SCOPED_TRACE(command.name);
    TempDir dir;
    WorkSpace w(dir.path().string());
    dir.Write("src.txt", TypicalSource(3000) + "Upper Case\r\n");  // something for every pass
    ASSERT_TRUE(w.Open("src.txt"));
    command.run(w, profile);
    const Snapshot before = Take(w);
    // The first result differs from the source, so that Save writing the one in place of the
    // other shows.
    ASSERT_TRUE(before.current != before.source);
    {
      WriteLimit limit(70 * 1024);
      EXPECT_FALSE(RunCommand(w.host, [&] { command.run(w, profile); }));
    }
    // Save is still enabled: what it writes is the last complete result, whole.
    ASSERT_TRUE(w.files.converted);
    ASSERT_TRUE(w.Save());
    const std::string saved = ReadFileBytes(w.files.source_path);
    EXPECT_EQ(saved.size(), before.current.size());
    EXPECT_TRUE(saved == before.current) << "the source does not hold the last complete result";
  }
}

TEST_F(FaultTest, OpenThatCannotWriteItsCopyIsReportedAndLeavesTheSource) {
  TempDir dir;
  WorkSpace w(dir.path().string());
  const std::string source = TypicalSource(3000);
  dir.Write("src.txt", source);
  bool ok = true;
  {
    WriteLimit limit(10 * 1024);
    ok = w.Open("src.txt");
  }
  EXPECT_FALSE(ok);
  EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
  EXPECT_EQ(w.host.wait_depth, 0);
  EXPECT_EQ(dir.Read("src.txt"), source);
}

// An Open that fails half-way leaves no partial work file and the file loaded before it loaded
// as it was: a pass and Save then work on that file's result, whole.
TEST_F(FaultTest, FailedOpenKeepsThePreviousFileAndLeavesNoPartialCopy) {
  const std::string first = TypicalSource(300) + "Upper Case\r\n";
  const std::string second = TypicalSource(3000);
  const auto check = [&](WorkSpace& w, const std::function<bool()>& failing_open) {
    ASSERT_TRUE(w.Open("first.txt"));
    AllPassCommands()[2].run(w, profile);  // case: to lower case
    ASSERT_TRUE(w.Save());                 // so that the next Open asks nothing
    const Snapshot before = Take(w);
    EXPECT_FALSE(failing_open());
    EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
    EXPECT_EQ(w.host.wait_depth, 0);
    EXPECT_EQ(w.files.source_path, before.files.source_path);
    EXPECT_EQ(w.files.current_work, before.files.current_work);
    EXPECT_EQ(w.files.source_lines, before.files.source_lines);
    EXPECT_TRUE(w.files.converted);
    for (const auto& entry : fs::directory_iterator(w.dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "first.txt" || name == "second.txt" || name == "filler" ||
                  name == "filler2" || name == kWorkFile1 || name == kWorkFile2)
          << name << " left behind";
    }
    EXPECT_EQ(ReadFileBytes(w.files.current_work), before.current);
    fs::remove(w.Path("first.txt"));  // so that Save writes it anew, whole
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(ReadFileBytes(w.Path("first.txt")), before.current);
    EXPECT_EQ(ReadFileBytes(w.Path("second.txt")), second);
  };
  {
    SCOPED_TRACE("a write limit");
    TempDir dir;
    WorkSpace w(dir.path().string());
    dir.Write("first.txt", first);
    dir.Write("second.txt", second);
    check(w, [&] {
      WriteLimit limit(128 * 1024);
      return w.Open("second.txt");
    });
  }
  {
    SCOPED_TRACE("a nearly full file system");
    SmallFileSystem small(temp.path() / "nearly-full", 1024 * 1024);
    if (!small.mounted()) GTEST_SKIP() << "cannot mount a file system here: " << small.error();
    WorkSpace w(small.path());
    WriteFileBytes(w.Path("first.txt"), first);
    WriteFileBytes(w.Path("second.txt"), second);
    check(w, [&] {
      // Room for a part of the second file's copy only.
      WriteFileBytes(w.Path("filler"),
                     std::string(1024 * 1024 - 2 * first.size() - second.size() - 128 * 1024, 'f'));
      const bool opened = w.Open("second.txt");
      fs::remove(w.Path("filler"));
      return opened;
    });
  }
}

TEST_F(FaultTest, SaveThatCannotWriteLeavesTheSourceAndIsNotCountedAsSaved) {
  TempDir dir;
  WorkSpace w(dir.path().string());
  const std::string source = TypicalSource(3000);
  dir.Write("src.txt", source);
  ASSERT_TRUE(w.Open("src.txt"));
  AllPassCommands()[0].run(w, profile);
  bool ok = true;
  {
    WriteLimit limit(50 * 1024);
    ok = w.Save();
  }
  EXPECT_FALSE(ok);
  EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
  EXPECT_FALSE(w.files.saved);
  EXPECT_EQ(dir.Read("src.txt"), source);
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "src.txt" || name == kWorkFile1 || name == kWorkFile2) << name;
  }
}

// --- a full file system of the test's own ---

TEST_F(FaultTest, FullFileSystemFailsEachCommandAndLosesNothing) {
  // Room for the source, its copy and a result of about their size, not for a widened one.
  const std::string source = TypicalSource(1500);  // about 120 KB
  SmallFileSystem small(temp.path() / "small", source.size() * 16 / 5);
  if (!small.mounted()) GTEST_SKIP() << "cannot mount a file system here: " << small.error();
  WorkSpace w(small.path());
  WriteFileBytes(w.Path("src.txt"), source);
  ASSERT_TRUE(w.Open("src.txt"));
  const std::string copy = ReadFileBytes(w.files.current_work);

  // The widened result does not fit beside the source and its copy.
  std::vector<PassCommand> commands = AllPassCommands();
  EXPECT_FALSE(RunCommand(w.host, [&] { commands[0].run(w, profile); }));
  EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
  EXPECT_FALSE(w.files.converted);
  EXPECT_EQ(ReadFileBytes(w.Path("src.txt")), source);
  EXPECT_EQ(ReadFileBytes(w.Path(kWorkFile1)), copy);

  // Opened afresh once the first window has let its work files go, there is room for one pass
  // that shrinks the file; then the disk fills up and Save has no room for its whole copy.
  EXPECT_FALSE(fs::exists(w.Path(kWorkFile2))) << "the failed pass left its partial result";
  RemoveWorkFiles(w.host, w.files);
  w.files = {};
  WorkSpace again(small.path());
  ASSERT_TRUE(again.Open("src.txt"));
  ASSERT_TRUE(RunCommand(again.host, [&] { commands[8].run(again, profile); }));  // blank lines
  const std::string result = ReadFileBytes(again.files.current_work);
  FillUp(small.path());
  EXPECT_FALSE(again.Save());
  EXPECT_TRUE(again.LastMessageIs(texts::kCommandFailed));
  EXPECT_FALSE(again.files.saved);
  EXPECT_EQ(ReadFileBytes(again.Path("src.txt")), source);
  EXPECT_EQ(ReadFileBytes(again.files.current_work), result);

  // A profile on the full file system: the write fails and the stored profile stays.
  PrivateProfile full_profile(w.Path("KUVANE.INI"));
  fs::remove(w.Path("filler"));
  fs::remove(w.Path("filler2"));
  WriteFileBytes(w.Path("KUVANE.INI"), "[TAB]\r\nTAB\x8C\x85\x90\x94=8\r\n");
  ASSERT_EQ(ReadFileBytes(w.Path("KUVANE.INI")), "[TAB]\r\nTAB\x8C\x85\x90\x94=8\r\n");
  FillUp(small.path());
  EXPECT_THROW(full_profile.WriteString("TAB", "TAB\x8C\x85\x90\x94", "2"), FileError);
  EXPECT_EQ(ReadFileBytes(w.Path("KUVANE.INI")), "[TAB]\r\nTAB\x8C\x85\x90\x94=8\r\n");
  EXPECT_EQ(full_profile.GetInt("TAB", "TAB\x8C\x85\x90\x94", 0), 8);
}

TEST_F(FaultTest, SaveAsOntoDevFullFailsAtOnceAndIsNotCountedAsSaved) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  WorkSpace w(dir.path().string());
  dir.Write("src.txt", "abc\r\n");
  ASSERT_TRUE(w.Open("src.txt"));
  AllPassCommands()[0].run(w, profile);
  EXPECT_FALSE(w.SaveAs("/dev/full", "full"));
  EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
  EXPECT_FALSE(w.files.saved);
  struct stat info {};
  ASSERT_EQ(::stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device must not be replaced by a file";
}

// --- directories that are gone or are no directories ---

TEST_F(FaultTest, PassAfterTheDirectoryIsGoneFailsAndKeepsTheFlags) {
  const fs::path dir = temp.path() / "work";
  fs::create_directories(dir);
  WorkSpace w(dir.string());
  WriteFileBytes(w.Path("src.txt"), TypicalSource(20));
  ASSERT_TRUE(w.Open("src.txt"));
  fs::remove_all(dir);
  for (const PassCommand& command : AllPassCommands()) {
    SCOPED_TRACE(command.name);
    const WorkFileSet before = w.files;
    EXPECT_FALSE(RunCommand(w.host, [&] { command.run(w, profile); }));
    EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
    EXPECT_EQ(w.host.wait_depth, 0);
    EXPECT_FALSE(w.files.converted);
    EXPECT_EQ(w.files.source_lines, before.source_lines);
  }
  EXPECT_FALSE(fs::exists(dir)) << "a failed pass must not create the directory again";
}

TEST_F(FaultTest, SaveAsIntoAMissingOrFakeDirectoryFails) {
  TempDir dir;
  WorkSpace w(dir.path().string());
  dir.Write("src.txt", "abc\r\n");
  dir.Write("plain-file", "not a directory");
  ASSERT_TRUE(w.Open("src.txt"));
  AllPassCommands()[0].run(w, profile);
  for (const std::string& target : {dir.File("missing/out.txt"), dir.File("plain-file/out.txt")}) {
    SCOPED_TRACE(target);
    EXPECT_FALSE(w.SaveAs(target, "out.txt"));
    EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
    EXPECT_FALSE(w.files.saved);
  }
  EXPECT_EQ(dir.Read("plain-file"), "not a directory");
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST_F(FaultTest, OpenOfAFileThatIsGoneOrADirectoryFailsBeforeAnyWorkFile) {
  TempDir dir;
  fs::create_directories(dir.path() / "sub");
  for (const char* name : {"gone.txt", "sub"}) {
    SCOPED_TRACE(name);
    WorkSpace w(dir.path().string());
    EXPECT_FALSE(w.Open(name));
    EXPECT_TRUE(w.LastMessageIs(texts::kCommandFailed));
    EXPECT_EQ(w.host.wait_depth, 0);
  }
}

// --- the source changes under the program ---

TEST_F(FaultTest, SourceRemovedOrReplacedAfterOpenLeavesTheWorkCopyInCharge) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replaced" : "removed");
    TempDir dir;
    WorkSpace w(dir.path().string());
    dir.Write("src.txt", "abc\r\n");
    ASSERT_TRUE(w.Open("src.txt"));
    if (replace) {
      dir.Write("other.txt", "someone else's file\r\n");
      fs::rename(dir.path() / "other.txt", dir.path() / "src.txt");
    } else {
      fs::remove(dir.path() / "src.txt");
    }
    AllPassCommands()[2].run(w, profile);  // case: to lower case
    // The pass works on the copy taken at Open, never on what now stands at the source's name.
    EXPECT_EQ(ReadFileBytes(w.files.current_work), "abc\r\n");
    // A source that is gone is written anew; one that another program put in its place stays.
    EXPECT_EQ(w.Save(), !replace);
    EXPECT_EQ(dir.Read("src.txt"), replace ? "someone else's file\r\n" : "abc\r\n");
  }
}

// --- shut-down ---

TEST_F(FaultTest, WorkFilesRemovedByHandAreNoErrorAtShutDown) {
  TempDir dir;
  WorkSpace w(dir.path().string());
  dir.Write("src.txt", "abc\r\n");
  ASSERT_TRUE(w.Open("src.txt"));
  AllPassCommands()[0].run(w, profile);
  fs::remove(dir.path() / kWorkFile1);
  fs::remove(dir.path() / kWorkFile2);
  const std::size_t shown = w.host.messages.size();
  RemoveWorkFiles(w.host, w.files);
  EXPECT_EQ(w.host.messages.size(), shown);
  EXPECT_EQ(dir.Read("src.txt"), "abc\r\n");
}

TEST_F(FaultTest, WorkFileThatCannotBeRemovedIsAnInternalErrorAndTheOtherStillGoes) {
  TempDir dir;
  WorkSpace w(dir.path().string());
  dir.Write("src.txt", "abc\r\n");
  ASSERT_TRUE(w.Open("src.txt"));
  AllPassCommands()[0].run(w, profile);
  // A directory standing at the work file's name cannot be unlinked, by root either.
  const std::string current = w.files.current_work;
  fs::remove(current);
  fs::create_directories(fs::path(current) / "inside");
  RemoveWorkFiles(w.host, w.files);
  EXPECT_TRUE(w.LastMessageIs(texts::kInternalError));
  EXPECT_FALSE(fs::exists(w.files.other_work));
  EXPECT_EQ(dir.Read("src.txt"), "abc\r\n");
}

// --- damaged profiles ---

TEST_F(FaultTest, DamagedProfilesLoadAndAreRewrittenWithoutLosingWhatTheyHold) {
  const std::string tab = "TAB\x8C\x85\x90\x94";
  struct Case {
    const char* name;
    std::string bytes;
    std::int16_t tab_width;  // what loading finds
  };
  const Case cases[] = {
      {"empty", "", 4},
      {"truncated", "[TAB]\r\n" + tab + "=6\r\n[ALPHA]\r\nUP_L", 6},
      {"truncated in a value", "[TAB]\r\n" + tab + "=1", 1},
      {"binary", std::string("\x00\xff\x1a[\x81]\r\x00=\n", 10) + "\xfe\xfe\xfe", 4},
      {"duplicate sections", "[TAB]\r\n" + tab + "=8\r\n[tab]\r\n" + tab + "=2\r\n", 8},
      {"value not a number", "[TAB]\r\n" + tab + "=eight\r\n", 4},
      {"value out of range", "[TAB]\r\n" + tab + "=99999\r\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.Write("KUVANE.INI", c.bytes);
    PrivateProfile p(path);
    ConversionSettings settings;
    LoadSettings(p, settings);
    EXPECT_EQ(settings.TabWidth, c.tab_width);
    EXPECT_EQ(ReadFileBytes(path), c.bytes) << "reading must not change the file";

    settings.CaseMode = 1;
    SaveSettings(p, settings, WindowRect{});
    ConversionSettings again;
    LoadSettings(p, again);
    EXPECT_EQ(again.CaseMode, 1);
    EXPECT_EQ(again.TabWidth, c.tab_width);
    // Whatever the file held that the program does not write stays in it.
    const std::string rewritten = ReadFileBytes(path);
    if (std::string(c.name) == "duplicate sections") {
      EXPECT_NE(rewritten.find("[tab]\r\n" + tab + "=2\r\n"), std::string::npos);
    }
    if (std::string(c.name) == "binary") {
      EXPECT_NE(rewritten.find(std::string("\x00\xff\x1a[\x81]\r\x00=", 9)), std::string::npos);
    }
  }
}

TEST_F(FaultTest, ProfileThatIsADirectoryGivesDefaultsAndAFailedWriteKeepsIt) {
  TempDir dir;
  fs::create_directories(dir.path() / "KUVANE.INI" / "x");
  PrivateProfile p(dir.path() / "KUVANE.INI");
  ConversionSettings settings;
  LoadSettings(p, settings);
  EXPECT_EQ(settings.TabWidth, 4);
  EXPECT_THROW(SaveSettings(p, settings, WindowRect{}), FileError);
  EXPECT_TRUE(fs::is_directory(dir.path() / "KUVANE.INI" / "x"));
}

}  // namespace
}  // namespace kuvane::testing
