#pragma once

// The passes of one call run over pieces of the input: each worker of the piece pipeline holds
// a transform of its own for every pass, made from the same requests.

#include <vector>

#include "commands/pass_registry.h"
#include "platform/profile.h"
#include "workfiles/byte_stream.h"
#include "workfiles/piece_pipeline.h"

namespace kuvane::batch {

// The passes of one call over pieces of the input on `settings.workers` threads, each with
// transforms of its own, translated as `io` says (see PieceIo). The stored deletion lists and
// their options are read from `profile` for each worker's transforms.
PieceCounts RunPassesInPieces(const PieceIo& io, const std::vector<PassRequest>& passes,
                              const PrivateProfile& profile, const PieceSettings& settings);
// The same from `input` into `output`, as the files hold them.
PieceCounts RunPassesInPieces(FileReader& input, FileWriter& output,
                              const std::vector<PassRequest>& passes, const PrivateProfile& profile,
                              const PieceSettings& settings);

}  // namespace kuvane::batch
