#include "batch/locale_text.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kuvane::batch
