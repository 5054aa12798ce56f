#include "batch/options.h"

#include <gtest/gtest.h>

#include <sstream>

#include "batch/locale_text.h"

namespace kuvane::batch {
namespace {

std::optional<std::string> FromUtf8(std::string_view text) {
  return ConvertToShiftJis(text, "UTF-8");
}

Options Parse(std::vector<std::string_view> args) { return ParseOptions(args, FromUtf8); }

// A pass in a form that shows every value it carries, so that a table can name it in one string.
std::string Describe(const PassRequest& p) {
  std::ostringstream s;
  switch (p.kind) {
    case PassRequest::Kind::Width:
      s << "width " << p.width.hiragana << p.width.katakana << p.width.alpha << p.width.digit
        << p.width.other;
      break;
    case PassRequest::Kind::Symbols:
      s << "symbols ";
      for (auto v : p.symbols) s << v;
      break;
    case PassRequest::Kind::Case:
      s << "case " << p.mode;
      break;
    case PassRequest::Kind::Kana:
      s << "kana " << p.mode;
      break;
    case PassRequest::Kind::ExpandTabs:
      s << "tabs " << p.tab_width;
      break;
    case PassRequest::Kind::TabsToCommas:
      s << "t2c";
      break;
    case PassRequest::Kind::CommasToTabs:
      s << "c2t";
      break;
    case PassRequest::Kind::DeleteEmptyLines:
      s << "empty";
      break;
    case PassRequest::Kind::DeleteBlankLines:
      s << "blank";
      break;
    case PassRequest::Kind::DeletePrefix:
      s << "prefix";
      for (unsigned char c : p.prefix) s << ' ' << std::hex << static_cast<int>(c) << std::dec;
      break;
    case PassRequest::Kind::DeleteList:
      s << "list " << p.mode;
      break;
  }
  return s.str();
}

std::string DescribeAll(const Options& o) {
  std::string out;
  for (const PassRequest& p : o.passes) out += (out.empty() ? "" : "; ") + Describe(p);
  return out;
}

TEST(BatchOptions, PassesKeepTheirOrderAndDialogValues) {
  struct Case {
    std::vector<std::string_view> args;
    std::string passes;
  };
  const Case cases[] = {
      {{"--width=hiragana=half,katakana=full,alpha=half,digit=full,symbol=half"}, "width 11212"},
      {{"--width=hiragana=half-plain,katakana=half-plain"}, "width 23000"},
      {{"--width=katakana=half"}, "width 02000"},
      {{"--width", "symbol=full"}, "width 00001"},  // unnamed groups stay 0
      {{"--symbols=1=full,7=half,4=half"}, "symbols 1002002"},
      {{"--case=upper", "--case=lower"}, "case 0; case 1"},
      {{"--kana=hiragana", "--kana=katakana"}, "kana 0; kana 1"},
      {{"--expand-tabs", "--expand-tabs=8", "--expand-tabs=3"}, "tabs 4; tabs 8; tabs 3"},
      {{"--tabs-to-commas", "--commas-to-tabs", "--tabs-to-commas"}, "t2c; c2t; t2c"},
      {{"--delete-empty-lines", "--delete-blank-lines"}, "empty; blank"},
      {{"--delete-prefix=abc"}, "prefix 61 62 63"},
      {{"--delete-prefix", "~x"}, "prefix 7e 78"},
      {{"--delete-prefix=ＡＢ"}, "prefix 82 60 82 61"},  // the locale text in Shift-JIS
      {{"--delete-prefix=ｶﾞ"}, "prefix b6 de"},          // half-width kana
      {{"--delete-list=1", "--delete-list=2"}, "list 1; list 2"},
  };
  for (const Case& c : cases) {
    const Options o = Parse(c.args);
    EXPECT_EQ(DescribeAll(o), c.passes) << c.args[0];
    EXPECT_EQ(o.action, Action::Convert);
  }
}

TEST(BatchOptions, FilesAndTargets) {
  Options o = Parse({"--case=upper", "in.txt", "-o", "out.txt"});
  EXPECT_EQ(o.input, "in.txt");
  EXPECT_EQ(o.output, "out.txt");
  EXPECT_FALSE(o.in_place);

  o = Parse({"-"});
  EXPECT_EQ(o.input, "");  // standard input
  o = Parse({});
  EXPECT_EQ(o.input, "");
  o = Parse({"--", "-"});
  EXPECT_EQ(o.input, "-");  // after "--" a lone dash is a file name
  o = Parse({"--in-place", "a.txt", "--delete-blank-lines"});
  EXPECT_TRUE(o.in_place);
  EXPECT_EQ(o.input, "a.txt");

  o = Parse({"--restore", "secret.txt"});
  EXPECT_EQ(o.action, Action::Restore);
  o = Parse({"--encrypt", "--in-place", "secret.txt"});
  EXPECT_EQ(o.action, Action::Encrypt);
}

TEST(BatchOptions, HelpAndVersionEndTheParse) {
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, Action::Help);
  EXPECT_EQ(Parse({"--case=upper", "--version", "x", "y"}).action, Action::Version);
  EXPECT_THROW(Parse({"--bogus", "--help"}), UsageError);
}

TEST(BatchOptions, UsageErrors) {
  struct Case {
    std::vector<std::string_view> args;
    std::string_view reason;  // a part of the message
  };
  const std::string too_long = "--delete-prefix=" + std::string(81, 'a');
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"-x"}, "unknown option"},
      {{"--width"}, "needs a value"},
      {{"--width=alpha"}, "expected GROUP=MODE"},
      {{"--width=alpha=full,"}, "expected GROUP=MODE"},
      {{"--width=kanji=full"}, "unknown group \"kanji\""},
      {{"--width=hiragana=full"}, "unknown mode \"full\""},  // hiragana has no widening
      {{"--width=alpha=full,alpha=half"}, "named twice"},
      {{"--symbols=0=full"}, "unknown group \"0\""},
      {{"--symbols=8=full"}, "unknown group"},
      {{"--symbols=1=half-plain"}, "unknown mode"},
      {{"--case=title"}, "unknown case"},
      {{"--case"}, "needs a value"},
      {{"--kana=romaji"}, "unknown kana"},
      {{"--expand-tabs=0"}, "tab width \"0\""},
      {{"--expand-tabs=-4"}, "tab width"},
      {{"--expand-tabs=4x"}, "tab width"},
      {{"--expand-tabs=32768"}, "tab width"},
      {{"--tabs-to-commas=1"}, "takes no value"},
      {{"--delete-prefix="}, "empty"},
      {{"--delete-prefix= abc"}, "space"},
      {{"--delete-prefix=\tabc"}, "control"},
      {{"--delete-prefix=€"}, "no Shift-JIS form"},
      {{"--delete-prefix=\xff"}, "no Shift-JIS form"},  // not valid in the locale encoding
      {{too_long}, "longer than 80"},
      {{"--delete-list=3"}, "unknown list"},
      {{"a.txt", "b.txt"}, "only one FILE"},
      {{"-o"}, "needs a value"},
      {{"-o", "x", "-o", "y"}, "more than once"},
      {{"-o", "x", "--in-place", "a.txt"}, "cannot be combined with --in-place"},
      {{"--in-place"}, "needs a FILE"},
      {{"--in-place", "-"}, "needs a FILE"},
      {{"--encrypt"}, "needs a FILE"},
      {{"--encrypt", "-"}, "needs a FILE"},
      {{"--encrypt", "--case=upper", "a.txt"}, "cannot be combined with conversions"},
      {{"--restore", "-o", "x", "a.txt"}, "cannot be combined with -o"},
      {{"--encrypt", "--restore", "a.txt"}, "only once"},
  };
  for (const Case& c : cases) {
    try {
      Parse(c.args);
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const UsageError& e) {
      EXPECT_NE(std::string_view(e.what()).find(c.reason), std::string_view::npos) << e.what();
      EXPECT_EQ(std::string_view(e.what()).find('\n'), std::string_view::npos);
    }
  }
}

