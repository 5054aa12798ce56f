#include "convert/dash_unification.h"

#include <cstring>

#include "convert/character_starts.h"
#include "convert/sjis_tables.h"

namespace kuvane {

namespace {

using Kind = DashUnification::Kind;
using Class = DashUnification::Class;

constexpr SjisCode kLongVowel = 0x815B;        // ー
constexpr std::uint8_t kHalfLongVowel = 0xB0;  // ｰ
constexpr SjisCode kFullHyphen = 0x817C;       // －
constexpr std::uint8_t kHyphen = 0x2D;

// Every dash has one of these bytes: the single bytes - and ｰ, the trail byte of ー ― ‐ (5B..5D
// after 81) and of － (7C after 81).
constexpr starts::ByteRanges kDashBytes = {
    {{0x2D, 0x2D}, {0x5B, 0x5D}, {0x7C, 0x7C}, {0xB0, 0xB0}}};

// The class of the character that begins at p[s]; a lead byte has its trail byte after it.
Class ClassOf(const std::uint8_t* p, std::size_t s) {
  const std::uint8_t b = p[s];
  if (!IsLeadByte(b)) {
    if (b >= '0' && b <= '9') return {Kind::Digit, true, false};
    if (b == kHalfLongVowel) return {Kind::Mark, true, false};
    if (b >= 0xA6 && b <= 0xDF) return {Kind::Kana, true, false};
    return {};
  }
  const auto c = static_cast<SjisCode>(b * 256 + p[s + 1]);
  if (c >= 0x824F && c <= 0x8258) return {Kind::Digit, false, false};
  if (c == kLongVowel) return {Kind::Mark, false, false};
  if ((c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396 && c != 0x837F)) {
    return {Kind::Kana, false, false};
  }
  return {};
}

}  // namespace

void DashUnification::Chunk(std::string_view chunk, PassOutput& out) {
  if (chunk.empty()) return;
  std::string_view text = chunk;
  if (!held_.empty()) {
    joined_.assign(held_);
    joined_.append(chunk);
    held_.clear();
    text = joined_;
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t n = text.size();
  // A dash grows at most from one byte to two.
  if (buffer_.size() < 2 * n) buffer_.resize(2 * n);
  char* const start = buffer_.data();
  char* o = start;
  std::size_t copied = 0;  // the input before this is in the output
  std::size_t known = 0;   // begins a character
  // The character before p[known]: `before_` when it was judged, else the one at p[prior].
  bool prior_judged = true;
  std::size_t prior = 0;
  std::size_t end = n;  // what this chunk writes; the rest is held

  const auto class_before = [&](std::size_t s) {
    if (s != known) return ClassOf(p, starts::PreviousStart(p, known, s));
    return prior_judged ? before_ : ClassOf(p, prior);
  };

  starts::ForEachByteIn(p, 0, n, kDashBytes, [&](std::size_t k) -> std::size_t {
    std::size_t s = k;
    std::size_t size = 1;
    SjisCode code = p[k];
    if (p[k] == kHyphen || p[k] == kHalfLongVowel) {
      if (!starts::StartsCharacter(p, known, k)) {
        // A trail byte: the character ends here.
        known = k + 1;
        prior_judged = false;
        prior = k - 1;
        return k + 1;
      }
    } else {
      if (k == known || p[k - 1] != 0x81 || !starts::StartsCharacter(p, known, k - 1)) {
        return k + 1;  // [ \ ] | or the trail byte of some other character
      }
      s = k - 1;
      size = 2;
      code = static_cast<SjisCode>(0x8100 | p[k]);
    }
    const Class prev = class_before(s);
    const bool is_mark = code == kLongVowel || code == kHalfLongVowel;
    const bool half = size == 1;
    Class now{is_mark ? Kind::Mark : Kind::Other, half, false};
    // The bytes it is written as; none when it is left as it stands.
    char bytes[2];
    std::size_t written = 0;
    bool dropped = false;
    const bool after_kana = prev.kind == Kind::Kana || (prev.kind == Kind::Mark && prev.after_kana);
    if ((rules_ & kDashBetweenDigits) && prev.kind == Kind::Digit && code != kHyphen) {
      const std::size_t next = s + size;
      if (next == n || (next + 1 == n && IsLeadByte(p[next]))) {
        // The character after it is in the next chunk.
        end = s;
        before_ = prev;
        return n;
      }
      const Class after = ClassOf(p, next);
      if (after.kind == Kind::Digit && after.half == prev.half) {
        now = {};
        if (prev.half) {
          bytes[0] = static_cast<char>(kHyphen);
          written = 1;
        } else {
          bytes[0] = static_cast<char>(LeadOf(kFullHyphen));
          bytes[1] = static_cast<char>(TrailOf(kFullHyphen));
          written = 2;
        }
      }
    } else if ((rules_ & kHyphenAfterKana) && !is_mark &&
               (prev.kind == Kind::Kana || prev.kind == Kind::Mark)) {
      now = {Kind::Mark, prev.half, after_kana};
      if (prev.half) {
        bytes[0] = static_cast<char>(kHalfLongVowel);
        written = 1;
      } else {
        bytes[0] = static_cast<char>(LeadOf(kLongVowel));
        bytes[1] = static_cast<char>(TrailOf(kLongVowel));
        written = 2;
      }
    } else if (is_mark) {
      now.after_kana = after_kana;
    }
    if ((rules_ & kJoinLongVowels) && now.kind == Kind::Mark && prev.kind == Kind::Mark &&
        prev.after_kana) {
      dropped = true;
      now = prev;
    }
    if (dropped || written != 0) {
      std::memcpy(o, p + copied, s - copied);
      o += s - copied;
      if (!dropped) {
        std::memcpy(o, bytes, written);
        o += written;
      }
      copied = s + size;
    }
    before_ = now;
    known = s + size;
    prior_judged = true;
    return s + size;
  });

  if (end == n) {
    if (known < n && IsLeadByte(p[n - 1]) && starts::StartsCharacter(p, known, n - 1)) {
      end = n - 1;  // its trail byte is in the next chunk
    }
    if (end != known) {
      before_ = ClassOf(p, starts::PreviousStart(p, known, end));
    } else if (!prior_judged) {
      before_ = ClassOf(p, prior);
    }
  }
  held_.assign(text.substr(end));
  if (o == start && copied == 0) {
    if (end != 0) out.Write(text.substr(0, end));
    return;
  }
  std::memcpy(o, p + copied, end - copied);
  o += end - copied;
  out.Write(std::string_view(start, static_cast<std::size_t>(o - start)));
}

void DashUnification::Finish(PassOutput& out) {
  if (held_.empty()) return;
  out.Write(held_);
  held_.clear();
}

}  // namespace kuvane
