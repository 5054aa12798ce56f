/*
 * Keeps the list of bench cases and writes the text they are measured on. Cases enter the list
 * while static objects are being initialised and are read back through RegisteredCases. The text
 * is built line by line from weighted random draws, gathered in blocks of about 1 MB and written
 * out. Each call starts a new generator from the same seed, so adding, dropping or reordering a
 * draw changes all the text after it.
 */
#include "harness.h"

#include <cstdint>
#include <string>

#include "workfiles/byte_stream.h"

namespace kuvane::bench {

namespace {

std::vector<BenchCase>& Cases() {
  // Built at the first call, because registrations run from static initialisers in other source
  // files, whose order among themselves is not fixed.
  static std::vector<BenchCase> cases;
  return cases;
}

// A small deterministic generator, so that every run measures the same text.
class Random {
 public:
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ >> 16);
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  // Must not be zero: the shifts and exclusive ors would then yield zero for ever.
  std::uint64_t state_ = 0x4B5556414E45ULL;
};

void Double(std::string& out, unsigned code) {
  out += static_cast<char>(code >> 8);
  out += static_cast<char>(code & 0xFF);
}

void Hiragana(std::string& out, Random& r) { Double(out, 0x829F + r.Below(0x53)); }

void Katakana(std::string& out, Random& r) {
  // The draw covers one code fewer than the range, and codes from the gap on move up by one: 0x3F
  // gives 0x837F, which becomes 0x8380, and the last, 0x55, ends at 0x8396.
  unsigned code = 0x8340 + r.Below(0x56);
  if (code >= 0x837F) ++code;  // 0x7F is no trail byte
  Double(out, code);
}

void Kanji(std::string& out, Random& r) {
  const unsigned lead = 0x89 + r.Below(0x0F);
  unsigned trail = 0x40 + r.Below(0xBC);
  if (trail >= 0x7F) ++trail;
  Double(out, lead << 8 | trail);
}

void AsciiWord(std::string& out, Random& r) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::uint32_t length = 2 + r.Below(8);
  for (std::uint32_t i = 0; i < length; ++i) out += kLetters[r.Below(sizeof kLetters - 1)];
}

void HalfWidthKana(std::string& out, Random& r) { out += static_cast<char>(0xA6 + r.Below(0x3A)); }

// One line of a typical log or document, without its line end.
void Line(std::string& out, Random& r) {
  const std::uint32_t kind = r.Below(100);
  if (kind < 6) return;  // empty line
  if (kind < 9) {        // blank line: spaces, tabs, full-width spaces
    for (std::uint32_t i = 1 + r.Below(6); i > 0; --i) {
      const std::uint32_t b = r.Below(3);
      if (b == 0) out += ' ';
      if (b == 1) out += '\t';
      if (b == 2) Double(out, 0x8140);
    }
    return;
  }
  // Most lines are 20 to 100 bytes; one in twenty is longer than a chunk.
  const std::uint32_t target = kind < 14 ? 320 + r.Below(900) : 20 + r.Below(80);
  if (r.Below(4) == 0) out += '\t';
  const std::size_t start = out.size();
  // The target is a floor, not a limit: the last round may overshoot it by up to nine bytes. A
  // round may also add nothing, where a count of zero is drawn.
  while (out.size() - start < target) {
    switch (r.Below(10)) {
      case 0:
      case 1:
        for (std::uint32_t i = r.Below(6); i > 0; --i) Hiragana(out, r);
        break;
      case 2:
        for (std::uint32_t i = r.Below(5); i > 0; --i) Katakana(out, r);
        break;
      case 3:
      case 4:
        for (std::uint32_t i = r.Below(4); i > 0; --i) Kanji(out, r);
        break;
      case 5:
      case 6:
        AsciiWord(out, r);
        out += ' ';
        break;
      case 7:
        out += r.Below(2) ? '\t' : ',';
        break;
      case 8:
        Double(out, r.Below(2) ? 0x8142 : 0x8141);  // full-width full stop and comma
        break;
      default:
        for (std::uint32_t i = r.Below(4); i > 0; --i) HalfWidthKana(out, r);
        break;
    }
  }
}

}  // namespace

int RegisterCase(std::string name, std::string reference, std::function<void(BenchContext&)> run,
                 std::function<void(BenchContext&)> setup) {
  Cases().push_back({std::move(name), std::move(reference), std::move(run), std::move(setup)});
  return static_cast<int>(Cases().size());
}

const std::vector<BenchCase>& RegisteredCases() { return Cases(); }

void GenerateText(const std::string& path, std::int64_t bytes) {
  FileWriter out(path, Mode::Binary, Create::TruncateNoFollow);
  Random random;
  std::string block;
  block.reserve(1 << 20);
  std::int64_t written = 0;
  while (written < bytes) {
    block.clear();
    // The margin of 2048 keeps the block within its reserved size, since the longest line is 1229
    // bytes and its CR LF. The second test stops at the first whole line that reaches the size
    // asked for, so the file may be slightly larger but never ends inside a line.
    while (block.size() < (1u << 20) - 2048 &&
           written + static_cast<std::int64_t>(block.size()) < bytes) {
      Line(block, random);
      block += "\r\n";
    }
    out.Write(block.data(), block.size());
    written += static_cast<std::int64_t>(block.size());
  }
  out.Commit();
}

}  // namespace kuvane::bench
