#include "batch/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cwchar>
#include <stdexcept>

namespace kuvane::batch {
namespace {

constexpr char kShiftJis[] = "CP932";

std::optional<std::string> Convert(std::string_view text, const char* to_codeset,
                                   const char* from_codeset) {
  iconv_t cd = iconv_open(to_codeset, from_codeset);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("no conversion from ") + from_codeset + " to " +
                             to_codeset);
  // Room for a Shift-JIS text from any source and for most texts from it; a wider target
  // gets more as it needs it.
  std::string out(text.size() * 2 + 4, '\0');
  char* in_ptr = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  std::size_t used = 0;
  bool ok = true;
  bool flushing = false;
  while (true) {
    char* out_ptr = out.data() + used;
    std::size_t out_left = out.size() - used;
    // The text, then the shift state flushed, so that a stateful encoding is complete too.
    const std::size_t result = flushing ? iconv(cd, nullptr, nullptr, &out_ptr, &out_left)
                                        : iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    used = out.size() - out_left;
    if (result == static_cast<std::size_t>(-1) && errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (result == static_cast<std::size_t>(-1)) ok = false;
    if (!ok || flushing) break;
    flushing = true;
  }
  iconv_close(cd);
  if (!ok || in_left != 0) return std::nullopt;
  out.resize(used);
  return out;
}

}  // namespace

std::optional<std::string> ConvertToShiftJis(std::string_view text, const char* from_codeset) {
  return Convert(text, kShiftJis, from_codeset);
}

std::optional<std::string> ConvertFromShiftJis(std::string_view text, const char* to_codeset) {
  return Convert(text, to_codeset, kShiftJis);
}

std::optional<std::string> LocaleToShiftJis(std::string_view text) {
  return ConvertToShiftJis(text, nl_langinfo(CODESET));
}

namespace {

// Marks that reorder the text shown after them: a name holding one could show as another name.
bool IsBidirectionalControl(wchar_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

// EscapeForLocale; `quoting` escapes the quote and the backslash too, as \" and \\, so that a
// quoted name reads back as one way only.
std::string Escape(std::string_view text, bool quoting) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  std::mbstate_t state{};
  std::size_t i = 0;
  while (i < text.size()) {
    wchar_t wide = 0;
    const std::size_t n = std::mbrtowc(&wide, text.data() + i, text.size() - i, &state);
    const bool valid = n != static_cast<std::size_t>(-1) && n != static_cast<std::size_t>(-2);
    const bool control = valid && ((wide < 0x20 && wide != '\t') || wide == 0x7F ||
                                   (wide >= 0x80 && wide < 0xA0) || IsBidirectionalControl(wide));
    if (quoting && valid && (wide == '"' || wide == '\\')) {
      out += '\\';
      out += static_cast<char>(wide);
      ++i;
      continue;
    }
    if (valid && !control) {
      const std::size_t size = n == 0 ? 1 : n;  // a NUL counts as one byte
      out.append(text.data() + i, size);
      i += size;
      continue;
    }
    if (!valid) state = std::mbstate_t{};
    // A control character is escaped byte by byte, as an invalid byte is.
    const std::size_t size = valid && n != 0 ? n : 1;
    for (std::size_t k = 0; k < size; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
    i += size;
  }
  return out;
}

}  // namespace

std::string EscapeForLocale(std::string_view text) { return Escape(text, false); }

std::string QuoteNameForLocale(std::string_view name) {
  std::string escaped = Escape(name, true);
  if (escaped == name) return escaped;
  return '"' + escaped + '"';
}

std::optional<std::string> LocaleFromShiftJis(std::string_view text) {
  return ConvertFromShiftJis(text, nl_langinfo(CODESET));
}

}  // namespace kuvane::batch
