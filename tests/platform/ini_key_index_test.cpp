#include "platform/ini_key_index.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kuvane::ini {
namespace {

// Lead bytes are 0x81-0x9F and 0xE0-0xFC; the byte after one is compared exactly, even when it
// is an ASCII letter. Every other byte folds a-z to A-Z and nothing else.
TEST(IniNames, AsciiCaseIsIgnoredButNotInsideADoubleByteCharacter) {
  const struct {
    std::string_view a;
    std::string_view b;
    bool same;
  } cases[] = {
      {"CHG_STR", "chg_str", true},
      {"Tab", "tAB", true},
      {"", "", true},
      {"A", "AA", false},
      {"[", "{", false},  // 0x5B and 0x7B differ by the case bit, but are no letters
      {"@", "`", false},
      {"^", "~", false},
      {"\x83\x41", "\x83\x61", false},   // two katakana, trail bytes 'A' and 'a'
      {"\x83\x41x", "\x83\x41X", true},  // after the character, case is ignored again
      {"\x81\x61", "\x81\x41", false},   // the first lead byte
      {"\x9F\x61", "\x9F\x41", false},   // the last of the first range
      {"\xE0\x61", "\xE0\x41", false},   // the first of the second range
      {"\xFC\x61", "\xFC\x41", false},   // the last lead byte
      {"\x80\x61", "\x80\x41", true},    // no lead bytes: the letter after them folds
      {"\xA0\x61", "\xA0\x41", true},
      {"\xB1\x61", "\xB1\x41", true},  // a half-width katakana is one byte
      {"\xFD\x61", "\xFD\x41", true},
      {"x\x81", "X\x81", true},  // a lead byte cut off at the end
      {"x\x81", "X\x82", false},
      {"\x81\x81\x61", "\x81\x81\x41", true},  // the second 0x81 is a trail byte: 'a' folds
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(SameName(c.a, c.b), c.same);
    EXPECT_EQ(SameName(c.b, c.a), c.same);
    if (c.same) {
      EXPECT_EQ(HashName(c.a), HashName(c.b));
    }
  }
}

// A probe masks the hash with the size and stops at an empty slot, so a table is a power of two
// and never full.
TEST(IniKeyIndex, TablesArePowersOfTwoAtMostThreeQuartersFull) {
  EXPECT_EQ(TableSize(0), 0u);
  for (std::size_t count = 1; count <= 20000; ++count) {
    const std::size_t size = TableSize(count);
    ASSERT_TRUE(std::has_single_bit(size)) << count;
    ASSERT_LE(count * 4, size * 3) << count;
  }
}

// Numbers stand for names in a list; the index finds each by its name, whatever the spelling.
class Names {
 public:
  explicit Names(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) names_.push_back("Key" + std::to_string(i));
  }
  std::size_t size() const { return names_.size(); }
  const std::string& operator[](std::uint32_t n) const { return names_[n]; }
  auto Same(std::string_view name) const {
    return [this, name](std::uint32_t n) { return SameName(names_[n], name); };
  }

 private:
  std::vector<std::string> names_;
};

TEST(IniKeyIndex, FindsEveryNumberAddedThroughGrowthAndCollisions) {
  const Names names(5000);
  for (const bool colliding : {false, true}) {
    SCOPED_TRACE(colliding ? "every hash the same" : "hashes of the names");
    // Colliding hashes make every probe walk past the others, through every growth.
    const auto hash = [&](std::string_view name) { return colliding ? 7 : HashName(name); };
    const std::size_t count = colliding ? 300 : names.size();
    NumberIndex index;
    EXPECT_EQ(index.Find(hash("Key0"), names.Same("Key0")), kNone);
    for (std::uint32_t n = 0; n < count; ++n) {
      ASSERT_EQ(index.FindOrAdd(hash(names[n]), n, names.Same(names[n])), n);
      // Added once: another spelling of the name finds the first number.
      std::string upper = names[n];
      upper[0] = 'k';
      ASSERT_EQ(index.FindOrAdd(hash(upper), n + 100000, names.Same(upper)), n);
    }
    for (std::uint32_t n = 0; n < count; ++n) {
      ASSERT_EQ(index.Find(hash(names[n]), names.Same(names[n])), n) << names[n];
    }
    EXPECT_EQ(index.Find(hash("Key-1"), names.Same("Key-1")), kNone);
  }
}

}  // namespace
}  // namespace kuvane::ini
