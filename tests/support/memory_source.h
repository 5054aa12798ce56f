#pragma once

// Bytes in memory as a ByteSource, read as a binary file reads them: a line is cut after its
// newline. For chaining transforms over text already in memory (tests, fuzz targets).

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "workfiles/byte_stream.h"

namespace kuvane {

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Read(char* dst, std::size_t max) override {
    const std::size_t n = std::min(max, bytes_.size() - pos_);
    std::memcpy(dst, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  std::size_t ReadLine(char* dst, std::size_t max) override {
    const std::size_t avail = std::min(max, bytes_.size() - pos_);
    const void* nl = std::memchr(bytes_.data() + pos_, '\n', avail);
    const std::size_t n =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - (bytes_.data() + pos_)) + 1
           : avail;
    return Read(dst, n);
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace kuvane
