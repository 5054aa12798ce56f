#include "convert/symbol_conversion.h"

#include <span>

namespace kuvane {

namespace {

struct SymbolPair {
  std::uint8_t half;
  SjisCode full;
};

// These pairs are the command's own: the grave accent pairs with ｀ (not ‘), and the commercial
// at has no pair, whatever the dialog's captions show.
constexpr SymbolPair kGroup1[] = {{0xA4, 0x8141}, {0x2C, 0x8143}, {0x2E, 0x8144}, {0xA1, 0x8142}};
constexpr SymbolPair kGroup2[] = {{0x22, 0x8168}, {0x27, 0x8166}, {0x60, 0x814D}};
constexpr SymbolPair kGroup3[] = {{0x3B, 0x8147}, {0x3A, 0x8146}, {0xA5, 0x8145}};
constexpr SymbolPair kGroup4[] = {{0x3C, 0x8183}, {0x3E, 0x8184}, {0x28, 0x8169}, {0x29, 0x816A},
                                  {0x7B, 0x816F}, {0x7D, 0x8170}, {0x5B, 0x816D}, {0x5D, 0x816E},
                                  {0xA2, 0x8175}, {0xA3, 0x8176}};
constexpr SymbolPair kGroup5[] = {
    {0x2B, 0x817B}, {0x2D, 0x817C}, {0x2A, 0x8196}, {0x2F, 0x815E}, {0x3D, 0x8181}};
constexpr SymbolPair kGroup6[] = {{0x21, 0x8149}, {0x23, 0x8194}, {0x24, 0x8190}, {0x25, 0x8193},
                                  {0x26, 0x8195}, {0x5E, 0x814F}, {0x5C, 0x818F}, {0x3F, 0x8148},
                                  {0x7C, 0x8162}, {0x5F, 0x8151}, {0x7E, 0x8150}};
constexpr SymbolPair kGroup7[] = {{0xB0, 0x815B}};

constexpr std::array<std::span<const SymbolPair>, 7> kGroups = {kGroup1, kGroup2, kGroup3, kGroup4,
                                                                kGroup5, kGroup6, kGroup7};

CharacterMap SymbolMap(const std::array<std::int16_t, 7>& options) {
  CharacterMap map;
  // Groups are tried in order; no character occurs in two groups.
  for (std::size_t g = 0; g < kGroups.size(); ++g) {
    for (const SymbolPair& pair : kGroups[g]) {
      if (options[g] == 1) map.MapByte(pair.half, pair.full);
      if (options[g] == 2) map.MapCode(pair.full, pair.half);
    }
  }
  return map;
}

}  // namespace

SymbolConversion::SymbolConversion(const std::array<std::int16_t, 7>& options)
    : CharacterConversion(SymbolMap(options)) {}

}  // namespace kuvane
