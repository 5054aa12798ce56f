#pragma once

// The one record of the open source file, its two work files, the state flags and the line
// counters. Strings are native paths (UTF-8 on this system) and the caption is UTF-8.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "encoding/line_ends.h"
#include "encoding/text_encoding.h"
#include "encoding/transcoder.h"
#include "platform/file_io.h"

namespace kuvane {

inline constexpr const char kWorkFile1[] = "___WORK1.TMP";
inline constexpr const char kWorkFile2[] = "___WORK2.TMP";

class WorkFileClaim;

// The file Save writes: the source after Open, the file Save As wrote after that.
struct SaveTarget {
  std::string path;
  std::string title;
  FileIdentity stamp;  // the file as it was last read or written, see source_stamp
  encoding::TextEncoding encoding = encoding::kShiftJis;
};

struct WorkFileSet {
  std::string source_path;   // full path of the source file
  std::string source_title;  // its file name
  std::string directory;     // the path without the file name, ending with '/'
  std::string current_work;  // the work file that holds the current result
  std::string other_work;    // the other work file; a pass's input
  std::string caption;       // main-window caption set at Open

  bool loaded = false;     // a source file has been opened
  bool converted = false;  // a pass has completed since the last Open
  bool saved = false;      // Save or Save As has been confirmed since the last pass

  // Counters count chunks; 64 bits wide so that no file can overflow them.
  std::int64_t source_lines = 0;
  std::int64_t converted_lines = 0;
  std::int64_t source_top = 0;
  std::int64_t converted_top = 0;

  // Opens that have replaced the source file, so that what is kept beside the set can tell.
  std::uint64_t opens = 0;
  // The pair of work-file names this window holds in directory, shared by copies of the
  // set; empty while nothing is loaded. It keeps the descriptors of the work files it created,
  // through which they are read (FileToReadOf): the names above are for creating them only.
  std::shared_ptr<WorkFileClaim> claim;
  // The source as Open read it or this window last wrote it, so that Save As can tell when it
  // writes over the source; Save compares the file it writes with save.stamp.
  FileIdentity source_stamp;
  // How the source was written, so that Save writes the result back the same way: its line
  // ends, and the encoding it was converted from at Open (Shift-JIS when it was not converted).
  // The work files are always Shift-JIS with CR LF.
  encoding::LineEndStyle line_ends = encoding::LineEndStyle::CrLf;
  encoding::TextEncoding source_encoding = encoding::kShiftJis;
  // How Save writes Unicode: each two-way character a Unicode source held in one form alone goes
  // back in that form.
  encoding::TranscodeOptions save_transcode;
  SaveTarget save;

  bool show_converted = true;  // the viewer shows the current result (else the source)

  // The top line and the line count of the file on display.
  std::int64_t& ShownTopLine() { return show_converted ? converted_top : source_top; }
  std::int64_t ShownLineCount() const { return show_converted ? converted_lines : source_lines; }
};

}  // namespace kuvane
