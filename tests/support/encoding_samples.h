#pragma once

// Samples of text in each encoding, made by the C library's iconv straight from UTF-8, apart
// from the conversions under test.

#include <iconv.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace kuvane::encoding::testing {

// `utf8` in the iconv encoding `to`; throws when iconv refuses any of it.
inline std::string Iconv(std::string_view text, const char* to, const char* from = "UTF-8") {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv conversion");
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  const bool ok = iconv(cd, &in, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) throw std::runtime_error("iconv refused the sample");
  out.resize(out.size() - out_left);
  return out;
}

// Japanese texts of the kinds files hold.
inline constexpr std::string_view kShortText = "日本語";
inline constexpr std::string_view kProse =
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\r\n"
    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。\r\n"
    "吾輩はここで始めて人間というものを見た。しかもあとで聞くとそれは書生という人間中で"
    "一番獰悪な種族であったそうだ。\r\n"
    "Version 1.2 (2024-05-01): ファイルの変換、タブの展開、行の削除。\r\n";
inline constexpr std::string_view kHalfwidthKana =
    "ｶﾀｶﾅﾃﾞ ｶｲﾀ ﾌｧｲﾙﾉ ﾃｽﾄﾃﾞｽ｡ ﾊﾝｶｸ ｶﾅﾊﾞｶﾘﾉ ﾌﾞﾝｼｮｳ｡\r\n"
    "ｼｮｳﾋﾝｺｰﾄﾞ:12345 ｼｮｳﾋﾝﾒｲ:ﾎﾞｰﾙﾍﾟﾝ(ｸﾛ) ｽｳﾘｮｳ:10\r\n";
inline constexpr std::string_view kMixedAscii =
    "#include <stdio.h>\n/* 日本語のコメント */\nint main(void) { puts(\"こんにちは\"); }\n";

}  // namespace kuvane::encoding::testing
