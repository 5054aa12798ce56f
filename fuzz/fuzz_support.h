#pragma once

// What every fuzz target shares: the input taken apart into parameters and bytes, an in-memory
// source that reads lines as a binary file does, a sink that keeps what it is given, and the
// check that ends the run on the first broken property.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "memory_source.h"
#include "pass/transform.h"
#include "workfiles/byte_stream.h"
#include "workfiles/chunk_reader.h"

namespace kuvane::fuzz {

// A broken property is a finding: say which and stop, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

// Takes parameters off the front of the input; what remains is the text.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  std::int16_t Int16() {
    const auto lo = Byte();
    const auto hi = Byte();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
  }
  // A small option value, mostly in the range a dialog gives but now and then outside it.
  std::int16_t Option() {
    const std::uint8_t b = Byte();
    if (b < 0xF0) return static_cast<std::int16_t>(b % 6) - 1;  // -1 .. 4
    return static_cast<std::int16_t>(static_cast<std::int8_t>(b) * 1000);
  }
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(end_ - p_));
    p_ = end_;
    return rest;
  }
  // Up to `max` bytes, ending early at a 0xFF separator (which is dropped).
  std::string Field(std::size_t max) {
    std::string field;
    while (p_ != end_ && field.size() < max) {
      const std::uint8_t b = *p_++;
      if (b == 0xFF) break;
      field.push_back(static_cast<char>(b));
    }
    return field;
  }
  bool empty() const { return p_ == end_; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

class StringSink final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

// The chunks `ReadChunk` makes of `bytes`.
inline std::vector<std::string> ChunksOf(std::string_view bytes) {
  MemorySource source(bytes);
  Chunk chunk;
  std::vector<std::string> chunks;
  while (ReadChunk(source, chunk)) chunks.emplace_back(chunk.view());
  return chunks;
}

// Runs a line transform over `bytes` as a line pass does: chunk by chunk, then Finish.
struct PassResult {
  std::string bytes;
  std::int64_t chunks_read = 0;
  std::int64_t chunks_written = 0;
};
inline PassResult RunTransform(LineTransform& transform, std::string_view bytes) {
  StringSink sink;
  PassOutput out(sink);
  MemorySource source(bytes);
  Chunk chunk;
  PassResult result;
  while (ReadChunk(source, chunk)) {
    ++result.chunks_read;
    transform.Chunk(chunk.view(), out);
  }
  transform.Finish(out);
  result.bytes = std::move(sink.bytes);
  result.chunks_written = out.chunks_written();
  return result;
}

// The lines of `bytes`, each with its newline; the last one may lack it.
inline std::vector<std::string_view> LinesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t nl = bytes.find('\n');
    const std::size_t n = nl == std::string_view::npos ? bytes.size() : nl + 1;
    lines.push_back(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  return lines;
}

// The number of chunks of one line.
inline std::int64_t ChunkCount(std::string_view line) {
  return line.empty() ? 0
                      : static_cast<std::int64_t>((line.size() + kChunkLimit - 1) / kChunkLimit);
}

// The bytes text mode writes for `text`: each LF as CR LF. Text mode reads them back as `text`.
inline std::string CrLfOf(std::string_view text) {
  std::string raw;
  raw.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '\n') raw.push_back('\r');
    raw.push_back(c);
  }
  return raw;
}

// A transform that takes CR LF text in runs gives, for the CR LF form of `text` cut into runs of
// `step` bytes, whole, and rewritten where it lies, the CR LF form of what it gives for `text` in
// text mode. `make` gives a fresh transform for each.
template <typename Make>
void CheckRawRuns(const Make& make, std::string_view text, std::size_t step) {
  if (make()->raw_text() != RawText::Runs) return;
  const std::string expected = CrLfOf(RunTransform(*make(), text).bytes);
  const std::string raw = CrLfOf(text);
  for (const std::size_t piece : {step, raw.size() + 1}) {
    auto transform = make();
    StringSink sink;
    PassOutput out(sink);
    for (std::size_t i = 0; i < raw.size(); i += piece) {
      transform->Chunk(std::string_view(raw).substr(i, piece), out);
    }
    transform->Finish(out);
    FUZZ_CHECK(sink.bytes == expected);
  }
  std::string rewritten = raw;
  const bool rewrote = make()->RewriteInPlace(rewritten.data(), rewritten.size());
  FUZZ_CHECK(rewritten == (rewrote ? expected : raw));
}

}  // namespace kuvane::fuzz
