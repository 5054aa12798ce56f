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
#include "pass/transform.h"

namespace kuvane {

class VendorCodeWalk {
 public:
  explicit VendorCodeWalk(const vendor::Table& table);

  void Chunk(std::string_view chunk, PassOutput& out);
  // Writes a held lead byte as it stands.
  void Finish(PassOutput& out);
  // Runs when no replacement holds a CR or an LF and a vendor lead byte before either is left
  // alone, as it is before an LF in text mode; else No.
  RawText raw_text() const { return raw_text_; }
  // With nothing held and every replacement of a character's size, rewrites data[0..size)
  // where it lies as Chunk and Finish would write it, and returns true; otherwise changes
  // nothing and returns false.
  bool RewriteInPlace(char* data, std::size_t size);
  // How many characters of Kind::Kept have been met.
  std::int64_t kept() const { return kept_; }

 private:
  const vendor::Table& table_;
  std::size_t longest_ = 2;  // the longest replacement
  bool same_size_ = true;    // every replacement is two bytes
  RawText raw_text_ = RawText::Runs;
  std::string buffer_;  // a changed chunk's output
  std::string joined_;  // a held lead byte followed by the next chunk
  bool holding_ = false;
  char held_ = 0;
  std::int64_t kept_ = 0;
};

}  // namespace kuvane
