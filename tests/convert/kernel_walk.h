#pragma once

// A character conversion on a chosen block-scan kernel, answering as CharacterConversion does:
// the tests and the fuzz target run every kernel through the same transform.

#include <cstddef>
#include <string_view>

#include "convert/character_map.h"
#include "convert/character_walk.h"
#include "pass/transform.h"
#include "simd/block_kernel.h"

namespace kuvane::testing {

class KernelWalk final : public LineTransform {
 public:
  KernelWalk(const CharacterMap& map, const BlockKernel& kernel)
      : walk_(map, CharacterWalk::Scan::Blocks, kernel) {}
  void Chunk(std::string_view chunk, PassOutput& out) override { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) override { walk_.Finish(out); }
  RawText raw_text() const override { return walk_.raw_text(); }
  bool RewriteInPlace(char* data, std::size_t size) override {
    return walk_.raw_text() == RawText::Runs && walk_.RewriteInPlace(data, size);
  }

 private:
  CharacterWalk walk_;
};

}  // namespace kuvane::testing
