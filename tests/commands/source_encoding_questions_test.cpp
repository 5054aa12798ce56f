// Open and Save of sources with line feeds alone and of sources in other encodings, on real
// files: the question at Open, the result written back as the source was written, and the
// conversions that cannot be done.

#include "commands/source_encoding_questions.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/file_commands.h"
#include "encoding_samples.h"
#include "window_pass_runner.h"
#include "work_fixture.h"

namespace kuvane {
namespace {

using encoding::testing::Iconv;
using testing::IdentityBlocks;
using testing::ReadFileBytes;
using testing::WorkFixture;
using testing::WriteFileBytes;

// The text as the work file holds it: every line end CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

class SourceForm : public WorkFixture {
 protected:
  // Opens `name` answering the encoding question with `reply`.
  void OpenAnswering(const std::string& name, const std::string& bytes, Reply reply) {
    host.Answer(reply);
    Open(name, bytes);
  }
  // A line pass and a block pass, then Save.
  void PassesAndSave() {
    IdentityPass();
    IdentityBlocks blocks;
    testing::RunPassOnOneWorker(host, files, blocks);
    host.Answer(Reply::Yes);
    OnFileSave(host, files);
    ASSERT_TRUE(files.saved);
  }
  std::string Source() const { return ReadFileBytes(files.source_path); }
};

TEST_F(SourceForm, LineEndsComeBackAsTheSourceHadThem) {
  const std::string far_crlf = std::string(200000, 'x') + "\ny\r\n";  // beyond the first buffer
  struct Case {
    std::string source;
    std::string saved;
  } cases[] = {
      {"a\nb\n", "a\nb\n"},           {"a\nb", "a\nb"},
      {"a\rb\nc\n", "a\rb\nc\n"},  // a lone CR is data; every line end is a LF
      {"a\r\nb\n", "a\r\nb\r\n"},  // any CR LF: CR LF throughout
      {"a\nb\x1A\r\n", "a\nb"},    // what follows a Ctrl-Z is no text
      {"no line end", "no line end"}, {far_crlf, std::string(200000, 'x') + "\r\ny\r\n"},
  };
  for (const Case& c : cases) {
    Open("lf.txt", c.source);
    EXPECT_EQ(host.messages.size(), 0u) << "Shift-JIS asks nothing";
    PassesAndSave();
    EXPECT_EQ(Source(), c.saved) << c.source.substr(0, 20);
    // Save As writes the same.
    const std::string other = dir.File("other.txt");
    std::filesystem::remove(other);  // no question about the copy of the case before
    host.ChooseFile(FileChoice{other, "other.txt"});
    OnFileSaveAs(host, files);
    EXPECT_EQ(ReadFileBytes(other), c.saved);
    host.messages.clear();
  }
}

TEST_F(SourceForm, CancelLoadsNothingAndNoLeavesTheBytesAsTheyAre) {
  const std::string utf8 = "日本語\nかな\n";
  const std::string path = dir.Write("u.txt", utf8);
  host.ChooseFile(FileChoice{path, "u.txt"}).Answer(Reply::Cancel);
  OnFileOpen(host, files);
  EXPECT_FALSE(files.loaded);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"open-dialog", "message"}));
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].buttons, Buttons::YesNoCancel);
  EXPECT_EQ(host.messages[0].icon, Icon::None);
  EXPECT_EQ(host.messages[0].caption, "文字コードの確認");
  EXPECT_EQ(host.messages[0].text.find("このファイルは UTF-8 で書かれています。\n"), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir.File("___WORK1.TMP")));

  OpenAnswering("u.txt", utf8, Reply::No);
  EXPECT_EQ(Current(), "日本語\r\nかな\r\n");  // the UTF-8 bytes, as Shift-JIS would be read
  EXPECT_EQ(files.source_encoding, encoding::kShiftJis);
  PassesAndSave();
  EXPECT_EQ(Source(), utf8);

  OpenAnswering("u.txt", utf8, Reply::Yes);
  EXPECT_EQ(Current(), Iconv("日本語\r\nかな\r\n", "CP932"));
  EXPECT_EQ(files.source_encoding, (encoding::TextEncoding{encoding::Encoding::Utf8, false}));
  EXPECT_EQ(files.source_lines, 2);
  PassesAndSave();
  EXPECT_EQ(Source(), utf8);
}

