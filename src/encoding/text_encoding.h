#pragma once

// The encodings a text file may arrive in, how each is named to the user, and how each is
// spelled to iconv (all of it in the table of encoding_table.cpp). The work files are always
// Shift-JIS (code page 932); a file in another encoding is converted on its way in and, unless the
// user chooses otherwise, back on its way out.

#include <optional>
#include <string_view>

namespace kuvane::encoding {

enum class Encoding { ShiftJis, Utf8, Utf16Le, Utf16Be, EucJp, Iso2022Jp };

// An encoding and whether the file starts with its byte-order mark. UTF-16 is only ever
// recognised by its mark and always written with it.
struct TextEncoding {
  Encoding encoding = Encoding::ShiftJis;
  bool bom = false;

  friend bool operator==(const TextEncoding&, const TextEncoding&) = default;
};

inline constexpr TextEncoding kShiftJis{Encoding::ShiftJis, false};

// The name shown to the user and written in reports: "shift-jis", "utf-8", "utf-8-bom",
// "utf-16le", "utf-16be", "euc-jp", "iso-2022-jp".
std::string_view EncodingName(TextEncoding encoding);

// The name shown in the window: "Shift-JIS", "UTF-8", "UTF-8 (BOM 付き)", "UTF-16LE", ...
std::string_view EncodingDisplayName(TextEncoding encoding);

// The byte-order mark of `encoding` as it is written at the start of a file; empty when the
// encoding has none or `bom` is false.
std::string_view ByteOrderMark(TextEncoding encoding);

// Whether the encoding is one of Unicode's (UTF-8, UTF-16), which hold every character.
bool IsUnicode(Encoding encoding);

}  // namespace kuvane::encoding
