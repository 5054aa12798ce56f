#include "convert/character_walk.h"

#include <algorithm>
#include <cstring>

namespace kuvane {

namespace {

// No character's output is longer than twice the character; the character held over from the
// previous chunk adds at most this much.
constexpr std::size_t kHeldOutput = 2;
// Runs are copied in pieces of this many bytes: the last piece may write up to
// kCopyPiece - 1 bytes past the run.
constexpr std::size_t kCopyPiece = 16;
// What the block scan may write past the end of a chunk's output.
constexpr std::size_t kBufferSlack = kCopyPiece - 1;
// The longest run walked at once.
constexpr std::size_t kSliceBytes = std::size_t{64} << 10;

constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;

// The trail bytes of a block, from the bits of its bytes in the lead-byte range. A character
// starts wherever a run of such bytes starts (the byte before it is a single byte or a trail
// byte, so a character ends there); within the run, characters start at every other byte, and
// the byte after a run of odd length is the trail byte of the run's last byte. Adding a run's
// first bit to the run carries through it and marks its end, which finds the runs that start
// on an odd bit without a loop. `carry` is set when the block's last byte is a lead byte whose
// trail byte begins the next block.
//
// Worked example (bit 0 is the block's first byte, written rightmost): leads 0b0111'0110, so
// two runs: bits 1..2 (starting on an odd bit) and bits 4..6 (starting on an even bit).
//   follows_lead        = 0b1110'1100   the bytes after a lead-range byte
//   odd_starts          = 0b0000'0010   bit 1: a run that starts on an odd bit
//   odd_starts + leads  = 0b0111'1000   the odd run carries out to bit 3 and leaves bits 4..6;
//                                       bits 1..2 are gone, bit 3 marks the odd run's end
//   ... << 1            = 0b1111'0000
//   kEvenBits ^ that    = ...0b1010'0101  in bits 0..7: the bytes that are second in their pair
//                                       when counted from their run's start
//   & follows_lead      = 0b1010'0100   the trail bytes: bit 2 (after 1), bits 5 and 7 (after 4
//                                       and 6); bit 6 is the lead of the second pair 6..7.
std::uint64_t TrailBytes(std::uint64_t leads, std::uint64_t& carry) {
  leads &= ~carry;  // the first byte is a trail byte, not a lead byte
  const std::uint64_t follows_lead = leads << 1 | carry;
  const std::uint64_t odd_starts = leads & ~kEvenBits & ~follows_lead;
  std::uint64_t runs_from_even_bits = 0;
  carry = __builtin_add_overflow(odd_starts, leads, &runs_from_even_bits) ? 1 : 0;
  return (kEvenBits ^ (runs_from_even_bits << 1)) & follows_lead;
}

// Copies the bytes from..to to `o`, in pieces of kCopyPiece bytes where the source has them up
// to `end`: the last piece may write up to kCopyPiece - 1 bytes past the run.
char* CopyRun(const std::uint8_t* from, const std::uint8_t* to, const std::uint8_t* end, char* o) {
  const auto size = static_cast<std::size_t>(to - from);
  if (static_cast<std::size_t>(end - from) >= kCopyPiece) {
    std::size_t k = 0;
    do {
      std::memcpy(o + k, from + k, kCopyPiece);
      k += kCopyPiece;
    } while (k < size && static_cast<std::size_t>(end - (from + k)) >= kCopyPiece);
    if (k < size) std::memcpy(o + k, from + k, size - k);
    return o + size;
  }
  std::memcpy(o, from, size);
  return o + size;
}

// The lowest set bit of a nonzero word, and the word without it: 0b0110'1000 gives 3, then
// 0b0110'1000 & 0b0110'0111 = 0b0110'0000.
std::size_t LowestBit(std::uint64_t bits) {
  return static_cast<std::size_t>(__builtin_ctzll(bits));
}

// Whether `bytes` holds a CR or an LF.
bool HasLineEndByte(const char* bytes, std::size_t size) {
  for (std::size_t k = 0; k < size; ++k) {
    if (bytes[k] == '\r' || bytes[k] == '\n') return true;
  }
  return false;
}

// Whether the map may be walked over text with its CR LF pairs in it: CR and LF stay as they
// are, no rule writes either (text mode would write an LF as CR LF), and a lead byte before
// either is written as it stands, as the trail byte it is taken with. A kana takes only a
// voicing mark after it, and a character that waits for its next byte, met by a CR where text
// mode has an LF, is written alone before either.
RawText RawTextOf(const CharacterMap& map) {
  static_assert(kVoicedMark != '\r' && kVoicedMark != '\n' && kSemiVoicedMark != '\r' &&
                kSemiVoicedMark != '\n');
  for (const std::uint8_t end : {std::uint8_t{'\r'}, std::uint8_t{'\n'}}) {
    if (map.ByteOutput(end).kind != CharacterMap::kSingle || map.ByteMapped(end)) {
      return RawText::No;
    }
  }
  for (std::size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const CharacterMap::Output& rule = map.ByteOutput(byte);
    if (rule.kind == CharacterMap::kKana) {
      const CharacterMap::KanaRule& kana = map.Kana(byte);
      for (const SjisCode code : {kana.base, static_cast<SjisCode>(kana.base + 1),
                                  static_cast<SjisCode>(kana.base + 2)}) {
        if (LeadOf(code) == '\r' || LeadOf(code) == '\n' || TrailOf(code) == '\r' ||
            TrailOf(code) == '\n') {
          return RawText::No;
        }
      }
    }
    if (rule.kind != CharacterMap::kLead) {
      if (b != '\r' && b != '\n' && HasLineEndByte(rule.bytes.data(), rule.size)) {
        return RawText::No;
      }
      continue;
    }
    // Only the codes of the table's lead bytes can be mapped; the others are copied.
    if (byte < detail::kFirstTableLead || byte >= detail::kFirstTableLead + detail::kTableLeads) {
      continue;
    }
    for (std::size_t t = 0; t < 256; ++t) {
      const CharacterMap::Output& code = map.CodeOutput(byte, static_cast<std::uint8_t>(t));
      if (code.from_source) continue;
      if (t == '\r' || t == '\n') {
        // Taken as the lead byte's trail byte, it must come out as it went in.
        if (code.size != 2 || code.bytes[0] != static_cast<char>(byte) ||
            code.bytes[1] != static_cast<char>(t)) {
          return RawText::No;
        }
      } else if (HasLineEndByte(code.bytes.data(), code.size)) {
        return RawText::No;
      }
    }
  }
  return RawText::Runs;
}

}  // namespace

CharacterWalk::CharacterWalk(const CharacterMap& map, Scan scan, const BlockKernel& kernel)
    : map_(map),
      scan_(scan),
      kernel_(kernel),
      filter_(BuildBlockFilter(map)),
      raw_text_(RawTextOf(map)) {}

bool CharacterWalk::RewriteInPlace(char* data, std::size_t size) {
  if (!filter_.same_size || held_ != Held::None) return false;
  auto* p = reinterpret_cast<std::uint8_t*>(data);
  if (scan_ == Scan::Blocks && size >= kMinBlockScanBytes) {
    std::size_t copied = 0;
    Rewrite(p, size, 0, data, false, copied);
    return true;
  }
  // Every character keeps its size, so no kana is widened: each is a table entry of its size.
  for (std::size_t i = 0; i < size;) {
    const CharacterMap::Output& rule = map_.ByteOutput(p[i]);
    if (rule.kind == CharacterMap::kLead) {
      if (i + 1 == size) break;  // nothing may follow it
      const CharacterMap::Output& code = map_.CodeOutput(p[i], p[i + 1]);
      if (!code.from_source) std::memcpy(data + i, code.bytes.data(), 2);
      i += 2;
    } else {
      data[i] = rule.bytes[0];
      i += 1;
    }
  }
  return true;
}

bool CharacterWalk::Waits(std::uint8_t byte) const {
  return map_.ByteOutput(byte).kind == CharacterMap::kLead || map_.KanaTakesMark(byte);
}

bool CharacterWalk::WriteKana(std::uint8_t byte, std::uint8_t next, char*& o) const {
  const CharacterMap::KanaRule& rule = map_.Kana(byte);
  SjisCode code = rule.base;
  bool joined = false;
  if (next == kVoicedMark && rule.voiced) {
    code = static_cast<SjisCode>(code + 1);
    joined = true;
  } else if (next == kSemiVoicedMark && rule.semi_voiced) {
    code = static_cast<SjisCode>(code + 2);
    joined = true;
  }
  *o++ = static_cast<char>(LeadOf(code));
  *o++ = static_cast<char>(TrailOf(code));
  return joined;
}

inline char* CharacterWalk::Step(const std::uint8_t* p, std::size_t n, std::size_t& i,
                                 char* o) const {
  // The step is taken by branch, not from the table, so that the next character's look-up
  // does not wait for this one's. What is written is always a table entry or the input itself.
  const std::uint8_t b = p[i];
  const CharacterMap::Output& rule = map_.ByteOutput(b);
  if (rule.kind == CharacterMap::kLead) {
    const CharacterMap::Output& code = map_.CodeOutput(b, p[i + 1]);
    const void* from = code.from_source ? static_cast<const void*>(p + i) : code.bytes.data();
    std::memcpy(o, from, 2);
    i += 2;
    return o + code.size;
  }
  if (rule.kind == CharacterMap::kSingle) {
    std::memcpy(o, rule.bytes.data(), 2);
    i += 1;
    return o + rule.size;
  }
  i += WriteKana(b, i + 1 < n ? p[i + 1] : 0, o) ? 2 : 1;
  return o;
}

char* CharacterWalk::TakeHeld(std::uint8_t first, char* o, std::size_t& used) {
  const Held held = held_;
  held_ = Held::None;
  if (held == Held::Kana) {
    used = WriteKana(held_byte_, first, o) ? 1 : 0;
    return o;
  }
  used = 1;
  const CharacterMap::Output& out = map_.CodeOutput(held_byte_, first);
  if (out.from_source) {
    *o++ = static_cast<char>(held_byte_);
    *o++ = static_cast<char>(first);
    return o;
  }
  std::memcpy(o, out.bytes.data(), 2);
  return o + out.size;
}

void CharacterWalk::Chunk(std::string_view chunk, PassOutput& out) {
  if (chunk.empty()) return;
  // A long run is walked in slices, as though it came in chunks of that size (the output does
  // not depend on where they end): the output buffer stays small and in the cache.
  const std::size_t slice = std::min(chunk.size(), kSliceBytes);
  // A same-size rewrite writes the slice's size; otherwise a character may double.
  const std::size_t room = (filter_.same_size ? 1 : 2) * slice + kHeldOutput + kBufferSlack;
  if (buffer_.size() < room) buffer_.resize(room);
  for (std::size_t at = 0; at < chunk.size(); at += slice) {
    const std::string_view part = chunk.substr(at, slice);
    if (scan_ == Scan::Blocks) {
      ChunkByBlocks(part, out);
    } else {
      ChunkByCharacter(part, out);
    }
  }
}

void CharacterWalk::ChunkByCharacter(std::string_view chunk, PassOutput& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
  const std::size_t n = chunk.size();
  char* const start = buffer_.data();
  char* o = start;
  std::size_t i = 0;
  if (held_ != Held::None) o = TakeHeld(p[0], o, i);
  while (i + 1 < n) o = Step(p, n, i, o);
  if (i < n) {
    // The last byte: a lead byte waits for its trail byte, a kana that can take a mark waits
    // for the mark that may begin the next chunk.
    if (Waits(p[i])) {
      held_ = map_.ByteOutput(p[i]).kind == CharacterMap::kLead ? Held::Lead : Held::Kana;
      held_byte_ = p[i];
    } else {
      o = Step(p, n, i, o);
    }
  }
  if (o != start) out.Write(std::string_view(start, static_cast<std::size_t>(o - start)));
}

template <typename Visit>
std::size_t CharacterWalk::ScanStrips(const std::uint8_t* p, std::size_t n, std::size_t i,
                                      bool hold, Visit visit) {
  std::size_t end = n;
  std::uint64_t carry = 0;
  Strip& strip = strip_;
  for (std::size_t at = i; at < n; at += kStripBlocks * kBlockBytes) {
    const std::size_t count = std::min(kStripBlocks, (n - at + kBlockBytes - 1) / kBlockBytes);
    kernel_.classify(filter_, p, n, at, count, strip.masks.data());
    std::uint64_t any = 0;
    for (std::size_t b = 0; b < count; ++b) {
      const std::uint64_t trail = TrailBytes(strip.masks[b].leads, carry);
      strip.bits[b] = strip.masks[b].candidates & ~trail;
      strip.starts[b] = ~trail;
      any |= strip.bits[b];
    }
    const std::size_t from = at + (count - 1) * kBlockBytes;
    if (n - from <= kBlockBytes) {
      const std::size_t last = n - 1 - from;
      const std::uint8_t b = p[n - 1];
      if (Waits(b) && (strip.starts[count - 1] >> last & 1) != 0) {
        // A lead byte waits for its trail byte, a kana for the mark that may begin the next
        // chunk; where nothing may follow, it stays as it stands.
        strip.bits[count - 1] &= ~(std::uint64_t{1} << last);
        if (hold) {
          held_ = map_.ByteOutput(b).kind == CharacterMap::kLead ? Held::Lead : Held::Kana;
          held_byte_ = b;
          end = n - 1;
        }
      }
    }
    if (any != 0) {
      strip.from = at;
      strip.count = count;
      strip.size = std::min(count * kBlockBytes, n - at);
      visit(strip);
    }
  }
  return end;
}

template <typename Visit>
std::size_t CharacterWalk::ScanBlocks(const std::uint8_t* p, std::size_t n, std::size_t i,
                                      Visit visit) {
  return ScanStrips(p, n, i, true, [&](const Strip& strip) {
    for (std::size_t b = 0; b < strip.count; ++b) {
      if (strip.bits[b] != 0) visit(strip.from + b * kBlockBytes, strip.bits[b]);
    }
  });
}

std::size_t CharacterWalk::Rewrite(const std::uint8_t* p, std::size_t n, std::size_t i, char* base,
                                   bool hold, std::size_t& copied) {
  copied = i;
  const bool in_place = static_cast<const void*>(base) == p;
  const bool patches = filter_.singles_by_delta || filter_.pair_delta_count != 0;
  return ScanStrips(p, n, i, hold, [&](Strip& strip) {
    if (!in_place) {
      // The copy keeps pace with the rewrite, so that both find the bytes in the cache; it
      // takes the trail byte after the strip, which a pair at its end rewrites.
      const std::size_t to = std::min(n, strip.from + strip.size + 1);
      std::memcpy(base + copied, p + copied, to - copied);
      copied = to;
    }
    if (patches) {
      // The characters the filter patches by an amount are rewritten by the kernel: every
      // single byte a candidate, and the pairs whose bits it clears. The others are looked up;
      // the kernel writes only the characters it patches, so those read what the input held.
      if (filter_.singles_by_delta) {
        for (std::size_t b = 0; b < strip.count; ++b) strip.bits[b] &= strip.masks[b].leads;
      }
      kernel_.patch(filter_, base + strip.from, strip.size, strip.starts.data(), strip.bits.data());
    }
    for (std::size_t b = 0; b < strip.count; ++b) {
      const std::size_t from = strip.from + b * kBlockBytes;
      for (std::uint64_t bits = strip.bits[b]; bits != 0; bits &= bits - 1) {
        const std::size_t at = from + LowestBit(bits);
        const CharacterMap::Output& rule = map_.ByteOutput(p[at]);
        if (rule.kind == CharacterMap::kLead) {
          const CharacterMap::Output& code = map_.CodeOutput(p[at], p[at + 1]);
          if (!code.from_source) std::memcpy(base + at, code.bytes.data(), 2);
        } else {
          base[at] = rule.bytes[0];
        }
      }
    }
  });
}

void CharacterWalk::ChunkByBlocks(std::string_view chunk, PassOutput& out) {
  // A short chunk is over before a block would pay for itself; the kernels also need this many
  // bytes to read a piece.
  if (chunk.size() < kMinBlockScanBytes) {
    ChunkByCharacter(chunk, out);
    return;
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
  char* o = buffer_.data();
  std::size_t i = 0;
  if (held_ != Held::None) o = TakeHeld(p[0], o, i);
  if (filter_.same_size) {
    RewriteCopy(chunk, i, o, out);
  } else {
    CopyBetween(chunk, i, o, out);
  }
}

void CharacterWalk::RewriteCopy(std::string_view chunk, std::size_t i, char* o, PassOutput& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
  const std::size_t n = chunk.size();
  char* const start = buffer_.data();
  // The output of p[k] is base[k]: the chunk's copy, rewritten where a character changes.
  char* const base = o - i;
  std::size_t copied = i;
  const std::size_t end = Rewrite(p, n, i, base, true, copied);
  if (copied == i && o == start) {
    if (i < end) out.Write(chunk.substr(i, end - i));
    return;
  }
  if (copied < end) std::memcpy(base + copied, p + copied, end - copied);
  out.Write(std::string_view(start, static_cast<std::size_t>(base + end - start)));
}

void CharacterWalk::CopyBetween(std::string_view chunk, std::size_t i, char* o, PassOutput& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
  const std::size_t n = chunk.size();
  char* const start = buffer_.data();
  const std::size_t end = ScanBlocks(p, n, i, [&](std::size_t from, std::uint64_t bits) {
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t at = from + LowestBit(bits);
      if (at < i) continue;  // taken with the character before, as a kana's voicing mark
      o = CopyRun(p + i, p + at, p + n, o);
      i = at;
      o = Step(p, n, i, o);
    }
  });
  if (o == start) {
    // Nothing changed: the chunk is written as it stands.
    if (i < end) out.Write(chunk.substr(i, end - i));
    return;
  }
  if (i < end) o = CopyRun(p + i, p + end, p + n, o);
  out.Write(std::string_view(start, static_cast<std::size_t>(o - start)));
}

void CharacterWalk::Finish(PassOutput& out) {
  if (held_ == Held::None) return;
  const Held held = held_;
  held_ = Held::None;
  char bytes[2];
  if (held == Held::Lead) {
    bytes[0] = static_cast<char>(held_byte_);
    out.Write(std::string_view(bytes, 1));
    return;
  }
  char* o = bytes;
  WriteKana(held_byte_, 0, o);
  out.Write(std::string_view(bytes, 2));
}

}  // namespace kuvane