TEST_F(SourceForm, TheQuestionNamesWhatTheBytesAfterAnAsciiLeadShow) {
  std::string lead;
  while (lead.size() < 70000) lead += "ASCII alone, longer than the first look\n";
  constexpr encoding::TextEncoding kUtf8{encoding::Encoding::Utf8, false};
  struct Case {
    std::string source;
    const char* named;
    encoding::TextEncoding loaded;
  } cases[] = {
      {lead + "日本語\n", "このファイルは UTF-8 で", kUtf8},
      {lead + Iconv("日本語\n", "EUC-JP"),
       "このファイルは EUC-JP で",
       {encoding::Encoding::EucJp, false}},
      // Two-byte sequences alone, which Shift-JIS reads as half-width katakana.
      {"\u00A3100 \u00A2\u00A2\n", "このファイルは UTF-8 で", kUtf8},
  };
  for (const Case& c : cases) {
    host.messages.clear();
    OpenAnswering("late.txt", c.source, Reply::Yes);
    ASSERT_EQ(host.messages.size(), 1u) << c.named;
    EXPECT_EQ(host.messages[0].text.find(c.named), 0u) << host.messages[0].text;
    // Yes converts it as that encoding.
    EXPECT_EQ(files.source_encoding, c.loaded) << c.named;
  }
  // A lead cut by a Ctrl-Z ends the text there: nothing after it is asked about but whether to
  // open it at all, since text after a Ctrl-Z looks binary.
  host.messages.clear();
  host.Answer(Reply::Yes);
  Open("z.txt", lead + "\x1A" + "日本語\n");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].text.find("バイナリファイル"), std::string::npos)
      << host.messages[0].text;
  EXPECT_EQ(files.source_encoding, encoding::kShiftJis);
}

TEST_F(SourceForm, AUnicodeSourceGetsItsTwoWayCharactersBackAsTheyWere) {
  const std::string jis = "〜 − ‖ ¢ £ ¬ —\n";
  for (const std::string& source : {jis, "\xEF\xBB\xBF" + jis}) {
    host.messages.clear();
    OpenAnswering("forms.txt", source, Reply::Yes);
    ASSERT_EQ(host.messages.size(), 1u);  // the encoding question alone
    PassesAndSave();
    EXPECT_EQ(Source(), source);
  }
  // Both forms of the wave dash: said at Open, naming it; Save writes one form.
  host.messages.clear();
  OpenAnswering("forms.txt", "〜～ −\n", Reply::Yes);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[1].text.find("U+301C 〜 / U+FF5E ～"), std::string::npos)
      << host.messages[1].text;
  EXPECT_EQ(host.messages[1].buttons, Buttons::Ok);
  PassesAndSave();
  EXPECT_EQ(Source(), "～～ −\n");
}

// Every encoding, short and long, with and without its mark: Open converted, two passes, Save
// gives the source back byte for byte; Save As offers the source's encoding or Shift-JIS.
TEST_F(SourceForm, EachEncodingComesBackByteForByte) {
  using encoding::testing::kHalfwidthKana;
  using encoding::testing::kMixedAscii;
  using encoding::testing::kProse;
  std::string long_text;
  std::string long_kana;  // ISO-2022-JP has no half-width katakana
  while (long_text.size() < 300000) {
    long_text += std::string(kProse) + std::string(kHalfwidthKana);
    long_kana += std::string(kProse);
  }
  struct Case {
    const char* name;  // what the question names
    std::string mark;
    const char* iconv;
  } cases[] = {
      {"UTF-8 で", "", "UTF-8"},
      {"UTF-8 (BOM 付き) で", "\xEF\xBB\xBF", "UTF-8"},
      {"UTF-16LE で", "\xFF\xFE", "UTF-16LE"},
      {"UTF-16BE で", "\xFE\xFF", "UTF-16BE"},
      {"EUC-JP で", "", "EUC-JP"},
      {"ISO-2022-JP で", "", "ISO-2022-JP"},
  };
  for (const Case& c : cases) {
    const bool iso = std::string(c.iconv) == "ISO-2022-JP";
    for (const std::string& text :
         {std::string(kProse), std::string(kMixedAscii), std::string(iso ? kProse : kHalfwidthKana),
          iso ? long_kana : long_text}) {
      const std::string bytes = c.mark + Iconv(text, c.iconv);
      host.messages.clear();
      OpenAnswering("e.txt", bytes, Reply::Yes);
      ASSERT_EQ(host.messages.size(), 1u) << c.iconv;
      EXPECT_NE(host.messages[0].text.find(c.name), std::string::npos) << host.messages[0].text;
      EXPECT_EQ(Current(), Iconv(WithCrLf(text), "CP932")) << c.iconv;
      PassesAndSave();
      EXPECT_EQ(Source(), bytes) << c.iconv << " " << text.size();
    }
    const std::string as_own = dir.File("own.txt");
    const std::string as_sjis = dir.File("sjis.txt");
    std::filesystem::remove(as_own);  // no question about the copies of the case before
    std::filesystem::remove(as_sjis);
    host.ChooseFile(FileChoice{as_own, "own.txt"}).Answer(Reply::Yes);
    OnFileSaveAs(host, files);
    EXPECT_EQ(ReadFileBytes(as_own), Source());
    host.ChooseFile(FileChoice{as_sjis, "sjis.txt"}).Answer(Reply::No);
    OnFileSaveAs(host, files);
    EXPECT_EQ(ReadFileBytes(as_sjis), Current());
    host.ChooseFile(FileChoice{dir.File("none.txt"), "none.txt"}).Answer(Reply::Cancel);
    OnFileSaveAs(host, files);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.txt")));
  }
}

