#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Lists one directory level, subdirectories included as names. The iterator gives no fixed order,
// so callers compare the result only with an empty list, a count or a single name; a test
// expecting several names would have to sort first.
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

  // The raw bytes are compared before reading back, because a round trip alone would also pass
  // with a format that only this class understands. Sections stand in the order of their first
  // write.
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
    // 99 is not among the values, so a read that falls back to the default cannot pass for a
    // stored number.
    EXPECT_EQ(profile.GetInt("S", "K", 99), value);
  }
  // The minimum has no positive counterpart in 64 bits: its magnitude, 9223372036854775808, is one
  // more than the maximum. Formatting by negating first would overflow here.
  EXPECT_EQ(PrivateProfile::FormatInt(std::numeric_limits<std::int64_t>::min()),
            "-9223372036854775808");
  EXPECT_EQ(PrivateProfile::FormatInt(-5), "-5");
  EXPECT_EQ(PrivateProfile::FormatInt(620), "620");
}

TEST(PrivateProfileTest, MissingFileSectionOrKeyGivesTheDefaultAndCreatesNothing) {
  TempDir dir;
  // The path lies in a subdirectory that does not exist either, so a read that created the
  // directory on its way would show up in the listing below, just as a created file would.
  PrivateProfile missing(dir.File("sub/KUVANE.INI"));
  EXPECT_EQ(missing.GetInt("TAB", kTabWidthKey, 4), 4);
  EXPECT_EQ(missing.GetString("DEL_LIST", "STRING0", "dflt"), "dflt");
  EXPECT_TRUE(FilesIn(dir.path()).empty());

  PrivateProfile present(dir.Write("KUVANE.INI", "[TAB]\r\nOTHER=1\r\n"));
  EXPECT_EQ(present.GetInt("TAB", kTabWidthKey, 4), 4);
  // OTHER exists with the value 1, but under [TAB]. Getting 7 shows that a key is looked up within
  // its section and not across the whole file.
  EXPECT_EQ(present.GetInt("NOPE", "OTHER", 7), 7);
}

TEST(PrivateProfileTest, FirstWriteCreatesTheMissingDirectoriesAndAPrivateFile) {
  TempDir dir;
  PrivateProfile profile(dir.File("a/b/kuvane/KUVANE.INI"));
  // The mask belongs to the whole process, so it is set just around the write and put back at
  // once. With 022 a file created with the usual 0666 would end up as 0644, readable by everyone;
  // the 0600 expected below therefore cannot come from the mask.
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
  // Covers the three ways a value is placed. HIRAGANA has a line, so the text up to its "=" stays
  // and what follows is replaced, blank included: "  HIRAGANA = 2" becomes "  HIRAGANA =0". ALPH
  // is new in an existing section and goes right after the last key line, KATAKANA, before the
  // empty line that separates the sections. WINDOW does not exist, so one header is added at the
  // end of the file for both of its keys.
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
  // -1 is stored nowhere and stands for "no match". Rows two apart in spelling only, such as a
  // trailing X against x after the double-byte character, must match, while 0x41 against 0x61
  // inside that character must not, although the two bytes are 'A' and 'a' on their own.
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
  // Looking for the first "]" byte by byte would stop inside the character and cut the name down
  // to \x83. The header has to be scanned by characters, both when the name is checked for writing
  // and when it is read back.
  profile.WriteInt("\x83\x5D", "K", 4);
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), "[\x83\x5D]\r\nK=4\r\n");
  EXPECT_EQ(profile.GetInt("\x83\x5D", "K", 0), 4);
}

TEST(PrivateProfileTest, DamagedProfilesReadAsDefaultsAndCanBeWritten) {
  std::string every_byte;
  // Counts in an int because an unsigned char counter would wrap from 255 to 0 and never reach
  // 256.
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  // None of these holds the complete TAB key or a WINDOW section, so both reads below must give
  // their defaults. The entry with NUL bytes is built with an explicit length because a string
  // made from a plain char pointer ends at the first NUL.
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
    // Damage elsewhere in the file must not stop a later write: the new section has to be found
    // again even after unfinished headers, stray CRs or a last line without an end.
    profile.WriteInt("WINDOW", "LEFT", 10);
    EXPECT_EQ(profile.GetInt("WINDOW", "LEFT", 0), 10);
  }
}

TEST(PrivateProfileTest, NulBytesInValuesSurvive) {
  TempDir dir;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  // The length keeps the NUL and the "b" after it; without it the value would be just "a" and the
  // test would prove nothing.
  const std::string value("a\0b", 3);
  profile.WriteString("S", "K", value);
  EXPECT_EQ(profile.GetString("S", "K", ""), value);
}

TEST(PrivateProfileTest, NamesAndValuesTheFileCannotHoldAreRefusedBeforeWriting) {
  TempDir dir;
  const std::string original = "[S]\r\nK=1\r\n";
  PrivateProfile profile(dir.Write("KUVANE.INI", original));
  // Names and values that would not read back as they were given. A CR or LF would split the line,
  // "=" in a key would move the start of the value, blanks before a key are skipped on reading,
  // and a key starting with "[" or ";" would look like a header or a comment. The "]" in "a]b" is
  // a character of its own, unlike the trail byte that the bracket test above allows.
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
  // A regular file stands where the profile's directory should be, so the directory cannot be
  // created. Writing must report that, while reading still falls back to the default.
  dir.Write("kuvane", "not a directory");
  PrivateProfile profile(dir.File("kuvane/KUVANE.INI"));
  EXPECT_THROW(profile.WriteInt("TAB", kTabWidthKey, 4), FileError);
  EXPECT_EQ(dir.Read("kuvane"), "not a directory");
  EXPECT_EQ(profile.GetInt("TAB", kTabWidthKey, 4), 4);
}

