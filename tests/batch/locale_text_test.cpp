// How texts are converted for the locale, and how names and messages show in a UTF-8 locale:
// escaped where the terminal would take a byte for something else, and quoted on a line of
// their own.

#include "batch/locale_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace kuvane::batch {
namespace {

TEST(BatchLocaleText, ConvertsFromTheNamedEncoding) {
  EXPECT_EQ(ConvertToShiftJis("\xa3\xc1\xa4\xa2", "EUC-JP"), "\x82\x60\x82\xa0");  // Ａあ
  EXPECT_EQ(ConvertToShiftJis("ｱ~\\", "UTF-8"), "\xb1~\\");     // half-width kana stays one byte
  EXPECT_EQ(ConvertToShiftJis("\xc3", "UTF-8"), std::nullopt);  // cut short
  EXPECT_EQ(ConvertToShiftJis("\xe9", "ISO-8859-1"), std::nullopt);  // é has no Shift-JIS form
  // Back again; a text of half-width kana grows to three times its size in UTF-8.
  EXPECT_EQ(ConvertFromShiftJis("\x82\x60\x82\xa0", "EUC-JP"), "\xa3\xc1\xa4\xa2");
  const std::string kana(100, '\xb1');
  std::string utf8;
  for (int i = 0; i < 100; ++i) utf8 += "ｱ";
  EXPECT_EQ(ConvertFromShiftJis(kana, "UTF-8"), utf8);
  EXPECT_EQ(ConvertFromShiftJis(kana, "UTF-32LE")->size(), 400u);
  EXPECT_EQ(ConvertFromShiftJis("\x82", "UTF-8"), std::nullopt);  // a lead byte alone
}

// The locale of the test, set for one test and put back after it.
class InLocale {
 public:
  explicit InLocale(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~InLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

TEST(LocaleText, EscapesControlsInvalidBytesAndBidirectionalMarks) {
  const InLocale locale("C.UTF-8");
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain 日本.txt\t", "plain 日本.txt\t"},
      {"a\nb\r\x1B[2J\x7F", "a\\x0Ab\\x0D\\x1B[2J\\x7F"},
      {"\xC2\x85", "\\xC2\\x85"},  // C1 control NEL
      {"a\xFF\xE6\x97", "a\\xFF\\xE6\\x97"},
      // Each bidirectional control at the ends of its ranges, and the character past them.
      {"\u061C\u200E\u200F", "\\xD8\\x9C\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},
      {"\u202A\u202E\u202F", "\\xE2\\x80\\xAA\\xE2\\x80\\xAE\u202F"},
      {"\u2064\u2066\u2069\u206A", "\u2064\\xE2\\x81\\xA6\\xE2\\x81\\xA9\u206A"},
      {"\u2029", "\u2029"},
      {"a\\b\"c", "a\\b\"c"},  // no quoting in a message
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(EscapeForLocale(c.text), c.shown);
  }
}

TEST(LocaleText, NamesAreQuotedOnlyWhenTheyWouldNotShowAsThemselves) {
  const InLocale locale("C.UTF-8");
  if (!locale.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"dir/日本 語.txt", "dir/日本 語.txt"},
      {"two\nlines", "\"two\\x0Alines\""},
      {"a\xFF", "\"a\\xFF\""},
      {"a\xFE", "\"a\\xFE\""},
      {"evil\u202Etxt.exe", "\"evil\\xE2\\x80\\xAEtxt.exe\""},
      // A name that spells an escape, or holds a quote, is told apart from what it spells.
      {"two\\x0Alines", "\"two\\\\x0Alines\""},
      {"\"quoted\"", "\"\\\"quoted\\\"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuoteNameForLocale(c.name), c.shown);
  }
}

}  // namespace
}  // namespace kuvane::batch
