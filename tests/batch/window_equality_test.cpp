// The batch program's output against the window's: Open, the same commands answered with the
// same dialog values, and Save, on a copy of the same file with the same KUVANE.INI.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/batch_main.h"
#include "batch/locale_text.h"
#include "batch/options.h"
#include "convert/convert_commands.h"
#include "lines/line_commands.h"
#include "platform/profile.h"
#include "app/settings.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "workfiles/file_commands.h"

namespace kuvane::batch {
namespace {

using kuvane::testing::ReadFileBytes;
using kuvane::testing::ScriptedHost;
using kuvane::testing::TempDir;

std::optional<std::string> FromUtf8(std::string_view text) {
  return ConvertToShiftJis(text, "UTF-8");
}

// Lines that every pass has something to do with, in Shift-JIS: kana with voicing marks, kanji,
// letters, digits, symbols, tabs and commas, empty and blank lines, LF-only and CR LF line
// ends, a lone CR, a NUL, a line longer than a chunk with a tab after the chunk limit and a
// double-byte character across it, and a last line without a newline.
std::string RichFixture() {
  std::string s;
  s += "abc,Def\t12\r\n";                         // letters, comma, tab, digits
  s += "\x82\xaa\x82\xc1\x82\xb1\x82\xa4\r\n";    // がっこう
  s += "\x83\x4b\x83\x70\x83\x94\x81\x5b\t\r\n";  // ガパヴー and a tab
  s += "\xb6\xde\xca\xdf\xb3\xde\xde\r\n";        // ｶﾞﾊﾟｳﾞﾞ
  s += "\r\n";                                    // empty
  s += "  \t\x81\x40\b\r\n";                      // blank: spaces, tab, full-width space, BS
  s += "\x81\x40\x81\x41x\n";                     // full-width space then 、: not blank
  s += "abcdef (x) [y] {z} <w> \"q\" 'r' `s` !#$%&^\\?|_~ +-*/= ;:\r\n";
  s += "\x81\x75\x82\x60\x81\x76\x81\x41\x81\x69\x82\x61\x81\x6a\x81\x42\r\n";  // 「Ａ」、（Ｂ）。
  s += "\xa2\xa3\xa4\xa1\xa5\xb0\r\n";  // ｢｣､｡･ｰ
  s += "~abc tilde\r\n";
  s += " abc indented\r\n";
  s += "ABC upper\r\n";
  s += "\x82\x60\x82\x61 full\r\n";  // ＡＢ
  s += "x\ry\r\n";                   // a lone CR
  s += "nul\0byte,\tafter\r\n";      // placeholder, the NUL is put in below
  std::string long_line(317, 'a');
  long_line += "\x82\xa0";  // あ across the chunk limit
  long_line += "\t,b\tC";
  s += long_line + "\r\n";
  s += std::string(400, ' ') + "\r\n";   // a long blank line
  s += "\x83\x5c\x81\x5f\x82\xf1,\r\n";  // ソ＼ん and a comma
  s += "last line\twithout newline";
  const std::size_t nul = s.find("nul") + 3;
  s[nul] = '\0';
  return s;
}

// What the window's list dialog is asked to do for one pass.
struct Window {
  ScriptedHost host;
  WorkFileSet files;
  ConversionSettings settings;
  PrivateProfile profile;
  explicit Window(const std::filesystem::path& ini) : profile(ini) {
    LoadSettings(profile, settings);
  }
};

// Runs one pass in the window with the dialog answered by the values the batch option gives.
void RunInWindow(Window& w, const PassRequest& pass) {
  ScriptedHost& h = w.host;
  using K = PassRequest::Kind;
  switch (pass.kind) {
    case K::Width:
      h.width_dialogs.push_back(ScriptedHost::Ok<WidthDialogValues>([&](WidthDialogValues& v) {
        v.m_nHiragana = pass.width.hiragana;
        v.m_nKatakana = pass.width.katakana;
        v.m_nAlpha = pass.width.alpha;
        v.m_nDigit = pass.width.digit;
        v.m_nOther = pass.width.other;
      }));
      return OnWidthConvert(h, w.files, w.settings);
    case K::Symbols:
      h.symbol_dialogs.push_back(ScriptedHost::Ok<SymbolDialogValues>(
          [&](SymbolDialogValues& v) { v.m_nSw = pass.symbols; }));
      return OnSymbolConvert(h, w.files, w.settings);
    case K::Case:
      h.case_dialogs.push_back(
          ScriptedHost::Ok<CaseDialogValues>([&](CaseDialogValues& v) { v.m_nCase = pass.mode; }));
      return OnCaseConvert(h, w.files, w.settings);
    case K::Kana:
      h.kana_dialogs.push_back(
          ScriptedHost::Ok<KanaDialogValues>([&](KanaDialogValues& v) { v.m_nMode = pass.mode; }));
      return OnKanaConvert(h, w.files, w.settings);
    case K::ExpandTabs:
      // Widths the dialog offers go through it; any other width comes from the profile.
      if (pass.tab_width % 2 == 0 && pass.tab_width <= 10) {
        h.tab_width_dialogs.push_back(ScriptedHost::Ok<TabWidthDialogValues>(
            [&](TabWidthDialogValues& v) { v.m_nTabWidth = pass.tab_width / 2 - 1; }));
        OnTabWidth(h, w.settings);
      } else {
        w.settings.TabWidth = static_cast<std::int16_t>(pass.tab_width);
      }
      h.Answer(Reply::Yes);
      return OnTabToSpace(h, w.files, w.settings);
    case K::TabsToCommas:
      h.Answer(Reply::Yes);
      return OnTabToComma(h, w.files);
    case K::CommasToTabs:
      h.Answer(Reply::Yes);
      return OnCommaToTab(h, w.files);
    case K::DeleteEmptyLines:
      h.Answer(Reply::Yes);
      return OnDeleteEmptyLines(h, w.files);
    case K::DeleteBlankLines:
      h.Answer(Reply::Yes);
      return OnDeleteBlankLines(h, w.files);
    case K::DeletePrefix:
      // The user types the one entry into an empty list 1, leaves the option off, and runs.
      h.del_list_dialogs.push_back([&](DelListDialogModel& model) {
        EXPECT_TRUE(model.Items().empty());
        EXPECT_TRUE(model.AddEntry(pass.prefix, 0));
        model.TakeValues("", 0);
        return true;
      });
      return OnDeleteByList1(h, w.files, w.settings, w.profile);
    case K::DeleteList:
      // The stored list and option, confirmed as they stand.
      h.del_list_dialogs.push_back([](DelListDialogModel& model) {
        model.TakeValues("", model.DelNull());
        return true;
      });
      return pass.mode == 1 ? OnDeleteByList1(h, w.files, w.settings, w.profile)
                            : OnDeleteByList2(h, w.files, w.settings, w.profile);
  }
}

std::string WindowResult(const TempDir& dir, const std::string& source,
                         const std::vector<PassRequest>& passes) {
  const std::string path = dir.Write("window/source.txt", source);
  Window w(dir.path() / "window-config" / "KUVANE.INI");
  w.host.ChooseFile(FileChoice{path, "source.txt"});
  OnFileOpen(w.host, w.files);
  for (const PassRequest& pass : passes) RunInWindow(w, pass);
  w.host.Answer(Reply::Yes);
  OnFileSave(w.host, w.files);
  EXPECT_TRUE(w.files.m_bSaved);
  EXPECT_TRUE(w.host.messages.empty() || w.host.messages.back().caption == "上書き保存")
      << "a command failed: " << w.host.messages.back().text;
  return ReadFileBytes(path);
}

std::string BatchResult(const TempDir& dir, const std::string& source,
                        std::vector<std::string_view> args, int& status) {
  const std::string in = dir.Write("batch/source.txt", source);
  const std::string out = dir.File("batch/result.txt");
  args.push_back(in);
  args.push_back("-o");
  args.push_back(out);
  const std::filesystem::path ini = dir.path() / "batch-config" / "KUVANE.INI";
  const std::string ini_before = ReadFileBytes(ini.string());
  const int err = ::open(dir.File("batch/errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  status = BatchMain(args, FromUtf8, PrivateProfile(ini), StandardStreams{0, 1, err});
  ::close(err);
  EXPECT_EQ(dir.Read("batch/errors"), "");
  EXPECT_EQ(ReadFileBytes(in), source) << "the input changed";
  EXPECT_EQ(ReadFileBytes(ini.string()), ini_before) << "the batch program wrote KUVANE.INI";
  return ReadFileBytes(out);
}

// Deletion lists 1 and 2 as the list dialog stores them (sorted), with their options.
constexpr char kStoredLists[] =
    "[DEL_LIST]\r\nCOUNT=3\r\nSTRING0=ABC\r\nSTRING1=~abc\r\nSTRING2=\x82\x60\x82\x61\r\n"
    "DEL_NULL=1\r\n"
    "[DEL_LIST2]\r\nCOUNT=2\r\nSTRING0=last\r\nSTRING1=x\r\nDEL_NULL=0\r\n";

struct Sequence {
  std::vector<std::string_view> args;
  bool stored_lists = false;  // KUVANE.INI holds kStoredLists
};

const Sequence kSequences[] = {
    {{"--width=hiragana=half,katakana=half,alpha=full,digit=full,symbol=full"}},
    {{"--width=hiragana=half-plain,katakana=half-plain,alpha=half,digit=half,symbol=half"}},
    {{"--width=katakana=full"}},
    {{"--width=alpha=full", "--width=alpha=half"}},
    {{"--symbols=1=half,2=full,3=full,4=full,5=half,6=full,7=half"}},
    {{"--symbols=1=full,2=half,3=half,4=half,5=full,6=half,7=full"}},
    {{"--case=upper"}},
    {{"--case=lower"}},
    {{"--kana=hiragana"}},
    {{"--kana=katakana"}},
    {{"--expand-tabs"}},
    {{"--expand-tabs=8"}},
    {{"--expand-tabs=3"}},  // a width only the profile can hold
    {{"--tabs-to-commas"}},
    {{"--commas-to-tabs"}},
    {{"--delete-empty-lines"}},
    {{"--delete-blank-lines"}},
    {{"--delete-prefix=abc"}},
    {{"--delete-prefix=~"}},
    {{"--delete-prefix=ＡＢ"}},
    {{"--delete-list=1"}, true},
    {{"--delete-list=2"}, true},
    // Chains: block passes between line passes, and every kind together.
    {{"--tabs-to-commas", "--expand-tabs", "--commas-to-tabs", "--delete-empty-lines"}},
    {{"--width=alpha=full,digit=full", "--case=lower", "--delete-blank-lines", "--expand-tabs=2",
      "--kana=katakana", "--symbols=4=full", "--delete-list=1", "--commas-to-tabs",
      "--width=katakana=half"},
     true},
};

std::string Joined(const std::vector<std::string_view>& args) {
  std::string s;
  for (std::string_view a : args) s += std::string(a) + " ";
  return s;
}

void ExpectSameAsWindow(const std::string& source) {
  for (const Sequence& seq : kSequences) {
    SCOPED_TRACE(Joined(seq.args));
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "window-config");
    std::filesystem::create_directories(dir.path() / "batch-config");
    std::filesystem::create_directories(dir.path() / "window");
    std::filesystem::create_directories(dir.path() / "batch");
    const std::string ini = seq.stored_lists ? kStoredLists : "";
    dir.Write("window-config/KUVANE.INI", ini);
    dir.Write("batch-config/KUVANE.INI", ini);

    int status = -1;
    const std::string batch = BatchResult(dir, source, seq.args, status);
    EXPECT_EQ(status, kExitSuccess);
    const Options options = ParseOptions(seq.args, FromUtf8);
    const std::string window = WindowResult(dir, source, options.passes);
    EXPECT_EQ(batch, window);
  }
}

TEST(BatchWindowEquality, RichFixture) { ExpectSameAsWindow(RichFixture()); }

TEST(BatchWindowEquality, EmptyFile) { ExpectSameAsWindow(""); }

TEST(BatchWindowEquality, CtrlZEndsTheTextAndLfBecomesCrLf) {
  ExpectSameAsWindow(
      "a\tb,c\n\n  \nabc\r\n\x1a"
      "after the end\r\n");
}

TEST(BatchWindowEquality, SomeSequencesChangeTheFixture) {
  // Guards the table above: equal outputs prove little if no pass did anything.
  const std::string source = RichFixture();
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "batch-config");
  std::filesystem::create_directories(dir.path() / "batch");
  dir.Write("batch-config/KUVANE.INI", kStoredLists);
  int status = -1;
  const std::string copy = BatchResult(dir, source, {}, status);  // the text-mode copy alone
  for (const Sequence& seq : kSequences) {
    SCOPED_TRACE(Joined(seq.args));
    EXPECT_NE(BatchResult(dir, source, seq.args, status), copy);
  }
}

}  // namespace
}  // namespace kuvane::batch
