/*
 * Answers fixed questions about an encoding by plain switches; the views returned point at
 * literals and never expire.
 */
#include "encoding/text_encoding.h"

namespace kuvane::encoding {

std::string_view EncodingName(TextEncoding encoding) {
  switch (encoding.encoding) {
    case Encoding::ShiftJis:
      return "shift-jis";
    case Encoding::Utf8:
      // Only UTF-8 has two names, as its mark is optional; UTF-16 always carries one.
      return encoding.bom ? "utf-8-bom" : "utf-8";
    case Encoding::Utf16Le:
      return "utf-16le";
    case Encoding::Utf16Be:
      return "utf-16be";
    case Encoding::EucJp:
      return "euc-jp";
    case Encoding::Iso2022Jp:
      return "iso-2022-jp";
  }
  return "shift-jis";
}

std::string_view ByteOrderMark(TextEncoding encoding) {
  // An empty view leaves the Transcoder no mark to match on input or write on output.
  if (!encoding.bom) return {};
  switch (encoding.encoding) {
    case Encoding::Utf8:
      return "\xEF\xBB\xBF";
    case Encoding::Utf16Le:
      return "\xFF\xFE";
    case Encoding::Utf16Be:
      return "\xFE\xFF";
    default:
      return {};
  }
}

bool IsUnicode(Encoding encoding) {
  return encoding == Encoding::Utf8 || encoding == Encoding::Utf16Le ||
         encoding == Encoding::Utf16Be;
}

}  // namespace kuvane::encoding
