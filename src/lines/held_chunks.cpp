/*
 * Holds chunks back in order, as runs of equal neighbours, until they are written or forgotten.
 * Add counts repeats of last_ and commits the run when a different chunk comes; committed runs
 * fill memory first, then the scratch file. Release replays both in that order, then clears
 * everything through Drop.
 */
#include "lines/held_chunks.h"

namespace kuvane {

namespace {

// Committed chunks kept in memory; beyond it they go to the scratch file.
constexpr std::size_t kMemoryBudget = 32 * 1024;

}  // namespace

HeldChunks::HeldChunks() = default;
HeldChunks::~HeldChunks() = default;

void HeldChunks::Add(std::string_view chunk) {
  if (last_count_ != 0 && chunk == last_) {
    ++last_count_;
    return;
  }
  Commit();
  last_.assign(chunk);
  last_count_ = 1;
}

void HeldChunks::Commit() {
  if (last_count_ == 0) return;
  const Run run{last_.size(), last_count_};
  last_count_ = 0;
  // Counts this run's own 16-byte record too: a first chunk of 32752 bytes just fits, one of 32753
  // goes to the file.
  const std::size_t in_memory = bytes_.size() + (runs_.size() + 1) * sizeof(Run) + last_.size();
  // Once the scratch file exists, even a small run goes there: Release writes memory first, so
  // order would break.
  if (spill_ == nullptr && in_memory <= kMemoryBudget) {
    if (bytes_.capacity() < kMemoryBudget) bytes_.reserve(kMemoryBudget);  // grows once
    runs_.push_back(run);
    bytes_.append(last_);
    return;
  }
  if (spill_ == nullptr) spill_ = std::make_unique<ScratchFile>();
  spill_->Write(reinterpret_cast<const char*>(&run), sizeof run);
  spill_->Write(last_.data(), last_.size());
}

void HeldChunks::Release(PassOutput& out) {
  auto write = [&out](std::string_view chunk, std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i) out.WriteKeptChunk(chunk);
  };
  std::size_t at = 0;
  for (const Run& run : runs_) {
    write(std::string_view(bytes_).substr(at, run.size), run.count);
    at += run.size;
  }
  if (spill_ != nullptr) {
    Commit();  // the last run follows those in the file, and a run of none ends them
    const Run end{0, 0};
    spill_->Write(reinterpret_cast<const char*>(&end), sizeof end);
    spill_->Rewind();
    for (;;) {
      Run run;
      spill_->Read(reinterpret_cast<char*>(&run), sizeof run);
      if (run.count == 0) break;
      if (run.size > last_.size()) last_.resize(run.size);
      spill_->Read(last_.data(), run.size);
      write(std::string_view(last_).substr(0, run.size), run.count);
    }
  }
  // Without a scratch file the last run is still uncommitted; with one, Commit left last_count_
  // zero and this writes nothing.
  write(last_, last_count_);
  Drop();
}

void HeldChunks::Drop() {
  last_.clear();
  last_count_ = 0;
  runs_.clear();
  bytes_.clear();
  spill_.reset();
}

}  // namespace kuvane
