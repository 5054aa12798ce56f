#include "convert/character_walk.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kuvane {

namespace {

constexpr std::uint8_t kVoicedMark = 0xDE;      // ﾞ
constexpr std::uint8_t kSemiVoicedMark = 0xDF;  // ﾟ

}  // namespace

CharacterMap::CharacterMap() {
  static const std::array<Output, 256> kCopyPage = [] {
    std::array<Output, 256> page{};
    for (Output& out : page) {
      out.size = 2;
      out.from_source = true;
    }
    return page;
  }();
  for (std::size_t i = 0; i < detail::kTableLeads * 256; ++i) {
    CodeEntry(i) = OutputOf(static_cast<SjisCode>(detail::kFirstTableLead * 256 + i));
  }
  for (std::size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    ByteEntry(byte) = OutputOf(byte);
    if (!IsLeadByte(byte)) continue;
    ByteEntry(byte).kind = kLead;
    const bool mapped =
        byte >= detail::kFirstTableLead && byte < detail::kFirstTableLead + detail::kTableLeads;
    const std::size_t page = kCodeEntries + (b - detail::kFirstTableLead) * 256;
    pages_[b] = mapped ? &entries_[page] : kCopyPage.data();
  }
}

CharacterMap::Output CharacterMap::OutputOf(SjisCode code) {
  Output out;
  if (code < 256) {
    out.size = 1;
    out.bytes[0] = static_cast<char>(code);
  } else {
    out.size = 2;
    out.bytes[0] = static_cast<char>(LeadOf(code));
    out.bytes[1] = static_cast<char>(TrailOf(code));
  }
  return out;
}

void CharacterMap::MapByte(std::uint8_t byte, SjisCode out) {
  if (ByteEntry(byte).kind != kSingle || byte_mapped_[byte] || out == byte) return;
  byte_mapped_[byte] = true;
  ByteEntry(byte) = OutputOf(out);
}

void CharacterMap::MapCode(SjisCode code, std::string_view out) {
  assert(detail::InTableLeads(code) && !out.empty() && out.size() <= 2);
  const std::size_t index = detail::TableIndex(code);
  if (code_mapped_[index]) return;
  code_mapped_[index] = true;
  Output& slot = CodeEntry(index);
  slot.size = static_cast<std::uint8_t>(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) slot.bytes[i] = out[i];
}

void CharacterMap::MapCode(SjisCode code, SjisCode out) {
  if (out == code) return;
  const Output bytes = OutputOf(out);
  MapCode(code, std::string_view(bytes.bytes.data(), bytes.size));
}

void CharacterMap::MapKanaWidening(std::uint8_t byte, SjisCode base, bool voiced,
                                   bool semi_voiced) {
  if (ByteEntry(byte).kind != kSingle || byte_mapped_[byte]) return;
  byte_mapped_[byte] = true;
  ByteEntry(byte) = OutputOf(base);
  ByteEntry(byte).kind = kKana;
  kana_[byte] = {base, voiced, semi_voiced};
}

