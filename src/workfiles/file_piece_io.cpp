#include "workfiles/file_piece_io.h"

#include <sys/uio.h>

#include <span>

namespace kuvane {

PieceIo FilePieceIo(FileReader& input, FileWriter& output) {
  PieceIo io;
  io.mode = input.mode();
  io.output_mode = output.mode();
  io.read = [&input](char* dst, std::size_t max) { return input.ReadRaw(dst, max); };
  io.write = [&output](const char* data, std::size_t size) { output.WriteRaw(data, size); };
  io.write_runs = [&output](std::span<iovec> runs) { output.WriteRawRuns(runs); };
  return io;
}

}  // namespace kuvane
