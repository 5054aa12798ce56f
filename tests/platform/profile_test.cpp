#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "heap_peak.h"
#include "platform/failure.h"
#include "temp_dir.h"

namespace kuvane {
namespace {

using testing::HeapPeak;
using testing::ReadFileBytes;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr char kTabWidthKey[] = "TAB\x8C\x85\x90\x94";  // "TAB桁数" in Shift-JIS

std::vector<std::string> FilesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(PrivateProfileTest, WritesClassicFormatAndReadsItBack) {
  TempDir dir;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  profile.WriteInt("TAB", kTabWidthKey, 3);
  profile.WriteString("DEL_LIST", "STRING0", "~\x82\xA0 tail ");  // leading "~", trailing blank
  profile.WriteInt("WINDOW", "LEFT", -12);

  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")),
            "[TAB]\r\nTAB\x8C\x85\x90\x94=3\r\n"
            "[DEL_LIST]\r\nSTRING0=~\x82\xA0 tail \r\n"
            "[WINDOW]\r\nLEFT=-12\r\n");
  EXPECT_EQ(profile.GetInt("TAB", kTabWidthKey, 4), 3);
  EXPECT_EQ(profile.GetString("DEL_LIST", "STRING0", ""), "~\x82\xA0 tail ");
  EXPECT_EQ(profile.GetInt("WINDOW", "LEFT", 0), -12);
}

TEST(PrivateProfileTest, IntegersRoundTripAtTheLimits) {
  TempDir dir;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  for (const std::int64_t value :
       {std::int64_t{0}, std::int64_t{-1}, std::int64_t{32767},
        std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
    profile.WriteInt("S", "K", value);
    EXPECT_EQ(profile.GetInt("S", "K", 99), value);
  }
  EXPECT_EQ(PrivateProfile::FormatInt(std::numeric_limits<std::int64_t>::min()),
            "-9223372036854775808");
  EXPECT_EQ(PrivateProfile::FormatInt(-5), "-5");
  EXPECT_EQ(PrivateProfile::FormatInt(620), "620");
}

TEST(PrivateProfileTest, MissingFileSectionOrKeyGivesTheDefaultAndCreatesNothing) {
  TempDir dir;
  PrivateProfile missing(dir.File("sub/KUVANE.INI"));
  EXPECT_EQ(missing.GetInt("TAB", kTabWidthKey, 4), 4);
  EXPECT_EQ(missing.GetString("DEL_LIST", "STRING0", "dflt"), "dflt");
  EXPECT_TRUE(FilesIn(dir.path()).empty());

  PrivateProfile present(dir.Write("KUVANE.INI", "[TAB]\r\nOTHER=1\r\n"));
  EXPECT_EQ(present.GetInt("TAB", kTabWidthKey, 4), 4);
  EXPECT_EQ(present.GetInt("NOPE", "OTHER", 7), 7);
}

TEST(PrivateProfileTest, FirstWriteCreatesTheMissingDirectoriesAndAPrivateFile) {
  TempDir dir;
  PrivateProfile profile(dir.File("a/b/kuvane/KUVANE.INI"));
  const mode_t saved_mask = umask(022);
  profile.WriteInt("TAB", kTabWidthKey, 8);
  umask(saved_mask);
  EXPECT_EQ(ReadFileBytes(dir.File("a/b/kuvane/KUVANE.INI")), "[TAB]\r\nTAB\x8C\x85\x90\x94=8\r\n");
  // It may hold the cipher's key addend: nobody else's to read, whatever the umask.
  EXPECT_EQ(fs::status(dir.File("a/b/kuvane/KUVANE.INI")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(PrivateProfileTest, RewriteKeepsEverythingElseInPlace) {
  TempDir dir;
  // LF and CR LF ends, comments, blanks, text before any section, odd spacing and a line that
  // is neither a key nor a header.
  const std::string before =
      "; written by hand\n"
      "orphan=1\r\n"
      "\r\n"
      "[Recent File List]\r\n"
      "File1=C:\\DOC\\A.TXT\r\n"
      "\r\n"
      "[CHG_STR]\n"
      "  HIRAGANA = 2\n"
      "; group comment\n"
      "just text\n"
      "KATAKANA=1\n"
      "\n"
      "[Mine]\r\n"
      "x=y=z\r\n";
  PrivateProfile profile(dir.Write("KUVANE.INI", before));
  profile.Write({{"CHG_STR", "HIRAGANA", "0"},
                 {"CHG_STR", "ALPH", "1"},
                 {"WINDOW", "LEFT", "5"},
                 {"WINDOW", "TOP", "6"}});

  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")),
            "; written by hand\r\n"
            "orphan=1\r\n"
            "\r\n"
            "[Recent File List]\r\n"
            "File1=C:\\DOC\\A.TXT\r\n"
            "\r\n"
            "[CHG_STR]\r\n"
            "  HIRAGANA =0\r\n"
            "; group comment\r\n"
            "just text\r\n"
            "KATAKANA=1\r\n"
            "ALPH=1\r\n"
            "\r\n"
            "[Mine]\r\n"
            "x=y=z\r\n"
            "[WINDOW]\r\n"
            "LEFT=5\r\n"
            "TOP=6\r\n");
  EXPECT_EQ(profile.GetInt("CHG_STR", "HIRAGANA", 9), 0);
  EXPECT_EQ(profile.GetString("Mine", "x", ""), "y=z");
  EXPECT_EQ(profile.GetString("Recent File List", "File1", ""), "C:\\DOC\\A.TXT");
  // A key before the first section belongs to no section.
  EXPECT_EQ(profile.GetInt("", "orphan", 0), 0);
}

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Every line end becomes CR LF and every other byte stays, wherever a changed line or an added
// key falls: at the start, in the middle, at the very end of a file with or without a last line
// end, next to lone CRs and lines that only look like keys.
TEST(PrivateProfileTest, RewriteKeepsTheBytesAroundChangedAndAddedLines) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<PrivateProfile::Value> writes;
    std::string after;
  };
  const Case cases[] = {
      {"last line without an end, changed", "[S]\nK=1", {{"S", "K", "2"}}, "[S]\r\nK=2\r\n"},
      {"last line ends in a lone CR, changed", "[S]\r\nK=1\r", {{"S", "K", "2"}}, "[S]\r\nK=2\r\n"},
      {"a CR of its own before the end stays",
       "[S]\r\nK=1\r\r\nX\r\r\n",
       {{"S", "K", "2"}},
       "[S]\r\nK=2\r\nX\r\r\n"},
      {"added after the last key of the last section, no last line end",
       "[S]\nA=1\n; c",
       {{"S", "B", "2"}},
       "[S]\r\nA=1\r\nB=2\r\n; c\r\n"},
      {"added to a section without keys, before the next section",
       "[E]\n[S]\nA=1\n",
       {{"E", "B", "2"}, {"S", "C", "3"}},
       "[E]\r\nB=2\r\n[S]\r\nA=1\r\nC=3\r\n"},
      {"added to a header that is the last line without an end",
       "x\r\n[S]",
       {{"S", "K", "1"}},
       "x\r\n[S]\r\nK=1\r\n"},
      {"changed and added around each other, in order",
       "[S]\r\nA=1\nB=2\r\n; mid\n[T]\nC=3\r\nD=4\n",
       {{"T", "D", "40"}, {"S", "Z", "26"}, {"S", "A", "10"}, {"T", "E", "5"}, {"S", "B", "20"}},
       "[S]\r\nA=10\r\nB=20\r\nZ=26\r\n; mid\r\n[T]\r\nC=3\r\nD=40\r\nE=5\r\n"},
      {"written twice in one rewrite: the last value, one line",
       "[S]\r\nA=1\r\n",
       {{"S", "A", "2"},
        {"S", "B", "3"},
        {"S", "A", "4"},
        {"S", "b", "5"},
        {"N", "k", "6"},
        {"n", "K", "7"}},
       "[S]\r\nA=4\r\nB=5\r\n[N]\r\nk=7\r\n"},
      {"keys before any section are no section's",
       "K=1\n[S]\nK=2\n",
       {{"S", "K", "3"}},
       "K=1\r\n[S]\r\nK=3\r\n"},
      {"only the first of a key's lines is changed",
       "[S]\nK=1\nk=2\nK=3\n[s]\nK=4\n",
       {{"S", "K", "9"}, {"S", "N", "8"}},
       "[S]\r\nK=9\r\nk=2\r\nK=3\r\nN=8\r\n[s]\r\nK=4\r\n"},
      {"a changed line keeps its blanks before the value",
       "[S]\n  K \t= old value  \n",
       {{"S", "K", ""}},
       "[S]\r\n  K \t=\r\n"},
      {"empty lines and a lone LF",
       "\n\n[S]\n\nK=1\n\n",
       {{"S", "K", "2"}},
       "\r\n\r\n[S]\r\n\r\nK=2\r\n\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    PrivateProfile profile(dir.Write("KUVANE.INI", c.before));
    profile.Write(c.writes);
    EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), c.after) << c.name;
    const PrivateProfile::Snapshot stored = profile.Read();
    for (const auto& value : c.writes) {
      std::string last;  // these names are ASCII: the same name is the same upper-cased
      for (const auto& later : c.writes) {
        if (Upper(later.section) == Upper(value.section) && Upper(later.key) == Upper(value.key))
          last = later.value;
      }
      EXPECT_EQ(stored.GetString(value.section, value.key, "?"), last) << c.name;
    }
    profile.Write(c.writes);  // written again: nothing changes
    EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), c.after) << c.name;
  }
}