bool CharacterWalk::WriteKana(std::uint8_t byte, std::uint8_t next, char*& o) const {
  const CharacterMap::KanaRule& rule = map_.kana_[byte];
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

char* CharacterWalk::TakeHeld(std::uint8_t first, char* o, std::size_t& used) {
  const Held held = held_;
  held_ = Held::None;
  if (held == Held::Kana) {
    used = WriteKana(held_byte_, first, o) ? 1 : 0;
    return o;
  }
  used = 1;
  const CharacterMap::Output& out = map_.pages_[held_byte_][first];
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
  // No character grows beyond twice its size; the held character adds at most two bytes, and
  // the block scan copies in pieces of 16 bytes that may write up to 15 bytes past the end.
  if (buffer_.size() < 2 * chunk.size() + 2 + 16) buffer_.resize(2 * chunk.size() + 2 + 16);
  if (scan_ == Scan::Blocks) {
    ChunkByBlocks(chunk, out);
  } else {
    ChunkByCharacter(chunk, out);
  }
}

char* CharacterWalk::WriteCharacter(const std::uint8_t* p, std::size_t n, std::size_t& i, char* o) {
  const std::uint8_t b = p[i];
  const CharacterMap::Output& rule = map_.entries_[b];
  if (i + 1 == n) {
    // The last byte: a lead byte waits for its trail byte, a kana that can take a mark waits
    // for the mark that may begin the next chunk.
    const CharacterMap::KanaRule& kana = map_.kana_[b];
    i = n;
    if (rule.kind == CharacterMap::kLead) {
      held_ = Held::Lead;
      held_byte_ = b;
    } else if (rule.kind == CharacterMap::kKana && (kana.voiced || kana.semi_voiced)) {
      held_ = Held::Kana;
      held_byte_ = b;
    } else {
      std::memcpy(o, rule.bytes.data(), 2);
      o += rule.size;
    }
    return o;
  }
  // What is written is always a table entry or the input itself.
  if (rule.kind == CharacterMap::kLead) {
    const CharacterMap::Output& code = map_.pages_[b][p[i + 1]];
    const void* from = code.from_source ? static_cast<const void*>(p + i) : code.bytes.data();
    std::memcpy(o, from, 2);
    o += code.size;
    i += 2;
  } else if (rule.kind == CharacterMap::kSingle) {
    std::memcpy(o, rule.bytes.data(), 2);
    o += rule.size;
    i += 1;
  } else {
    i += WriteKana(b, p[i + 1], o) ? 2 : 1;
  }
  return o;
}

void CharacterWalk::ChunkByCharacter(std::string_view chunk, PassOutput& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
  const std::size_t n = chunk.size();
  char* const start = buffer_.data();
  char* o = start;
  std::size_t i = 0;
  if (held_ != Held::None) o = TakeHeld(p[0], o, i);
  while (i < n) o = WriteCharacter(p, n, i, o);
  if (o != start) out.Write(std::string_view(start, static_cast<std::size_t>(o - start)));
}

namespace {

constexpr std::size_t kBlock = 64;
constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
// From this many characters to look up in a block of 64 bytes on, the block is walked.
constexpr int kDenseBlock = 16;

// The trail bytes of a block, from the bits of its bytes in the lead-byte range. A character
// starts wherever a run of such bytes starts (the byte before it is a single byte or a trail
// byte, so a character ends there); within the run, characters start at every other byte, and
// the byte after a run of odd length is the trail byte of the run's last byte. Adding a run's
// first bit to the run carries through it and marks its end, which finds the runs that start
// on an odd bit without a loop. `carry` is set when the block's last byte is a lead byte whose
// trail byte begins the next block.
std::uint64_t TrailBytes(std::uint64_t leads, std::uint64_t& carry) {
  leads &= ~carry;  // the first byte is a trail byte, not a lead byte
  const std::uint64_t follows_lead = leads << 1 | carry;
  const std::uint64_t odd_starts = leads & ~kEvenBits & ~follows_lead;
  std::uint64_t runs_from_even_bits = 0;
  carry = __builtin_add_overflow(odd_starts, leads, &runs_from_even_bits) ? 1 : 0;
  return (kEvenBits ^ (runs_from_even_bits << 1)) & follows_lead;
}

// Copies the bytes from..to to `o` in pieces of 16 bytes, where the source has them up to
// `end`: the last piece may write up to 15 bytes past the run.
char* CopyRun(const std::uint8_t* from, const std::uint8_t* to, const std::uint8_t* end, char* o) {
  const std::size_t size = static_cast<std::size_t>(to - from);
#if defined(__SSE2__)
  if (end - from >= 16) {
    std::size_t k = 0;
    do {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
      k += 16;
    } while (k < size && end - (from + k) >= 16);
    if (k < size) std::memcpy(o + k, from + k, size - k);
    return o + size;
  }
#else
  (void)end;
#endif
  std::memcpy(o, from, size);
  return o + size;
}

}  // namespace

void CharacterWalk::BuildFilter() {
  filter_built_ = true;
  filter_.same_size = true;
  std::array<bool, 256> changes{};
  for (std::size_t b = 0; b < 256; ++b) {
    const CharacterMap::Output& rule = map_.entries_[b];
    changes[b] = rule.kind == CharacterMap::kKana ||
                 (rule.kind == CharacterMap::kSingle && map_.byte_mapped_[b]);
    if (changes[b] && (rule.kind == CharacterMap::kKana || rule.size != 1)) {
      filter_.same_size = false;
    }
  }
  for (std::size_t k = 0; k < map_.code_mapped_.size(); ++k) {
    if (map_.code_mapped_[k] && map_.entries_[CharacterMap::kCodeEntries + k].size != 2) {
      filter_.same_size = false;
    }
  }
  // The runs of bytes that change, then the closest runs joined until few enough are left.
  std::vector<Filter::Range> runs;
  for (std::size_t b = 0; b < 256; ++b) {
    if (!changes[b]) continue;
    if (!runs.empty() && runs.back().last + 1u == b) {
      runs.back().last = static_cast<std::uint8_t>(b);
    } else {
      runs.push_back({static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b)});
    }
  }
  while (runs.size() > Filter::kMaxRanges) {
    std::size_t closest = 0;
    for (std::size_t k = 1; k + 1 < runs.size(); ++k) {
      if (runs[k + 1].first - runs[k].last < runs[closest + 1].first - runs[closest].last) {
        closest = k;
      }
    }
    runs[closest].last = runs[closest + 1].last;
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
  }
  std::copy(runs.begin(), runs.end(), filter_.singles.begin());
  filter_.single_count = runs.size();

  for (std::size_t lead = 0; lead < detail::kTableLeads; ++lead) {
    int first = -1;
    int last = -1;
    for (int t = 0; t < 256; ++t) {
      if (!map_.code_mapped_[lead * 256 + static_cast<std::size_t>(t)]) continue;
      if (first < 0) first = t;
      last = t;
    }
    if (first < 0) continue;
    filter_.pairs[filter_.pair_count++] = {
        static_cast<std::uint8_t>(detail::kFirstTableLead + lead),
        {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last)}};
  }
  const auto lanes = [](std::uint8_t byte) {
    Filter::Lanes l;
    l.byte.fill(byte);
    return l;
  };
  filter_.singles_by_delta = filter_.same_size && filter_.single_count > 0;
  for (std::size_t r = 0; r < filter_.single_count; ++r) {
    const Filter::Range range = filter_.singles[r];
    filter_.single_first[r] = lanes(range.first);
    filter_.single_span[r] = lanes(range.last - range.first);
    const auto delta = static_cast<std::uint8_t>(map_.entries_[range.first].bytes[0] - range.first);
    filter_.single_delta[r] = lanes(delta);
    for (unsigned b = range.first; b <= range.last; ++b) {
      const CharacterMap::Output& rule = map_.entries_[b];
      if (rule.kind != CharacterMap::kSingle || !map_.byte_mapped_[b] ||
          static_cast<std::uint8_t>(rule.bytes[0] - b) != delta) {
        filter_.singles_by_delta = false;
      }
    }
  }
  for (std::size_t r = 0; r < filter_.pair_count; ++r) {
    const Filter::Pair& pair = filter_.pairs[r];
    filter_.pair_lead[r] = lanes(pair.lead);
    filter_.trail_first[r] = lanes(pair.trail.first);
    filter_.trail_span[r] = lanes(pair.trail.last - pair.trail.first);
  }
}

