#include "pipelined_source.h"

#include <algorithm>
#include <cstring>

namespace kuvane::testing {

PipelinedSource::PipelinedSource(ByteSource& upstream) : upstream_(upstream) {
  thread_ = std::thread(&PipelinedSource::Produce, this);
}

PipelinedSource::~PipelinedSource() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
}

void PipelinedSource::RequestStop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  freed_.notify_all();
  filled_.notify_all();
}

void PipelinedSource::Produce() {
  try {
    for (;;) {
      std::size_t slot;
      {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [this] { return stop_ || filled_count_ < kBlocks; });
        if (stop_) return;
        slot = (first_filled_ + filled_count_) % kBlocks;
      }
      // The slot is neither filled nor held by the reader, so it is filled without the lock.
      Block& block = blocks_[slot];
      block.size = upstream_.Read(block.data.get(), kBlockSize);
      std::lock_guard lock(mutex_);
      if (block.size == 0) {
        ended_ = true;
        filled_.notify_all();
        return;
      }
      ++filled_count_;
      filled_.notify_all();
    }
  } catch (...) {
    std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
    filled_.notify_all();
  }
}

bool PipelinedSource::Fill() {
  if (holding_ && pos_ < blocks_[first_filled_].size) return true;
  std::unique_lock lock(mutex_);
  if (holding_) {
    holding_ = false;
    first_filled_ = (first_filled_ + 1) % kBlocks;
    --filled_count_;
    freed_.notify_all();
  }
  filled_.wait(lock, [this] { return filled_count_ > 0 || ended_ || failure_ || stop_; });
  if (stop_) return false;
  if (filled_count_ > 0) {
    holding_ = true;
    pos_ = 0;
    return true;
  }
  // Every byte read before a failure has been handed on; now the failure itself.
  if (failure_) std::rethrow_exception(failure_);
  return false;
}

std::size_t PipelinedSource::Copy(char* dst, std::size_t max, bool line) {
  return CopyPieces(
      dst, max, line,
      [this] {
        if (!Fill()) return std::string_view();
        const Block& block = blocks_[first_filled_];
        return std::string_view(block.data.get() + pos_, block.size - pos_);
      },
      [this](std::size_t n) { pos_ += n; });
}

std::size_t PipelinedSource::Read(char* dst, std::size_t max) { return Copy(dst, max, false); }

std::size_t PipelinedSource::ReadLine(char* dst, std::size_t max) { return Copy(dst, max, true); }

}  // namespace kuvane::testing
