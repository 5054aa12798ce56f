#pragma once

// The passes of one call chained in memory: each pass reads the previous pass's output as a
// ByteSource, so no temporary file is written and memory does not grow with the input. Each
// pass, and the reading of the input, runs on a thread of its own (PipelinedSource), so the
// passes of a chain run at the same time. The
// window writes every result to a work file in text mode and reads it back in text mode, which
// gives back the very bytes the pass produced; the chain skips that round trip and so gives the
// same bytes.

#include <memory>
#include <vector>

#include "batch/options.h"
#include "batch/pipelined_source.h"
#include "platform/profile.h"
#include "workfiles/byte_stream.h"
#include "workfiles/conversion_pass.h"
#include "workfiles/piece_pipeline.h"

namespace kuvane::batch {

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

// The passes of one call over pieces of the input on `settings.workers` threads, each with
// transforms of its own: the bytes PassChain gives, translated as `io` says (see PieceIo).
PieceCounts RunPassesInPieces(const PieceIo& io, const std::vector<PassRequest>& passes,
                              const PrivateProfile& profile, const PieceSettings& settings);
// The same from `input` into `output`, as the files hold them.
PieceCounts RunPassesInPieces(FileReader& input, FileWriter& output,
                              const std::vector<PassRequest>& passes, const PrivateProfile& profile,
                              const PieceSettings& settings);

}  // namespace kuvane::batch
