#include "convert/character_walk.h"

#include <cassert>

namespace kuvane {

namespace {

constexpr std::uint8_t kVoicedMark = 0xDE;      // ﾞ
constexpr std::uint8_t kSemiVoicedMark = 0xDF;  // ﾟ

}  // namespace

CharacterMap::CharacterMap() {
  for (std::size_t b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (!IsLeadByte(byte)) continue;
    const bool mapped =
        byte >= detail::kFirstTableLead && byte < detail::kFirstTableLead + detail::kTableLeads;
    bytes_[b].kind = mapped ? kMappedLead : kLead;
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
  ByteRule& rule = bytes_[byte];
  if (rule.kind != kCopy || out == byte) return;
  rule.kind = kReplace;
  rule.out = OutputOf(out);
}

void CharacterMap::MapCode(SjisCode code, std::string_view out) {
  assert(detail::InTableLeads(code) && !out.empty() && out.size() <= 2);
  Output& slot = codes_[detail::TableIndex(code)];
  if (slot.size != 0) return;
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
  ByteRule& rule = bytes_[byte];
  if (rule.kind != kCopy) return;
  rule.kind = kKana;
  rule.out = OutputOf(base);
  rule.base = base;
  rule.voiced = voiced;
  rule.semi_voiced = semi_voiced;
}

void CharacterWalk::EmitKana(const CharacterMap::ByteRule& rule, std::uint8_t next) {
  if (next == kVoicedMark && rule.voiced) {
    Emit(CharacterMap::OutputOf(static_cast<SjisCode>(rule.base + 1)));
  } else if (next == kSemiVoicedMark && rule.semi_voiced) {
    Emit(CharacterMap::OutputOf(static_cast<SjisCode>(rule.base + 2)));
  } else {
    Emit(rule.out);
  }
}

std::size_t CharacterWalk::TakeHeld(const std::uint8_t* p, std::size_t n) {
  if (held_ == Held::None || n == 0) return 0;
  const Held held = held_;
  held_ = Held::None;
  const CharacterMap::ByteRule& rule = map_.bytes_[held_byte_];
  if (held == Held::Lead) {
    const CharacterMap::Output* out = nullptr;
    if (rule.kind == CharacterMap::kMappedLead) {
      out = &map_.codes_[detail::TableIndex(static_cast<SjisCode>(held_byte_ << 8 | p[0]))];
    }
    if (out != nullptr && out->size != 0) {
      Emit(*out);
    } else {
      buffer_.push_back(static_cast<char>(held_byte_));
      buffer_.push_back(static_cast<char>(p[0]));
    }
    return 1;
  }
  EmitKana(rule, p[0]);
  const bool joined =
      (p[0] == kVoicedMark && rule.voiced) || (p[0] == kSemiVoicedMark && rule.semi_voiced);
  return joined ? 1 : 0;
}

void CharacterWalk::Chunk(std::string_view chunk, PassOutput& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
  const std::size_t n = chunk.size();
  buffer_.clear();
  std::size_t i = TakeHeld(p, n);
  std::size_t run = i;  // start of the bytes copied unchanged since the last replacement
  const auto flush_run = [&](std::size_t end) { buffer_.append(chunk.data() + run, end - run); };
  while (i < n) {
    const CharacterMap::ByteRule& rule = map_.bytes_[p[i]];
    switch (rule.kind) {
      case CharacterMap::kCopy:
        ++i;
        continue;
      case CharacterMap::kLead:
      case CharacterMap::kMappedLead: {
        if (i + 1 == n) {
          flush_run(i);
          held_ = Held::Lead;
          held_byte_ = p[i];
          run = n;
          i = n;
          continue;
        }
        if (rule.kind == CharacterMap::kMappedLead) {
          const CharacterMap::Output& code =
              map_.codes_[detail::TableIndex(static_cast<SjisCode>(p[i] << 8 | p[i + 1]))];
          if (code.size != 0) {
            flush_run(i);
            Emit(code);
            i += 2;
            run = i;
            continue;
          }
        }
        i += 2;
        continue;
      }
      case CharacterMap::kReplace:
        flush_run(i);
        Emit(rule.out);
        run = ++i;
        continue;
      case CharacterMap::kKana: {
        flush_run(i);
        if (i + 1 == n && (rule.voiced || rule.semi_voiced)) {
          held_ = Held::Kana;
          held_byte_ = p[i];
          run = i = n;
          continue;
        }
        const std::uint8_t next = i + 1 < n ? p[i + 1] : 0;
        EmitKana(rule, next);
        const bool joined =
            (next == kVoicedMark && rule.voiced) || (next == kSemiVoicedMark && rule.semi_voiced);
        i += joined ? 2 : 1;
        run = i;
        continue;
      }
    }
  }
  if (buffer_.empty()) {
    // Nothing replaced and nothing carried in: the chunk goes out as it came.
    if (run < n) out.Write(chunk.substr(run));
    return;
  }
  flush_run(n);
  out.Write(buffer_);
}

void CharacterWalk::Finish(PassOutput& out) {
  if (held_ == Held::None) return;
  buffer_.clear();
  if (held_ == Held::Lead) {
    buffer_.push_back(static_cast<char>(held_byte_));
  } else {
    Emit(map_.bytes_[held_byte_].out);
  }
  held_ = Held::None;
  out.Write(buffer_);
}

}  // namespace kuvane
