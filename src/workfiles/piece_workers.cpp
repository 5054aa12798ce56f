#include "workfiles/piece_workers.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "pass/text_mode.h"
#include "simd/line_scan.h"
#include "simd/scan.h"

namespace kuvane::pieces {

Worker::Worker(const StageChain& chain, bool text, bool crlf, bool index, bool index_source,
               bool count_read)
    : text_(text),
      crlf_(crlf),
      index_(text && index),
      index_source_(text && index_source),
      result_(crlf, text && index) {
  Stage* next = &result_;
  const auto first_line =
      std::find_if(chain.begin(), chain.end(), [](const ChainStage& stage) { return stage.line; });
  raw_chain_ = !chain.empty();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it->line != nullptr) {
      auto stage =
          std::make_unique<LineStage>(*it->line, *next, next == &result_ ? &result_ : nullptr,
                                      count_read && &*it == &*first_line);
      if (stage->raw_text() == RawText::No) raw_chain_ = false;
      if (last_line_ == nullptr) last_line_ = stage.get();
      first_line_ = stage.get();
      next = stage.get();
      stages_.push_back(std::move(stage));
    } else {
      stages_.push_back(std::make_unique<BlockStage>(*it->block, *next));
      next = stages_.back().get();
    }
  }
  first_ = next;
}

void Worker::Process(Slot& slot) {
  const Piece& piece = slot.piece;
  char* p = slot.input.get();
  std::size_t n = piece.size;
  if (index_source_) CountSource(slot);
  LineEnds ends;
  if (text_) {
    ends = ChosenLineScanKernel().line_ends(p, n);
    read_crlf_ |= ends.crlf;
    read_lone_lf_ |= ends.lone_lf;
  }
  // A piece of whole lines that the translations in and out give back unchanged: without a
  // pass it is written as it was read, and a chain whose transforms take raw text runs over it
  // as it stands.
  const bool whole_lines = !continues_line_ && (piece.last || (n != 0 && p[n - 1] == '\n'));
  continues_line_ = !whole_lines && !piece.last;
  const bool as_read = text_ ? (crlf_ ? !ends.lone_lf : !ends.crlf) : !crlf_;
  // Written as read, its index is the input's (both counts stand at a chunk's start between
  // whole lines).
  slot.unchanged = stages_.empty() && as_read && (!index_ || whole_lines);
  if (slot.unchanged) {
    if (index_) {
      if (!index_source_) CountSource(slot);
      slot.marks = slot.source_marks;
      slot.starts = slot.source_starts;
      slot.line_ends = slot.source_line_ends;
    }
    return;
  }
  const bool raw =
      text_ && crlf_ && ends.crlf && as_read && whole_lines && (raw_chain_ || stages_.empty());
  slot.result.SetInput(p, n);
  result_.Bind(slot.result);
  first_->StartPiece(raw);
  if (text_ && ends.crlf && !raw) n = scan::DropCrOfCrLf(p, n);
  if (n != 0) first_->Feed(p, n);
  first_->EndPiece(piece.last);
  slot.marks = result_.marks();
  slot.starts = result_.starts();
  slot.line_ends = result_.line_ends();
}

void Worker::CountSource(Slot& slot) {
  source_.Start();
  source_.Count(slot.input.get(), slot.piece.size);
  if (slot.piece.last) source_.End(slot.piece.size);
  slot.source_marks = source_.marks();
  slot.source_starts = source_.starts();
  slot.source_line_ends = source_.line_ends();
}

PieceRun::PieceRun(const PieceIo& io, std::size_t piece_bytes, std::size_t workers,
                   std::size_t slots_each)
    : io_(io),
      text_(io.mode == Mode::Text),
      // Two bytes at least: a CR held back at a piece's end then never fills the next piece
      // alone. An input known to be smaller takes a buffer of its size.
      piece_(std::max<std::size_t>(
          io.size_hint != 0 ? std::min<std::uint64_t>(piece_bytes, io.size_hint + 1) : piece_bytes,
          2)),
      ring_(workers * slots_each, nullptr) {
  free_.resize(workers);
  for (std::size_t w = 0; w < workers; ++w) {
    freed_.push_back(std::make_unique<std::condition_variable>());
    for (std::size_t i = 0; i < slots_each; ++i) {
      slots_.push_back(std::make_unique<Slot>(piece_, !io.write_runs));
      slots_.back()->owner = w;
      free_[w].push_back(slots_.back().get());
    }
  }
}

void PieceRun::Work(Worker& worker, int index) {
  try {
    auto told = std::chrono::steady_clock::now();
    while (Slot* slot = FreeSlot(static_cast<std::size_t>(index))) {
      if (!ReadNextPiece(index, *slot)) {
        Release(slot);
        break;
      }
      if (alone_ && io_.progress) {
        const auto now = std::chrono::steady_clock::now();
        if (now - told >= kProgressInterval) {
          told = now;
          if (!io_.progress(bytes_read_.load(std::memory_order_relaxed))) throw PiecesStopped();
        }
      }
      worker.Process(*slot);
      Deliver(slot);
    }
  } catch (...) {
    Fail(std::current_exception());
  }
  std::lock_guard lock(out_mutex_);
  ++finished_;
  done_.notify_all();
}

