#pragma once

// The one table of the encodings a text file may be in: for each, the name shown in reports, the
// name shown in the window, the names iconv reads and writes it by, and its byte-order mark.

#include <span>
#include <string_view>

#include "encoding/text_encoding.h"

namespace kuvane::encoding {

struct EncodingRow {
  // The encoding, and whether this row is the one of a file with its byte-order mark; an
  // encoding named the same with and without it has one row.
  TextEncoding encoding;
  std::string_view name;                  // in reports and options: "utf-8-bom"
  std::string_view display_name;          // in the window: "UTF-8 (BOM 付き)"
  const char* decoder;                    // iconv's name of it when reading
  const char* encoder;                    // iconv's name of it when writing
  std::string_view byte_order_mark = {};  // as written at the start of a file
  bool unicode = false;                   // holds every character
};

std::span<const EncodingRow> EncodingRows();

// The row of `encoding`: the one of its byte-order mark where its encoding has two.
const EncodingRow& RowOf(TextEncoding encoding);

}  // namespace kuvane::encoding