TEST(PrivateProfileTest, NamesIgnoreAsciiCaseButNotDoubleByteCharacters) {
  TempDir dir;
  // "\x83\x41" and "\x83\x61" are two different katakana whose trail bytes are 'A' and 'a'.
  PrivateProfile profile(dir.Write("KUVANE.INI",
                                   "[Chg_Str]\r\nhiragana=1\r\n"
                                   "[\x83\x41X]\r\nk=2\r\n"
                                   "[TAB]\r\ntab\x8C\x85\x90\x94=6\r\n"));
  struct Case {
    const char* section;
    const char* key;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"CHG_STR", "HIRAGANA", 1},
      {"chg_str", "Hiragana", 1},
      {"\x83\x41X", "K", 2},
      {"\x83\x41x", "k", 2},
      {"\x83\x61X", "k", -1},
      {"TAB", kTabWidthKey, 6},
      {"tab", "TAB\x8C\xA5\x90\x94", -1},  // a byte >= 0x80 differs: no match
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile.GetInt(c.section, c.key, -1), c.expected) << c.section << "/" << c.key;
  }

  // Writing under another spelling updates the existing line and keeps its spelling.
  profile.WriteInt("chg_STR", "HIRAGANA", 2);
  profile.WriteInt("\x83\x61X", "k", 3);  // a different section: added at the end
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")),
            "[Chg_Str]\r\nhiragana=2\r\n"
            "[\x83\x41X]\r\nk=2\r\n"
            "[TAB]\r\ntab\x8C\x85\x90\x94=6\r\n"
            "[\x83\x61X]\r\nk=3\r\n");
}

