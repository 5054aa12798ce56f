// The composition of two character maps into one, refused where one walk could not give what the
// two give in turn.

#include "convert/character_map.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "convert/character_walk.h"
#include "line_transform_runner.h"

namespace kuvane {
namespace {

using testing::ConvertChunked;

// Maps whose composition a walk could not give in one step are not composed.
TEST(RawRuns, MapsThatCannotBeWalkedAsOneAreNotComposed) {
  struct Case {
    const char* name;
    std::function<void(CharacterMap&)> first;
    std::function<void(CharacterMap&)> then;
  };
  const Case cases[] = {
      {"a character becomes three bytes", [](CharacterMap& m) { m.MapCode(0x8260, "ab"); },
       [](CharacterMap& m) { m.MapByte('a', 0x8281); }},
      {"two bytes become four", [](CharacterMap& m) { m.MapCode(0x8260, "ab"); },
       [](CharacterMap& m) {
         m.MapByte('a', 0x8281);
         m.MapByte('b', 0x8282);
       }},
      {"a lead byte written before the next character",
       [](CharacterMap& m) { m.MapCode(0x8260, "a\x82"); }, [](CharacterMap&) {}},
      {"a kana widened first",
       [](CharacterMap& m) { m.MapKanaWidening(0xB6, 0x834A, true, false); }, [](CharacterMap&) {}},
      {"a kana widened then", [](CharacterMap&) {},
       [](CharacterMap& m) { m.MapKanaWidening(0xB6, 0x834A, true, false); }},
  };
  for (const Case& c : cases) {
    CharacterMap first;
    CharacterMap then;
    c.first(first);
    c.then(then);
    EXPECT_FALSE(ComposeMaps(first, then).has_value()) << c.name;
  }
  // The same maps with room enough are composed.
  CharacterMap first;
  first.MapByte('a', 0x8260);
  CharacterMap then;
  then.MapCode(0x8260, "x");
  const std::optional<CharacterMap> both = ComposeMaps(first, then);
  ASSERT_TRUE(both.has_value());
  CharacterConversion one(*both);
  EXPECT_EQ(ConvertChunked(one, "ab\x82\x60"), "xbx");
}

}  // namespace
}  // namespace kuvane
