#pragma once

// The rows of the viewer, read from the file on display: one row per chunk. A chunk cut by the
// chunk limit inside a double-byte character gives that character whole to the row where it
// starts, and the next row begins after it; a lead byte with no trail byte stays a malformed
// byte of its row.

#include <cstdint>
#include <string>
#include <string_view>

#include "workfiles/byte_stream.h"
#include "workfiles/chunk_reader.h"

namespace kuvane::ui {

class RowReader {
 public:
  // Reads `file` in text mode; throws FileError when it cannot be read.
  explicit RowReader(const FileToRead& file);

  // Reads up to row `row` (counted from 0); false when the file has fewer rows.
  bool Seek(std::int64_t row);

  struct Row {
    std::string bytes;  // what the row shows: up to its first NUL, without its newline
    bool ends_line = false;
  };
  // The next row; false at the end of the file.
  bool Next(Row& row);

 private:
  bool ReadInto(std::string& chunk);
  // Whether the chunk before `row` leaves a lead byte, found by walking from the start.
  bool LeadLeftBefore(std::int64_t row);

  FileToRead file_;
  FileReader reader_;
  Chunk spill_;
  std::string current_;
  std::string next_;
  bool have_current_ = false;
  bool skip_first_ = false;  // the first byte of current_ ends the row above
};

}  // namespace kuvane::ui
