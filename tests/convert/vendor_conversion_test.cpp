// The vendor-character conversions: one code for each character, and vendor characters to plain
// JIS X 0208 text. Every double-byte code is checked against the C library's code page 932
// decoding (and ICU's NFKC), independently of the tables the program is built with.

#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands/file_commands.h"
#include "convert/code_unification.h"
#include "convert/jis_x0208_conversion.h"
#include "line_transform_runner.h"
#include "scripted_host.h"
#include "temp_dir.h"
#include "window_pass_runner.h"

namespace kuvane {
namespace {

using testing::ConvertChunked;
using testing::ConvertPieces;
using testing::Hex;
using testing::S;

// The code points of `bytes` decoded as code page 932 by iconv; empty when they do not decode.
std::u32string Decode(std::string_view bytes) {
  static const iconv_t cd = iconv_open("UTF-32LE", "CP932");
  std::string in(bytes);
  std::u32string out(bytes.size() + 1, U'\0');
  char* in_ptr = in.data();
  char* out_ptr = reinterpret_cast<char*>(out.data());
  std::size_t in_left = in.size();
  std::size_t out_left = out.size() * 4;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) return {};
  out.resize(out.size() - out_left / 4);
  return out;
}

std::string Bytes(unsigned code) { return S({code}); }

std::vector<unsigned> AllDoubleByteCodes() {
  std::vector<unsigned> codes;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0; trail <= 0xFF; ++trail) codes.push_back(lead * 256 + trail);
  }
  return codes;
}

bool InJisRows(unsigned c) {
  return (c >= 0x8140 && c <= 0x84BE) || (c >= 0x889F && c <= 0x9872) ||
         (c >= 0x989F && c <= 0xEAA4);
}
bool InNecSpecial(unsigned c) { return c >= 0x8740 && c <= 0x879C; }
bool InNecSelected(unsigned c) { return c >= 0xED40 && c <= 0xEEFC; }
bool InIbm(unsigned c) { return c >= 0xFA40 && c <= 0xFC4B; }

// The codes of every code point, as iconv decodes them.
const std::map<char32_t, std::vector<unsigned>>& CodesOfEachCharacter() {
  static const auto codes = [] {
    std::map<char32_t, std::vector<unsigned>> map;
    for (unsigned code : AllDoubleByteCodes()) {
      const std::u32string cp = Decode(Bytes(code));
      if (cp.size() == 1) map[cp[0]].push_back(code);
    }
    return map;
  }();
  return codes;
}

std::string Unify(std::string_view bytes) {
  CodeUnification unify;
  return ConvertPieces(unify, {bytes});
}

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

// A line whose character straddles the 318-byte chunk limit: its lead byte ends the first
// chunk, its trail byte begins the second.
TEST(VendorConversions, CharacterAcrossTheChunkLimit) {
  for (const std::size_t before : {kChunkLimit - 1, kChunkLimit - 2, kChunkLimit}) {
    const std::string prefix(before, 'x');
    const std::string line = prefix + S({0xFA5B, 0x8740, '\n'});
    CodeUnification unify;
    EXPECT_EQ(Hex(ConvertChunked(unify, line)), Hex(prefix + S({0x81E6, 0x8740, '\n'}))) << before;
    JisX0208Conversion jis(AlnumWidth::Half);
    EXPECT_EQ(Hex(ConvertChunked(jis, line)), Hex(prefix + S({0x81E6, '1', '\n'}))) << before;
  }
  // A lone lead byte at the end of the text is written as it stands.
  CodeUnification unify;
  EXPECT_EQ(Hex(ConvertPieces(unify, {S({'a', 0xFA})})), Hex(S({'a', 0xFA})));
  JisX0208Conversion jis(AlnumWidth::Full);
  EXPECT_EQ(Hex(ConvertPieces(jis, {S({0x87}), S({0x40})})), Hex(S({0x8250})));
}

TEST(VendorConversions, OutputDoesNotDependOnWhereChunksEnd) {
  // Vendor characters among kanji whose trail bytes are vendor lead bytes, single bytes that
  // follow a lead byte, and runs of lead-byte values.
  const std::string text = S({0xFA5B, 0x88FA, 0x5B, 0xE0ED, 0x40, 0xED40, 0x8740, 0x9FFA, 0x87,
                              0x9A, 0x878A, 'A', 0xEEF9, '\n', 0xFA5C, 0xFA});
  testing::ExpectSameWhereverCut([] { return std::make_unique<CodeUnification>(); }, text);
  testing::ExpectSameWhereverCut(
      [] { return std::make_unique<JisX0208Conversion>(AlnumWidth::Half); }, text);
  testing::ExpectSameWhereverCut(
      [] { return std::make_unique<JisX0208Conversion>(AlnumWidth::Full); }, text);
}

TEST(VendorConversions, LongLinesAroundTheSixteenBytePieces) {
  // The search looks at sixteen bytes at once: a vendor character at every offset of a long
  // line, with kanji before it that shift the character starts.
  for (std::size_t at = 0; at < 48; ++at) {
    for (const std::string& filler : {std::string("a"), S({0x889F}), S({0x9F40})}) {
      std::string in;
      std::string want;
      while (in.size() < at) {
        in += filler;
        want += filler;
      }
      in += S({0xFA4A, 'b'}) + std::string(40, 'c') + S({0x8790, '\n'});
      want += S({0x8754, 'b'}) + std::string(40, 'c') + S({0x81E0, '\n'});
      EXPECT_EQ(Hex(Unify(in)), Hex(want)) << at;
    }
  }
}

// The whole command path on real files: the line pass writes the work file.
TEST(VendorConversions, RunAsALinePassOnTheWorkFiles) {
  testing::TempDir dir;
  const std::string line =
      std::string(317, 'q') + S({0xFA58, '\r', '\n', 0x8757, 0xFA5C, '\r', '\n'});
  const std::string path = dir.Write("text.txt", line);
  testing::ScriptedHost host;
  host.ChooseFile(FileChoice{path, "text.txt"});
  WorkFileSet files;
  OnFileOpen(host, files);
  ASSERT_TRUE(files.loaded);
  JisX0208Conversion jis(AlnumWidth::Half);
  testing::RunPassOnOneWorker(host, files, jis, Recount::None);
  EXPECT_EQ(
      Hex(testing::ReadFileBytes(files.current_work)),
      Hex(std::string(317, 'q') + S({'(', 0x8A94, ')', '\r', '\n', 'I', 'V', 0xFA5C, '\r', '\n'})));
  EXPECT_EQ(jis.unconverted(), 1);
}

}  // namespace
}  // namespace kuvane
