#pragma once

// Where a conversion of kuvane-batch reads and writes: the input file or standard input, and
// the output, which is standard output, a file replaced atomically (-o), or the input itself
// (--in-place). Rewriting the input is only done to a regular file, and only when no other
// program changed it while it was read.

#include <memory>
#include <optional>
#include <string>

#include "batch/batch_main.h"
#include "batch/options.h"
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

// Opens the input in text mode. With --in-place only a regular file is accepted. Throws
// FileError.
ConversionInput OpenInput(const Options& options, const StandardStreams& streams);

class OutputTarget {
 public:
  // Refuses (FileError) a standard output that is the input file itself: the result would be
  // written into the file being read.
  OutputTarget(const Options& options, const ConversionInput& input,
               const StandardStreams& streams);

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
