// Every line scan kernel this processor runs against what each byte of a span says on its own:
// at every length and start, at every lane of a block, about the blocks' edges, and ending where
// the page after the span is unmapped.

#include "simd/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bytes_before_a_hole.h"
#include "kernel_order.h"

namespace kuvane {
namespace {

// The masks as each byte alone gives them.
std::vector<std::uint64_t> EitherByteOf(const char* p, std::size_t n, char a, char b) {
  std::vector<std::uint64_t> masks((n + 63) / 64);
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == a || p[i] == b) masks[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  return masks;
}

// A blank line's bytes all lie among those up to 0x40 and the full-width space's lead byte.
bool Allowed(LineByteSet set, unsigned char c) {
  if (set == LineByteSet::Empty) return c == '\r' || c == '\n';
  return c <= 0x40 || c == 0x81;
}

struct Masks {
  std::vector<std::uint64_t> newlines;
  std::vector<std::uint64_t> allowed;
  bool operator==(const Masks&) const = default;
};

Masks LineBytesOf(const char* p, std::size_t n, LineByteSet set) {
  Masks m{std::vector<std::uint64_t>((n + 63) / 64), std::vector<std::uint64_t>((n + 63) / 64)};
  for (std::size_t i = 0; i < n; ++i) {
    const auto bit = std::uint64_t{1} << (i % 64);
    if (p[i] == '\n') m.newlines[i / 64] |= bit;
    if (Allowed(set, static_cast<unsigned char>(p[i]))) m.allowed[i / 64] |= bit;
  }
  return m;
}

LineEnds LineEndsOf(const char* p, std::size_t n) {
  LineEnds ends;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] == '\n') (i != 0 && p[i - 1] == '\r' ? ends.crlf : ends.lone_lf) = true;
  }
  return ends;
}

// The pairs of bytes the masks are asked for: those the passes use, and a NUL, which a kernel
// that pads a cut block with zeros would find past the span.
constexpr std::array<std::pair<char, char>, 3> kPairs = {
    {{'\t', '\n'}, {'\n', '\n'}, {'\0', '\x81'}}};

class LineScan : public ::testing::TestWithParam<const LineScanKernel*> {
 protected:
  const LineScanKernel& kernel() const { return *GetParam(); }

  // Every function of the kernel on p[0..n) against the bytes alone; a mask past the span's
  // blocks stays as it was.
  void ExpectAsEachByte(const char* p, std::size_t n, const std::string& where) const {
    const std::size_t blocks = (n + 63) / 64;
    constexpr std::uint64_t kUntouched = 0x5a5a5a5a5a5a5a5a;
    for (const auto& [a, b] : kPairs) {
      std::vector<std::uint64_t> got(blocks + 1, kUntouched);
      kernel().either_byte(p, n, a, b, got.data());
      ASSERT_EQ(got.back(), kUntouched) << where;
      got.pop_back();
      ASSERT_EQ(got, EitherByteOf(p, n, a, b))
          << where << ", bytes " << int{a} << " and " << int{b};
    }
    for (const LineByteSet set : {LineByteSet::Empty, LineByteSet::Blank}) {
      std::vector<LineByteMasks> got(blocks + 1, LineByteMasks{kUntouched, kUntouched});
      kernel().line_bytes(p, n, set, got.data());
      ASSERT_EQ(got.back().newlines, kUntouched) << where;
      Masks masks;
      for (std::size_t k = 0; k < blocks; ++k) {
        masks.newlines.push_back(got[k].newlines);
        masks.allowed.push_back(got[k].allowed);
      }
      const Masks want = LineBytesOf(p, n, set);
      ASSERT_EQ(masks.newlines, want.newlines) << where;
      ASSERT_EQ(masks.allowed, want.allowed)
          << where << (set == LineByteSet::Blank ? ", blank" : ", empty");
    }
    const LineEnds ends = kernel().line_ends(p, n);
    const LineEnds want = LineEndsOf(p, n);
    ASSERT_EQ(ends.crlf, want.crlf) << where << ", CR LF";
    ASSERT_EQ(ends.lone_lf, want.lone_lf) << where << ", a LF alone";
  }
};

INSTANTIATE_TEST_SUITE_P(Kernels, LineScan,
                         ::testing::ValuesIn(AvailableLineScanKernels().begin(),
                                             AvailableLineScanKernels().end()),
                         [](const ::testing::TestParamInfo<const LineScanKernel*>& info) {
                           return std::string(info.param->name);
                         });

TEST(LineScanKernels, ThePlainKernelAndTheBaselineOfTheProcessorAreOffered) {
  testing::ExpectTheKernelsOfThisProcessor(AvailableLineScanKernels());
}

// Bytes at either end of the ranges and sets, and the line ends, mixed at random.
std::string RandomBytes(std::mt19937& random, std::size_t size) {
  static constexpr std::array<unsigned char, 16> kBytes = {0x00, 0x08, 0x09, 0x0A, 0x0D, 0x0E,
                                                           0x20, 0x3F, 0x40, 0x41, 0x7F, 0x80,
                                                           0x81, 0x82, 0xFF, 'a'};
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(kBytes[random() % kBytes.size()]);
  return text;
}

