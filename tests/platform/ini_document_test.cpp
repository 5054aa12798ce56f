#include "platform/ini_document.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuvane {
namespace {

struct Write {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

std::string Serialized(const IniDocument& document) {
  std::string text;
  const auto put = [&text](std::string_view piece) { text += piece; };
  document.Serialize(put);
  return text;
}

// `before` parsed, the writes set in order, and the whole text given back.
std::string Rewritten(const std::string& before, const std::vector<Write>& writes) {
  IniDocument document = IniDocument::Parse(before);
  for (const Write& w : writes) document.Set(w.section, w.key, w.value);
  return Serialized(document);
}

std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// Every line end becomes CR LF and every other byte stays, wherever a changed line or an added
// key falls: at the start, in the middle, at the very end of a text with or without a last line
// end, next to lone CRs and lines that only look like keys.
TEST(IniDocument, RewriteKeepsTheBytesAroundChangedAndAddedLines) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<Write> writes;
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
  for (const Case& c : cases) {
    EXPECT_EQ(Rewritten(c.before, c.writes), c.after) << c.name;
    const IniDocument stored = IniDocument::Parse(c.after);
    for (const Write& value : c.writes) {
      std::string last;  // these names are ASCII: the same name is the same upper-cased
      for (const Write& later : c.writes) {
        if (Upper(later.section) == Upper(value.section) && Upper(later.key) == Upper(value.key))
          last = later.value;
      }
      EXPECT_EQ(stored.Find(value.section, value.key), last) << c.name;
    }
    // Written again: nothing changes.
    EXPECT_EQ(Rewritten(c.after, c.writes), c.after) << c.name;
  }
}

TEST(IniDocument, DuplicateSectionsAndKeysUseTheFirstForReadingAndWriting) {
  const std::string text =
      "[TAB]\r\nA=1\r\nA=2\r\n"
      "[TAB]\r\nA=3\r\nB=4\r\n";
  const IniDocument document = IniDocument::Parse(text);
  EXPECT_EQ(document.Find("TAB", "A"), "1");
  EXPECT_EQ(document.Find("TAB", "B"), std::nullopt);  // only in the second section

  const std::string after = Rewritten(text, {{"TAB", "A", "5"}, {"TAB", "B", "6"}});
  EXPECT_EQ(after,
            "[TAB]\r\nA=5\r\nA=2\r\nB=6\r\n"
            "[TAB]\r\nA=3\r\nB=4\r\n");
  EXPECT_EQ(IniDocument::Parse(after).Find("TAB", "B"), "6");
}

// A refused name or value changes nothing, also when the section or the key would be new.
TEST(IniDocument, NamesAndValuesTheTextCannotHoldAreRefusedAndChangeNothing) {
  const std::string original = "[S]\r\nK=1\r\n";
  const Write refused[] = {
      {"S", "K", "two\r\nINJECTED=1"},
      {"S", "N", "lf\n"},
      {"T", "K", "cr\r"},
      {"S", "A=B", "1"},
      {"S", "", "1"},
      {"S", " K", "1"},
      {"S", "K ", "1"},
      {"S", "[X]", "1"},
      {"S", ";K", "1"},
      {"a]b", "K", "1"},
      {"S\nT", "K", "1"},
      {" S", "K", "1"},
      {"T", "", "1"},
  };
  for (const Write& w : refused) {
    IniDocument document = IniDocument::Parse(original);
    EXPECT_THROW(document.Set(w.section, w.key, w.value), std::invalid_argument)
        << w.section << "/" << w.key << "/" << w.value;
    EXPECT_EQ(Serialized(document), original) << w.section << "/" << w.key;
    EXPECT_EQ(document.Find("S", "K"), "1");
  }
}

TEST(IniDocument, IntegerTextThatIsNotADecimalNumberIsNoInteger) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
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
  for (const Case& c : cases) {
    EXPECT_EQ(ini::ParseDecimal(c.text), c.value) << '"' << c.text << '"';
    // As a stored value, every byte after the "=".
    const IniDocument document = IniDocument::Parse(std::string("[S]\r\nK=") + c.text + "\r\n");
    EXPECT_EQ(ini::ParseDecimal(document.Find("S", "K").value()), c.value) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kuvane
