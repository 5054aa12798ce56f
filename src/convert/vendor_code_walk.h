#pragma once

// The rewrite that the vendor-character conversions share: every double-byte character whose
// lead byte is one of the vendor ranges' (vendor_tables.h) is looked up in a table and written
// as the table says; everything else is copied as it stands.
//
// Such characters are rare, so the walk searches a chunk for their lead bytes sixteen bytes at a
// time and judges only the bytes it hits; where nothing is hit the chunk is written unchanged.
// A lead byte that ends a chunk is held and judged with the first byte of the next chunk, so
// the output does not depend on where chunks end.

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/vendor_tables.h"
#include "workfiles/conversion_pass.h"

namespace kuvane {

class VendorCodeWalk {
 public:
  explicit VendorCodeWalk(const vendor::Table& table);

  void Chunk(std::string_view chunk, PassOutput& out);
  // Writes a held lead byte as it stands.
  void Finish(PassOutput& out);
  // How many characters of Kind::Kept have been met.
  std::int64_t kept() const { return kept_; }

 private:
  const vendor::Table& table_;
  std::size_t longest_ = 2;  // the longest replacement
  std::string buffer_;       // a changed chunk's output
  std::string joined_;       // a held lead byte followed by the next chunk
  bool holding_ = false;
  char held_ = 0;
  std::int64_t kept_ = 0;
};

}  // namespace kuvane