TEST_P(LineScan, EveryLengthAndStartAsEachByte) {
  std::mt19937 random(3);
  // Aligned to a block, so that each start is a lane of one.
  alignas(64) static char buffer[64 + 200 + 64];
  for (std::size_t round = 0; round < 3; ++round) {
    const std::string bytes = RandomBytes(random, sizeof buffer);
    std::copy(bytes.begin(), bytes.end(), buffer);
    for (std::size_t start = 0; start < 64; ++start) {
      for (std::size_t n = 0; n <= 200; ++n) {
        ExpectAsEachByte(buffer + start, n,
                         "start " + std::to_string(start) + ", " + std::to_string(n) + " bytes");
      }
    }
  }
}

TEST_P(LineScan, EachByteAtEachLane) {
  // Every byte value at every lane of a block, and of a cut one, among bytes no set takes.
  for (const std::size_t n : {64, 130, 191}) {
    std::string text(n, 'A');
    for (unsigned value = 0; value < 256; ++value) {
      for (std::size_t at = 0; at < n; ++at) {
        text[at] = static_cast<char>(value);
        ExpectAsEachByte(text.data(), n,
                         "byte " + std::to_string(value) + " at " + std::to_string(at) + " of " +
                             std::to_string(n));
        text[at] = 'A';
      }
    }
  }
}

TEST_P(LineScan, LineEndsAsEveryNewlineLookedAt) {
  // A lone line feed or a pair, alone or beside the other, at each place of the steps and at
  // either side of the checks, in texts of CR LF lines, of CRs alone and of neither.
  for (const std::size_t size : {0,   1,   2,   15,   16,   17,   31,   32,   33,   63,   64,  65,
                                 127, 128, 129, 1039, 1040, 1041, 2079, 2080, 2081, 2100, 4200}) {
    for (const char* filler : {"x", "ab\r\n", "\r"}) {
      std::string base;
      while (base.size() < size) base += filler;
      base.resize(size);
      for (std::size_t at = 0; at < size; ++at) {
        for (const std::string end : {"\n", "\r\n"}) {
          std::string text = base;
          text.replace(at, std::min(end.size(), size - at), end);
          text.resize(size);
          const LineEnds want = LineEndsOf(text.data(), text.size());
          const LineEnds got = kernel().line_ends(text.data(), text.size());
          ASSERT_TRUE(got.crlf == want.crlf && got.lone_lf == want.lone_lf)
              << size << " bytes of \"" << filler << "\", " << (end.size() == 2 ? "CR LF" : "LF")
              << " at " << at;
        }
      }
    }
  }
}

TEST_P(LineScan, CrAndLfAboutTheBlocksEdges) {
  // Each CR in lane 63 whose LF is in lane 0 of the next block, and a LF there after something
  // else; a LF at the very start, which follows no CR.
  struct Case {
    const char* what;
    std::size_t size;
    std::vector<std::pair<std::size_t, char>> bytes;
  };
  const std::vector<Case> cases = {
      {"a LF at p[0]", 100, {{0, '\n'}}},
      {"a CR LF across blocks", 200, {{63, '\r'}, {64, '\n'}}},
      {"a CR LF across the second and third", 200, {{127, '\r'}, {128, '\n'}}},
      {"a LF at lane 0 after an x", 200, {{64, '\n'}}},
      {"a CR at lane 62, a LF at lane 0", 200, {{62, '\r'}, {64, '\n'}}},
      {"a LF at lane 63", 200, {{63, '\n'}}},
      {"a CR LF in lanes 62 and 63", 200, {{62, '\r'}, {63, '\n'}}},
      {"a CR ending the span", 128, {{127, '\r'}}},
      {"a CR LF ending a cut block", 100, {{98, '\r'}, {99, '\n'}}},
      {"a CR in the last whole block, its LF in the cut one", 100, {{63, '\r'}, {64, '\n'}}},
  };
  for (const Case& c : cases) {
    // After a long run of blocks too, where the wider kernels check whether both were found.
    for (const std::size_t before : {0, 64 * 40}) {
      std::string text(before + c.size, 'x');
      for (const auto& [at, byte] : c.bytes) text[before + at] = byte;
      ExpectAsEachByte(text.data(), text.size(),
                       std::string(c.what) + " after " + std::to_string(before));
    }
  }
}

using testing::BytesBeforeAHole;

TEST_P(LineScan, ReadsNothingPastTheSpan) {
  BytesBeforeAHole hole;
  ASSERT_TRUE(hole.ready());
  std::mt19937 random(9);
  for (std::size_t n = 0; n <= 300; ++n) {
    std::string bytes = RandomBytes(random, n);
    ExpectAsEachByte(hole.Place(bytes), n, std::to_string(n) + " bytes before a hole");
    // Ending in a CR and in a LF, where a look at the byte after would fault.
    if (n != 0) {
      bytes.back() = '\r';
      ExpectAsEachByte(hole.Place(bytes), n, std::to_string(n) + " bytes, the last a CR");
      bytes.back() = '\n';
      ExpectAsEachByte(hole.Place(bytes), n, std::to_string(n) + " bytes, the last a LF");
    }
  }
}

}  // namespace
}  // namespace kuvane
