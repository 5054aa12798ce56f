#pragma once

// The line-end style of a text, judged from its raw bytes so that the text is written back as
// it came: a file whose every line end is a line feed keeps line feeds; a file with any
// carriage return + line feed, or with no line end at all, gets carriage return + line feed.
// A carriage return not followed by a line feed ends no line: it is an ordinary byte.
//
// The bytes are those of an ASCII-compatible encoding (Shift-JIS, or the Shift-JIS form of a
// file converted on its way in); no Shift-JIS trail byte is a carriage return or line feed.

#include <cstdint>
#include <string_view>

namespace kuvane::encoding {

enum class LineEndStyle { CrLf, Lf };

struct LineEndCounts {
  std::int64_t crlf = 0;
  std::int64_t lf = 0;  // line feeds not after a carriage return
  std::int64_t cr = 0;  // carriage returns not before a line feed

  // More than one kind is present.
  bool mixed() const { return (crlf != 0) + (lf != 0) + (cr != 0) > 1; }
  LineEndStyle style() const {
    return crlf == 0 && lf != 0 ? LineEndStyle::Lf : LineEndStyle::CrLf;
  }
};

// Counts line ends piece by piece; a carriage return at the end of one piece meets the line
// feed at the start of the next.
class LineEndCounter {
 public:
  // With `stop_at_ctrl_z`, the count ends at the first Ctrl-Z byte, as the text mode's reading
  // does: the bytes after it are not part of the text.
  explicit LineEndCounter(bool stop_at_ctrl_z) : stop_at_ctrl_z_(stop_at_ctrl_z) {}
  void Feed(std::string_view bytes);
  // The counts so far, a carriage return at the very end counted as lone.
  LineEndCounts counts() const;

 private:
  bool stop_at_ctrl_z_;
  bool stopped_ = false;
  bool pending_cr_ = false;
  LineEndCounts counts_;
};

// The style of a whole text as its text-mode reading sees it (up to the first Ctrl-Z).
LineEndStyle DetectLineEndStyle(std::string_view bytes);

}  // namespace kuvane::encoding
