#pragma once

// A line transform fed text-mode chunks and the lines of a CR LF file as it stands, one line at a
// time and many at once: the same bytes and the same count of kept chunks every way.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "hex_bytes.h"
#include "pass/transform.h"
#include "raw_lines_runner.h"

namespace kuvane::testing {

struct Maker {
  const char* name;
  std::function<std::unique_ptr<LineTransform>()> make;
};

inline void ExpectSameBothWays(const Maker& maker, const std::string& input,
                               const std::string& what) {
  const Fed text = FeedTextMode(*maker.make(), input);
  const std::unique_ptr<LineTransform> raw = maker.make();
  ASSERT_EQ(raw->raw_text(), RawText::Lines) << maker.name;
  const Fed lines = FeedRawLines(*raw, input);
  EXPECT_EQ(Hex(lines.bytes), Hex(text.bytes)) << maker.name << ", " << what;
  EXPECT_EQ(lines.chunks_written, text.chunks_written) << maker.name << ", " << what;
  // Many lines at once, as a piece of CR LF lines comes.
  if (testing::HasLoneLf(input)) return;
  const Fed runs = testing::FeedRawLineRuns(*maker.make(), input);
  EXPECT_EQ(Hex(runs.bytes), Hex(text.bytes)) << maker.name << ", " << what << ", at once";
  EXPECT_EQ(runs.chunks_written, text.chunks_written) << maker.name << ", " << what;
}

}  // namespace kuvane::testing