#if defined(__SSE2__)

namespace {

template <typename Lanes>
__m128i Load(const Lanes& lanes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.byte.data()));
}

// The bytes of `bytes` in first..first + span, as 0xFF each.
__m128i InRange(__m128i bytes, __m128i first, __m128i span) {
  const __m128i offset = _mm_sub_epi8(bytes, first);
  return _mm_cmpeq_epi8(_mm_min_epu8(offset, span), offset);
}

// Lane k is 0xFF where bit k of `bits` is set.
__m128i LanesOf(std::uint16_t bits) {
  const __m128i spread =
      _mm_set_epi64x(static_cast<long long>((bits >> 8) * 0x0101010101010101ULL),
                     static_cast<long long>((bits & 0xFF) * 0x0101010101010101ULL));
  const __m128i bit = _mm_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
}

}  // namespace

CharacterWalk::BlockMasks CharacterWalk::Classify(const std::uint8_t* p, std::size_t n,
                                                  std::size_t from) const {
  const __m128i lead_first_1 = _mm_set1_epi8(static_cast<char>(0x81));
  const __m128i lead_span_1 = _mm_set1_epi8(0x9F - 0x81);
  const __m128i lead_first_2 = _mm_set1_epi8(static_cast<char>(0xE0));
  const __m128i lead_span_2 = _mm_set1_epi8(0xFC - 0xE0);
  // The last lane's trail byte lies in the next piece: taken in unseen.
  const __m128i last_lane = _mm_slli_si128(_mm_set1_epi8(-1), 15);
  BlockMasks masks;
  const std::size_t end = std::min(from + kBlock, n);
  for (std::size_t k = from; k < end; k += 16) {
    // A piece that would run past the chunk is read as the chunk's last 16 bytes instead.
    const std::size_t at = std::min(k, n - 16);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i leads = _mm_or_si128(InRange(bytes, lead_first_1, lead_span_1),
                                       InRange(bytes, lead_first_2, lead_span_2));
    __m128i candidates = _mm_setzero_si128();
    for (std::size_t r = 0; r < filter_.single_count; ++r) {
      candidates = _mm_or_si128(
          candidates, InRange(bytes, Load(filter_.single_first[r]), Load(filter_.single_span[r])));
    }
    for (std::size_t r = 0; r < filter_.pair_count; ++r) {
      const __m128i lead = _mm_cmpeq_epi8(bytes, Load(filter_.pair_lead[r]));
      const __m128i trail =
          InRange(bytes, Load(filter_.trail_first[r]), Load(filter_.trail_span[r]));
      candidates = _mm_or_si128(
          candidates, _mm_and_si128(lead, _mm_or_si128(_mm_srli_si128(trail, 1), last_lane)));
    }
    const auto lead_bits = static_cast<std::uint64_t>(_mm_movemask_epi8(leads));
    const auto candidate_bits = static_cast<std::uint64_t>(_mm_movemask_epi8(candidates));
    if (at >= from) {
      masks.leads |= lead_bits << (at - from);
      masks.candidates |= candidate_bits << (at - from);
    } else {
      masks.leads |= lead_bits >> (from - at);
      masks.candidates |= candidate_bits >> (from - at);
    }
  }
  return masks;
}

