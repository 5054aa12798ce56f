#pragma once

// The passes of one call chained in memory: each pass reads the previous pass's output as a
// ByteSource, so no temporary file is written and memory does not grow with the input. The
// window writes every result to a work file in text mode and reads it back in text mode, which
// gives back the very bytes the pass produced; the chain skips that round trip and so gives the
// same bytes.

#include <memory>
#include <vector>

#include "batch/options.h"
#include "platform/profile.h"
#include "workfiles/byte_stream.h"
#include "workfiles/conversion_pass.h"

namespace kuvane::batch {

class PassChain {
 public:
  // `input` reads the source as Open reads it (text mode). The stored deletion lists and their
  // options are read from `profile` here, once.
  PassChain(ByteSource& input, const std::vector<PassSpec>& passes, const PrivateProfile& profile);
  ~PassChain();
  PassChain(const PassChain&) = delete;
  PassChain& operator=(const PassChain&) = delete;

  // The last pass's output; the input itself when there are no passes.
  ByteSource& output() { return *last_; }

 private:
  void AddLinePass(std::unique_ptr<LineTransform> transform);
  void AddBlockPass(std::unique_ptr<BlockTransform> transform);

  std::vector<std::unique_ptr<LineTransform>> line_transforms_;
  std::vector<std::unique_ptr<BlockTransform>> block_transforms_;
  std::vector<std::unique_ptr<ByteSource>> sources_;
  ByteSource* last_;
};

// Reads `input` as Open does, runs the passes and writes the result to `output` as Save writes
// the current work file (text mode). Throws FileError.
void RunPasses(ByteSource& input, ByteSink& output, const std::vector<PassSpec>& passes,
               const PrivateProfile& profile);

}  // namespace kuvane::batch
