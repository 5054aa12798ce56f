#pragma once

// A ByteSource that reads its upstream source on a thread of its own, a few blocks ahead of its
// reader. Putting one between the passes of a chain lets the passes run at the same time, each
// on its own core, so a chain takes about as long as its slowest pass instead of the sum of
// them; the bytes are those of the upstream source, in order, and memory stays at a few blocks
// per stage whatever the size of the input.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "workfiles/byte_stream.h"

namespace kuvane::testing {

class PipelinedSource final : public ByteSource {
 public:
  // Starts reading `upstream` at once. `upstream` must outlive this object; nothing else may
  // read it meanwhile.
  explicit PipelinedSource(ByteSource& upstream);
  // Stops the reading thread and waits for it: the upstream source is free again afterwards.
  ~PipelinedSource() override;
  PipelinedSource(const PipelinedSource&) = delete;
  PipelinedSource& operator=(const PipelinedSource&) = delete;

  // A failure of the upstream source (a FileError, say) is thrown here, where its bytes would
  // have been.
  std::size_t Read(char* dst, std::size_t max) override;
  std::size_t ReadLine(char* dst, std::size_t max) override;

  // Tells the reading thread to stop at its next block and wakes a reader that waits for one,
  // which then sees the end of input. A chain asks every stage first, then destroys them.
  void RequestStop();

 private:
  static constexpr std::size_t kBlocks = 4;
  static constexpr std::size_t kBlockSize = kStreamBuffer;

  void Produce();
  // Makes the current block hold unread bytes; false at the end of input.
  bool Fill();
  std::size_t Copy(char* dst, std::size_t max, bool line);

  struct Block {
    AlignedBuffer data = NewAlignedBuffer(kBlockSize);
    std::size_t size = 0;
  };

  ByteSource& upstream_;
  std::array<Block, kBlocks> blocks_;

  std::mutex mutex_;
  std::condition_variable filled_;  // a block was filled, or the input ended or failed
  std::condition_variable freed_;   // a block was given back, or a stop was asked for
  std::size_t first_filled_ = 0;    // the reader's block when `filled_count_` > 0
  std::size_t filled_count_ = 0;    // blocks filled and not given back, the reader's included
  bool ended_ = false;
  bool stop_ = false;
  std::exception_ptr failure_;

  // The reader's side, touched only by the reader.
  bool holding_ = false;  // the reader is reading blocks_[first_filled_]
  std::size_t pos_ = 0;

  std::thread thread_;  // last, so that it starts when everything else is ready
};

}  // namespace kuvane::testing
