/*
 * Checks what the cipher dialog accepts before a PIN is stored. CheckPinText judges one text,
 * CheckCipherDialog adds the repeated PIN that encrypting asks for, and ShowCipherRefusal turns a
 * refusal into a message box. Both checks return nothing on success and write the PIN through
 * their last argument; on refusal they name the field at fault and leave that argument untouched.
 */
#include "cipher/pin_validation.h"

#include <gtest/gtest.h>

#include <string>

#include "scripted_host.h"

namespace kuvane {
namespace {

constexpr char kNotAnInteger[] = "整数値を入力してください。";
// The comparison is exact, so the full-width ２ in this text has to stay as it is.
constexpr char kOutOfRange[] = "0 と 9999 の２つ整数値を入力してください。";
constexpr char kMismatch[] = "暗証番号が一致しません。入力し直してください。";

TEST(PinTextTest, AcceptsOnlyAnUnsignedDecimalUpTo9999) {
  struct Case {
    const char* text;
    int pin;  // -1 when refused
    const char* message;
    Icon icon;
  };
  // The text must first be a number that fits 16 bits, and only then is it held against 9999.
  // Hence 65535 is out of range, with an icon, while 65536 counts as no integer, without one.
  // Spaces and tabs around the digits are dropped; a line feed is not.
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
    // No case yields 77, so finding it afterwards shows that nothing was written.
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

TEST(CipherDialogCheckTest, EncryptingWantsThePinTwiceRestoringOnce) {
  struct Case {
    const char* pin;
    const char* again;
    CipherMode mode;
    int stored;  // -1 when refused
    CipherField field;
  };
  // The confirmation is compared as a number, yet an empty one does not count as 0. 65659 is 65536
  // + 123 and would match if it were cut to 16 bits. When restoring, the second text is not looked
  // at. In accepted rows the field is only a filler.
  const Case cases[] = {
      {"123", "123", CipherMode::Encrypt, 123, CipherField::Pin},
      {"123", " 123\t", CipherMode::Encrypt, 123, CipherField::Pin},  // the same number
      {"123", "124", CipherMode::Encrypt, -1, CipherField::Confirmation},
      {"123", "", CipherMode::Encrypt, -1, CipherField::Confirmation},
      {"0", "", CipherMode::Encrypt, -1, CipherField::Confirmation},
      {"123", "65659", CipherMode::Encrypt, -1, CipherField::Confirmation},  // no wrap to 123
      {"x", "x", CipherMode::Encrypt, -1, CipherField::Pin},  // the PIN is checked first
      {"123", "", CipherMode::Restore, 123, CipherField::Pin},
      {"123", "999", CipherMode::Restore, 123, CipherField::Pin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pin) + "/" + c.again);
    std::uint16_t pin = 5;
    const auto refusal = CheckCipherDialog(c.pin, c.again, c.mode, pin);
    if (c.stored < 0) {
      ASSERT_TRUE(refusal.has_value());
      EXPECT_EQ(refusal->field, c.field);
      EXPECT_EQ(pin, 5) << "nothing stored on refusal";
      // A refused PIN text has its wording checked in the test of CheckPinText above, so only the
      // mismatch is compared here.
      if (c.field == CipherField::Confirmation) {
        EXPECT_EQ(refusal->text, kMismatch);
        EXPECT_EQ(refusal->icon, Icon::Exclamation);
      }
    } else {
      EXPECT_FALSE(refusal.has_value());
      EXPECT_EQ(pin, c.stored);
    }
  }
}

TEST(CipherDialogCheckTest, RefusalIsShownUnderTheApplicationTitleWithoutThePin) {
  std::uint16_t pin = 0;
  // 43210 fits 16 bits but exceeds 9999, which picks the refusal that carries an icon.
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
