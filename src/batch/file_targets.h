#pragma once

// Where one file's conversion reads and writes: the input file or standard input, and the
// output, which is standard output, a file replaced atomically (-o, -O), or the input itself
// (--in-place). Rewriting the input is only done to a regular file, and only when no other
// program changed it while it was read.

#include <memory>
#include <optional>
#include <string>

#include "platform/file_io.h"
#include "workfiles/byte_stream.h"

namespace kuvane::batch {

inline constexpr char kStdinName[] = "standard input";
inline constexpr char kStdoutName[] = "standard output";

struct ConversionInput {
  std::string name;  // the file as given, or kStdinName
  std::unique_ptr<FileReader> reader;
  FileIdentity identity;  // of the open file, when reading began
  bool regular = false;
};

// Opens `path` (standard input `stdin_fd` when empty) in text mode. With `regular_only` only a
// regular file is accepted. Throws FileError.
ConversionInput OpenInput(const std::string& path, bool regular_only, int stdin_fd);

class OutputTarget {
 public:
  // Writes to `target`, or to `stdout_fd` when it is empty. `in_place`: the target is the input
  // itself. Refuses (FileError) a standard output that is the input file: the result would be
  // written into the file being read.
  OutputTarget(const std::string& target, bool in_place, const ConversionInput& input,
               int stdout_fd, Mode mode);

  ByteSink& sink() { return *writer_; }
  // Puts the whole result in place. Throws FileError, leaving a file target as it was, or as
  // another program left it.
  void Commit();
  // Drops the result now, its temporary file with it.
  void Abandon();

 private:
  std::optional<AtomicReplace> replace_;
  std::optional<FileWriter> writer_;
};

}  // namespace kuvane::batch
