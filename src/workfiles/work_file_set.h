#pragma once

// The one record of the open source file, its two work files, the state flags and the line
// counters. Strings are native paths (UTF-8 on this system) and the caption is UTF-8.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

#include "encoding/line_ends.h"
#include "encoding/text_encoding.h"
#include "platform/file_io.h"

namespace kuvane {

inline constexpr const char kWorkFile1[] = "___WORK1.TMP";
inline constexpr const char kWorkFile2[] = "___WORK2.TMP";

class WorkFileClaim;

struct WorkFileSet {
  std::string m_strSourcePath;   // full path of the source file
  std::string m_strSourceTitle;  // its file name
  std::string m_strDirectory;    // the path without the file name, ending with '/'
  std::string m_strCurrentWork;  // the work file that holds the current result
  std::string m_strOtherWork;    // the other work file; a pass's input
  std::string m_strCaption;      // main-window caption set at Open

  bool m_bLoaded = false;     // a source file has been opened
  bool m_bConverted = false;  // a pass has completed since the last Open
  bool m_bSaved = false;      // Save or Save As has been confirmed since the last pass

  // Counters count chunks; 64 bits wide so that no file can overflow them.
  std::int64_t m_nSourceLines = 0;
  std::int64_t m_nConvertedLines = 0;
  std::int64_t m_nSourceTop = 0;
  std::int64_t m_nConvertedTop = 0;

  // Opens that have replaced the source file, so that what is kept beside the set can tell.
  std::uint64_t m_nOpens = 0;
  // The pair of work-file names this window holds in m_strDirectory, shared by copies of the
  // set; empty while nothing is loaded.
  std::shared_ptr<WorkFileClaim> m_pClaim;
  // The source as Open read it, so that Save never writes over what another writer put there.
  FileIdentity m_SourceStamp;
  // How the source was written, so that Save writes the result back the same way: its line
  // ends, and the encoding it was converted from at Open (Shift-JIS when it was not converted).
  // The work files are always Shift-JIS with CR LF.
  encoding::LineEndStyle m_LineEnds = encoding::LineEndStyle::CrLf;
  encoding::TextEncoding m_SourceEncoding = encoding::kShiftJis;

  bool m_bShowConverted = true;  // the viewer shows the current result (else the source)

  // The top line and the line count of the file on display.
  std::int64_t& ShownTopLine() { return m_bShowConverted ? m_nConvertedTop : m_nSourceTop; }
  std::int64_t ShownLineCount() const {
    return m_bShowConverted ? m_nConvertedLines : m_nSourceLines;
  }
};

}  // namespace kuvane
