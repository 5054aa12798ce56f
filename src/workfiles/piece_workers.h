#pragma once

// The workers of a run and the order of their pieces: the input is read into pieces one worker
// at a time, each worker runs its own chain over its pieces, and the results are written in the
// order the pieces were read, by whichever worker finds the next one's turn come.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "workfiles/byte_stream.h"
#include "workfiles/piece_io.h"
#include "workfiles/piece_result.h"
#include "workfiles/piece_stages.h"
#include "workfiles/raw_chunk_counter.h"
#include "workfiles/viewer_index.h"

namespace kuvane::pieces {

struct Piece {
  std::uint64_t seq = 0;
  std::uint64_t offset = 0;  // of its first byte in the input
  std::size_t size = 0;
  bool last = false;
};

// A piece from its read until its result is written: a worker fills one, and while it waits for
// its turn to be written the worker goes on with another.
struct Slot {
  // A piece's result is kept in memory up to twice the piece, as CR LF may double it.
  Slot(std::size_t piece, bool gather) : result(2 * piece, gather) {}

  Piece piece;
  std::size_t owner = 0;  // the worker that fills it
  AlignedBuffer input;    // allocated with the first piece
  // Written as it was read, or else `result`.
  bool unchanged = false;
  ResultBytes result;
  // The result's chunk index and the input's, from the piece's first chunk and byte.
  ChunkMarks marks;
  std::int64_t starts = 0;
  std::int64_t line_ends = 0;
  ChunkMarks source_marks;
  std::int64_t source_starts = 0;
  std::int64_t source_line_ends = 0;
};

// One worker's chain and what it carries from piece to piece.
class Worker {
 public:
  Worker(const StageChain& chain, bool text, bool crlf, bool index, bool index_source,
         bool count_read);

  // Runs the slot's piece through the chain into the slot's result.
  void Process(Slot& slot);

  void CountSource(Slot& slot);

  std::int64_t chunks_read() const {
    return first_line_ != nullptr ? first_line_->chunks_read() : 0;
  }
  std::int64_t chunks_written() const {
    return last_line_ != nullptr ? last_line_->chunks_written() : 0;
  }
  bool read_crlf() const { return read_crlf_; }
  bool read_lone_lf() const { return read_lone_lf_; }

 private:
  bool text_;
  bool crlf_;
  bool read_crlf_ = false;
  bool read_lone_lf_ = false;
  bool index_;
  bool index_source_;
  RawChunkCounter source_;
  PieceResult result_;
  std::vector<std::unique_ptr<Stage>> stages_;
  Stage* first_ = nullptr;
  LineStage* first_line_ = nullptr;
  LineStage* last_line_ = nullptr;
  bool raw_chain_ = false;       // every transform of the chain takes raw text
  bool continues_line_ = false;  // the last piece ended inside a line, which this one goes on
};

class PieceRun {
 public:
  // Each worker has `slots_each` slots of its own.
  PieceRun(const PieceIo& io, std::size_t piece_bytes, std::size_t workers, std::size_t slots_each);

  bool text() const { return text_; }

  // The calling thread does all the work: the progress is told between pieces.
  void WorkAlone(Worker& worker) {
    alone_ = true;
    Work(worker, 0);
  }
  std::exception_ptr failure() const { return failure_; }

  void Work(Worker& worker, int index);

  void Fail(std::exception_ptr failure);

  // Waits until every worker has finished or one has failed; returns the failure, if any.
  std::exception_ptr Wait(int workers);

  std::uint64_t bytes_read() const { return bytes_read_.load(); }
  ChunkMarks TakeMarks() { return std::move(marks_); }
  ChunkMarks TakeSourceMarks() { return std::move(source_marks_); }
  std::int64_t chunks() const { return chunk_base_; }

 private:
  // A slot to read the next piece into, once one is free; null once the run has failed.
  Slot* FreeSlot(std::size_t worker);
  // Under out_mutex_.
  void Free(Slot* slot) {
    free_[slot->owner].push_back(slot);
    freed_[slot->owner]->notify_one();
  }
  void Release(Slot* slot) {
    std::lock_guard lock(out_mutex_);
    Free(slot);
  }

  // The piece is done: it waits for its turn, and unless another worker is writing already,
  // this one writes every piece whose turn has come, in order.
  void Deliver(Slot* slot);

  // Writes the slot's result and adds its marks, in the file's terms, to the output's index.
  void Write(Slot& slot);

  // Reads the worker's next piece into the slot; false when there is none.
  bool ReadNextPiece(int index, Slot& slot);

  const PieceIo& io_;
  bool text_;
  bool alone_ = false;
  std::size_t piece_;  // a piece holds at most this much input

  std::mutex in_mutex_;
  std::condition_variable taken_;
  AlignedBuffer leftover_;  // input read past the last piece's end: less than a piece
  std::size_t leftover_size_ = 0;
  int reserved_ = -1;  // the worker whose line the last piece cut, or -1
  bool ended_ = false;
  bool in_failed_ = false;
  std::uint64_t next_seq_ = 0;
  std::uint64_t cut_bytes_ = 0;                // input handed out in pieces so far
  std::atomic<std::uint64_t> bytes_read_ = 0;  // read under in_mutex_, looked at by the caller

  std::vector<std::unique_ptr<Slot>> slots_;
  std::mutex out_mutex_;
  // Each worker's slots, which stay on its core's cache; a slot of its was freed, or a worker
  // failed.
  std::vector<std::vector<Slot*>> free_;
  std::vector<std::unique_ptr<std::condition_variable>> freed_;
  std::condition_variable done_;  // a worker finished, or one failed
  // The pieces done and not yet written, each at its number modulo the slots: those in flight
  // are fewer than the slots, from next_write_ on.
  std::vector<Slot*> ring_;
  std::uint64_t next_write_ = 0;
  bool writing_ = false;  // a worker is writing the pieces whose turn has come
  // The output's index, added to by the worker that writes.
  ChunkMarks marks_;
  std::int64_t chunk_base_ = 0;
  std::int64_t line_base_ = 0;
  std::uint64_t byte_base_ = 0;
  ChunkMarks source_marks_;
  std::int64_t source_base_ = 0;
  std::int64_t source_line_base_ = 0;
  int finished_ = 0;
  bool failed_ = false;
  std::exception_ptr failure_;
};

}  // namespace kuvane::pieces
