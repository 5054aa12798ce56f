/*
 * Settles each carriage return only when the byte after it, or the request for the counts, shows
 * whether a line feed follows.
 */
#include "encoding/line_ends.h"

namespace kuvane::encoding {

void LineEndCounter::Feed(std::string_view bytes) {
  for (const char byte : bytes) {
    if (stopped_) return;
    if (byte == '\n') {
      ++(pending_cr_ ? counts_.crlf : counts_.lf);
      pending_cr_ = false;
      continue;
    }
    if (pending_cr_) ++counts_.cr;
    pending_cr_ = byte == '\r';
    if (byte == '\x1A' && stop_at_ctrl_z_) stopped_ = true;
  }
}

// Adds the waiting carriage return to a copy, so a later Feed can still pair it with a line feed.
LineEndCounts LineEndCounter::counts() const {
  LineEndCounts counts = counts_;
  if (pending_cr_) ++counts.cr;
  return counts;
}

LineEndStyle DetectLineEndStyle(std::string_view bytes) {
  LineEndCounter counter(true);
  counter.Feed(bytes);
  return counter.counts().style();
}

}  // namespace kuvane::encoding