TEST_F(SourceForm, ACharacterShiftJisCannotHoldStopsOpenWithItsPlace) {
  // A previous file stays loaded through the failed Open.
  Open("first.txt", "first\r\n");
  const WorkFileSet before = files;
  std::string text = "日本語の文章\nab☃c\n";
  for (int i = 0; i < 24; ++i) text += "\U0001F600\n";  // 25 problems in all
  const std::string path = dir.Write("u.txt", text);
  host.messages.clear();
  host.ChooseFile(FileChoice{path, "u.txt"}).Answer(Reply::Yes);
  OnFileOpen(host, files);
  ASSERT_EQ(host.messages.size(), 2u);
  const std::string& shown = host.messages[1].text;
  EXPECT_EQ(host.messages[1].icon, Icon::Stop);
  EXPECT_EQ(shown.find("Shift-JIS に変換できない文字があります。\nファイルは開きませんでした。"),
            0u)
      << shown;
  EXPECT_NE(shown.find("\n2 行 3 桁目: U+2603 ☃\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\n3 行 1 桁目: U+1F600 \U0001F600\n"), std::string::npos);
  EXPECT_EQ(shown.find("\n22 行"), std::string::npos);  // the 20th problem is on line 21
  EXPECT_NE(shown.find("\n21 行 1 桁目"), std::string::npos);
  EXPECT_NE(shown.find("ほかに 5 個あります。"), std::string::npos);
  EXPECT_EQ(files.source_path, before.source_path);
  EXPECT_EQ(Current(), "first\r\n");
  EXPECT_EQ(host.wait_depth, 0);
}

TEST_F(SourceForm, ACharacterTheSourceEncodingCannotHoldStopsSave) {
  const std::string jis = Iconv("かな\n", "ISO-2022-JP");
  OpenAnswering("j.txt", jis, Reply::Yes);
  // A pass's result with ① (NEC row 13), which ISO-2022-JP does not hold, on line 2.
  IdentityPass();
  WriteFileBytes(files.current_work, Iconv("かな\r\nx①\r\n", "CP932"));
  host.messages.clear();
  host.Answer(Reply::Yes);
  OnFileSave(host, files);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[1].text.find(
                "ISO-2022-JP に変換できない文字があります。\nファイルは保存しませんでした。"),
            0u);
  EXPECT_NE(host.messages[1].text.find("2 行 2 桁目: U+2460 ①"), std::string::npos);
  EXPECT_FALSE(files.saved);
  EXPECT_EQ(Source(), jis);
  // The save of the closing window tells its caller, which keeps the window and the work.
  host.messages.clear();
  EXPECT_FALSE(SaveOverSource(host, files));
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_FALSE(files.saved);
  EXPECT_EQ(Source(), jis);
  // As Shift-JIS it can be saved.
  const std::string sjis = dir.File("sjis.txt");
  host.ChooseFile(FileChoice{sjis, "sjis.txt"}).Answer(Reply::No);
  OnFileSaveAs(host, files);
  EXPECT_EQ(ReadFileBytes(sjis), Iconv("かな\nx①\n", "CP932"));
}

}  // namespace
}  // namespace kuvane
