#include "batch/options.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <sstream>

#include "app/settings.h"
#include "batch/locale_text.h"
#include "convert/jis_x0208_conversion.h"

namespace kuvane::batch {
namespace {

// The parser calls this for text it must hold in Shift-JIS, such as a prefix. An empty optional
// means that the text is malformed or has no such form, and the parser turns that into a usage
// error.
std::optional<std::string> FromUtf8(std::string_view text) {
  return ConvertToShiftJis(text, "UTF-8");
}
// The way back, used when a pass is spelled as an option again.
std::optional<std::string> ToUtf8(std::string_view sjis) {
  return ConvertFromShiftJis(sjis, "UTF-8");
}

// The list starts with the first real argument, without the program's name. It holds views, so the
// strings behind them must live until the call returns.
Options Parse(std::vector<std::string_view> args) { return ParseOptions(args, FromUtf8); }

// A pass in a form that shows every value it carries, so that a table can name it in one string.
std::string Describe(const PassRequest& p) {
  // The option's name decides which type is asked of Values, and that type has to be the one the
  // parser stored. A new pass needs its own branch here; until then it comes out as "unknown pass"
  // and fails the comparison.
  std::ostringstream s;
  const std::string_view option = p.pass->option;
  if (option == "--width") {
    const auto& width = p.Values<WidthGroupOptions>();
    // Five digits, one for each group in this fixed order. The last group is called "symbol" on
    // the command line.
    s << "width " << width.hiragana << width.katakana << width.alpha << width.digit << width.other;
  } else if (option == "--symbols") {
    s << "symbols ";
    // Seven digits without separators, the first for group 1. Groups 1=full, 4=half and 7=half
    // give 1002002, in whatever order they were named.
    for (auto v : p.Values<std::array<std::int16_t, 7>>()) s << v;
  } else if (option == "--case") {
    s << "case " << p.Values<std::int16_t>();
  } else if (option == "--kana") {
    s << "kana " << p.Values<std::int16_t>();
  } else if (option == "--expand-tabs") {
    s << "tabs " << p.Values<int>();
  } else if (option == "--tabs-to-commas") {
    s << "t2c";
  } else if (option == "--commas-to-tabs") {
    s << "c2t";
  } else if (option == "--delete-empty-lines") {
    s << "empty";
  } else if (option == "--delete-blank-lines") {
    s << "blank";
  } else if (option == "--delete-prefix") {
    s << "prefix";
    // The loop variable is unsigned so that a byte such as 0x82 prints as 82 and not as a negative
    // number widened with f digits. The cast to int makes the stream print a number instead of a
    // character.
    for (unsigned char c : p.Values<std::string>())
      s << ' ' << std::hex << static_cast<int>(c) << std::dec;
  } else if (option == "--delete-list") {
    s << "list " << p.Values<std::int16_t>();
  } else if (option == "--unify-codes") {
    s << "unify";
  } else if (option == "--jis-x0208") {
    s << "jis " << (p.Values<AlnumWidth>() == AlnumWidth::Full ? "full" : "half");
  } else if (option == "--dashes") {
    // Without the cast the stream would print the eight-bit value as a character.
    s << "dashes " << static_cast<int>(p.Values<std::uint8_t>());
  } else {
    s << "unknown pass " << option;
  }
  return s.str();
}

std::string DescribeAll(const Options& o) {
  std::string out;
  // The separator goes only between passes, so an empty list gives an empty string.
  for (const PassRequest& p : o.passes) out += (out.empty() ? "" : "; ") + Describe(p);
  return out;
}

// Repeated options stay separate passes in the order given; none replaces or merges with an
// earlier one.
TEST(BatchOptions, PassesKeepTheirOrderAndDialogValues) {
  struct Case {
    std::vector<std::string_view> args;
    std::string passes;
  };
  // The numbers of the width modes depend on the group. Katakana counts full as 1, half as 2 and
  // half-plain as 3, but hiragana has no full, so there half is 1 and half-plain is 2. That is why
  // half-plain for both reads 23000.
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
      {{"--unify-codes", "--unify-codes"}, "unify; unify"},
      {{"--jis-x0208", "--jis-x0208=half", "--jis-x0208=full"}, "jis half; jis half; jis full"},
      // The rule bits: kana 1, digits 2, join 4; alone, the option runs the first two.
      {{"--dashes", "--dashes=none", "--dashes=join", "--dashes=digits,kana"},
       "dashes 3; dashes 0; dashes 4; dashes 3"},
      {{"--dashes=kana", "--dashes=kana,digits,join"}, "dashes 1; dashes 7"},
  };
  for (const Case& c : cases) {
    const Options o = Parse(c.args);
    EXPECT_EQ(DescribeAll(o), c.passes) << c.args[0];
    EXPECT_EQ(o.action, Action::Convert);
  }
}

TEST(BatchOptions, FilesAndTargets) {
  // Options may stand before and after the file name, as the --in-place case further down shows as
  // well.
  Options o = Parse({"--case=upper", "in.txt", "-o", "out.txt"});
  EXPECT_EQ(o.input, "in.txt");
  EXPECT_EQ(o.output, "out.txt");
  EXPECT_FALSE(o.in_place);

  o = Parse({"-"});
  EXPECT_EQ(o.input, "");  // standard input
  o = Parse({});
  EXPECT_EQ(o.input, "");
  // The same dash without "--" before it meant standard input, which is stored as an empty name.
  o = Parse({"--", "-"});
  EXPECT_EQ(o.input, "-");  // after "--" a lone dash is a file name
  o = Parse({"--in-place", "a.txt", "--delete-blank-lines"});
  EXPECT_TRUE(o.in_place);
  EXPECT_EQ(o.input, "a.txt");

  o = Parse({"--restore", "secret.txt"});
  EXPECT_EQ(o.action, Action::Restore);
  // --in-place is the one target option accepted next to --encrypt; -o with --restore is refused
  // in the table of errors.
  o = Parse({"--encrypt", "--in-place", "secret.txt"});
  EXPECT_EQ(o.action, Action::Encrypt);
}

TEST(BatchOptions, JobsAreANumberFromOneTo1024) {
  EXPECT_EQ(Parse({"a.txt", "b.txt", "-O", "out"}).jobs, 0u) << "unset: one per core";
  struct Accepted {
    std::vector<std::string_view> args;
    unsigned jobs;
  };
  for (const Accepted& c : {Accepted{{"--jobs=1"}, 1}, Accepted{{"--jobs", "1024"}, 1024},
                            Accepted{{"-j", "8"}, 8}, Accepted{{"-j", "1023"}, 1023}}) {
    std::vector<std::string_view> args = c.args;
    args.insert(args.end(), {"a.txt", "b.txt", "-O", "out"});
    EXPECT_EQ(Parse(args).jobs, c.jobs) << c.args.back();
  }
  for (const std::string_view value : {"0", "1025", "-1", "8x", "", "99999999999999999999"}) {
    try {
      Parse({"-j", value, "a.txt", "b.txt", "-O", "out"});
      ADD_FAILURE() << "accepted: -j " << value;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string_view(e.what()).find("from 1 to 1024"), std::string_view::npos)
          << e.what();
    }
  }
}

