#include "commands/passes/all_passes.h"

namespace kuvane::passes {

extern const CommandInfo kWidth, kSymbols, kLetterCase, kKana, kUnifyCodes, kJisX0208, kDashes,
    kTabExpansion, kTabsToCommas, kCommasToTabs, kDeleteEmptyLines, kDeleteBlankLines,
    kDeleteByList1, kDeleteByList2, kDeletePrefix, kDeleteList;

const std::vector<std::reference_wrapper<const CommandInfo>>& AllPasses() {
  static const std::vector<std::reference_wrapper<const CommandInfo>> passes = {
      kWidth,         kSymbols,       kLetterCase,       kKana,
      kUnifyCodes,    kJisX0208,      kDashes,           kTabExpansion,
      kTabsToCommas,  kCommasToTabs,  kDeleteEmptyLines, kDeleteBlankLines,
      kDeleteByList1, kDeleteByList2, kDeletePrefix,     kDeleteList,
  };
  return passes;
}

}  // namespace kuvane::passes