TEST(PrivateProfileTest, NamesThatDifferOnlyInTrailBytesStayApartEvenWhenTheirHashesMeet) {
  // ァイミク and ァスラヮ: the same lead bytes, other trail bytes, and the same 32-bit name
  // hash, so only comparing the trail bytes tells them apart.
  constexpr char kFirst[] = "\x83\x40\x83\x43\x83\x7E\x83\x4E";
  constexpr char kSecond[] = "\x83\x40\x83\x59\x83\x89\x83\x8E";
  TempDir dir;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  profile.WriteInt("S", kFirst, 1);
  profile.WriteInt("S", kSecond, 2);
  profile.WriteInt(kFirst, "K", 3);
  profile.WriteInt(kSecond, "K", 4);
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), std::string("[S]\r\n") + kFirst + "=1\r\n" +
                                                       kSecond + "=2\r\n[" + kFirst +
                                                       "]\r\nK=3\r\n[" + kSecond + "]\r\nK=4\r\n");
  EXPECT_EQ(profile.GetInt("S", kFirst, 0), 1);
  EXPECT_EQ(profile.GetInt("S", kSecond, 0), 2);
  EXPECT_EQ(profile.GetInt(kFirst, "K", 0), 3);
  EXPECT_EQ(profile.GetInt(kSecond, "K", 0), 4);
}

TEST(PrivateProfileTest, SectionNameMayHoldABracketAsTrailByte) {
  TempDir dir;
  // "\x83\x5D" is a katakana whose trail byte is "]".
  PrivateProfile profile(dir.File("KUVANE.INI"));
  profile.WriteInt("\x83\x5D", "K", 4);
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), "[\x83\x5D]\r\nK=4\r\n");
  EXPECT_EQ(profile.GetInt("\x83\x5D", "K", 0), 4);
}

