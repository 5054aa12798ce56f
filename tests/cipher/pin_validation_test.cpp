#include "cipher/pin_validation.h"

#include <gtest/gtest.h>

#include <string>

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
    bool warning;
  };
  const Case cases[] = {
      {"0", 0, nullptr, false},
      {"9999", 9999, nullptr, false},
      {" 42\t", 42, nullptr, false},
      {"\t 0042  ", 42, nullptr, false},
      {"", -1, kNotAnInteger, false},
      {" \t ", -1, kNotAnInteger, false},
      {"12 3", -1, kNotAnInteger, false},
      {"-1", -1, kNotAnInteger, false},
      {"+1", -1, kNotAnInteger, false},
      {"12a", -1, kNotAnInteger, false},
      {"１２", -1, kNotAnInteger, false},  // full-width digits are no digits here
      {"\n12", -1, kNotAnInteger, false},
      {"65536", -1, kNotAnInteger, false},
      {"99999999999999999999", -1, kNotAnInteger, false},
      {"10000", -1, kOutOfRange, true},
      {"65535", -1, kOutOfRange, true},
      {" 000010000 ", -1, kOutOfRange, true},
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
      EXPECT_EQ(refusal->warning, c.warning);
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
      if (c.field == CipherField::Confirmation) {
        EXPECT_EQ(refusal->text, kMismatch);
        EXPECT_TRUE(refusal->warning);
      }
    } else {
      EXPECT_FALSE(refusal.has_value());
      EXPECT_EQ(pin, c.stored);
    }
  }
}

}  // namespace
}  // namespace kuvane
