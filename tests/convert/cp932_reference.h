#pragma once

// Code page 932 as the C library decodes it, independently of the tables the program is built
// with, for checking the vendor-character conversions against every double-byte code.

#include <iconv.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "convert/code_unification.h"
#include "line_transform_runner.h"

namespace kuvane::testing {

// The code points of `bytes` decoded as code page 932 by iconv; empty when they do not decode.
inline std::u32string Decode(std::string_view bytes) {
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

inline std::string Bytes(unsigned code) { return S({code}); }

inline std::vector<unsigned> AllDoubleByteCodes() {
  std::vector<unsigned> codes;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (unsigned trail = 0; trail <= 0xFF; ++trail) codes.push_back(lead * 256 + trail);
  }
  return codes;
}

inline bool InJisRows(unsigned c) {
  return (c >= 0x8140 && c <= 0x84BE) || (c >= 0x889F && c <= 0x9872) ||
         (c >= 0x989F && c <= 0xEAA4);
}
inline bool InNecSpecial(unsigned c) { return c >= 0x8740 && c <= 0x879C; }
inline bool InNecSelected(unsigned c) { return c >= 0xED40 && c <= 0xEEFC; }
inline bool InIbm(unsigned c) { return c >= 0xFA40 && c <= 0xFC4B; }

// The codes of every code point, as iconv decodes them.
inline const std::map<char32_t, std::vector<unsigned>>& CodesOfEachCharacter() {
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

inline std::string Unify(std::string_view bytes) {
  CodeUnification unify;
  return ConvertPieces(unify, {bytes});
}

}  // namespace kuvane::testing
