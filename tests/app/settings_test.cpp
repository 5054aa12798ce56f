/*
 * Checks how settings, the window rectangle and the framework's own keys travel between memory and
 * an INI profile. The tests save known values and compare the whole file byte for byte, or write a
 * profile by hand and compare what is loaded from it. Together they fix the order of sections and
 * keys, the default for each missing or unusable value, and which keys a save must leave alone.
 * Each test works in its own temporary directory, so no profile carries over from one to the next.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/profile.h"
#include "temp_dir.h"

namespace kuvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// Loads into a newly constructed ConversionSettings, so a value that a test saved from its own
// object cannot be mistaken for one read from the profile.
ConversionSettings Loaded(const PrivateProfile& profile) {
  ConversionSettings settings;
  LoadSettings(profile, settings);
  return settings;
}

TEST(SettingsTest, FirstRunWithoutAProfileUsesDefaultsAndWritesTheSevenSections) {
  TempDir dir;
  PrivateProfile profile(dir.File("kuvane/KUVANE.INI"));
  const ConversionSettings settings = Loaded(profile);
  EXPECT_EQ(settings.TabWidth, 4);
  EXPECT_EQ(settings.CaseMode, 0);
  EXPECT_EQ(settings.WidthOptions.hiragana + settings.WidthOptions.katakana +
                settings.WidthOptions.alpha + settings.WidthOptions.digit +
                settings.WidthOptions.other,
            0);
  EXPECT_EQ(settings.SymbolOptions, (std::array<std::int16_t, 7>{}));
  EXPECT_EQ(settings.KanaMode, 0);
  EXPECT_EQ(settings.JisWidth, 0);
  // The third member is the joining option; the first two start at 1, so a missing dash key does
  // not simply mean 0.
  EXPECT_EQ(settings.Dashes, (DashOptions{1, 1, 0}));  // joining long-vowel marks is off
  EXPECT_EQ(settings.DelNullOption1, 0);
  EXPECT_EQ(settings.DelNullOption2, 0);
  const WindowRect window = LoadWindowRect(profile);
  EXPECT_EQ(window.left, 0);
  EXPECT_EQ(window.top, 0);
  EXPECT_EQ(window.right, 620);
  EXPECT_EQ(window.bottom, 380);

  SaveSettings(profile, settings, window);
  // The comparison covers the whole file, so section order, key order and CR LF line ends all
  // count. The tab key is spelled in byte escapes, which keeps it independent of this source's
  // encoding; a hex escape runs on through hex digits, and the "=" ends the last one. Neither
  // deletion-list section may appear.
  EXPECT_EQ(ReadFileBytes(dir.File("kuvane/KUVANE.INI")),
            "[TAB]\r\nTAB\x8C\x85\x90\x94=4\r\n"
            "[ALPHA]\r\nUP_LOW=0\r\n"
            "[CHG_STR]\r\nHIRAGANA=0\r\nKATAKANA=0\r\nALPH=0\r\nNO=0\r\nKIGOU=0\r\n"
            "[CHG_KIGOU]\r\nSW1=0\r\nSW2=0\r\nSW3=0\r\nSW4=0\r\nSW5=0\r\nSW6=0\r\nSW7=0\r\n"
            "[CHG_HIRAGANA]\r\nSW1=0\r\n"
            "[CHG_NORM]\r\nJIS_WIDTH=0\r\nDASH_KANA=1\r\nDASH_NO=1\r\nDASH_JOIN=0\r\n"
            "[WINDOW]\r\nLEFT=0\r\nTOP=0\r\nRIGHT=620\r\nBOTTOM=380\r\n");
}

TEST(SettingsTest, EveryFieldRoundTripsThroughItsOwnKey) {
  TempDir dir;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  ConversionSettings settings;
  settings.TabWidth = 10;
  settings.CaseMode = 1;
  settings.WidthOptions = {1, 2, 1, 2, 1};
  settings.SymbolOptions = {1, 2, 0, 1, 2, 0, 1};
  settings.KanaMode = -1;
  settings.JisWidth = 1;
  settings.Dashes = {0, 1, 1};
  settings.DelNullOption1 = 1;  // not written here
  // Left and top are negative, so coordinates have to be written and read with their sign.
  const WindowRect window{-8, -30, 1928, 1058};
  SaveSettings(profile, settings, window);

  const ConversionSettings read = Loaded(profile);
  EXPECT_EQ(read.TabWidth, 10);
  EXPECT_EQ(read.CaseMode, 1);
  EXPECT_EQ(read.WidthOptions.hiragana, 1);
  EXPECT_EQ(read.WidthOptions.katakana, 2);
  EXPECT_EQ(read.WidthOptions.alpha, 1);
  EXPECT_EQ(read.WidthOptions.digit, 2);
  EXPECT_EQ(read.WidthOptions.other, 1);
  EXPECT_EQ(read.SymbolOptions, settings.SymbolOptions);
  EXPECT_EQ(read.KanaMode, -1);
  EXPECT_EQ(read.JisWidth, 1);
  EXPECT_EQ(read.Dashes, (DashOptions{0, 1, 1}));
  // The option was 1 in the saved object, yet 0 comes back: SaveSettings left its key out, so
  // loading finds nothing and uses the default.
  EXPECT_EQ(read.DelNullOption1, 0);
  const WindowRect read_window = LoadWindowRect(profile);
  EXPECT_EQ(read_window.left, -8);
  EXPECT_EQ(read_window.top, -30);
  EXPECT_EQ(read_window.right, 1928);
  EXPECT_EQ(read_window.bottom, 1058);
}

// Each field holds a value no other field holds, so a key written for the wrong field, or two
// keys swapped, changes the file.
TEST(SettingsTest, DistinctValuesGoToTheirOwnKeysInTheProfilesOrder) {
  // Numbers run from 10 to 30 and from 40 to 43 without repeating, which lets a mismatch in the
  // file point to the field that went astray. A new setting needs an unused number here and its
  // key in the expected text.
  ConversionSettings settings;
  settings.TabWidth = 10;
  settings.CaseMode = 11;
  settings.WidthOptions = {12, 13, 14, 15, 16};
  settings.SymbolOptions = {17, 18, 19, 20, 21, 22, 23};
  settings.KanaMode = 24;
  settings.JisWidth = 40;
  settings.Dashes = {41, 42, 43};
  settings.DelNullOption1 = 25;  // stored by the lists' dialogs, never at exit
  settings.DelNullOption2 = 26;
  const WindowRect window{-27, 28, 29, 30};
  const std::string expected =
      "[TAB]\r\nTAB\x8C\x85\x90\x94=10\r\n"
      "[ALPHA]\r\nUP_LOW=11\r\n"
      "[CHG_STR]\r\nHIRAGANA=12\r\nKATAKANA=13\r\nALPH=14\r\nNO=15\r\nKIGOU=16\r\n"
      "[CHG_KIGOU]\r\nSW1=17\r\nSW2=18\r\nSW3=19\r\nSW4=20\r\nSW5=21\r\nSW6=22\r\nSW7=23\r\n"
      "[CHG_HIRAGANA]\r\nSW1=24\r\n"
      "[CHG_NORM]\r\nJIS_WIDTH=40\r\nDASH_KANA=41\r\nDASH_NO=42\r\nDASH_JOIN=43\r\n"
      "[WINDOW]\r\nLEFT=-27\r\nTOP=28\r\nRIGHT=29\r\nBOTTOM=30\r\n";

  TempDir dir;
  PrivateProfile profile(dir.File("KUVANE.INI"));
  SaveSettings(profile, settings, window);
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), expected);

  // Read back from a file that also holds the two list options.
  PrivateProfile stored(dir.Write("STORED.INI", expected +
                                                    "[DEL_LIST]\r\nCOUNT=0\r\nDEL_NULL=25\r\n"
                                                    "[DEL_LIST2]\r\nDEL_NULL=26\r\n"));
  // This compares the whole struct, so the 25 and 26 of the two deletion-list options must be in
  // the file; without the two added sections they would load as 0 and the comparison would fail.
  EXPECT_EQ(Loaded(stored), settings);
  EXPECT_EQ(LoadWindowRect(stored), window);
}

TEST(SettingsTest, ValuesAreReadAsStoredAndOnlyUnusableOnesFallBack) {
  TempDir dir;
  // The values sit on both sides of the signed 16-bit limits: 32767 and -32768 are kept, while
  // 32768 and -32769 are unusable. The rest covers text in place of a number, blanks around a
  // number, an empty value and keys that are missing altogether.
  PrivateProfile profile(dir.Write("KUVANE.INI",
                                   "[TAB]\r\nTAB\x8C\x85\x90\x94=-2\r\n"
                                   "[ALPHA]\r\nUP_LOW=32767\r\n"
                                   "[CHG_STR]\r\nHIRAGANA=32768\r\nKATAKANA=-32768\r\n"
                                   "ALPH=-32769\r\nNO=two\r\nKIGOU= 9 \r\n"
                                   "[CHG_HIRAGANA]\r\nSW1=70000\r\n"
                                   "[CHG_NORM]\r\nDASH_KANA=x\r\nDASH_NO=0\r\nDASH_JOIN=-5\r\n"
                                   "[DEL_LIST]\r\nDEL_NULL=1\r\n"
                                   "[DEL_LIST2]\r\nDEL_NULL=x\r\n"
                                   "[WINDOW]\r\nLEFT=-100\r\nTOP=4294967296\r\nRIGHT=\r\n"));
  const ConversionSettings s = Loaded(profile);
  EXPECT_EQ(s.TabWidth, -2);  // kept as it stands; the users of it substitute 4
  EXPECT_EQ(EffectiveTabWidth(s.TabWidth), 4);
  EXPECT_EQ(s.CaseMode, 32767);
  // 32768 is one too many for 16 bits and gives the default 0; it is neither wrapped to -32768 nor
  // cut to 32767.
  EXPECT_EQ(s.WidthOptions.hiragana, 0);
  EXPECT_EQ(s.WidthOptions.katakana, -32768);
  EXPECT_EQ(s.WidthOptions.alpha, 0);
  EXPECT_EQ(s.WidthOptions.digit, 0);
  // The stored text is " 9 ", so blanks on either side of a number do not make it unusable.
  EXPECT_EQ(s.WidthOptions.other, 9);
  // 70000 also falls back to 0; keeping only its low 16 bits would have given 4464.
  EXPECT_EQ(s.KanaMode, 0);
  EXPECT_EQ(s.JisWidth, 0);  // missing
  // An unusable value gives the default, 1 for DASH_KANA; a stored 0 is kept.
  EXPECT_EQ(s.Dashes, (DashOptions{1, 0, -5}));
  EXPECT_EQ(s.DelNullOption1, 1);
  EXPECT_EQ(s.DelNullOption2, 0);
  const WindowRect window = LoadWindowRect(profile);
  EXPECT_EQ(window.left, -100);
  EXPECT_EQ(window.top, 0);
  // RIGHT is present but empty and BOTTOM is absent, and both get their defaults, 620 and 380.
  // Each edge falls back by itself, so the stored LEFT of -100 stands beside them.
  EXPECT_EQ(window.right, 620);
  EXPECT_EQ(window.bottom, 380);
}

TEST(SettingsTest, ARunThatChangesNothingLeavesTheProfileAsItWas) {
  TempDir dir;
  // A hand-set tab width of 3 and the deletion-list keys must survive start-up and shut-down.
  const std::string before =
      "[TAB]\r\nTAB\x8C\x85\x90\x94=3\r\n"
      "[ALPHA]\r\nUP_LOW=0\r\n"
      "[CHG_STR]\r\nHIRAGANA=0\r\nKATAKANA=0\r\nALPH=0\r\nNO=0\r\nKIGOU=0\r\n"
      "[CHG_KIGOU]\r\nSW1=0\r\nSW2=0\r\nSW3=0\r\nSW4=0\r\nSW5=0\r\nSW6=0\r\nSW7=0\r\n"
      "[CHG_HIRAGANA]\r\nSW1=0\r\n"
      "[CHG_NORM]\r\nJIS_WIDTH=0\r\nDASH_KANA=1\r\nDASH_NO=1\r\nDASH_JOIN=0\r\n"
      "[DEL_LIST]\r\nCOUNT=1\r\nSTRING0=~#\r\nDEL_NULL=1\r\n"
      "[WINDOW]\r\nLEFT=10\r\nTOP=20\r\nRIGHT=630\r\nBOTTOM=400\r\n"
      "[Recent File List]\r\nFile1=C:\\A.TXT\r\nFile3=C:\\C.TXT\r\n"
      "[Settings]\r\nPreviewPages=2\r\n";
  // The text above has File1 and File3 but no File2. Saving the list stops at the empty second
  // entry, so File3 survives only because a save leaves keys it does not write as they are.
  PrivateProfile profile(dir.Write("KUVANE.INI", before));

  ConversionSettings settings;
  LoadSettings(profile, settings);
  const WindowRect window = LoadWindowRect(profile);
  const FrameworkSettings framework = LoadFrameworkSettings(profile);
  EXPECT_EQ(settings.TabWidth, 3);
  // The run changes the list option in memory only; the list's own dialog stores it.
  settings.DelNullOption1 = 0;
  SaveSettings(profile, settings, window);
  SaveFrameworkSettings(profile, framework);

  // DEL_NULL=1 must still be there although the option in memory is now 0, and the sections and
  // keys must keep their places when values are written over them.
  EXPECT_EQ(ReadFileBytes(dir.File("KUVANE.INI")), before);
}

TEST(SettingsTest, FrameworkKeysAreWrittenBackUpToTheFirstEmptyEntry) {
  TempDir dir;
  PrivateProfile profile(dir.Write("KUVANE.INI",
                                   "[Recent File List]\r\nFile1=A\r\nFile2=B\r\nFile4=D\r\n"
                                   "[Settings]\r\nPreviewPages=x\r\n"));
  const FrameworkSettings read = LoadFrameworkSettings(profile);
  // Reading keeps every entry in its own slot: the missing File3 leaves an empty string at index 2
  // and does not move "D" forward.
  EXPECT_EQ(read.recent_files, (std::array<std::string, 4>{"A", "B", "", "D"}));
  EXPECT_EQ(read.preview_pages, 0);

  // The output goes to a new directory, so the file holds just what the save writes; saving over
  // the input would leave its File4 in place and hide where writing stops.
  TempDir out;
  PrivateProfile fresh(out.File("KUVANE.INI"));
  SaveFrameworkSettings(fresh, read);
  // File4 is not written because the empty third entry ends the list. The page count is 0, so the
  // [Settings] section is left out too.
  EXPECT_EQ(ReadFileBytes(out.File("KUVANE.INI")), "[Recent File List]\r\nFile1=A\r\nFile2=B\r\n");

  FrameworkSettings pages;
  pages.preview_pages = -1;
  PrivateProfile other(out.File("OTHER.INI"));
  SaveFrameworkSettings(other, pages);
  // A page count of -1 is written, so the test for leaving it out is being zero, not being below
  // one. The empty file list adds no section of its own.
  EXPECT_EQ(ReadFileBytes(out.File("OTHER.INI")), "[Settings]\r\nPreviewPages=-1\r\n");

  // Nothing to write: no file appears.
  PrivateProfile none(out.File("NONE.INI"));
  SaveFrameworkSettings(none, FrameworkSettings{});
  EXPECT_FALSE(std::filesystem::exists(out.File("NONE.INI")));
}

}  // namespace
}  // namespace kuvane
