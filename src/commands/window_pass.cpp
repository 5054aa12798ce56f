#include "commands/window_pass.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "workfiles/byte_stream.h"
#include "workfiles/file_piece_io.h"
#include "workfiles/piece_pipeline.h"
#include "workfiles/viewer_index.h"
#include "workfiles/work_file_claim.h"

namespace kuvane {

namespace {

// A pass reads the current work file and writes the other one, a new file of the set's claim;
// the roles are exchanged only once the whole new result is written. Until then the current
// file stays the last complete result, which the viewer shows while a long pass lets the window
// paint, and a failed or stopped pass removes what it wrote and leaves the current file current,
// with its line count, so that the next pass, the viewer and Save never read a half-written
// file.
template <typename Pass>
void ExchangeWhenWritten(WorkFileSet& files, Pass pass) {
  const std::int64_t lines = files.converted_lines;
  try {
    pass(files.current_work, files.other_work);
  } catch (...) {
    DropChunkIndex(files.other_work);
    if (files.claim) files.claim->Remove(files.other_work);
    files.converted_lines = lines;
    throw;
  }
  std::swap(files.current_work, files.other_work);
}

// True when the pass ran to its end; false when the host stopped it.
template <typename Pass>
bool RunToEnd(WorkFileSet& files, Pass pass) {
  try {
    ExchangeWhenWritten(files, pass);
    return true;
  } catch (const PiecesStopped&) {
    return false;
  }
}

// The pass's progress goes to the host; a stop asked for there is no failure: the pass ends
// with the last complete result current, as a failed one does, and nothing is reported.
PieceIo PassIo(Host& host, FileReader& input, FileWriter& output, const FileToRead& from) {
  PieceIo io = FilePieceIo(input, output);
  struct stat info {};
  const std::uint64_t total =
      ::fstat(from.fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  io.size_hint = total;
  io.progress = [&host, total](std::uint64_t done) { return host.ShowPassProgress(done, total); };
  return io;
}

void RunLineChains(Host& host, WorkFileSet& files, std::span<const StageChain> chains,
                   std::size_t piece_bytes, Recount recount) {
  WaitCursor wait(host);
  const bool done = RunToEnd(files, [&](const std::string& from, const std::string& to) {
    const FileToRead source = FileToReadOf(files, from);
    FileReader input(source, Mode::Text);
    DropChunkIndex(to);
    const FileDescriptor created = CreateWorkFile(files, to);
    FileWriter output(created.get(), to, Mode::Text);
    if (recount != Recount::None) files.converted_lines = 0;
    PieceIo io = PassIo(host, input, output, source);
    io.index_chunks = true;
    PieceCounts counts = RunPieces(io, chains, piece_bytes);
    output.Commit();
    StoreChunkIndex(FileToReadOf(files, to), std::move(counts.marks));
    if (recount == Recount::ChunksRead) files.converted_lines = counts.chunks_read;
    if (recount == Recount::ChunksWritten) files.converted_lines = counts.chunks_written;
  });
  if (!done) return;
  if (recount == Recount::ChunksWritten)
    files.converted_top = std::min(files.converted_top, files.converted_lines);

  files.converted = true;
  files.saved = false;
  // The view shows what the pass did, whichever file it showed before.
  files.show_converted = true;
  host.RequestRepaint(true);
}

void RunBlockChains(Host& host, WorkFileSet& files, std::span<const StageChain> chains,
                    std::size_t piece_bytes) {
  WaitCursor wait(host);
  const bool done = RunToEnd(files, [&](const std::string& from, const std::string& to) {
    const FileToRead source = FileToReadOf(files, from);
    FileReader input(source, Mode::Binary);
    DropChunkIndex(to);
    const FileDescriptor created = CreateWorkFile(files, to);
    FileWriter output(created.get(), to, Mode::Binary);
    RunPieces(PassIo(host, input, output, source), chains, piece_bytes);
    output.Commit();
    // A block pass moves no byte: the chunks start where they started.
    CopyChunkIndex(from, FileToReadOf(files, to));
  });
  if (!done) return;

  files.converted = true;
  files.saved = false;
  // The view shows what the pass did, whichever file it showed before.
  files.show_converted = true;
  host.RequestRepaint(true);
}

}  // namespace

void RunWindowPass(Host& host, WorkFileSet& files, std::span<const ChainStage> workers,
                   Recount recount) {
  // Each worker's chain holds the one pass.
  std::vector<StageChain> chains;
  for (const ChainStage& stage : workers) chains.push_back({stage});
  const std::size_t piece_bytes = DefaultPieceBytes(workers.size());
  if (!workers.empty() && workers.front().block != nullptr) {
    RunBlockChains(host, files, chains, piece_bytes);
  } else {
    RunLineChains(host, files, chains, piece_bytes, recount);
  }
}

}  // namespace kuvane
