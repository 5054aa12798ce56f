#pragma once

// Which characters an encoding holds, learnt from the C library's own conversions when first
// asked, so no mapping table is written out here. "Holds" means a character survives the trip
// out and back in unchanged, or comes back as its two-way partner: a conversion that would
// quietly turn one character into another (the yen sign into a backslash) does not count.

#include <bitset>
#include <cstdint>

#include "encoding/text_encoding.h"

namespace kuvane::encoding {

// The seven characters that Unicode maps two ways from the one Shift-JIS code: the form code
// page 932 reads (FULLWIDTH TILDE, PARALLEL TO, FULLWIDTH HYPHEN-MINUS, FULLWIDTH CENT SIGN,
// FULLWIDTH POUND SIGN, FULLWIDTH NOT SIGN, HORIZONTAL BAR) and the form of the JIS standard
// (WAVE DASH, DOUBLE VERTICAL LINE, MINUS SIGN, CENT SIGN, POUND SIGN, NOT SIGN, EM DASH).
struct TwoWayPair {
  char32_t cp932;
  char32_t jis;
};
inline constexpr TwoWayPair kTwoWayPairs[] = {
    {U'\uFF5E', U'\u301C'}, {U'\u2225', U'\u2016'}, {U'\uFF0D', U'\u2212'}, {U'\uFFE0', U'\u00A2'},
    {U'\uFFE1', U'\u00A3'}, {U'\uFFE2', U'\u00AC'}, {U'\u2015', U'\u2014'},
};

// The other form of a two-way character; 0 for every other character.
char32_t TwoWayPartner(char32_t c);
// The place in kTwoWayPairs of a two-way character in either form; -1 for every other one.
int TwoWayIndex(char32_t c);

// Whether `target` holds `c` (see above). Unicode encodings hold every scalar value.
bool Holds(Encoding target, char32_t c);

// The characters of the Basic Multilingual Plane that a Japanese (not Unicode) encoding holds;
// they hold none beyond it. Built once, on first use.
const std::bitset<65536>& HeldBy(Encoding target);

// The Shift-JIS codes that are characters of code page 932, indexed by code (a single byte's
// value, or lead byte * 256 + trail byte).
const std::bitset<65536>& Cp932Codes();

// The two-byte EUC-JP codes (lead byte * 256 + trail byte, both 0xA1-0xFE) that are characters
// of JIS X 0208 as the EUC-JP decoder reads them.
const std::bitset<65536>& EucJpPairCodes();

}  // namespace kuvane::encoding
