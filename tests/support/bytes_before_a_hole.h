#pragma once

// Bytes that end where the page after them is unmapped: code that reads or writes one byte past
// them faults, whatever the byte would have been.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace kuvane::testing {

class BytesBeforeAHole {
 public:
  BytesBeforeAHole() : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* pages =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return;
    pages_ = static_cast<char*>(pages);
    if (mprotect(pages_ + page_, page_, PROT_NONE) != 0) {
      munmap(pages_, 2 * page_);
      pages_ = nullptr;
    }
  }
  ~BytesBeforeAHole() {
    if (pages_ != nullptr) munmap(pages_, 2 * page_);
  }
  BytesBeforeAHole(const BytesBeforeAHole&) = delete;
  BytesBeforeAHole& operator=(const BytesBeforeAHole&) = delete;

  bool ready() const { return pages_ != nullptr; }
  // `bytes` copied to the end of the mapped page.
  char* Place(const std::string& bytes) {
    char* at = pages_ + page_ - bytes.size();
    std::copy(bytes.begin(), bytes.end(), at);
    return at;
  }

 private:
  std::size_t page_;
  char* pages_ = nullptr;
};

}  // namespace kuvane::testing
