#include "pass_chain.h"

#include "batch/pass_fusion.h"
#include "transformed_source.h"

namespace kuvane::testing {

using batch::MakeTransforms;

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

}  // namespace kuvane::testing