void PieceRun::Fail(std::exception_ptr failure) {
  {
    std::lock_guard lock(out_mutex_);
    if (!failure_) failure_ = failure;
    failed_ = true;
    for (const auto& freed : freed_) freed->notify_all();
    done_.notify_all();
  }
  std::lock_guard lock(in_mutex_);
  in_failed_ = true;
  taken_.notify_all();
}

std::exception_ptr PieceRun::Wait(int workers) {
  std::unique_lock lock(out_mutex_);
  const auto over = [&] { return failed_ || finished_ == workers; };
  while (!done_.wait_for(lock, kProgressInterval, over)) {
    if (!io_.progress) continue;
    lock.unlock();
    const bool go_on = io_.progress(bytes_read_.load(std::memory_order_relaxed));
    if (!go_on) Fail(std::make_exception_ptr(PiecesStopped()));
    lock.lock();
  }
  return failure_;
}

Slot* PieceRun::FreeSlot(std::size_t worker) {
  std::unique_lock lock(out_mutex_);
  std::vector<Slot*>& free = free_[worker];
  freed_[worker]->wait(lock, [&] { return failed_ || !free.empty(); });
  if (failed_) return nullptr;
  Slot* slot = free.back();
  free.pop_back();
  return slot;
}

void PieceRun::Deliver(Slot* slot) {
  std::unique_lock lock(out_mutex_);
  ring_[slot->piece.seq % ring_.size()] = slot;
  if (writing_) return;
  writing_ = true;
  for (;;) {
    Slot*& next = ring_[next_write_ % ring_.size()];
    if (failed_ || next == nullptr) break;
    Slot* const turn = next;
    next = nullptr;
    lock.unlock();
    try {
      Write(*turn);
    } catch (...) {
      lock.lock();
      writing_ = false;
      Free(turn);
      throw;
    }
    lock.lock();
    ++next_write_;
    Free(turn);
  }
  writing_ = false;
}

void PieceRun::Write(Slot& slot) {
  std::uint64_t size = slot.piece.size;
  if (slot.unchanged) {
    if (size != 0) io_.write(slot.input.get(), size);
  } else {
    size = slot.result.size();
    slot.result.WriteTo(io_);
  }
  if (!io_.index_chunks) return;
  for (const ChunkMark& mark : slot.marks)
    marks_.push_back({chunk_base_ + mark.chunk, byte_base_ + mark.offset, line_base_ + mark.line});
  chunk_base_ += slot.starts;
  line_base_ += slot.line_ends;
  byte_base_ += size;
  if (!io_.index_source) return;
  for (const ChunkMark& mark : slot.source_marks)
    source_marks_.push_back({source_base_ + mark.chunk, slot.piece.offset + mark.offset,
                             source_line_base_ + mark.line});
  source_base_ += slot.source_starts;
  source_line_base_ += slot.source_line_ends;
}

bool PieceRun::ReadNextPiece(int index, Slot& slot) {
  std::unique_lock lock(in_mutex_);
  taken_.wait(lock, [&] { return in_failed_ || reserved_ < 0 || reserved_ == index; });
  if (in_failed_ || ended_) return false;
  if (!slot.input) slot.input = NewAlignedBuffer(piece_);
  char* const buf = slot.input.get();
  Piece& piece = slot.piece;
  if (leftover_size_ != 0) std::memcpy(buf, leftover_.get(), leftover_size_);
  std::size_t size = leftover_size_;
  leftover_size_ = 0;
  bool end = false;
  while (size < piece_) {
    std::size_t n = io_.read(buf + size, piece_ - size);
    bytes_read_.fetch_add(n, std::memory_order_relaxed);
    if (n == 0) {
      end = true;
      break;
    }
    if (text_) {
      if (const char* z = FindTextEnd(buf + size, n)) {
        size = static_cast<std::size_t>(z - buf);
        end = true;
        break;
      }
    }
    size += n;
  }
  piece.seq = next_seq_++;
  piece.offset = cut_bytes_;
  piece.last = end;
  reserved_ = -1;
  if (end) {
    ended_ = true;
  } else if (const void* nl = ::memrchr(buf, '\n', size)) {
    const auto cut = static_cast<std::size_t>(static_cast<const char*>(nl) - buf) + 1;
    leftover_size_ = size - cut;
    if (!leftover_) leftover_ = NewAlignedBuffer(piece_);
    std::memcpy(leftover_.get(), buf + cut, leftover_size_);
    size = cut;
  } else {
    // A line longer than the piece: its next piece goes to this worker too. A CR at the cut
    // waits for the byte that says whether it ends the line.
    if (text_ && EndsWithHeldCr(buf, size)) {
      if (!leftover_) leftover_ = NewAlignedBuffer(piece_);
      leftover_[0] = '\r';
      leftover_size_ = 1;
      --size;
    }
    reserved_ = index;
  }
  piece.size = size;
  cut_bytes_ += size;
  taken_.notify_all();
  return true;
}

}  // namespace kuvane::pieces
