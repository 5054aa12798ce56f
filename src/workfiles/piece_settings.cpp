#include "workfiles/piece_settings.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace kuvane {

namespace {

// The pieces of all workers together (two each, when there are several) stay within this much
// input, so that memory does not grow with the number of cores.
constexpr std::size_t kPiecesMemory = 4 << 20;
constexpr std::size_t kMinPiece = 64 * 1024;
constexpr std::size_t kMaxPiece = 1 << 20;

std::size_t EnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  return *end == '\0' ? static_cast<std::size_t>(value) : 0;
}

}  // namespace

PieceSettings DefaultPieceSettings(std::size_t useful) {
  PieceSettings settings;
  std::size_t workers = EnvironmentNumber("KUVANE_WORKERS");
  if (workers == 0) {
    workers = std::min({static_cast<std::size_t>(std::thread::hardware_concurrency()), useful,
                        kMaxDefaultWorkers});
  }
  settings.workers = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, 64));
  settings.piece_bytes = DefaultPieceBytes(settings.workers);
  return settings;
}

std::size_t DefaultPieceBytes(std::size_t workers) {
  const std::size_t piece = EnvironmentNumber("KUVANE_PIECE_BYTES");
  if (piece != 0) return piece;
  return std::clamp(kPiecesMemory / (workers <= 1 ? 1 : 2 * workers), kMinPiece, kMaxPiece);
}

}  // namespace kuvane
