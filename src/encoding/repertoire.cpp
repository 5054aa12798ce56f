#include "encoding/repertoire.h"

#include <array>
#include <iterator>
#include <memory>
#include <mutex>

#include "encoding/iconv_codec.h"
#include "platform/shift_jis.h"

namespace kuvane::encoding {

// Each pair of kTwoWayPairs has two cases here, one per direction; a pair added there needs both
// here too.
char32_t TwoWayPartner(char32_t c) {
  // A switch, not a search of kTwoWayPairs: it runs for every character converted.
  switch (c) {
    case U'\uFF5E':
      return U'\u301C';
    case U'\u301C':
      return U'\uFF5E';
    case U'\u2225':
      return U'\u2016';
    case U'\u2016':
      return U'\u2225';
    case U'\uFF0D':
      return U'\u2212';
    case U'\u2212':
      return U'\uFF0D';
    case U'\uFFE0':
      return U'\u00A2';
    case U'\u00A2':
      return U'\uFFE0';
    case U'\uFFE1':
      return U'\u00A3';
    case U'\u00A3':
      return U'\uFFE1';
    case U'\uFFE2':
      return U'\u00AC';
    case U'\u00AC':
      return U'\uFFE2';
    case U'\u2015':
      return U'\u2014';
    case U'\u2014':
      return U'\u2015';
    default:
      return 0;
  }
}

int TwoWayIndex(char32_t c) {
  if (TwoWayPartner(c) == 0) return -1;
  for (int i = 0; i < static_cast<int>(std::size(kTwoWayPairs)); ++i)
    if (kTwoWayPairs[i].cp932 == c || kTwoWayPairs[i].jis == c) return i;
  return -1;
}

namespace {

using CodeSet = std::bitset<65536>;

// Converts one character with a fresh state; false when the codec refuses it.
bool ConvertOne(IconvCodec& codec, const char* in, std::size_t in_size, char* out,
                std::size_t out_size, std::size_t& written) {
  // One codec serves a whole loop, so the state left by a refused character must not reach the
  // next.
  codec.Reset();
  char* out_ptr = out;
  std::size_t out_left = out_size;
  if (codec.Convert(in, in_size, out_ptr, out_left) != IconvCodec::Stop::Done || in_size != 0)
    return false;
  // Finish may still write bytes, such as the ISO-2022-JP escape back to ASCII, so the size is
  // taken after it.
  if (codec.Finish(out_ptr, out_left) != IconvCodec::Stop::Done) return false;
  written = out_size - out_left;
  return true;
}

// Every character of the Basic Multilingual Plane that `target` holds; the Japanese encodings
// hold nothing beyond it.
CodeSet BuildHeld(Encoding target) {
  IconvCodec out(EncoderName(target), NativeUtf32());
  IconvCodec back(NativeUtf32(), DecoderName(target));
  CodeSet held;
  for (char32_t c = 0; c < 0x10000; ++c) {
    // Surrogates are not characters.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    char bytes[16];
    std::size_t size = 0;
    if (!ConvertOne(out, reinterpret_cast<const char*>(&c), sizeof c, bytes, sizeof bytes, size))
      continue;
    char32_t again[4];
    std::size_t again_size = 0;
    if (!ConvertOne(back, bytes, size, reinterpret_cast<char*>(again), sizeof again, again_size))
      continue;
    // Sizes are in bytes: exactly one character must come back. U+2014 returning as U+2015 counts
    // as held.
    if (again_size == sizeof(char32_t) && (again[0] == c || again[0] == TwoWayPartner(c)))
      held.set(c);
  }
  return held;
}

CodeSet BuildCp932Codes() {
  IconvCodec decode(NativeUtf32(), DecoderName(Encoding::ShiftJis));
  CodeSet codes;
  char32_t out[2];
  for (unsigned code = 0; code < 0x10000; ++code) {
    const unsigned lead = code >> 8;
    if (lead != 0 && !IsLeadByte(static_cast<std::uint8_t>(lead))) continue;
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(code & 0xFF)};
    // Code 0x0041 passes the single byte 41; 0x8140 passes the pair 81 40.
    const char* in = lead == 0 ? bytes + 1 : bytes;
    std::size_t written = 0;
    if (ConvertOne(decode, in, lead == 0 ? 1 : 2, reinterpret_cast<char*>(out), sizeof out,
                   written) &&
        written == sizeof(char32_t))
      codes.set(code);
  }
  return codes;
}

CodeSet BuildEucJpPairCodes() {
  IconvCodec decode(NativeUtf32(), DecoderName(Encoding::EucJp));
  CodeSet codes;
  char32_t out[2];
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
      const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      std::size_t written = 0;
      if (ConvertOne(decode, bytes, 2, reinterpret_cast<char*>(out), sizeof out, written) &&
          written == sizeof(char32_t))
        codes.set(lead * 256 + trail);
    }
  }
  return codes;
}

}  // namespace

const CodeSet& HeldBy(Encoding target) {
  // One slot for each of the six Encoding values, indexed by the value: a new encoding needs both
  // arrays enlarged. A built set is never replaced, so references to it stay valid.
  static std::array<std::once_flag, 6> once;
  static std::array<std::unique_ptr<CodeSet>, 6> sets;
  const auto index = static_cast<std::size_t>(target);
  std::call_once(once[index], [&] { sets[index] = std::make_unique<CodeSet>(BuildHeld(target)); });
  return *sets[index];
}

bool Holds(Encoding target, char32_t c) {
  if (IsUnicode(target)) return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
  // The range check comes first because test throws for an index past the set's end.
  return c < 0x10000 && HeldBy(target).test(c);
}

const std::bitset<65536>& Cp932Codes() {
  static const CodeSet codes = BuildCp932Codes();
  return codes;
}

const std::bitset<65536>& EucJpPairCodes() {
  static const CodeSet codes = BuildEucJpPairCodes();
  return codes;
}

}  // namespace kuvane::encoding
