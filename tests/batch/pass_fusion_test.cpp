// Which passes of a call become one walk, and which stay as they are.

#include "batch/pass_fusion.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "batch/locale_text.h"
#include "batch/options.h"
#include "convert/character_walk.h"
#include "lines/line_deletion.h"
#include "temp_dir.h"

namespace kuvane::batch {
namespace {

using kuvane::testing::TempDir;

// What each transform is, in order: "walk" for a character conversion, "blank", "empty" and
// "other" for the rest.
std::string Shape(const std::vector<std::string_view>& options) {
  TempDir dir;
  PrivateProfile profile(dir.path() / "KUVANE.INI");
  std::vector<std::string_view> args = options;
  args.push_back("in.txt");
  const auto from_utf8 = [](std::string_view text) { return ConvertToShiftJis(text, "UTF-8"); };
  std::string shape;
  for (const PassTransform& t : MakeTransforms(ParseOptions(args, from_utf8).passes, profile)) {
    const auto* deletion = dynamic_cast<const WholeLineDeletion*>(t.line.get());
    const char* kind = dynamic_cast<const CharacterConversion*>(t.line.get())        ? "walk"
                       : deletion == nullptr                                         ? "other"
                       : deletion->byte_test() == WholeLineDeletion::ByteTest::Blank ? "blank"
                       : deletion->byte_test() == WholeLineDeletion::ByteTest::Empty ? "empty"
                                                                                     : "other";
    if (!shape.empty()) shape += ' ';
    shape += kind;
  }
  return shape;
}

TEST(PassFusion, ConversionsOfOneKindBecomeOneWalk) {
  const struct {
    std::vector<std::string_view> options;
    const char* shape;
  } cases[] = {
      // Both change sizes, or both keep them: one walk.
      {{"--width=alpha=half", "--symbols=1=half"}, "walk"},
      {{"--case=upper", "--kana=katakana", "--case=lower"}, "walk"},
      // Deletions between them go first.
      {{"--width=alpha=half", "--delete-blank-lines", "--delete-empty-lines", "--symbols=1=half"},
       "blank empty walk"},
      // One that changes sizes beside one that patches in place stays two walks.
      {{"--width=alpha=half", "--case=upper"}, "walk walk"},
      {{"--width=alpha=half", "--delete-blank-lines", "--case=upper"}, "walk blank walk"},
      // A kana widened, a deletion by a list, another pass, a counted pass: left as they are.
      {{"--width=katakana=full", "--width=alpha=half"}, "walk walk"},
      {{"--case=upper", "--delete-prefix=abc", "--kana=hiragana"}, "walk other walk"},
      {{"--case=upper", "--expand-tabs=4", "--kana=hiragana"}, "walk other walk"},
      {{"--width=alpha=half", "--jis-x0208=half"}, "walk other"},
      {{"--delete-blank-lines", "--case=upper"}, "blank walk"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shape(c.options), c.shape) << c.options[0] << " and " << c.options.size() - 1;
  }
}

// A conversion keeps blank lines blank and others not, or the deletion stays after it.
TEST(PassFusion, BlankLinesStayBlankOnlyWhereEveryCharacterDoes) {
  const struct {
    const char* name;
    std::function<void(CharacterMap&)> rule;
    bool keeps;
  } cases[] = {
      {"nothing changed", [](CharacterMap&) {}, true},
      {"the full-width space narrowed", [](CharacterMap& m) { m.MapCode(0x8140, " "); }, true},
      {"a tab widened", [](CharacterMap& m) { m.MapByte('\t', 0x8140); }, true},
      {"letters changed", [](CharacterMap& m) { m.MapByte('a', 'A'); }, true},
      {"a letter made a space", [](CharacterMap& m) { m.MapByte('a', ' '); }, false},
      {"a space made a letter", [](CharacterMap& m) { m.MapByte(' ', 'a'); }, false},
      {"a backspace made a letter", [](CharacterMap& m) { m.MapByte('\b', 'a'); }, false},
      {"the full-width space made a letter", [](CharacterMap& m) { m.MapCode(0x8140, "a"); },
       false},
      {"a double-byte character made blank", [](CharacterMap& m) { m.MapCode(0x8141, "\t"); },
       false},
  };
  for (const auto& c : cases) {
    CharacterMap map;
    c.rule(map);
    EXPECT_EQ(KeepsBlankLines(map), c.keeps) << c.name;
  }
}

}  // namespace
}  // namespace kuvane::batch
