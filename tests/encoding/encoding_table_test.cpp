// The table of encodings: every encoding and mark finds its own row, and the C library knows
// every name the table gives iconv.

#include "encoding/encoding_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "encoding/iconv_codec.h"

namespace kuvane::encoding {
namespace {

constexpr Encoding kEncodings[] = {Encoding::ShiftJis, Encoding::Utf8,  Encoding::Utf16Le,
                                   Encoding::Utf16Be,  Encoding::EucJp, Encoding::Iso2022Jp};

TEST(EncodingTable, EachEncodingWithOrWithoutItsMarkHasARowOfItsOwn) {
  std::set<std::string_view> names;
  for (const EncodingRow& row : EncodingRows()) {
    EXPECT_TRUE(names.insert(row.name).second) << row.name << " named twice";
    // A row for a file with its mark has a mark to write.
    if (row.encoding.bom) {
      EXPECT_FALSE(row.byte_order_mark.empty()) << row.name;
    }
  }
  for (Encoding encoding : kEncodings) {
    for (bool bom : {false, true}) {
      SCOPED_TRACE(std::string(EncodingName({encoding, bom})) + (bom ? " with its mark" : ""));
      const EncodingRow& row = RowOf({encoding, bom});
      EXPECT_EQ(row.encoding.encoding, encoding);
      EXPECT_EQ(ByteOrderMark({encoding, bom}), bom ? row.byte_order_mark : "");
    }
  }
  EXPECT_EQ(EncodingName({Encoding::Utf8, true}), "utf-8-bom");
  EXPECT_EQ(EncodingName({Encoding::Utf8, false}), "utf-8");
  EXPECT_EQ(EncodingName({Encoding::Utf16Be, false}), "utf-16be");
}

TEST(EncodingTable, TheCLibraryConvertsEveryEncodingBothWays) {
  for (Encoding encoding : kEncodings) {
    SCOPED_TRACE(EncodingName({encoding, false}));
    EXPECT_NO_THROW(IconvCodec(NativeUtf32(), DecoderName(encoding)));
    EXPECT_NO_THROW(IconvCodec(EncoderName(encoding), NativeUtf32()));
  }
}

}  // namespace
}  // namespace kuvane::encoding
