#include "encoding/text_encoding.h"

#include "encoding/encoding_table.h"

namespace kuvane::encoding {

std::string_view EncodingName(TextEncoding encoding) { return RowOf(encoding).name; }

std::string_view EncodingDisplayName(TextEncoding encoding) { return RowOf(encoding).display_name; }

std::string_view ByteOrderMark(TextEncoding encoding) {
  return encoding.bom ? RowOf(encoding).byte_order_mark : std::string_view();
}

bool IsUnicode(Encoding encoding) { return RowOf({encoding, false}).unicode; }

}  // namespace kuvane::encoding
