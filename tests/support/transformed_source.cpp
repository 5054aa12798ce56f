#include "transformed_source.h"

#include <algorithm>
#include <string>

#include "platform/scratch_file.h"
#include "workfiles/chunk_reader.h"

namespace kuvane::testing {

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

}  // namespace kuvane::testing