#else

CharacterWalk::BlockMasks CharacterWalk::Classify(const std::uint8_t* p, std::size_t n,
                                                  std::size_t from) const {
  BlockMasks masks;
  for (std::size_t k = 0; k < kBlock && from + k < n; ++k) {
    const std::uint8_t b = p[from + k];
    const std::uint8_t next = from + k + 1 < n ? p[from + k + 1] : 0;
    bool candidate = false;
    for (std::size_t r = 0; r < filter_.single_count; ++r) {
      candidate |= b >= filter_.singles[r].first && b <= filter_.singles[r].last;
    }
    for (std::size_t r = 0; r < filter_.pair_count; ++r) {
      const Filter::Pair& pair = filter_.pairs[r];
      candidate |= b == pair.lead && next >= pair.trail.first && next <= pair.trail.last;
    }
    masks.leads |= static_cast<std::uint64_t>(IsLeadByte(b)) << k;
    masks.candidates |= static_cast<std::uint64_t>(candidate) << k;
  }
  return masks;
}

#endif

inline char* CharacterWalk::WriteAt(const std::uint8_t* p, std::size_t n, std::size_t& i,
                                    char* o) const {
  // The step is taken by branch, not from the table, so that the next character's look-up
  // does not wait for this one's.
  const std::uint8_t b = p[i];
  const CharacterMap::Output& rule = map_.entries_[b];
  if (rule.kind == CharacterMap::kLead) {
    const CharacterMap::Output& code = map_.pages_[b][p[i + 1]];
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

template <typename Visit>
std::size_t CharacterWalk::ScanBlocks(const std::uint8_t* p, std::size_t n, std::size_t i,
                                      Visit visit) {
  std::size_t end = n;
  std::uint64_t carry = 0;
  for (std::size_t from = i; from < n; from += kBlock) {
    const BlockMasks masks = Classify(p, n, from);
    const std::uint64_t trail = TrailBytes(masks.leads, carry);
    std::uint64_t bits = masks.candidates & ~trail;
    if (n - from <= kBlock) {
      const std::size_t last = n - 1 - from;
      const std::uint8_t b = p[n - 1];
      const CharacterMap::Output& rule = map_.entries_[b];
      const bool waits =
          rule.kind == CharacterMap::kLead ||
          (rule.kind == CharacterMap::kKana && (map_.kana_[b].voiced || map_.kana_[b].semi_voiced));
      if (waits && (trail >> last & 1) == 0) {
        // A lead byte waits for its trail byte, a kana for the mark that may begin the next
        // chunk.
        bits &= ~(std::uint64_t{1} << last);
        held_ = rule.kind == CharacterMap::kLead ? Held::Lead : Held::Kana;
        held_byte_ = b;
        end = n - 1;
      }
    }
    if (bits != 0) visit(from, bits, ~trail, masks.leads);
  }
  return end;
}

void CharacterWalk::ChunkByBlocks(std::string_view chunk, PassOutput& out) {
  const std::size_t n = chunk.size();
  // A short chunk is over before a block would pay for itself; the reads of 16 bytes at once
  // also need that many.
  if (n < 16) {
    ChunkByCharacter(chunk, out);
    return;
  }
  if (!filter_built_) BuildFilter();
  const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
  char* const start = buffer_.data();
  char* o = start;
  std::size_t i = 0;
  if (held_ != Held::None) o = TakeHeld(p[0], o, i);
  const CharacterMap::Output* const bytes = map_.entries_.data();
  const CharacterMap::Output* const* const pages = map_.pages_.data();

  if (filter_.same_size) {
    // The output of p[k] is base[k]: the chunk's copy, rewritten where a character changes.
    char* const base = o - i;
    bool copied = false;
    const std::size_t end = ScanBlocks(
        p, n, i,
        [&](std::size_t from, std::uint64_t bits, std::uint64_t starts, std::uint64_t leads) {
          if (!copied) std::memcpy(o, p + i, n - i);
          copied = true;
#if defined(__SSE2__)
          if (filter_.singles_by_delta) {
            // The single bytes are patched in the copy piece by piece; only the pairs, which begin
            // with a lead byte, are looked up. A piece may reach past the chunk into the buffer's
            // spare bytes, which are never written out.
            for (std::size_t k = 0; k < kBlock && from + k < n; k += 16) {
              char* const piece = base + from + k;
              const __m128i copy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece));
              const __m128i at_start = LanesOf(static_cast<std::uint16_t>(starts >> k));
              __m128i patched = copy;
              for (std::size_t r = 0; r < filter_.single_count; ++r) {
                const __m128i hit = _mm_and_si128(
                    at_start,
                    InRange(copy, Load(filter_.single_first[r]), Load(filter_.single_span[r])));
                patched = _mm_add_epi8(patched, _mm_and_si128(hit, Load(filter_.single_delta[r])));
              }
              _mm_storeu_si128(reinterpret_cast<__m128i*>(piece), patched);
            }
            bits &= leads;
          }
#else
          (void)starts;
          (void)leads;
#endif
          for (; bits != 0; bits &= bits - 1) {
            const std::size_t at = from + static_cast<std::size_t>(__builtin_ctzll(bits));
            const CharacterMap::Output& rule = bytes[p[at]];
            if (rule.kind == CharacterMap::kLead) {
              const CharacterMap::Output& code = pages[p[at]][p[at + 1]];
              if (!code.from_source) std::memcpy(base + at, code.bytes.data(), 2);
            } else {
              base[at] = rule.bytes[0];
            }
          }
        });
    if (!copied && o == start) {
      if (i < end) out.Write(chunk.substr(i, end - i));
    } else {
      if (!copied) std::memcpy(o, p + i, end - i);
      out.Write(std::string_view(start, static_cast<std::size_t>(base + end - start)));
    }
    return;
  }

  const std::size_t end =
      ScanBlocks(p, n, i, [&](std::size_t from, std::uint64_t bits, std::uint64_t, std::uint64_t) {
        if (__builtin_popcountll(bits) >= kDenseBlock) {
          // Most characters change: a walk through the block costs less than a jump to each. A
          // character held for the next chunk has been taken out already.
          const std::size_t stop = std::min(from + kBlock, held_ == Held::None ? n : n - 1);
          while (i < stop) o = WriteAt(p, n, i, o);
          return;
        }
        for (; bits != 0; bits &= bits - 1) {
          const std::size_t at = from + static_cast<std::size_t>(__builtin_ctzll(bits));
          if (at < i) continue;  // taken with the character before, as a kana's voicing mark
          o = CopyRun(p + i, p + at, p + n, o);
          i = at;
          o = WriteAt(p, n, i, o);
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
