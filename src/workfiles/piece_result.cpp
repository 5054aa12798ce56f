#include "workfiles/piece_result.h"

#include <algorithm>
#include <cstring>

#include "simd/scan.h"

namespace kuvane::pieces {

void ResultBytes::WriteTo(const PieceIo& io) {
  PlaceRun();
  if (scratch_ != nullptr) {
    // All of it from the scratch file, read back through the buffer.
    Spill();
    scratch_->Rewind();
    while (spilled_ != 0) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(spilled_, capacity_));
      scratch_->Read(buffer_.get(), n);
      io.write(buffer_.get(), n);
      spilled_ -= n;
    }
    scratch_.reset();
  }
  if (io.write_runs) {
    runs_.clear();
    for (const Segment& segment : segments_)
      runs_.push_back({const_cast<char*>(Bytes(segment)), segment.size});
    io.write_runs(runs_);
  } else {
    for (const Segment& segment : segments_) io.write(Bytes(segment), segment.size);
  }
  segments_.clear();
  used_ = 0;
  total_ = 0;
}

void ResultBytes::PlaceRun() {
  const auto size = static_cast<std::size_t>(run_end_ - run_);
  if (size == 0) return;
  const char* const run = run_;
  run_ = run_end_ = nullptr;
  if (size >= short_input_) {
    segments_.push_back({true, static_cast<std::size_t>(run - input_), size});
    total_ += size;
    return;
  }
  if (used_ + size > limit_) Spill();
  Reserve(used_ + size);
  std::memcpy(buffer_.get() + used_, run, size);
  Added(size);
}

void ResultBytes::Reserve(std::size_t size) {
  if (size <= capacity_) return;
  const std::size_t capacity = std::min(limit_, std::max(size, 2 * capacity_));
  AlignedBuffer grown = NewAlignedBuffer(capacity + 32);
  if (used_ != 0) std::memcpy(grown.get(), buffer_.get(), used_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

void ResultBytes::Spill() {
  if (scratch_ == nullptr) scratch_ = std::make_unique<ScratchFile>();
  for (const Segment& segment : segments_) scratch_->Write(Bytes(segment), segment.size);
  spilled_ += total_;
  segments_.clear();
  used_ = 0;
  total_ = 0;
}

void PieceResult::Put(const char* data, std::size_t size) {
  if (!text_ && bytes_->InInput(data, size)) {
    // Bytes of the piece as they stand: written from where they are.
    if (index_) index_of_.Count(data, size, bytes_->size());
    bytes_->AddInput(data, size);
    return;
  }
  const std::size_t limit = bytes_->limit();
  while (size != 0) {
    // In text mode every byte may become two.
    const std::size_t part = std::min(size, text_ ? limit / 2 : limit);
    char* const to = bytes_->Room(text_ ? 2 * part : part);
    const std::size_t put = text_ ? scan::CopyWithCrLf(to, data, part) : part;
    if (!text_) std::memcpy(to, data, part);
    // The chunks are counted in the bytes as the file is to hold them.
    if (index_) index_of_.Count(to, put, bytes_->size());
    bytes_->Added(put);
    data += part;
    size -= part;
  }
}

// Both ways in take the same path, in this file, so that it stays inline in each.
void PieceResult::Feed(char* data, std::size_t size) { Put(data, size); }
void PieceResult::Write(const char* data, std::size_t size) { Put(data, size); }

}  // namespace kuvane::pieces
