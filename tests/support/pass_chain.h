#pragma once

// The passes of one call chained in memory, the plain reference for the pieces: each pass reads
// the previous pass's output as a ByteSource (TransformedSource), and each pass, and the
// reading of the input, runs on a thread of its own (PipelinedSource). The window writes every
// result to a work file in text mode and reads it back in text mode, which gives back the very
// bytes the pass produced; the chain skips that round trip and so gives the same bytes.

#include <memory>
#include <vector>

#include "commands/pass_registry.h"
#include "pipelined_source.h"
#include "platform/profile.h"
#include "workfiles/byte_stream.h"

namespace kuvane::testing {

class PassChain {
 public:
  // `input` reads the source as Open reads it (text mode). Each pass's transform is made here,
  // once, so the stored deletion lists and their options are read from `profile` now.
  PassChain(ByteSource& input, const std::vector<PassRequest>& passes,
            const PrivateProfile& profile);
  ~PassChain();
  PassChain(const PassChain&) = delete;
  PassChain& operator=(const PassChain&) = delete;

  // The last pass's output; the input itself when there are no passes.
  ByteSource& output() { return *last_; }

 private:
  void Build(const std::vector<PassRequest>& passes, const PrivateProfile& profile);
  void Teardown();
  void AddLinePass(std::unique_ptr<LineTransform> transform);
  void AddBlockPass(std::unique_ptr<BlockTransform> transform);
  // Puts the stage that reads `last_` on a thread of its own.
  void AddThread();

  std::vector<std::unique_ptr<LineTransform>> line_transforms_;
  std::vector<std::unique_ptr<BlockTransform>> block_transforms_;
  // In chain order; each reads the one before it, so they are destroyed from the back.
  std::vector<std::unique_ptr<ByteSource>> sources_;
  std::vector<PipelinedSource*> threads_;
  ByteSource* last_;
};

}  // namespace kuvane::testing
