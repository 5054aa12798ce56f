#pragma once

// A thin owner of one iconv conversion, and the iconv spellings of the encodings. Code points
// pass between the two halves of every conversion as 32-bit native words (char32_t): UTF-32,
// or the C library's wide characters where those are the same code points.

#include <iconv.h>

#include <cstddef>

#include "encoding/text_encoding.h"

namespace kuvane::encoding {

// The iconv name of native UTF-32.
const char* NativeUtf32();
// The C library's own wide characters where they are Unicode code points in 32 bits (else
// NativeUtf32): iconv converts to and from them in one step where UTF-32 takes two. Its
// decoders do not all refuse what UTF-32 would: UTF-8 beyond U+10FFFF comes through.
const char* NativeWide();
// The iconv names that read and that write `encoding`. They differ for ISO-2022-JP: reading
// also takes the half-width katakana escape that some writers use; writing keeps to the plain
// form that every reader takes.
const char* DecoderName(Encoding encoding);
const char* EncoderName(Encoding encoding);

class IconvCodec {
 public:
  // Throws std::runtime_error when the C library has no such conversion.
  IconvCodec(const char* to, const char* from);
  ~IconvCodec();
  IconvCodec(const IconvCodec&) = delete;
  IconvCodec& operator=(const IconvCodec&) = delete;

  enum class Stop {
    Done,        // all input converted
    Invalid,     // the input at `in` is no character of the source encoding, or has no form in the
                 // target
    Incomplete,  // the input ends inside a character
    OutputFull,  // no room left for the next character
  };
  // Converts as much as fits, advancing the pointers and counts as iconv(3) does.
  Stop Convert(const char*& in, std::size_t& in_left, char*& out, std::size_t& out_left);
  // Writes what returns a stateful encoding to its initial state (ISO-2022-JP's escape back to
  // ASCII) and resets the state.
  Stop Finish(char*& out, std::size_t& out_left);
  // Forgets any shift state without writing anything.
  void Reset();

 private:
  iconv_t cd_;
};

}  // namespace kuvane::encoding
