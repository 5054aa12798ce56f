#include "batch/pass_fusion.h"

#include <algorithm>
#include <optional>
#include <string>

#include "convert/block_filter.h"
#include "convert/character_map.h"
#include "convert/character_walk.h"
#include "lines/line_deletion.h"

namespace kuvane::batch {

namespace {

struct Made {
  PassTransform transform;
  bool counted = false;  // its transform keeps a count that is read after the run
};

const CharacterConversion* ConversionOf(const Made& made) {
  return made.counted ? nullptr : made.transform.conversion;
}

// Whether the two maps' walks are of one kind: both rewrite the text where it lies (every change
// keeping its size, many characters patched at once), or neither does. A map of both kinds
// composed would look up one at a time what the first kind patches.
bool SameKindOfWalk(const CharacterMap& a, const CharacterMap& b) {
  return BuildBlockFilter(a).same_size == BuildBlockFilter(b).same_size;
}

// Whether `made` deletes the same lines before `conversion` as after it. The conversion leaves
// line ends as they are and joins nothing to them (raw runs), so its lines are the lines it read.
bool DeletesTheSameLinesBefore(const Made& made, const CharacterConversion& conversion) {
  const WholeLineDeletion* deletion = made.transform.deletion;
  if (made.counted || deletion == nullptr || conversion.raw_text() != RawText::Runs) return false;
  switch (deletion->byte_test()) {
    case WholeLineDeletion::ByteTest::Empty:
      return true;  // no character is written as nothing
    case WholeLineDeletion::ByteTest::Blank:
      return KeepsBlankLines(conversion.map());
    case WholeLineDeletion::ByteTest::None:
      break;
  }
  return false;
}

}  // namespace

bool KeepsBlankLines(const CharacterMap& map) {
  std::string out;
  return EachMappableCharacter([&](std::string_view in) {
    out.clear();
    return MapCharacters(map, in, out) &&
           BlankLineDeletion::IsBlank(in) == BlankLineDeletion::IsBlank(out);
  });
}

std::vector<PassTransform> MakeTransforms(const std::vector<PassRequest>& passes,
                                          const PrivateProfile& profile) {
  std::vector<Made> made;
  for (const PassRequest& pass : passes) {
    PassTransform transform = pass.pass->make(pass, profile);
    const bool counted = transform.count != nullptr;
    made.push_back({std::move(transform), counted});
  }
  for (std::size_t i = 0; i < made.size();) {
    const CharacterConversion* first = ConversionOf(made[i]);
    std::size_t next = i + 1;
    while (first != nullptr && next < made.size() && DeletesTheSameLinesBefore(made[next], *first))
      ++next;
    const CharacterConversion* second = next < made.size() ? ConversionOf(made[next]) : nullptr;
    std::optional<CharacterMap> both;
    if (first != nullptr && second != nullptr && SameKindOfWalk(first->map(), second->map()))
      both = ComposeMaps(first->map(), second->map());
    if (!both) {
      ++i;
      continue;
    }
    // The deletions first, then one conversion for the two, which may meet the next in turn.
    std::rotate(made.begin() + static_cast<std::ptrdiff_t>(i),
                made.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                made.begin() + static_cast<std::ptrdiff_t>(next));
    auto joined = std::make_unique<CharacterConversion>(*both);
    made[next - 1].transform = {};
    made[next - 1].transform.conversion = joined.get();
    made[next - 1].transform.line = std::move(joined);
    made.erase(made.begin() + static_cast<std::ptrdiff_t>(next));
    i = next - 1;
  }
  std::vector<PassTransform> transforms;
  for (Made& m : made) transforms.push_back(std::move(m.transform));
  return transforms;
}

}  // namespace kuvane::batch
