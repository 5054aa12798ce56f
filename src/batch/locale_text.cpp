#include "batch/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <stdexcept>

namespace kuvane::batch {

std::optional<std::string> ConvertToShiftJis(std::string_view text, const char* from_codeset) {
  iconv_t cd = iconv_open("CP932", from_codeset);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("no conversion from ") + from_codeset + " to CP932");
  // A Shift-JIS character takes at most two bytes, and no source character fewer than one.
  std::string out(text.size() * 2 + 4, '\0');
  char* in_ptr = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  bool ok = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
  // Flush any shift state, so that a stateful source encoding is complete too.
  ok = ok && iconv(cd, nullptr, nullptr, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok || in_left != 0) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::optional<std::string> LocaleToShiftJis(std::string_view text) {
  return ConvertToShiftJis(text, nl_langinfo(CODESET));
}

}  // namespace kuvane::batch