// Arguments are read from left to right and --help or --version stops the reading. An unknown
// option or a second file behind it is never looked at, while an unknown option before it is still
// an error.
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
      {{"--unify-codes=1"}, "takes no value"},
      {{"--jis-x0208=wide"}, "unknown width \"wide\""},
      {{"--jis-x0208="}, "unknown width"},
      {{"--dashes="}, "unknown rule \"\""},
      {{"--dashes=kana,"}, "unknown rule \"\""},
      {{"--dashes=hyphen"}, "unknown rule \"hyphen\""},
      {{"--dashes=kana,none"}, "unknown rule \"none\""},
      {{"--dashes=join,kana,join"}, "rule \"join\" named twice"},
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
      {{"--encrypt", "a.txt", "b.txt"}, "takes one FILE"},
      {{"--restore", "a.txt", "b.txt", "c.txt"}, "takes one FILE"},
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
  // One byte fewer than the prefix refused among the usage errors, so the two tests together fix
  // the limit at exactly 80.
  const std::string eighty(80, 'a');
  EXPECT_EQ(Parse({"--delete-prefix=" + eighty}).passes.at(0).Values<std::string>(), eighty);
  // 40 full-width characters are 80 Shift-JIS bytes, though 120 bytes of UTF-8.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "あ";
  // Each あ takes three bytes in UTF-8 and two in Shift-JIS. A limit applied before the conversion
  // would see 120 bytes and refuse the text.
  EXPECT_EQ(Parse({"--delete-prefix=" + forty}).passes.at(0).Values<std::string>().size(), 80u);
}