TEST(BatchOptions, LongPrefixAtTheLimitIsAccepted) {
  const std::string eighty(80, 'a');
  EXPECT_EQ(Parse({"--delete-prefix=" + eighty}).passes.at(0).prefix, eighty);
  // 40 full-width characters are 80 Shift-JIS bytes, though 120 bytes of UTF-8.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "あ";
  EXPECT_EQ(Parse({"--delete-prefix=" + forty}).passes.at(0).prefix.size(), 80u);
}

TEST(BatchLocaleText, ConvertsFromTheNamedEncoding) {
  EXPECT_EQ(ConvertToShiftJis("\xa3\xc1\xa4\xa2", "EUC-JP"), "\x82\x60\x82\xa0");  // Ａあ
  EXPECT_EQ(ConvertToShiftJis("ｱ~\\", "UTF-8"), "\xb1~\\");     // half-width kana stays one byte
  EXPECT_EQ(ConvertToShiftJis("\xc3", "UTF-8"), std::nullopt);  // cut short
  EXPECT_EQ(ConvertToShiftJis("\xe9", "ISO-8859-1"), std::nullopt);  // é has no Shift-JIS form
}

TEST(BatchOptions, HelpNamesEveryOptionAndAnExample) {
  const std::string help = UsageText();
  for (std::string_view name :
       {"--width=", "--symbols=", "--case=", "--kana=", "--expand-tabs[=N]", "--tabs-to-commas",
        "--commas-to-tabs", "--delete-empty-lines", "--delete-blank-lines",
        "--delete-prefix=", "--delete-list=", "--encrypt", "--restore", "-o FILE", "--in-place",
        "--help", "--version", "Example:"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace kuvane::batch
