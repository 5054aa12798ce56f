/*
 * Replaces double-byte characters through a lookup table, either over a stream of chunks or in
 * place. The constructor derives from the table what the walks rely on: the longest replacement,
 * whether each is two bytes, and whether line ends stay untouched. Both walks then judge only the
 * lead bytes that the search hits. Chunk may keep a final lead byte in held_, which the next Chunk
 * or Finish takes up, so Finish has to follow the last chunk.
 */
#include "convert/vendor_code_walk.h"

#include <algorithm>
#include <cstring>

#include "convert/character_starts.h"

namespace kuvane {

namespace {

// The lead bytes of the vendor ranges.
constexpr starts::ByteRanges kVendorLeads = {{{0x87, 0x87}, {0xED, 0xEE}, {0xFA, 0xFC}}};

// Compares all 256 byte values, so a lead byte added to only one of kVendorLeads and
// vendor::kLeads stops the build.
constexpr bool LeadsAreSearched() {
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (vendor::IsVendorLead(byte) != kVendorLeads.Has(byte)) return false;
  }
  return true;
}
static_assert(LeadsAreSearched(), "the search must hit exactly the vendor lead bytes");

}  // namespace

VendorCodeWalk::VendorCodeWalk(const vendor::Table& table) : table_(table) {
  for (const vendor::Entry& e : table_) {
    if (e.kind != vendor::Kind::Replaced) continue;
    longest_ = std::max<std::size_t>(longest_, e.size);
    same_size_ = same_size_ && e.size == 2;
    const char* bytes = vendor::kReplacementBytes + e.offset;
    if (std::find_if(bytes, bytes + e.size, [](char c) { return c == '\r' || c == '\n'; }) !=
        bytes + e.size) {
      raw_text_ = RawText::No;
    }
  }
  for (const std::uint8_t lead : vendor::kLeads) {
    for (const std::uint8_t end : {std::uint8_t{'\r'}, std::uint8_t{'\n'}}) {
      if (table_[vendor::EntryIndex(lead, end)].kind != vendor::Kind::Unchanged) {
        raw_text_ = RawText::No;
      }
    }
  }
}

bool VendorCodeWalk::RewriteInPlace(char* data, std::size_t size) {
  if (!same_size_ || holding_) return false;
  auto* p = reinterpret_cast<std::uint8_t*>(data);
  std::size_t known = 0;  // begins a character
  starts::ForEachByteIn(p, 0, size, kVendorLeads, [&](std::size_t k) -> std::size_t {
    // The search also hits trail bytes: in 83 87 the 87 belongs to the 83 before it. The position
    // after such a byte begins a character, which is what known must hold.
    if (!starts::StartsCharacter(p, known, k)) {
      known = k + 1;  // p[k] was a trail byte
      return k + 1;
    }
    if (k + 1 == size) return size;  // nothing may follow it: it stays as it stands
    const vendor::Entry& entry = table_[vendor::EntryIndex(p[k], p[k + 1])];
    if (entry.kind == vendor::Kind::Replaced) {
      std::memcpy(data + k, vendor::kReplacementBytes + entry.offset, 2);
    } else if (entry.kind == vendor::Kind::Kept) {
      ++kept_;
    }
    known = k + 2;
    return k + 2;
  });
  return true;
}

void VendorCodeWalk::Chunk(std::string_view chunk, PassOutput& out) {
  if (chunk.empty()) return;
  std::string_view text = chunk;
  if (holding_) {
    holding_ = false;
    joined_.assign(1, held_);
    joined_.append(chunk);
    text = joined_;
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  // Each replaced character takes two bytes of the input.
  const std::size_t most = n / 2 * longest_ + 2;
  // With longest_ at 3 and n at 5, at most two characters are replaced: 6 bytes plus one copied,
  // within the 8 of most.
  if (buffer_.size() < most) buffer_.resize(most);
  char* const start = buffer_.data();
  char* o = start;
  std::size_t copied = 0;  // the input before this is in the output
  std::size_t known = 0;   // begins a character
  starts::ForEachByteIn(p, 0, n, kVendorLeads, [&](std::size_t k) -> std::size_t {
    if (!starts::StartsCharacter(p, known, k)) {
      known = k + 1;  // p[k] was a trail byte
      return k + 1;
    }
    if (k + 1 == n) return n;  // its trail byte is in the next chunk
    const vendor::Entry& entry = table_[vendor::EntryIndex(p[k], p[k + 1])];
    if (entry.kind == vendor::Kind::Replaced) {
      std::memcpy(o, p + copied, k - copied);
      o += k - copied;
      std::memcpy(o, vendor::kReplacementBytes + entry.offset, entry.size);
      o += entry.size;
      copied = k + 2;
    } else if (entry.kind == vendor::Kind::Kept) {
      ++kept_;
    }
    known = k + 2;
    return k + 2;
  });
  std::size_t end = n;
  // Holds any lead byte, not only a vendor one: after a final 83, an 87 that opens the next chunk
  // is a trail byte and must not be looked up. When known equals n, the last byte is already part
  // of a judged character.
  if (known < n && IsLeadByte(p[n - 1]) && starts::StartsCharacter(p, known, n - 1)) {
    holding_ = true;
    held_ = static_cast<char>(p[n - 1]);
    end = n - 1;
  }
  // Testing copied as well matters for an empty replacement at the very start, which leaves o
  // unmoved.
  if (o == start && copied == 0) {
    if (end != 0) out.Write(text.substr(0, end));
    return;
  }
  std::memcpy(o, p + copied, end - copied);
  o += end - copied;
  out.Write(std::string_view(start, static_cast<std::size_t>(o - start)));
}

void VendorCodeWalk::Finish(PassOutput& out) {
  if (!holding_) return;
  holding_ = false;
  out.Write(std::string_view(&held_, 1));
}

}  // namespace kuvane
