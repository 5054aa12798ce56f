#include "batch/pass_chain.h"

#include <algorithm>

#include "batch/pass_fusion.h"

namespace kuvane::batch {

PassChain::PassChain(ByteSource& input, const std::vector<PassRequest>& passes,
                     const PrivateProfile& profile)
    : last_(&input) {
  try {
    Build(passes, profile);
  } catch (...) {
    Teardown();
    throw;
  }
}

void PassChain::Build(const std::vector<PassRequest>& passes, const PrivateProfile& profile) {
  AddThread();
  for (PassTransform& transform : MakeTransforms(passes, profile)) {
    if (transform.line != nullptr) {
      AddLinePass(std::move(transform.line));
    } else {
      AddBlockPass(std::move(transform.block));
    }
  }
}

PassChain::~PassChain() { Teardown(); }

void PassChain::Teardown() {
  // Every stage stops first, so that none waits for a stage before it that has already stopped;
  // then each is destroyed before the stage it reads.
  for (PipelinedSource* thread : threads_) thread->RequestStop();
  while (!sources_.empty()) sources_.pop_back();
}

void PassChain::AddThread() {
  auto thread = std::make_unique<PipelinedSource>(*last_);
  threads_.push_back(thread.get());
  last_ = thread.get();
  sources_.push_back(std::move(thread));
}

void PassChain::AddLinePass(std::unique_ptr<LineTransform> transform) {
  sources_.push_back(std::make_unique<TransformedSource>(*last_, *transform));
  line_transforms_.push_back(std::move(transform));
  last_ = sources_.back().get();
  AddThread();
}

void PassChain::AddBlockPass(std::unique_ptr<BlockTransform> transform) {
  // A block pass changes bytes in place as they are read: cheaper than the hand-over to a
  // thread of its own, so it runs on the thread of the stage that reads it.
  sources_.push_back(std::make_unique<BlockTransformedSource>(*last_, *transform));
  block_transforms_.push_back(std::move(transform));
  last_ = sources_.back().get();
}

PieceCounts RunPassesInPieces(const PieceIo& io, const std::vector<PassRequest>& passes,
                              const PrivateProfile& profile, const PieceSettings& settings) {
  std::vector<PassTransform> transforms;
  std::vector<StageChain> chains(
      UsableWorkers(io, std::max(settings.workers, 1u), settings.piece_bytes));
  for (StageChain& chain : chains) {
    for (PassTransform& transform : MakeTransforms(passes, profile)) {
      chain.push_back({transform.line.get(), transform.block.get()});
      transforms.push_back(std::move(transform));
    }
  }
  return RunPieces(io, chains, settings.piece_bytes);
}

PieceCounts RunPassesInPieces(FileReader& input, FileWriter& output,
                              const std::vector<PassRequest>& passes, const PrivateProfile& profile,
                              const PieceSettings& settings) {
  return RunPassesInPieces(FilePieceIo(input, output), passes, profile, settings);
}

}  // namespace kuvane::batch
