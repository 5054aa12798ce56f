#include "convert/width_conversion.h"

#include <string>

namespace kuvane {

namespace {

// A group's option: left alone, widened, or narrowed (the katakana narrow with or without their
// voicing marks).
constexpr std::int16_t kWiden = 1;
constexpr std::int16_t kNarrow = 2;
constexpr std::int16_t kNarrowWithoutMarks = 3;

// The half-width byte of `code`, followed by the mark its voicing needs when `marks` is set.
std::string Narrowed(SjisCode code, bool voiced, bool semi_voiced, bool marks) {
  std::string out(1, static_cast<char>(ToHalfWidth(code)));
  if (marks && voiced) out.push_back(static_cast<char>(kVoicedMark));
  if (marks && semi_voiced) out.push_back(static_cast<char>(kSemiVoicedMark));
  return out;
}

void MapHiragana(CharacterMap& map, bool marks) {
  for (SjisCode w = kHiragana.first; w <= kHiragana.last; ++w) {
    if (ToHalfWidth(w) == w) continue;
    map.MapCode(w, Narrowed(w, IsVoicedHiragana(w), IsSemiVoicedHiragana(w), marks));
  }
}

void MapKatakanaNarrowing(CharacterMap& map, bool marks) {
  map.MapCode(kLongVowelMark, kHalfLongVowelMark);
  for (SjisCode w = kKatakanaWithHiragana.first; w <= kKatakanaWithHiragana.last; ++w) {
    if (ToHalfWidth(w) == w) continue;  // the gap
    map.MapCode(w, Narrowed(w, IsVoicedKatakana(w), IsSemiVoicedKatakana(w), marks));
  }
}

void MapWidening(CharacterMap& map, ByteRange bytes) {
  for (unsigned c = bytes.first; c <= bytes.last; ++c) {
    map.MapByte(static_cast<std::uint8_t>(c), ToFullWidth(static_cast<SjisCode>(c)));
  }
}

CharacterMap WidthMap(const WidthGroupOptions& options) {
  CharacterMap map;
  // The rules are entered in the order in which the groups are tried; the groups' ranges do not
  // overlap, so the order only matters where a future group would.
  if (options.hiragana == kWiden) MapHiragana(map, true);
  if (options.hiragana == kNarrow) MapHiragana(map, false);

  if (options.katakana == kWiden) {
    // ｦ..ﾝ (with ｰ); the marks ﾞ ﾟ are never widened on their own.
    for (unsigned c = kHalfWidthKatakana.first; c <= kHalfWidthKatakana.last; ++c) {
      const SjisCode r = ToFullWidth(static_cast<SjisCode>(c));
      map.MapKanaWidening(static_cast<std::uint8_t>(c), r,
                          IsVoicedKatakana(static_cast<SjisCode>(r + 1)),
                          IsSemiVoicedKatakana(static_cast<SjisCode>(r + 2)));
    }
  }
  if (options.katakana == kNarrow) MapKatakanaNarrowing(map, true);
  if (options.katakana == kNarrowWithoutMarks) MapKatakanaNarrowing(map, false);

  if (options.alpha == kWiden) {
    for (unsigned k = 0; k < kLettersInAlphabet; ++k) {
      map.MapByte(static_cast<std::uint8_t>(kAsciiUpper.first + k),
                  static_cast<SjisCode>(kFullWidthUpper.first + k));
      map.MapByte(static_cast<std::uint8_t>(kAsciiLower.first + k),
                  static_cast<SjisCode>(kFullWidthLower.first + k));
    }
  }
  if (options.alpha == kNarrow) {
    for (unsigned k = 0; k < kLettersInAlphabet; ++k) {
      map.MapCode(static_cast<SjisCode>(kFullWidthUpper.first + k),
                  static_cast<SjisCode>(kAsciiUpper.first + k));
      map.MapCode(static_cast<SjisCode>(kFullWidthLower.first + k),
                  static_cast<SjisCode>(kAsciiLower.first + k));
    }
  }

  if (options.digit == kWiden) MapWidening(map, kAsciiDigits);
  if (options.digit == kNarrow) {
    for (SjisCode w = kFullWidthDigits.first; w <= kFullWidthDigits.last; ++w) {
      map.MapCode(w, ToHalfWidth(w));
    }
  }

  if (options.other == kWiden) {
    for (const ByteRange& range : kAsciiPunctuation) MapWidening(map, range);
    MapWidening(map, kKanaPunctuation);
  }
  if (options.other == kNarrow) {
    // ー narrows only with the katakana.
    for (SjisCode w = kFullWidthSymbols.first; w <= kFullWidthSymbols.last; ++w) {
      if (IsFullWidthSymbol(w) && w != kLongVowelMark) map.MapCode(w, ToHalfWidth(w));
    }
  }
  return map;
}

}  // namespace

WidthConversion::WidthConversion(const WidthGroupOptions& options)
    : CharacterConversion(WidthMap(options)) {}

}  // namespace kuvane
