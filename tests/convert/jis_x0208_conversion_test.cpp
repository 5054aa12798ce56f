// Vendor characters to plain JIS X 0208 text: every double-byte code is checked against the C
// library's code page 932 decoding and ICU's NFKC.

#include <gtest/gtest.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "convert/jis_x0208_conversion.h"
#include "cp932_reference.h"

namespace kuvane {
namespace {

using testing::AllDoubleByteCodes;
using testing::Bytes;
using testing::ConvertPieces;
using testing::Decode;
using testing::Hex;
using testing::InIbm;
using testing::InJisRows;
using testing::InNecSelected;
using testing::InNecSpecial;
using testing::S;

// NFKC of code points, for comparing what the conversion keeps.
std::u32string Nfkc(const std::u32string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfkc = unorm2_getNFKCInstance(&status);
  std::vector<UChar> src;
  for (char32_t c : text) {
    UChar units[2];
    std::int32_t n = 0;
    U16_APPEND_UNSAFE(units, n, static_cast<UChar32>(c));
    src.insert(src.end(), units, units + n);
  }
  std::vector<UChar> dst(src.size() * 18 + 4);
  const std::int32_t size =
      unorm2_normalize(nfkc, src.data(), static_cast<std::int32_t>(src.size()), dst.data(),
                       static_cast<std::int32_t>(dst.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::u32string out;
  for (std::int32_t i = 0; i < size;) {
    UChar32 c;
    U16_NEXT(dst.data(), i, size, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

// The code points JIS X 0208 has, each with its code.
const std::map<char32_t, unsigned>& JisCharacters() {
  static const auto jis = [] {
    std::map<char32_t, unsigned> map;
    for (unsigned code : AllDoubleByteCodes()) {
      if (!InJisRows(code)) continue;
      const std::u32string cp = Decode(Bytes(code));
      if (cp.size() == 1) map.emplace(cp[0], code);
    }
    return map;
  }();
  return jis;
}

bool IsFullWidthAlnum(unsigned c) { return c >= 0x824F && c <= 0x829A; }

struct JisResult {
  std::string bytes;
  std::int64_t unconverted = 0;
};

JisResult ToJis(std::string_view bytes, AlnumWidth width) {
  JisX0208Conversion conversion(width);
  JisResult result;
  result.bytes = ConvertPieces(conversion, {bytes});
  result.unconverted = conversion.unconverted();
  return result;
}

TEST(JisX0208Conversion, EveryVendorCharacterBecomesJisX0208OrStaysCounted) {
  int replaced = 0;
  int kept = 0;
  for (unsigned code : AllDoubleByteCodes()) {
    const std::string in = Bytes(code);
    const std::u32string cp = Decode(in);
    const bool vendor = InNecSpecial(code) || InNecSelected(code) || InIbm(code);
    for (AlnumWidth width : {AlnumWidth::Half, AlnumWidth::Full}) {
      const JisResult r = ToJis(in, width);
      if (!vendor || cp.size() != 1) {
        ASSERT_EQ(Hex(r.bytes), Hex(in));
        ASSERT_EQ(r.unconverted, 0) << Hex(in);
        continue;
      }
      if (r.bytes == in) {
        // Nothing JIS X 0208 has stands for it: the character itself or a piece of its NFKC
        // form is missing there.
        EXPECT_EQ(r.unconverted, 1) << Hex(in);
        EXPECT_EQ(JisCharacters().count(cp[0]), 0u) << Hex(in);
        bool missing = false;
        for (char32_t c : Nfkc(cp)) missing |= (c < 0x20 || c > 0x7E) && !JisCharacters().count(c);
        EXPECT_TRUE(missing) << Hex(in);
        if (width == AlnumWidth::Half) ++kept;
        continue;
      }
      EXPECT_EQ(r.unconverted, 0) << Hex(in);
      if (width == AlnumWidth::Half) ++replaced;
      // Made of ASCII and JIS X 0208 only, the same text under NFKC, the letters and digits
      // in the chosen width.
      for (std::size_t i = 0; i < r.bytes.size();) {
        const auto b = static_cast<unsigned char>(r.bytes[i]);
        if (!IsLeadByte(b)) {
          EXPECT_TRUE(b >= 0x20 && b <= 0x7E) << Hex(in) << " gives " << Hex(r.bytes);
          if (width == AlnumWidth::Full) {
            EXPECT_FALSE(std::isalnum(b)) << Hex(in) << " gives " << Hex(r.bytes);
          }
          i += 1;
          continue;
        }
        const unsigned c = b * 256u + static_cast<unsigned char>(r.bytes[i + 1]);
        EXPECT_TRUE(InJisRows(c)) << Hex(in) << " gives " << Hex(r.bytes);
        if (width == AlnumWidth::Half) {
          EXPECT_FALSE(IsFullWidthAlnum(c)) << Hex(in);
        }
        i += 2;
      }
      const std::u32string out_cp = Decode(r.bytes);
      EXPECT_EQ(Nfkc(out_cp), Nfkc(cp)) << Hex(in) << " gives " << Hex(r.bytes);
      // A character JIS X 0208 has takes that code, not its decomposition.
      if (JisCharacters().count(cp[0])) {
        EXPECT_EQ(out_cp, cp) << Hex(in);
      }
    }
  }
  EXPECT_GT(replaced, 0);
  EXPECT_GT(kept, 0);
}

TEST(JisX0208Conversion, Examples) {
  struct Case {
    const char* what;
    std::string in;
    std::string half;
    std::string full;
  };
  const Case cases[] = {
      {"①", S({0x8740}), "1", S({0x8250})},
      {"⑳", S({0x8753}), "20", S({0x8251, 0x824F})},
      {"㈱", S({0x878A}), S({'(', 0x8A94, ')'}), S({'(', 0x8A94, ')'})},
      {"Ⅳ", S({0x8757}), "IV", S({0x8268, 0x8275})},
      {"Ⅳ (IBM)", S({0xFA4D}), "IV", S({0x8268, 0x8275})},
      {"ⅳ (NEC-selected)", S({0xEEF2}), "iv", S({0x8289, 0x8296})},
      {"㌔", S({0x8760}), S({0x834C, 0x838D}), S({0x834C, 0x838D})},
      {"㍻", S({0x877E}), S({0x95BD, 0x90AC}), S({0x95BD, 0x90AC})},
      {"№", S({0x8782}), "No", S({0x826D, 0x828F})},
      {"℡", S({0x8784}), "TEL", S({0x8273, 0x8264, 0x826B})},
      {"㎡", S({0x8775}), "m2", S({0x828D, 0x8251})},
      {"≒ has a JIS X 0208 code", S({0x8790}), S({0x81E0}), S({0x81E0})},
      {"￢ (IBM)", S({0xFA54}), S({0x81CA}), S({0x81CA})},
      {"＇ (IBM)", S({0xFA56}), "'", "'"},
      {"a JIS X 0208 character stays", S({0x81E0, 0x8341}), S({0x81E0, 0x8341}),
       S({0x81E0, 0x8341})},
  };
  for (const Case& c : cases) {
    const JisResult half = ToJis(c.in + "\n", AlnumWidth::Half);
    const JisResult full = ToJis(c.in + "\n", AlnumWidth::Full);
    EXPECT_EQ(Hex(half.bytes), Hex(c.half + "\n")) << c.what;
    EXPECT_EQ(Hex(full.bytes), Hex(c.full + "\n")) << c.what;
    EXPECT_EQ(half.unconverted, 0) << c.what;
  }
  // 纊 (IBM and NEC-selected), 〝 and ∮ have no JIS X 0208 form.
  const std::string kept = S({0xFA5C, 'a', 0xED40, 0x8780, 0x8793, 0xFA5C, '\n'});
  const JisResult r = ToJis(kept, AlnumWidth::Half);
  EXPECT_EQ(Hex(r.bytes), Hex(kept));
  EXPECT_EQ(r.unconverted, 5);
  // An undefined code of the ranges is no character: neither changed nor counted.
  const JisResult undefined = ToJis(S({0x879D, 0xFC4C}), AlnumWidth::Half);
  EXPECT_EQ(Hex(undefined.bytes), Hex(S({0x879D, 0xFC4C})));
  EXPECT_EQ(undefined.unconverted, 0);
}

}  // namespace
}  // namespace kuvane
