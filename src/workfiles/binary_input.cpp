#include "workfiles/binary_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/failure.h"
#include "workfiles/byte_stream.h"

namespace kuvane {

bool LooksBinary(int fd, const std::string& name) {
  const AlignedBuffer buffer = NewAlignedBuffer(kStreamBuffer);
  bool after_end = false;  // a Ctrl-Z was read
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer.get(), kStreamBuffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowFileError(name, "read");
    if (got == 0) return false;
    const char* p = buffer.get();
    // UTF-16 holds NUL bytes in its characters; its byte-order mark says it is text.
    if (at == 0 && got >= 2 &&
        (std::memcmp(p, "\xFF\xFE", 2) == 0 || std::memcmp(p, "\xFE\xFF", 2) == 0))
      return false;
    at += got;
    const char* end = p + got;
    if (std::memchr(p, '\0', static_cast<std::size_t>(got)) != nullptr) return true;
    if (!after_end) {
      p = static_cast<const char*>(std::memchr(p, 0x1A, static_cast<std::size_t>(got)));
      if (p == nullptr) continue;
      after_end = true;
    }
    if (std::any_of(p, end, [](char c) { return c != 0x1A && c != '\r' && c != '\n'; }))
      return true;
  }
}

}  // namespace kuvane
