#include "convert/character_walk.h"

#include <cassert>
#include <cstring>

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
  const auto* p = reinterpret_cast<const std::uint8_t*>(chunk.data());
  const std::size_t n = chunk.size();
  if (n == 0) return;
  // No character grows beyond twice its size; the held character adds at most two bytes.
  if (buffer_.size() < 2 * n + 2) buffer_.resize(2 * n + 2);
  char* const start = buffer_.data();
  char* o = start;
  std::size_t i = 0;
  if (held_ != Held::None) o = TakeHeld(p[0], o, i);

  const CharacterMap::Output* const bytes = map_.entries_.data();
  const CharacterMap::Output* const* const pages = map_.pages_.data();
  // Every character but the last has its next byte inside the chunk. The only branch that
  // depends on the text is the kind of the character's first byte; what is written is always a
  // table entry or the input itself.
  while (i + 1 < n) {
    const std::uint8_t b = p[i];
    const CharacterMap::Output& rule = bytes[b];
    if (rule.kind == CharacterMap::kLead) {
      const CharacterMap::Output& code = pages[b][p[i + 1]];
      const char* from = code.from_source ? chunk.data() + i : code.bytes.data();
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
  }
  if (i < n) {
    // The last byte: a lead byte waits for its trail byte, a kana that can take a mark waits
    // for the mark that may begin the next chunk.
    const std::uint8_t b = p[i];
    const CharacterMap::Output& rule = bytes[b];
    const CharacterMap::KanaRule& kana = map_.kana_[b];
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
  }
  if (o != start) out.Write(std::string_view(start, static_cast<std::size_t>(o - start)));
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
