#include "batch/passes_in_pieces.h"

#include <algorithm>

#include "batch/pass_fusion.h"
#include "workfiles/file_piece_io.h"

namespace kuvane::batch {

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
