#pragma once

// Vendor characters to plain JIS X 0208 text: every character of the NEC special row and of the
// IBM extensions (NEC-selected ones included) that JIS X 0208 lacks becomes its compatibility
// decomposition (① 1, ㈱ (株), Ⅳ IV, ㌔ キロ, ㍻ 平成, № No, ℡ TEL) when that is made of
// JIS X 0208 and ASCII characters only; one that JIS X 0208 has under another code (≒ 8790)
// takes that code. A character without such a form (an IBM-extension kanji such as 纊) stays
// as it is and is counted.

#include <cstdint>

#include "convert/vendor_code_walk.h"

namespace kuvane {

// The width of the letters and digits of a decomposition: half width as the decomposition
// gives them, or full width (Ⅳ becomes ＩＶ).
enum class AlnumWidth { Half, Full };

class JisX0208Conversion final : public LineTransform {
 public:
  explicit JisX0208Conversion(AlnumWidth width)
      : walk_(width == AlnumWidth::Full ? vendor::kJisX0208Full : vendor::kJisX0208Half) {}

  void Chunk(std::string_view chunk, PassOutput& out) override { walk_.Chunk(chunk, out); }
  void Finish(PassOutput& out) override { walk_.Finish(out); }
  // Its replacements change sizes, so it is never rewritten in place.
  RawText raw_text() const override { return walk_.raw_text(); }
  // The characters that stayed for want of a JIS X 0208 form.
  std::int64_t unconverted() const { return walk_.kept(); }

 private:
  VendorCodeWalk walk_;
};

}  // namespace kuvane
