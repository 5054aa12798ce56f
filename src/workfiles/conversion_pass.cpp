#include "workfiles/conversion_pass.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/scratch_file.h"
#include "workfiles/piece_pipeline.h"
#include "workfiles/work_file_claim.h"

namespace kuvane {

namespace {

// Output is gathered over many chunks before it is handed on, so the per-chunk work stays small.
constexpr std::size_t kBatch = kStreamBuffer / 2;

// Collects a transform's output until the reader takes it. What one chunk's output brings past
// kHeldLimit (a long line released at its end, the widest tab stops) waits in a scratch file, so
// the output is never gathered in memory whatever the line.
class PendingOutput final : public ByteSink {
 public:
  // A batch and the output of the chunk that ends it, for every usual pass.
  static constexpr std::size_t kHeldLimit = kBatch + 16 * 1024;

  void Write(const char* data, std::size_t size) override {
    if (overflow_ == nullptr && bytes.size() + size <= kHeldLimit) {
      bytes.append(data, size);
      return;
    }
    if (overflow_ == nullptr) overflow_ = std::make_unique<ScratchFile>();
    overflow_->Write(data, size);
    overflow_size_ += size;
  }
  bool Overflowing() const { return overflow_ != nullptr; }
  // Once the bytes in memory are taken: the next of those waiting in the scratch file, at most
  // `max`, replace them. False when none wait.
  bool Refill(std::size_t max) {
    if (overflow_ == nullptr) return false;
    if (!rewound_) {
      overflow_->Rewind();
      rewound_ = true;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(max, overflow_size_));
    bytes.resize(n);
    overflow_->Read(bytes.data(), n);
    overflow_size_ -= n;
    if (overflow_size_ == 0) {
      overflow_.reset();
      rewound_ = false;
    }
    return true;
  }

  std::string bytes;

 private:
  std::unique_ptr<ScratchFile> overflow_;
  std::uint64_t overflow_size_ = 0;
  bool rewound_ = false;
};

bool NextChunk(ByteSource& input, Chunk& chunk, std::string_view& view) {
  if (!ReadChunk(input, chunk)) return false;
  view = chunk.view();
  return true;
}

// The one loop of every line pass: feeds chunks to the transform until `more` says stop or the
// input ends (then the transform finishes). Returns false once the input has ended.
template <typename Input, typename More>
bool TransformChunks(Input& input, LineTransform& transform, PassOutput& out, Chunk& chunk,
                     std::int64_t& chunks_read, More more) {
  std::string_view view;
  while (more()) {
    if (!NextChunk(input, chunk, view)) {
      transform.Finish(out);
      return false;
    }
    ++chunks_read;
    out.SetChunk(view);
    transform.Chunk(view, out);
  }
  return true;
}

}  // namespace

struct TransformedSource::Impl {
  Impl(ByteSource& in, LineTransform& t) : input(in), transform(t), out(pending) {
    pending.bytes.reserve(PendingOutput::kHeldLimit);
  }

  ByteSource& input;
  LineTransform& transform;
  PendingOutput pending;
  std::size_t pos = 0;
  PassOutput out;
  Chunk chunk;
  std::int64_t chunks_read = 0;
  bool finished = false;

  // Makes output available; false once the transform has nothing more to give.
  bool Fill() {
    while (pos == pending.bytes.size()) {
      if (pending.Refill(kBatch)) {
        pos = 0;
        continue;
      }
      if (finished) return false;
      pending.bytes.clear();
      pos = 0;
      finished = !TransformChunks(input, transform, out, chunk, chunks_read, [this] {
        return pending.bytes.size() < kBatch && !pending.Overflowing();
      });
    }
    return true;
  }

