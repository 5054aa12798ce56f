#pragma once

// The characters that code page 932 adds to JIS X 0208: the NEC special row (8740..879C), the
// NEC-selected IBM extensions (ED40..EEFC) and the IBM extensions (FA40..FC4B), and what two
// conversions make of them. The entries are generated when the program is built
// (generate_vendor_tables.cpp), from the C library's code page 932 decoding and the Unicode
// compatibility decomposition (NFKC) of ICU; nothing here is typed in by hand.

#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/sjis_tables.h"

namespace kuvane::vendor {

inline constexpr SjisCode kNecSpecialFirst = 0x8740;
inline constexpr SjisCode kNecSpecialLast = 0x879C;
inline constexpr SjisCode kNecSelectedFirst = 0xED40;
inline constexpr SjisCode kNecSelectedLast = 0xEEFC;
inline constexpr SjisCode kIbmFirst = 0xFA40;
inline constexpr SjisCode kIbmLast = 0xFC4B;

constexpr bool InVendorRanges(SjisCode c) {
  return (c >= kNecSpecialFirst && c <= kNecSpecialLast) ||
         (c >= kNecSelectedFirst && c <= kNecSelectedLast) || (c >= kIbmFirst && c <= kIbmLast);
}

// The rows of JIS X 0208 in code page 932: non-kanji, level 1 and level 2 kanji. A code of these
// rows is a JIS X 0208 character when it decodes at all.
constexpr bool InJisX0208Rows(SjisCode c) {
  return (c >= 0x8140 && c <= 0x84BE) || (c >= 0x889F && c <= 0x9872) ||
         (c >= 0x989F && c <= 0xEAA4);
}

// Of the codes of one character, the one code page 932 writes has the lowest rank: JIS X 0208,
// then the NEC special row, then the IBM extensions; an NEC-selected IBM extension never.
constexpr int CodeRank(SjisCode c) {
  if (InJisX0208Rows(c)) return 0;
  if (c >= kNecSpecialFirst && c <= kNecSpecialLast) return 1;
  if (c >= kIbmFirst && c <= kIbmLast) return 2;
  if (c >= kNecSelectedFirst && c <= kNecSelectedLast) return 4;
  return 3;  // user-defined or undefined codes: never a duplicate in practice
}

// The lead bytes of the three ranges; the tables hold 256 entries for each, in this order.
inline constexpr std::array<std::uint8_t, 6> kLeads = {0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC};
inline constexpr std::size_t kEntries = kLeads.size() * 256;

// The slot of each lead byte in kLeads, 0xFF for any other byte.
inline constexpr std::array<std::uint8_t, 256> kLeadSlot = [] {
  std::array<std::uint8_t, 256> slots{};
  slots.fill(0xFF);
  for (std::size_t i = 0; i < kLeads.size(); ++i) slots[kLeads[i]] = static_cast<std::uint8_t>(i);
  return slots;
}();

constexpr bool IsVendorLead(std::uint8_t lead) { return kLeadSlot[lead] != 0xFF; }

// The entry of a character whose lead byte IsVendorLead.
constexpr std::size_t EntryIndex(std::uint8_t lead, std::uint8_t trail) {
  return std::size_t{kLeadSlot[lead]} * 256 + trail;
}

enum class Kind : std::uint8_t {
  Unchanged,  // not a character of the ranges, or nothing to do
  Replaced,   // written as `size` bytes of kReplacementBytes from `offset`
  Kept,       // a character without a replacement: left as it is, and counted
};

struct Entry {
  std::uint16_t offset = 0;
  std::uint8_t size = 0;
  Kind kind = Kind::Unchanged;
};

using Table = std::array<Entry, kEntries>;

// Every code that duplicates another code of its character becomes the code of lowest
// CodeRank.
extern const Table kUnifiedCodes;
// Every character of the ranges that JIS X 0208 lacks becomes its NFKC form when that form is
// made of JIS X 0208 and ASCII characters only: letters and digits half width as NFKC gives
// them, or full width. A character that JIS X 0208 has under another code takes that code.
extern const Table kJisX0208Half;
extern const Table kJisX0208Full;
extern const char kReplacementBytes[];

}  // namespace kuvane::vendor
