// One code for each character: every double-byte code is checked against the C library's code
// page 932 decoding.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/code_unification.h"
#include "cp932_reference.h"

namespace kuvane {
namespace {

using testing::AllDoubleByteCodes;
using testing::Bytes;
using testing::CodesOfEachCharacter;
using testing::Decode;
using testing::Hex;
using testing::InIbm;
using testing::InJisRows;
using testing::InNecSpecial;
using testing::S;
using testing::Unify;

TEST(CodeUnification, EveryDuplicatedCodeBecomesTheOneCodePage932Writes) {
  int replaced = 0;
  for (const auto& [cp, codes] : CodesOfEachCharacter()) {
    // JIS X 0208 first, then the NEC special row, then the IBM extensions.
    unsigned preferred = 0;
    for (bool (*range)(unsigned) : {InJisRows, InNecSpecial, InIbm}) {
      for (unsigned c : codes) {
        if (preferred == 0 && range(c)) preferred = c;
      }
    }
    for (unsigned code : codes) {
      const std::string out = Unify(Bytes(code));
      if (codes.size() == 1) {
        EXPECT_EQ(Hex(out), Hex(Bytes(code))) << "a code of its own";
        continue;
      }
      ASSERT_NE(preferred, 0u) << Hex(Bytes(code));
      EXPECT_EQ(Hex(out), Hex(Bytes(preferred))) << "for " << Hex(Bytes(code));
      EXPECT_EQ(Decode(out), std::u32string(1, cp)) << Hex(Bytes(code));
      if (code != preferred) ++replaced;
    }
  }
  // The 374 NEC-selected IBM extensions, 9 NEC special characters (≒ ≡ ∫ √ ⊥ ∠ ∵ ∩ ∪) and
  // 15 IBM extensions (￢ ∵ ㈱ № ℡ Ⅰ..Ⅹ).
  EXPECT_EQ(replaced, 374 + 9 + 15);
}

TEST(CodeUnification, LeavesEveryOtherCodeAndByte) {
  for (unsigned code : AllDoubleByteCodes()) {
    const std::u32string cp = Decode(Bytes(code));
    if (cp.size() == 1 && CodesOfEachCharacter().at(cp[0]).size() > 1) continue;
    ASSERT_EQ(Hex(Unify(Bytes(code))), Hex(Bytes(code)));
  }
  std::string singles;
  for (unsigned b = 0; b <= 0xFF; ++b) {
    if (!IsLeadByte(static_cast<std::uint8_t>(b))) singles.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(Hex(Unify(singles)), Hex(singles));
}

TEST(CodeUnification, Examples) {
  struct Case {
    unsigned in;
    unsigned out;
  };
  const Case cases[] = {
      {0x8790, 0x81E0},  // ≒ NEC special row to JIS X 0208
      {0x879A, 0x81E6},  // ∵
      {0xFA5B, 0x81E6},  // ∵ IBM extension to JIS X 0208
      {0xFA54, 0x81CA},  // ￢
      {0xEEF9, 0x81CA},  // ￢ NEC-selected to JIS X 0208
      {0xFA58, 0x878A},  // ㈱ IBM extension to NEC special row
      {0xFA59, 0x8782},  // №
      {0xFA5A, 0x8784},  // ℡
      {0xFA4A, 0x8754},  // Ⅰ
      {0xFA53, 0x875D},  // Ⅹ
      {0xEEEF, 0xFA40},  // ⅰ NEC-selected to IBM extension
      {0xED40, 0xFA5C},  // 纊
      {0xEEEC, 0xFC4B},  // the last NEC-selected kanji
      {0xFA5C, 0xFA5C},  // 纊 is written as an IBM extension
      {0x8740, 0x8740},  // ① has one code
      {0x81E0, 0x81E0},  // ≒ in JIS X 0208 stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Unify(Bytes(c.in))), Hex(Bytes(c.out))) << Hex(Bytes(c.in));
  }
  // Only character starts are judged: FA 5B after a lead byte is a trail byte and a single byte.
  EXPECT_EQ(Hex(Unify(S({0x88FA, 0x5B, 0xFA5B, '\n'}))), Hex(S({0x88FA, 0x5B, 0x81E6, '\n'})));
  EXPECT_EQ(Hex(Unify(S({0xE0ED, 0x40, 0x8740, 0xED40}))), Hex(S({0xE0ED, 0x40, 0x8740, 0xFA5C})));
}

}  // namespace
}  // namespace kuvane