  std::size_t Copy(char* dst, std::size_t max, bool line) {
    return CopyPieces(
        dst, max, line,
        [this] {
          return Fill() ? std::string_view(pending.bytes).substr(pos) : std::string_view();
        },
        [this](std::size_t n) { pos += n; });
  }
};

TransformedSource::TransformedSource(ByteSource& input, LineTransform& transform)
    : impl_(std::make_unique<Impl>(input, transform)) {}

TransformedSource::~TransformedSource() = default;

std::size_t TransformedSource::Read(char* dst, std::size_t max) {
  return impl_->Copy(dst, max, false);
}

std::size_t TransformedSource::ReadLine(char* dst, std::size_t max) {
  return impl_->Copy(dst, max, true);
}

std::int64_t TransformedSource::chunks_read() const { return impl_->chunks_read; }

std::int64_t TransformedSource::chunks_written() const { return impl_->out.chunks_written(); }

BlockTransformedSource::BlockTransformedSource(ByteSource& input, BlockTransform& transform)
    : input_(input), transform_(transform) {}

std::size_t BlockTransformedSource::Read(char* dst, std::size_t max) {
  const std::size_t n = input_.Read(dst, max);
  transform_.Block(dst, n);
  return n;
}

std::size_t BlockTransformedSource::ReadLine(char* dst, std::size_t max) {
  const std::size_t n = input_.ReadLine(dst, max);
  transform_.Block(dst, n);
  return n;
}

namespace {

// A pass reads the current work file and writes the other one, a new file of the set's claim;
// the roles are exchanged only once the whole new result is written. Until then the current
// file stays the last complete result, which the viewer shows while a long pass lets the window
// paint, and a failed or stopped pass removes what it wrote and leaves the current file current,
// with its line count, so that the next pass, the viewer and Save never read a half-written
// file.
template <typename Pass>
void ExchangeWhenWritten(WorkFileSet& files, Pass pass) {
  const std::int64_t lines = files.m_nConvertedLines;
  try {
    pass(files.m_strCurrentWork, files.m_strOtherWork);
  } catch (...) {
    DropChunkIndex(files.m_strOtherWork);
    if (files.m_pClaim) files.m_pClaim->Remove(files.m_strOtherWork);
    files.m_nConvertedLines = lines;
    throw;
  }
  std::swap(files.m_strCurrentWork, files.m_strOtherWork);
}

// Each worker's chain holds one pass.
template <typename Transform>
std::vector<StageChain> ChainsOf(std::span<Transform* const> transforms) {
  std::vector<StageChain> chains;
  for (Transform* transform : transforms) {
    if constexpr (std::is_base_of_v<LineTransform, Transform>) {
      chains.push_back({{transform, nullptr}});
    } else {
      chains.push_back({{nullptr, transform}});
    }
  }
  return chains;
}

template <typename Maker>
auto MakeEach(const Maker& make, unsigned workers) {
  std::vector<decltype(make())> transforms;
  for (unsigned i = 0; i < workers; ++i) transforms.push_back(make());
  return transforms;
}

template <typename T>
std::vector<T*> PointersTo(const std::vector<std::unique_ptr<T>>& owned) {
  std::vector<T*> pointers;
  for (const auto& p : owned) pointers.push_back(p.get());
  return pointers;
}

// True when the pass ran to its end; false when the host stopped it.
template <typename Pass>
bool RunToEnd(WorkFileSet& files, Pass pass) {
  try {
    ExchangeWhenWritten(files, pass);
    return true;
  } catch (const PiecesStopped&) {
    return false;
  }
}

// The pass's progress goes to the host; a stop asked for there is no failure: the pass ends
// with the last complete result current, as a failed one does, and nothing is reported.
PieceIo PassIo(Host& host, FileReader& input, FileWriter& output, const std::string& path) {
  PieceIo io = FilePieceIo(input, output);
  std::error_code error;
  const std::uint64_t total = std::filesystem::file_size(path, error);
  if (!error) io.size_hint = total;
  io.progress = [&host, total](std::uint64_t done) { return host.ShowPassProgress(done, total); };
  return io;
}

void RunLineChains(Host& host, WorkFileSet& files, std::span<const StageChain> chains,
                   std::size_t piece_bytes, Recount recount) {
  WaitCursor wait(host);
  const bool done = RunToEnd(files, [&](const std::string& from, const std::string& to) {
    FileReader input(from, Mode::Text);
    DropChunkIndex(to);
    const FileDescriptor created = CreateWorkFile(files, to);
    FileWriter output(created.get(), to, Mode::Text);
    if (recount != Recount::None) files.m_nConvertedLines = 0;
    PieceIo io = PassIo(host, input, output, from);
    io.index_chunks = true;
    PieceCounts counts = RunPieces(io, chains, piece_bytes);
    output.Commit();
    StoreChunkIndex(to, std::move(counts.marks));
    if (recount == Recount::ChunksRead) files.m_nConvertedLines = counts.chunks_read;
    if (recount == Recount::ChunksWritten) files.m_nConvertedLines = counts.chunks_written;
  });
  if (!done) return;
  if (recount == Recount::ChunksWritten)
    files.m_nConvertedTop = std::min(files.m_nConvertedTop, files.m_nConvertedLines);

  files.m_bConverted = true;
  files.m_bSaved = false;
  host.RequestRepaint(true);
}

void RunBlockChains(Host& host, WorkFileSet& files, std::span<const StageChain> chains,
                    std::size_t piece_bytes) {
  WaitCursor wait(host);
  const bool done = RunToEnd(files, [&](const std::string& from, const std::string& to) {
    FileReader input(from, Mode::Binary);
    DropChunkIndex(to);
    const FileDescriptor created = CreateWorkFile(files, to);
    FileWriter output(created.get(), to, Mode::Binary);
    RunPieces(PassIo(host, input, output, from), chains, piece_bytes);
    output.Commit();
    // A block pass moves no byte: the chunks start where they started.
    CopyChunkIndex(from, to);
  });
  if (!done) return;

  files.m_bConverted = true;
  files.m_bSaved = false;
  host.RequestRepaint(true);
}

}  // namespace

void RunLinePass(Host& host, WorkFileSet& files, LineTransform& transform, Recount recount) {
  LineTransform* const one[] = {&transform};
  RunLinePass(host, files, one, recount);
}

void RunBlockPass(Host& host, WorkFileSet& files, BlockTransform& transform) {
  BlockTransform* const one[] = {&transform};
  RunBlockPass(host, files, one);
}

void RunLinePass(Host& host, WorkFileSet& files, std::span<LineTransform* const> transforms,
                 Recount recount) {
  RunLineChains(host, files, ChainsOf(transforms), DefaultPieceBytes(transforms.size()), recount);
}

void RunBlockPass(Host& host, WorkFileSet& files, std::span<BlockTransform* const> transforms) {
  RunBlockChains(host, files, ChainsOf(transforms), DefaultPieceBytes(transforms.size()));
}

void RunLinePass(Host& host, WorkFileSet& files, const LineTransformMaker& make, Recount recount) {
  const auto transforms = MakeEach(make, DefaultPieceSettings().workers);
  RunLinePass(host, files, PointersTo(transforms), recount);
}

void RunBlockPass(Host& host, WorkFileSet& files, const BlockTransformMaker& make) {
  const auto transforms = MakeEach(make, DefaultPieceSettings().workers);
  RunBlockPass(host, files, PointersTo(transforms));
}

}  // namespace kuvane
