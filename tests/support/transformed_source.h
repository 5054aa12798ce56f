#pragma once

// A pass's transform read as a ByteSource: each pass of a chain reads the output of the one
// before it, chunk by chunk, in memory. This is how passes were chained before the piece
// pipeline; it stays as the plain reference the pieces' output is held to.

#include <cstdint>
#include <memory>

#include "pass/transform.h"
#include "workfiles/byte_stream.h"

namespace kuvane::testing {

// The output of `transform` over the chunks of `input`, as a ByteSource.
class TransformedSource final : public ByteSource {
 public:
  TransformedSource(ByteSource& input, LineTransform& transform);
  ~TransformedSource() override;
  std::size_t Read(char* dst, std::size_t max) override;
  std::size_t ReadLine(char* dst, std::size_t max) override;
  std::int64_t chunks_read() const;
  std::int64_t chunks_written() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The bytes of `input` changed by `transform`, as a ByteSource.
class BlockTransformedSource final : public ByteSource {
 public:
  BlockTransformedSource(ByteSource& input, BlockTransform& transform);
  std::size_t Read(char* dst, std::size_t max) override;
  std::size_t ReadLine(char* dst, std::size_t max) override;

 private:
  ByteSource& input_;
  BlockTransform& transform_;
};

}  // namespace kuvane::testing
