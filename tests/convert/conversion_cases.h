#pragma once

// The per-chunk rules of the four character conversions as tables of input and output bytes:
// a conversion made fresh for each case, run over the case's chunks.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "line_transform_runner.h"
#include "pass/transform.h"

namespace kuvane::testing {

inline std::string Convert(LineTransform& transform, const std::vector<std::string>& chunks) {
  StringSink sink;
  PassOutput out(sink);
  for (const std::string& chunk : chunks) transform.Chunk(chunk, out);
  transform.Finish(out);
  return sink.bytes;
}

struct Example {
  const char* what;
  std::string in;
  std::string out;
};

using Factory = std::function<std::unique_ptr<LineTransform>()>;

// Each case as one chunk; the input of a case that must stay unchanged is its output.
inline void ExpectCases(const Factory& make, const std::vector<Example>& cases) {
  for (const Example& c : cases) {
    auto transform = make();
    EXPECT_EQ(Hex(Convert(*transform, {c.in})), Hex(c.out)) << c.what;
  }
}

inline Factory Width(std::int16_t hiragana, std::int16_t katakana, std::int16_t alpha,
                     std::int16_t digit, std::int16_t other) {
  return [=] {
    return std::make_unique<WidthConversion>(
        WidthGroupOptions{hiragana, katakana, alpha, digit, other});
  };
}

inline Factory Symbols(std::array<std::int16_t, 7> options) {
  return [=] { return std::make_unique<SymbolConversion>(options); };
}

inline Factory Letters(std::int16_t mode) {
  return [=] { return std::make_unique<CaseConversion>(mode); };
}

inline Factory Kana(std::int16_t mode) {
  return [=] { return std::make_unique<KanaConversion>(mode); };
}

// Characters whose trail byte looks like a letter, a digit or a symbol, a lead byte before a
// newline, and bytes no conversion touches (NUL, controls, 0x80, 0xA0, 0xFD-0xFF).
inline const std::string kTrailLookalikes =
    S({0x8341, 0x835C, 0x815F, 0x8360, 0x8250, 0x8941, 0xE040, 0x820A});
inline const std::string kUntouchedBytes =
    S({0x00, 0x01, 0x09, 0x0D, 0x7F, 0x80, 0xA0, 0xFD, 0xFF});

}  // namespace kuvane::testing
