#include "workfiles/piece_pipeline.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "workfiles/piece_workers.h"

namespace kuvane {

using pieces::PieceRun;
using pieces::Worker;

std::size_t UsableWorkers(const PieceIo& io, std::size_t workers, std::size_t piece_bytes) {
  if (io.size_hint == 0) return workers;
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(workers, io.size_hint / std::max<std::size_t>(piece_bytes, 2) + 1));
}

PieceCounts RunPieces(const PieceIo& io, std::span<const StageChain> chains,
                      std::size_t piece_bytes) {
  static const StageChain kCopy;
  if (chains.empty()) chains = {&kCopy, 1};
  const std::size_t used = UsableWorkers(io, chains.size(), piece_bytes);
  // With several workers, two pieces each: one being worked on while the other waits its turn.
  PieceRun run(io, piece_bytes, used, used == 1 ? 1 : 2);
  const bool crlf = io.output_mode == Mode::Text;
  std::vector<std::unique_ptr<Worker>> workers;
  for (std::size_t i = 0; i < used; ++i)
    workers.push_back(std::make_unique<Worker>(chains[i], run.text(), crlf, io.index_chunks,
                                               io.index_source, io.count_chunks_read));
  std::exception_ptr failure;
  if (workers.size() == 1) {
    run.WorkAlone(*workers.front());
    failure = run.failure();
    if (failure && io.failing) io.failing(failure);
  } else {
    std::vector<std::thread> threads;
    try {
      for (std::size_t i = 0; i < workers.size(); ++i)
        threads.emplace_back(&PieceRun::Work, &run, std::ref(*workers[i]), static_cast<int>(i));
    } catch (...) {
      run.Fail(std::current_exception());
    }
    failure = run.Wait(static_cast<int>(threads.size()));
    if (failure && io.failing) io.failing(failure);
    for (std::thread& thread : threads) thread.join();
  }
  if (failure) std::rethrow_exception(failure);

  PieceCounts counts;
  for (const auto& worker : workers) {
    if (io.count_chunks_read) counts.chunks_read += worker->chunks_read();
    counts.chunks_written += worker->chunks_written();
    counts.read_crlf |= worker->read_crlf();
    counts.read_lone_lf |= worker->read_lone_lf();
  }
  counts.bytes_read = run.bytes_read();
  counts.marks = run.TakeMarks();
  counts.chunks = run.chunks();
  counts.source_marks = run.TakeSourceMarks();
  return counts;
}

}  // namespace kuvane
