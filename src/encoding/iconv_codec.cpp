#include "encoding/iconv_codec.h"

#include <bit>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "encoding/encoding_table.h"

namespace kuvane::encoding {

// The byte order is spelled out because plain UTF-32 may bring a byte-order mark with it.
const char* NativeUtf32() {
  return std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
}

const char* NativeWide() {
#if defined(__STDC_ISO_10646__)
  if constexpr (sizeof(wchar_t) == sizeof(char32_t)) return "WCHAR_T";
#endif
  return NativeUtf32();
}

const char* DecoderName(Encoding encoding) { return RowOf({encoding, false}).decoder; }
const char* EncoderName(Encoding encoding) { return RowOf({encoding, false}).encoder; }

IconvCodec::IconvCodec(const char* to, const char* from) : cd_(iconv_open(to, from)) {
  // Throwing here means the destructor does not run, so iconv_close never gets the failed
  // descriptor.
  if (cd_ == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("no conversion from ") + from + " to " + to);
}

IconvCodec::~IconvCodec() { iconv_close(cd_); }

namespace {

IconvCodec::Stop StopOf(std::size_t result) {
  // Other results count irreversible conversions, which still consumed all the input.
  if (result != static_cast<std::size_t>(-1)) return IconvCodec::Stop::Done;
  switch (errno) {
    case EILSEQ:
      return IconvCodec::Stop::Invalid;
    case EINVAL:
      return IconvCodec::Stop::Incomplete;
    default:
      return IconvCodec::Stop::OutputFull;
  }
}

}  // namespace

IconvCodec::Stop IconvCodec::Convert(const char*& in, std::size_t& in_left, char*& out,
                                     std::size_t& out_left) {
  // iconv's signature wants a non-const pointer, though it only reads the input.
  char* in_ptr = const_cast<char*>(in);
  const std::size_t result = iconv(cd_, &in_ptr, &in_left, &out, &out_left);
  in = in_ptr;
  return StopOf(result);
}

IconvCodec::Stop IconvCodec::Finish(char*& out, std::size_t& out_left) {
  // A null input asks iconv for the closing sequence; this too can stop with OutputFull.
  return StopOf(iconv(cd_, nullptr, nullptr, &out, &out_left));
}

void IconvCodec::Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

}  // namespace kuvane::encoding
