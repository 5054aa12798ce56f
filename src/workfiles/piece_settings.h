#pragma once

// How many workers a run of passes takes and how large its pieces are: by default from the
// cores and the passes, unless the environment fixes them.

#include <cstddef>

namespace kuvane {

struct PieceSettings {
  unsigned workers = 1;
  // A piece holds at most this many bytes of input, cut back to just after its last line feed.
  std::size_t piece_bytes = 1 << 20;
};

// The most workers a run takes by default: more made every pass slower on a 15-core machine
// with other work running, the pieces shrinking and the one whose turn it is to be written
// waiting for a core while the others wait for it.
inline constexpr std::size_t kMaxDefaultWorkers = 6;

// One worker per core, but no more than the `useful` ones its passes keep busy and at most
// kMaxDefaultWorkers; pieces as large as the memory limit allows for that many. The environment
// may fix either (KUVANE_WORKERS, KUVANE_PIECE_BYTES), so that the tests run the passes with one
// worker, with several, and with pieces of a few bytes.
PieceSettings DefaultPieceSettings(std::size_t useful = kMaxDefaultWorkers);

// The pieces of a run on `workers` workers: as large as the memory limit allows for that many,
// unless the environment fixes them.
std::size_t DefaultPieceBytes(std::size_t workers);

}  // namespace kuvane
