// The batch program's output against the window's: Open, the same commands answered with the
// same dialog values, and Save, on a copy of the same file with the same KUVANE.INI.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/settings.h"
#include "batch/batch_main.h"
#include "batch/locale_text.h"
#include "batch/options.h"
#include "commands/command_registry.h"
#include "commands/pass_registry.h"
#include "convert/dash_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "platform/profile.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_commands.h"
#include "workfiles/binary_input.h"

namespace kuvane::batch {
namespace {

using kuvane::testing::ReadFileBytes;
using kuvane::testing::ScriptedHost;
using kuvane::testing::TempDir;

std::optional<std::string> FromUtf8(std::string_view text) {
  return ConvertToShiftJis(text, "UTF-8");
}

std::optional<std::string> ToUtf8(std::string_view text) {
  return ConvertFromShiftJis(text, "UTF-8");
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
  // Vendor characters: ≒ 8790 and ≒ 81E0, 纊 ED40 and 纊 FA5C, ① ㈱ Ⅳ ㍻, ￢ FA54.
  s += "\x87\x90\x81\xe0\xed\x40\xfa\x5c\x87\x40\x87\x8a\x87\x57\x87\x7e\xfa\x54\r\n";
  // Dashes: カ-ド, ｶｰｰﾄﾞ, 123ー4567, １２３－４, a-b, a line that starts with ー.
  s += "\x83\x4a-\x83\x68 \xb6\xb0\xb0\xc4\xde 123\x81\x5b"
       "4567 "
       "\x82\x50\x82\x51\x82\x52\x81\x7c\x82\x53 a-b\r\n\x81\x5b\x83\x41\r\n";
  // A kana and its hyphen, and a vendor character, each split by the chunk limit.
  s += std::string(316, 'k') + "\x83\x4a-\x81\x5b\r\n";
  s += std::string(317, 'v') + "\x87\x40\xed\x40\r\n";
  s += "last line\twithout newline";
  const std::size_t nul = s.find("nul") + 3;
  s[nul] = '\0';
  return s;
}

// The window's state, and its commands run as the menu runs them: through the registry.
using Window = testing::TestWindow;

// How a person at the window gets what one pass does: the commands run and the dialogs answered
// with the values the batch option gives. Keyed by the pass's option.
using WindowScript = void (*)(Window& w, const PassRequest& pass);

template <int kCommand>
void ConfirmAndRun(Window& w, const PassRequest&) {
  w.host.Answer(Reply::Yes);
  w.Run(kCommand);
}

const std::map<std::string_view, WindowScript> kWindowScripts = {
    {"--width",
     [](Window& w, const PassRequest& pass) {
       const auto& width = pass.Values<WidthGroupOptions>();
       w.host.width_dialogs.push_back(
           ScriptedHost::Ok<WidthGroupOptions>([&](WidthGroupOptions& v) { v = width; }));
       w.Run(ID_CONVERT_WIDTH);
     }},
    {"--symbols",
     [](Window& w, const PassRequest& pass) {
       w.host.symbol_dialogs.push_back(ScriptedHost::Ok<SymbolGroupOptions>(
           [&](SymbolGroupOptions& v) { v = pass.Values<SymbolGroupOptions>(); }));
       w.Run(ID_CONVERT_SYMBOL);
     }},
    {"--case",
     [](Window& w, const PassRequest& pass) {
       w.host.case_dialogs.push_back(ScriptedHost::Ok<std::int16_t>(
           [&](std::int16_t& mode) { mode = pass.Values<std::int16_t>(); }));
       w.Run(ID_CONVERT_CASE);
     }},
    {"--kana",
     [](Window& w, const PassRequest& pass) {
       w.host.kana_dialogs.push_back(ScriptedHost::Ok<std::int16_t>(
           [&](std::int16_t& mode) { mode = pass.Values<std::int16_t>(); }));
       w.Run(ID_CONVERT_KANA);
     }},
    {"--expand-tabs",
     [](Window& w, const PassRequest& pass) {
       // Widths the dialog offers go through it; any other width comes from the profile.
       const int tab_width = pass.Values<int>();
       if (tab_width % 2 == 0 && tab_width <= 10) {
         w.host.tab_width_dialogs.push_back(ScriptedHost::Ok<std::int16_t>(
             [&](std::int16_t& width) { width = static_cast<std::int16_t>(tab_width); }));
         w.Run(ID_TAB_WIDTH);
       } else {
         w.settings.TabWidth = static_cast<std::int16_t>(tab_width);
       }
       ConfirmAndRun<ID_TAB_TO_SPACE>(w, pass);
     }},
    {"--delete-prefix",
     [](Window& w, const PassRequest& pass) {
       // The user types the one entry into an empty list 1, leaves the option off, and runs.
       w.host.del_list_dialogs.push_back([&](DelListDialogModel& model) {
         EXPECT_TRUE(model.Items().empty());
         EXPECT_TRUE(model.AddEntry(pass.Values<std::string>(), 0));
         model.TakeValues("", 0);
         return true;
       });
       w.Run(ID_DELETE_BY_LIST1);
     }},
    {"--unify-codes",
     [](Window& w, const PassRequest&) {
       w.host.unify_codes_dialogs.push_back(
           ScriptedHost::Ok<std::monostate>([](std::monostate&) {}));
       w.Run(ID_CONVERT_UNIFY_CODES);
     }},
    {"--jis-x0208",
     [](Window& w, const PassRequest& pass) {
       w.host.jis_x0208_dialogs.push_back(ScriptedHost::Ok<std::int16_t>([&](std::int16_t& width) {
         width = pass.Values<AlnumWidth>() == AlnumWidth::Full ? 1 : 0;
       }));
       w.Run(ID_CONVERT_JIS_X0208);
     }},
    {"--dashes",
     [](Window& w, const PassRequest& pass) {
       const std::uint8_t rules = pass.Values<std::uint8_t>();
       w.host.dash_dialogs.push_back(ScriptedHost::Ok<DashOptions>([&](DashOptions& boxes) {
         boxes.kana = (rules & kHyphenAfterKana) != 0;
         boxes.digits = (rules & kDashBetweenDigits) != 0;
         boxes.join = (rules & kJoinLongVowels) != 0;
       }));
       w.Run(ID_CONVERT_DASHES);
     }},
    {"--delete-list",
     [](Window& w, const PassRequest& pass) {
       // The stored list and option, confirmed as they stand.
       w.host.del_list_dialogs.push_back([](DelListDialogModel& model) {
         model.TakeValues("", model.DelNull());
         return true;
       });
       w.Run(pass.Values<std::int16_t>() == 1 ? ID_DELETE_BY_LIST1 : ID_DELETE_BY_LIST2);
     }},
};

// The window's command of `pass` itself; a pass whose command asks Yes or No needs no script.
const CommandInfo* CommandOf(const PassInfo& pass) {
  for (const CommandInfo& info : Commands())
    if (&info.pass == &pass) return &info;
  return nullptr;
}

// Runs one pass in the window with the dialog answered by the values the batch option gives; a
// pass without a script is its own command answered Yes.
void RunInWindow(Window& w, const PassRequest& pass) {
  const auto script = kWindowScripts.find(pass.pass->option);
  if (script != kWindowScripts.end()) {
    script->second(w, pass);
    return;
  }
  const CommandInfo* command = CommandOf(*pass.pass);
  ASSERT_NE(command, nullptr) << "no window script for " << pass.pass->option;
  w.host.Answer(Reply::Yes);
  w.Run(command->id);
}

// The window's result; `recorded` gets the options that spell the passes the window recorded.
std::string WindowResult(const TempDir& dir, const std::string& source,
                         const std::vector<PassRequest>& passes,
                         std::vector<std::string>& recorded) {
  const std::string path = dir.Write("window/source.txt", source);
  Window w(dir.path() / "window-config" / "KUVANE.INI");
  w.host.ChooseFile(FileChoice{path, "source.txt"});
  // The window is told that a fixture which looks binary is text, as the batch is by --text.
  if (LooksBinary(OpenFile(path, O_RDONLY, "open").get(), path)) w.host.Answer(Reply::Yes);
  w.Run(ID_FILE_OPEN);
  for (const PassRequest& pass : passes) {
    const std::size_t before = w.applied.size();
    RunInWindow(w, pass);
    // Each pass the window runs is recorded once, as the request its option would give but
    // for the lists, which the window deletes by.
    EXPECT_EQ(w.applied.size(), before + 1) << pass.pass->option;
    if (w.applied.size() == before + 1 && pass.pass->option != "--delete-prefix") {
      EXPECT_EQ(w.applied.back().pass, pass.pass);
      EXPECT_EQ(FormatPass(w.applied.back(), ToUtf8),
                FormatPass(ParseOptions({FormatPass(pass, ToUtf8)}, FromUtf8).passes[0], ToUtf8));
    }
  }
  for (const PassRequest& applied : w.applied) recorded.push_back(FormatPass(applied, ToUtf8));
  w.host.Answer(Reply::Yes);
  w.Run(ID_FILE_SAVE);
  EXPECT_TRUE(w.files.saved);
  EXPECT_TRUE(w.host.messages.empty() || w.host.messages.back().caption == "上書き保存")
      << "a command failed: " << w.host.messages.back().text;
  return ReadFileBytes(path);
}

std::string BatchResult(const TempDir& dir, const std::string& source,
                        std::vector<std::string_view> args, int& status,
                        const char* config = "batch-config") {
  const std::string in = dir.Write("batch/source.txt", source);
  const std::string out = dir.File("batch/result.txt");
  // The fixtures hold a NUL and text after a Ctrl-Z, which the window reads as text.
  args.push_back("--text");
  args.push_back(in);
  args.push_back("-o");
  args.push_back(out);
  const std::filesystem::path ini = dir.path() / config / "KUVANE.INI";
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
    {{"--unify-codes"}},
    {{"--jis-x0208"}},
    {{"--jis-x0208=full"}},
    {{"--dashes"}},
    {{"--dashes=kana,join"}},
    {{"--dashes=digits"}},
    {{"--unify-codes", "--jis-x0208=full", "--dashes=kana,digits,join", "--width=alpha=half"}},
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
    std::vector<std::string> recorded;
    const std::string window = WindowResult(dir, source, options.passes, recorded);
    EXPECT_EQ(batch, window);
    // The passes the window recorded, spelled as options, give its result again, with the
    // profile the window left behind.
    const std::vector<std::string_view> again(recorded.begin(), recorded.end());
    SCOPED_TRACE("recorded: " + Joined(again));
    EXPECT_EQ(BatchResult(dir, source, again, status, "window-config"), window);
    EXPECT_EQ(status, kExitSuccess);
  }
}

TEST(BatchWindowEquality, EveryPassIsComparedWithTheWindow) {
  // A pass the registry gains is compared once it has a sequence here, and a window script
  // unless its own command asks only Yes or No.
  std::set<std::string_view> in_sequences;
  for (const Sequence& seq : kSequences)
    for (const PassRequest& pass : ParseOptions(seq.args, FromUtf8).passes)
      in_sequences.insert(pass.pass->option);
  for (const PassInfo& pass : Passes()) {
    EXPECT_TRUE(kWindowScripts.contains(pass.option) || CommandOf(pass) != nullptr)
        << "no window script for " << pass.option;
    EXPECT_TRUE(in_sequences.contains(pass.option)) << "no sequence runs " << pass.option;
  }
  for (const auto& [option, script] : kWindowScripts)
    EXPECT_NE(FindPass(option), nullptr) << "a script for a pass that is gone: " << option;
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
