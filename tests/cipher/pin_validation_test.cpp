#include "cipher/pin_validation.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_host.h"

namespace kuvane {
namespace {

constexpr char kNotAnInteger[] = "整数値を入力してください。";
constexpr char kOutOfRange[] = "0 と 9999 の２つ整数値を入力してください。";
constexpr char kTooLong[] = "80 文字数よりも少なく入力してください。";

TEST(PinTextTest, AcceptsOnlyAnUnsignedDecimalUpTo9999) {
  struct Case {
    const char* text;
    int pin;  // -1 when refused
    const char* message;
    Icon icon;
  };
  const Case cases[] = {
      {"0", 0, nullptr, Icon::None},
      {"9999", 9999, nullptr, Icon::None},
      {" 42\t", 42, nullptr, Icon::None},
      {"\t 0042  ", 42, nullptr, Icon::None},
      {"", -1, kNotAnInteger, Icon::None},
      {" \t ", -1, kNotAnInteger, Icon::None},
      {"12 3", -1, kNotAnInteger, Icon::None},
      {"-1", -1, kNotAnInteger, Icon::None},
      {"+1", -1, kNotAnInteger, Icon::None},
      {"12a", -1, kNotAnInteger, Icon::None},
      {"１２", -1, kNotAnInteger, Icon::None},  // full-width digits are no digits here
      {"\n12", -1, kNotAnInteger, Icon::None},
      {"65536", -1, kNotAnInteger, Icon::None},
      {"99999999999999999999", -1, kNotAnInteger, Icon::None},
      {"10000", -1, kOutOfRange, Icon::Exclamation},
      {"65535", -1, kOutOfRange, Icon::Exclamation},
      {" 000010000 ", -1, kOutOfRange, Icon::Exclamation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::uint16_t pin = 77;
    const auto refusal = CheckPinText(c.text, pin);
    if (c.pin >= 0) {
      EXPECT_FALSE(refusal.has_value());
      EXPECT_EQ(pin, c.pin);
    } else {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->field, CipherField::Pin);
      EXPECT_EQ(refusal->text, c.message);
      EXPECT_EQ(refusal->icon, c.icon);
      EXPECT_EQ(pin, 77) << "a refused text must leave the PIN alone";
    }
  }
}

TEST(CipherPathTest, LimitCountsShiftJisBytes) {
  const std::string ascii80 = "/" + std::string(79, 'a');
  // Kanji take two bytes, half-width katakana one.
  const std::string kanji = "/" + std::string(76, 'a') + "漢";
  const std::string kana = "/" + std::string(78, 'a') + "ｱ";

  struct Case {
    std::string path;
    bool accepted;
  };
  const Case cases[] = {
      {ascii80, true},
      {ascii80 + "b", false},
      {kanji + "/", true},
      {kanji + "/b", false},
      {kana, true},
      {kana + "ｲ", false},
      {std::string(80, '\xFF'), true},  // bytes that are no UTF-8 count one each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto refusal = CheckCipherPath(c.path);
    EXPECT_EQ(!refusal.has_value(), c.accepted);
    if (refusal) {
      EXPECT_EQ(refusal->field, CipherField::File);
      EXPECT_EQ(refusal->text, kTooLong);
      EXPECT_EQ(refusal->icon, Icon::Exclamation);
    }
  }
  EXPECT_EQ(ShiftJisLength("ﾌｧｲﾙ漢字a"), 4u + 4u + 1u);
  EXPECT_EQ(ShiftJisLength("\xE6\xBC"), 2u);  // a truncated sequence: two stray bytes
}

TEST(CipherDialogCheckTest, ChecksThePinBeforeThePathAndStoresOnlyOnSuccess) {
  const std::string long_path(81, 'a');
  std::uint16_t pin = 5;
  auto refusal = CheckCipherDialog("x", long_path, pin);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->field, CipherField::Pin);

  refusal = CheckCipherDialog("123", long_path, pin);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->field, CipherField::File);
  EXPECT_EQ(pin, 5);

  EXPECT_FALSE(CheckCipherDialog("123", "/tmp/a.txt", pin).has_value());
  EXPECT_EQ(pin, 123);
}

TEST(CipherDialogCheckTest, RefusalIsShownUnderTheApplicationTitleWithoutThePin) {
  std::uint16_t pin = 0;
  const auto range = CheckPinText("43210", pin);
  ASSERT_TRUE(range.has_value());
  testing::ScriptedHost host;
  ShowCipherRefusal(host, *range);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, kOutOfRange);
  EXPECT_EQ(host.messages[0].caption, "Windows アプリケーション KUVANE");
  EXPECT_EQ(host.messages[0].buttons, Buttons::Ok);
  EXPECT_EQ(host.messages[0].icon, Icon::Exclamation);
  EXPECT_EQ(host.messages[0].text.find("43210"), std::string::npos);
}

}  // namespace
}  // namespace kuvane