TEST(PrivateProfileTest, WriteFailsWhenTheProfileCannotBeRead) {
  TempDir dir;
  // A directory in the profile's place can't be read as a file, even by root, which permission
  // bits would not guarantee. The write has to fail here: taking the unreadable profile for an
  // empty one would mean replacing whatever is there.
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
  // Applies to every file the process writes, including test output sent to a file, so keep the
  // scope down to the call under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
    rlimit lowered = saved_;
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may raise
    // the soft one again without special rights.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // The limit goes back first, while the signal is still ignored; the other way round, a write in
  // between could still kill the process.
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
    // The seeded file is far below 4096 bytes and the new value alone takes 10000, so the limit
    // strikes while the new contents are being written. The old file must not have been touched by
    // then, and the partly written one must be gone afterwards.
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
  // 0640 differs from the 0600 that a newly created profile gets, so the check below can tell a
  // kept mode from a default one.
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  // The link and its target lie in different directories. Renaming a new file over the path as
  // given would replace the link with a regular file and leave the target old, which is why both
  // are checked.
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
  // COUNT already has a line and changes in place; the 32767 STRING keys are new and must follow
  // it in list order, ahead of the closing comment.
  values.push_back({"DEL_LIST", "COUNT", PrivateProfile::FormatInt(kCount)});
  for (int i = 0; i < kCount; ++i) values.push_back({"DEL_LIST", keys[i], "e" + keys[i]});
  profile.Write(values);

  const PrivateProfile::Snapshot snapshot = profile.Read();
  profile.WriteString("DEL_LIST", "STRING0", "changed later");  // not seen by the snapshot
  EXPECT_EQ(snapshot.GetInt("del_list", "count", 0), kCount);
  for (int i = 0; i < kCount; ++i) {
    // ASSERT ends the test at the first wrong entry, where EXPECT could print tens of thousands of
    // failures.
    ASSERT_EQ(snapshot.GetString("DEL_LIST", keys[i], ""), "e" + keys[i]);
  }
  EXPECT_EQ(profile.GetString("DEL_LIST", "STRING0", ""), "changed later");

  const std::string bytes = ReadFileBytes(dir.File("KUVANE.INI"));
  const std::string head = "[DEL_LIST]\r\nCOUNT=32767\r\nSTRING0=changed later\r\nSTRING1=e";
  const std::string tail = "\r\nSTRING32766=eSTRING32766\r\n; end\r\n";
  // Only the two ends are compared as bytes: the head shows COUNT in place and the later change of
  // STRING0, the tail shows the last key, number 32766, directly before "; end".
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
  // 2000 sections of 100 keys make 200000 keys; at 64 bytes each that allows 12800000 bytes on top
  // of the text itself. Computed here because text is modified at the end of the test.
  const std::size_t budget = text.size() + std::size_t{kSections} * kKeys * kBytesPerKey;
  {
    HeapPeak peak;
    const PrivateProfile::Snapshot stored = profile.Read();
    // The very last key: 1999 * 100 + 99 = 199999. Finding it shows that the whole file was
    // indexed, so the measured memory covers all keys.
    EXPECT_EQ(stored.GetString("section1999", "KEY99", ""),
              "\x82\xa0 a value of some length 199999");
    // The streamed message is evaluated only when the check fails. Growth is then at least the
    // budget, which exceeds text.size(), so the unsigned subtraction cannot wrap.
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
  // 5 GiB, or 5368709120 bytes. The shift is done in off_t because the result does not fit a
  // 32-bit int.
  constexpr off_t kSize = off_t{5} << 30;
  ASSERT_EQ(::truncate(path.c_str(), kSize), 0);  // the rest is a hole: nothing to store
  const PrivateProfile lenient(path);
  // The file still begins with K=1, so getting 7 shows that the start of an oversized profile is
  // not used; by default the refusal turns into the caller's default.
  EXPECT_EQ(lenient.GetInt("S", "K", 7), 7);
  PrivateProfile strict(path, PrivateProfile::Unreadable::kFails);
  // Written out as try and catch because the error number matters as well as the type; ADD_FAILURE
  // covers the case where nothing is thrown.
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
  // With no values there is nothing to store, so not even an empty profile may appear.
  profile.Write(std::span<const PrivateProfile::Value>());
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

// Sets or removes one environment variable for a scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the variable changes, since setenv and unsetenv may invalidate the pointer
    // that getenv returned.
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
  // Held as a pointer and used again in the destructor, so the name must outlive the object;
  // string literals do.
  const char* name_;
  // Empty means the variable was not set, which the destructor restores by removing it. A variable
  // set to "" is kept as an empty string and set again.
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
    // Lives for one pass of the loop, so every row starts from the surrounding environment and not
    // from the previous row's value.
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
  // The strict mode applies to single lookups as well as to Read, so a caller can't mistake the
  // default it passed in for a stored value.
  EXPECT_THROW(strict.GetInt("CIPHER", "KEY_ADDEND", 7), FileError);
  EXPECT_THROW(strict.Read(), FileError);
  // Missing is not unreadable.
  const PrivateProfile missing(dir.File("none/KUVANE.INI"), PrivateProfile::Unreadable::kFails);
  EXPECT_EQ(missing.GetInt("CIPHER", "KEY_ADDEND", 7), 7);
}

}  // namespace
}  // namespace kuvane
