// The newline cursor looks at 64 bytes at once; it must find every newline of its span in order,
// wherever in a step the newline falls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simd/scan.h"

namespace kuvane {
namespace {

TEST(NewlineCursor, FindsEveryNewlineInOrder) {
  // Newlines at the ends of the 64-byte steps, a span that ends inside a step, none at all.
  for (const std::size_t size : {0, 1, 63, 64, 65, 128, 129, 300}) {
    for (const std::size_t every : {1, 2, 7, 64, 65, 1000}) {
      std::string text(size, 'x');
      for (std::size_t i = every - 1; i < size; i += every) text[i] = '\n';
      // A newline just past the span is not its own.
      text += '\n';
      std::vector<std::size_t> want;
      for (std::size_t i = 0; i < size; ++i)
        if (text[i] == '\n') want.push_back(i);
      std::vector<std::size_t> got;
      scan::NewlineCursor cursor(text.data(), text.data() + size);
      while (const char* nl = cursor.Next())
        got.push_back(static_cast<std::size_t>(nl - text.data()));
      EXPECT_EQ(got, want) << size << " bytes, a newline every " << every;
    }
  }
}

}  // namespace
}  // namespace kuvane