TEST(PrivateProfileTest, IntegerTextThatIsNotADecimalNumberGivesTheDefault) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;  // nullopt: the default
  };
  const Case cases[] = {
      {"12", 12},
      {" \t12 \t", 12},
      {"+7", 7},
      {"-3", -3},
      {"007", 7},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"\x82\x50", std::nullopt},  // full-width digit one
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  TempDir dir;
  for (const Case& c : cases) {
    PrivateProfile profile(dir.Write("KUVANE.INI", std::string("[S]\r\nK=") + c.text + "\r\n"));
    EXPECT_EQ(profile.GetInt("S", "K", 4242), c.value.value_or(4242)) << '"' << c.text << '"';
  }
}

TEST(PrivateProfileTest, DuplicateSectionsAndKeysUseTheFirstForReadingAndWriting) {
  TempDir dir;
  PrivateProfile profile(dir.Write("KUVANE.INI",
                                   "[TAB]\r\nA=1\r\nA=2\r\n"
                                   "[TAB]\r\nA=3\r\nB=4\r\n"));
  EXPECT_EQ(profile.GetInt("TAB", "A", 0), 1);
  EXPECT_EQ(profile.GetInt("TAB", "B", 0), 0);  // only in the second section

  profile.Write({{"TAB", "A", "5"}, {"TAB", "B", "6"}});
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")),
            "[TAB]\r\nA=5\r\nA=2\r\nB=6\r\n"
            "[TAB]\r\nA=3\r\nB=4\r\n");
  EXPECT_EQ(profile.GetInt("TAB", "B", 0), 6);
}

TEST(PrivateProfileTest, DamagedProfilesReadAsDefaultsAndCanBeWritten) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  const std::string cases[] = {
      "",
      "[TA",
      "[TAB]\r\nTAB\x8C",          // cut inside a double-byte character
      "[TAB]\r\nTAB\x8C\x85\x90",  // cut before the "="
      "[\x81]\r\n\x81=1\r\n",      // lead bytes with nothing after them in the name
      std::string("[TAB]\0\r\nX=\0\0\r\n", 13),
      every_byte + every_byte,
      "\r\r\r\n\n\n====\r\n[]]]\r\n[\r\n]\r\n",
  };
  TempDir dir;
  for (const std::string& bytes : cases) {
    PrivateProfile profile(dir.Write("KUVANE.INI", bytes));
    EXPECT_EQ(profile.GetInt("TAB", kTabWidthKey, 4), 4);
    EXPECT_EQ(profile.GetString("WINDOW", "LEFT", "d"), "d");
    profile.WriteInt("WINDOW", "LEFT", 10);
    EXPECT_EQ(profile.GetInt("WINDOW", "LEFT", 0), 10);
  }
}

TEST(PrivateProfileTest, NulBytesInValuesSurvive) {
  TempDir dir;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  const std::string value("a\0b", 3);
  profile.WriteString("S", "K", value);
  EXPECT_EQ(profile.GetString("S", "K", ""), value);
}

TEST(PrivateProfileTest, NamesAndValuesTheFileCannotHoldAreRefusedBeforeWriting) {
  TempDir dir;
  const std::string original = "[S]\r\nK=1\r\n";
  PrivateProfile profile(dir.Write("KUVANE.INI", original));
  const PrivateProfile::Value refused[] = {
      {"S", "K", "two\r\nINJECTED=1"},
      {"S", "K", "cr\r"},
      {"S", "A=B", "1"},
      {"S", "", "1"},
      {"S", " K", "1"},
      {"S", "[X]", "1"},
      {"S", ";K", "1"},
      {"a]b", "K", "1"},
      {"S\nT", "K", "1"},
      {" S", "K", "1"},
  };
  for (const auto& value : refused) {
    // The good value first: nothing of a refused list reaches the file.
    EXPECT_THROW(profile.Write({{"S", "K", "2"}, value}), std::invalid_argument)
        << value.section << "/" << value.key << "/" << value.value;
    EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), original);
  }
}

TEST(PrivateProfileTest, WriteFailsWhenTheDirectoryIsAFile) {
  TempDir dir;
  dir.Write("kuvane", "not a directory");
  PrivateProfile profile(dir.File("kuvane/KUVANE.INI"));
  EXPECT_THROW(profile.WriteInt("TAB", kTabWidthKey, 4), FileError);
  EXPECT_EQ(dir.Read("kuvane"), "not a directory");
  EXPECT_EQ(profile.GetInt("TAB", kTabWidthKey, 4), 4);
}

