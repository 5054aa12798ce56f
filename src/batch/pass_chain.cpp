#include "batch/pass_chain.h"

#include "convert/case_conversion.h"
#include "convert/symbol_conversion.h"
#include "convert/width_conversion.h"
#include "lines/deletion_list.h"
#include "lines/line_deletion.h"
#include "lines/tab_expansion.h"
#include "app/settings.h"

namespace kuvane::batch {
namespace {

// The stored list's option value as the window holds it: read with the rest of the settings.
bool StoredDelNull(const PrivateProfile& profile, int list) {
  ConversionSettings settings;
  LoadSettings(profile, settings);
  return (list == 1 ? settings.DelNullOption1 : settings.DelNullOption2) != 0;
}

}  // namespace

PassChain::PassChain(ByteSource& input, const std::vector<PassSpec>& passes,
                     const PrivateProfile& profile)
    : last_(&input) {
  try {
    Build(passes, profile);
  } catch (...) {
    Teardown();
    throw;
  }
}

void PassChain::Build(const std::vector<PassSpec>& passes, const PrivateProfile& profile) {
  AddThread();
  using K = PassSpec::Kind;
  for (const PassSpec& pass : passes) {
    switch (pass.kind) {
      case K::Width:
        AddLinePass(std::make_unique<WidthConversion>(pass.width));
        break;
      case K::Symbols:
        AddLinePass(std::make_unique<SymbolConversion>(pass.symbols));
        break;
      case K::Case:
        AddLinePass(std::make_unique<CaseConversion>(pass.mode));
        break;
      case K::Kana:
        AddLinePass(std::make_unique<KanaConversion>(pass.mode));
        break;
      case K::ExpandTabs:
        AddLinePass(std::make_unique<TabExpansion>(pass.tab_width));
        break;
      case K::TabsToCommas:
        AddBlockPass(std::make_unique<TabCommaExchange>(TabCommaDirection::TabsToCommas));
        break;
      case K::CommasToTabs:
        AddBlockPass(std::make_unique<TabCommaExchange>(TabCommaDirection::CommasToTabs));
        break;
      case K::DeleteEmptyLines:
        AddLinePass(std::make_unique<EmptyLineDeletion>());
        break;
      case K::DeleteBlankLines:
        AddLinePass(std::make_unique<BlankLineDeletion>());
        break;
      case K::DeletePrefix:
        AddLinePass(std::make_unique<ListLineDeletion>(std::vector<std::string>{pass.prefix},
                                                       /*delete_empty=*/false));
        break;
      case K::DeleteList: {
        const char* section = pass.mode == 1 ? profile_names::kDelList1 : profile_names::kDelList2;
        AddLinePass(std::make_unique<ListLineDeletion>(ReadDeletionList(profile, section),
                                                       StoredDelNull(profile, pass.mode)));
        break;
      }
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

}  // namespace kuvane::batch