// Saved passes must mean the same when read again, so each one is parsed, spelled, parsed once
// more and compared.
TEST(BatchOptions, EveryPassIsSpelledBackAsAnOptionThatGivesTheSameRequest) {
  struct Case {
    std::string_view given;
    std::string_view spelled;
  };
  // The spelling has one fixed form. Groups and rules come in their own order, not the order
  // given, and a value left to its default is written out: a bare --expand-tabs becomes
  // --expand-tabs=4, a bare --dashes becomes --dashes=kana,digits.
  const Case cases[] = {
      {"--width=symbol=half,hiragana=half-plain,katakana=full,digit=full,alpha=half",
       "--width=hiragana=half-plain,katakana=full,alpha=half,digit=full,symbol=half"},
      {"--width=katakana=half-plain", "--width=katakana=half-plain"},
      {"--width=hiragana=half,katakana=half", "--width=hiragana=half,katakana=half"},
      {"--symbols=7=half,1=full,4=half", "--symbols=1=full,4=half,7=half"},
      {"--symbols=2=full,3=half,5=full,6=half", "--symbols=2=full,3=half,5=full,6=half"},
      {"--case=upper", "--case=upper"},
      {"--case=lower", "--case=lower"},
      {"--kana=hiragana", "--kana=hiragana"},
      {"--kana=katakana", "--kana=katakana"},
      {"--expand-tabs", "--expand-tabs=4"},
      {"--expand-tabs=32767", "--expand-tabs=32767"},
      {"--tabs-to-commas", "--tabs-to-commas"},
      {"--commas-to-tabs", "--commas-to-tabs"},
      {"--delete-empty-lines", "--delete-empty-lines"},
      {"--delete-blank-lines", "--delete-blank-lines"},
      {"--delete-prefix=~ＡｶﾞB,=x", "--delete-prefix=~ＡｶﾞB,=x"},
      {"--delete-list=1", "--delete-list=1"},
      {"--delete-list=2", "--delete-list=2"},
      {"--unify-codes", "--unify-codes"},
      {"--jis-x0208", "--jis-x0208=half"},
      {"--jis-x0208=full", "--jis-x0208=full"},
      {"--dashes", "--dashes=kana,digits"},
      {"--dashes=join,digits", "--dashes=digits,join"},
      {"--dashes=none", "--dashes=none"},
  };
  std::set<std::string_view> spelled_options;
  for (const Case& c : cases) {
    const Options given = Parse({c.given});
    // An assertion that ends the test, because the next lines use the first pass and must not run
    // on an empty list.
    ASSERT_EQ(given.passes.size(), 1u) << c.given;
    const std::string spelled = FormatPass(given.passes[0], ToUtf8);
    EXPECT_EQ(spelled, c.spelled);
    // The spelled text goes through the parser again, so a spelling that looks right but is not
    // accepted fails too.
    EXPECT_EQ(DescribeAll(Parse({spelled})), DescribeAll(given)) << spelled;
    spelled_options.insert(given.passes[0].pass->option);
  }
  // Goes through the registry itself: a pass added there without a row in the table above makes
  // this test fail.
  for (const PassInfo& pass : Passes())
    EXPECT_TRUE(spelled_options.contains(pass.option)) << "no case spells " << pass.option;
}

// The names are searched together with the form of their value: "=" directly after the name where
// one is required, brackets where it may be left out. A help text that lists an option but shows
// its value wrongly fails as well.
TEST(BatchOptions, HelpNamesEveryOptionAndAnExample) {
  const std::string help = UsageText();
  for (std::string_view name : {"--width=",
                                "--symbols=",
                                "--case=",
                                "--kana=",
                                "--expand-tabs[=N]",
                                "--tabs-to-commas",
                                "--commas-to-tabs",
                                "--delete-empty-lines",
                                "--delete-blank-lines",
                                "--delete-prefix=",
                                "--delete-list=",
                                "--unify-codes",
                                "--jis-x0208[=half|full]",
                                "--dashes[=RULES]",
                                "--encrypt",
                                "--restore",
                                "-o FILE",
                                "--in-place",
                                "--help",
                                "--version",
                                "Example:"})
    EXPECT_NE(help.find(name), std::string::npos) << name;
}

// The defaults the help text names are those the parser gives an option without its value.
TEST(BatchOptions, HelpNamesTheDefaultsTheParserGives) {
  std::string help;  // wrapped lines joined, so that a phrase cut by a line end is found
  for (const char c : UsageText()) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank || (!help.empty() && help.back() != ' ')) help += blank ? ' ' : c;
  }
  const auto value_of = [](std::string_view option) {
    const std::string spelled = FormatPass(Parse({option}).passes.at(0), ToUtf8);
    return spelled.substr(spelled.find('=') + 1);
  };
  const std::string phrases[] = {
      "(default " + value_of("--expand-tabs") + ")",
      "; default " + value_of("--dashes") + " ",
      " " + value_of("--jis-x0208") + " (default) ",
      "(default " + Parse({"--backup", "--in-place", "a.txt"}).backup_suffix.value() + ")",
  };
  for (const std::string& phrase : phrases)
    EXPECT_NE(help.find(phrase), std::string::npos) << phrase << "\n" << help;
}

}  // namespace
}  // namespace kuvane::batch
