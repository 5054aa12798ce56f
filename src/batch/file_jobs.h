#pragma once

// One file's conversion, from its FILE to its result: the one way kuvane-batch converts a file,
// alone or as one of many.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/file_targets.h"
#include "batch/options.h"
#include "batch/progress_line.h"
#include "batch/tree_walk.h"
#include "batch/unified_diff.h"
#include "platform/profile.h"

namespace kuvane::batch {

inline constexpr char kProgram[] = "kuvane-batch";

// "kuvane-batch: SUBJECT: REASON\n" as one line, whatever a reason from the system holds, and
// with no byte the terminal cannot show.
std::string ErrorLine(std::string_view subject, std::string_view reason);

// What is the same for every file of a call.
struct JobSettings {
  const std::vector<PassRequest>* passes = nullptr;
  const PrivateProfile* profile = nullptr;
  Compare compare = Compare::None;
  // Where a result goes when it is written and not compared: `output` (-o FILE), under
  // `output_dir`, back over its FILE, or else to `stdout_fd`.
  std::optional<std::string> output;
  std::optional<std::string> output_dir;
  bool in_place = false;
  std::optional<std::string> backup_suffix;
  bool stats = false;
  // --check's names end with a NUL and are printed as they are, else one a line, quoted where
  // they need it.
  bool null_ended = false;
  int stdin_fd = 0;  // read for a job without a path
  int stdout_fd = 1;
  // The failure is written here as it happens (before the passes' threads are stopped) when
  // not -1; else it is kept in the outcome.
  int err_fd = -1;
  // A diff longer than a megabyte is written here as it is formed when not -1 (one file
  // alone), so that it is not held whole; else it is kept in the outcome.
  int out_fd = -1;
  // A failed write ends the process at once, once reported (the real program, one file):
  // stopping the passes would wait for a standard input that may never end.
  bool end_at_failure = false;
  TextConverter decode = nullptr;  // Shift-JIS to the locale's encoding, for --diff
  // What each input is read as, and what its result is written as.
  FromEncoding from = FromEncoding::Refuse;
  ToEncoding to = ToEncoding::Same;
  encoding::TranscodeOptions transcode;
  std::optional<encoding::LineEndStyle> line_ends;  // nullopt: the input's own
  // A file that looks binary is converted all the same; else it is skipped, and a failure
  // when it was named on the command line.
  bool text = false;
  // Workers that take pieces of one file at the same time; 0: the passes' default. A call that
  // converts several files at once gives each one worker, on the thread of its job.
  unsigned piece_workers = 0;
  // One file alone: shows the bytes read as the passes go, and is cleared before a line is
  // written to err_fd.
  ProgressLine* progress = nullptr;
};

struct FileOutcome {
  bool failed = false;
  bool changed = false;  // the result differs from the file (known when compared or counted)
  // --in-place: the result is the file as it is, so it was left untouched (not written, no
  // backup).
  bool unchanged = false;
  bool skipped = false;  // found below a directory, it looks binary: not converted, no failure
  std::string out;       // for standard output: the name of --check, the diff of --diff
  std::string err;       // the error lines and notes, when not written at once
  LineFigures figures;   // with --stats
};

// Converts `job` (standard input when its path is empty). A failure leaves every file as it
// was and is reported, never thrown.
FileOutcome ConvertOneFile(const FileJob& job, const JobSettings& settings);

}  // namespace kuvane::batch
