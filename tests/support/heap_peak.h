#pragma once

// Counts the bytes the program holds on the heap, for the test binary that includes
// heap_peak.cpp: every operator new and delete of the process goes through it. A memory claim is
// then a measurement, not a timing.

#include <cstddef>

namespace kuvane::testing {

// The peak of heap bytes in use while the object lives, above what was in use when it was made.
class HeapPeak {
 public:
  HeapPeak();
  std::size_t Growth() const;

 private:
  std::size_t baseline_;
};

}  // namespace kuvane::testing