TEST(PrivateProfileTest, WriteFailsWhenTheProfileCannotBeRead) {
  TempDir dir;
  fs::create_directory(dir.File("KUVANE.INI"));
  PrivateProfile profile(dir.File("KUVANE.INI"));
  EXPECT_EQ(profile.GetInt("TAB", kTabWidthKey, 4), 4);
  EXPECT_THROW(profile.WriteInt("TAB", kTabWidthKey, 6), FileError);
  EXPECT_TRUE(fs::is_directory(dir.File("KUVANE.INI")));
  EXPECT_EQ(FilesIn(dir.path()).size(), 1u);
}

// Holds the file-size limit low for one scope; the limit binds root as well.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(PrivateProfileTest, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  const std::string original = "; mine\r\n[TAB]\r\nTAB\x8C\x85\x90\x94=3\r\n";
  PrivateProfile profile(dir.Write("KUVANE.INI", original));
  {
    FileSizeLimit limit(4096);
    EXPECT_THROW(profile.WriteString("DEL_LIST", "STRING0", std::string(10000, 'x')), FileError);
  }
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), original);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"KUVANE.INI"});
  EXPECT_EQ(profile.GetInt("TAB", kTabWidthKey, 4), 3);
}

TEST(PrivateProfileTest, RewriteKeepsTheFileModeAndFollowsALink) {
  TempDir dir;
  fs::create_directory(dir.File("dotfiles"));
  const std::string real = dir.Write("dotfiles/KUVANE.INI", "[TAB]\r\n");
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  fs::create_symlink(real, dir.File("KUVANE.INI"));

  PrivateProfile profile(dir.File("KUVANE.INI"));
  profile.WriteInt("TAB", kTabWidthKey, 2);
  EXPECT_TRUE(fs::is_symlink(dir.File("KUVANE.INI")));
  EXPECT_EQ(ReadFileBytes(real), "[TAB]\r\nTAB\x8C\x85\x90\x94=2\r\n");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(PrivateProfileTest, LongListIsWrittenInOrderAndReadFromOneSnapshot) {
  TempDir dir;
  PrivateProfile profile(dir.Write("KUVANE.INI", "[DEL_LIST]\r\nCOUNT=0\r\n; end\r\n"));
  constexpr int kCount = 32767;
  std::vector<std::string> keys;
  std::vector<PrivateProfile::Value> values;
  keys.reserve(kCount);
  for (int i = 0; i < kCount; ++i) keys.push_back("STRING" + std::to_string(i));
  values.push_back({"DEL_LIST", "COUNT", PrivateProfile::FormatInt(kCount)});
  for (int i = 0; i < kCount; ++i) values.push_back({"DEL_LIST", keys[i], "e" + keys[i]});
  profile.Write(values);

  const PrivateProfile::Snapshot snapshot = profile.Read();
  profile.WriteString("DEL_LIST", "STRING0", "changed later");  // not seen by the snapshot
  EXPECT_EQ(snapshot.GetInt("del_list", "count", 0), kCount);
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(snapshot.GetString("DEL_LIST", keys[i], ""), "e" + keys[i]);
  }
  EXPECT_EQ(profile.GetString("DEL_LIST", "STRING0", ""), "changed later");

  const std::string bytes = ReadFileBytes(dir.File("KUVANE.INI"));
  const std::string head = "[DEL_LIST]\r\nCOUNT=32767\r\nSTRING0=changed later\r\nSTRING1=e";
  const std::string tail = "\r\nSTRING32766=eSTRING32766\r\n; end\r\n";
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

// Reading holds the file's bytes and a few dozen bytes for each key, however many keys there
// are; a rewrite holds no more (what it writes goes out in pieces).
TEST(PrivateProfileTest, MemoryPerKeyStaysSmall) {
  constexpr int kSections = 2000;
  constexpr int kKeys = 100;
  constexpr std::size_t kBytesPerKey = 64;
  std::string text;
  for (int s = 0; s < kSections; ++s) {
    text += "[Section" + std::to_string(s) + "]\r\n; kept as it is\r\n";
    for (int k = 0; k < kKeys; ++k) {
      text += "Key" + std::to_string(k) + "=\x82\xa0 a value of some length " +
              std::to_string(s * kKeys + k) + "\r\n";
    }
  }
  TempDir dir;
  PrivateProfile profile(dir.Write("KUVANE.INI", text));
  const std::size_t budget = text.size() + std::size_t{kSections} * kKeys * kBytesPerKey;
  {
    HeapPeak peak;
    const PrivateProfile::Snapshot stored = profile.Read();
    EXPECT_EQ(stored.GetString("section1999", "KEY99", ""),
              "\x82\xa0 a value of some length 199999");
    EXPECT_LT(peak.Growth(), budget)
        << "bytes per key: " << (peak.Growth() - text.size()) / (kSections * kKeys);
  }
  {
    HeapPeak peak;
    profile.WriteInt("Section0", "Key0", 1);
    EXPECT_LT(peak.Growth(), budget);
  }
  const std::string first_value = "\x82\xa0 a value of some length 0";
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")),
            text.replace(text.find(first_value), first_value.size(), "1"));
}

