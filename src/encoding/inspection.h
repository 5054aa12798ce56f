#pragma once

// The report of what a file holds, made without converting anything: its encoding, its line
// ends, and the bytes and characters that a conversion or another program may trip over.
//
// The counts cover the whole file, the bytes after a Ctrl-Z included (the text mode drops
// them; `ctrl_z` says where that starts). A place is "line:column": the line from 1, counted by
// line feeds, and the column from 1 in bytes from the start of the line. A line is long when,
// read in text mode (its line end as one byte), it is longer than the chunk limit of 318 bytes:
// such a line reaches the passes as several chunks.
//
// A file in another encoding than Shift-JIS is reported as its Shift-JIS form, what Open gives
// when it converts it; there `invalid` counts the characters that have no Shift-JIS form and
// the bytes that are no character of the file's encoding, at places whose columns count
// characters of the file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoding/line_ends.h"
#include "encoding/text_encoding.h"
#include "platform/file_io.h"

namespace kuvane::encoding {

struct TextPlace {
  std::int64_t line = 1;
  std::int64_t column = 1;
};

// The report lists this many places of invalid bytes; the rest are counted.
inline constexpr std::size_t kListedInvalid = 5;
// The longest line that reaches the passes as one chunk, its line end included.
inline constexpr std::int64_t kLongLine = 318;

struct InspectionReport {
  std::string file;
  TextEncoding encoding;
  LineEndCounts line_ends;
  std::optional<std::int64_t> ctrl_z;  // offset of the first Ctrl-Z byte, from 0
  std::int64_t nul = 0;
  // Bytes and pairs that code page 932 does not define, and lead bytes without a trail byte.
  std::int64_t invalid = 0;
  std::vector<TextPlace> invalid_at;  // the first kListedInvalid
  std::int64_t halfwidth_kana = 0;    // single bytes 0xA1-0xDF, the kana punctuation included
  std::int64_t fullwidth_alnum = 0;   // 824F-8258, 8260-8279, 8281-829A
  std::int64_t fullwidth_space = 0;   // 8140
  std::int64_t nec_special = 0;       // 8740-879C
  std::int64_t nec_selected_ibm = 0;  // ED40-EEFC
  std::int64_t ibm_extension = 0;     // FA40-FC4B
  std::int64_t user_defined = 0;      // F040-F9FC
  std::int64_t trail_5c = 0;          // double-byte characters whose trail byte is '\'
  std::int64_t long_lines = 0;
  std::int64_t tabs = 0;
};

// Inspects Shift-JIS bytes piece by piece in constant memory.
class Inspector {
 public:
  Inspector();
  ~Inspector();
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  void Feed(std::string_view bytes);
  // Ends the input and returns the report (with `file` and `encoding` left for the caller).
  InspectionReport Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Reads the file at `path` and reports on it. Throws FileError when it cannot be read.
InspectionReport InspectFile(const std::string& path);
// The same for a file open for reading, `path` naming it.
InspectionReport InspectFile(const FileDescriptor& file, const std::string& path);

// One JSON object on one line, without the line end, with the keys in this order: file,
// encoding, crlf, lf, cr, ctrl_z, nul, invalid, invalid_at, halfwidth_kana, fullwidth_alnum,
// fullwidth_space, nec_special, nec_selected_ibm, ibm_extension, user_defined, trail_5c,
// long_lines, tabs. A file name that is not valid UTF-8 has each bad byte written as U+FFFD,
// so the line is always valid JSON.
std::string FormatInspectionJson(const InspectionReport& report);

// The same for a person at a terminal: the file name, then one indented line per item.
std::string FormatInspectionText(const InspectionReport& report);

}  // namespace kuvane::encoding
