#pragma once

// One code for each character: every code that code page 932 holds a second or third time for a
// character (NEC special characters that repeat JIS X 0208, IBM extensions that repeat either,
// every NEC-selected IBM extension) becomes the code that code page 932 writes for it: the
// JIS X 0208 code first, then the NEC special row's, then the IBM extension's.

#include "convert/vendor_code_walk.h"

namespace kuvane {

class CodeUnification final : public LineTransform {
 public:
  void Chunk(std::string_view chunk, PassOutput& out) override { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) override { walk_.Finish(out); }
  RawText raw_text() const override { return walk_.raw_text(); }
  bool RewriteInPlace(char* data, std::size_t size) override {
    return walk_.raw_text() == RawText::Runs && walk_.RewriteInPlace(data, size);
  }

 private:
  VendorCodeWalk walk_{vendor::kUnifiedCodes};
};

}  // namespace kuvane
