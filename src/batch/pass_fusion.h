#pragma once

// The transforms of one call's passes, with character conversions that one walk can do together
// made one: each conversion walks every byte of the text, so two in a row cost twice one.

#include <vector>

#include "commands/pass_registry.h"
#include "convert/character_map.h"
#include "platform/profile.h"

namespace kuvane::batch {

// The transforms of `passes` in their order, but where the bytes written are the same with fewer
// walks: a character conversion followed by another of its kind (both rewriting characters where
// they lie, or neither) becomes one conversion of the two maps composed, and blank or empty line
// deletions between them, which delete the same lines before the first conversion as after it, are
// moved before it. A pass that keeps a count is left alone.
std::vector<PassTransform> MakeTransforms(const std::vector<PassRequest>& passes,
                                          const PrivateProfile& profile);

// Whether every character that `map` writes other than it was is blank exactly when it was, so
// that a walk of it keeps each line blank or not. A map that widens kana is not looked into: no.
bool KeepsBlankLines(const CharacterMap& map);

}  // namespace kuvane::batch
