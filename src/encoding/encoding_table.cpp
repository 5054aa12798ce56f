#include "encoding/encoding_table.h"

namespace kuvane::encoding {
namespace {

using E = Encoding;

const EncodingRow kRows[] = {
    {{E::ShiftJis, false}, "shift-jis", "Shift-JIS", "CP932", "CP932"},
    {{E::Utf8, false}, "utf-8", "UTF-8", "UTF-8", "UTF-8", "\xEF\xBB\xBF", true},
    {{E::Utf8, true}, "utf-8-bom", "UTF-8 (BOM 付き)", "UTF-8", "UTF-8", "\xEF\xBB\xBF", true},
    {{E::Utf16Le, true}, "utf-16le", "UTF-16LE", "UTF-16LE", "UTF-16LE", "\xFF\xFE", true},
    {{E::Utf16Be, true}, "utf-16be", "UTF-16BE", "UTF-16BE", "UTF-16BE", "\xFE\xFF", true},
    // The Microsoft variant holds the NEC and IBM rows too, and both forms of the characters that
    // Unicode maps two ways.
    {{E::EucJp, false}, "euc-jp", "EUC-JP", "EUC-JP-MS", "EUC-JP-MS"},
    // Read with the JIS X 0213 escapes as well, written with those of JIS X 0208 alone.
    {{E::Iso2022Jp, false}, "iso-2022-jp", "ISO-2022-JP", "ISO-2022-JP-3", "ISO-2022-JP"},
};

}  // namespace

std::span<const EncodingRow> EncodingRows() { return kRows; }

const EncodingRow& RowOf(TextEncoding encoding) {
  const EncodingRow* same = nullptr;
  for (const EncodingRow& row : kRows) {
    if (row.encoding == encoding) return row;
    if (same == nullptr && row.encoding.encoding == encoding.encoding) same = &row;
  }
  return same != nullptr ? *same : kRows[0];
}

// What text_encoding.h says of each encoding, read off its row.
std::string_view EncodingName(TextEncoding encoding) { return RowOf(encoding).name; }

std::string_view EncodingDisplayName(TextEncoding encoding) { return RowOf(encoding).display_name; }

std::string_view ByteOrderMark(TextEncoding encoding) {
  return encoding.bom ? RowOf(encoding).byte_order_mark : std::string_view();
}

bool IsUnicode(Encoding encoding) { return RowOf({encoding, false}).unicode; }

}  // namespace kuvane::encoding