// Larger than any profile can be: refused before a byte of it is read, as unreadable.
TEST(PrivateProfileTest, ProfileTooLargeToHoldIsRefusedUnread) {
  TempDir dir;
  const std::string path = dir.Write("KUVANE.INI", "[S]\r\nK=1\r\n");
  constexpr off_t kSize = off_t{5} << 30;
  ASSERT_EQ(::truncate(path.c_str(), kSize), 0);  // the rest is a hole: nothing to store
  const PrivateProfile lenient(path);
  EXPECT_EQ(lenient.GetInt("S", "K", 7), 7);
  PrivateProfile strict(path, PrivateProfile::Unreadable::kFails);
  try {
    (void)strict.Read();
    ADD_FAILURE() << "read";
  } catch (const FileError& e) {
    EXPECT_EQ(e.error_number(), EFBIG);
  }
  EXPECT_THROW(strict.WriteInt("S", "K", 2), FileError);
  EXPECT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(kSize));
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"KUVANE.INI"});
}

TEST(PrivateProfileTest, EmptyWriteTouchesNothing) {
  TempDir dir;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  profile.Write(std::span<const PrivateProfile::Value>());
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

// Sets or removes one environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PrivateProfileTest, DefaultPathFollowsXdgConfigHome) {
  ScopedEnv home("HOME", "/home/someone");
  struct Case {
    const char* config_home;  // nullptr: unset
    const char* expected;
  };
  const Case cases[] = {
      {"/tmp/cfg", "/tmp/cfg/kuvane/KUVANE.INI"},
      {nullptr, "/home/someone/.config/kuvane/KUVANE.INI"},
      {"", "/home/someone/.config/kuvane/KUVANE.INI"},
      {"relative/cfg", "/home/someone/.config/kuvane/KUVANE.INI"},  // only absolute paths count
  };
  for (const Case& c : cases) {
    ScopedEnv config("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(PrivateProfile::DefaultPath(), fs::path(c.expected))
        << (c.config_home ? c.config_home : "(unset)");
  }
}

// Two processes rewrite the profile over and over, each adding keys to its own section: every
// key of each is there at the end, none lost to the other's rewrite of an older file (a key is
// written once, so a later write cannot mend a lost one).
TEST(PrivateProfileTest, ConcurrentWritersLoseNoUpdate) {
  TempDir dir;
  const std::string path = dir.File("KUVANE.INI");
  constexpr int kWrites = 150;
  const char* const sections[] = {"FIRST", "SECOND"};
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = ::fork();
    if (children[i] == 0) {
      PrivateProfile profile(path);
      try {
        for (int n = 1; n <= kWrites; ++n)
          profile.WriteInt(sections[i], std::string("N").append(std::to_string(n)), n);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const PrivateProfile::Snapshot stored = PrivateProfile(path).Read();
  int lost = 0;
  for (const char* section : sections)
    for (int n = 1; n <= kWrites; ++n)
      if (stored.GetInt(section, std::string("N").append(std::to_string(n)), 0) != n) ++lost;
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"KUVANE.INI"});
}

TEST(PrivateProfileTest, UnreadableProfileFailsWhenAskedToRatherThanGivingDefaults) {
  TempDir dir;
  fs::create_directory(dir.path() / "KUVANE.INI");  // there, and not readable as a file
  const PrivateProfile lenient(dir.File("KUVANE.INI"));
  EXPECT_EQ(lenient.GetInt("CIPHER", "KEY_ADDEND", 7), 7);
  const PrivateProfile strict(dir.File("KUVANE.INI"), PrivateProfile::Unreadable::kFails);
  EXPECT_THROW(strict.GetInt("CIPHER", "KEY_ADDEND", 7), FileError);
  EXPECT_THROW(strict.Read(), FileError);
  // Missing is not unreadable.
  const PrivateProfile missing(dir.File("none/KUVANE.INI"), PrivateProfile::Unreadable::kFails);
  EXPECT_EQ(missing.GetInt("CIPHER", "KEY_ADDEND", 7), 7);
}

}  // namespace
}  // namespace kuvane
